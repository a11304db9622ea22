/*
 * Turns the panel's text fields into a cut plane for the current model and applies it. Point and
 * normal are edited as "x;y;z" text and read back through parseVectorText, and a normal that
 * validNormal rejects stops both the cut and the clip-plane update with a warning. ChangeView cuts
 * meshes in place when the model has no grids. Otherwise it builds a derived model with cutGrids
 * or smoothCutGrids, passes it to adoptDerivedModel, and reloads the fields through initialize.
 * ChangeSurf instead copies the plane into the model's clipPlane for the drawn clipping rectangle.
 */
#include "panels/intersectioncontrol.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "formats/loadresult.h"
#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

void parseVectorText(const QString& text, double out[3]) {
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int a = 0; a < 3; ++a) out[a] = parts.size() == 3 ? parts[a].toDouble() : 0.0;
}

// Example: {1, 0.5, 4} with 2, 2, 2 decimals gives "1.00;0.50;4.00", which parseVectorText reads
// back as the same values. Decimals beyond those given are rounded away, so a round trip through
// the field can change the numbers.
QString vectorText(const double v[3], int dx, int dy, int dz) {
    return QString::number(v[0], 'f', dx) + QLatin1Char(';') + QString::number(v[1], 'f', dy) +
           QLatin1Char(';') + QString::number(v[2], 'f', dz);
}

// A NaN or infinite component makes the length non-finite, so the normal is rejected. The (0, 0,
// 0) that unreadable text yields has length 0 and is rejected too.
bool validNormal(const double n[3]) {
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return std::isfinite(len) && len > 0;
}

// The text "1;1;4" and "1;0;0" set here stays in the fields until initialize copies the model's
// clip plane into them. The smooth box starts disabled, and initialize enables it only for models
// with grids.
IntersectControl::IntersectControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : QDockWidget(parent), host_(host), view_(view) {
    setObjectName(QStringLiteral("IntersectControl"));
    setWindowTitle(tr("Intersection"));
    setFixedSize(160, 175);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    label_point = new QLabel(tr("Point:"), contents);
    label_point->setObjectName(QStringLiteral("label_point"));
    lineEdit_point = new QLineEdit(QStringLiteral("1;1;4"), contents);
    lineEdit_point->setObjectName(QStringLiteral("lineEdit_point"));
    label_normal = new QLabel(tr("Normal:"), contents);
    label_normal->setObjectName(QStringLiteral("label_normal"));
    lineEdit_normal = new QLineEdit(QStringLiteral("1;0;0"), contents);
    lineEdit_normal->setObjectName(QStringLiteral("lineEdit_normal"));
    reloadSelectButton = new QPushButton(tr("LoadFromSel"), contents);
    reloadSelectButton->setObjectName(QStringLiteral("reloadSelectButton"));
    checkBox_smooth = new QCheckBox(tr("Smooth Intersection"), contents);
    checkBox_smooth->setObjectName(QStringLiteral("checkBox_smooth"));
    checkBox_smooth->setEnabled(false);
    pushButton_OK = new QPushButton(tr("Apply"), contents);
    pushButton_OK->setObjectName(QStringLiteral("pushButton_OK"));
    checkBox_clipping_r = new QCheckBox(tr("Draw clipping rectangle"), contents);
    checkBox_clipping_r->setObjectName(QStringLiteral("checkBox_clipping_r"));

    auto* grid = new QGridLayout(contents);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(label_point, 0, 0);
    grid->addWidget(lineEdit_point, 0, 1);
    grid->addWidget(label_normal, 1, 0);
    grid->addWidget(lineEdit_normal, 1, 1);
    grid->addWidget(reloadSelectButton, 2, 0, 1, 2);
    grid->addWidget(checkBox_smooth, 3, 0, 1, 2);
    grid->addWidget(pushButton_OK, 4, 0, 1, 2);
    grid->addWidget(checkBox_clipping_r, 5, 0, 1, 2);
    setWidget(contents);

    // connectSlotsByName links on_reloadSelectButton_clicked to the button through the object name
    // "reloadSelectButton", so renaming either one breaks that link. Return in either field and
    // Apply run ChangeView; the clipping box runs ChangeSurf.
    QMetaObject::connectSlotsByName(this);
    connect(lineEdit_point, &QLineEdit::returnPressed, this, &IntersectControl::ChangeView);
    connect(lineEdit_normal, &QLineEdit::returnPressed, this, &IntersectControl::ChangeView);
    connect(pushButton_OK, &QPushButton::clicked, this, &IntersectControl::ChangeView);
    connect(checkBox_clipping_r, &QCheckBox::clicked, this, &IntersectControl::ChangeSurf);
}

bool IntersectControl::clippingRectangle() const { return checkBox_clipping_r->isChecked(); }

