// The light sources of the view: fixed relative to the viewer, one preset on at a time through
// an exclusive group of checkable actions in the "Light" menu.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

struct LightSource {
    int id = 0;  // GL_LIGHT0 + id
    float position[4] = {0, 0, 1, 0};
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    bool enabled = false;
    QString name;
    QAction* action = nullptr;
};

class Light : public QObject {
    Q_OBJECT
public:
    explicit Light(QObject* parent = nullptr);
    ~Light() override;

    // The menu that receives the actions; set by the main window before the first frame.
    void setMenu(QMenu* menu) { menu_ = menu; }
    QMenu* menu() const { return menu_; }

    // Adds a source with the smallest free id and returns that id.
    int addLight(const QString& name, const float position[4], const float ambient[4], const float diffuse[4],
                 const float specular[4], bool enabled);
    // The four built-in presets; "Front" is on. Needs the menu for the actions.
    void createPresets();
    // Loads every source into GL (current context, identity modelview).
    void apply() const;

    const QList<LightSource>& sources() const { return sources_; }
    QActionGroup* group() const { return group_; }

public slots:
    void switchLight();

signals:
    void changedLights();

private:
    QList<LightSource> sources_;
    QMenu* menu_ = nullptr;
    QActionGroup* group_ = nullptr;
};
