/*
 * Keeps every model in a flat list whose index 0 is the root, while the parentModel and children
 * links form the tree. append links a new model under a parent or the root and gives it the list's
 * compiler. The destructor and removeAt delete models children first. Each member model's
 * changeVisible signal is passed on as _repaint.
 */
#include "model/modellist.h"

#include <QDebug>
#include <functional>

#include "model/modelclass.h"

namespace {
// Descendants first, so no model outlives a parent that points at it.
void collectPostOrder(ModelClass* m, QList<ModelClass*>& out) {
    for (ModelClass* c : m->children) collectPostOrder(c, out);
    out.append(m);
}
}  // namespace

ModelListClass::ModelListClass() { init(); }

// Walks the root's subtree first, then adds models the tree does not reach, so each model is
// deleted exactly once.
ModelListClass::~ModelListClass() {
    QList<ModelClass*> order;
    if (!models.isEmpty()) collectPostOrder(models.first(), order);
    for (ModelClass* m : models)
        if (!order.contains(m)) order.append(m);
    for (ModelClass* m : order) {
        // Unlinks the model from its parent and children before deleting it.
        if (m->parentModel) m->parentModel->children.removeAll(m);
        m->children.clear();
        m->parentModel = nullptr;
        delete m;
    }
}

void ModelListClass::init() {
    auto* root = new ModelClass;
    root->name = root->fileName = ModelClass::tr("Scene");
    models.clear();
    models.append(root);
    currentIndex_ = 0;
}

ModelClass* ModelListClass::at(int index) const {
    return index >= 0 && index < models.size() ? models[index] : nullptr;
}

int ModelListClass::indexOf(const ModelClass* model) const {
    return models.indexOf(const_cast<ModelClass*>(model));
}

void ModelListClass::append(ModelClass* model, ModelClass* parent) {
    models.append(model);
    if (!model->listCompiler()) model->setListCompiler(compiler_);
    connect(model, &ModelClass::changeVisible, this, &ModelListClass::repaint);
    if (parent) {
        model->setParentModel(parent);
        parent->setVisible(false);
    } else {
        model->setParentModel(root());
    }
    qDebug() << "ModelListClass::append";
}

void ModelListClass::setCurrent(int index) {
    if (index < 0 || index >= models.size()) return;
    currentIndex_ = index;
    emit updateList();
}

void ModelListClass::setCurrent(ModelClass* model) { setCurrent(indexOf(model)); }

void ModelListClass::removeAt(int index) {
    // The root at 0 is never removed.
    if (index <= 0 || index >= models.size()) return;
    // Descendants still in the list go first, so every model is deleted exactly once.
    QList<ModelClass*> order;
    collectPostOrder(models[index], order);
    for (ModelClass* m : order) {
        const int at = models.indexOf(m);
        // A model not in the list is skipped and not deleted here.
        if (at <= 0) continue;
        if (m->parentModel) m->parentModel->children.removeAll(m);
        m->parentModel = nullptr;
        m->children.clear();
        models.removeAt(at);
        delete m;
    }
    // Example: with 5 models and current 4, removing a leaf leaves 4 models, so current becomes 3.
    if (currentIndex_ > models.size() - 1) currentIndex_ = models.size() - 1;
    if (currentIndex_ < 0) currentIndex_ = 0;
}

bool ModelListClass::isSelected(int index) const {
    // Checks the model and then each ancestor in turn; without a selection test nothing counts as
    // selected.
    for (ModelClass* m = at(index); m; m = m->parentModel)
        if (selectionTest_ && selectionTest_(m)) return true;
    return false;
}

void ModelListClass::repaint() { emit _repaint(); }
