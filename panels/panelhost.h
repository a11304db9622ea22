// What a dock panel may ask of the window that holds it. The main window implements it; a test
// passes its own, so a panel can be built and driven without a main window.
#pragma once

#include "view/panelkind.h"

class QDockWidget;
class QString;
class QWidget;

class PanelHost {
public:
    virtual ~PanelHost() = default;
    // The host's current panel of `kind`, or null. The host owns it.
    virtual QDockWidget* panel(PanelKind kind) const = 0;
    // Replaces any panel of `kind` by a fresh one and returns it; null for a kind the host does
    // not build.
    virtual QDockWidget* createPanel(PanelKind kind) = 0;
    virtual void removePanel(PanelKind kind) = 0;
    // Enables and checks the actions and creates or removes panels for the current model.
    virtual void updateState() = 0;
    // A warning box over `parent` (text shown as plain text); returns once the user closed it.
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    // The status bar's text; long operations set theirs and put the previous one back.
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;
};
