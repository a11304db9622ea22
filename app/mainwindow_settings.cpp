// The main window's side of the settings file: what it gives to the file and takes from it.
#include <QAction>

#include "app/mainwindow.h"
#include "app/settings.h"

// readSettings starts from this snapshot. Readable rows are then all overwritten from the file or
// their defaults, so only the write-only rows keep these values.
SettingsRecord Polyvane::currentSettings() const {
    SettingsRecord r;
    ShellSettings& s = r.shell;
    s.maximized = isMaximized();
    s.fullScreen = isFullScreen();
    s.positionX = pos().x();
    s.positionY = pos().y();
    s.width = width();
    s.height = height();
    s.lastFolder = lastFolder;
    s.lastFile = lastFile;
    s.recentFiles = recentFiles;
    // A large model that started without dots does not turn the user's preference off.
    s.viewPoint = actions_[ActionId::ViewPoint]->isChecked() || view()->verticesHeldBack();
    // If both edge actions are checked, contour wins: 1 means contour, 2 surface, 0 neither.
    s.edgesViewMode = actions_[ActionId::ViewContourEdges]->isChecked()   ? 1
                      : actions_[ActionId::ViewSurfaceEdges]->isChecked() ? 2
                                                                          : 0;
    s.axes = actions_[ActionId::ShowAxes]->isChecked();
    s.viewTransparent = actions_[ActionId::ViewTransparent]->isChecked();
    s.showIn3D = actions_[ActionId::ShowIn3D]->isChecked();
    s.showAxes = view_->showAxes();
    r.config = view_->config();
    return r;
}

// When the file cannot be read, the window is left unchanged. Maximized is tested before full
// screen, and position and size are used only when neither flag is set.
void Polyvane::readSettings(bool offerReopenFile) {
    showStatus(tr("Load settings"));
    SettingsRecord r = currentSettings();
    if (!readSettingsFile(settingsPath_, r)) {
        clearStatus();
        return;
    }
    const ShellSettings& s = r.shell;
    if (s.maximized) {
        showMaximized();
    } else if (s.fullScreen) {
        showFullScreen();
    } else {
        move(s.positionX, s.positionY);
        resize(s.width, s.height);
    }
    lastFolder = s.lastFolder;
    lastFile = s.lastFile;
    recentFiles = s.recentFiles;
    // The recent-file actions are rebuilt only after the list is replaced, so they show the file's
    // list.
    updateRecentFileActions();
    loadViewSettings(r);
    clearStatus();
    if (offerReopenFile) offerReopen();
}

// The config is assigned before applyViewConfig, and the action and panel states are recomputed
// last, against the new view settings.
void Polyvane::loadViewSettings(const SettingsRecord& r) {
    const ShellSettings& s = r.shell;
    actions_[ActionId::ViewPoint]->setChecked(s.viewPoint);
    actions_[ActionId::ViewContourEdges]->setChecked(s.edgesViewMode == 1);
    actions_[ActionId::ViewSurfaceEdges]->setChecked(s.edgesViewMode == 2);
    // Only the low byte is kept: a stored 257 becomes 1.
    view_->setShowAxes(static_cast<unsigned char>(s.showAxes & 0xFF));
    view_->config() = r.config;
    view_->applyViewConfig();
    setButtonsAndPanelsState();
}

void Polyvane::writeSettings() {
    showStatus(tr("Saving settings"));
    SettingsRecord r = currentSettings();
    // The result of the write is not checked, so a failed save only leaves the library's warning.
    writeSettingsFile(settingsPath_, r);
    clearStatus();
}
