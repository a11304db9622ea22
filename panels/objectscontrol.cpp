/*
 * Keeps a QTreeWidget in step with the view's model list, with one item per model kept in items_
 * and reused across refreshes. Items are nested as the models' children, and models without a
 * parent sit at top level. updateFields runs on every list update and visibility change: it
 * creates missing items, restyles all of them, and rebuilds nesting only where an item's children
 * no longer match its model's. Left clicks on the eye column are caught in the viewport filter, so
 * they toggle visibility without disturbing the selection. The model list reads the tree's
 * selection through a test installed here and cleared in the destructor.
 */
#include "panels/objectscontrol.h"

#include <QAction>
#include <QDebug>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>
#include <QTreeWidget>

#include "model/modelclass.h"
#include "model/modellist.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

ObjectsControl::ObjectsControl(QWidget* parent, GLWidget* view, PanelHost* host)
    : QDockWidget(parent), view_(view), host_(host) {
    setObjectName(QStringLiteral("ObjectsControl"));
    setWindowTitle(tr("Objects"));
    setFixedSize(160, 230);
    contents_ = new QWidget(this);
    contents_->setObjectName(QStringLiteral("dockWidgetContents"));
    tree_ = new QTreeWidget(contents_);
    tree_->setObjectName(QStringLiteral("treeWidget_objects"));
    tree_->setGeometry(0, 0, 160, 207);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({tr("name"), tr("v")});
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    tree_->header()->resizeSection(1, 22);
    tree_->setSortingEnabled(false);
    tree_->setExpandsOnDoubleClick(false);
    // The filter sits on the viewport, where mouse events arrive, so it sees eye clicks before the
    // tree acts on them.
    tree_->viewport()->installEventFilter(this);
    setWidget(contents_);

    selectAction_ = new QAction(tr("Select"), tree_);
    showHideAction_ = new QAction(tr("Show/Hide"), tree_);
    deleteAction_ = new QAction(tr("Delete"), tree_);
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    tree_->addActions({selectAction_, showHideAction_, deleteAction_});

    // The list asks this tree which models are selected (navigation moves those).
    view_->modelList().setSelectionTest([this](const ModelClass* m) {
        // A model without an item, or whose item is not in the tree, counts as unselected.
        QTreeWidgetItem* item = itemOf(m);
        return item && item->treeWidget() != nullptr && item->isSelected();
    });

    tree_->clear();
    updateFields();

    connect(&view_->modelList(), &ModelListClass::updateList, this, &ObjectsControl::updateFields);
    connect(tree_, &QTreeWidget::itemClicked, this, &ObjectsControl::itemClicked);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &ObjectsControl::itemDoubleClicked);
    connect(selectAction_, &QAction::triggered, this, &ObjectsControl::contextMenuSelectElement);
    connect(showHideAction_, &QAction::triggered, this, &ObjectsControl::contextMenuShowhideElement);
    connect(deleteAction_, &QAction::triggered, this, &ObjectsControl::contextMenuDeleteElement);
    show();
}

ObjectsControl::~ObjectsControl() {
    if (!view_) return;
    // The models outlive the tree: take their items back first so none is deleted twice.
    ModelListClass& list = view_->modelList();
    list.setSelectionTest(nullptr);
    // With every item's children detached first, deleting one item no longer deletes its children,
    // so each item below is deleted exactly once, through the hash.
    for (int i = 0; i < list.count(); ++i)
        if (QTreeWidgetItem* item = itemOf(list.at(i))) item->takeChildren();
    for (int i = 0; i < list.count(); ++i) {
        ModelClass* m = list.at(i);
        QTreeWidgetItem* item = items_.take(m);
        if (!item) continue;
        const int top = tree_->indexOfTopLevelItem(item);
        // Top-level items are taken out of the tree, which would otherwise delete them again when
        // it is destroyed after this body.
        if (top >= 0) tree_->takeTopLevelItem(top);
        delete item;
        // Drops the model's connections to the panel, including the destroyed handler that would
        // delete the item a second time.
        disconnect(m, nullptr, this, nullptr);
    }
}

