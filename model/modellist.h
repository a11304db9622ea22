// The ordered list of all models with the current index; index 0 is the root "Scene".
// The list alone owns and deletes models.
#pragma once

#include <QList>
#include <QObject>
#include <functional>

class ListCompiler;
class ModelClass;

class ModelListClass : public QObject {
    Q_OBJECT
public:
    ModelListClass();
    ~ModelListClass() override;

    void init();
    int count() const { return models.size(); }
    ModelClass* at(int index) const;
    ModelClass* root() const { return at(0); }
    ModelClass* current() const { return at(currentIndex_); }
    int currentIndex() const { return currentIndex_; }
    int indexOf(const ModelClass* model) const;
    void append(ModelClass* model, ModelClass* parent = nullptr);
    void setCurrent(int index);
    void setCurrent(ModelClass* model);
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
    void repaint();

signals:
    void updateList();
    void _repaint();

private:
    QList<ModelClass*> models;
    int currentIndex_ = 0;
    ListCompiler* compiler_ = nullptr;
    SelectionTest selectionTest_;
};
