/*
 * Selects cell or vertex neighbours in the current loaded model. Four radio modes decide which
 * selection call ChangeViewOD makes, and ChangeSelType shows only the group boxes each mode needs.
 * refreshPanel sets ranges and labels from the model. Meshes use a zone, a cell-kind combo and a
 * cell number held in spinBox_j, while grids use the I, J, K spin boxes. ChangeZoneNum,
 * ChangeItemType and ChangeZoneVertNum narrow those ranges when the zone or kind changes. Spin-box
 * changes select only when the neighOnFly option is set, while editing-finished and the one-level
 * box always select.
 */
#include "panels/neighbourscontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "model/modelclass.h"
#include "model/neighbours.h"
#include "view/glwidget.h"

namespace {

// The volume kinds in list order with their names.
struct NamedKind {
    int kind;
    const char* name;
};
// The combo lists these volume kinds in this order after the polygon kinds. Their names are
// translated in the NeighboursControl context, so kindName and kindFromText compare the same
// strings.
const NamedKind kNamedKinds[] = {
    {KIND_PYRAMID, QT_TRANSLATE_NOOP("NeighboursControl", "Pyramid")},
    {KIND_PRISM, QT_TRANSLATE_NOOP("NeighboursControl", "Triangle prism")},
    {KIND_TETRAHEDRON, QT_TRANSLATE_NOOP("NeighboursControl", "Tetrahedron")},
    {KIND_HEXAHEDRON, QT_TRANSLATE_NOOP("NeighboursControl", "Hexahedron")},
};

QString kindName(const NamedKind& k) { return NeighboursControl::tr(k.name); }

// The current model while a loaded one is current, else null.
ModelClass* activeModel(GLWidget* view) {
    // Index 0 is the root model, which holds no zone, so it counts as no active model.
    if (!view || view->modelList().currentIndex() < 1) return nullptr;
    return view->modelList().current();
}

template <class T>
T* zoneAt(const QList<T*>& zones, int at) {
    // An index outside the list gives null instead of failing.
    return at >= 0 && at < zones.size() ? zones[at] : nullptr;
}

// A spin box's maximum without dragging its minimum of 0 below it.
void setTop(QSpinBox* box, int top) { box->setRange(0, std::max(top, 0)); }

QSpinBox* spinBox(const char* name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QGroupBox* groupBox(const QString& title, const char* name, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The panel's tight grid inside a group box.
QGridLayout* gridIn(QGroupBox* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    return grid;
}

}  // namespace

// The constructor lays out four groups in one column: mode radios, level, vertex and cell. Cell by
// number is checked at the start.
NeighboursControl::NeighboursControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : QDockWidget(parent), view_(view), host_(host) {
    setObjectName(QStringLiteral("NeighboursControl"));
    setWindowTitle(tr("Cells neighbours"));
    setFixedSize(160, 275);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);

    groupBox_2 = groupBox(tr("Finding for..."), "groupBox_2", contents);
    auto* modes = new QVBoxLayout(groupBox_2);
    modes->setContentsMargins(4, 2, 4, 2);
    modes->setSpacing(0);
    auto radio = [&](const QString& text, const char* name) {
        auto* r = new QRadioButton(text, groupBox_2);
        r->setObjectName(QLatin1String(name));
        modes->addWidget(r);
        return r;
    };
    rbCellByNum = radio(tr("Cell by number"), "rbCellByNum");
    rbSelByCurrVert = radio(tr("Selected vertex"), "rbSelByCurrVert");
    rbCurSel = radio(tr("Current selection"), "rbCurSel");
    rbSelVertex = radio(tr("Vertex by number"), "rbSelVertex");
    rbCellByNum->setChecked(true);
    column->addWidget(groupBox_2);

    groupBoxLvl = groupBox(tr("Level"), "groupBoxLvl", contents);
    auto* level = gridIn(groupBoxLvl);
    label_neig_length = label(tr("Level number"), "label_neig_length", groupBoxLvl);
    spinBox_level_num = spinBox("spinBox_level_num", groupBoxLvl);
    // A level of 0 is not offered.
    spinBox_level_num->setMinimum(1);
    checkBox_one_level = new QCheckBox(tr("Just selected level"), groupBoxLvl);
    checkBox_one_level->setObjectName(QStringLiteral("checkBox_one_level"));
    level->addWidget(label_neig_length, 0, 0);
    level->addWidget(spinBox_level_num, 0, 1);
    level->addWidget(checkBox_one_level, 1, 0, 1, 2);
    column->addWidget(groupBoxLvl);

    // Shown only instead of the level group, in its place.
    groupBox_Vertex = groupBox(tr("Vertex"), "groupBox_Vertex", contents);
    groupBox_Vertex->setFlat(false);
    auto* vertex = gridIn(groupBox_Vertex);
    label_VertNum = label(tr("Number"), "label_VertNum", groupBox_Vertex);
    spinBox_VertNum = spinBox("spinBox_VertNum", groupBox_Vertex);
    label_zone_vert = label(tr("Zone"), "label_zone_vert", groupBox_Vertex);
    spinBox_zone_vert = spinBox("spinBox_zone_vert", groupBox_Vertex);
    vertex->addWidget(label_VertNum, 0, 0);
    vertex->addWidget(spinBox_VertNum, 0, 1);
    vertex->addWidget(label_zone_vert, 1, 0);
    vertex->addWidget(spinBox_zone_vert, 1, 1);
    column->addWidget(groupBox_Vertex);

    groupBox_3 = groupBox(tr("Cell"), "groupBox_3", contents);
    auto* cell = gridIn(groupBox_3);
    label_i = label(tr("I"), "label_i", groupBox_3);
    spinBox_i = spinBox("spinBox_i", groupBox_3);
    label_j = label(tr("J"), "label_j", groupBox_3);
    spinBox_j = spinBox("spinBox_j", groupBox_3);
    label_k = label(tr("K"), "label_k", groupBox_3);
    spinBox_k = spinBox("spinBox_k", groupBox_3);
    label_type = label(tr("Cell type"), "label_type", groupBox_3);
    comboBox_type = new QComboBox(groupBox_3);
    comboBox_type->setObjectName(QStringLiteral("comboBox_type"));
    label_zone = label(tr("Zone"), "label_zone", groupBox_3);
    spinBox_zone = spinBox("spinBox_zone", groupBox_3);
    // Each pair is one row of the cell grid: label in column 0, input in column 1.
    const std::pair<QLabel*, QWidget*> rows[] = {{label_i, spinBox_i},
                                                 {label_j, spinBox_j},
                                                 {label_k, spinBox_k},
                                                 {label_type, comboBox_type},
                                                 {label_zone, spinBox_zone}};
    for (int r = 0; r < 5; ++r) {
        cell->addWidget(rows[r].first, r, 0);
        cell->addWidget(rows[r].second, r, 1);
    }
    column->addWidget(groupBox_3);
    column->addStretch(1);
    setWidget(contents);

    // refreshPanel runs before any connect below, so the values it sets trigger no slot.
    refreshPanel();

    connect(checkBox_one_level, &QCheckBox::clicked, this, &NeighboursControl::ChangeViewOD);
    // Each of these spin boxes selects on every value change when neighOnFly is set, and always on
    // editingFinished. The zone spin boxes are left out; they only adjust ranges.
    for (QSpinBox* box : {spinBox_level_num, spinBox_i, spinBox_j, spinBox_k, spinBox_VertNum}) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &NeighboursControl::ChangeViewOF);
        connect(box, &QSpinBox::editingFinished, this, &NeighboursControl::ChangeViewOD);
    }
    for (QRadioButton* r : {rbCellByNum, rbSelByCurrVert, rbCurSel, rbSelVertex})
        connect(r, &QRadioButton::toggled, this, &NeighboursControl::ChangeSelType);
    connect(spinBox_zone, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &NeighboursControl::ChangeZoneNum);
    connect(spinBox_zone_vert, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &NeighboursControl::ChangeZoneVertNum);
    connect(comboBox_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NeighboursControl::ChangeItemType);
    show();
}

