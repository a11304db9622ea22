/*
 * Keeps the view's light sources in a list and, when a menu is set, one checkable action per
 * source in an exclusive group. addLight and createPresets fill the list. A triggered action runs
 * switchLight, which copies the checked states into the sources' flags and emits changedLights.
 * apply then loads every source into GL. setMenu has to come before the sources are added for them
 * to get actions.
 */
#include "view/light.h"

#include <GL/gl.h>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

Light::Light(QObject* parent) : QObject(parent) {}

Light::~Light() = default;

int Light::addLight(const QString& name, const float position[4], const float ambient[4],
                    const float diffuse[4], const float specular[4], bool enabled) {
    // Finds the smallest id no source has. The loop breaks before the increment once an id is
    // free, so with ids 0, 1 and 3 taken it returns 2.
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const LightSource& s : sources_)
            if (s.id == id) taken = true;
        if (!taken) break;
    }
    LightSource s;
    s.id = id;
    std::copy(position, position + 4, s.position);
    std::copy(ambient, ambient + 4, s.ambient);
    std::copy(diffuse, diffuse + 4, s.diffuse);
    std::copy(specular, specular + 4, s.specular);
    s.enabled = enabled;
    s.name = name;
    if (menu_) {
        if (!group_) {
            group_ = new QActionGroup(this);
            group_->setExclusive(true);
        }
        // The "MainWindow" context matches the QT_TRANSLATE_NOOP marks in createPresets, while the
        // stored name stays untranslated.
        s.action = new QAction(QCoreApplication::translate("MainWindow", name.toUtf8().constData()), this);
        s.action->setCheckable(true);
        s.action->setChecked(enabled);
        group_->addAction(s.action);
        menu_->addAction(s.action);
        connect(s.action, &QAction::triggered, this, &Light::switchLight);
    }
    sources_.append(s);
    return id;
}

void Light::createPresets() {
    // Monochrome is mostly ambient light with little diffuse, so its faces show nearly flat
    // shades.
    const float grey9[4] = {0.9f, 0.9f, 0.9f, 1}, grey1[4] = {0.1f, 0.1f, 0.1f, 1};
    const float white[4] = {1, 1, 1, 1}, grey4[4] = {0.4f, 0.4f, 0.4f, 1};
    const float grey7[4] = {0.7f, 0.7f, 0.7f, 1};
    const float front[4] = {0, 0, 1, 0}, top[4] = {0, 1, 0, 0}, topRight[4] = {1, 1, 3, 0};
    addLight(QString::fromLatin1(QT_TRANSLATE_NOOP("MainWindow", "Monochrome")), front, grey9, grey1, white,
             false);
    addLight(QString::fromLatin1(QT_TRANSLATE_NOOP("MainWindow", "Front")), front, grey4, grey7, grey9, true);
    addLight(QString::fromLatin1(QT_TRANSLATE_NOOP("MainWindow", "Top")), top, grey4, grey7, grey9, false);
    addLight(QString::fromLatin1(QT_TRANSLATE_NOOP("MainWindow", "TopRight")), topRight, grey4, grey7, grey9,
             false);
}

void Light::apply() const {
    for (const LightSource& s : sources_) {
        const GLenum l = GLenum(GL_LIGHT0 + s.id);
        glLightfv(l, GL_POSITION, s.position);
        glLightfv(l, GL_AMBIENT, s.ambient);
        glLightfv(l, GL_DIFFUSE, s.diffuse);
        glLightfv(l, GL_SPECULAR, s.specular);
        if (s.enabled)
            glEnable(l);
        else
            glDisable(l);
    }
}

void Light::switchLight() {
    // Only the flags change here; the frame loads them into GL with a current context.
    for (LightSource& s : sources_)
        if (s.action) s.enabled = s.action->isChecked();
    emit changedLights();
}
