/*
 * Shows the view's ViewConfig as four pages (drawing, selection, general settings, colours) and
 * writes the controls back into that record when Apply or Ok is pressed. Each page copies its
 * values from the config once, when it is built, so a dialog reflects the config as it stood when
 * it opened. The kColorRows table links three things by position: the colour label in row i, the
 * ViewConfig string it fills, and the dialog slot that opens a colour chooser for it. The contents
 * list on the left picks a page of the stack through changePage. apply_config stores every
 * control, then asks the view to take the config, handles a language change and rebuilds the draw
 * data of every loaded model.
 */
#include "app/configdialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/modelclass.h"
#include "model/viewconfig.h"
#include "view/glwidget.h"

namespace {

// One row of the Colours page: the untranslated caption, a pointer to the ViewConfig string that
// holds the colour, and the dialog slot its "..." button calls. The page and apply_config both use
// a row's position as its index into colorLabels, so row i's slot must pass colorLabels[i] to
// changeLabel.
struct ColorRow {
    const char* name;
    QString ViewConfig::*field;
    void (ConfigDialog::*slot)();
};

// The count 11 also appears in ColorsPage's loop, in apply_config's loop and in the size of
// colorLabels. Reordering the rows also means changing the indexes the change*Color slots use.
const ColorRow kColorRows[11] = {
    {QT_TRANSLATE_NOOP("QWidget", "Points"), &ViewConfig::points, &ConfigDialog::changePointsColor},
    {QT_TRANSLATE_NOOP("QWidget", "Edges"), &ViewConfig::edges, &ConfigDialog::changeLinesColor},
    {QT_TRANSLATE_NOOP("QWidget", "Background"), &ViewConfig::background,
     &ConfigDialog::changeBackgroundColor},
    {QT_TRANSLATE_NOOP("QWidget", "Front faces"), &ViewConfig::frontFaces,
     &ConfigDialog::changeFrontFacesColor},
    {QT_TRANSLATE_NOOP("QWidget", "Back faces"), &ViewConfig::backFaces, &ConfigDialog::changeBackFacesColor},
    {QT_TRANSLATE_NOOP("QWidget", "Boundary edges"), &ViewConfig::boundaryEdges,
     &ConfigDialog::changeBoundaryEdgesColor},
    {QT_TRANSLATE_NOOP("QWidget", "Selected primitives"), &ViewConfig::selection,
     &ConfigDialog::changeSelectionColor},
    {QT_TRANSLATE_NOOP("QWidget", "Selection Edges"), &ViewConfig::selectionEdges,
     &ConfigDialog::changeSelectionEdgesColor},
    {QT_TRANSLATE_NOOP("QWidget", "Axis"), &ViewConfig::axis, &ConfigDialog::changeAxisColor},
    {QT_TRANSLATE_NOOP("QWidget", "Clipping plane"), &ViewConfig::clipPlane,
     &ConfigDialog::changeClipPlaneColor},
    {QT_TRANSLATE_NOOP("QWidget", "Points and Cells numbers"), &ViewConfig::pointCell,
     &ConfigDialog::changePointCellNumbersColor},
};

// The range is set before the value, so QSpinBox clamps a stored value into [low, high]. For
// example, a point thickness of 40 read from the config shows as 30, and Apply then stores 30.
QSpinBox* spinBox(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setSingleStep(1);
    box->setValue(value);
    return box;
}

QCheckBox* checkBox(const QString& text, bool checked) {
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    return box;
}

// A group of two exclusive choices; the second is checked when `second` is true.
QGroupBox* choiceGroup(const QString& title, QRadioButton*& first, const QString& firstText,
                       QRadioButton*& secondButton, const QString& secondText, bool second) {
    // No QButtonGroup is used. The two radio buttons are exclusive because they end up with the
    // same parent group box once the layout is installed on it. The chosen buttons reach the
    // caller through the reference parameters.
    auto* group = new QGroupBox(title);
    first = new QRadioButton(firstText);
    secondButton = new QRadioButton(secondText);
    (second ? secondButton : first)->setChecked(true);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(secondButton);
    return group;
}

}  // namespace

