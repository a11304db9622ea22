// The zone, material and primitive-kind filter panels: what they list for a model, what
// Apply leaves in the model's filters, renumbering, and when the window makes them.
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/filterpanels.h"

using guitest::Fixture;

namespace {

// Two grids (the first titled A) and one triangle zone titled A as well.
const QByteArray kZones =
    "VARIABLES = \"X\" \"Y\" \"Z\"\n"
    "ZONE T=\"A\", I=2, J=2, K=1, F=POINT\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
    "ZONE I=2, J=2, K=1, F=POINT\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"
    "ZONE T=\"A\", N=3, E=1, F=FEPOINT, ET=TRIANGLE\n0 0 2\n1 0 2\n0 1 2\n1 2 3\n";

const QByteArray kKinds =
    "# vtk DataFile Version 3.0\nkinds\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 8 float\n"
    "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1\n"
    "CELLS 3 18\n3 0 1 2\n4 0 1 2 3\n8 0 1 2 3 4 5 6 7\nCELL_TYPES 3\n5\n9\n12\n";

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

void selectOnly(QListWidget* list, const QString& text) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) list->item(i)->setSelected(true);
}

}  // namespace

class FilterPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    // Grids first, then meshes; a zone without a title shows its number; a label shared by
    // two zones stands for the first of them.
    void zones() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("z.dat"), kZones)));
        auto* panel = qobject_cast<ZonesControl*>(fx.window->panel(PanelKind::Zones));
        QVERIFY(panel);  // more than one zone: the window made it
        QCOMPARE(texts(panel->list()), (QStringList{"A", "1", "A"}));
        ModelClass* model = fx.list().current();
        QCOMPARE(model->shownZones, (QList<int>{0, 1, 0}));

        selectOnly(panel->list(), QStringLiteral("1"));
        panel->applyButton()->click();
        QCOMPARE(model->shownZones, QList<int>{1});
        QVERIFY(model->drawDataFlag);
        panel->list()->item(2)->setSelected(true);
        panel->list()->item(1)->setSelected(false);
        panel->applyButton()->click();
        QCOMPARE(model->shownZones, QList<int>{0});
        panel->DeSelectAll();
        panel->applyButton()->click();
        QVERIFY(model->shownZones.isEmpty());
    }

    void primitives() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("k.vtk"), kKinds)));
        auto* panel = qobject_cast<PrimitivesControl*>(fx.window->panel(PanelKind::Primitives));
        QVERIFY(panel);
        QCOMPARE(texts(panel->list()), (QStringList{"3", "4", "Hexahedron"}));
        QVERIFY(panel->applyButton()->isEnabled());
        panel->DeSelectAll();
        QVERIFY(!panel->applyButton()->isEnabled());
        selectOnly(panel->list(), QStringLiteral("4"));
        QVERIFY(panel->applyButton()->isEnabled());
        panel->applyButton()->click();
        const Mesh* mesh = fx.list().current()->meshes.first();
        QCOMPARE(int(mesh->KindVisible[4]), 1);
        QCOMPARE(int(mesh->KindVisible[3]), 0);
        QCOMPARE(int(mesh->KindVisible[108]), 0);
        // Only the quadrilateral is drawn: no triangle and no hexahedron face is left.
        QCOMPARE(mesh->SurfaceFaceCount[3], 0);
        QCOMPARE(mesh->SurfaceFaceCount[4], 1);
    }

    void materialsRenumber() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("t.off"), guitest::kTetra)));
        fx.window->action(ActionId::ViewFacesMaterial)->trigger();  // colouring by material makes the panel
        auto* panel = qobject_cast<MaterialsControl*>(fx.window->panel(PanelKind::Materials));
        QVERIFY(panel);
        QCOMPARE(texts(panel->list()), (QStringList{"1", "2"}));
        QList<int> answers;
        QStringList asked, errors;
        MaterialPrompts prompts;
        prompts.askNumber = [&](QWidget*, const QString& title, const QString& label, int, int low, int high,
                                int* result) {
            asked << title + QLatin1Char('|') + label + QLatin1Char('|') + QString::number(low) +
                         QLatin1Char('-') + QString::number(high);
            if (answers.isEmpty()) return false;
            *result = answers.takeFirst();
            return true;
        };
        prompts.error = [&](QWidget*, const QString& title, const QString& text) {
            errors << title + "|" + text;
        };
        panel->setPrompts(prompts);
        ModelClass* model = fx.list().current();

        // No selection and an old number the model lacks: the error box, nothing changes.
        panel->DeSelectAll();
        QVERIFY(!panel->applyButton()->isEnabled());
        answers = {9, 5};
        panel->changeButton()->click();
        QCOMPARE(asked, (QStringList{"Change Material Number|Input old material number:|0-21474444",
                                     "Change Material Number|Input new material number:|0-21474444"}));
        QCOMPARE(errors, QStringList{"Error|Old material does not exist in original model!"});
        QCOMPARE(model->materials, (QList<int>{1, 2}));

        // A cancelled dialog changes nothing either.
        answers.clear();
        panel->changeButton()->click();
        QCOMPARE(model->materials, (QList<int>{1, 2}));

        // Items selected: only the new number is asked, and both groups join under it.
        panel->SelectAll();
        asked.clear();
        answers = {7};
        panel->changeButton()->click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(model->materials, QList<int>{7});
        QCOMPARE(texts(panel->list()), QStringList{"7"});
        QCOMPARE(model->shownMaterials, QList<int>{7});
    }

    // Applying a material filter keeps only the faces of the chosen material.
    void materialsFilter() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("t.off"), guitest::kTetra)));
        fx.window->action(ActionId::ViewFacesMaterial)->trigger();  // colouring by material makes the panel
        auto* panel = qobject_cast<MaterialsControl*>(fx.window->panel(PanelKind::Materials));
        QVERIFY(panel);
        selectOnly(panel->list(), QStringLiteral("2"));
        panel->applyButton()->click();
        ModelClass* model = fx.list().current();
        QCOMPARE(model->shownMaterials, QList<int>{2});
        QCOMPARE(model->meshes.first()->SurfaceFaceCount[3], 2);
    }
};

QTEST_MAIN(FilterPanelsTest)
#include "test_filterpanels.moc"
