// The camera maths of the view, free of GL so it runs headless: the orthographic box of a
// viewport, the stereo frusta of a model in perspective, the moves that place a model (centre,
// fit, zoom) and the mapping of points between model and window coordinates. The view keeps
// one Camera for its viewport; the per-model camera fields live in ModelClass.
#pragma once

class ModelClass;
class ModelListClass;
struct ModelTransform;
struct ViewConfig;

class Camera {
public:
    // The orthographic box of the viewport, in view units: the shorter side spans [-1, 1], the
    // longer one keeps the aspect; depth runs over [-depth, depth].
    struct Ortho {
        float left = -1, right = 1, bottom = -1, top = 1;
        float depth = 1;
    };

    // A w x h pixel viewport (each counts as at least 1) showing a scene of radius
    // `sceneRadius` (the root's radius; below 1 or not finite counts as 1).
    void setViewport(int w, int h, float sceneRadius);
    // The viewport as last set, in pixels (at least 1 each), and its orthographic box.
    int width() const { return width_; }
    int height() const { return height_; }
    const Ortho& ortho() const { return ortho_; }
    // Hands the box to the models that need it: the current model's halfWidth, viewRadius and
    // orthoDepth, and every perspective model's aspect and eye frusta.
    void applyTo(ModelListClass& list) const;

    // The near and far planes, focal length and left/right eye frusta of a model in
    // perspective stereo, from its field of view, aspect, eye separation and the three
    // stereo-panel factors.
    static void computeEyeFrusta(ModelClass& model);
    // Whether a look-at from eye to centre with up (0, 1, 0) gives a camera: a finite,
    // non-zero direction that does not run along the up axis.
    static bool lookAtUsable(const double eye[3], const double centre[3]);

    // Sets the translation of `t` so the model point p lands on the view origin.
    static void centreOn(ModelTransform& t, const double p[3]);
    // Whether scaling `scale` by `factor` stays finite and within 1e-20..1e20.
    static bool scaleInRange(float scale, double factor);
    // The scale factor of a wheel turn: sqrt(2) per whole step of 120, 1 for less.
    static double zoomFactor(int wheelDelta);
    // The scale that gives a model of radius r the radius 3 on screen; 1 for radius 0, a
    // negative or non-finite radius.
    static double fitFactor(double radius);
    // The model reset, centred on its box centre and scaled to radius 3 about it.
    static void rescale(ModelClass& model);
    // Sizes and places a model just loaded, before it joins `list`: fitted to the view when it
    // is the first model or `scaleToScreen` is on, else at the current model's scale; given the
    // current model's matrix with `tmatrix`; centred on its box with `autocenter` (unless
    // `tmatrix`). The viewer and the headless render place models through this alone.
    static void placeLoaded(ModelClass& model, const ModelListClass& list, const ViewConfig& config);

    // Model coordinates to window coordinates (x, y in pixels from the viewport's lower left,
    // z in 0..1) through column-major modelview and projection matrices; false when the point
    // lies in the eye plane (w = 0).
    static bool project(const double object[3], const double modelview[16], const double projection[16],
                        const int viewport[4], double window[3]);
    // The inverse of project; false when projection x modelview is singular or the point
    // maps to infinity.
    static bool unproject(const double window[3], const double modelview[16], const double projection[16],
                          const int viewport[4], double object[3]);
    // out = a * b for column-major 4x4 matrices as GL stores them; out may not alias a or b.
    static void multiply(const double a[16], const double b[16], double out[16]);

private:
    // The viewport of the last setViewport; 1 x 1 with the unit box before the first.
    int width_ = 1, height_ = 1;
    Ortho ortho_;
};
