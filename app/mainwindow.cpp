/*
 * Builds the main Polyvane window and keeps its central area and docked panels laid out. Actions
 * are made from the kActions table, one row per ActionId, then placed in menus and the toolbar and
 * connected either to the window's own commands or to the GLWidget view. The central widget's
 * geometry is worked out by hand from the bars and the docked panels on each side, and the view is
 * resized to fill it. Panels docked left or right are repacked into columns whenever they no
 * longer fit one column. That repacking runs later, through a queued call, and layoutCentralArea
 * and arrangeDockColumns call each other under the arrangePending_ and arranging_ flags.
 * ShellDialogs::standard supplies the real Qt dialogs behind every prompt.
 */
#include "app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <iterator>

#include "app/configdialog.h"
#include "panels/derivedpanels.h"
#include "panels/objectscontrol.h"

// Registers the two compiled-in resource files. main calls this before loading ":/ru_translate"
// and before any icon is read.
void initPolyvaneResources() {
    Q_INIT_RESOURCE(polyvane);
    Q_INIT_RESOURCE(polyvane_translations);
}

namespace {

// Chooses either one of Qt's standard key bindings or, for Text, a key sequence parsed from the
// row's keyText.
enum class Key { None, Open, Refresh, Delete, Print, Quit, SaveAs, Back, Text };

// One menu or toolbar action: its Qt object name, untranslated text, icon, shortcut and whether it
// toggles.
struct ActionSpec {
    ActionId id;  // the row's own id, so a row out of order fails to compile
    const char* objectName;
    const char* text;
    const char* icon;  // resource name, empty for none
    Key key;
    const char* keyText;  // for Key::Text
    bool checkable;
};

// One row per ActionId, in the same order.
constexpr ActionSpec kActions[] = {
    {ActionId::Open, "actionOpen", QT_TRANSLATE_NOOP("MainWindow", "&Open..."), ":/open", Key::Open, "",
     false},
    {ActionId::Refresh, "actionRefresh", QT_TRANSLATE_NOOP("MainWindow", "&Refresh"), ":/refresh",
     Key::Refresh, "", false},
    {ActionId::Remove, "actionRemove", QT_TRANSLATE_NOOP("MainWindow", "&Close"), ":/delete", Key::Delete, "",
     false},
    {ActionId::Print, "actionPrint", QT_TRANSLATE_NOOP("MainWindow", "Print"), ":/print", Key::Print, "",
     false},
    {ActionId::ClearRecentFiles, "actionClearRecentFiles", QT_TRANSLATE_NOOP("MainWindow", "Clear list"), "",
     Key::None, "", false},
    {ActionId::Close, "actionClose", QT_TRANSLATE_NOOP("MainWindow", "&Exit"), ":/ac_exit", Key::Quit, "",
     false},
    {ActionId::SaveAsMESH, "actionSaveAsMESH", QT_TRANSLATE_NOOP("MainWindow", "Save As .MESH..."), ":/save",
     Key::SaveAs, "", false},
    {ActionId::SaveAsOFF, "actionSaveAsOFF", QT_TRANSLATE_NOOP("MainWindow", "Save As .OFF..."), ":/save",
     Key::None, "", false},
    {ActionId::SaveAsVTK, "actionSaveAsVTK", QT_TRANSLATE_NOOP("MainWindow", "Save As .VTK..."), ":/save",
     Key::None, "", false},
    {ActionId::SaveAsOBJ, "actionSaveAsOBJ", QT_TRANSLATE_NOOP("MainWindow", "Save As .OBJ..."), ":/save",
     Key::None, "", false},
    {ActionId::SaveAsPLY, "actionSaveAsPLY", QT_TRANSLATE_NOOP("MainWindow", "Save As .PLY..."), ":/save",
     Key::None, "", false},
    {ActionId::SaveAsDAT, "actionSaveAsDAT", QT_TRANSLATE_NOOP("MainWindow", "Save As .DAT..."), ":/save",
     Key::None, "", false},
    {ActionId::SaveAsBinarySTL, "actionSaveAsBinarySTL",
     QT_TRANSLATE_NOOP("MainWindow", "Save As binary .STL..."), ":/save", Key::None, "", false},
    {ActionId::SaveAsTextSTL, "actionSaveAsTextSTL", QT_TRANSLATE_NOOP("MainWindow", "Save As text .STL..."),
     ":/save", Key::None, "", false},
    {ActionId::SaveAsStarCD, "actionSaveAsStarCD", QT_TRANSLATE_NOOP("MainWindow", "Save As Star CD..."),
     ":/save", Key::None, "", false},
    {ActionId::SaveAsImage, "actionSaveAsImage", QT_TRANSLATE_NOOP("MainWindow", "Save As Image"), ":/save",
     Key::None, "", false},
    {ActionId::ModelInfo, "actionModelInfo", QT_TRANSLATE_NOOP("MainWindow", "Model &Info"), "", Key::None,
     "", false},
    {ActionId::Preferences, "actionPreferences", QT_TRANSLATE_NOOP("MainWindow", "&Preferences"), "",
     Key::None, "", false},
    {ActionId::About, "actionAbout", QT_TRANSLATE_NOOP("MainWindow", "&About"), "", Key::None, "", false},
    {ActionId::StartPosition, "actionStartPosition", QT_TRANSLATE_NOOP("MainWindow", "Start Position"),
     ":/startposition", Key::Back, "", false},
    // Start Position keeps the Back key: Qt triggers neither action of an ambiguous shortcut.
    {ActionId::Rescale, "actionRescale", QT_TRANSLATE_NOOP("MainWindow", "Rescale to screen"), ":/rescale",
     Key::None, "", false},
    {ActionId::ViewPoint, "actionViewPoint", QT_TRANSLATE_NOOP("MainWindow", "View &Vertices"),
     ":/view_points", Key::Text, "P", true},
    {ActionId::ViewContourEdges, "actionViewContourEdges",
     QT_TRANSLATE_NOOP("MainWindow", "View contour edges"), ":/view_contour_edges", Key::None, "", true},
    {ActionId::ViewSurfaceEdges, "actionViewSurfaceEdges",
     QT_TRANSLATE_NOOP("MainWindow", "View surface edges"), ":/view_surface_edges", Key::Text, "E", true},
    {ActionId::ViewFacesNormal, "actionViewFacesNormal", QT_TRANSLATE_NOOP("MainWindow", "Vie&w Faces"),
     ":/view_faces_normal", Key::Text, "F", true},
    {ActionId::ViewFacesSurface, "actionViewFacesSurface", QT_TRANSLATE_NOOP("MainWindow", "View &Surface"),
     ":/view_faces_surface", Key::Text, "S", true},
    {ActionId::ViewFacesHidden, "actionViewFacesHidden",
     QT_TRANSLATE_NOOP("MainWindow", "Black-and-&white mode"), ":/view_faces_hidden", Key::Text, "H", true},
    {ActionId::ViewFacesMaterial, "actionViewFacesMaterial", QT_TRANSLATE_NOOP("MainWindow", "&Material"),
     ":/view_faces_material", Key::Text, "M", true},
    {ActionId::ViewFacesFunction, "actionViewFacesFunction", QT_TRANSLATE_NOOP("MainWindow", "&Functions"),
     ":/view_faces_function", Key::Text, "U", true},
    {ActionId::ViewIsoIntersect, "actionViewIsoIntersect",
     QT_TRANSLATE_NOOP("MainWindow", "View Isosurfaces"), ":/view_iso", Key::Text, "I", true},
    // Functions keeps U.
    {ActionId::ViewCubeIntersect, "actionViewCubeIntersect",
     QT_TRANSLATE_NOOP("MainWindow", "View Intersect"), ":/view_intersect", Key::None, "", true},
    {ActionId::ViewColorLines, "actionViewColorLines", QT_TRANSLATE_NOOP("MainWindow", "View Color Lines"),
     ":/view_color_lines", Key::Text, "L", true},
    {ActionId::ViewTransparent, "actionViewTransparent", QT_TRANSLATE_NOOP("MainWindow", "&Transparent Mode"),
     ":/view_transparent", Key::Text, "T", true},
    {ActionId::ShowAxes, "actionShowAxes", QT_TRANSLATE_NOOP("MainWindow", "Show Axes"), ":/show_axes",
     Key::Text, "X", true},
    {ActionId::ViewBoundingBox, "actionViewBoundingBox", QT_TRANSLATE_NOOP("MainWindow", "View &BoundingBox"),
     ":/boundarybox", Key::None, "", true},
    {ActionId::ViewInnerEdges, "actionViewInnerEdges", QT_TRANSLATE_NOOP("MainWindow", "View Inner Edges"),
     "", Key::None, "", true},
    {ActionId::MoveCenter, "actionMoveCenter", QT_TRANSLATE_NOOP("MainWindow", "Move Center"),
     ":/move_center", Key::Text, "C", false},
    {ActionId::RotateX, "actionRotateX", QT_TRANSLATE_NOOP("MainWindow", "Rotate to X"), ":/rotateX",
     Key::None, "", false},
    {ActionId::RotateY, "actionRotateY", QT_TRANSLATE_NOOP("MainWindow", "Rotate to Y"), ":/rotateY",
     Key::None, "", false},
    {ActionId::RotateZ, "actionRotateZ", QT_TRANSLATE_NOOP("MainWindow", "Rotate to Z"), ":/rotateZ",
     Key::None, "", false},
    {ActionId::ShowIn3D, "actionShowIn3D", QT_TRANSLATE_NOOP("MainWindow", "Show in 3D-Stereo"),
     ":/3d_stereo", Key::Text, "D", true},
    {ActionId::ShowFullScreen, "actionShowFullScreen", QT_TRANSLATE_NOOP("MainWindow", "Show in FullScreen"),
     ":/fullscreen", Key::Text, "F12", true},
    {ActionId::Ruler, "actionRuler", QT_TRANSLATE_NOOP("MainWindow", "Show Ruler"), ":/ruler", Key::None, "",
     true},
    {ActionId::MassSelect, "actionMassSelect", QT_TRANSLATE_NOOP("MainWindow", "Mass Select"), ":/select",
     Key::None, "", true},
    {ActionId::MassSelectCheck, "actionMassSelectCheck", QT_TRANSLATE_NOOP("MainWindow", "Multi select"),
     ":/massc", Key::None, "", true},
    {ActionId::MassSelectClean, "actionMassSelectClean", QT_TRANSLATE_NOOP("MainWindow", "Clear selection"),
     ":/clean", Key::None, "", false},
    {ActionId::EditSelectMaterial, "actionEditSelectMaterial",
     QT_TRANSLATE_NOOP("MainWindow", "Edit selection"), ":/editMat", Key::None, "", false},
    {ActionId::Splice, "actionSplice", QT_TRANSLATE_NOOP("MainWindow", "Splice vertices"), ":/splice",
     Key::None, "", false},
    {ActionId::FMZCM, "actionFMZCM", QT_TRANSLATE_NOOP("MainWindow", "Fill material zeros"), ":/fmz",
     Key::None, "", false},
    {ActionId::EditPoint, "actionEditPoint", QT_TRANSLATE_NOOP("MainWindow", "Edit Point"), ":/edit",
     Key::None, "", false},
    {ActionId::FindBorderEdges, "actionFindBorderEdges", QT_TRANSLATE_NOOP("MainWindow", "Find border Edges"),
     "", Key::None, "", false},
    {ActionId::FindBorderMaterialEdges, "actionFindBorderMaterialEdges",
     QT_TRANSLATE_NOOP("MainWindow", "Find border material Edges"), "", Key::None, "", false},
    {ActionId::MoveAllToSelect, "actionMoveAllToSelect",
     QT_TRANSLATE_NOOP("MainWindow", "Centering all models by selected point"), "", Key::None, "", false},
    {ActionId::TransformAllAsActive, "actionTransformAllAsActive",
     QT_TRANSLATE_NOOP("MainWindow", "Transform all models as active model"), "", Key::None, "", false},
};

// A compile-time check that the table has exactly ActionId::Count rows and that row i carries
// ActionId(i).
constexpr bool rowsFollowActionIds() {
    if (std::size(kActions) != std::size_t(ActionId::Count)) return false;
    for (std::size_t i = 0; i < std::size(kActions); ++i)
        if (kActions[i].id != ActionId(i)) return false;
    return true;
}
static_assert(rowsFollowActionIds(), "kActions needs one row per ActionId, in the enum's order");

// Standard keys resolve to whatever the platform binds. Text parses strings such as "P" or "F12".
// The final return is reached only by a value that is none of the listed cases.
QKeySequence shortcutOf(const ActionSpec& spec) {
    switch (spec.key) {
        case Key::None:
            return QKeySequence();
        case Key::Open:
            return QKeySequence(QKeySequence::Open);
        case Key::Refresh:
            return QKeySequence(QKeySequence::Refresh);
        case Key::Delete:
            return QKeySequence(QKeySequence::Delete);
        case Key::Print:
            return QKeySequence(QKeySequence::Print);
        case Key::Quit:
            return QKeySequence(QKeySequence::Quit);
        case Key::SaveAs:
            return QKeySequence(QKeySequence::SaveAs);
        case Key::Back:
            return QKeySequence(QKeySequence::Back);
        case Key::Text:
            return QKeySequence(QString::fromLatin1(spec.keyText));
    }
    return QKeySequence();
}

// Uses the "MainWindow" context, the same one kActions' QT_TRANSLATE_NOOP marks, so the translator
// finds those strings.
QString formText(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// A null entry stands for a separator.
void fill(QWidget* target, std::initializer_list<QAction*> entries) {
    // A null entry adds a separator to a menu or toolbar and is ignored for any other widget.
    // Other entries are added in the given order.
    for (QAction* a : entries) {
        if (a)
            target->addAction(a);
        else if (auto* menu = qobject_cast<QMenu*>(target))
            menu->addSeparator();
        else if (auto* bar = qobject_cast<QToolBar*>(target))
            bar->addSeparator();
    }
}

}  // namespace

// The view starts below the menu and tool bars and between the side docks, with its height reduced
// by both bars, the status bar and the top and bottom docks. For example, a 640×480 window with a
// 100-pixel left dock, menu 20, toolbar 30, status 20 and no top or bottom docks gives the rect
// (100, 50, 540, 410).
QRect centralRect(const CentralInput& in) {
    const int top = in.menuBar + in.toolBar;
    const int w = in.width - in.left - in.right;
    const int h = in.height - in.top - in.bottom - in.statusBar - in.menuBar - in.toolBar;
    // The view needs a drawable area even when the docks take the whole window.
    return QRect(in.left, top, std::max(w, 1), std::max(h, 1));
}

// Greedily packs the heights in order, starting a new column whenever the next panel plus a
// separator would overflow the available height. For example, heights [200, 150, 300] with 400
// available and a separator of 5 give [[0, 1], [2]]. A panel taller than the space still gets a
// column of its own, and an empty list gives no columns.
QList<QList<int>> packDockColumns(const QList<int>& heights, int available, int separator) {
    QList<QList<int>> columns;
    int used = 0;
    for (int i = 0; i < heights.size(); ++i) {
        if (!columns.isEmpty() && used + separator + heights[i] <= available) {
            columns.last().append(i);
            used += separator + heights[i];
        } else {
            columns.append({i});
            used = heights[i];
        }
    }
    return columns;
}

ShellDialogs ShellDialogs::standard() {
    ShellDialogs d;
    d.openFileNames = [](QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    };
    d.saveFileName = [](QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    };
    d.saveImageName = [](QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, QString* selectedFilter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter);
    };
    d.ask = [](QWidget* parent, const QString& title, const QString& text) {
        // Plain text keeps paths and file names from being read as markup. Enter answers Yes and
        // Escape answers No.
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    // LoadError, Warning and Info show plain text. About uses QMessageBox::about, which accepts
    // the <b> and <br/> that about() puts in its text.
    d.show = [](Kind kind, QWidget* parent, const QString& title, const QString& text) {
        switch (kind) {
            case Kind::LoadError: {
                QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
                box.setTextFormat(Qt::PlainText);
                box.exec();
                break;
            }
            case Kind::Warning: {
                QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
                box.setTextFormat(Qt::PlainText);
                box.exec();
                break;
            }
            case Kind::Info: {
                // The report holds file and function names, so it is never read as markup.
                QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
                box.setTextFormat(Qt::PlainText);
                const QIcon icon = QApplication::windowIcon();
                if (!icon.isNull()) box.setIconPixmap(icon.pixmap(64, 64));
                box.exec();
                break;
            }
            case Kind::About:
                QMessageBox::about(parent, title, text);
                break;
        }
    };
    return d;
}

// The order matters. setupUi creates view_ and menuLight_ before the view's lights get the menu,
// the recent-file actions need menuRecentFiles_ and the Clear action, and the Objects panel must
// exist before setButtonsAndPanelsState runs.
Polyvane::Polyvane(const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent), settingsPath_(settingsPath), dialogs_(ShellDialogs::standard()) {
    lastFolder = QDir::currentPath();
    setupUi();
    view_->light().setMenu(menuLight_);
    createRecentFileActions();
    createPanel(PanelKind::Objects);
    setButtonsAndPanelsState();
}

Polyvane::~Polyvane() {
    // The panels go before the view: the Objects panel hands the models' tree items back.
    for (QDockWidget*& dock : panels_) {
        if (!dock) continue;
        // Cuts the dock's connections to this window first, so nothing the dock emits while it is
        // deleted reaches a window that is itself being destroyed.
        disconnect(dock, nullptr, this, nullptr);
        delete dock;
        dock = nullptr;
    }
    // Its actions belong to the view's lights; the menu only shows them.
    delete menuLight_;
}

// Relies on the Objects slot of panels_ holding an ObjectsControl, which the constructor creates.
ObjectsControl* Polyvane::objectsControl() const {
    return static_cast<ObjectsControl*>(panels_[int(PanelKind::Objects)]);
}

void Polyvane::setupUi() {
    setObjectName(QStringLiteral("MainWindow"));
    // The window opens at 640×480, which is also its minimum size.
    move(50, 50);
    resize(640, 480);
    setMinimumSize(640, 480);

    centralWidget_ = new QWidget(this);
    centralWidget_->setObjectName(QStringLiteral("centralwidget"));
    viewWidget_ = new QWidget(centralWidget_);
    viewWidget_->setObjectName(QStringLiteral("viewwidget"));
    setCentralWidget(centralWidget_);
    // Lets eventFilter follow the central widget's resizes by the main window's own layout.
    centralWidget_->installEventFilter(this);

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menubar"));
    setMenuBar(bar);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(status);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    // Actions are stored by their row's ActionId and get their text later, in retranslateUi.
    for (const ActionSpec& spec : kActions) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(spec.objectName));
        a->setCheckable(spec.checkable);
        // An empty icon string means no icon.
        if (*spec.icon) a->setIcon(QIcon(QLatin1String(spec.icon)));
        a->setShortcut(shortcutOf(spec));
        actions_[spec.id] = a;
    }
    // The six face modes are mutually exclusive: checking one unchecks the others.
    facesGroup_ = new QActionGroup(this);
    facesGroup_->setExclusive(true);
    for (ActionId id : {ActionId::ViewFacesNormal, ActionId::ViewFacesSurface, ActionId::ViewFacesHidden,
                        ActionId::ViewFacesMaterial, ActionId::ViewFacesFunction, ActionId::ViewIsoIntersect})
        facesGroup_->addAction(actions_[id]);

    menuFile_ = new QMenu(bar);
    menuFile_->setObjectName(QStringLiteral("menuFile"));
    menuSaveAs_ = new QMenu(menuFile_);
    menuSaveAs_->setObjectName(QStringLiteral("menuSaveAs"));
    menuRecentFiles_ = new QMenu(menuFile_);
    menuRecentFiles_->setObjectName(QStringLiteral("menuRecentFiles"));
    menuRecentFiles_->setEnabled(false);
    menuView_ = new QMenu(bar);
    menuView_->setObjectName(QStringLiteral("menuView"));
    menuOperations_ = new QMenu(bar);
    menuOperations_->setObjectName(QStringLiteral("menuOperations"));
    menuOptions_ = new QMenu(bar);
    menuOptions_->setObjectName(QStringLiteral("menuOptions"));
    menuPanels_ = new QMenu(bar);
    menuPanels_->setObjectName(QStringLiteral("menuPanels"));
    menuHelp_ = new QMenu(bar);
    menuHelp_->setObjectName(QStringLiteral("menuHelp"));
    // The Light menu has no parent widget: the view fills it and the window deletes it.
    menuLight_ = new QMenu();
    menuLight_->setObjectName(QStringLiteral("menuLight"));

    for (QMenu* m : {menuFile_, menuView_, menuOperations_, menuOptions_, menuPanels_, menuHelp_})
        bar->addAction(m->menuAction());

    const auto& a = actions_;
    // Null entries become separators, so the Save As submenu opens with one and keeps Save As
    // Image apart from the model formats.
    fill(menuFile_, {a[ActionId::Open], a[ActionId::Refresh], nullptr, menuSaveAs_->menuAction(), nullptr,
                     a[ActionId::Remove], nullptr, a[ActionId::Print], nullptr,
                     menuRecentFiles_->menuAction(), a[ActionId::Close]});
    fill(menuSaveAs_, {nullptr, a[ActionId::SaveAsMESH], a[ActionId::SaveAsOFF], a[ActionId::SaveAsVTK],
                       a[ActionId::SaveAsOBJ], a[ActionId::SaveAsPLY], a[ActionId::SaveAsDAT],
                       a[ActionId::SaveAsBinarySTL], a[ActionId::SaveAsTextSTL], a[ActionId::SaveAsStarCD],
                       nullptr, a[ActionId::SaveAsImage]});
    fill(menuView_, {a[ActionId::StartPosition],
                     nullptr,
                     a[ActionId::ViewPoint],
                     a[ActionId::ViewContourEdges],
                     a[ActionId::ViewSurfaceEdges],
                     nullptr,
                     a[ActionId::ViewFacesNormal],
                     a[ActionId::ViewFacesSurface],
                     a[ActionId::ViewFacesHidden],
                     a[ActionId::ViewFacesMaterial],
                     a[ActionId::ViewFacesFunction],
                     a[ActionId::ViewIsoIntersect],
                     a[ActionId::ViewCubeIntersect],
                     nullptr,
                     a[ActionId::ViewColorLines],
                     a[ActionId::ViewTransparent],
                     nullptr,
                     a[ActionId::ShowAxes],
                     a[ActionId::ViewBoundingBox],
                     a[ActionId::ViewInnerEdges],
                     nullptr,
                     a[ActionId::MoveCenter],
                     a[ActionId::RotateX],
                     a[ActionId::RotateY],
                     a[ActionId::RotateZ],
                     nullptr,
                     a[ActionId::ShowIn3D],
                     a[ActionId::ShowFullScreen],
                     nullptr,
                     a[ActionId::Ruler],
                     nullptr,
                     menuLight_->menuAction()});
    fill(menuOperations_,
         {a[ActionId::MassSelect], nullptr, a[ActionId::Splice], a[ActionId::FMZCM], nullptr,
          a[ActionId::EditPoint], nullptr, a[ActionId::FindBorderEdges], a[ActionId::FindBorderMaterialEdges],
          nullptr, a[ActionId::MoveAllToSelect], a[ActionId::TransformAllAsActive]});
    fill(menuOptions_, {a[ActionId::ModelInfo], a[ActionId::Preferences]});
    fill(menuHelp_, {a[ActionId::About]});
    fill(toolBar_, {a[ActionId::Open],
                    a[ActionId::Refresh],
                    nullptr,
                    a[ActionId::StartPosition],
                    nullptr,
                    a[ActionId::ViewPoint],
                    a[ActionId::ViewContourEdges],
                    a[ActionId::ViewSurfaceEdges],
                    nullptr,
                    a[ActionId::ViewFacesNormal],
                    a[ActionId::ViewFacesSurface],
                    a[ActionId::ViewFacesHidden],
                    a[ActionId::ViewFacesMaterial],
                    a[ActionId::ViewFacesFunction],
                    a[ActionId::ViewIsoIntersect],
                    a[ActionId::ViewCubeIntersect],
                    nullptr,
                    a[ActionId::ViewColorLines],
                    a[ActionId::ViewTransparent],
                    nullptr,
                    a[ActionId::ShowAxes],
                    nullptr,
                    a[ActionId::MoveCenter],
                    a[ActionId::Rescale],
                    a[ActionId::RotateX],
                    a[ActionId::RotateY],
                    a[ActionId::RotateZ],
                    nullptr,
                    a[ActionId::ShowIn3D],
                    a[ActionId::ShowFullScreen],
                    nullptr,
                    a[ActionId::Ruler],
                    nullptr,
                    a[ActionId::MassSelect],
                    a[ActionId::MassSelectCheck],
                    a[ActionId::MassSelectClean],
                    a[ActionId::EditSelectMaterial]});

    // The view sits inside viewWidget_, and both are sized by fitViewToCentralWidget. Dropped
    // files go through openFiles, the same path as the Open dialog.
    view_ = new GLWidget(viewWidget_);
    view_->setObjectName(QStringLiteral("glwidget"));
    view_->setHost(this);
    connect(view_, &GLWidget::filesDropped, this, &Polyvane::openFiles);
    view_->setStatusBar(statusBar());
    // Hands the view the actions whose checked or enabled state it changes itself.
    ViewActions va;
    va.actionViewPoint = a[ActionId::ViewPoint];
    va.actionViewContourEdges = a[ActionId::ViewContourEdges];
    va.actionViewSurfaceEdges = a[ActionId::ViewSurfaceEdges];
    va.facesGroup = facesGroup_;
    va.actionViewColorLines = a[ActionId::ViewColorLines];
    va.actionViewTransparent = a[ActionId::ViewTransparent];
    va.actionMassSelect = a[ActionId::MassSelect];
    va.actionRuler = a[ActionId::Ruler];
    va.actionEditPoint = a[ActionId::EditPoint];
    va.actionMoveAllToSelect = a[ActionId::MoveAllToSelect];
    va.actionEditSelectMaterial = a[ActionId::EditSelectMaterial];
    va.actionMassSelectClean = a[ActionId::MassSelectClean];
    va.actionMassSelectCheck = a[ActionId::MassSelectCheck];
    view_->setActions(va);

    // connectActions needs view_ to exist, because most actions go to it. retranslateUi gives all
    // actions and menus their texts.
    connectActions();
    retranslateUi();
    layoutCentralArea();
}

