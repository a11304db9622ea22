// The Objects panel: the tree it shows, visibility, the active model and deletion.
#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/objectscontrol.h"

using guitest::Fixture;

namespace {

// A window with models A and B loaded (B active), and optionally a model derived from A.
struct TwoModels : Fixture {
    // The fixture's model pointers, looked up by name once both files are loaded; they stay valid
    // only while those models remain in the list.
    ModelClass* a;
    ModelClass* b;
    ObjectsControl* panel;
    // Loads A first so that it sits at index 1 behind the Scene root; with derivedFromA the extra
    // model is appended before B loads, so B still ends up as the active model.
    explicit TwoModels(bool derivedFromA = false) {
        require(window->loadFile(file(QStringLiteral("A.off"), guitest::kSquare)));
        if (derivedFromA) {
            auto* iso = new ModelClass;
            iso->name = QStringLiteral("iso");
            // Index 1 is A, the first model after the Scene root, so the new model is appended as
            // A's child.
            list().append(iso, list().at(1));
        }
        require(window->loadFile(file(QStringLiteral("B.off"), guitest::kTetra)));
        a = modelNamed(QStringLiteral("A.off"));
        b = modelNamed(QStringLiteral("B.off"));
        panel = window->objectsControl();
    }
    // Searches the list by name; it returns nullptr when no model carries the name, so callers
    // must pass a name that was loaded.
    ModelClass* modelNamed(const QString& name) {
        for (int i = 0; i < list().count(); ++i)
            if (list().at(i)->name == name) return list().at(i);
        return nullptr;
    }
    QTreeWidgetItem* item(ModelClass* m) { return panel->itemOf(m); }
    // Clears the tree's selection first, so the selection afterwards is exactly the given models,
    // whatever was selected before.
    void select(std::initializer_list<ModelClass*> models) {
        panel->tree()->clearSelection();
        for (ModelClass* m : models) item(m)->setSelected(true);
    }
    // Gives the names in list order, root first, which the deletion checks compare against.
    QStringList names() {
        QStringList out;
        for (int i = 0; i < list().count(); ++i) out << list().at(i)->name;
        return out;
    }

private:
    // Stops the whole test binary rather than letting a test run against a window without its
    // models.
    static void require(bool ok) {
        if (!ok) qFatal("fixture model did not load");
    }
};

// Renders an icon to a 16 x 16 image so that two icons can be compared by their pixels.
QImage iconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

}  // namespace

