/*
 * Builds the zone, material and primitive filter panels on one shared form and applies their
 * selections to the view's current model. FilterPanel lays out the list and buttons and wires
 * Apply to the subclass's ChangeView. Each subclass fills its list from the model in initFields
 * and selects every item; zones and materials also apply at once. Applying writes the selection
 * into the model's filter (shown zones, shown materials or per-mesh visible kinds), rebuilds
 * surfaces and draw buffers and repaints. Applying zones also refills and reapplies the materials
 * panel through the host, so the two stay in step.
 */
#include "panels/filterpanels.h"

#include <QDebug>
#include <QGridLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "model/modelclass.h"
#include "model/zone.h"
#include "panels/derivedpanels.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

namespace {

// Volume kinds by the names the Primitives list shows, in list order.
struct NamedKind {
    int kind;
    const char* name;
};
// Named kinds follow the numbered ones in the list, and ChangeView maps a translated name back to
// its kind through this same table.
const NamedKind kNamedKinds[] = {
    {103, QT_TRANSLATE_NOOP("PrimitivesControl", "Pyramid")},
    {104, QT_TRANSLATE_NOOP("PrimitivesControl", "Triangle prism")},
    {101, QT_TRANSLATE_NOOP("PrimitivesControl", "Tetrahedron")},
    {108, QT_TRANSLATE_NOOP("PrimitivesControl", "Hexahedron")},
};

// The widest material number the renumbering dialogs accept.
constexpr int kMaxMaterial = 21474444;

// Null unless the view's list holds more than one entry; every panel action then returns early, so
// a panel over such a list does nothing.
ModelClass* activeModel(GLWidget* view) {
    if (!view || view->modelList().count() <= 1) return nullptr;
    return view->modelList().current();
}

}  // namespace

FilterPanel::FilterPanel(QWidget* parent, GLWidget* view, PanelHost* host, const char* objectName,
                         const QString& title, const char* listName, int height)
    : QDockWidget(parent), view_(view), host_(host) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
    setFixedSize(160, height);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    list_ = new QListWidget(contents);
    list_->setObjectName(QLatin1String(listName));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    apply_ = new QPushButton(tr("Apply"), contents);
    apply_->setObjectName(QStringLiteral("pushButton_apply"));
    selectAll_ = new QPushButton(tr("SelectAll"), contents);
    selectAll_->setObjectName(QStringLiteral("pushButton_selectAll"));
    deselectAll_ = new QPushButton(tr("DeselectAll"), contents);
    deselectAll_->setObjectName(QStringLiteral("pushButton_deselectAll"));
    auto* grid = new QGridLayout(contents);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    grid->addWidget(list_, 0, 0, 1, 2);
    grid->addWidget(selectAll_, 1, 0);
    grid->addWidget(deselectAll_, 1, 1);
    grid->addWidget(apply_, 2, 0);
    setWidget(contents);
    // Apply reaches the subclass's ChangeView through the virtual slot.
    connect(apply_, &QPushButton::clicked, this, &FilterPanel::ChangeView);
    connect(selectAll_, &QPushButton::clicked, this, &FilterPanel::SelectAll);
    connect(deselectAll_, &QPushButton::clicked, this, &FilterPanel::DeSelectAll);
}

QDockWidget* FilterPanel::hostPanel(PanelKind kind) const { return host_ ? host_->panel(kind) : nullptr; }

void FilterPanel::SelectAll() { list_->selectAll(); }
void FilterPanel::DeSelectAll() { list_->clearSelection(); }
void FilterPanel::EnableButton() { apply_->setEnabled(!list_->selectedItems().isEmpty()); }

void FilterPanel::rebuildAndRepaint() {
    ModelClass* model = activeModel(view_);
    if (!model) return;
    // All three IJK numbers go to -1, so the rebuild draws the boundary surface rather than a
    // coordinate surface.
    model->drawDataFlag = true;
    for (int& n : model->ijkNumbers) n = -1;
    model->prepareDataForDraw();
    view_->update();
}

ZonesControl::ZonesControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : FilterPanel(parent, view, host, "ZonesControl", tr("Zones"), "listWidget_zones", 175) {
    initFields();
    show();
}

