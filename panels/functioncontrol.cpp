/*
 * Drives the function panel, which chooses the function that colours the current model, shows that
 * function's value range and cuts the model to a sub-range. The constructor builds the form and
 * fills the check box, function list and range texts from the current model before it connects any
 * signal. ChangeView writes the chosen function into the model, takes the surface from the IJK
 * panel, rebuilds the draw data and repaints; when colour lines are on it goes through the palette
 * panel instead. Apply either restores the whole range on the model's meshes or builds a new
 * derived model holding only the cells inside the entered range.
 */
#include "panels/functioncontrol.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <utility>

#include "formats/loadresult.h"
#include "model/functionrange.h"
#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

namespace {
// The zone whose function counts stand for the whole model: the first mesh, or else the first
// grid.
const Zone* firstZone(const ModelClass& m) {
    if (!m.meshes.isEmpty()) return m.meshes.first();
    if (!m.grids.isEmpty()) return m.grids.first();
    return nullptr;
}
}  // namespace

// Example with fMin 0 and fMax 10: entering 12 and 5 sets min to 0 because it is above fMax,
// giving [0, 5]; 8 and 3 are swapped to [3, 8]; -5 and 20 are cut to [0, 10].
void clampFunctionRange(double& min, double& max, double fMin, double fMax) {
    if (min > fMax) min = fMin;
    if (max < fMin) max = fMax;
    if (min > max) std::swap(min, max);
    if (max > fMax) max = fMax;
    if (min < fMin) min = fMin;
}

FunctionControl::FunctionControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : QDockWidget(parent), host_(host), view_(view) {
    setObjectName(QStringLiteral("FunctionControl"));
    setWindowTitle(tr("Functions"));
    setFixedSize(160, 175);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    comboBox = new QComboBox(contents);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    label_min = new QLabel(tr("MIN:"), contents);
    label_min->setObjectName(QStringLiteral("label_min"));
    label_max = new QLabel(tr("MAX:"), contents);
    label_max->setObjectName(QStringLiteral("label_max"));
    lineEdit_min = new QLineEdit(contents);
    lineEdit_min->setObjectName(QStringLiteral("lineEdit_min"));
    lineEdit_max = new QLineEdit(contents);
    lineEdit_max->setObjectName(QStringLiteral("lineEdit_max"));
    pushButton = new QPushButton(tr("Apply"), contents);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    checkBox_all = new QCheckBox(tr("All"), contents);
    checkBox_all->setObjectName(QStringLiteral("checkBox_all"));
    checkBox_inCells = new QCheckBox(tr("Functions in faces"), contents);
    checkBox_inCells->setObjectName(QStringLiteral("checkBox_inCells"));

    auto* grid = new QGridLayout(contents);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(comboBox, 0, 0, 1, 2);
    grid->addWidget(label_max, 1, 0);
    grid->addWidget(lineEdit_max, 1, 1);
    grid->addWidget(label_min, 2, 0);
    grid->addWidget(lineEdit_min, 2, 1);
    grid->addWidget(checkBox_all, 3, 0);
    grid->addWidget(pushButton, 3, 1);
    grid->addWidget(checkBox_inCells, 4, 0, 1, 2);
    setWidget(contents);

    // All starts checked, so the edits stay disabled until it is cleared.
    checkBox_all->setChecked(true);
    lineEdit_min->setEnabled(false);
    lineEdit_max->setEnabled(false);

    initCheckBox();
    initFields();
    initialize();
    // Connected after the fields are filled, so building the panel redraws nothing.
    QMetaObject::connectSlotsByName(this);
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FunctionControl::ChangeView);
    connect(checkBox_inCells, &QCheckBox::clicked, this, &FunctionControl::ChangeFunc);
}

void FunctionControl::initCheckBox() {
    if (!view_) return;
    const ModelClass* m = view_->modelList().current();
    const Zone* z = m ? firstZone(*m) : nullptr;
    const bool vertex = z && z->CountOfFunctions > 0;
    const bool cells = z && z->CountOfCellFunctions > 0;
    // With both vertex and cell functions the user may choose. With only one kind the box is
    // disabled and is checked only when the model has cell functions alone.
    if (vertex && cells) {
        checkBox_inCells->setEnabled(true);
        checkBox_inCells->setChecked(m->functionLocation == 2);
    } else {
        checkBox_inCells->setEnabled(false);
        checkBox_inCells->setChecked(cells);
    }
}

void FunctionControl::initFields() {
    // A current index of 0 or below counts as no model.
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    const ModelClass* m = view_->modelList().current();
    const QStringList& names = m->functionLocation == 2 ? m->cellFunctionNames : m->functionNames;
    // Blocked so that clearing and refilling the combo box does not run ChangeView once for each
    // change.
    const QSignalBlocker block(comboBox);
    comboBox->clear();
    comboBox->addItems(names);
    const int f = m->currentFunction;
    // A stored function index outside the new list falls back to the first function.
    comboBox->setCurrentIndex(f >= 0 && f < names.size() ? f : 0);
}

void FunctionControl::initialize() {
    if (!view_) return;
    const ModelClass* m = view_->modelList().current();
    if (!m) return;
    const FunctionRange range = currentFunctionRange(*m);
    // Without a known range the edits keep their previous text.
    if (!range.known) return;
    lineEdit_max->setText(QString::number(double(range.max), 'g', 6));
    lineEdit_min->setText(QString::number(double(range.min), 'g', 6));
}

