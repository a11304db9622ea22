// One frame of a model list drawn into the current GL context: GL state, the lights, every
// visible model in list order with its clip plane, box, pick highlight and axes, and the
// status line. It holds no widget: the view, image export, printing and a headless render
// all draw through it. A frame is drawn as
//     camera.setViewport(w, h, list.root()->radius()); camera.applyTo(list);
//     frame.applyProjection(camera, viewport); frame.draw(list, scene);
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class Camera;
class Light;
class ModelClass;
class ModelListClass;
class QFont;
class ZoneRenderer;
struct ViewConfig;

// GUI thread, in the context of whoever draws; it owns nothing but the text sink.
class FrameRenderer {
    // The status line keeps the view's translation context.
    Q_DECLARE_TR_FUNCTIONS(GLWidget)

public:
    // Draws a text label at a model point in the current colour. Text needs the window
    // system's fonts, so whoever owns the context supplies it; without one no label is drawn.
    using TextSink =
        std::function<void(double x, double y, double z, const QString& text, const QFont& font)>;

    // What a frame draws besides the models.
    struct Scene {
        // `background` must point at 4 floats when draw runs; the other members may stay at default.
        const float* background = nullptr;  // RGBA clear colour, 0..1
        Light* light = nullptr;             // applied in eye space; none leaves lighting as it is
        unsigned int paletteTexture = 0;    // 1D texture of function colouring
        bool stereoGranted = false;         // the context has left and right back buffers
        bool clipRectangle = false;         // draw the current model's clip plane
    };

    // `zones` draws the compiled zones; `config` gives line and point widths. Both outlive it.
    FrameRenderer(ZoneRenderer& zones, const ViewConfig& config);
    // Replaces the sink; an empty one draws no labels.
    void setTextSink(TextSink sink) { text_ = std::move(sink); }

    // The GL state every frame relies on; once per context.
    void initialize(const float background[4]);
    // Viewport and orthographic projection of `camera`; GL's viewport is written to `viewport`.
    void applyProjection(const Camera& camera, int viewport[4]);
    // Clears and draws the frame; returns its status line: the current model's box, and its
    // picked point, ruler or picked face (the ruler's length is drawn as a label).
    // Draws to the back buffer(s) only; swapping is the caller's. An empty list still clears.
    // Writes each drawn model's viewport and matrices into the model, for picking; a model in
    // stereo keeps those of its last plain frame.
    QString draw(ModelListClass& list, const Scene& scene);

private:
    // One model under its transform: once, or once per eye into the left and right buffers (when
    // granted) for a model in stereo; its clip plane, box, pick highlight and axes as switched.
    void drawModel(ModelClass& model, bool drawClipPlane);
    // The zones the zone filter shows, meshes first, coloured by the current function.
    void drawModelZones(ModelClass& model);
    void drawBoundingBox(const ModelClass& model);
    void drawClipPlane(ModelClass& model);
    void drawPicked(ModelClass& model);
    // The axes turn with the model but keep their size: drawn with its unscaled matrix.
    void drawAxes(ModelClass& model);
    // The status line of draw(); empty without a current model.
    QString frameStatus(const ModelListClass& list);
    void label(double x, double y, double z, const QString& text, const QFont& font);

    // Not owned: given at construction, they must outlive the renderer.
    ZoneRenderer& zones_;
    const ViewConfig& config;
    TextSink text_;
    Scene scene_;  // of the frame being drawn
};
