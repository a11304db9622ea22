/*
 * Ties the view widget to GL and its models. Construction negotiates a context format, shares the
 * configuration with the zone renderer and the frame renderer, and routes labels and list repaints
 * back into the widget. Each paint builds a Scene from the widget's state, hands it to the frame
 * renderer and shows the returned status line. The load pipeline takes a prefetched or freshly
 * read model, switches its edges, axes and dots from the actions, places it, appends it under the
 * root and makes it current. Navigation and view commands pick their models through
 * navigationTargets and commandTargets.
 */
#include "view/glwidget.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QStatusBar>
#include <cmath>

#include "formats/formats.h"
#include "model/modelclass.h"
#include "model/startview.h"
#include "view/modelprefetch.h"

namespace {
// The wish list; the constructor drops stereo, then multisampling, when the granted format has no
// depth buffer.
QGLFormat viewFormat() {
    QGLFormat f = QGLFormat::defaultFormat();
    f.setDepth(true);
    f.setDoubleBuffer(true);
    f.setStereo(true);
    f.setSampleBuffers(true);
    return f;
}

}  // namespace

GLWidget::GLWidget(QWidget* parent)
    : QGLWidget(viewFormat(), parent),
      zones_(config_, [this] { return activateContext(); }),
      frame_(zones_, config_) {
    // Without stereo visuals (most X servers) the closest match may come without a depth
    // buffer, which would draw far faces over near ones: ask again without stereo, then
    // without multisampling.
    if (format().depthBufferSize() <= 0) {
        QGLFormat f = viewFormat();
        f.setStereo(false);
        setFormat(f);
        if (format().depthBufferSize() <= 0) {
            f.setSampleBuffers(false);
            setFormat(f);
        }
    }
    // Read after any fallback, so it is the stereo of the format actually in use; frameScene
    // passes it to every frame.
    stereoGranted_ = format().stereo();
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    modelList_.setListCompiler(&zones_);
    frame_.setTextSink(widgetTextSink());
    connect(&modelList_, &ModelListClass::_repaint, this, [this] { updateGL(); });
}

GLWidget::~GLWidget() {
    makeCurrent();
    // Models go while their lists can still be deleted in this context; the root holds none.
    while (modelList_.count() > 1) modelList_.removeAt(modelList_.count() - 1);
    // The texture is only deleted if uploadPalette created it.
    if (paletteUploaded_) glDeleteTextures(1, &palette_.textureId);
}

void GLWidget::initializeGL() {
    frame_.initialize(background_);
    // The presets light the frame even without a menu for their actions (tests, benchmark).
    if (light_.sources().isEmpty()) light_.createPresets();
    connect(&light_, &Light::changedLights, this, &GLWidget::updateGL, Qt::UniqueConnection);
    // Set before uploadPalette, which does nothing while this is false.
    glReady_ = true;
    buildPalette(palette_);
    uploadPalette();
}

FrameRenderer::Scene GLWidget::frameScene() {
    FrameRenderer::Scene scene;
    scene.background = background_;
    scene.light = &light_;
    scene.paletteTexture = palette_.textureId;
    scene.stereoGranted = stereoGranted_;
    scene.clipRectangle = modelList_.count() > 0 && host_->clipRectangleOn();
    return scene;
}

FrameRenderer::TextSink GLWidget::widgetTextSink() {
    return [this](double x, double y, double z, const QString& text, const QFont& font) {
        renderText(x, y, z, text, font);
    };
}

void GLWidget::paintGL() {
    // Kept in frameStatus_ so frameStatus() returns it even without a status bar.
    frameStatus_ = frame_.draw(modelList_, frameScene());
    setStatusText(frameStatus_);
}

bool GLWidget::activateContext() {
    if (!context() || !context()->isValid()) return false;
    // Only switches when another context is current; returns false without a valid context so the
    // zone renderer can skip GL work.
    if (QGLContext::currentContext() != context()) makeCurrent();
    return true;
}

void GLWidget::applyViewConfig() {
    float rgb[3];
    // An unparseable colour keeps the previous clear colour; a parsed one always gets alpha 1.
    if (parseColor(config_.background, rgb)) {
        background_[0] = rgb[0];
        background_[1] = rgb[1];
        background_[2] = rgb[2];
        background_[3] = 1.0f;
    }
    for (int i = 1; i < modelList_.count(); ++i) modelList_.at(i)->applyColors(config_);
}

void GLWidget::setStatusBar(QStatusBar* bar) { statusBar_ = bar; }

QString GLWidget::statusText() const { return statusBar_ ? statusBar_->currentMessage() : QString(); }

void GLWidget::setStatusText(const QString& text) {
    if (statusBar_) statusBar_->showMessage(text);
}