class TestObjects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    void treeShowsTheModels() {
        TwoModels fx(true);
        QTreeWidget* tree = fx.panel->tree();
        QCOMPARE(fx.panel->windowTitle(), QStringLiteral("Objects"));
        // There is one top-level item, the Scene root; the models are its children, and a derived
        // model sits under its source.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Scene"));
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("A.off"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("B.off"));
        QCOMPARE(root->child(0)->childCount(), 1);
        QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("iso"));
        // The active model, B, is the bold row; the other row is plain.
        QVERIFY(root->child(1)->font(0).bold());
        QVERIFY(!root->child(0)->font(0).bold());
        // Column 1 stores the model's index in the list under Qt::UserRole, which ties a row to
        // its model.
        QCOMPARE(root->child(1)->data(1, Qt::UserRole).toInt(), fx.list().indexOf(fx.b));
        // A is hidden by the model derived from it.
        QCOMPARE(iconImage(fx.item(fx.a)->icon(1)), iconImage(QIcon(QStringLiteral(":/hide"))));
        QCOMPARE(iconImage(fx.item(fx.b)->icon(1)), iconImage(QIcon(QStringLiteral(":/show"))));
        // The loaded model alone is selected, which is what navigation moves.
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{fx.item(fx.b)});
        // The list's own selection mirrors the tree's.
        QVERIFY(fx.list().isSelected(fx.list().indexOf(fx.b)));
        QVERIFY(!fx.list().isSelected(fx.list().indexOf(fx.a)));

        // The derived model's item is expanded into view when it becomes active.
        fx.item(fx.a)->setExpanded(false);
        fx.list().setCurrent(fx.modelNamed(QStringLiteral("iso")));
        QVERIFY(fx.item(fx.a)->isExpanded());
    }

    void visibilityColumnToggles() {
        TwoModels fx;
        QTreeWidget* tree = fx.panel->tree();
        fx.select({fx.b});
        // The row rectangle gives the y of B's row; sectionPosition(1) + 5 puts the x just inside
        // column 1, the visibility column.
        const QRect cell = tree->visualItemRect(fx.item(fx.b));
        const QPoint inV(tree->header()->sectionPosition(1) + 5, cell.center().y());
        // Each click in that column flips visible and the icon, so two clicks return to the start
        // state.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, inV);
        QVERIFY(!fx.b->visible);
        QCOMPARE(iconImage(fx.item(fx.b)->icon(1)), iconImage(QIcon(QStringLiteral(":/hide"))));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, inV);
        QVERIFY(fx.b->visible);
        QCOMPARE(iconImage(fx.item(fx.b)->icon(1)), iconImage(QIcon(QStringLiteral(":/show"))));
        // A click on the name toggles nothing.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, cell.center().y()));
        QVERIFY(fx.b->visible);
    }

    // The eye toggles its own row and leaves the selection alone, so Delete still takes only
    // what the user selected.
    void eyeKeepsSelection_data() {
        QTest::addColumn<QString>("eyeOf");
        QTest::addColumn<bool>("aVisible");
        QTest::addColumn<bool>("bVisible");
        // Each row names whose eye is clicked while A is selected, and the visibility that both
        // models end with; the root's eye hides both.
        QTest::newRow("another model") << "B.off" << true << false;
        QTest::newRow("the selected model") << "A.off" << false << true;
        QTest::newRow("root") << "Scene" << false << false;
    }
    void eyeKeepsSelection() {
        QFETCH(QString, eyeOf);
        TwoModels fx;
        QTreeWidget* tree = fx.panel->tree();
        fx.select({fx.a});
        // "Scene" maps to the list's root; any other name maps to the model of that name.
        ModelClass* clicked = eyeOf == "Scene" ? fx.list().root() : fx.modelNamed(eyeOf);
        const QRect cell = tree->visualItemRect(fx.item(clicked));
        const QPoint eye(tree->header()->sectionPosition(1) + 5, cell.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, eye);
        QTEST(fx.a->visible, "aVisible");
        QTEST(fx.b->visible, "bVisible");
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{fx.item(fx.a)});

        // Deletion follows the selection, not the clicked row, so in every row only A goes.
        fx.panel->contextMenuDeleteElement();
        QCOMPARE(fx.names(), (QStringList{"Scene", "B.off"}));
    }

    void showHideOnRootTogglesEverything() {
        TwoModels fx;
        // Show/Hide on the selected root clears its own flag and the flag of each model below it;
        // a second call shows them again.
        fx.select({fx.list().root()});
        fx.panel->contextMenuShowhideElement();
        QVERIFY(!fx.list().root()->visible);
        QVERIFY(!fx.a->visible && !fx.b->visible);
        fx.select({fx.list().root()});
        fx.panel->contextMenuShowhideElement();
        QVERIFY(fx.a->visible && fx.b->visible);
    }

    void deletion_data() {
        QTest::addColumn<bool>("derived");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("active");  // name of the model active beforehand
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("current");  // -1: depends on the selection order
        // Without a derived model the list is Scene, A.off, B.off at indices 0, 1 and 2.
        QTest::newRow("last of two") << false << QStringList{"B.off"} << "B.off"
                                     << QStringList{"Scene", "A.off"} << 1;
        QTest::newRow("first of two")
            << false << QStringList{"A.off"} << "B.off" << QStringList{"Scene", "B.off"} << 1;
        QTest::newRow("with derived child")
            << true << QStringList{"A.off"} << "B.off" << QStringList{"Scene", "B.off"} << 0;
        QTest::newRow("model and its descendant")
            << true << QStringList{"iso", "A.off"} << "B.off" << QStringList{"Scene", "B.off"} << -1;
        // With the root selected, Delete removes the active model rather than the root; when the
        // root is itself active, nothing goes.
        QTest::newRow("root selected, model active")
            << false << QStringList{"Scene"} << "A.off" << QStringList{"Scene", "B.off"} << 1;
        QTest::newRow("root selected and active")
            << false << QStringList{"Scene"} << "Scene" << QStringList{"Scene", "A.off", "B.off"} << 0;
        // Deleting every model leaves only the root, which becomes current.
        QTest::newRow("both models") << false << QStringList{"A.off", "B.off"} << "B.off"
                                     << QStringList{"Scene"} << 0;
    }
    void deletion() {
        QFETCH(bool, derived);
        QFETCH(QStringList, selected);
        QFETCH(QString, active);
        QFETCH(QStringList, left);
        QFETCH(int, current);
        TwoModels fx(derived);
        // The active model is set before the selection, since the cases depend on which model is
        // active when Delete runs.
        fx.list().setCurrent(fx.modelNamed(active));
        fx.panel->tree()->clearSelection();
        for (const QString& name : selected) fx.item(fx.modelNamed(name))->setSelected(true);
        fx.panel->contextMenuDeleteElement();
        QCOMPARE(fx.names(), left);
        // The check is skipped when current is -1.
        if (current >= 0) QCOMPARE(fx.list().currentIndex(), current);
        // The tree follows the list.
        QCOMPARE(fx.panel->tree()->topLevelItem(0)->childCount(), left.size() - 1);
        // Remove stays enabled only while a model besides the root remains.
        QCOMPARE(fx.window->action(ActionId::Remove)->isEnabled(), left.size() > 1);
    }

    void selectAndDoubleClickMakeActive() {
        TwoModels fx;
        fx.select({fx.a});
        // Select makes the selected model active: the window title names it and its row turns
        // bold.
        fx.panel->contextMenuSelectElement();
        QCOMPARE(fx.list().current(), fx.a);
        QVERIFY(fx.window->windowTitle().contains(QStringLiteral("( A.off )")));
        QVERIFY(fx.item(fx.a)->font(0).bold());

        QTreeWidget* tree = fx.panel->tree();
        const QRect cell = tree->visualItemRect(fx.item(fx.b));
        // Five pixels in from the row's left edge lands on the name, not on the visibility column.
        const QPoint onName(cell.left() + 5, cell.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
        QCOMPARE(fx.list().current(), fx.a);  // a single click does not change the active model
        // A double click on the name makes that model active.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
        QCOMPARE(fx.list().current()->name, fx.b->name);
        QVERIFY(fx.window->windowTitle().contains(QStringLiteral("( B.off )")));
        QVERIFY(fx.b->visible);  // a double click on the name does not toggle
    }

    void contextMenuHasThreeActions() {
        TwoModels fx;
        QStringList texts;
        for (QAction* a : fx.panel->tree()->actions()) texts << a->text();
        // The tree carries its three actions in this order and shows them as its context menu.
        QCOMPARE(texts, (QStringList{"Select", "Show/Hide", "Delete"}));
        QCOMPARE(fx.panel->tree()->contextMenuPolicy(), Qt::ActionsContextMenu);
    }
};

QTEST_MAIN(TestObjects)
#include "test_objects.moc"
