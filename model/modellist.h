// The ordered list of all models with the current index; index 0 is the root "Scene".
// The list alone owns and deletes models.
#pragma once

#include <QList>
#include <QObject>
#include <functional>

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
    bool isSelected(int index) const;

    // Set by the Objects panel: whether a tree item is selected in its tree.
    static std::function<bool(void* item)> treeItemSelected;

public slots:
    void repaint();

signals:
    void updateList();
    void _repaint();

private:
    QList<ModelClass*> models;
    int currentIndex_ = 0;
};