QList<ModelClass*> GLWidget::navigationTargets() const {
    QList<ModelClass*> out;
    QSet<const ModelTransform*> seen;
    // The first model of each transform in list order is kept; null models are skipped.
    auto take = [&](ModelClass* m) {
        // A derived model shares its source's transform: one step per distinct transform.
        if (m && !seen.contains(m->transform)) {
            seen.insert(m->transform);
            out.append(m);
        }
    };
    if (modelList_.hasSelectionTest()) {
        for (int i = 0; i < modelList_.count(); ++i)
            if (modelList_.isSelected(i)) take(modelList_.at(i));
    } else {
        // Without an Objects panel the current model (or, with the root, every model) moves.
        for (ModelClass* m : commandTargets()) take(m);
    }
    return out;
}

QList<ModelClass*> GLWidget::commandTargets() const {
    QList<ModelClass*> out;
    // Index 0 is the root: with it (or no valid current) every loaded model is a target, e.g. root
    // plus three models gives three.
    if (modelList_.currentIndex() > 0) {
        out.append(modelList_.current());
    } else {
        for (int i = 1; i < modelList_.count(); ++i) out.append(modelList_.at(i));
    }
    return out;
}

void GLWidget::redraw() {
    if (!deferRedraw_) updateGL();
}

void GLWidget::rebuildDrawData(ModelClass& model, bool fromPanel) {
    int ijk[3] = {-1, -1, -1};
    // Unless called from the panel and the panel wrote numbers, all three become -1.
    if (!(fromPanel && host_->ijkPanelNumbers(ijk))) ijk[0] = ijk[1] = ijk[2] = -1;
    for (int a = 0; a < 3; ++a) model.ijkNumbers[a] = ijk[a];
    // prepareDataForDraw builds GL data, so this context must be current.
    makeCurrent();
    model.prepareDataForDraw();
}

int GLWidget::loadModel(const QString& path, int* failureLine) {
    int result = 0;
    // A prefetched model comes with the prefetch reader's result; otherwise the file is read now.
    ModelClass* model = ModelPrefetch::take(path, &result);
    const bool prepared = model != nullptr;
    if (!prepared) {
        model = new ModelClass;
        result = loadModelFile(model, path, config_);
    }
    model->drawAllPoints = config_.drawAllPoints;
    setStatusText(tr("Preparing data for draw..."));
    // Read before the failed model is deleted.
    if (failureLine) *failureLine = result != 0 ? model->loadFailureLine : 0;
    if (result != 0) {
        delete model;
    } else {
        massSelect_ = false;
        int edges = 0;
        if (actions_.actionViewContourEdges && actions_.actionViewContourEdges->isChecked()) edges = 1;
        // Checked after contour edges, so surface edges win when both actions are checked.
        if (actions_.actionViewSurfaceEdges && actions_.actionViewSurfaceEdges->isChecked()) edges = 2;
        model->setEdgesMode(edges);
        model->view.ShowAxes = showAxes_;
        setStatusText(tr("Drawing..."));
        model->listBase = allocateLists(model->zoneCount());
        if (prepared)
            model->assignListBases();
        else
            model->prepareData();
        // An action the size rule unchecked at the last load (not the user) still asks for dots.
        const bool wanted =
            actions_.actionViewPoint && (actions_.actionViewPoint->isChecked() || verticesHeldBack_);
        // Example: limit 100000, model with 250000 drawn points and the action checked gives no
        // dots, verticesHeldBack_ true and the action unchecked; a later small model still counts
        // as wanted and gets its dots back.
        const bool dots = wanted && drawnPointCount(*model, vertexDotsLimit_) <= vertexDotsLimit_;
        verticesHeldBack_ = wanted && !dots;
        model->setViewVertices(dots);
        if (actions_.actionViewPoint) actions_.actionViewPoint->setChecked(dots);
        // Earlier models are hidden before the new one joins, so only it stays visible.
        if (config_.visOnlyOneModel)
            for (int i = 1; i < modelList_.count(); ++i)
                if (modelList_.at(i)->visible) modelList_.at(i)->setVisible(false);

        // Placed before the append, while the list does not yet hold the model.
        Camera::placeLoaded(*model, modelList_, config_);

        modelList_.append(model);
        for (int i = 1; i < modelList_.count(); ++i) modelList_.at(i)->applyColors(config_);
        model->drawDataFlag = !prepared;  // a prefetched model has its mesh buffers
        model->ijkNumbers[0] = model->ijkNumbers[1] = model->ijkNumbers[2] = -1;
        model->clipPlane->buildPlanePolygon(model->boxMin, model->boxMax);
        model->clipPlane->transform.copyFrom(*model->transform);
        makeCurrent();
        // The context is made current again because the calls above may have switched it.
        model->prepareDataForDraw();
        model->drawDataFlag = true;
        modelList_.setCurrent(modelList_.count() - 1);
        if (host_->hasPanel(PanelKind::Intersect)) host_->intersectionReread();
        host_->selectInTree(model);
    }
    // Runs on failure too, so the view and the window's state refresh either way.
    updateView();
    host_->updateState();
    return result;
}

int GLWidget::getWidgetsWidthLeft() const { return host_->dockColumnWidth(true); }
int GLWidget::getWidgetsWidthRight() const { return host_->dockColumnWidth(false); }
