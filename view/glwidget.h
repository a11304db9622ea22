// The 3D view: owns the model list, the view configuration, the palette texture, the lights
// and the display-list counter; draws every visible model and turns mouse gestures and view
// commands into edits of the models.
#pragma once

#include <QGLWidget>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

#include "model/camera.h"
#include "model/colors.h"
#include "model/modellist.h"
#include "model/viewconfig.h"
#include "view/framerenderer.h"
#include "view/light.h"
#include "view/panelkind.h"
#include "view/picker.h"
#include "view/zonerenderer.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QPrinter;
class QStatusBar;
class ModelClass;
class Zone;
class Mesh;

typedef double _DREAL;

// What the view needs from the main window and its panels. Every call goes through the main
// window's current panel pointers and does nothing when the panel is absent; the defaults
// stand for "no panel", so the view works without a main window (tests, benchmark).
class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual bool hasPanel(PanelKind) const { return false; }
    // Returns the new panel (null when none was made).
    virtual QDockWidget* createPanel(PanelKind) { return nullptr; }
    virtual void removePanel(PanelKind) {}
    // `ChangeView()` of the intersection, isosurface or palette panel.
    virtual void panelChangeView(PanelKind) {}
    // The materials panel reloads its list (and redraws when asked).
    virtual void reloadMaterialsPanel(bool /*redraw*/) {}
    // The intersection panel exists and "Draw clipping rectangle" is checked.
    virtual bool clipRectangleOn() const { return false; }
    // Writes the IJK panel's numbers; false when the panel is absent or all are negative.
    virtual bool ijkPanelNumbers(int /*ijk*/[3]) const { return false; }
    // The IJK panel redraws its edges when its edge drawing is on and a surface is chosen.
    virtual void ijkPanelRedrawEdges() {}
    // The intersection panel re-reads the current model.
    virtual void intersectionReread() {}
    // The clip plane moved: push point and (normalised) normal to the intersection panel,
    // which recomputes the cut.
    virtual void clipPlaneMoved(const double /*point*/[3], const double /*normal*/[3]) {}
    // The opacity panel's value (0..255) applied when transparency is switched on.
    virtual int opacityPanelValue() const { return 255; }
    virtual void setPointPanel(double, double, double) {}
    // The Objects panel selects only the item of `model`.
    virtual void selectInTree(ModelClass* /*model*/) {}
    // The Objects panel's delete command.
    virtual void deleteSelected() {}
    // `setButtonsAndPanelsState` of the main window.
    virtual void updateState() {}
    virtual int dockColumnWidth(bool /*left*/) const { return 0; }
    // The name to save an image under (empty: cancelled); `selectedFilter` receives the
    // filter the user chose.
    virtual QString imageFileName(const QString& /*filter*/, QString* /*selectedFilter*/) {
        return QString();
    }
    // A warning box over the window (text shown as plain text).
    virtual void viewWarning(const QString& /*text*/) {}
};

// The main window's actions the view reads and writes; null entries are skipped.
struct ViewActions {
    QAction* actionViewPoint = nullptr;
    QAction* actionViewContourEdges = nullptr;
    QAction* actionViewSurfaceEdges = nullptr;
    QActionGroup* facesGroup = nullptr;
    QAction* actionViewColorLines = nullptr;
    QAction* actionViewTransparent = nullptr;
    QAction* actionMassSelect = nullptr;
    QAction* actionRuler = nullptr;
    QAction* actionEditPoint = nullptr;
    QAction* actionMoveAllToSelect = nullptr;
    QAction* actionEditSelectMaterial = nullptr;
    QAction* actionMassSelectClean = nullptr;
    QAction* actionMassSelectCheck = nullptr;
};

class GLWidget : public QGLWidget {
    Q_OBJECT
public:
    explicit GLWidget(QWidget* parent = nullptr);
    ~GLWidget() override;

private:
    // Before the model list: the list's models delete their lists through it.
    // The per-frame helpers: the lists and buffers of the zones, the viewport's camera and the
    // frame's drawing. Owned; they live as long as the view.
    ZoneRenderer zones_;
    Camera camera_;
    FrameRenderer frame_;

