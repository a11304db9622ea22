// The Objects panel: the model tree under the root "Scene". It chooses the active model,
// shows and hides models, deletes them, and its selection tells navigation which models move.
#pragma once

#include <QDockWidget>
#include <QHash>
#include <QPointer>

class GLWidget;
class ModelClass;
class PanelHost;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

class ObjectsControl : public QDockWidget {
    Q_OBJECT
public:
    // `host` is told when the active model changes or models go; it must outlive the panel.
    ObjectsControl(QWidget* parent, GLWidget* view, PanelHost* host);
    ~ObjectsControl() override;

    QTreeWidget* tree() const { return tree_; }
    // The model an item stands for, or null when it carries none or the model is gone.
    ModelClass* modelOf(QTreeWidgetItem* item) const;
    // The item that shows `model`, null when it has none yet.
    QTreeWidgetItem* itemOf(const ModelClass* model) const { return items_.value(model); }
    // Deselects every item and selects the model's item.
    void selectOnly(ModelClass* model);

public slots:
    void updateFields();
    void itemClicked(QTreeWidgetItem* item, int column);
    void itemDoubleClicked(QTreeWidgetItem* item, int column);
    void contextMenuSelectElement();
    void contextMenuShowhideElement();
    void contextMenuDeleteElement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleVisible(ModelClass* model);
    void deleteWithSubtree(ModelClass* model);
    QList<ModelClass*> selectedModels() const;

    QPointer<GLWidget> view_;
    PanelHost* host_;
    QWidget* contents_;
    QTreeWidget* tree_;
    QAction* selectAction_;
    QAction* showHideAction_;
    QAction* deleteAction_;
    // One item per model of the list; an item goes when its model is destroyed.
    QHash<const ModelClass*, QTreeWidgetItem*> items_;
    bool eyePressed_ = false;
};
