/*
 * A dock panel that edits the view's palette: function size and palette size, each 2..110, plus
 * "Repeat colors" and "Lines without colors". The constructor loads the controls from the view's
 * palette, and every later change to any control runs ChangeView. ChangeView writes all four
 * controls back, rebuilds the palette and, when the current model colours its faces by function
 * (FacesMode 5), regenerates its colour lines and shows, refreshes or removes the gradient legend.
 */
#include "panels/colorsizecontrol.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

ColorSizeControl::ColorSizeControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : QDockWidget(parent), host_(host), view_(view) {
    setObjectName(QStringLiteral("ColorSizeControl"));
    setWindowTitle(tr("Palette"));
    setFixedSize(160, 130);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    spinBox_func_size = new QSpinBox(contents);
    spinBox_func_size->setObjectName(QStringLiteral("spinBox_func_size"));
    spinBox_func_size->setRange(2, 110);
    spinBox_palette_size = new QSpinBox(contents);
    spinBox_palette_size->setObjectName(QStringLiteral("spinBox_palette_size"));
    spinBox_palette_size->setRange(2, 110);
    checkBox_repeat = new QCheckBox(tr("Repeat colors"), contents);
    checkBox_repeat->setObjectName(QStringLiteral("checkBox_repeat"));
    checkBox_color = new QCheckBox(tr("Lines without colors"), contents);
    checkBox_color->setObjectName(QStringLiteral("checkBox_color"));
    auto* form = new QFormLayout(contents);
    form->setContentsMargins(4, 2, 4, 2);
    form->setVerticalSpacing(2);
    form->addRow(tr("Function size"), spinBox_func_size);
    form->addRow(tr("Palette size"), spinBox_palette_size);
    form->addRow(checkBox_repeat);
    form->addRow(checkBox_color);
    setWidget(contents);

    // The controls are filled before the connections below, so loading them does not run
    // ChangeView.
    if (view_) {
        const Palette& p = view_->colorPalette();
        spinBox_func_size->setValue(p.size);
        spinBox_palette_size->setValue(p.period);
        checkBox_repeat->setChecked(p.repeat != 0);
        checkBox_color->setChecked(p.white != 0);
    }
    connect(spinBox_func_size, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ColorSizeControl::ChangeView);
    connect(spinBox_palette_size, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ColorSizeControl::ChangeView);
    connect(checkBox_repeat, &QCheckBox::toggled, this, &ColorSizeControl::ChangeView);
    connect(checkBox_color, &QCheckBox::toggled, this, &ColorSizeControl::ChangeView);
}

void ColorSizeControl::ChangeView() {
    if (!view_) return;
    Palette& p = view_->colorPalette();
    p.repeat = checkBox_repeat->isChecked() ? 1 : 0;
    p.period = spinBox_palette_size->value();
    // Without repeat the function size is ignored and the size follows the period: palette size 8
    // and function size 40 give size 8 unchecked and 40 checked.
    p.size = p.repeat ? spinBox_func_size->value() : p.period;
    p.white = checkBox_color->isChecked() ? 1 : 0;
    view_->rebuildPalette();

    ModelClass* m = view_->modelList().current();
    if (!m) return;
    const bool functionMode = m->view.FacesMode == 5;
    // Colour lines are rebuilt only when they are shown in function mode, because they are level
    // lines of the palette's entries.
    if (functionMode && m->view.ViewColorLines) {
        view_->makeCurrent();
        m->generateLines(p.size, p.period, p.alpha);
        m->drawDataFlag = true;
        // The IJK choice is set back to -1 (none) before the draw data is prepared again.
        m->ijkNumbers[0] = m->ijkNumbers[1] = m->ijkNumbers[2] = -1;
        m->prepareDataForDraw();
    }
    if (functionMode) {
        // White lines need no legend, so it is removed; otherwise an open legend is repainted and
        // a missing one is created.
        if (p.white)
            host_->removePanel(PanelKind::Gradient);
        else if (QDockWidget* legend = host_->panel(PanelKind::Gradient))
            legend->update();
        else
            host_->createPanel(PanelKind::Gradient);
    }
    view_->updateGL();
}
