// The light sources of the view: fixed relative to the viewer, one preset on at a time through
// an exclusive group of checkable actions in the "Light" menu.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

// One GL light. Colours are RGBA in 0..1. The position is homogeneous in eye coordinates
// (apply loads it under an identity modelview): w = 0 makes a direction towards the light,
// as all presets are.
struct LightSource {
    int id = 0;  // GL_LIGHT0 + id
    float position[4] = {0, 0, 1, 0};
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    bool enabled = false;
    // Untranslated; the action shows it translated.
    QString name;
    // Owned by the Light; null when the source was added before a menu was set.
    QAction* action = nullptr;
};

// Owns its sources, their actions and the action group; the menu is the main window's. GUI
// thread only.
class Light : public QObject {
    Q_OBJECT
public:
    explicit Light(QObject* parent = nullptr);
    ~Light() override;

    // The menu that receives the actions; set by the main window before the first frame.
    void setMenu(QMenu* menu) { menu_ = menu; }
    QMenu* menu() const { return menu_; }

    // Adds a source with the smallest free id and returns that id.
    // The arrays are copied. With a menu set, a checkable action joins the group and the menu,
    // checked when `enabled`. Ids are not checked against the GL limit of 8 lights: the four
    // presets are all the view adds.
    int addLight(const QString& name, const float position[4], const float ambient[4], const float diffuse[4],
                 const float specular[4], bool enabled);
    // The four built-in presets; "Front" is on. Needs the menu for the actions.
    // "Monochrome", "Front", "Top", "TopRight", in that order. Call once: a second call adds
    // four more sources.
    void createPresets();
    // Loads every source into GL (current context, identity modelview).
    // Enables the sources marked on and disables the others.
    void apply() const;

    // Added sources in order; a reference dies when a source is added.
    const QList<LightSource>& sources() const { return sources_; }
    // Null until the first source is added with a menu set.
    QActionGroup* group() const { return group_; }

public slots:
    // Takes the on/off flags from the actions' checked states and signals the change; GL is
    // left to the next frame's apply, as there may be no current context here.
    void switchLight();

signals:
    // The sources' flags changed: the view redraws.
    void changedLights();

private:
    QList<LightSource> sources_;
    QMenu* menu_ = nullptr;
    QActionGroup* group_ = nullptr;
};