// This is the inverse of the combo labels. Text matching no kind name is read as a number, so "5"
// gives 5, and other text gives 0.
int NeighboursControl::kindFromText(const QString& text) {
    for (const NamedKind& k : kNamedKinds)
        if (text == kindName(k)) return k.kind;
    return text.toInt();
}

// The combo is rebuilt from the kinds zone stores, polygon kinds 3 up to POLYGON_KINDS first, then
// the named volume kinds. keep stays selected if present; otherwise index 0 is taken and the cell
// number is reset to 0. Example: 10 cells of kind 3, 4 hexahedra and keep -1 give items "3" and
// "Hexahedron", index 0, a cell range of 0..9 and "Cell num (10)".
void NeighboursControl::fillKinds(int zone, int keep) {
    ModelClass* m = activeModel(view_);
    const Mesh* mesh = m ? zoneAt(m->meshes, zone) : nullptr;
    std::vector<int> kinds;
    if (mesh) {
        for (int k = 3; k < POLYGON_KINDS; ++k)
            if (mesh->storedCount(k) > 0) kinds.push_back(k);
        for (const NamedKind& k : kNamedKinds)
            if (mesh->storedCount(k.kind) > 0) kinds.push_back(k.kind);
    }
    const auto kept = std::find(kinds.begin(), kinds.end(), keep);
    {
        // The blocker keeps clear and addItem from running ChangeItemType on a half-filled combo;
        // the range is set below instead.
        const QSignalBlocker block(comboBox_type);
        comboBox_type->clear();
        for (int k : kinds) {
            const auto named = std::find_if(std::begin(kNamedKinds), std::end(kNamedKinds),
                                            [k](const NamedKind& n) { return n.kind == k; });
            comboBox_type->addItem(named != std::end(kNamedKinds) ? kindName(*named) : QString::number(k));
        }
        comboBox_type->setCurrentIndex(kept != kinds.end() ? int(kept - kinds.begin()) : 0);
    }
    // Without a kind there is no cell to give a number to.
    comboBox_type->setEnabled(!kinds.empty());
    spinBox_j->setEnabled(!kinds.empty());
    // With no kind, count is 0, and setTop keeps the range at 0..0.
    const int count = kinds.empty() ? 0 : mesh->storedCount(kept != kinds.end() ? keep : kinds.front());
    if (kept == kinds.end()) spinBox_j->setValue(0);
    setTop(spinBox_j, count - 1);
    label_j->setText(tr("Cell num (%1)").arg(count));
}