ModelClass* ObjectsControl::modelOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    auto* m = static_cast<ModelClass*>(item->data(0, Qt::UserRole).value<void*>());
    // The stored pointer counts only while the list still holds it, so an item left over from a
    // removed model yields null.
    return m && view_->modelList().indexOf(m) >= 0 ? m : nullptr;
}

QList<ModelClass*> ObjectsControl::selectedModels() const {
    QList<ModelClass*> out;
    for (QTreeWidgetItem* item : tree_->selectedItems())
        if (ModelClass* m = modelOf(item)) out.append(m);
    return out;
}

void ObjectsControl::updateFields() {
    ModelListClass& list = view_->modelList();
    // Re-parenting items drops their selection, so it is kept by model and put back.
    const QList<ModelClass*> selected = selectedModels();

    for (int i = 0; i < list.count(); ++i) {
        ModelClass* m = list.at(i);
        // Only models seen for the first time get an item and their connections; the others keep
        // theirs.
        if (items_.contains(m)) continue;
        items_.insert(m, new QTreeWidgetItem);
        connect(m, &ModelClass::changeVisible, this, &ObjectsControl::updateFields, Qt::UniqueConnection);
        // The item dies with its model (descendants go first, so its children are gone).
        connect(m, &QObject::destroyed, this, [this, m] { delete items_.take(m); });
    }

    bool restructured = false;
    for (int i = 0; i < list.count(); ++i) {
        ModelClass* m = list.at(i);
        QTreeWidgetItem* item = itemOf(m);
        item->setText(0, m->displayName());
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(m)));
        QFont font = item->font(0);
        // Only the current model's row is bold; e.g. with current index 2 it is the third model in
        // list order.
        font.setBold(i == list.currentIndex());
        item->setFont(0, font);
        item->setData(1, Qt::UserRole, i);
        item->setIcon(1, QIcon(m->visible ? QStringLiteral(":/show") : QStringLiteral(":/hide")));

        // Children are compared item by item in order, so a reorder counts as a change, as does an
        // added or removed child.
        bool same = item->childCount() == m->children.size();
        for (int c = 0; same && c < m->children.size(); ++c) same = item->child(c) == itemOf(m->children[c]);
        if (!same) {
            item->takeChildren();
            restructured = true;
        }
    }
    // Every item that is still childless, whether just emptied or belonging to a childless model,
    // gets its model's children appended in order; items whose children matched keep them.
    if (restructured) {
        for (int i = 0; i < list.count(); ++i) {
            ModelClass* m = list.at(i);
            QTreeWidgetItem* item = itemOf(m);
            if (item->childCount() > 0) continue;
            for (ModelClass* child : m->children) {
                QTreeWidgetItem* childItem = itemOf(child);
                if (!childItem) continue;
                // An item has only one parent, so it is detached from any previous one before it
                // is added here.
                if (QTreeWidgetItem* old = childItem->parent()) old->removeChild(childItem);
                item->addChild(childItem);
            }
        }
    }
    for (int i = 0; i < list.count(); ++i) {
        ModelClass* m = list.at(i);
        QTreeWidgetItem* item = itemOf(m);
        // A root-level model's item is added only while it is in no tree, which is the case for a
        // newly made item.
        if (!m->parentModel && !item->treeWidget()) {
            tree_->addTopLevelItem(item);
            item->setExpanded(true);
        }
    }
    // Only a restructure can have dropped selections, so only then is the saved set reselected.
    if (restructured)
        for (ModelClass* m : selected) itemOf(m)->setSelected(true);

    ModelClass* active = list.current();
    // The active model's ancestors are expanded so its row is reachable, and its row joins the
    // selection without clearing the rest.
    for (ModelClass* m = active->parentModel; m; m = m->parentModel)
        if (itemOf(m)) itemOf(m)->setExpanded(true);
    itemOf(active)->setSelected(true);
}

void ObjectsControl::selectOnly(ModelClass* model) {
    if (!model || !itemOf(model)) return;
    tree_->clearSelection();
    itemOf(model)->setSelected(true);
}

void ObjectsControl::itemClicked(QTreeWidgetItem* item, int column) {
    if (column == 1) toggleVisible(modelOf(item));
}

