/*
 * Camera maths in plain doubles with no GL calls. setViewport derives an orthographic box from the
 * pixel size. applyTo copies that box and the aspect into the models of a ModelListClass. The
 * static helpers centre, fit and zoom a model's ModelTransform or compute its stereo frusta.
 * project, unproject and multiply treat every 4x4 matrix as column-major, with element (row, col)
 * at index col * 4 + row.
 */
#include "model/camera.h"

#include <algorithm>
#include <cmath>

#include "model/modelclass.h"
#include "model/modellist.h"
#include "model/viewconfig.h"

namespace {
// Gauss-Jordan elimination with partial pivoting on the matrix augmented by the identity. The
// column-major input is read transposed into rows, and the result is written back column-major. It
// returns false on a zero or non-finite pivot, and then out is left untouched.
bool invert(const double m[16], double out[16]) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (a[pivot][c] == 0 || !std::isfinite(a[pivot][c])) return false;
        std::swap(a[c], a[pivot]);
        const double d = a[c][c];
        for (double& v : a[c]) v /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = a[r][c + 4];
    return true;
}

// Computes out = m * in with m column-major, so m[row + 4 * col] multiplies in[col].
void transformPoint(const double m[16], const double in[4], double out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
}
}  // namespace

void Camera::setViewport(int w, int h, float sceneRadius) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    width_ = w;
    height_ = h;
    // The shorter side spans [-1, 1]: an 800 x 400 viewport gives left -2, right 2, bottom -1, top
    // 1.
    if (w < h) {
        ortho_.left = -1, ortho_.right = 1, ortho_.bottom = -float(h) / float(w),
        ortho_.top = float(h) / float(w);
    } else {
        ortho_.left = -float(w) / float(h), ortho_.right = float(w) / float(h), ortho_.bottom = -1,
        ortho_.top = 1;
    }
    float d = sceneRadius;
    // The negated test also catches NaN, which fails every comparison; an infinite radius passes d
    // >= 1 and is caught by isfinite.
    if (!(d >= 1) || !std::isfinite(d)) d = 1;
    ortho_.depth = d;
}

void Camera::applyTo(ModelListClass& list) const {
    if (list.count() == 0) return;
    ModelClass* current = list.current();
    current->halfWidth = ortho_.right;
    current->viewRadius = current->radius();
    current->orthoDepth = ortho_.depth;
    // Models in perspective stereo load their own frusta per pass.
    for (int i = 0; i < list.count(); ++i) {
        ModelClass* m = list.at(i);
        // The aspect is set just before computeEyeFrusta, which widens the frusta by it.
        if (m->orthoMode) continue;
        m->aspect = double(width_) / double(height_);
        computeEyeFrusta(*m);
    }
}

void Camera::computeEyeFrusta(ModelClass& m) {
    m.nearPlane = 0.01 * m.eyeXDiff;
    m.farPlane = 500 * m.focusZ;
    m.focalLength = 15 * m.eyeZ;
    const double top = m.nearPlane * std::tan(m.fieldOfView * M_PI / 180.0 / 2.0);
    const double bottom = -top;
    // Each eye's frustum is shifted by near * (separation / 2) / focal length: near 1, separation
    // 2 and focal length 10 give 0.1. A zero focal length gives no shift rather than a division by
    // zero.
    const double shift = m.focalLength != 0 ? m.nearPlane * (m.eyeSeparation / 2) / m.focalLength : 0.0;
    const double hw = top * m.aspect;
    m.leftEyeFrustum = {-hw + shift, hw + shift, bottom, top, float(m.eyeSeparation / 2)};
    m.rightEyeFrustum = {-hw - shift, hw - shift, bottom, top, float(-m.eyeSeparation / 2)};
}

bool Camera::lookAtUsable(const double eye[3], const double centre[3]) {
    const double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    // The side vector f x up, up = (0, 1, 0).
    const double side = std::hypot(f[2], f[0]);
    // The threshold is relative to the vertical part. With eye (0, 0, 0) and centre (0, 5, 0),
    // side is 0 and the look-at is refused.
    return std::isfinite(side) && std::isfinite(f[1]) && side > 1e-12 * std::max(1.0, std::fabs(f[1]));
}

void Camera::centreOn(ModelTransform& t, const double p[3]) {
    // Translation := -(upper 3x3 of M) * p.
    for (int i = 0; i < 3; ++i) {
        double s = 0;
        // The rows of the upper 3x3 sit at i, i + 4 and i + 8 of the float matrix. For example, a
        // uniform scale of 2 and p = (1, 0, 0) give the translation (-2, 0, 0).
        for (int j = 0; j < 3; ++j) s += double(t.matrix[i + 4 * j]) * p[j];
        t.matrix[12 + i] = float(-s);
    }
}

