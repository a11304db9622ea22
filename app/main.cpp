#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/mainwindow.h"
#include "app/settings.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString settingsPath = defaultSettingsPath();
    const int language = readLanguage(settingsPath);
    initPolyvaneResources();

    QTranslator qtTranslator, appTranslator;
    if (language == 1) {
        // A translation that fails to load leaves the English texts; nothing to report.
        if (qtTranslator.load(QStringLiteral("qt_ru"),
                              QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&qtTranslator);
        if (appTranslator.load(QStringLiteral(":/ru_translate"))) app.installTranslator(&appTranslator);
    }
    QApplication::setApplicationName(QStringLiteral("Polyvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.10"));

    auto* window = new Polyvane(settingsPath);
    window->show();
    const QStringList args = QApplication::arguments();
    window->readSettings(args.size() <= 1);
    for (int i = args.size() - 1; i >= 1; --i) window->loadFile(args[i]);

    const int result = app.exec();
    delete window;  // before the translators it may still use
    return result;
}