void ObjectsControl::itemDoubleClicked(QTreeWidgetItem* item, int column) {
    ModelClass* m = modelOf(item);
    // Only the name column activates: the model becomes current, and the host refreshes its
    // actions and panels before the repaint.
    if (!m || column != 0) return;
    view_->modelList().setCurrent(m);
    host_->updateState();
    view_->update();
}

void ObjectsControl::contextMenuSelectElement() {
    const QList<QTreeWidgetItem*> items = tree_->selectedItems();
    if (items.isEmpty()) return;
    ModelClass* m = modelOf(items.first());
    if (!m) return;
    view_->modelList().setCurrent(m);
    host_->updateState();
    view_->update();
}

bool ObjectsControl::eventFilter(QObject* watched, QEvent* event) {
    // A left click on the eye toggles that row alone and leaves the selection as it is: a
    // selection changed by the eye would make a following Delete remove the wrong models.
    const QEvent::Type type = event->type();
    if (watched == tree_->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return QDockWidget::eventFilter(watched, event);
        if (type == QEvent::MouseButtonRelease) {
            // Only the release of an eye press is kept from the tree, which saw no press.
            const bool eye = eyePressed_;
            eyePressed_ = false;
            return eye || QDockWidget::eventFilter(watched, event);
        }
        // Press and double-click events are handled alike, so a double click on the eye toggles
        // twice, like two single clicks.
        QTreeWidgetItem* item = tree_->itemAt(mouse->pos());
        if (item && tree_->columnAt(mouse->pos().x()) == 1) {
            // Refilling the tree after the change selects the active model; put the user's
            // selection back as it was.
            const QList<ModelClass*> selected = selectedModels();
            toggleVisible(modelOf(item));
            tree_->clearSelection();
            for (ModelClass* m : selected)
                if (view_->modelList().indexOf(m) >= 0 && itemOf(m)) itemOf(m)->setSelected(true);
            eyePressed_ = true;
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void ObjectsControl::toggleVisible(ModelClass* m) {
    ModelListClass& list = view_->modelList();
    if (!m || list.indexOf(m) < 0) return;
    m->switchVisible();
    // Switching the root carries its new state to every model after the first; e.g. hiding the
    // root hides them all.
    if (m == list.root())
        for (int i = 1; i < list.count(); ++i) list.at(i)->setVisible(m->visible);
}

void ObjectsControl::contextMenuShowhideElement() {
    for (ModelClass* m : selectedModels()) toggleVisible(m);
}

void ObjectsControl::deleteWithSubtree(ModelClass* model) {
    ModelListClass& list = view_->modelList();
    const int a = list.indexOf(model);
    // The first model is never deleted; a <= 0 also covers a model not in the list.
    if (a <= 0) return;
    const int d = model->descendantCount();
    qDebug() << "ObjectsControl: models before deletion" << list.count();
    list.removeAt(a);  // the model and every descendant, descendants first
    qDebug() << "ObjectsControl: models after deletion" << list.count();
    // The new current index clamps a - e - d into the list, where e is 1 when the removed block
    // ended the list. E.g. with 6 models, deleting index 2 with d = 1 leaves 4 models and current
    // 1. With 5 models, deleting the last (a = 4, d = 0) leaves 4, so e = 1 and current is 3.
    const int e = a == list.count() ? 1 : 0;
    list.setCurrent(std::max(0, std::min(a - e - d, list.count() - 1)));
}

void ObjectsControl::contextMenuDeleteElement() {
    ModelListClass& list = view_->modelList();
    // Pointers first: an earlier deletion may take a later item (a descendant) with it.
    const QList<ModelClass*> models = selectedModels();
    if (models.isEmpty()) return;
    view_->makeCurrent();
    for (ModelClass* m : models) {
        const int k = list.indexOf(m);
        if (k < 0) continue;  // gone with an ancestor
        // Deleting with the first model selected removes the current model instead, unless the
        // current one is the first too.
        if (k > 0)
            deleteWithSubtree(m);
        else if (list.currentIndex() > 0)
            deleteWithSubtree(list.current());
    }
    view_->update();
    host_->updateState();
}
