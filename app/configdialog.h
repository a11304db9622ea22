// The preferences dialog: shows the view's configuration on four pages and writes the
// controls back into it on Apply or Ok. The settings file is not touched here; the record
// reaches it when the main window closes.
#pragma once

#include <QDialog>
#include <functional>

class GLWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class DrawPage;
class SelectionPage;
class SettingsPage;
class ColorsPage;

// What the dialog asks of the user outside its own controls; tests script them.
struct ConfigDialogPrompts {
    // The colour chosen starting from `initial` (invalid when the user cancels).
    std::function<QColor(QWidget* parent, const QColor& initial)> chooseColor;
    // The "Attention" box after a change of language: true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmRestart;
};

class ConfigDialog : public QDialog {
    Q_OBJECT
public:
    // `view` is not owned and must outlive the dialog. `restart` runs when the user agrees to
    // restart after changing the language (the main window closes, which saves the settings).
    ConfigDialog(GLWidget* view, std::function<void()> restart, ConfigDialogPrompts prompts = {});
    ~ConfigDialog() override;

    DrawPage* drawPage() const { return draw_; }
    SelectionPage* selectionPage() const { return selection_; }
    SettingsPage* settingsPage() const { return settings_; }
    ColorsPage* colorsPage() const { return colors_; }
    QListWidget* contentsWidget() const { return contentsWidget_; }
    QStackedWidget* pagesWidget() const { return pagesWidget_; }

    // The style sheet of a colour label for "#RRGGBB": readable text on the colour itself.
    // `changed` gives the form used after a change through the colour dialog.
    static QString colorLabelStyle(const QString& color, bool changed);

public slots:
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);
    void changeLabel(QLabel* label);
    void changePointsColor();
    void changeLinesColor();
    void changeBackgroundColor();
    void changeFrontFacesColor();
    void changeBackFacesColor();
    void changeBoundaryEdgesColor();
    void changeSelectionColor();
    void changeSelectionEdgesColor();
    void changeAxisColor();
    void changeClipPlaneColor();
    void changePointCellNumbersColor();
    void createIcons();
    void ok_config();
    void apply_config();

private:
    GLWidget* view_;
    std::function<void()> restart_;
    ConfigDialogPrompts prompts_;
    QListWidget* contentsWidget_;
    QStackedWidget* pagesWidget_;
    DrawPage* draw_;
    SelectionPage* selection_;
    SettingsPage* settings_;
    ColorsPage* colors_;
};

// The pages hold their controls as public members: the dialog reads them on Apply.
class QSpinBox;
class QRadioButton;
class QCheckBox;
class QComboBox;
struct ViewConfig;

class DrawPage : public QWidget {
public:
    explicit DrawPage(GLWidget* view, QWidget* parent = nullptr);
    QSpinBox* pointThickness;
    QSpinBox* selPointThickness;
    QSpinBox* lineThickness;
    QSpinBox* boundLineThickness;
    QSpinBox* axisThickness;
    QRadioButton* drawAllPoints;
    QRadioButton* drawVisiblePoints;
};

class SelectionPage : public QWidget {
public:
    explicit SelectionPage(GLWidget* view, QWidget* parent = nullptr);
    QRadioButton* selAllMat;
    QRadioButton* selActiveMat;
    QRadioButton* selAllPoints;
    QRadioButton* selAnyPoint;
    QRadioButton* selAllPrims;
    QRadioButton* selVisiblePrims;
    QCheckBox* neighOnFly;
};

class SettingsPage : public QWidget {
public:
    explicit SettingsPage(GLWidget* view, QWidget* parent = nullptr);
    QSpinBox* printingQuality;
    QCheckBox* visOnlyOneModel;
    QCheckBox* scaleToScreen;
    QCheckBox* autocenter;
    QCheckBox* loadAsCellFunc;
    QCheckBox* tmatrix;
    QCheckBox* saveColorAsMat;
    QCheckBox* saveMatInOFF;
    QCheckBox* isBSPenable;
    QComboBox* language;
};

class ColorsPage : public QWidget {
public:
    ColorsPage(GLWidget* view, ConfigDialog* dialog);
    // In row order: points, edges, background, front faces, back faces, boundary edges,
    // selection, selection edges, axis, clip plane, point and cell numbers.
    QLabel* colorLabels[11];
};
