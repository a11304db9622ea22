// The window state computed from the model list: which actions are enabled and checked, which
// panels are shown, and the title.
#include <QtTest>

#include "app/windowstate.h"
#include "model/modelclass.h"
#include "model/modellist.h"
#include "testutil.h"

namespace {

// Base window title that every title comparison ends with, whether or not a model is current.
const QString kTitle = QStringLiteral("Polyvane v1.1.10");

// Builds a model named "m" from "/d/m.off" holding one three-vertex triangle mesh. The materials
// flag gives the mesh a single material value of 3 instead of none, and the grid flag adds one
// default-constructed Grid.
ModelClass* meshModel(bool materials, bool grid = false) {
    auto* m = new ModelClass;
    m->name = QStringLiteral("m");
    m->fileName = QStringLiteral("/d/m.off");
    Mesh* mesh = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2},
                                    materials ? std::vector<int>{3} : std::vector<int>{});
    m->meshes.append(mesh);
    if (grid) m->grids.append(new Grid);
    return m;
}

}  // namespace

// Registers ActionId as a Qt metatype so QTest::addColumn and QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(ActionId)

class TestWindowState : public QObject {
    Q_OBJECT
private slots:
    // Each row names a build scenario, one action, and the expected enabled and checked flags,
    // using 1 for true, 0 for false and -1 for not checked.
    void stateForModel_data() {
        QTest::addColumn<int>("build");
        QTest::addColumn<ActionId>("action");
        QTest::addColumn<int>("enabled");  // -1: left alone
        QTest::addColumn<int>("checked");
        // build: 1 mesh with materials; 2 mesh without; 3 mesh + grid; 4 two models, root current;
        // 5 functions shown; 6 functions shown on an IJK surface; 7 three models, vertex picked.
        QTest::newRow("no grid: contour disabled") << 1 << ActionId::ViewContourEdges << 0 << 0;
        // Every build sets EdgesMode to 1 on the first model, so the surface-edges action is
        // expected to be both enabled and checked.
        QTest::newRow("no grid: edges mode 1 shows surface") << 1 << ActionId::ViewSurfaceEdges << 1 << 1;
        QTest::newRow("grid: contour enabled and checked") << 3 << ActionId::ViewContourEdges << 1 << 1;
        QTest::newRow("materials: mass select on") << 1 << ActionId::MassSelect << 1 << 0;
        QTest::newRow("materials: no zero filling") << 1 << ActionId::FMZCM << 0 << -1;
        QTest::newRow("no materials: Material off") << 2 << ActionId::ViewFacesMaterial << 0 << 0;
        QTest::newRow("no materials: zero filling") << 2 << ActionId::FMZCM << 1 << -1;
        QTest::newRow("no materials: border material edges")
            << 2 << ActionId::FindBorderMaterialEdges << 0 << -1;
        QTest::newRow("no grid: isosurfaces off") << 1 << ActionId::ViewIsoIntersect << 0 << 0;
        QTest::newRow("no functions: Functions disabled") << 1 << ActionId::ViewFacesFunction << 0 << 0;
        QTest::newRow("faces mode 1 checked") << 1 << ActionId::ViewFacesNormal << 1 << 1;
        // Build 4 makes index 0 current, which the title test below shows to be the scene root,
        // not a model.
        QTest::newRow("root current: multi select off") << 4 << ActionId::MassSelectCheck << 0 << 0;
        QTest::newRow("root current: color lines off") << 4 << ActionId::ViewColorLines << 0 << -1;
        QTest::newRow("two models: transform all off") << 1 << ActionId::TransformAllAsActive << 0 << -1;
        QTest::newRow("functions: color lines on") << 5 << ActionId::ViewColorLines << 1 << 1;
        QTest::newRow("functions: Functions checked") << 5 << ActionId::ViewFacesFunction << 1 << 1;
        QTest::newRow("IJK surface: color lines off") << 6 << ActionId::ViewColorLines << 0 << 0;
        QTest::newRow("three models: transform all") << 7 << ActionId::TransformAllAsActive << 1 << -1;
        QTest::newRow("vertex picked: centre all") << 7 << ActionId::MoveAllToSelect << 1 << -1;
        QTest::newRow("vertex picked: edit point") << 7 << ActionId::EditPoint << 1 << -1;
        QTest::newRow("no pick: edit point off") << 1 << ActionId::EditPoint << 0 << -1;
    }
    // Builds one of seven model lists from the build number, computes the state with a default
    // input, and checks only the selected action.
    void stateForModel() {
        QFETCH(int, build);
        QFETCH(ActionId, action);
        QFETCH(int, enabled);
        QFETCH(int, checked);
        ModelListClass list;
        // Only build 2 drops materials and only build 3 adds a grid; every other build gets a mesh
        // with materials and no grid.
        ModelClass* m = meshModel(build != 2, build == 3);
        m->view.EdgesMode = 1;
        list.append(m);
        // Index 1 is the model just appended, because index 0 is the scene root.
        list.setCurrent(1);
        if (build == 4) {
            list.append(meshModel(true));
            list.setCurrent(0);
        }
        if (build == 5 || build == 6) {
            m->functionNames << QStringLiteral("p");
            m->view.FacesMode = 5;
            m->view.ViewColorLines = 1;
            // Build 6 differs from build 5 only by a nonzero first IJK number, which turns the
            // color-lines action off.
            if (build == 6) m->ijkNumbers[0] = 2;
        }
        if (build == 7) {
            list.append(meshModel(true));
            list.append(meshModel(true));
            // Selects by pointer so the first model stays current after two more are appended.
            list.setCurrent(m);
            m->pickList = 1;
            m->pickZone = 0;
            m->pickElement = 2;
            m->pickMode = 1;
        }
        // The actions map is indexed by ActionId; an action the state leaves alone has empty
        // optionals.
        const WindowState s = computeWindowState(list, WindowStateInput());
        const ActionStep& step = s.actions[action];
        // has_value is checked before dereferencing, so a row that expects a value fails cleanly
        // when the state leaves it unset.
        if (enabled >= 0) {
            QVERIFY(step.enabled.has_value());
            QCOMPARE(*step.enabled, enabled == 1);
        }
        if (checked >= 0) {
            QVERIFY(step.checked.has_value());
            QCOMPARE(*step.checked, checked == 1);
        }
    }