void FunctionControl::ChangeView() {
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    ModelClass* m = view_->modelList().current();
    const int index = comboBox->currentIndex();
    const int names = (m->functionLocation == 2 ? m->cellFunctionNames : m->functionNames).size();
    // An empty list gives index -1 and returns here, leaving the model untouched.
    if (index < 0 || index >= names) return;
    m->currentFunction = index;
    initialize();
    m->drawDataFlag = true;
    int ijk[3] = {-1, -1, -1};
    // Without a coordinate surface on the IJK panel, all three numbers are -1.
    if (!ijkNumbers(host_->panel(PanelKind::IJK), ijk)) ijk[0] = ijk[1] = ijk[2] = -1;
    for (int a = 0; a < 3; ++a) m->ijkNumbers[a] = ijk[a];
    // The GL context is made current before prepareDataForDraw builds the buffers.
    view_->makeCurrent();
    m->prepareDataForDraw();
    const QAction* lines = view_->actions().actionViewColorLines;
    // With colour lines on, the palette panel's ChangeView takes over the redraw; otherwise the
    // view repaints directly.
    if (lines && lines->isChecked())
        derivedPanelChangeView(host_->panel(PanelKind::ColorSize));
    else
        view_->updateGL();
    // The legend repaints to show the new function's name and values.
    if (QDockWidget* legend = host_->panel(PanelKind::Gradient)) legend->update();
}

void FunctionControl::ChangeFunc() {
    if (!view_) return;
    ModelClass* m = view_->modelList().current();
    if (!m) return;
    // A box that is both disabled and unchecked leaves functionLocation as it was.
    if (checkBox_inCells->isChecked())
        m->functionLocation = 2;
    else if (checkBox_inCells->isEnabled())
        m->functionLocation = 1;
    // The list switches between vertex and cell names, so it is refilled before ChangeView reads
    // its index.
    initFields();
    ChangeView();
}

void FunctionControl::on_checkBox_all_toggled(bool checked) {
    lineEdit_min->setEnabled(!checked);
    lineEdit_max->setEnabled(!checked);
}

void FunctionControl::on_lineEdit_min_returnPressed() { on_pushButton_clicked(); }
void FunctionControl::on_lineEdit_max_returnPressed() { on_pushButton_clicked(); }

void FunctionControl::on_pushButton_clicked() {
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    ModelClass* m = view_->modelList().current();
    // A model with no functions has nothing to cut.
    if (!m->hasVertexFunctions() && !m->hasCellFunctions()) return;
    const FunctionRange range = currentFunctionRange(*m);
    if (!range.known) return;
    const float fMin = range.min, fMax = range.max;
    m->resetPick();
    view_->makeCurrent();
    // The status text is saved here and put back at the end of both paths below.
    const QString previous = view_->statusText();

    if (checkBox_all->isChecked()) {
        // The All path releases any earlier mesh cut and resets the texts to the full range. It
        // then cuts the meshes again with bounds that no value can exceed.
        m->releaseMeshCut();
        initialize();
        qDebug() << "2not construct new model";
        view_->setStatusText(tr("Building model..."));
        // The whole range, not the six-digit texts: a rounded bound would drop the extreme cells.
        // Only meshes change; a grid copy of the whole model would be built just to be thrown away.
        if (!m->meshes.isEmpty()) {
            const double all = std::numeric_limits<double>::max();
            m->cutByFunctionRange(all, -all, view_->colorPalette());
        }
        qDebug() << "not construct new model";
        ChangeView();
        view_->setStatusText(previous);
        return;
    }

    double min = lineEdit_min->text().toDouble(), max = lineEdit_max->text().toDouble();
    // The clamped values are written back, so the edits show the range actually used.
    clampFunctionRange(min, max, fMin, fMax);
    lineEdit_min->setText(QString::number(min, 'g', 6));
    lineEdit_max->setText(QString::number(max, 'g', 6));
    view_->setStatusText(tr("Building model..."));
    // The range holds single-precision extremes of double values: a bound at an extreme would
    // drop the cells that reach it, so an extreme leaves its side open.
    const double open = std::numeric_limits<double>::max();
    // Example with range [0, 10]: entering 0 and 7 gives cutMin -open and cutMax 7, so the cells
    // that reach the minimum are kept.
    const double cutMin = min <= double(fMin) ? -open : min, cutMax = max >= double(fMax) ? open : max;
    // The maximum is passed before the minimum, the same order as in the All path.
    DerivedResult built = m->cutByFunctionRange(cutMax, cutMin, view_->colorPalette());
    if (built.model) {
        // The source is hidden and the new model becomes current in the view's list.
        derived::adoptDerivedModel(*view_, std::move(built.model), m);
        if (!host_->panel(PanelKind::Objects)) host_->createPanel(PanelKind::Objects);
        // The new model is current: actions and panels follow it, as after the other cuts.
        host_->updateState();
    } else if (built.code < 0 && !m->grids.isEmpty()) {
        host_->warn(this, tr("Warning"), tr("There are no points"));
    } else if (built.code > 0) {
        host_->warn(this, tr("Warning"), loadResultMessage(built.code));
    }
    view_->updateGL();
    view_->setStatusText(previous);
}