    // The owned data behind the accessors below; background_ is RGBA 0..1.
    ModelListClass modelList_;
    ViewConfig config_;
    Picker picker_{config_};
    Palette palette_;
    Light light_;
    float background_[4] = {0xD0 / 255.0f, 0xD0 / 255.0f, 0xD0 / 255.0f, 1.0f};
    unsigned char showAxes_ = 0;
    // The GL viewport of the last setupProjection; stereoGranted_ is the context format's stereo.
    int viewport_[4] = {0, 0, 0, 0};
    bool stereoGranted_ = false;

public:
    // A new model starts with its vertex dots only up to this many drawn points: beyond it the
    // dots bury the surface and make every redraw slow.
    static constexpr long long kMaxStartVertexDots = 100000;

    // Owned data: the models, the configuration the settings file fills, the function palette,
    // the lights.
    ModelListClass& modelList() { return modelList_; }
    const ModelListClass& modelList() const { return modelList_; }
    ViewConfig& config() { return config_; }
    const ViewConfig& config() const { return config_; }
    Palette& colorPalette() { return palette_; }
    Light& light() { return light_; }
    // The clear colour (RGBA, 0..1), set from config().background by applyViewConfig.
    const float* background() const { return background_; }
    // The settings' [Show] Axes: whether a newly loaded model starts with its axes shown.
    unsigned char showAxes() const { return showAxes_; }
    void setShowAxes(unsigned char on) { showAxes_ = on; }
    // GL's viewport (x, y, width, height) as the last projection set it.
    const int* viewport() const { return viewport_; }
    // The context has left and right back buffers.
    bool stereoGranted() const { return stereoGranted_; }
    long long vertexDotsLimit() const { return vertexDotsLimit_; }
    void setVertexDotsLimit(long long limit) { vertexDotsLimit_ = limit; }
    // True while "View Vertices" is unchecked by the size rule rather than by the user: the
    // user's wish for vertex dots still stands (and is what the settings file keeps).
    bool verticesHeldBack() const { return verticesHeldBack_; }

    void setHost(ViewHost* host) { host_ = host; }
    void setActions(const ViewActions& actions) { actions_ = actions; }
    const ViewActions& actions() const { return actions_; }

    // The load pipeline: returns the reader's code, 0 on success.
    // `failureLine` receives the line a failed read stopped at (0 when unknown).
    // Takes a model the prefetch already read when there is one. On success the model joins
    // the list under the root, sized, placed and made current; a failed read adds nothing. A
    // grid that fails to build is left out of the picture without failing the load.
    int loadModel(const QString& path, int* failureLine = nullptr);
    // Writes the current model with the writer chosen by `filter`; wait cursor held meanwhile.
    // Returns the writer's code, or 0 without writing when the current model has no zones.
    int saveModelFile(const QString& filter, const QString& fileName, bool binary);
    // The information report of the current model; writes the title into `title`.
    QString modelInfo(QString& title);

    // Reserves the display lists of `zoneCount` zones and returns their base; never 0 and
    // never inside the range the text rendering uses.
    int allocateLists(int zoneCount) { return zones_.allocateLists(zoneCount); }
    int nextListBase() const { return zones_.nextListBase(); }
    ZoneRenderer& zoneRenderer() { return zones_; }
    const Camera& camera() const { return camera_; }
    // The frame drawn offscreen at q times the view's size, lines and points q times as thick;
    // q is clamped to 1..what the context's viewport and buffers can hold. The window does not
    // change size. Null when no offscreen buffer can be made.
    QImage grabSupersampled(int q);
    // Writes the view to `fileName`: the format by its ending (case ignored), else by
    // `selectedFilter` ("PNG(*.png)", ...), whose extension is then appended. Returns the path
    // written, or an empty string with `error` set; a failed write leaves no file behind.
    QString saveImage(const QString& fileName, const QString& selectedFilter, QString* error);
    // The save dialog's filter of image formats.
    static QString imageFilter();
    FrameRenderer& frameRenderer() { return frame_; }
    // Parses `config.background` into the clear colour and recolours every loaded model.
    void applyViewConfig();

    // Resize with the current size, then redraw.
    void updateView();
    // Brings the pick and selection actions in line with the current model: Edit Point and
    // centring follow a picked vertex, Edit and Clear selection a selected primitive, Multi
    // select the model's switch. For callers that change the pick or selection outside a click.
    void syncPickActions();
    // The projection for a w x h viewport (w and h count as at least 1).
    void setupProjection(int w, int h);

    bool massSelectMode() const { return massSelect_; }
    // Models a navigation step acts on: one per distinct transform.
    QList<ModelClass*> navigationTargets() const;
    // Models a view-mode command acts on: the current one, or all loaded ones with the root.
    QList<ModelClass*> commandTargets() const;

