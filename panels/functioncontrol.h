// The function panel: which vertex or cell function colours the current model, its value
// range, and the cut of the model to a value range.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class PanelHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The range entered in the MIN and MAX edits, brought inside the function's [fMin, fMax]; the
// checks run in this order and each sees the result of the one before.
void clampFunctionRange(double& min, double& max, double fMin, double fMax);

class FunctionControl : public QDockWidget {
    Q_OBJECT
public:
    FunctionControl(QWidget* parent, GLWidget* view, PanelHost* host);

    QComboBox* comboBox;
    QLabel* label_min;
    QLabel* label_max;
    QLineEdit* lineEdit_min;
    QLineEdit* lineEdit_max;
    QPushButton* pushButton;
    QCheckBox* checkBox_all;
    QCheckBox* checkBox_inCells;

public slots:
    void initFields();
    void initialize();
    void initCheckBox();
    void ChangeView();
    void ChangeFunc();
    void on_pushButton_clicked();
    void on_lineEdit_min_returnPressed();
    void on_lineEdit_max_returnPressed();
    void on_checkBox_all_toggled(bool checked);

private:
    PanelHost* host_;
    QPointer<GLWidget> view_;
};
