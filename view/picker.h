// Turns a click into the current model's pick state: the picked vertex (with the ruler's
// second point) or face, and with multi select the face's primitive added to or removed from
// the selection.
#pragma once

#include "model/pick.h"

class ModelClass;
struct ViewConfig;

// GUI thread. Owns nothing; `config` (its selActiveMat rule) outlives it.
class Picker {
public:
    explicit Picker(const ViewConfig& config) : config_(config) {}

    // Picks at widget position (x, y) (y downward) with the matrices the model's last frame
    // used and `viewport`. Nothing hit: the picked element becomes nothing and the ruler point
    // stays. A vertex becomes the picked element; with `keepFirstPoint` a vertex picked before
    // becomes the ruler's second point, otherwise the second point goes. A face resets the
    // second point; in a mesh with multi select on, its primitive is selected when `leftOnly`
    // and deselected otherwise (with selActiveMat, every primitive of the face's material in
    // that mesh), the selection arrays are made when missing and the selection triangles
    // rebuilt. Returns the hit.
    PickHit pick(ModelClass& model, int x, int y, PickKind kind, const int viewport[4], bool keepFirstPoint,
                 bool leftOnly);

private:
    const ViewConfig& config_;
};
