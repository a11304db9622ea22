// The main window: its actions and menus, the window state for the active model, the file
// commands with scripted dialogs, and the frame seen through the view.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QDockWidget>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

#include "app/configdialog.h"
#include "app/windowstate.h"
#include "formats/loadresult.h"
#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/objectscontrol.h"
#include "testutil.h"

using guitest::Fixture;

namespace {

// This is the title with no model loaded. A loaded model puts its path and its name in parentheses
// in front of it, as at 589.
const QString kTitle = QStringLiteral("Polyvane v1.1.10");

// Model commands that need a loaded model.
const ActionId kModelCommands[] = {
    ActionId::MoveCenter,      ActionId::Refresh,           ActionId::Remove,
    ActionId::SaveAsMESH,      ActionId::SaveAsOFF,         ActionId::ModelInfo,
    ActionId::ViewPoint,       ActionId::ViewCubeIntersect, ActionId::ViewTransparent,
    ActionId::ShowAxes,        ActionId::StartPosition,     ActionId::Ruler,
    ActionId::Splice,          ActionId::RotateX,           ActionId::RotateY,
    ActionId::RotateZ,         ActionId::Rescale,           ActionId::FindBorderEdges,
    ActionId::ViewFacesNormal, ActionId::ViewSurfaceEdges,  ActionId::Print,
};

// The QRgb is wrapped as a QColor so that near can compare its channels. The alpha channel is
// never looked at.
QColor pixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// Red, green and blue are each compared within the tolerance. For example 128 and 130 match at the
// default 3, but 128 and 132 do not.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// The Fixture's scripted dialogs record what would be shown (shown, asked, saveFilters) and hand
// out queued answers (openAnswers, saveAnswers, askAnswers). When a queue is empty, the dialog
// counts as cancelled.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    void startsEmpty() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QCOMPARE(w.windowTitle(), kTitle);
        QCOMPARE(w.minimumSize(), QSize(640, 480));
        // On failure the message names the action that was wrongly enabled.
        for (ActionId id : kModelCommands)
            QVERIFY2(!w.action(id)->isEnabled(), qPrintable(w.action(id)->objectName()));
        QVERIFY(!w.saveAsMenu()->isEnabled());
        QVERIFY(!w.recentFilesMenu()->isEnabled());
        QVERIFY(w.action(ActionId::Open)->isEnabled());
        QVERIFY(w.action(ActionId::Preferences)->isEnabled());