void NeighboursControl::showZoneFields(bool show) {
    // Zone fields are shown in both groups at once, so cell and vertex modes agree.
    for (QWidget* w :
         std::initializer_list<QWidget*>{label_zone, spinBox_zone, label_zone_vert, spinBox_zone_vert})
        w->setVisible(show);
}

void NeighboursControl::refreshPanel() {
    ModelClass* m = activeModel(view_);
    if (!m) {
        ChangeSelType();
        return;
    }
    // All six spin boxes are blocked, so the values set here run no selection and no zone change.
    const QSignalBlocker blocks[] = {QSignalBlocker(spinBox_i),       QSignalBlocker(spinBox_j),
                                     QSignalBlocker(spinBox_k),       QSignalBlocker(spinBox_zone),
                                     QSignalBlocker(spinBox_VertNum), QSignalBlocker(spinBox_zone_vert)};
    int zones = 0;
    if (!m->meshes.isEmpty()) {
        zones = m->meshes.size();
        label_zone->setText(tr("Zone (%1)").arg(zones - 1));
        label_type->setText(tr("Cell type"));
        setTop(spinBox_zone, zones - 1);
        spinBox_zone->setValue(0);
        setTop(spinBox_zone_vert, zones - 1);
        spinBox_zone_vert->setValue(0);
        fillKinds(0, -1);
        setTop(spinBox_VertNum, m->meshes.first()->CountOfVertices - 1);
        for (QWidget* w : std::initializer_list<QWidget*>{label_i, spinBox_i, label_k, spinBox_k}) w->hide();
        label_type->show();
        comboBox_type->show();
    } else if (!m->grids.isEmpty()) {
        zones = m->grids.size();
        // The labels give the last cell index, size minus 2, because a run of n nodes holds n - 1
        // cells. Example: a largest SizeI of 5 shows "I (0..3)".
        label_i->setText(tr("I (0..%1)").arg(m->maxSizeI - 2));
        label_j->setText(tr("J (0..%1)").arg(m->maxSizeJ - 2));
        label_k->setText(tr("K (0..%1)").arg(m->maxSizeK - 2));
        label_zone->setText(tr("Zone (%1)").arg(zones - 1));
        // The zone saved in ijkZone is clamped to the valid ones. Example: -1 gives 0, and 7 with
        // 3 zones gives 2.
        const int z = std::min(std::max(m->view.ijkZone, 0), zones - 1);
        setTop(spinBox_zone, zones - 1);
        setTop(spinBox_zone_vert, zones - 1);
        spinBox_zone->setValue(z);
        spinBox_zone_vert->setValue(z);
        const Grid* g = m->grids[z];
        const std::pair<QSpinBox*, int> axes[] = {
            {spinBox_i, g->SizeI}, {spinBox_j, g->SizeJ}, {spinBox_k, g->SizeK}};
        const int chosen[3] = {m->view.ijkI, m->view.ijkJ, m->view.ijkK};
        for (int a = 0; a < 3; ++a) {
            setTop(axes[a].first, axes[a].second - 2);
            // A negative saved I, J or K starts at 0, and setTop has already capped the value at
            // the zone's last cell.
            axes[a].first->setValue(std::max(chosen[a], 0));
        }
        // fillKinds may have disabled J for a mesh model with no kinds, so it is enabled again for
        // grids.
        spinBox_j->setEnabled(true);
        setTop(spinBox_VertNum, g->CountOfVertices - 1);
        for (QWidget* w : std::initializer_list<QWidget*>{label_i, spinBox_i, label_k, spinBox_k}) w->show();
        label_type->hide();
        comboBox_type->hide();
    }
    // A refreshed panel may come from a model with another number of zones.
    showZoneFields(zones != 1);
    ChangeSelType();
}

