// Shared helpers of the window tests: a main window whose dialogs answer from a script and
// record what they were asked, and small model files.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/mainwindow.h"
#include "testutil.h"

namespace guitest {

// A tetrahedron with two materials (first face carries one, so the zone has materials).
inline const QByteArray kTetra =
    "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1 1\n3 0 1 3 1\n3 0 3 2 2\n3 1 2 3 2\n";
// A unit square of two triangles, no materials.
inline const QByteArray kSquare = "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n";

using testutil::readFile;
using testutil::writeFile;

struct Shown {
    ShellDialogs::Kind kind;
    bool hasParent;
    QString title;
    QString text;
};

// Answers and records every dialog of a window.
struct ScriptedDialogs {
    QList<QStringList> openAnswers;  // one list per open dialog
    QStringList saveAnswers;         // one name per save dialog
    QList<bool> askAnswers;          // default Yes when the script runs out
    QStringList saveFilters;
    QStringList imageFilterAnswers;  // the filter each image save dialog reports as chosen
    QStringList asked;
    QList<Shown> shown;

    ShellDialogs make() {
        ShellDialogs d;
        d.openFileNames = [this](QWidget*, const QString&, const QString&, const QString&) {
            return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
        };
        d.saveFileName = [this](QWidget*, const QString&, const QString&, const QString& filter) {
            saveFilters << filter;
            return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        };
        d.saveImageName = [this](QWidget*, const QString&, const QString&, const QString& filter,
                                 QString* selectedFilter) {
            saveFilters << filter;
            if (selectedFilter)
                *selectedFilter = imageFilterAnswers.isEmpty() ? QString() : imageFilterAnswers.takeFirst();
            return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        };
        d.ask = [this](QWidget*, const QString& title, const QString& text) {
            asked << title + QLatin1Char('|') + text;
            return askAnswers.isEmpty() ? true : askAnswers.takeFirst();
        };
        d.show = [this](ShellDialogs::Kind kind, QWidget* parent, const QString& title, const QString& text) {
            shown.append({kind, parent != nullptr, title, text});
        };
        return d;
    }
};

// The warning boxes shown so far, as "title|text".
inline QStringList warningsShown(const ScriptedDialogs& dialogs) {
    QStringList out;
    for (const Shown& s : dialogs.shown)
        if (s.kind == ShellDialogs::Kind::Warning) out << s.title + QLatin1Char('|') + s.text;
    return out;
}

// A window on a settings file in a temporary folder, with scripted dialogs.
struct Fixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Polyvane> window;

    explicit Fixture(bool show = true) {
        window = std::make_unique<Polyvane>(dir.filePath(QStringLiteral("settings/config.ini")));
        window->setDialogs(dialogs.make());
        if (show) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        }
    }
    QString file(const QString& name, const QByteArray& text) { return writeFile(dir, name, text); }
    ModelListClass& list() { return window->view()->modelList(); }
};

}  // namespace guitest