        QStringList titles;
        for (QAction* a : w.menuBar()->actions()) titles << a->text();
        // The titles are compared as written, including the & mnemonics, which only some menus
        // carry.
        QCOMPARE(titles, (QStringList{"File", "&View", "Operations", "&Options", "Panels", "&Help"}));
        // With nothing loaded, the Panels menu holds a single entry: the Objects dock's own toggle
        // action.
        QCOMPARE(w.panelsMenu()->actions().size(), 1);
        QCOMPARE(w.panelsMenu()->actions().first(), w.panel(PanelKind::Objects)->toggleViewAction());
        QVERIFY(!w.findChild<QToolBar*>(QStringLiteral("toolBar"))->isMovable());
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("viewwidget"))->isAncestorOf(w.view()));
    }

    // Language 1 installs these two at start-up.
    void russianTranslation() {
        // Only app is installed. Qt's catalogue is just loaded, which checks that it exists where
        // QLibraryInfo points.
        QTranslator app, qt;
        QVERIFY(app.load(QStringLiteral(":/ru_translate")));
        QVERIFY(qt.load(QStringLiteral("qt_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)));
        // The translator is installed before the Fixture builds the window, so texts translated at
        // construction, such as the root name at 501, come out in Russian.
        QApplication::installTranslator(&app);
        {
            Fixture fx(false);
            QCOMPARE(fx.window->action(ActionId::Open)->text(), QString::fromUtf8("&Открыть..."));
            QCOMPARE(fx.window->objectsControl()->windowTitle(), QString::fromUtf8("Объекты"));
            QCOMPARE(fx.list().root()->name, QString::fromUtf8("Сцена"));
            QCOMPARE(loadResultMessage(2), QString::fromUtf8("Ошибка открытия файла."));
            // failedLoadText adds the line number in brackets after the message. The English form
            // of that suffix can be seen at 680.
            QCOMPARE(failedLoadText("a.off", loadResultMessage(2), 3),
                     QString::fromUtf8("a.off: Ошибка открытия файла. (строка 3)"));
            // Texts whose English was corrected keep their translations.
            QCOMPARE(fx.window->action(ActionId::TransformAllAsActive)->text(),
                     QString::fromUtf8("Преобразовать все модели как активную"));
            fx.window->about();
            QVERIFY(fx.dialogs.shown.last().text.startsWith(
                QString::fromUtf8("<b>Polyvane</b> — программа просмотра 3D-моделей.<br/>")));
            fx.window->lastFile = fx.file(QStringLiteral("last.off"), guitest::kTetra);
            // Answering no means offerReopen loads nothing. The test only checks the question
            // text.
            fx.dialogs.askAnswers << false;
            fx.window->offerReopen();
            QCOMPARE(fx.dialogs.asked,
                     QStringList{QString::fromUtf8("Открыть последний файл снова?|") + fx.window->lastFile});
            // The same English text is used in three contexts, and each context needs its own
            // translation.
            for (const char* panel : {"FunctionControl", "IntersectControl", "IsoControl"})
                QCOMPARE(QCoreApplication::translate(panel, "There are no points"),
                         QString::fromUtf8("Нет точек"));
            QCOMPARE(QCoreApplication::translate("Stereo3DControl", "frustum"),
                     QString::fromUtf8("перспектива"));
            // The dialogs and panels of the later features, and the view's status line.
            ConfigDialog config(fx.window->view(), nullptr);
            QCOMPARE(config.windowTitle(), QString::fromUtf8("Настройки"));
            QCOMPARE(config.drawPage()->drawAllPoints->text(), QString::fromUtf8("Рисовать все точки"));
            QCOMPARE(QCoreApplication::translate("ZonesControl", "Zones"), QString::fromUtf8("Зоны"));
            // All six placeholders must survive in the translation, in order, for arg() to fill
            // them.
            QCOMPARE(QCoreApplication::translate("GLWidget", "X in [%1;%2]; Y in [%3;%4]; Z in [%5;%6]"),
                     QString::fromUtf8("X в [%1;%2]; Y в [%3;%4]; Z в [%5;%6]"));
        }
        // The translator is a stack object, so it must be removed before it goes out of scope.
        QApplication::removeTranslator(&app);
    }

    // Each shortcut belongs to one action only, or Qt triggers neither.
    void shortcutsAreUnambiguous() {
        Fixture fx(false);
        // This maps each key sequence to the name of the first action found with it.
        QHash<QKeySequence, QString> owner;
        for (ActionId id : allActionIds()) {
            const QAction* a = fx.window->action(id);
            // Actions without a shortcut are skipped, so empty sequences cannot collide.
            if (a->shortcut().isEmpty()) continue;
            QVERIFY2(!owner.contains(a->shortcut()),
                     qPrintable(a->objectName() + " and " + owner.value(a->shortcut())));
            owner.insert(a->shortcut(), a->objectName());
        }
        QCOMPARE(fx.window->action(ActionId::ViewFacesFunction)->shortcut(),
                 QKeySequence(QStringLiteral("U")));
        QVERIFY(fx.window->action(ActionId::ViewCubeIntersect)->shortcut().isEmpty());
        // Start position uses the platform's standard Back sequence, not a fixed key.
        QCOMPARE(fx.window->action(ActionId::StartPosition)->shortcut(), QKeySequence(QKeySequence::Back));
        QVERIFY(fx.window->action(ActionId::Rescale)->shortcut().isEmpty());
        QCOMPARE(fx.window->action(ActionId::ShowFullScreen)->shortcut(), QKeySequence(Qt::Key_F12));
    }

    void centralRectangle_data() {
        // The nine values are window width and height, the left, right, top and bottom docks, then
        // the status bar, tool bar and menu heights.
        QTest::addColumn<QList<int>>("in");  // w h left right top bottom status tool menu
        QTest::addColumn<QRect>("rect");
        // The top edge is tool bar 30 plus menu 25, which is 55. The height is 600 − 55 − status
        // bar 20 = 525, and with no docks the full width of 800 is left.
        QTest::newRow("no docks") << QList<int>{800, 600, 0, 0, 0, 0, 20, 30, 25} << QRect(0, 55, 800, 525);
        // The left dock shifts x to 160, and the width is 800 − 160 − 200 = 440.
        QTest::newRow("left and right docks")
            << QList<int>{800, 600, 160, 200, 0, 0, 20, 30, 25} << QRect(160, 55, 440, 525);
        // The width 640 − 400 − 400 = −160 and the height both come out below one and are held at
        // 1 pixel. The x position stays at the left dock's 400.
        QTest::newRow("docks wider than window")
            << QList<int>{640, 480, 400, 400, 300, 300, 20, 30, 25} << QRect(400, 55, 1, 1);
    }
    void centralRectangle() {
        QFETCH(QList<int>, in);
        QFETCH(QRect, rect);
        QCOMPARE(centralRect({in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]}), rect);
    }

    void viewFillsCentralArea() {
        Fixture fx;
        fx.window->resize(900, 700);
        // The wait lets the resize and layout events run before the sizes are read.
        QTest::qWait(50);
        QWidget* central = fx.window->centralWidget();
        QCOMPARE(fx.window->view()->size(), central->size());
        // Hiding the Objects dock widens the central widget, and the view must follow it.
        fx.window->panel(PanelKind::Objects)->hide();
        QTest::qWait(50);
        QCOMPARE(fx.window->view()->size(), fx.window->centralWidget()->size());
    }

    void loadFileSucceeds() {
        Fixture fx;
        Polyvane& w = *fx.window;
        const QString path = fx.file(QStringLiteral("tetra.off"), guitest::kTetra);
        // The edge choice is made before the load. The new model takes EdgesMode 2 from the
        // checked action (587).
        w.action(ActionId::ViewSurfaceEdges)->setChecked(true);
        // lastFile is emptied first, so 584 proves that loadFile itself records the path.
        w.lastFile = QStringLiteral("");
        QVERIFY(w.loadFile(path));
        QCOMPARE(w.lastFile, path);
        // The count of 2 is the root plus the new model, which becomes current at index 1.
        QCOMPARE(fx.list().count(), 2);
        QCOMPARE(fx.list().currentIndex(), 1);
        QCOMPARE(fx.list().current()->view.EdgesMode, 2);
        QVERIFY(w.action(ActionId::ViewSurfaceEdges)->isChecked());
        QCOMPARE(w.windowTitle(), path + QStringLiteral(" ( tetra.off ) - ") + kTitle);
        for (ActionId id : kModelCommands)
            QVERIFY2(w.action(id)->isEnabled(), qPrintable(w.action(id)->objectName()));
        QVERIFY(w.saveAsMenu()->isEnabled());
        QVERIFY(w.action(ActionId::MassSelect)->isEnabled());  // the tetrahedron has materials
        // Contour edges stay unavailable for this model, even though every command in
        // kModelCommands is now enabled.
        QVERIFY(!w.action(ActionId::ViewContourEdges)->isEnabled());
        QVERIFY(fx.dialogs.shown.isEmpty());
        // No override cursor is left behind once the load returns.
        QVERIFY(!QApplication::overrideCursor());
    }

    void loadFileFails() {
        Fixture fx;
        Polyvane& w = *fx.window;
        const QString good = fx.file(QStringLiteral("good.off"), guitest::kSquare);
        w.lastFile = good;  // as the open command sets it
        QVERIFY(w.loadFile(good));
        const QString missing = fx.dir.filePath(QStringLiteral("missing.off"));
        w.lastFile = missing;  // as the open command sets it
        QVERIFY(!w.loadFile(missing));
        // Only the path the open command chose before the failing load was pushed.
        QCOMPARE(fx.list().count(), 2);
        QCOMPARE(w.windowTitle(), kTitle);
        QCOMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown[0].kind, ShellDialogs::Kind::LoadError);
        // The load error box is recorded without a parent. The refusals in saveAsRefuses have one
        // (882).
        QVERIFY(!fx.dialogs.shown[0].hasParent);
        // The text is the native-separator path, ": ", then the reader's message for result 2.
        QCOMPARE(fx.dialogs.shown[0].text, QDir::toNativeSeparators(missing) + ": " + loadResultMessage(2));
        // The failed path stays as the last file, as the open command set it.
        QCOMPARE(w.lastFile, missing);
        QVERIFY(!QApplication::overrideCursor());
        // The failed path was pushed, and then dropped because no such file exists.
        QCOMPARE(w.pendingRecentFile, missing);
        // Menu entry 0 still holds the good file, because the missing one was dropped.
        QCOMPARE(w.recentFileAction(0)->data().toString(), good);
        QCOMPARE(w.recentFiles, QStringList{good});
    }

    // The file named on the command line is read while the window is built: the load that
    // takes it must leave the same model and the same frame as a plain load.
    void prefetchedLoadMatchesPlainLoad() {
        // Each call runs one whole load in a fresh Fixture and returns its frame. It also reports
        // the face and edge point counts and whether the mesh's ListBase matches the model's own
        // positive listBase. A failed load returns a null image, which 644 catches.
        auto frameOf = [](bool prefetch, int* faces, int* edges, bool* ownLists) {
            Fixture fx;
            const QString path = fx.file(QStringLiteral("tetra.off"), guitest::kTetra);
            // The prefetch is started with the settings path and the file, so the loadFile below
            // can take the model that was read ahead.
            if (prefetch) prefetchModel(fx.window->settingsPath(), path);
            fx.window->action(ActionId::ViewSurfaceEdges)->setChecked(true);
            if (!fx.window->loadFile(path)) return QImage();
            ModelClass* m = fx.list().current();
            const Mesh& mesh = *m->meshes[0];
            *faces = mesh.facePointCount();
            *edges = mesh.edgePointCount();
            *ownLists = m->listBase > 0 && mesh.ListBase == unsigned(m->listBase);
            fx.window->view()->updateGL();
            return fx.window->view()->grabFrameBuffer();
        };
        // Index 0 holds the plain load and index 1 the prefetched one.
        int faces[2] = {}, edges[2] = {};
        bool ownLists[2] = {};
        const QImage plain = frameOf(false, &faces[0], &edges[0], &ownLists[0]);
        const QImage fetched = frameOf(true, &faces[1], &edges[1], &ownLists[1]);
        QVERIFY(!plain.isNull() && !fetched.isNull());
        QCOMPARE(faces[1], faces[0]);
        // Four triangles of 3 points give 12 face points. The six edges at 2 points each give the
        // 12 edge points.
        QCOMPARE(faces[1], 12);
        QCOMPARE(edges[1], 12);  // six edges, built for the shown surface edges
        QVERIFY(ownLists[0] && ownLists[1]);
        // QImage equality compares every pixel, so the two frames must be identical, not merely
        // close.
        QVERIFY(fetched == plain);
    }

    // A prefetch of another file, or of a file that cannot be read, leaves the load as it was.
    void prefetchOfAnotherOrBadFile() {
        Fixture fx;
        Polyvane& w = *fx.window;
        const QString square = fx.file(QStringLiteral("square.off"), guitest::kSquare);
        const QString tetra = fx.file(QStringLiteral("tetra.off"), guitest::kTetra);
        // The prefetch is for the square, but the tetrahedron is loaded, so the prefetched result
        // must not be used.
        prefetchModel(w.settingsPath(), square);
        QVERIFY(w.loadFile(tetra));
        QCOMPARE(fx.list().current()->fileName, tetra);
        // Twelve face points is the tetrahedron's count, which proves the square's prefetch was
        // not taken.
        QCOMPARE(fx.list().current()->meshes[0]->facePointCount(), 12);
        // The discarded prefetch is not reused by a later load of its file.
        QVERIFY(w.loadFile(square));
        // Six face points is the square's own count from a fresh read.
        QCOMPARE(fx.list().current()->meshes[0]->facePointCount(), 6);

        const QString missing = fx.dir.filePath(QStringLiteral("missing.off"));
        // Prefetching a missing file changes nothing: the load fails with the same box as a plain
        // one.
        prefetchModel(w.settingsPath(), missing);
        QVERIFY(!w.loadFile(missing));
        // The count of 3 is the root, the tetrahedron and the square. The failed load added
        // nothing.
        QCOMPARE(fx.list().count(), 3);
        QCOMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown[0].text, QDir::toNativeSeparators(missing) + ": " + loadResultMessage(2));
    }

    // The box names the damaged file and the line its reader stopped at, whether the file was
    // read by the load itself or ahead of it on another thread.
    void loadErrorNamesFileAndLine() {
        Fixture fx;
        Polyvane& w = *fx.window;
        const QString bad = fx.file(QStringLiteral("<b>bad.off"), "OFF\n3 1 0\n0 0 0\n1 0 0\n\n0 1 0\n1 0\n");
        const QString expected = QDir::toNativeSeparators(bad) + QStringLiteral(": ") + loadResultMessage(5) +
                                 QStringLiteral(" (line 7)");
        QVERIFY(!w.loadFile(bad));
        // The second failing load takes the prefetched result read on another thread. It must
        // produce the same text as the first.
        prefetchModel(w.settingsPath(), bad);
        QVERIFY(!w.loadFile(bad));
        QCOMPARE(fx.dialogs.shown.size(), 2);
        QCOMPARE(fx.dialogs.shown[0].kind, ShellDialogs::Kind::LoadError);
        QCOMPARE(fx.dialogs.shown[0].text, expected);
        QCOMPARE(fx.dialogs.shown[1].text, expected);
        // The count of 1 is only the root, because neither failed load added a model.
        QCOMPARE(fx.list().count(), 1);

        // The real box shows that text as it stands: a name with markup is not rendered.
        QString seenText;
        Qt::TextFormat seenFormat = Qt::AutoText;
        // A zero timer fires once the modal box's own event loop runs. It records the box's text
        // and format, then accepts the box so show returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal box, the recorded values keep their defaults, and the comparisons
            // below fail.
            if (!box) return;
            seenText = box->text();
            seenFormat = box->textFormat();
            box->accept();
        });
        ShellDialogs::standard().show(ShellDialogs::Kind::LoadError, nullptr, QString(), expected);
        QCOMPARE(seenText, expected);
        // Plain text shows the "<b>" in the file name literally instead of rendering it as bold.
        QCOMPARE(seenFormat, Qt::PlainText);
    }

    void openLoadsInDialogOrder() {
        Fixture fx;
        Polyvane& w = *fx.window;
        const QString a = fx.file(QStringLiteral("a.off"), guitest::kSquare);
        const QString b = fx.file(QStringLiteral("b.off"), guitest::kTetra);
        const QString c = fx.file(QStringLiteral("c.off"), guitest::kSquare);
        // Two answers are queued: a, b and c for the first open, then c alone for the second. The
        // third open finds the queue empty and counts as cancelled.
        fx.dialogs.openAnswers << QStringList{a, b, c} << QStringList{c};
        w.action(ActionId::Open)->trigger();
        // The count of 4 is the root plus a, b and c, added in the order the dialog returned them.
        QCOMPARE(fx.list().count(), 4);
        QCOMPARE(fx.list().at(1)->fileName, a);
        QCOMPARE(fx.list().at(3)->fileName, c);
        QCOMPARE(fx.list().currentIndex(), 3);
        QCOMPARE(w.lastFolder, fx.dir.path());
        // Recent files run newest first, so c leads.
        QCOMPARE(w.recentFiles, (QStringList{c, b, a}));
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        // The same file again: still one entry for it.
        w.action(ActionId::Open)->trigger();
        // c is loaded a second time, but its recent entry is moved rather than duplicated. It was
        // already first, so the list is unchanged.
        QCOMPARE(w.recentFiles, (QStringList{c, b, a}));
        // A cancelled dialog loads nothing.
        w.action(ActionId::Open)->trigger();
        // The count of 5 is the root, a, b, c and the second copy of c. The cancelled third open
        // added nothing.
        QCOMPARE(fx.list().count(), 5);
    }

    // Text is refused at drag enter; a dropped folder opens its model files in name order once
    // the drop has returned; a dropped file the readers do not know reaches the loader's box.
    void dropOpensFiles() {
        Fixture fx;
        GLWidget* view = fx.window->view();
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.off"));
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // The event is marked unaccepted before sending, so isAccepted shows the view's own
        // decision and not a default.
        refused.setAccepted(false);
        QApplication::sendEvent(view, &refused);
        QVERIFY(!refused.isAccepted());

        QTemporaryDir folder;
        testutil::writeFile(folder, QStringLiteral("b.off"), guitest::kTetra);
        testutil::writeFile(folder, QStringLiteral("a.off"), guitest::kSquare);
        testutil::writeFile(folder, QStringLiteral("c.off"), guitest::kSquare);
        // d.off lies in a subfolder. The expected count of 4 at 757 shows that subfolders are not
        // opened.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        testutil::writeFile(folder, QStringLiteral("sub/d.off"), guitest::kSquare);
        QMimeData urls;
        urls.setUrls({QUrl::fromLocalFile(folder.path())});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(view, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(fx.list().count(), 1);  // nothing loads inside the drop
        // QTRY is needed because the loads run only after the drop handler has returned.
        QTRY_COMPARE(fx.list().count(), 4);
        QCOMPARE(fx.list().at(1)->fileName, folder.filePath(QStringLiteral("a.off")));
        QCOMPARE(fx.list().at(2)->fileName, folder.filePath(QStringLiteral("b.off")));
        QCOMPARE(fx.list().at(3)->fileName, folder.filePath(QStringLiteral("c.off")));
        // c is last in name order, so it ends up current.
        QCOMPARE(fx.list().currentIndex(), 3);
        QCOMPARE(fx.window->lastFolder, folder.path());
        QVERIFY(fx.dialogs.shown.isEmpty());

        // An unknown extension is not refused at drop. It goes to the loader, which reports the
        // error.
        const QString unknown = testutil::writeFile(folder, QStringLiteral("notes.txt"), "hello");
        QMimeData one;
        one.setUrls({QUrl::fromLocalFile(unknown)});
        QDragEnterEvent enterOne(QPoint(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enterOne);
        QDropEvent dropOne(QPointF(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &dropOne);
        QTRY_COMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown[0].kind, ShellDialogs::Kind::LoadError);
        QVERIFY(fx.dialogs.shown[0].text.startsWith(QDir::toNativeSeparators(unknown) + ": "));
        QCOMPARE(fx.list().count(), 4);
    }

    void recentFilesMenu() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QStringList paths;
        // Twelve real files make up the list. The loop below checks each of the first
        // MaxRecentFiles entries against its menu action.
        for (int i = 0; i < 12; ++i) paths << fx.file(QStringLiteral("f%1.off").arg(i), guitest::kSquare);
        w.recentFiles = paths;
        w.updateRecentFileActions();
        QVERIFY(w.recentFilesMenu()->isEnabled());
        for (int i = 0; i < Polyvane::MaxRecentFiles; ++i) {
            QVERIFY(w.recentFileAction(i)->isVisible());
            QCOMPARE(w.recentFileAction(i)->data().toString(), paths[i]);
        }
        // The list keeps all 12 entries, whatever number of them the menu shows.
        QCOMPARE(w.recentFiles.size(), 12);

        // Deleting the first file makes updateRecentFileActions drop its entry. The list becomes
        // paths 1 to 11.
        QFile::remove(paths[0]);
        w.updateRecentFileActions();
        QCOMPARE(w.recentFiles, paths.mid(1));

        // After the shift, action 2 holds paths[3]. Triggering it loads that file and makes it the
        // last file.
        w.recentFileAction(2)->trigger();
        QCOMPARE(fx.list().count(), 2);
        QCOMPARE(fx.list().current()->fileName, paths[3]);
        QCOMPARE(w.lastFile, paths[3]);

        w.action(ActionId::ClearRecentFiles)->trigger();
        QVERIFY(w.recentFiles.isEmpty());
        QVERIFY(!w.recentFilesMenu()->isEnabled());
        QVERIFY(!w.recentFileAction(0)->isVisible());

        // Not called by an action: nothing happens.
        w.openRecentFile();
        QCOMPARE(fx.list().count(), 2);
    }

    void saveSlotsPassTheirFilters() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("a.off"), guitest::kSquare)));
        // Each of the nine save commands opens the save dialog with its own filter. No answer is
        // queued, so every dialog counts as cancelled.
        for (ActionId id : {ActionId::SaveAsMESH, ActionId::SaveAsOFF, ActionId::SaveAsVTK,
                            ActionId::SaveAsOBJ, ActionId::SaveAsPLY, ActionId::SaveAsDAT,
                            ActionId::SaveAsBinarySTL, ActionId::SaveAsTextSTL, ActionId::SaveAsStarCD})
            fx.window->action(id)->trigger();
        // The two STL commands pass the same filter, so it appears twice, once in each command's
        // position.
        QCOMPARE(fx.dialogs.saveFilters,
                 (QStringList{"MESH(*.mesh)", "OFF(*.off)", "VTK(*.vtk)", "OBJ(*.obj)", "PLY(*.ply)",
                              "DAT(*.dat)", "STL(*.stl)", "STL(*.stl)", "StarCD(*.vrt)"}));
        // Every dialog was cancelled: no file, no box.
        QVERIFY(fx.dialogs.shown.isEmpty());
        // Only the source file remains, so no cancelled save wrote anything.
        QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files), QStringList{"a.off"});
        QVERIFY(!QApplication::overrideCursor());
    }

    void saveAsWritesTheCurrentModel() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("a.off"), guitest::kTetra)));
        const QString out = fx.dir.filePath(QStringLiteral("out.off"));
        // The queued answer makes saveAs write to out.off without showing a real dialog.
        fx.dialogs.saveAnswers << out;
        w.saveAs(QStringLiteral("OFF(*.off)"));
        QVERIFY(fx.dialogs.shown.isEmpty());
        QVERIFY(fx.dialogs.asked.isEmpty());
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        // Loading the written file back and counting 4 primitives shows the tetrahedron was
        // written whole.
        QVERIFY(w.loadFile(out));
        QCOMPARE(fx.list().current()->meshes.first()->primitiveCount(), 4);
    }

    // A save the format cannot hold all of succeeds and says, in one box, what stayed behind.
    void saveAsWarnsOfWhatIsLeftOut() {
        Fixture fx;
        Polyvane& w = *fx.window;
        // COFF gives each vertex a fourth value. The warning at 854 shows it is kept as a vertex
        // function, which the PLY writer leaves out.
        QVERIFY(w.loadFile(
            fx.file(QStringLiteral("c.off"), "COFF\n3 1 0\n0 0 0 1\n1 0 0 2\n0 1 0 3\n3 0 1 2\n")));
        const QString out = fx.dir.filePath(QStringLiteral("out.ply"));
        fx.dialogs.saveAnswers << out;
        w.saveAs(QStringLiteral("PLY(*.ply)"));
        // The file is still written even though part of the model is left out.
        QVERIFY(guitest::readFile(out).startsWith("ply\n"));
        QCOMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown[0].kind, ShellDialogs::Kind::Warning);
        QCOMPARE(fx.dialogs.shown[0].text, QStringLiteral("Not saved in the PLY file: vertex functions."));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Current index 0 is the root, 2 is the model appended below without zones, and 1 is the
    // loaded square, which is written into a folder that does not exist.
    void saveAsRefuses_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("root current") << 0 << "x.off"
                                      << "There is no selected model.";
        QTest::newRow("model without zones") << 2 << "x.off"
                                             << "There is no selected model.";
        // A failed write reports the same message, loadResultMessage(2), as a failed open.
        QTest::newRow("write fails") << 1 << "no/such/folder/x.off" << loadResultMessage(2);
    }
    void saveAsRefuses() {
        QFETCH(int, current);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("a.off"), guitest::kSquare)));
        // A bare ModelClass, with no meshes loaded, is appended at index 2.
        auto* empty = new ModelClass;
        empty->name = QStringLiteral("empty");
        fx.list().append(empty);
        fx.list().setCurrent(current);
        fx.dialogs.saveAnswers << fx.dir.filePath(name);
        fx.window->saveAs(QStringLiteral("OFF(*.off)"));
        QCOMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown[0].kind, ShellDialogs::Kind::Warning);
        // Here the warning box has the window as its parent, unlike the load error box (613).
        QVERIFY(fx.dialogs.shown[0].hasParent);
        QCOMPARE(fx.dialogs.shown[0].text, message);
        // In no row does x.off appear in the fixture folder.
        QVERIFY(!QFile::exists(fx.dir.filePath(QStringLiteral("x.off"))));
        QVERIFY(fx.window->statusBar()->currentMessage().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The writer cuts the chosen name at its first dot: the dialog never asked about that file.
    void saveAsAsksBeforeReplacingAnotherFile() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("a.off"), guitest::kTetra)));
        // This unrelated file is the one the cut name points at, so its content must survive a
        // refused save.
        const QString other = fx.file(QStringLiteral("model.off"), "keep me");
        const QString chosen = fx.dir.filePath(QStringLiteral("model.v2.off"));
        // Two saves to the same name are queued, with the replace question answered no, then yes.
        fx.dialogs.saveAnswers << chosen << chosen;
        fx.dialogs.askAnswers << false << true;
        fx.window->saveAs(QStringLiteral("OFF(*.off)"));
        QCOMPARE(fx.dialogs.asked.size(), 1);
        // The question names model.off, the file that would really be overwritten, not the chosen
        // name.
        QVERIFY(fx.dialogs.asked[0].contains(other));
        QCOMPARE(guitest::readFile(other), QByteArray("keep me"));
        fx.window->saveAs(QStringLiteral("OFF(*.off)"));
        QCOMPARE(fx.dialogs.asked.size(), 2);
        // After the yes, the other file holds the OFF output.
        QVERIFY(guitest::readFile(other).startsWith("OFF"));
    }

    // Refresh replaces the newest model read from the last file, whatever is selected.
    void refreshReplacesOnlyTheLastFile() {
        Fixture fx;
        Polyvane& w = *fx.window;
        const QString a = fx.file(QStringLiteral("a.off"), guitest::kSquare);
        const QString b = fx.file(QStringLiteral("b.off"), guitest::kSquare);
        QVERIFY(w.loadFile(a));
        QVERIFY(w.loadFile(b));
        ModelClass* modelA = fx.list().at(1);
        ModelClass* oldB = fx.list().at(2);
        // The model appended with oldB as its second argument is gone after the refresh: the count
        // drops from 4 to 3 at 924.
        auto* derived = new ModelClass;
        fx.list().append(derived, oldB);
        // a is both selected and current, which shows that refresh ignores the selection.
        w.objectsControl()->selectOnly(modelA);
        fx.list().setCurrent(modelA);

        // b is rewritten as a tetrahedron, so the 4 primitives at 927 prove that it was read
        // again.
        QFile::remove(b);
        QVERIFY(guitest::writeFile(fx.dir, QStringLiteral("b.off"), guitest::kTetra) == b);
        w.action(ActionId::Refresh)->trigger();
        QCOMPARE(fx.list().count(), 3);
        QCOMPARE(fx.list().at(1), modelA);
        QCOMPARE(fx.list().at(2)->fileName, b);
        QCOMPARE(fx.list().at(2)->meshes.first()->primitiveCount(), 4);  // read again
        QCOMPARE(w.lastFile, b);

        // With the last file not loaded, refresh only loads it.
        w.lastFile = a;
        fx.list().setCurrent(2);
        w.refreshFile();
        QCOMPARE(fx.list().count(), 3);
        QCOMPARE(fx.list().at(2)->fileName, a);
        QCOMPARE(fx.list().at(1)->fileName, b);

        // With no last file, refresh changes nothing.
        w.lastFile.clear();
        w.refreshFile();
        QCOMPARE(fx.list().count(), 3);
    }

    void closeDeletesSelectedModel() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("a.off"), guitest::kSquare)));
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("b.off"), guitest::kSquare)));
        // Remove deletes the current model, b, the newest one, and a becomes current.
        fx.window->action(ActionId::Remove)->trigger();
        QCOMPARE(fx.list().count(), 2);
        QCOMPARE(fx.list().current()->name, QStringLiteral("a.off"));
        fx.window->action(ActionId::Remove)->trigger();
        QCOMPARE(fx.list().count(), 1);
        // With only the root left, the title returns to kTitle and Remove is disabled again.
        QCOMPARE(fx.window->windowTitle(), kTitle);
        QVERIFY(!fx.window->action(ActionId::Remove)->isEnabled());
    }

    void modelInfoAndAbout() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("a.off"), guitest::kTetra)));
        fx.window->action(ActionId::ModelInfo)->trigger();
        fx.window->action(ActionId::About)->trigger();
        QCOMPARE(fx.dialogs.shown.size(), 2);
        const guitest::Shown& info = fx.dialogs.shown[0];
        QCOMPARE(info.kind, ShellDialogs::Kind::Info);
        QVERIFY(info.hasParent);
        QVERIFY(info.title.contains(QStringLiteral("a.off")));
        QVERIFY(!info.text.isEmpty());
        // The info text must not be the no-model warning that a refused save shows.
        QVERIFY(info.text != QStringLiteral("There is no selected model."));
        const guitest::Shown& about = fx.dialogs.shown[1];
        QCOMPARE(about.kind, ShellDialogs::Kind::About);
        QCOMPARE(about.title, QStringLiteral("About Polyvane v 1.1.10"));
        QVERIFY(about.text.startsWith(
            QStringLiteral("The <b>Polyvane</b> is a 3d viewer.<br/>Current version 1.1.10<br/>")));
    }

    void viewCommandsFollowActions() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("a.off"), guitest::kTetra)));
        ModelClass* m = fx.list().current();
        // Material faces set the current model's FacesMode to 4 and check their own action.
        w.action(ActionId::ViewFacesMaterial)->trigger();
        QCOMPARE(m->view.FacesMode, 4);
        QVERIFY(w.action(ActionId::ViewFacesMaterial)->isChecked());
        w.action(ActionId::ViewBoundingBox)->trigger();
        QCOMPARE(int(m->view.ViewBBox), 1);
        w.action(ActionId::ViewPoint)->trigger();
        // Whatever state the vertex toggle ends in, the model's ViewVertices flag must match it.
        QCOMPARE(bool(m->view.ViewVertices), w.action(ActionId::ViewPoint)->isChecked());
    }

    // Pixels read back from the view: the background colour from the settings, and a model
    // drawn over it at the centre.
    void framePixels() {
        Fixture fx;
        {
            QSettings raw(fx.window->settingsPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Window/Maximized"), false);
            raw.setValue(QStringLiteral("Colors/background"), QStringLiteral("#FF8000"));
        }
        fx.window->readSettings(false);
        GLWidget* v = fx.window->view();
        v->updateGL();
        QImage frame = v->grabFrameBuffer();
        QVERIFY(!frame.isNull());
        // #FF8000 is 255, 128, 0. The pixel at 2,2 is tested with a tolerance of 3 per channel.
        QVERIFY2(near(pixelAt(frame, 2, 2), QColor(255, 128, 0)), qPrintable(pixelAt(frame, 2, 2).name()));
        // With no model loaded, the centre also shows the background.
        QVERIFY(near(pixelAt(frame, frame.width() / 2, frame.height() / 2), QColor(255, 128, 0)));

        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("sq.off"), guitest::kSquare)));
        // Axes are turned off so that the centre pixel comes from the model alone.
        fx.list().current()->view.ShowAxes = 0;
        v->updateGL();
        frame = v->grabFrameBuffer();
        const QColor centre = pixelAt(frame, frame.width() / 2, frame.height() / 2);
        // A tolerance of 40 makes sure the centre is clearly not background, not just off by a few
        // levels.
        QVERIFY2(!near(centre, QColor(255, 128, 0), 40), qPrintable(centre.name()));
        QVERIFY2(centre.red() < 60, qPrintable(centre.name()));  // both face colours have no red
        // The bottom-left corner, three rows up, stays background after the model is drawn.
        QVERIFY(near(pixelAt(frame, 2, frame.height() - 3), QColor(255, 128, 0)));
    }

    // Writes a picture of the viewer for the documentation when POLYVANE_SCREENSHOT names a file.
    void screenshot() {
        const QString out = qEnvironmentVariable("POLYVANE_SCREENSHOT");
        // Ordinary runs leave the variable unset, so this slot skips.
        if (out.isEmpty()) QSKIP("POLYVANE_SCREENSHOT not set");
        Fixture fx;
        fx.window->resize(1000, 700);
        const QString example = QStringLiteral(POLYVANE_SOURCE_DIR "/examples/") +
                                qEnvironmentVariable("POLYVANE_SCREENSHOT_MODEL");
        QVERIFY(fx.window->loadFile(example));
        // Material faces are used only when the model has materials, which is when the action is
        // enabled.
        if (fx.window->action(ActionId::ViewFacesMaterial)->isEnabled())
            fx.window->action(ActionId::ViewFacesMaterial)->trigger();
        fx.window->action(ActionId::ViewSurfaceEdges)->trigger();
        fx.window->view()->addXYZRotation(25, 35, 0);
        // The wait lets the window repaint at its new size and rotation before it is grabbed.
        QTest::qWait(200);
        QImage image = fx.window->grab().toImage();
        // The GL frame is composed separately from the widgets; paint it in.
        const QImage frame = fx.window->view()->grabFrameBuffer();
        QPainter p(&image);
        // mapTo gives the view's top-left corner in window coordinates, where the GL frame is
        // painted over the widget grab.
        p.drawImage(fx.window->view()->mapTo(fx.window.get(), QPoint(0, 0)), frame);
        p.end();
        QVERIFY(image.save(out));
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
