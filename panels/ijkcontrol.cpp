/*
 * Drives the IJK panel, which shows the current model's grids either as their boundary surface or
 * as coordinate surfaces at chosen I, J and K indices, optionally limited to one zone and with
 * edges along the intersections. A spin value of -1 means no plane on that axis, and any value
 * from 0 selects the surface mode. Spin changes go through ChangeIJK, which sets the radio buttons
 * and calls ChangeView once. ChangeView stores the choice in the model's view state, rebuilds the
 * surfaces and ends in DrawEdges, which sets the edge mode, prepares the draw data, hides the
 * other zones and repaints.
 */
#include "panels/ijkcontrol.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "view/glwidget.h"

namespace {
QSpinBox* makeSpin(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range is [-1, 0] until setLimits widens it from the model's sizes; -1 means no plane.
    s->setRange(-1, 0);
    s->setValue(-1);
    return s;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

bool checkedAction(const QAction* a) { return a && a->isChecked(); }

// The edge mode the edge actions ask for: 1 contour, 2 surface, 0 none.
int edgeModeOfActions(const GLWidget& view) {
    if (checkedAction(view.actions().actionViewContourEdges)) return 1;
    if (checkedAction(view.actions().actionViewSurfaceEdges)) return 2;
    return 0;
}
}  // namespace

IJKControl::IJKControl(QWidget* parent, GLWidget* view) : QDockWidget(parent), view_(view) {
    setObjectName(QStringLiteral("IJKControl"));
    setWindowTitle(tr("IJK control"));
    setFixedSize(160, 200);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    label_i = makeLabel(contents, tr("I"), "label_i");
    label_j = makeLabel(contents, tr("J"), "label_j");
    label_k = makeLabel(contents, tr("K"), "label_k");
    label_z = makeLabel(contents, tr("ZONE"), "label_z");
    set_i = makeSpin(contents, "set_i");
    set_j = makeSpin(contents, "set_j");
    set_k = makeSpin(contents, "set_k");
    set_z = makeSpin(contents, "set_z");
    radioButton_boundary = new QRadioButton(tr("Boundary"), contents);
    radioButton_boundary->setObjectName(QStringLiteral("radioButton_boundary"));
    radioButton_boundary->setChecked(true);
    radioButton_surface = new QRadioButton(tr("Coordinate surface"), contents);
    radioButton_surface->setObjectName(QStringLiteral("radioButton_surface"));
    checkBox_edges = new QCheckBox(tr("Edges in intersections"), contents);
    checkBox_edges->setObjectName(QStringLiteral("checkBox_edges"));

    auto* grid = new QGridLayout(contents);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    const QList<QPair<QLabel*, QSpinBox*>> rows = {
        {label_i, set_i}, {label_j, set_j}, {label_k, set_k}, {label_z, set_z}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->addWidget(radioButton_boundary, 4, 0, 1, 2);
    grid->addWidget(radioButton_surface, 5, 0, 1, 2);
    grid->addWidget(checkBox_edges, 6, 0, 1, 2);
    setWidget(contents);

    // Only a current model with grids restores the stored I, J, K and zone; otherwise the spins
    // stay at -1 with the boundary checked.
    if (view_ && view_->modelList().currentIndex() > 0 && !view_->modelList().current()->grids.isEmpty()) {
        const ModelClass* m = view_->modelList().current();
        // Before any zone is set, the limits come from the model's largest sizes.
        setLimits(-1);
        set_z->setRange(-1, m->grids.size() - 1);
        label_z->setText(tr("Zone [0:") + QString::number(m->grids.size() - 1) + QLatin1Char(']'));
        set_i->setValue(m->view.ijkI);
        set_j->setValue(m->view.ijkJ);
        set_k->setValue(m->view.ijkK);
        set_z->setValue(m->view.ijkZone);
        const bool surface = set_i->value() >= 0 || set_j->value() >= 0 || set_k->value() >= 0;
        radioButton_surface->setChecked(surface);
        radioButton_boundary->setChecked(!surface);
    }

    // Signals are connected only after the stored values are set, so building the panel starts no
    // rebuild.
    for (QSpinBox* s : {set_i, set_j, set_k, set_z})
        connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, &IJKControl::ChangeIJK);
    connect(radioButton_boundary, &QRadioButton::toggled, this, &IJKControl::ChangeView);
    connect(radioButton_surface, &QRadioButton::toggled, this, &IJKControl::ChangeView);
    connect(checkBox_edges, &QCheckBox::toggled, this, &IJKControl::DrawEdges);
}

bool IJKControl::surfaceNumbers(int out[3]) const {
    if (!radioButton_surface->isChecked()) return false;
    out[0] = set_i->value();
    out[1] = set_j->value();
    out[2] = set_k->value();
    // True only with the surface radio checked and at least one axis at 0 or above; out is written
    // whenever that radio is checked.
    return out[0] >= 0 || out[1] >= 0 || out[2] >= 0;
}

bool IJKControl::edgesWanted() const {
    int ijk[3];
    return checkBox_edges->isChecked() && surfaceNumbers(ijk);
}

// A z inside the grid list uses that grid's sizes; any other z, -1 included, uses the model's
// largest sizes. Example: SizeI 10 gives the range [-1, 9] and the label "I [0:9]"; a size of 0
// gives a top of 0.
void IJKControl::setLimits(int z) {
    const ModelClass* m = view_ ? view_->modelList().current() : nullptr;
    if (!m) return;
    int sizes[3] = {m->maxSizeI, m->maxSizeJ, m->maxSizeK};
    if (z >= 0 && z < m->grids.size()) {
        const Grid* g = m->grids[z];
        sizes[0] = g->SizeI;
        sizes[1] = g->SizeJ;
        sizes[2] = g->SizeK;
    }
    QSpinBox* spins[3] = {set_i, set_j, set_k};
    QLabel* labels[3] = {label_i, label_j, label_k};
    const QString names[3] = {tr("I [0:"), tr("J [0:"), tr("K [0:")};
    for (int a = 0; a < 3; ++a) {
        const int top = std::max(sizes[a] - 1, 0);
        labels[a]->setText(names[a] + QString::number(top) + QLatin1Char(']'));
        // Lowering the maximum lowers a value above it; that must not start another rebuild.
        const QSignalBlocker block(spins[a]);
        spins[a]->setRange(-1, top);
    }
}

void IJKControl::ChangeIJK() {
    // All three axes at -1 switch to the boundary; any axis at 0 or above switches to the
    // coordinate surface.
    const bool boundary = set_i->value() == -1 && set_j->value() == -1 && set_k->value() == -1;
    {
        // One rebuild per change: the radio toggles would each run ChangeView as well.
        const QSignalBlocker b1(radioButton_boundary), b2(radioButton_surface);
        radioButton_boundary->setChecked(boundary);
        radioButton_surface->setChecked(!boundary);
    }
    ChangeView();
}

void IJKControl::ChangeView() {
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    ModelClass* m = view_->modelList().current();
    if (m->grids.isEmpty()) return;
    QAction* colorLines = view_->actions().actionViewColorLines;
    m->resetPick();
    const bool anySpin = set_i->value() >= 0 || set_j->value() >= 0 || set_k->value() >= 0;
    // A coordinate surface turns off the model's colour lines and drops them.
    if (anySpin && checkedAction(colorLines)) {
        m->setViewColorLines(false);
        m->dropColorLines();
    }

    int z = set_z->value();
    // A zone number past the last grid falls back to -1, meaning all zones.
    if (z >= m->grids.size()) z = -1;
    setLimits(z);

    int ijk[3] = {-1, -1, -1};
    // In boundary mode the numbers stay -1 whatever the spins show, and the surface radio is
    // cleared without signals.
    if (radioButton_boundary->isChecked()) {
        const QSignalBlocker block(radioButton_surface);
        radioButton_surface->setChecked(false);
    } else {
        ijk[0] = set_i->value();
        ijk[1] = set_j->value();
        ijk[2] = set_k->value();
    }
    m->view.ijkI = ijk[0];
    m->view.ijkJ = ijk[1];
    m->view.ijkK = ijk[2];
    m->view.ijkZone = z;
    m->drawDataFlag = true;
    // The model's IJK numbers are reset here and set again below only when a coordinate surface is
    // built.
    m->ijkNumbers[0] = m->ijkNumbers[1] = m->ijkNumbers[2] = -1;

    view_->makeCurrent();
    const bool surface = ijk[0] >= 0 || ijk[1] >= 0 || ijk[2] >= 0;
    if (!surface) {
        // For the boundary, prepareData rebuilds the outer surface, and colour lines are
        // regenerated from the palette when the action is on.
        m->prepareData();
        if (checkedAction(colorLines))
            m->generateLines(view_->colorPalette().size, view_->colorPalette().period,
                             view_->colorPalette().alpha);
    } else {
        for (Grid* g : m->grids) {
            // A grid that none of the planes crosses shows nothing rather than its old surface.
            if (g->intersectIJK(ijk[0], ijk[1], ijk[2]) != 0) {
                g->draw().FaceTriangles.clear();
                g->draw().FaceNormals.clear();
                g->draw().FaceTexCoords.clear();
            }
        }
        for (int a = 0; a < 3; ++a) m->ijkNumbers[a] = ijk[a];
    }
    // Colour lines follow the outer surface only; they stay off over a coordinate surface.
    if (colorLines) {
        if (surface) {
            colorLines->setChecked(false);
            colorLines->setEnabled(false);
        } else if (m->view.FacesMode == 5 && !m->isoDerived &&
                   (m->hasVertexFunctions() || m->hasCellFunctions())) {
            colorLines->setEnabled(true);
        }
    }
    m->prepareDataForDraw();
    // DrawEdges does the final prepareDataForDraw and repaint for every rebuild.
    DrawEdges();
}

void IJKControl::DrawEdges() {
    qDebug() << "DrawEdges";
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    ModelClass* m = view_->modelList().current();
    if (m->grids.isEmpty()) return;
    int ijk[3] = {-1, -1, -1};
    const bool surface = surfaceNumbers(ijk);
    if (!surface) ijk[0] = ijk[1] = ijk[2] = -1;
    view_->makeCurrent();
    // With no edges wanted, intersection edges (mode 3) are cleared and the mode returns to what
    // the edge actions ask for.
    if (!checkBox_edges->isChecked() || !surface) {
        if (m->view.EdgesMode == 3)
            for (Grid* g : m->grids) g->draw().EdgeLines.clear();
        m->setEdgesMode(edgeModeOfActions(*view_));
    } else {
        // The actions' mode is set before the intersection edges are built, and mode 3 then marks
        // those edges as the ones to draw.
        m->setEdgesMode(edgeModeOfActions(*view_));
        for (Grid* g : m->grids) g->constructIntersectEdges(ijk[0], ijk[1], ijk[2]);
        m->setEdgesMode(3);
    }
    // The draw flag is cleared before this prepareDataForDraw; ChangeView and the other panels set
    // it to true before theirs.
    m->drawDataFlag = false;
    for (int a = 0; a < 3; ++a) m->ijkNumbers[a] = ijk[a];
    m->prepareDataForDraw();
    // One zone chosen: the other grids are left without triangles.
    const int z = m->view.ijkZone;
    // Example with three grids and zone 1: grids 0 and 2 lose their triangles and are compiled
    // again empty, so only grid 1 shows.
    if (z >= 0 && z < m->grids.size()) {
        for (int k = 0; k < m->grids.size(); ++k) {
            if (k == z) continue;
            Grid* g = m->grids[k];
            g->draw().FaceTriangles.clear();
            g->draw().FaceNormals.clear();
            g->draw().FaceTexCoords.clear();
            m->compileZone(*g, m->drawAllPoints);
        }
    }
    view_->updateGL();
}