    // Where the view's status texts go; none (the default) drops them.
    void setStatusBar(QStatusBar* bar);
    // The status bar's current text, empty without one.
    QString statusText() const;
    void setStatusText(const QString& text);
    QString frameStatus() const { return frameStatus_; }

    void uploadPalette();
    unsigned int paletteTexture() const { return palette_.textureId; }

    // The tolerance `getSplice` proposes, and the splice it runs once the dialog is answered.
    double proposedSpliceEps() const;
    void spliceCurrent(double eps);
    // Border edges of material `m` in the current model.
    void borderMaterialEdges(int m);

    int getWidgetsWidthLeft() const;
    int getWidgetsWidthRight() const;

    // Mass selection. The number dialog of "Edit selection": an integer in [low, high] starting
    // at `value`, false when cancelled; tests script it, none asks with a QInputDialog.
    using NumberPrompt = std::function<bool(QWidget* parent, const QString& title, const QString& label,
                                            int value, int low, int high, int* result)>;
    void setNumberPrompt(NumberPrompt prompt);
    // The rubber band being dragged, in widget pixels; null when none.
    QRect rubberBand() const { return band_; }

public slots:
    // Navigation.
    // Turns the navigation targets about the world axis, in radians, and emits RotationChanged;
    // an angle of 0 does nothing.
    void addXRotation(float angle);
    void addYRotation(float angle);
    void addZRotation(float angle);
    // X, then Y, then Z. With the clip rectangle on, the current model's clip plane turns
    // instead of the models.
    void addXYZRotation(float Xangle, float Yangle, float Zangle);
    // Moves in world units; with the clip rectangle on, the current model's clip plane moves
    // instead, by the distance divided by the model's scale. Does not redraw: the gesture that
    // calls it does.
    void addXYmove(float dx, float dy);
    // Wheel units: 120 a step, each step scaling by the square root of 2 and partial steps
    // ignored; a scale that would leave the camera's range is not applied. With the clip
    // rectangle on, nothing moves.
    void zoom(int delta);
    // A quarter turn about X, Y and Z respectively.
    void rotateXY();
    void rotateXZ();
    void rotateYZ();
    // Resets the current model's transform.
    void startPosition();
    void rescaleModel();
    // Centres the current model on its picked vertex, else on its box centre; not the root.
    void moveCenter();
    void moveAllCenter();
    void transformAll();

    // View modes.
    // The view-mode commands act on commandTargets() and redraw, unless said otherwise.
    // Vertex dots on or off; the user's choice now overrides the size rule (verticesHeldBack).
    void changeViewPoint(bool on);
    // changeViewEdges(1) and (2). The mode follows the action of `type`: checked (Qt toggles it
    // before the slot runs) turns those edges on, else every edge goes; a missing action counts
    // as checked. The IJK panel then redraws its own edges.
    void changeViewEdgesContour();
    void changeViewEdgesSurface();
    void changeViewEdges(int type);
    // Face modes 1..5 as in ViewSwitches::FacesMode; choosing the mode a model already has turns
    // its faces off. Any type but 5 drops the colour lines. Creates or removes the materials,
    // function, palette and gradient panels to match; 6 opens the isosurface panel and 7 the
    // intersection panel (no slot here passes 7). Shows "Building model..." meanwhile.
    void changeViewFaces(int type);
    // changeViewFaces(1) .. (5), and (6) for changeViewIso.
    void changeViewFacesNormal();
    void changeViewFacesSurface();
    void changeViewFacesHidden();
    void changeViewFacesMaterial();
    void changeViewFacesFunction();
    void changeViewIso();
    // Current model only (not the root): asks the intersection panel to cut, or, when the model is
    // cut already (CutState 2), undoes the mesh cut.
    void changeViewCubeIntersect();
    // Toggles on the current model only, even when that is the root (the root has no zones).
    void changeViewBBox();
    void changeViewInnerEdges();
    void changeShowAxes();
    // Colour lines on or off as the action is checked, from the palette's size, period and alpha.
    void changeViewColorLines();
    // Opens (closes) the opacity panel and applies its value (255 when off).
    void changeViewTransparent(bool on);
    // `a` is 0..255: the palette alpha (clamped) and every target's opacity a / 255;
    // transparency applies only when the action is checked and `a` is not 255.
    void changeOpacity(int a);
    // Toggles stereo for the current model and opens or closes the stereo panel; off also goes
    // back to orthographic projection.
    void changeShowIn3D();
    // Fills the current model's missing materials with 0 (see fillMaterialZeros); no redraw here.
    void fmzcm();
    // Asks the host to delete the models selected in the Objects panel.
    void removeMesh();