// Sets every action's text from its kActions row and every menu title, all in the "MainWindow"
// context.
void Polyvane::retranslateUi() {
    setWindowTitle(programTitle());
    for (const ActionSpec& spec : kActions) actions_[spec.id]->setText(formText(spec.text));
    toolBar_->setWindowTitle(QCoreApplication::translate("MainWindow", "toolBar"));
    menuFile_->setTitle(QCoreApplication::translate("MainWindow", "File"));
    menuSaveAs_->setTitle(QCoreApplication::translate("MainWindow", "SaveAs"));
    menuRecentFiles_->setTitle(QCoreApplication::translate("MainWindow", "Recent files..."));
    menuView_->setTitle(QCoreApplication::translate("MainWindow", "&View"));
    menuOperations_->setTitle(QCoreApplication::translate("MainWindow", "Operations"));
    menuOptions_->setTitle(QCoreApplication::translate("MainWindow", "&Options"));
    menuPanels_->setTitle(QCoreApplication::translate("MainWindow", "Panels"));
    menuHelp_->setTitle(QCoreApplication::translate("MainWindow", "&Help"));
    menuLight_->setTitle(QCoreApplication::translate("MainWindow", "Light"));
}

// The first group goes to window commands and the rest to the view's slots.
void Polyvane::connectActions() {
    const auto& a = actions_;
    GLWidget* v = view_;
    connect(a[ActionId::Open], &QAction::triggered, this, &Polyvane::openFile);
    connect(a[ActionId::Refresh], &QAction::triggered, this, &Polyvane::refreshFile);
    connect(a[ActionId::Remove], &QAction::triggered, this, &Polyvane::closeFile);
    connect(a[ActionId::ClearRecentFiles], &QAction::triggered, this, &Polyvane::clearRecentFileList);
    connect(a[ActionId::Close], &QAction::triggered, this, &QWidget::close);
    connect(a[ActionId::SaveAsMESH], &QAction::triggered, this, &Polyvane::saveAsMESH);
    connect(a[ActionId::SaveAsOFF], &QAction::triggered, this, &Polyvane::saveAsOFF);
    connect(a[ActionId::SaveAsVTK], &QAction::triggered, this, &Polyvane::saveAsVTK);
    connect(a[ActionId::SaveAsOBJ], &QAction::triggered, this, &Polyvane::saveAsOBJ);
    connect(a[ActionId::SaveAsPLY], &QAction::triggered, this, &Polyvane::saveAsPLY);
    connect(a[ActionId::SaveAsDAT], &QAction::triggered, this, &Polyvane::saveAsDAT);
    connect(a[ActionId::SaveAsBinarySTL], &QAction::triggered, this, &Polyvane::saveAsBinarySTL);
    connect(a[ActionId::SaveAsTextSTL], &QAction::triggered, this, &Polyvane::saveAsTextSTL);
    connect(a[ActionId::SaveAsStarCD], &QAction::triggered, this, &Polyvane::saveAsStarCD);
    connect(a[ActionId::ModelInfo], &QAction::triggered, this, &Polyvane::model_info);
    connect(a[ActionId::Preferences], &QAction::triggered, this, &Polyvane::preferences);
    connect(a[ActionId::About], &QAction::triggered, this, &Polyvane::about);
    connect(a[ActionId::ShowFullScreen], &QAction::triggered, this, &Polyvane::changeShowFullScreen);

    connect(a[ActionId::StartPosition], &QAction::triggered, v, &GLWidget::startPosition);
    connect(a[ActionId::Rescale], &QAction::triggered, v, &GLWidget::rescaleModel);
    connect(a[ActionId::ViewPoint], &QAction::triggered, v, &GLWidget::changeViewPoint);
    connect(a[ActionId::ViewContourEdges], &QAction::triggered, v, &GLWidget::changeViewEdgesContour);
    connect(a[ActionId::ViewSurfaceEdges], &QAction::triggered, v, &GLWidget::changeViewEdgesSurface);
    connect(a[ActionId::ViewFacesNormal], &QAction::triggered, v, &GLWidget::changeViewFacesNormal);
    connect(a[ActionId::ViewFacesSurface], &QAction::triggered, v, &GLWidget::changeViewFacesSurface);
    connect(a[ActionId::ViewFacesHidden], &QAction::triggered, v, &GLWidget::changeViewFacesHidden);
    connect(a[ActionId::ViewFacesMaterial], &QAction::triggered, v, &GLWidget::changeViewFacesMaterial);
    connect(a[ActionId::ViewFacesFunction], &QAction::triggered, v, &GLWidget::changeViewFacesFunction);
    connect(a[ActionId::ViewIsoIntersect], &QAction::triggered, v, &GLWidget::changeViewIso);
    connect(a[ActionId::ViewCubeIntersect], &QAction::triggered, v, &GLWidget::changeViewCubeIntersect);
    connect(a[ActionId::ViewColorLines], &QAction::triggered, v, &GLWidget::changeViewColorLines);
    connect(a[ActionId::ViewTransparent], &QAction::triggered, v, &GLWidget::changeViewTransparent);
    connect(a[ActionId::ShowAxes], &QAction::triggered, v, &GLWidget::changeShowAxes);
    connect(a[ActionId::ViewBoundingBox], &QAction::triggered, v, &GLWidget::changeViewBBox);
    connect(a[ActionId::ViewInnerEdges], &QAction::triggered, v, &GLWidget::changeViewInnerEdges);
    connect(a[ActionId::MoveCenter], &QAction::triggered, v, &GLWidget::moveCenter);
    connect(a[ActionId::RotateX], &QAction::triggered, v, &GLWidget::rotateXY);
    connect(a[ActionId::RotateY], &QAction::triggered, v, &GLWidget::rotateXZ);
    connect(a[ActionId::RotateZ], &QAction::triggered, v, &GLWidget::rotateYZ);
    connect(a[ActionId::ShowIn3D], &QAction::triggered, v, &GLWidget::changeShowIn3D);
    connect(a[ActionId::Ruler], &QAction::triggered, v, &GLWidget::rulerClick);
    connect(a[ActionId::MassSelect], &QAction::triggered, v, &GLWidget::massSelectClick);
    connect(a[ActionId::MassSelectCheck], &QAction::triggered, v, &GLWidget::massSelectCheckClick);
    connect(a[ActionId::MassSelectClean], &QAction::triggered, v, &GLWidget::massSelectClearClick);
    connect(a[ActionId::EditSelectMaterial], &QAction::triggered, v, &GLWidget::massSelectEditMaterialClick);
    connect(a[ActionId::Splice], &QAction::triggered, v, &GLWidget::getSplice);
    connect(a[ActionId::FMZCM], &QAction::triggered, v, &GLWidget::fmzcm);
    connect(a[ActionId::FindBorderEdges], &QAction::triggered, v, &GLWidget::findBorderEdges);
    connect(a[ActionId::FindBorderMaterialEdges], &QAction::triggered, v, &GLWidget::findBorderMaterialEdges);
    connect(a[ActionId::MoveAllToSelect], &QAction::triggered, v, &GLWidget::moveAllCenter);
    connect(a[ActionId::TransformAllAsActive], &QAction::triggered, v, &GLWidget::transformAll);
    connect(a[ActionId::EditPoint], &QAction::triggered, v, &GLWidget::pointEditClick);
    connect(a[ActionId::SaveAsImage], &QAction::triggered, v, &GLWidget::save2pic);
    connect(a[ActionId::Print], &QAction::triggered, v, &GLWidget::printGLpreview);
}