void ZonesControl::initFields() {
    ModelClass* model = activeModel(view_);
    if (!model) return;
    // Labels and numbers are filled in step, grids first and then meshes, so labels_[i] names the
    // zone numbers_[i]; a zone without a name shows its number.
    labels_.clear();
    numbers_.clear();
    list_->clear();
    auto add = [this](const Zone* zone) {
        labels_ << (zone->Name.isEmpty() ? QString::number(zone->ZoneNumber) : zone->Name);
        numbers_ << zone->ZoneNumber;
    };
    for (const Grid* grid : model->grids) add(grid);
    for (const Mesh* mesh : model->meshes) add(mesh);
    list_->addItems(labels_);
    // Everything starts selected and is applied at once, so the panel opens with every zone shown.
    SelectAll();
    ChangeView();
}

void ZonesControl::ChangeView() {
    ModelClass* model = activeModel(view_);
    if (!model) return;
    model->resetPick();
    model->shownZones.clear();
    // Zones with the same label: the first of them stands for all.
    for (const QListWidgetItem* item : list_->selectedItems()) {
        const int at = labels_.indexOf(item->text());
        if (at >= 0) model->shownZones << numbers_[at];
    }
    model->drawDataFlag = true;
    int ijk[3];
    // The IJK numbers come from the IJK panel when it shows a coordinate surface; otherwise, or
    // without that panel, all three are -1.
    const bool surface = ijkNumbers(hostPanel(PanelKind::IJK), ijk);
    for (int i = 0; i < 3; ++i) model->ijkNumbers[i] = surface ? ijk[i] : -1;
    model->prepareDataForDraw();
    // After a zone change the materials list is refilled with everything selected and applied
    // again.
    if (auto* materials = qobject_cast<MaterialsControl*>(hostPanel(PanelKind::Materials)))
        materials->initFields();
    view_->update();
}

MaterialsControl::MaterialsControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : FilterPanel(parent, view, host, "MaterialsControl", tr("Materials"), "listWidget_material", 155) {
    qDebug() << "MaterialsControl";
    change_ = new QPushButton(tr("Change"), widget());
    change_->setObjectName(QStringLiteral("pushButton_change"));
    static_cast<QGridLayout*>(widget()->layout())->addWidget(change_, 2, 1);
    connect(change_, &QPushButton::clicked, this, &MaterialsControl::on_pushButton_change_clicked);
    // Apply follows the selection, while Change stays usable with nothing selected.
    connect(list_, &QListWidget::itemSelectionChanged, this, &FilterPanel::EnableButton);
    // The default prompts are modal Qt dialogs; setPrompts replaces them.
    prompts_.askNumber = [](QWidget* parent, const QString& title, const QString& label, int value, int low,
                            int high, int* result) {
        bool ok = false;
        *result = QInputDialog::getInt(parent, title, label, value, low, high, 1, &ok);
        return ok;
    };
    prompts_.error = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    };
    initFields();
    show();
}

// Lists every material number of the model and selects them all, leaving the model's filter and
// the view as they were.
void MaterialsControl::initWithoutDraw() {
    qDebug() << "initFields";
    list_->clear();
    if (ModelClass* model = activeModel(view_))
        for (int m : model->materials) list_->addItem(QString::number(m));
    SelectAll();
}

void MaterialsControl::initFields() {
    initWithoutDraw();
    ChangeView();
}

void MaterialsControl::ChangeView() {
    ModelClass* model = activeModel(view_);
    if (!model) return;
    model->shownMaterials.clear();
    model->resetPick();
    // Item texts are the numbers written by initWithoutDraw, so toInt reads them back unchanged.
    for (const QListWidgetItem* item : list_->selectedItems()) model->shownMaterials << item->text().toInt();
    // Each mesh rebuilds its surface faces for the new material set before the draw buffers are
    // prepared from them.
    for (Mesh* mesh : model->meshes) mesh->buildSurfaceFaces(model->shownMaterials);
    rebuildAndRepaint();
}

