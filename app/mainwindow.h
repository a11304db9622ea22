// The main window: menus, tool bar and actions, the dock panels around the 3D view, the file
// commands and the settings file.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <array>
#include <functional>

#include "app/settings.h"
#include "app/windowstate.h"
#include "panels/panelhost.h"
#include "view/glwidget.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QMenu;
class QToolBar;
class ObjectsControl;

// The modal dialogs of the window. Tests replace them so that no dialog waits for a user.
struct ShellDialogs {
    enum class Kind { LoadError, Warning, Info, About };
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter)>
        openFileNames;
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter)>
        saveFileName;
    // A save dialog that also reports the filter chosen.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter, QString* selectedFilter)>
        saveImageName;
    // A Yes/No question, Yes the default: true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask;
    std::function<void(Kind kind, QWidget* parent, const QString& title, const QString& text)> show;

    static ShellDialogs standard();
};

// The sizes the central-area layout depends on.
struct CentralInput {
    int width, height;  // the main window
    int left, right;    // widest docked panel on each side
    int top, bottom;    // tallest docked panel above and below
    int statusBar, toolBar, menuBar;
};
QRect centralRect(const CentralInput& in);

// Splits panels of the given heights, stacked in order, into as few columns as fit the height
// available: each column lists its panels' indices, in order. A panel taller than the space
// alone still gets a column of its own.
QList<QList<int>> packDockColumns(const QList<int>& heights, int available, int separator);

class Polyvane : public QMainWindow, public ViewHost, public PanelHost {
    Q_OBJECT
public:
    static constexpr int MaxRecentFiles = 10;

    explicit Polyvane(const QString& settingsPath = defaultSettingsPath(), QWidget* parent = nullptr);
    ~Polyvane() override;

    void setDialogs(const ShellDialogs& dialogs) { dialogs_ = dialogs; }
    GLWidget* view() const { return view_; }
    QAction* action(ActionId id) const { return actions_[id]; }
    QMenu* saveAsMenu() const { return menuSaveAs_; }
    QMenu* recentFilesMenu() const { return menuRecentFiles_; }
    QMenu* panelsMenu() const { return menuPanels_; }
    QAction* recentFileAction(int i) const { return recentFileActions_[i]; }
    ObjectsControl* objectsControl() const;
    const QString& settingsPath() const { return settingsPath_; }

    // Settings file.
    void readSettings(bool offerReopen);
    void loadViewSettings(const SettingsRecord& record);
    void writeSettings();
    SettingsRecord currentSettings() const;

    // File commands.
    bool loadFile(const QString& path);
    void addRecentFile(const QString& path);
    void updateRecentFileActions();
    void offerReopen();

    // Window state and panels.
    void setButtonsAndPanelsState();
    WindowStateInput windowStateInput() const;
    void applyWindowState(const WindowState& state);
    void layoutCentralArea();
    // Puts the panels of a side into more columns when they do not fit the window's height, and
    // back into one when they do again.
    void arrangeDockColumns();
    bool dockArrangementPending() const { return arrangePending_; }

    QString lastFile;
    QString lastFolder;
    QString pendingRecentFile;
    QStringList recentFiles;

    // PanelHost; createPanel, removePanel and updateState serve the view as well.
    QDockWidget* panel(PanelKind kind) const override { return panels_[int(kind)]; }
    QDockWidget* createPanel(PanelKind kind) override;
    void removePanel(PanelKind kind) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    QString statusText() const override;
    void setStatusText(const QString& text) override;

    // ViewHost.
    bool hasPanel(PanelKind kind) const override { return panel(kind) != nullptr; }
    void selectInTree(ModelClass* model) override;
    void deleteSelected() override;
    void updateState() override;
    int dockColumnWidth(bool left) const override;
    void panelChangeView(PanelKind kind) override;
    void reloadMaterialsPanel(bool redraw) override;
    void setPointPanel(double x, double y, double z) override;
    QString imageFileName(const QString& filter, QString* selectedFilter) override;
    void viewWarning(const QString& text) override;
    bool clipRectangleOn() const override;
    bool ijkPanelNumbers(int ijk[3]) const override;
    void ijkPanelRedrawEdges() override;
    void intersectionReread() override;
    void clipPlaneMoved(const double point[3], const double normal[3]) override;
    int opacityPanelValue() const override;

public slots:
    void resizeSlot();
    void about();
    void preferences();
    void model_info();
    void openFile();
    // Opens each file in order as File > Open does (dropped files and folders come here).
    void openFiles(const QStringList& paths);
    void saveAsMESH();
    void saveAsOFF();
    void saveAsVTK();
    void saveAsOBJ();
    void saveAsPLY();
    void saveAsDAT();
    void saveAsStarCD();
    void saveAsBinarySTL();
    void saveAsTextSTL();
    void saveAs(QString format, bool isBinary = false);
    void refreshFile();
    void clearRecentFileList();
    void openRecentFile();
    void closeFile();
    void changeShowFullScreen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void connectActions();
    void createRecentFileActions();
    void showStatus(const QString& text);
    void clearStatus();
    void fitViewToCentralWidget();
    bool arrangeDockArea(Qt::DockWidgetArea area);  // true when it moved panels
    int dockAreaWidth(Qt::DockWidgetArea area) const;

    QString settingsPath_;
    ShellDialogs dialogs_;
    ActionArray<QAction*> actions_;
    std::array<QDockWidget*, PanelKindCount> panels_{};
    std::array<QAction*, MaxRecentFiles> recentFileActions_{};
    QActionGroup* facesGroup_ = nullptr;
    QWidget* centralWidget_ = nullptr;
    QWidget* viewWidget_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* menuFile_ = nullptr;
    QMenu* menuSaveAs_ = nullptr;
    QMenu* menuRecentFiles_ = nullptr;
    QMenu* menuView_ = nullptr;
    QMenu* menuOperations_ = nullptr;
    QMenu* menuOptions_ = nullptr;
    QMenu* menuPanels_ = nullptr;
    QMenu* menuHelp_ = nullptr;
    QMenu* menuLight_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    GLWidget* view_ = nullptr;
    // The columns last given to the left and right panels; empty while each side is one column.
    std::array<QList<QList<QPointer<QDockWidget>>>, 2> dockColumns_;
    bool arrangePending_ = false;
    bool arranging_ = false;
};

// Registers the compiled-in icons and translation (the library is static).
void initPolyvaneResources();
// Starts reading path on a worker thread, with the view configuration of the settings file;
// the window's first load of path takes the result.
void prefetchModel(const QString& settingsPath, const QString& path);