// Point thicknesses range from 1 to 30, and line and axis thicknesses from 1 to 20.
DrawPage::DrawPage(GLWidget* view, QWidget* parent) : QWidget(parent) {
    const ViewConfig& c = view->config();
    auto* thickness = new QGroupBox(QWidget::tr("The thickness"));
    auto* grid = new QGridLayout(thickness);
    // Each row holds a reference to the page's own member, so assigning r.box in the loop sets
    // pointThickness, selPointThickness and the others.
    const struct {
        const char* label;
        QSpinBox*& box;
        int high;
        int value;
    } rows[] = {
        {QT_TRANSLATE_NOOP("QWidget", "Points thickness:"), pointThickness, 30, c.pointThickness},
        {QT_TRANSLATE_NOOP("QWidget", "Selected points thickness:"), selPointThickness, 30,
         c.selPointThickness},
        {QT_TRANSLATE_NOOP("QWidget", "Lines thickness:"), lineThickness, 20, c.lineThickness},
        {QT_TRANSLATE_NOOP("QWidget", "Boundary lines thickness:"), boundLineThickness, 20,
         c.boundLineThickness},
        {QT_TRANSLATE_NOOP("QWidget", "Axis thickness:"), axisThickness, 20, c.axisThickness},
    };
    // The row counter advances only after the spin box is placed, so a label and its box share a
    // grid row.
    int row = 0;
    for (const auto& r : rows) {
        r.box = spinBox(1, r.high, r.value);
        grid->addWidget(new QLabel(QWidget::tr(r.label)), row, 0);
        grid->addWidget(r.box, row++, 1);
    }
    // "Draw visible points" starts checked when c.drawAllPoints is false. apply_config reads only
    // drawAllPoints->isChecked(), so the second button matters only through its exclusivity.
    QGroupBox* points =
        choiceGroup(QWidget::tr("Draw settings"), drawAllPoints, QWidget::tr("Draw all points"),
                    drawVisiblePoints, QWidget::tr("Draw visible points"), !c.drawAllPoints);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thickness);
    layout->addWidget(points);
    layout->addStretch(1);
}

SelectionPage::SelectionPage(GLWidget* view, QWidget* parent) : QWidget(parent) {
    const ViewConfig& c = view->config();
    auto* layout = new QVBoxLayout(this);
    // The second button, selActiveMat, is checked when c.selActiveMat is true. Apply stores
    // selActiveMat->isChecked().
    layout->addWidget(choiceGroup(QWidget::tr("By material selection"), selAllMat,
                                  QWidget::tr("Select all materials"), selActiveMat,
                                  QWidget::tr("Select active material"), c.selActiveMat));
    // Here the first choice is the one the setting names.
    layout->addWidget(choiceGroup(QWidget::tr("By points selection"), selAllPoints,
                                  QWidget::tr("Select triangle, if all points are selected"), selAnyPoint,
                                  QWidget::tr("Select triangle, if any point is selected"), !c.selAllPoints));
    // Same pattern as the material group: selVisiblePrims is checked when c.selVisiblePrims is
    // true, and Apply reads that button back.
    layout->addWidget(choiceGroup(QWidget::tr("By visible selection"), selAllPrims,
                                  QWidget::tr("Select all primitives"), selVisiblePrims,
                                  QWidget::tr("Select visible primitives"), c.selVisiblePrims));
    auto* neighbours = new QGroupBox(QWidget::tr("Neighbours faces"));
    neighOnFly = checkBox(QWidget::tr("Finding neighbours on fly"), c.neighOnFly);
    (new QVBoxLayout(neighbours))->addWidget(neighOnFly);
    layout->addWidget(neighbours);
    layout->addStretch(1);
}

