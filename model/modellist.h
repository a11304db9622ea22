// The ordered list of all models with the current index; index 0 is the root "Scene".
// The list alone owns and deletes models.
#pragma once

#include <QList>
#include <QObject>
#include <functional>

class ListCompiler;
class ModelClass;

// GUI thread only. Pointers it hands out stay valid until the model is removed or the list is
// deleted.
class ModelListClass : public QObject {
    Q_OBJECT
public:
    ModelListClass();
    ~ModelListClass() override;

    // Makes the list hold only a new root. For an empty list (the constructor calls it): models
    // already held are dropped without being deleted.
    void init();
    int count() const { return models.size(); }
    // Null outside 0..count()-1.
    ModelClass* at(int index) const;
    ModelClass* root() const { return at(0); }
    ModelClass* current() const { return at(currentIndex_); }
    int currentIndex() const { return currentIndex_; }
    // -1 when the model is not in the list.
    int indexOf(const ModelClass* model) const;
    // Takes ownership of `model` and puts it last, under `parent` (then hidden, as the new model
    // replaces it on screen) or under the root. It gets the list's compiler unless it has one.
    // Emits nothing: the caller refreshes the tree.
    void append(ModelClass* model, ModelClass* parent = nullptr);
    // An index outside the list is ignored; otherwise emits updateList.
    void setCurrent(int index);
    void setCurrent(ModelClass* model);
    // Deletes the model and its descendants; index 0 (the root) and indices outside are ignored.
    // The current index is only clamped to the shorter list, and nothing is emitted.
    void removeAt(int index);
    // Whether the model at `index`, or one of its ancestors, is selected in the tree that shows
    // this list; false while no tree is attached.
    bool isSelected(int index) const;

    // The compiler every model gets when it joins the list; not owned, it outlives the list's
    // models (the view that owns both deletes the models first).
    void setListCompiler(ListCompiler* compiler) { compiler_ = compiler; }
    ListCompiler* listCompiler() const { return compiler_; }

    // The tree that shows this list tells which models are selected in it (the Objects panel
    // attaches itself and detaches with an empty function).
    using SelectionTest = std::function<bool(const ModelClass* model)>;
    void setSelectionTest(SelectionTest test) { selectionTest_ = std::move(test); }
    bool hasSelectionTest() const { return bool(selectionTest_); }

public slots:
    // A member model's visibility changed: passes it on as _repaint.
    void repaint();

signals:
    // The current model changed.
    void updateList();
    // The view should redraw.
    void _repaint();

private:
    QList<ModelClass*> models;
    int currentIndex_ = 0;
    ListCompiler* compiler_ = nullptr;
    SelectionTest selectionTest_;
};