void NeighboursControl::ChangeViewOF() {
    // Value changes select only when neighOnFly is set in the config; otherwise selection waits
    // for ChangeViewOD.
    if (view_ && view_->config().neighOnFly) ChangeViewOD();
}

void NeighboursControl::ChangeViewOD() {
    ModelClass* m = activeModel(view_);
    if (!m) return;
    const int levels = spinBox_level_num->value();
    const bool oneLevel = checkBox_one_level->isChecked();
    bool changed = false;
    // Each mode reports whether the selection changed, and only then is the model redrawn.
    if (rbCurSel->isChecked()) {
        changed = growCurrentSelection(*m, levels, oneLevel);
    } else if (rbSelByCurrVert->isChecked()) {
        changed = selectPickedVertexNeighbours(*m, levels, oneLevel);
    } else if (rbCellByNum->isChecked()) {
        if (!m->meshes.isEmpty()) {
            // A mesh zone without any kind in the combo gives no cell, so nothing is selected.
            if (comboBox_type->count() > 0)
                changed = selectMeshCellNeighbours(*m, spinBox_zone->value(),
                                                   kindFromText(comboBox_type->currentText()),
                                                   spinBox_j->value(), levels, oneLevel);
        } else {
            // The grid cell call gets the number of levels but not the one-level choice.
            changed = selectGridCellBox(*m, spinBox_zone->value(), spinBox_i->value(), spinBox_j->value(),
                                        spinBox_k->value(), levels);
        }
    } else if (rbSelVertex->isChecked()) {
        // Vertex picking redraws by itself and returns, skipping prepareDataForDraw.
        if (pickVertexByNumber(*m, spinBox_zone_vert->value(), spinBox_VertNum->value())) {
            view_->syncPickActions();
            view_->updateGL();
        }
        return;
    }
    if (!changed) return;
    m->prepareDataForDraw();
    view_->syncPickActions();
    view_->updateGL();
}

void NeighboursControl::ChangeSelType() {
    // The cell group is shown only for cell by number and the vertex group only for vertex by
    // number. The level group is shown in every mode except vertex by number.
    const bool cell = rbCellByNum->isChecked(), vertex = rbSelVertex->isChecked();
    groupBox_3->setVisible(cell);
    groupBox_Vertex->setVisible(vertex);
    groupBoxLvl->setVisible(!vertex);
}

void NeighboursControl::ChangeItemType() {
    ModelClass* m = activeModel(view_);
    if (!m || m->meshes.isEmpty()) return;
    const Mesh* mesh = zoneAt(m->meshes, spinBox_zone->value());
    if (!mesh || comboBox_type->count() == 0) return;
    const int count = mesh->storedCount(kindFromText(comboBox_type->currentText()));
    // A cell number beyond the new kind's count restarts at 0. Example: 8 with a kind of 5 cells
    // becomes 0, with a range of 0..4.
    if (spinBox_j->value() >= count) spinBox_j->setValue(0);
    setTop(spinBox_j, count - 1);
    label_j->setText(tr("Cell num (%1)").arg(count));
}

void NeighboursControl::ChangeZoneNum() {
    ModelClass* m = activeModel(view_);
    if (!m) return;
    const int zone = spinBox_zone->value();
    if (!m->meshes.isEmpty()) {
        // The previous kind is passed on, so it stays selected in the new zone if that zone stores
        // it.
        const int kind = comboBox_type->count() > 0 ? kindFromText(comboBox_type->currentText()) : -1;
        fillKinds(zone, kind);
        showZoneFields(m->meshes.size() != 1);
    } else if (const Grid* g = zoneAt(m->grids, zone)) {
        const std::pair<QSpinBox*, int> axes[] = {
            {spinBox_i, g->SizeI}, {spinBox_j, g->SizeJ}, {spinBox_k, g->SizeK}};
        for (const auto& axis : axes) {
            // These setValue calls are not blocked and can select through ChangeViewOF. An index
            // past the zone's last cell drops to that cell. Example: SizeI 4 has cells 0..2, so 5
            // becomes 2.
            if (axis.first->value() >= axis.second - 1) axis.first->setValue(std::max(axis.second - 2, 0));
            setTop(axis.first, axis.second - 2);
        }
        showZoneFields(m->grids.size() != 1);
    }
}

void NeighboursControl::ChangeZoneVertNum() {
    ModelClass* m = activeModel(view_);
    if (!m) return;
    const int zone = spinBox_zone_vert->value();
    // A model with meshes takes the zone from meshes, otherwise from grids. An out-of-range zone
    // leaves the vertex range unchanged.
    const Zone* z =
        !m->meshes.isEmpty() ? static_cast<const Zone*>(zoneAt(m->meshes, zone)) : zoneAt(m->grids, zone);
    if (z) setTop(spinBox_VertNum, z->CountOfVertices - 1);
}