SettingsPage::SettingsPage(GLWidget* view, QWidget* parent) : QWidget(parent) {
    const ViewConfig& c = view->config();
    auto* printing = new QGroupBox(QWidget::tr("Printing settings"));
    auto* printingLayout = new QHBoxLayout(printing);
    // Printing quality ranges from 1 to 64.
    printingQuality = spinBox(1, 64, c.printingQuality);
    printingLayout->addWidget(new QLabel(QWidget::tr("Printing quality:")));
    printingLayout->addWidget(printingQuality);

    auto* open = new QGroupBox(QWidget::tr("Open settings"));
    auto* openLayout = new QVBoxLayout(open);
    visOnlyOneModel = checkBox(QWidget::tr("Show only last model"), c.visOnlyOneModel);
    visOnlyOneModel->setToolTip(QWidget::tr("Hide opened models (when opening new one)"));
    scaleToScreen = checkBox(QWidget::tr("Scale all models to screen"), c.scaleToScreen);
    autocenter = checkBox(QWidget::tr("Autocentering opening model"), c.autocenter);
    loadAsCellFunc = checkBox(QWidget::tr("Load materials as cell functions"), c.loadAsCellFunc);
    tmatrix = checkBox(QWidget::tr("Copy transform matrix"), c.tmatrix);
    for (QCheckBox* box : {visOnlyOneModel, scaleToScreen, autocenter, loadAsCellFunc, tmatrix})
        openLayout->addWidget(box);

    auto* saving = new QGroupBox(QWidget::tr("Saving settings"));
    auto* savingLayout = new QVBoxLayout(saving);
    saveColorAsMat = checkBox(QWidget::tr("Save color as material (if possible)"), c.saveColorAsMat);
    saveMatInOFF = checkBox(QWidget::tr("Save material in OFF (if possible)"), c.saveMatInOFF);
    isBSPenable = checkBox(QWidget::tr("Use BSP-sort"), c.isBSPenable);
    for (QCheckBox* box : {saveColorAsMat, saveMatInOFF, isBSPenable}) savingLayout->addWidget(box);

    auto* languageGroup = new QGroupBox(QWidget::tr("Language settings"));
    auto* languageLayout = new QHBoxLayout(languageGroup);
    // The item index is the stored language number. apply_config compares currentIndex() with
    // c.language, and main treats 1 as Russian, so new items must keep that order.
    language = new QComboBox;
    language->addItem(QStringLiteral("English"));
    language->addItem(QString::fromUtf8("Русский"));
    language->setCurrentIndex(c.language);
    languageLayout->addWidget(new QLabel(QWidget::tr("Interface language:")));
    languageLayout->addWidget(language);

    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* group : {printing, open, saving, languageGroup}) layout->addWidget(group);
    layout->addStretch(1);
}