    // Commands on the current model (the dialogs ask, then call the public operations below).
    void getSplice();
    void findBorderEdges();
    void findBorderMaterialEdges();

    // Mouse-driven modes.
    // Mass select mode: a drag draws a rubber band whose release selects primitives.
    void massSelectClick(bool flag);
    // Save As Image: asks the host for a name and writes the view as JPG, PNG, BMP (supersampled
    // by `printingQuality`) or SVG, PDF, PS (vector, through gl2ps).
    void save2pic();
    // Print: a print preview of the supersampled frame, centred on a landscape page.
    void printGLpreview();
    void printGLprint(QPrinter* printer);
    // Edit Point: the point panel shows the picked vertex, or goes when no vertex is picked.
    void pointEditClick();
    // Writes the picked vertex (a NaN coordinate stays as it was) and rebuilds the model.
    void changePointAttr(double x, double y, double z);
    void massSelectCheckClick(bool flag);
    // Drops the current model's selection and its drawing.
    void massSelectClearClick();
    // Asks for a material number and gives it to the selected primitives (only those of the
    // picked face's material when a face with a material above 0 is picked).
    void massSelectEditMaterialClick();
    void rulerClick();

    // Run with the palette panel's values.
    void rebuildPalette();

signals:
    // A navigation step turned the models or the clip plane.
    void RotationChanged();
    // Files dropped on the view, in the order to open them; sent after the drop has ended.
    void filesDropped(const QStringList& paths);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    // While a rubber band is dragged: the picture grabbed at the press and the band.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Rebuilds the model's draw buffers and lists; `fromPanel` keeps the IJK panel's surface
    // choice, otherwise the IJK numbers are reset to -1.
    void rebuildDrawData(ModelClass& model, bool fromPanel);
    void redraw();  // updateGL unless a gesture is in progress
    // Makes this context current; false when it is not valid.
    bool activateContext();
    // What the frame draws besides the models, from the view's state.
    FrameRenderer::Scene frameScene();
    // Labels through the widget's own text drawing.
    FrameRenderer::TextSink widgetTextSink();
    // Moves the model's transform so that model point p lands on the view origin.
    void centreOn(ModelClass& model, const double p[3]);
    bool pickedVertex(const ModelClass& model, double p[3]) const;
    // A click released where it was pressed: Ctrl picks a face, Shift a vertex (kept as the
    // ruler's end while "Show Ruler" is checked); other modifiers, a moved mouse or stereo pick
    // nothing.
    void pickOnRelease(ModelClass& model, Qt::KeyboardModifiers modifiers);
    // Mass selection (view/massselect.cpp): the press, move and release of a rubber band.
    void massSelectPress();
    void massSelectMove(const QPoint& pos);
    void massSelectRelease();
    // Compiles the selection lists of the model's shown meshes again, and nothing else.
    void recompileSelection(ModelClass& model);

    // Never null: the default host stands for "no main window" until setHost.
    ViewHost defaultHost_;
    ViewHost* host_ = &defaultHost_;
    ViewActions actions_;
    long long vertexDotsLimit_ = kMaxStartVertexDots;
    // initializeGL has run; uploadPalette does nothing before.
    bool glReady_ = false;
    bool deferRedraw_ = false;  // a gesture redraws once at its end
    bool paletteUploaded_ = false;
    // "View Vertices" was unchecked by the size rule of the last load, not by the user.
    bool verticesHeldBack_ = false;

    // Mouse state.
    // The last and the pressed mouse positions (widget pixels), whether the mouse moved since the
    // press, and whether the left button alone was down at the press.
    QPoint last_;
    QPoint press_;
    bool moved_ = false;
    bool leftOnly_ = false;
    bool massSelect_ = false;
    // The frame grabbed when a press starts in mass-select mode, painted under the band, and
    // the band itself; the status text of the last frame drawn.
    QImage grabbed_;
    QRect band_;
    NumberPrompt numberPrompt_;
    QString frameStatus_;
    QPointer<QStatusBar> statusBar_;
};