void IntersectControl::get_point(double* p) const { parseVectorText(lineEdit_point->text(), p); }
void IntersectControl::get_normal(double* n) const { parseVectorText(lineEdit_normal->text(), n); }
void IntersectControl::set_point(const double* p) { lineEdit_point->setText(vectorText(p, 2, 2, 2)); }
void IntersectControl::set_normal(const double* n) { lineEdit_normal->setText(vectorText(n, 3, 3, 2)); }

void IntersectControl::initialize() {
    if (!view_) return;
    const ModelClass* m = view_->modelList().current();
    if (!m) return;
    // Both are written with two decimals, not the 3, 3, 2 of set_normal.
    lineEdit_normal->setText(vectorText(m->clipPlane->N, 2, 2, 2));
    lineEdit_point->setText(vectorText(m->clipPlane->P, 2, 2, 2));
    const bool grids = !m->grids.isEmpty();
    checkBox_smooth->setEnabled(grids);
    // A disabled box is also unchecked, so a later grid model does not inherit an old smooth
    // choice.
    if (!grids) checkBox_smooth->setChecked(false);
}

void IntersectControl::on_reloadSelectButton_clicked() {
    if (!view_) return;
    const ModelClass* m = view_->modelList().current();
    // Only a vertex pick (pickMode 1) with a non-negative element is used. pickList 1 picks from
    // meshes and 2 from grids, each with the zone range-checked.
    if (!m || m->pickMode != 1 || m->pickElement < 0) return;
    const Zone* z = nullptr;
    if (m->pickList == 1 && m->pickZone >= 0 && m->pickZone < m->meshes.size()) z = m->meshes[m->pickZone];
    if (m->pickList == 2 && m->pickZone >= 0 && m->pickZone < m->grids.size()) z = m->grids[m->pickZone];
    // Vertices is a flat x, y, z array. Example: element 5 starts at 15 and needs index 17, so the
    // array must hold at least 18 values.
    const size_t at = size_t(m->pickElement) * 3;
    if (!z || at + 2 >= z->Vertices.size()) return;
    set_point(&z->Vertices[at]);
}

void IntersectControl::ChangeView() {
    if (!view_) return;
    const QString previous = view_->statusText();
    view_->setStatusText(tr("Building model..."));
    ModelListClass& list = view_->modelList();
    // The root holds no zone: there is nothing to cut.
    if (list.count() > 1 && list.currentIndex() > 0) {
        ModelClass* m = list.current();
        double p[3], n[3];
        get_point(p);
        get_normal(n);
        if (!validNormal(n)) {
            host_->warn(this, tr("Warning"), tr("Invalid normal"));
            view_->setStatusText(previous);
            return;
        }
        // The view's context is made current before the model is cut or built.
        view_->makeCurrent();
        if (m->grids.isEmpty()) {
            m->cutMeshes(p, n);
            m->view.CutState = 2;
            host_->updateState();
        } else {
            // For grids the cut yields a new model, so the interactive clipping rectangle is
            // switched off first.
            checkBox_clipping_r->setChecked(false);
            DerivedResult built =
                checkBox_smooth->isChecked() ? m->smoothCutGrids(p, n) : m->cutGrids(0, p, n);
            // A negative code means the cut found no points, and a positive one is turned into
            // text by loadResultMessage. The status text is restored before returning.
            if (built.code != 0) {
                host_->warn(this, tr("Warning"),
                            built.code < 0 ? tr("There are no points") : loadResultMessage(built.code));
                view_->setStatusText(previous);
                return;
            }
            derived::adoptDerivedModel(*view_, std::move(built.model), m);
            host_->updateState();
            initialize();
            if (list.count() == 2 && !host_->panel(PanelKind::Objects))
                host_->createPanel(PanelKind::Objects);
        }
    }
    // This also runs when the root is current and nothing was cut. With the color-lines action
    // checked, the redraw goes through the ColorSize panel instead of a plain updateGL.
    view_->setStatusText(previous);
    const QAction* lines = view_->actions().actionViewColorLines;
    if (lines && lines->isChecked())
        derivedPanelChangeView(host_->panel(PanelKind::ColorSize));
    else
        view_->updateGL();
}

void IntersectControl::ChangeSurf() {
    if (!view_) return;
    ModelClass* m = view_->modelList().current();
    // Unchecking the box only redraws and leaves clipPlane as it was.
    if (m && checkBox_clipping_r->isChecked()) {
        double p[3], n[3];
        get_point(p);
        get_normal(n);
        if (validNormal(n)) {
            for (int a = 0; a < 3; ++a) {
                m->clipPlane->P[a] = p[a];
                m->clipPlane->N[a] = n[a];
            }
            // After P and N are copied, the pick is cleared and the plane polygon is rebuilt
            // within the model's bounding box. The plane's transform is then reset.
            m->resetPick();
            m->clipPlane->buildPlanePolygon(m->boxMin, m->boxMax);
            m->clipPlane->transform.reset();
        } else {
            // With an invalid normal, the clip plane keeps its previous point and normal.
            host_->warn(this, tr("Warning"), tr("Invalid normal"));
        }
    }
    view_->updateGL();
}