void MaterialsControl::on_pushButton_change_clicked() {
    ModelClass* model = activeModel(view_);
    if (!model) return;
    const QString title = tr("Change Material Number");
    int newNumber = 0;
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // With nothing selected the user names the old number. The check that it exists runs only
    // after both prompts, and cancelling either prompt leaves the model unchanged.
    if (selected.isEmpty()) {
        int oldNumber = 0;
        if (!prompts_.askNumber(this, title, tr("Input old material number:"), 0, 0, kMaxMaterial,
                                &oldNumber))
            return;
        if (!prompts_.askNumber(this, title, tr("Input new material number:"), 0, 0, kMaxMaterial,
                                &newNumber))
            return;
        if (!model->materials.contains(oldNumber)) {
            prompts_.error(this, tr("Error"), tr("Old material does not exist in original model!"));
            return;
        }
        model->renumberMaterial(oldNumber, newNumber);
    } else {
        if (!prompts_.askNumber(this, title, tr("Input new material number:"), 0, 0, kMaxMaterial,
                                &newNumber))
            return;
        // Every selected material takes the same new number: with 3 and 5 selected and 7 entered,
        // both become 7.
        for (const QListWidgetItem* item : selected) model->renumberMaterial(item->text().toInt(), newNumber);
    }
    // The model's material list is refreshed first, so that initFields can refill the panel from
    // it and apply with everything selected.
    model->refreshMaterials();
    initFields();
}

PrimitivesControl::PrimitivesControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : FilterPanel(parent, view, host, "PrimitivesControl", tr("Primitives"), "listWidget_primitives", 155) {
    connect(list_, &QListWidget::itemSelectionChanged, this, &FilterPanel::EnableButton);
    initFields();
    show();
}

void PrimitivesControl::initFields() {
    // Marks each kind that has a primitive in any mesh of the model; without a model the list ends
    // up empty.
    std::vector<bool> present(KIND_COUNT, false);
    ModelClass* model = activeModel(view_);
    if (model)
        for (const Mesh* mesh : model->meshes)
            for (int k = 0; k < KIND_COUNT; ++k)
                if (mesh->CountOfPrimitives[size_t(k)] > 0) present[size_t(k)] = true;
    list_->clear();
    // Kinds below 100 are listed by number, followed by the named kinds in table order.
    for (int k = 0; k < 100; ++k)
        if (present[size_t(k)]) list_->addItem(QString::number(k));
    for (const NamedKind& named : kNamedKinds)
        if (present[size_t(named.kind)]) list_->addItem(tr(named.name));
    SelectAll();
}

void PrimitivesControl::ChangeView() {
    ModelClass* model = activeModel(view_);
    if (!model) return;
    model->resetPick();
    QList<int> kinds;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        // A named item's text is not a number, so toInt gives 0 and the table lookup below
        // replaces it.
        int kind = item->text().toInt();
        for (const NamedKind& named : kNamedKinds)
            if (item->text() == tr(named.name)) kind = named.kind;
        kinds << kind;
    }
    for (Mesh* mesh : model->meshes) {
        // Each mesh first hides every kind and then shows only the selected kinds inside [0,
        // KIND_COUNT). The current material filter is kept when its faces are rebuilt.
        mesh->KindVisible.fill(0);
        for (int kind : kinds)
            if (kind >= 0 && kind < KIND_COUNT) mesh->KindVisible[size_t(kind)] = true;
        mesh->buildSurfaceFaces(model->shownMaterials);
    }
    rebuildAndRepaint();
}

// The panels show themselves from their constructors.
QDockWidget* createFilterPanel(PanelKind kind, QWidget* parent, GLWidget* view, PanelHost* host) {
    switch (kind) {
        case PanelKind::Zones:
            return new ZonesControl(parent, view, host);
        case PanelKind::Materials:
            return new MaterialsControl(parent, view, host);
        case PanelKind::Primitives:
            return new PrimitivesControl(parent, view, host);
        default:
            return nullptr;
    }
}

// qobject_cast of null yields null, so null and panels of any other kind, Zones included, do
// nothing.
void refreshFilterPanel(QDockWidget* panel, bool redraw) {
    if (auto* p = qobject_cast<PrimitivesControl*>(panel))
        p->initFields();
    else if (auto* p = qobject_cast<MaterialsControl*>(panel))
        redraw ? p->initFields() : p->initWithoutDraw();
}