    // Edit selection and Clear selection follow the current model's selected primitives.
    void selectionCommandsFollowSelection() {
        ModelListClass list;
        // An empty list still sets an explicit false, not an unset value.
        QCOMPARE(computeWindowState(list, WindowStateInput()).actions[ActionId::EditSelectMaterial].enabled,
                 std::optional<bool>(false));
        ModelClass* m = meshModel(true);
        list.append(m);
        list.append(meshModel(true));
        list.setCurrent(m);
        for (ActionId id : {ActionId::EditSelectMaterial, ActionId::MassSelectClean})
            QCOMPARE(computeWindowState(list, WindowStateInput()).actions[id].enabled,
                     std::optional<bool>(false));
        // These pick fields describe a picked vertex, as in build 7 above.
        m->pickList = 1;
        m->pickZone = 0;
        m->pickElement = 2;
        m->pickMode = 1;
        // All KIND_COUNT slots are created empty first so that slot 3 exists before primitive 1 is
        // put in it.
        m->meshes[0]->SelectedPrimitives.assign(KIND_COUNT, {});
        m->meshes[0]->SelectedPrimitives[3] = {1};
        const WindowState s = computeWindowState(list, WindowStateInput());
        for (ActionId id : {ActionId::EditSelectMaterial, ActionId::MassSelectClean})
            QCOMPARE(s.actions[id].enabled, std::optional<bool>(true));
        QCOMPARE(s.actions[ActionId::MoveAllToSelect].enabled, std::optional<bool>(true));
    }

    // Checks the title and the panel operations for an empty list, for a current model, and for
    // the scene root.
    void statePanelsAndTitle() {
        ModelListClass list;
        WindowState s = computeWindowState(list, WindowStateInput());
        QCOMPARE(s.title, kTitle);
        QCOMPARE(s.saveAsMenuEnabled, std::optional<bool>(false));
        QCOMPARE(s.panel(PanelKind::Neighbours).op, PanelOp::Remove);  // the last model closed

        ModelClass* m = meshModel(true, true);
        m->view.Transparent = 1;
        list.append(m);
        list.setCurrent(1);
        s = computeWindowState(list, WindowStateInput());
        // The title is built as "fileName ( name ) - " followed by the base title, using the
        // values set in meshModel.
        QCOMPARE(s.title, QStringLiteral("/d/m.off ( m ) - ") + kTitle);
        QCOMPARE(s.panel(PanelKind::IJK).op, PanelOp::Show);
        QCOMPARE(s.panel(PanelKind::Opacity).op, PanelOp::Show);
        QCOMPARE(s.panel(PanelKind::Zones).op, PanelOp::Show);  // two zones
        QCOMPARE(s.panel(PanelKind::Iso).op, PanelOp::Show);
        QCOMPARE(s.panel(PanelKind::Neighbours).op, PanelOp::Refresh);
        // Neighbours is refreshed in place, while Function is removed first and then gets no
        // further operation.
        QVERIFY(!s.panel(PanelKind::Neighbours).removeFirst);
        QVERIFY(s.panel(PanelKind::Function).removeFirst);
        QCOMPARE(s.panel(PanelKind::Function).op, PanelOp::None);

        // Switching to the scene root removes the Neighbours panel again and titles the window
        // "Scene ( Scene )".
        list.setCurrent(0);
        s = computeWindowState(list, WindowStateInput());
        QCOMPARE(s.panel(PanelKind::Neighbours).op, PanelOp::Remove);
        QCOMPARE(s.title, QStringLiteral("Scene ( Scene ) - ") + kTitle);
    }
};

// Runs the tests under a core application without creating any GUI.
QTEST_GUILESS_MAIN(TestWindowState)
#include "test_windowstate.moc"