// Creates MaxRecentFiles hidden placeholder actions, whose texts and paths updateRecentFileActions
// fills in. The separator is kept so it can be hidden along with an empty list, and Clear list
// always comes last.
void Polyvane::createRecentFileActions() {
    for (int i = 0; i < MaxRecentFiles; ++i) {
        auto* a = new QAction(this);
        a->setVisible(false);
        a->setText(QString::number(i));
        connect(a, &QAction::triggered, this, &Polyvane::openRecentFile);
        recentFileActions_[i] = a;
        menuRecentFiles_->addAction(a);
    }
    recentSeparator_ = menuRecentFiles_->addSeparator();
    menuRecentFiles_->addAction(actions_[ActionId::ClearRecentFiles]);
}

void Polyvane::showStatus(const QString& text) { statusBar()->showMessage(text); }
void Polyvane::clearStatus() { statusBar()->clearMessage(); }
QString Polyvane::statusText() const { return statusBar()->currentMessage(); }
// The same as showStatus.
void Polyvane::setStatusText(const QString& text) { showStatus(text); }

void Polyvane::warn(QWidget* parent, const QString& title, const QString& text) {
    dialogs_.show(ShellDialogs::Kind::Warning, parent, title, text);
}

// ---------------------------------------------------------------------------------------------
// Central area