bool Camera::scaleInRange(float scale, double factor) {
    const double next = double(scale) * factor;
    return std::isfinite(next) && std::fabs(next) >= 1e-20 && std::fabs(next) <= 1e20;
}

// The division is integer: a delta of 119 gives exponent 0 and factor 1, 240 gives 2, and -120
// gives 1 / sqrt(2).
double Camera::zoomFactor(int wheelDelta) { return std::pow(std::sqrt(2.0), wheelDelta / 120); }

double Camera::fitFactor(double r) {
    // The 3.0 / r test rejects radii so small that the quotient overflows; r = 1.5 gives 2.
    return std::isfinite(r) && r > 0 && std::isfinite(3.0 / r) ? 3.0 / r : 1.0;
}

void Camera::rescale(ModelClass& m) {
    m.transform->reset();
    const double c[3] = {m.center[0], m.center[1], m.center[2]};
    centreOn(*m.transform, c);
    // Centred first, so its size about its centre is what must fit, not its distance from the
    // file's origin.
    const double r = m.centredRadius();
    // Radius 0 (a single point) or a damaged box: keep the scale, the model is still centred.
    if (std::isfinite(r) && r > 0 && scaleInRange(m.transform->scale, 3.0 / r))
        m.transform->scaleBy(float(3.0 / r));
}

void Camera::placeLoaded(ModelClass& model, const ModelListClass& list, const ViewConfig& config) {
    const ModelClass* current = list.current();
    // Centred right away, so the first frame shows it and turns it about its centre.
    const bool centre = config.autocenter && !config.tmatrix;
    double factor = 1.0;
    if (list.count() == 1 || config.scaleToScreen) {
        // A single point (radius 0) or a damaged box keeps scale 1 and is still centred.
        factor = fitFactor(centre ? model.centredRadius() : model.radius());
    } else if (current) {
        // Without fitting, the new model takes the current model's scale; with no current model
        // the factor stays 1.
        factor = current->transform->scale;
    }
    if (std::isfinite(factor) && factor > 0) model.transform->scaleBy(float(factor));
    if (config.tmatrix && list.currentIndex() > 0 && current) model.transform->copyFrom(*current->transform);
    if (centre) {
        const double c[3] = {model.center[0], model.center[1], model.center[2]};
        // Centring comes after scaling, so the translation is built from the scaled 3x3 and the
        // centre still lands on the origin.
        centreOn(*model.transform, c);
    }
    model.transform->updateUnscaled();
}

bool Camera::project(const double object[3], const double modelview[16], const double projection[16],
                     const int viewport[4], double window[3]) {
    const double in[4] = {object[0], object[1], object[2], 1.0};
    double eye[4], clip[4];
    transformPoint(modelview, in, eye);
    transformPoint(projection, eye, clip);
    // With w = 0 the divide below would give infinities.
    if (clip[3] == 0.0) return false;
    for (int a = 0; a < 3; ++a) clip[a] /= clip[3];
    // NDC -1..1 maps onto the viewport: x = 0 in a viewport (0, 0, 800, 600) gives 400, and depth
    // -1..1 maps onto 0..1.
    window[0] = viewport[0] + (1 + clip[0]) * viewport[2] / 2;
    window[1] = viewport[1] + (1 + clip[1]) * viewport[3] / 2;
    window[2] = (1 + clip[2]) / 2;
    return true;
}

void Camera::multiply(const double a[16], const double b[16], double out[16]) {
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
            out[col * 4 + row] = s;
        }
}

bool Camera::unproject(const double window[3], const double modelview[16], const double projection[16],
                       const int viewport[4], double object[3]) {
    double both[16], inverse[16];
    // The product is taken in the order project applies the matrices, so its inverse takes clip
    // coordinates back to model coordinates.
    multiply(projection, modelview, both);
    if (!invert(both, inverse) || viewport[2] == 0 || viewport[3] == 0) return false;
    // The window point goes back to NDC with w = 1, reversing the mapping in project.
    const double in[4] = {(window[0] - viewport[0]) / viewport[2] * 2 - 1,
                          (window[1] - viewport[1]) / viewport[3] * 2 - 1, window[2] * 2 - 1, 1.0};
    double out[4];
    transformPoint(inverse, in, out);
    if (out[3] == 0.0) return false;
    for (int a = 0; a < 3; ++a) object[a] = out[a] / out[3];
    return true;
}
