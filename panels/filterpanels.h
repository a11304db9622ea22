// The three filter panels of the active model: by zone, by material number (which also
// renumbers materials) and by primitive kind. Each lists the values the model holds; Apply
// fills the model's filter and rebuilds its draw buffers. A panel keeps no model pointer: it
// reads the view's current model at initFields() and at Apply.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "view/panelkind.h"

class GLWidget;
class PanelHost;
class QListWidget;
class QPushButton;

// The shared form: a list in extended selection with Apply, SelectAll and DeselectAll.
class FilterPanel : public QDockWidget {
    Q_OBJECT
public:
    QListWidget* list() const { return list_; }
    QPushButton* applyButton() const { return apply_; }

public slots:
    void SelectAll();
    void DeSelectAll();
    // Apply is enabled exactly when an item is selected.
    void EnableButton();
    virtual void ChangeView() = 0;
    virtual void initFields() = 0;

protected:
    FilterPanel(QWidget* parent, GLWidget* view, PanelHost* host, const char* objectName,
                const QString& title, const char* listName, int height);
    // Sets the model's draw flag and IJK numbers as an Apply leaves them, rebuilds the draw
    // buffers and repaints.
    void rebuildAndRepaint();
    // The host's panel of `kind`, or null (no host, or no such panel).
    QDockWidget* hostPanel(PanelKind kind) const;

    QPointer<GLWidget> view_;
    PanelHost* host_;
    QListWidget* list_;
    QPushButton* apply_;
    QPushButton* selectAll_;
    QPushButton* deselectAll_;
};

class ZonesControl : public FilterPanel {
    Q_OBJECT
public:
    ZonesControl(QWidget* parent, GLWidget* view, PanelHost* host);

public slots:
    void ChangeView() override;
    void initFields() override;

private:
    QStringList labels_;
    QList<int> numbers_;  // ZoneNumber of each label
};

// What the renumbering asks the user; tests script it.
struct MaterialPrompts {
    // An integer in [low, high] starting at `value`; false when cancelled.
    std::function<bool(QWidget* parent, const QString& title, const QString& label, int value, int low,
                       int high, int* result)>
        askNumber;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> error;
};

class MaterialsControl : public FilterPanel {
    Q_OBJECT
public:
    MaterialsControl(QWidget* parent, GLWidget* view, PanelHost* host);
    QPushButton* changeButton() const { return change_; }
    void setPrompts(MaterialPrompts prompts) { prompts_ = std::move(prompts); }

public slots:
    void on_pushButton_change_clicked();
    void ChangeView() override;
    void initFields() override;
    // Refills the list from the model without applying it.
    void initWithoutDraw();

private:
    QPushButton* change_;
    MaterialPrompts prompts_;
};

class PrimitivesControl : public FilterPanel {
    Q_OBJECT
public:
    PrimitivesControl(QWidget* parent, GLWidget* view, PanelHost* host);

public slots:
    void ChangeView() override;
    void initFields() override;
};

// A fresh filter panel of `kind` (Zones, Materials or Primitives), or null for other kinds.
QDockWidget* createFilterPanel(PanelKind kind, QWidget* parent, GLWidget* view, PanelHost* host);
// What the window state asks of an existing panel: the Primitives panel re-reads the model;
// the Materials panel refills its list, applying it when `redraw` is set. Null does nothing.
void refreshFilterPanel(QDockWidget* panel, bool redraw = true);