void Polyvane::layoutCentralArea() {
    // Top and bottom take the tallest visible docked panel in each area. Floating or hidden panels
    // take no room.
    int top = 0, bottom = 0;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() || !dock->isVisible()) continue;
        switch (dockWidgetArea(dock)) {
            case Qt::LeftDockWidgetArea:
            case Qt::RightDockWidgetArea:
                break;  // measured by their columns below
            case Qt::TopDockWidgetArea:
                top = std::max(top, dock->height());
                break;
            case Qt::BottomDockWidgetArea:
                bottom = std::max(bottom, dock->height());
                break;
            default:
                qDebug() << "OMG! ITS A FAIL!!!";
                break;
        }
    }
    CentralInput in;
    in.width = width();
    in.height = height();
    in.left = dockAreaWidth(Qt::LeftDockWidgetArea);
    in.right = dockAreaWidth(Qt::RightDockWidgetArea);
    in.top = top;
    in.bottom = bottom;
    // A disabled bar counts as zero height.
    in.statusBar = statusBar()->isEnabled() ? statusBar()->height() : 0;
    in.toolBar = toolBar_->isEnabled() ? toolBar_->height() : 0;
    in.menuBar = menuBar()->isEnabled() ? menuBar()->height() : 0;
    centralWidget_->setGeometry(centralRect(in));
    fitViewToCentralWidget();

    // Docking a panel in the middle of the main window's own layout pass would upset it; the
    // columns are settled once the events of this change are handled.
    if (!arrangePending_ && !arranging_) {
        arrangePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                arrangePending_ = false;
                arrangeDockColumns();
            },
            Qt::QueuedConnection);
    }
}

