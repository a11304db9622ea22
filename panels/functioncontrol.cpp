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

#include "app/mainwindow.h"
#include "formats/loadresult.h"
#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "view/glwidget.h"

namespace {
// The model's range of its current function for its function location; false when the index
// lies outside the ranges.
bool currentRange(const ModelClass& m, float& lo, float& hi) {
    const bool cells = m.functionLocation == 2;
    const std::vector<float>& mins = cells ? m.cellFunctionsMin : m.functionsMin;
    const std::vector<float>& maxs = cells ? m.cellFunctionsMax : m.functionsMax;
    const int f = m.currentFunction;
    if (f < 0 || size_t(f) >= mins.size() || size_t(f) >= maxs.size()) return false;
    lo = mins[size_t(f)];
    hi = maxs[size_t(f)];
    return true;
}

const Zone* firstZone(const ModelClass& m) {
    if (!m.meshes.isEmpty()) return m.meshes.first();
    if (!m.grids.isEmpty()) return m.grids.first();
    return nullptr;
}
}  // namespace

void clampFunctionRange(double& min, double& max, double fMin, double fMax) {
    if (min > fMax) min = fMin;
    if (max < fMin) max = fMax;
    if (min > max) std::swap(min, max);
    if (max > fMax) max = fMax;
    if (min < fMin) min = fMin;
}

FunctionControl::FunctionControl(Polyvane* window, GLWidget* view)
    : QDockWidget(window), window_(window), view_(view) {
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
    if (vertex && cells) {
        checkBox_inCells->setEnabled(true);
        checkBox_inCells->setChecked(m->functionLocation == 2);
    } else {
        checkBox_inCells->setEnabled(false);
        checkBox_inCells->setChecked(cells);
    }
}

void FunctionControl::initFields() {
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    const ModelClass* m = view_->modelList().current();
    const QStringList& names = m->functionLocation == 2 ? m->cellFunctionNames : m->functionNames;
    const QSignalBlocker block(comboBox);
    comboBox->clear();
    comboBox->addItems(names);
    const int f = m->currentFunction;
    comboBox->setCurrentIndex(f >= 0 && f < names.size() ? f : 0);
}

void FunctionControl::initialize() {
    if (!view_) return;
    const ModelClass* m = view_->modelList().current();
    float lo = 0, hi = 0;
    if (!m || !currentRange(*m, lo, hi)) return;
    lineEdit_max->setText(QString::number(double(hi), 'g', 6));
    lineEdit_min->setText(QString::number(double(lo), 'g', 6));
}

void FunctionControl::ChangeView() {
    if (!view_ || view_->modelList().currentIndex() <= 0) return;
    ModelClass* m = view_->modelList().current();
    const int index = comboBox->currentIndex();
    const int names = (m->functionLocation == 2 ? m->cellFunctionNames : m->functionNames).size();
    if (index < 0 || index >= names) return;
    m->currentFunction = index;
    initialize();
    m->drawDataFlag = true;
    int ijk[3] = {-1, -1, -1};
    if (!ijkNumbers(derived::windowPanel(window_, PanelKind::IJK), ijk)) ijk[0] = ijk[1] = ijk[2] = -1;
    for (int a = 0; a < 3; ++a) m->ijkNumbers[a] = ijk[a];
    view_->makeCurrent();
    m->prepareDataForDraw();
    const QAction* lines = view_->actions().actionViewColorLines;
    if (lines && lines->isChecked())
        derivedPanelChangeView(derived::windowPanel(window_, PanelKind::ColorSize));
    else
        view_->updateGL();
    if (QDockWidget* legend = derived::windowPanel(window_, PanelKind::Gradient)) legend->update();
}

void FunctionControl::ChangeFunc() {
    if (!view_) return;
    ModelClass* m = view_->modelList().current();
    if (!m) return;
    if (checkBox_inCells->isChecked())
        m->functionLocation = 2;
    else if (checkBox_inCells->isEnabled())
        m->functionLocation = 1;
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
    if (!m->hasVertexFunctions() && !m->hasCellFunctions()) return;
    float fMin = 0, fMax = 0;
    if (!currentRange(*m, fMin, fMax)) return;
    m->resetPick();
    view_->makeCurrent();
    const QString previous = view_->statusText();

    if (checkBox_all->isChecked()) {
        m->releaseMeshCut();
        initialize();
        qDebug() << "2not construct new model";
        view_->setStatusText(tr("Building model..."));
        ModelClass* out = nullptr;
        // The whole range, not the six-digit texts: a rounded bound would drop the extreme cells.
        // Only meshes change; a grid copy of the whole model would be built just to be thrown away.
        if (!m->meshes.isEmpty()) {
            const double all = std::numeric_limits<double>::max();
            m->cutByFunctionRange(all, -all, view_->colorPalette(), out, m, 0);
            if (out && out != m) delete out;
        }
        qDebug() << "not construct new model";
        ChangeView();
        view_->setStatusText(previous);
        return;
    }

    double min = lineEdit_min->text().toDouble(), max = lineEdit_max->text().toDouble();
    clampFunctionRange(min, max, fMin, fMax);
    lineEdit_min->setText(QString::number(min, 'g', 6));
    lineEdit_max->setText(QString::number(max, 'g', 6));
    view_->setStatusText(tr("Building model..."));
    // The range holds single-precision extremes of double values: a bound at an extreme would
    // drop the cells that reach it, so an extreme leaves its side open.
    const double open = std::numeric_limits<double>::max();
    const double cutMin = min <= double(fMin) ? -open : min, cutMax = max >= double(fMax) ? open : max;
    ModelClass* out = nullptr;
    const int result = m->cutByFunctionRange(cutMax, cutMin, view_->colorPalette(), out, m, 0);
    if (out && out != m) {
        if (result != 0) {
            delete out;  // a partial build after running out of memory
            if (result > 0) derivedPanelWarning(this, tr("Warning"), loadResultMessage(result));
        } else {
            out->ijkNumbers[0] = out->ijkNumbers[1] = out->ijkNumbers[2] = -1;
            out->drawDataFlag = true;
            out->drawAllPoints = view_->config().drawAllPoints;
            out->prepareDataForDraw();
            derived::adoptDerivedModel(*view_, out, m);
            if (window_ && !window_->panel(PanelKind::Objects)) window_->createPanel(PanelKind::Objects);
            // The new model is current: actions and panels follow it, as after the other cuts.
            if (view_->host()) view_->host()->updateState();
        }
    } else if (result < 0 && !m->grids.isEmpty()) {
        derivedPanelWarning(this, tr("Warning"), tr("There are no points"));
    } else if (result > 0) {
        derivedPanelWarning(this, tr("Warning"), loadResultMessage(result));
    }
    view_->updateGL();
    view_->setStatusText(previous);
}