// The page is parented to the dialog because its buttons call the dialog's slots. Each label's
// text is the colour string itself, which changeLabel parses and apply_config copies back into the
// config.
ColorsPage::ColorsPage(GLWidget* view, ConfigDialog* dialog) : QWidget(dialog) {
    auto* group = new QGroupBox(QWidget::tr("Colors"));
    auto* grid = new QGridLayout(group);
    grid->setColumnMinimumWidth(0, 160);
    grid->setColumnMinimumWidth(1, 160);
    for (int row = 0; row < 11; ++row) {
        const ColorRow& r = kColorRows[row];
        // Reads the row's ViewConfig field through its pointer to member.
        const QString color = view->config().*r.field;
        colorLabels[row] = new QLabel(color);
        colorLabels[row]->setStyleSheet(ConfigDialog::colorLabelStyle(color, false));
        auto* button = new QPushButton(QStringLiteral("..."));
        // Connects the button to the dialog's slot for this row. The slot then reads colorLabels
        // at the same index.
        QObject::connect(button, &QPushButton::clicked, dialog, r.slot);
        grid->addWidget(new QLabel(QWidget::tr(r.name)), row, 0);
        grid->addWidget(colorLabels[row], row, 1);
        grid->addWidget(button, row, 2);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addSpacing(160);
    layout->addStretch(1);
}

// The default prompts are filled in only when the caller left them empty, so a test can script one
// prompt and keep the real Qt dialog for the other. The pages are created in the same order as
// createIcons' entries, so list row i shows stack page i.
ConfigDialog::ConfigDialog(GLWidget* view, std::function<void()> restart, ConfigDialogPrompts prompts)
    : view_(view), restart_(std::move(restart)), prompts_(std::move(prompts)) {
    // QColorDialog::getColor returns an invalid colour on cancel, which changeLabel treats as
    // "keep the old value".
    if (!prompts_.chooseColor)
        prompts_.chooseColor = [](QWidget* parent, const QColor& initial) {
            return QColorDialog::getColor(initial, parent);
        };
    // Yes is the default button and Escape answers No, so only an explicit Yes triggers the
    // restart.
    if (!prompts_.confirmRestart)
        prompts_.confirmRestart = [](QWidget* parent, const QString& title, const QString& text) {
            return QMessageBox::information(parent, title, text, QMessageBox::Yes | QMessageBox::Default,
                                            QMessageBox::No | QMessageBox::Escape) == QMessageBox::Yes;
        };

    contentsWidget_ = new QListWidget;
    contentsWidget_->setViewMode(QListView::IconMode);
    contentsWidget_->setIconSize(QSize(80, 80));
    contentsWidget_->setMovement(QListView::Static);
    contentsWidget_->setMaximumWidth(110);
    contentsWidget_->setSpacing(12);

    // Only the Colours page gets the dialog as parent here. The other pages are reparented when
    // the stacked widget adds them.
    draw_ = new DrawPage(view);
    selection_ = new SelectionPage(view);
    settings_ = new SettingsPage(view);
    colors_ = new ColorsPage(view, this);
    pagesWidget_ = new QStackedWidget;
    for (QWidget* page : std::initializer_list<QWidget*>{draw_, selection_, settings_, colors_})
        pagesWidget_->addWidget(page);

    auto* okButton = new QPushButton(QStringLiteral("Ok"));
    auto* closeButton = new QPushButton(tr("Close"));
    auto* applyButton = new QPushButton(tr("Apply"));
    okButton->setObjectName(QStringLiteral("pushButton_ok"));
    closeButton->setObjectName(QStringLiteral("pushButton_close"));
    applyButton->setObjectName(QStringLiteral("pushButton_apply"));
    // Ok applies and then closes. Close only closes, leaving the config as the last Apply left it.
    connect(okButton, &QPushButton::clicked, this, &ConfigDialog::ok_config);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(applyButton, &QPushButton::clicked, this, &ConfigDialog::apply_config);

    // createIcons makes the currentItemChanged connection, so the setCurrentRow(0) that follows
    // already goes through changePage.
    createIcons();
    contentsWidget_->setCurrentRow(0);

    auto* horizontal = new QHBoxLayout;
    horizontal->addWidget(contentsWidget_);
    horizontal->addWidget(pagesWidget_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    buttons->addWidget(applyButton);
    auto* main = new QVBoxLayout(this);
    main->addLayout(horizontal);
    main->addStretch(1);
    main->addSpacing(12);
    main->addLayout(buttons);
    setWindowTitle(tr("Config Dialog"));
}

ConfigDialog::~ConfigDialog() = default;

// Adds one list item per page, in stack order. Qt::UniqueConnection keeps a repeated call from
// connecting changePage twice.
void ConfigDialog::createIcons() {
    const struct {
        const char* icon;
        const char* text;
    } items[] = {
        {":/draw", QT_TR_NOOP("Draw")},
        {":/selection", QT_TR_NOOP("Selection")},
        {":/settings", QT_TR_NOOP("Settings")},
        {":/colors", QT_TR_NOOP("Colors")},
    };
    for (const auto& i : items) {
        auto* item = new QListWidgetItem(contentsWidget_);
        item->setIcon(QIcon(QLatin1String(i.icon)));
        item->setText(tr(i.text));
        item->setTextAlignment(Qt::AlignHCenter);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    connect(contentsWidget_, &QListWidget::currentItemChanged, this, &ConfigDialog::changePage,
            Qt::UniqueConnection);
}

// When no item becomes current, the previous item's row is used so the stack keeps a valid page.
// The row number is used directly as the stack index.
void ConfigDialog::changePage(QListWidgetItem* current, QListWidgetItem* previous) {
    QListWidgetItem* item = current ? current : previous;
    if (item) pagesWidget_->setCurrentIndex(contentsWidget_->row(item));
}

// Reads the red, green and blue pairs at offsets 1, 3 and 5 as hex. If any channel is above 127
// the text is black, otherwise white. For example, "#2040C0" has a blue of 192, so the text is
// black, while "#204060" (32, 64, 96) gets white text. A pair that does not parse leaves ok false
// and is skipped. The two background forms differ only in a leading space.
QString ConfigDialog::colorLabelStyle(const QString& color, bool changed) {
    bool light = false;
    for (int i = 1; i <= 5; i += 2) {
        bool ok = false;
        if (color.mid(i, 2).toInt(&ok, 16) > 127 && ok) light = true;
    }
    return QLatin1String(light ? " color: black;" : " color: white;") +
           QString(changed ? QStringLiteral(" background-color: %1") : QStringLiteral("background-color: %1"))
               .arg(color);
}

// The chooser starts from the colour in the label's text. On cancel the invalid result leaves the
// label as it was. The config itself changes only on Apply, which copies the label text, here
// color.name() in "#rrggbb" form.
void ConfigDialog::changeLabel(QLabel* label) {
    const QColor color = prompts_.chooseColor(this, QColor(label->text()));
    if (!color.isValid()) return;
    label->setText(color.name());
    label->setStyleSheet(colorLabelStyle(color.name(), true));
}

// Each slot's index is its row in kColorRows, which is also the order of colorLabels.
void ConfigDialog::changePointsColor() { changeLabel(colors_->colorLabels[0]); }
void ConfigDialog::changeLinesColor() { changeLabel(colors_->colorLabels[1]); }
void ConfigDialog::changeBackgroundColor() { changeLabel(colors_->colorLabels[2]); }
void ConfigDialog::changeFrontFacesColor() { changeLabel(colors_->colorLabels[3]); }
void ConfigDialog::changeBackFacesColor() { changeLabel(colors_->colorLabels[4]); }
void ConfigDialog::changeBoundaryEdgesColor() { changeLabel(colors_->colorLabels[5]); }
void ConfigDialog::changeSelectionColor() { changeLabel(colors_->colorLabels[6]); }
void ConfigDialog::changeSelectionEdgesColor() { changeLabel(colors_->colorLabels[7]); }
void ConfigDialog::changeAxisColor() { changeLabel(colors_->colorLabels[8]); }
void ConfigDialog::changeClipPlaneColor() { changeLabel(colors_->colorLabels[9]); }
void ConfigDialog::changePointCellNumbersColor() { changeLabel(colors_->colorLabels[10]); }

// Every control is read back unconditionally, so Apply also rewrites values the user left alone.
// The colours come from the label texts and go through the same pointers to members used to fill
// them. applyViewConfig is called only after the whole record has been written.
void ConfigDialog::apply_config() {
    ViewConfig& c = view_->config();
    c.pointThickness = draw_->pointThickness->value();
    c.selPointThickness = draw_->selPointThickness->value();
    c.lineThickness = draw_->lineThickness->value();
    c.boundLineThickness = draw_->boundLineThickness->value();
    c.axisThickness = draw_->axisThickness->value();
    c.selActiveMat = selection_->selActiveMat->isChecked();
    c.selAllPoints = selection_->selAllPoints->isChecked();
    c.selVisiblePrims = selection_->selVisiblePrims->isChecked();
    c.neighOnFly = selection_->neighOnFly->isChecked();
    c.visOnlyOneModel = settings_->visOnlyOneModel->isChecked();
    c.scaleToScreen = settings_->scaleToScreen->isChecked();
    c.autocenter = settings_->autocenter->isChecked();
    c.loadAsCellFunc = settings_->loadAsCellFunc->isChecked();
    c.tmatrix = settings_->tmatrix->isChecked();
    c.saveColorAsMat = settings_->saveColorAsMat->isChecked();
    c.saveMatInOFF = settings_->saveMatInOFF->isChecked();
    c.isBSPenable = settings_->isBSPenable->isChecked();
    c.printingQuality = settings_->printingQuality->value();
    c.drawAllPoints = draw_->drawAllPoints->isChecked();
    for (int row = 0; row < 11; ++row) c.*kColorRows[row].field = colors_->colorLabels[row]->text();

    view_->applyViewConfig();

    // The new language is stored before the prompt, so answering No still keeps it in the config
    // for the next start. restart_ runs only on Yes and only when one was given.
    const int language = settings_->language->currentIndex();
    if (language != c.language) {
        c.language = language;
        if (prompts_.confirmRestart(this, tr("Attention"),
                                    tr("To change language you must restart the program.")) &&
            restart_)
            restart_();
    }

    // Every model in the list, index 0 included, takes the new drawAllPoints and has its draw data
    // rebuilt before the view repaints.
    ModelListClass& list = view_->modelList();
    for (int i = 0; i < list.count(); ++i) {
        ModelClass* model = list.at(i);
        model->drawAllPoints = c.drawAllPoints;
        model->drawDataFlag = true;
        model->prepareDataForDraw();
    }
    view_->update();
}

// Apply first, so the values are stored before the dialog closes.
void ConfigDialog::ok_config() {
    apply_config();
    close();
}