// For example, recorded columns 200 and 150 wide with a separator of 6 give 356. A visible panel
// in this area but outside the record counts only through the widest such panel, and the larger of
// the two results wins.
int Polyvane::dockAreaWidth(Qt::DockWidgetArea area) const {
    // One column is as wide as its widest panel; several columns stand side by side.
    const int side = area == Qt::LeftDockWidgetArea ? 0 : 1;
    // Adjacent columns are separated by the style's dock separator width.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    int total = 0, loose = 0;
    QList<const QDockWidget*> counted;
    for (const auto& column : dockColumns_[side]) {
        int widest = 0;
        for (const QPointer<QDockWidget>& dock : column) {
            if (!dock || dock->isFloating() || !dock->isVisible() || dockWidgetArea(dock) != area) continue;
            widest = std::max(widest, dock->width());
            counted.append(dock);
        }
        if (widest > 0) total += (total > 0 ? separator : 0) + widest;
    }
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() || !dock->isVisible() || dockWidgetArea(dock) != area) continue;
        if (!counted.contains(dock)) loose = std::max(loose, dock->width());
    }
    return std::max(total, loose);
}

// arranging_ guards against re-entry while panels are re-docked. The central area is laid out
// again only when a side actually changed.
void Polyvane::arrangeDockColumns() {
    if (arranging_) return;
    arranging_ = true;
    const bool left = arrangeDockArea(Qt::LeftDockWidgetArea);
    const bool right = arrangeDockArea(Qt::RightDockWidgetArea);
    arranging_ = false;
    if (left || right) layoutCentralArea();
}

