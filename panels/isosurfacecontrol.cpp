/*
 * Builds isosurfaces of a model's vertex functions at levels taken from the panel. The levels are
 * either a uniform count passed to uniformIsoLevels or a typed ";" list read by listedIsoValues.
 * ChangeIsoMode switches which of the two inputs is visible, and values picks the matching one
 * from the uniformity box. ChangeView builds for the current model, or for every model after the
 * root when the root is current, through ChangeViewInModel. ChangeViewInModel adopts each built
 * model with adoptDerivedModel, and failure_ carries a positive build error out so the warning can
 * name it.
 */
#include "panels/isosurfacecontrol.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "formats/loadresult.h"
#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

// Example: "1;abc;;2" gives the parts "1", "abc" and "2", read as 1, 0 and 2. Values that come out
// infinite or NaN are dropped.
std::vector<double> listedIsoValues(const QString& text) {
    std::vector<double> out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const double v = part.toDouble();
        if (std::isfinite(v)) out.push_back(v);
    }
    return out;
}

IsoControl::IsoControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : QDockWidget(parent), host_(host), view_(view) {
    setObjectName(QStringLiteral("IsoControl"));
    setWindowTitle(tr("Isosurfaces control"));
    setFixedSize(160, 100);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    checkBox_uniformity = new QCheckBox(tr("Uniformity"), contents);
    checkBox_uniformity->setObjectName(QStringLiteral("checkBox_uniformity"));
    // Uniform mode is the default, so the list field is hidden just below.
    checkBox_uniformity->setChecked(true);
    label_count = new QLabel(tr("Count of intersections:"), contents);
    label_count->setObjectName(QStringLiteral("label_count"));
    spinBox_count = new QSpinBox(contents);
    spinBox_count->setObjectName(QStringLiteral("spinBox_count"));
    spinBox_count->setMinimum(1);
    // Each step of this spin box runs ChangeView through valueChanged and builds again.
    spinBox_count->setValue(3);
    label_count2 = new QLabel(tr("Intersection values:"), contents);
    label_count2->setObjectName(QStringLiteral("label_count2"));
    lineEdit_count = new QLineEdit(contents);
    lineEdit_count->setObjectName(QStringLiteral("lineEdit_count"));
    auto* box = new QVBoxLayout(contents);
    box->setContentsMargins(4, 2, 4, 2);
    box->setSpacing(2);
    for (QWidget* w : std::initializer_list<QWidget*>{checkBox_uniformity, label_count, spinBox_count,
                                                      label_count2, lineEdit_count})
        box->addWidget(w);
    box->addStretch();
    setWidget(contents);
    label_count2->hide();
    lineEdit_count->hide();

    initFields();
    connect(checkBox_uniformity, &QCheckBox::toggled, this, &IsoControl::ChangeIsoMode);
    connect(spinBox_count, QOverload<int>::of(&QSpinBox::valueChanged), this, &IsoControl::ChangeView);
    connect(lineEdit_count, &QLineEdit::returnPressed, this, &IsoControl::ChangeView);
}

void IsoControl::initFields() {
    // When only the root exists, the enabled state is left as it was.
    if (!view_ || view_->modelList().count() <= 1) return;
    const ModelClass* m = view_->modelList().current();
    const bool on = m && m->hasVertexFunctions();
    spinBox_count->setEnabled(on);
    lineEdit_count->setEnabled(on);
}

void IsoControl::ChangeIsoMode() {
    const bool uniform = checkBox_uniformity->isChecked();
    label_count->setVisible(uniform);
    spinBox_count->setVisible(uniform);
    label_count2->setVisible(!uniform);
    lineEdit_count->setVisible(!uniform);
}

std::vector<double> IsoControl::values(const ModelClass& m) const {
    if (!checkBox_uniformity->isChecked()) return listedIsoValues(lineEdit_count->text());
    return uniformIsoLevels(m, spinBox_count->value());
}

ModelClass* IsoControl::ChangeViewInModel(ModelClass* m) {
    // Returns null when there is no model, no vertex function, no level, or a failed build. The
    // pick of the current model is cleared before the empty-level check.
    if (!view_ || !m || !m->hasVertexFunctions()) return nullptr;
    const std::vector<double> v = values(*m);
    if (ModelClass* c = view_->modelList().current()) c->resetPick();
    if (v.empty()) return nullptr;
    view_->makeCurrent();
    DerivedResult built = m->buildIsosurfaces(v.data(), int(v.size()));
    if (built.code != 0) {
        // Only positive codes are kept; other failures are reported as "no points".
        if (built.code > 0) failure_ = built.code;
        return nullptr;
    }
    return derived::adoptDerivedModel(*view_, std::move(built.model), m);
}

void IsoControl::ChangeView() {
    if (!view_) return;
    ModelListClass& list = view_->modelList();
    const QString previous = view_->statusText();
    view_->setStatusText(tr("Building model..."));
    bool built = false;
    // failure_ is cleared for each call, so a warning names only a failure from this run.
    failure_ = 0;
    // A build counts as done if any model was returned, or if the list grew even when every call
    // returned null.
    int before = list.count();
    if (list.count() > 1) {
        if (ModelClass* c = list.current()) c->resetPick();
        if (list.currentIndex() > 0) {
            built = ChangeViewInModel(list.current()) != nullptr;
        } else {
            // Models added on the way are visited too; they hold no vertex functions.
            for (int i = 1; i < list.count(); ++i)
                if (ChangeViewInModel(list.at(i))) built = true;
            // After building for all models, the root becomes current again.
            list.setCurrent(0);
        }
    }
    if (built || list.count() != before) {
        host_->updateState();
        qDebug() << "IsoControl::ChangeView";
        view_->updateGL();
        view_->setStatusText(previous);
    } else {
        // Running out of memory is not "no points": say which it was.
        host_->warn(this, tr("Warning"), failure_ ? loadResultMessage(failure_) : tr("There are no points"));
    }
}
