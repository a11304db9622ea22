// The "Cells neighbours" panel: selects the neighbourhood of a cell given by number, of the
// picked vertex or of the current selection, some levels deep, or makes a vertex given by
// number the picked element. It keeps no selection of its own: the result lives in the zones
// of the view's current model, which the panel reads afresh on every action.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class PanelHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class NeighboursControl : public QDockWidget {
    Q_OBJECT
public:
    // `view` and `host` are not owned; the panel does nothing once the view is gone.
    NeighboursControl(QWidget* parent, GLWidget* view, PanelHost* host);

    // Re-reads the current model: the kind list and ranges of a mesh model (one with a mesh),
    // or the grid fields from the IJK panel's choice. Fields keep no signals while it runs, so
    // a refresh never recomputes a neighbourhood.
    void refreshPanel();

    // The kind a kind-list entry stands for: the volume names, else the polygon's corner count.
    static int kindFromText(const QString& text);

    QGroupBox* groupBox_2;
    QRadioButton* rbCellByNum;
    QRadioButton* rbSelByCurrVert;
    QRadioButton* rbCurSel;
    QRadioButton* rbSelVertex;
    QGroupBox* groupBoxLvl;
    QLabel* label_neig_length;
    QSpinBox* spinBox_level_num;
    QCheckBox* checkBox_one_level;
    QGroupBox* groupBox_3;
    QLabel* label_i;
    QSpinBox* spinBox_i;
    QLabel* label_j;
    QSpinBox* spinBox_j;
    QLabel* label_k;
    QSpinBox* spinBox_k;
    QLabel* label_type;
    QComboBox* comboBox_type;
    QLabel* label_zone;
    QSpinBox* spinBox_zone;
    QGroupBox* groupBox_Vertex;
    QLabel* label_VertNum;
    QSpinBox* spinBox_VertNum;
    QLabel* label_zone_vert;
    QSpinBox* spinBox_zone_vert;

public slots:
    // Recomputes on a value change only with "Finding neighbours on fly" set.
    void ChangeViewOF();
    // Recomputes for the checked mode and repaints.
    void ChangeViewOD();
    // Shows the groups the checked mode uses.
    void ChangeSelType();
    void ChangeItemType();
    void ChangeZoneNum();
    void ChangeZoneVertNum();

private:
    // Refills the kind list from mesh `zone`, selecting `keep` when listed, else the first entry,
    // and sets the cell-number range for the selected kind (an empty list disables both).
    void fillKinds(int zone, int keep);
    void showZoneFields(bool show);

    QPointer<GLWidget> view_;
    PanelHost* host_;
};