// Repacks one side's visible docked panels into columns that fit the height left between the bars
// and the top and bottom docks. Returns true only when it re-docked panels. The side's record
// keeps the last multi-column layout so an unchanged result is not applied again.
bool Polyvane::arrangeDockArea(Qt::DockWidgetArea area) {
    auto& record = dockColumns_[area == Qt::LeftDockWidgetArea ? 0 : 1];
    QList<QDockWidget*> docks;
    int top = 0, bottom = 0;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() || !dock->isVisible()) continue;
        const Qt::DockWidgetArea where = dockWidgetArea(dock);
        if (where == area) docks.append(dock);
        if (where == Qt::TopDockWidgetArea) top = std::max(top, dock->height());
        if (where == Qt::BottomDockWidgetArea) bottom = std::max(bottom, dock->height());
    }
    // The order the user sees: column by column, each from the top. The same panels as last
    // time keep the order they were given, whatever the geometry says before the next layout.
    std::stable_sort(docks.begin(), docks.end(), [](const QDockWidget* a, const QDockWidget* b) {
        return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
    });
    QList<QDockWidget*> previous;
    for (const auto& column : record)
        for (const QPointer<QDockWidget>& dock : column)
            if (dock) previous.append(dock);
    // When the set of panels is the same as in the record, the recorded order replaces the sorted
    // one.
    if (previous.size() == docks.size() &&
        std::is_permutation(previous.begin(), previous.end(), docks.begin()))
        docks = previous;
    QList<int> heights;
    // Packing uses minimum heights, so a column holds panels only as long as each can shrink to
    // fit.
    for (const QDockWidget* dock : docks) heights.append(dock->minimumHeight());
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int available =
        height() - menuBar()->height() - toolBar_->height() - statusBar()->height() - top - bottom;
    const QList<QList<int>> packing = packDockColumns(heights, available, separator);
    // A side that fits in one column keeps whatever order the user gave it.
    if (packing.size() <= 1 && record.size() <= 1) {
        record.clear();
        return false;
    }
    QList<QList<QPointer<QDockWidget>>> wanted;
    for (const QList<int>& column : packing) {
        wanted.append(QList<QPointer<QDockWidget>>());
        for (int i : column) wanted.last().append(docks[i]);
    }
    // An unchanged packing returns false, so arrangeDockColumns does not lay out again and the
    // cycle stops.
    if (wanted == record) return false;

    // removeDockWidget also hides each panel, hence the show() below. Each column's first panel is
    // added to the area, vertically for the first column and horizontally beside it for the rest,
    // and every later panel is split under its predecessor.
    for (QDockWidget* dock : docks) removeDockWidget(dock);
    for (int c = 0; c < wanted.size(); ++c) {
        const auto& column = wanted[c];
        for (int i = 0; i < column.size(); ++i) {
            if (i > 0)
                splitDockWidget(column[i - 1], column[i], Qt::Vertical);
            else
                addDockWidget(area, column[i], c == 0 ? Qt::Vertical : Qt::Horizontal);
            column[i]->show();
        }
    }
    // Only a multi-column result is recorded; a single column leaves the record empty.
    record = wanted.size() > 1 ? wanted : QList<QList<QPointer<QDockWidget>>>();
    return true;
}

// Both sizes are kept at least 1×1. The view is skipped while setupUi has not created it yet.
void Polyvane::fitViewToCentralWidget() {
    // The main window's own layout has the last word on the central widget; the view follows it.
    const QRect r(0, 0, std::max(centralWidget_->width(), 1), std::max(centralWidget_->height(), 1));
    viewWidget_->setGeometry(r);
    if (view_) view_->setGeometry(r);
}

// Only watches resizes of the central widget, and always passes the event on to QMainWindow.
bool Polyvane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget_ && event->type() == QEvent::Resize) fitViewToCentralWidget();
    return QMainWindow::eventFilter(watched, event);
}

void Polyvane::resizeSlot() { layoutCentralArea(); }

// The central area is laid out before QMainWindow handles the resize.
void Polyvane::resizeEvent(QResizeEvent* event) {
    layoutCentralArea();
    QMainWindow::resizeEvent(event);
}

// Settings are written on every close, including the one that the Preferences dialog's restart
// triggers.
void Polyvane::closeEvent(QCloseEvent* event) {
    writeSettings();
    event->accept();
}

// Leaving full screen always maximizes the window rather than restoring its earlier size.
void Polyvane::changeShowFullScreen() {
    if (actions_[ActionId::ShowFullScreen]->isChecked())
        showFullScreen();
    else
        showMaximized();
}

// The build date and time come from the compiler's __DATE__ and __TIME__.
void Polyvane::about() {
    const QString name = QStringLiteral("Polyvane"), version = QStringLiteral("1.1.10");
    const QString text = tr("The <b>%1</b> is a 3d viewer.<br/>").arg(name) +
                         tr("Current version %2<br/>").arg(version) +
                         tr("Compiled in %3 %4.").arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    dialogs_.show(ShellDialogs::Kind::About, this, tr("About %1 v %2").arg(name, version), text);
}

// The dialog is modal, and its restart callback closes this window, whose closeEvent then writes
// the settings.
void Polyvane::preferences() {
    ConfigDialog dialog(view_, [this] { close(); });
    dialog.exec();
}
