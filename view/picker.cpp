#include "view/picker.h"

#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

// Sets (or clears) the selection flag of primitive `index` of `kind`, and with `sameMaterial`
// of every primitive of that one's material, making the per-kind flag arrays when missing.
void markSelection(Mesh& mesh, int kind, int index, bool on, bool sameMaterial) {
    if (kind < 0 || kind >= KIND_COUNT || index < 0 || index >= mesh.storedCount(kind)) return;
    if (mesh.SelectedPrimitives.empty()) mesh.SelectedPrimitives.assign(KIND_COUNT);
    auto flags = [&](int k) -> std::vector<unsigned char>& {
        std::vector<unsigned char>& f = mesh.SelectedPrimitives[size_t(k)];
        // Arrays made elsewhere may be short; a flag is never written out of them.
        if (f.size() < size_t(mesh.storedCount(k))) f.resize(size_t(mesh.storedCount(k)), 0);
        return f;
    };
    for (int k = 3; k < KIND_COUNT; ++k)
        if (mesh.storedCount(k) > 0) flags(k);
    const unsigned char value = on ? 1 : 0;
    if (!sameMaterial || !mesh.hasMaterials()) {
        flags(kind)[size_t(index)] = value;
        return;
    }
    const int material = mesh.material(kind, index);
    for (int k = 3; k < KIND_COUNT; ++k) {
        const int n = mesh.storedCount(k);
        if (n <= 0) continue;
        std::vector<unsigned char>& f = flags(k);
        for (int p = 0; p < n; ++p)
            if (mesh.isShown(k, p) && mesh.material(k, p) == material) f[size_t(p)] = value;
    }
}

}  // namespace

PickHit Picker::pick(ModelClass& m, int x, int y, PickKind kind, const int viewport[4], bool keepFirstPoint,
                     bool leftOnly) {
    const PickHit hit = pickElement(m, x, y, kind, viewport, m.modelview, m.projection);
    if (!hit.hit()) {
        m.pickList = m.pickZone = m.pickElement = m.pickMode = -1;
        return hit;
    }
    if (kind == PickKind::Vertex) {
        // Only a vertex can be the ruler's other end: after a face or nothing the ruler starts
        // afresh.
        if (keepFirstPoint && m.pickMode == 1) {
            m.rulerList = m.pickList;
            m.rulerZone = m.pickZone;
            m.rulerElement = m.pickElement;
            m.rulerMode = 1;
        } else {
            m.rulerList = m.rulerZone = m.rulerElement = m.rulerMode = -1;
        }
        m.pickList = hit.list;
        m.pickZone = hit.zone;
        m.pickElement = hit.element;
        m.pickMode = 1;
        return hit;
    }
    m.rulerList = m.rulerZone = m.rulerElement = m.rulerMode = -1;
    m.pickList = hit.list;
    m.pickZone = hit.zone;
    m.pickElement = hit.element;
    m.pickMode = 2;
    if (hit.list != 1) return hit;
    Mesh& mesh = *m.meshes[hit.zone];
    const size_t t = size_t(hit.element);
    if (!mesh.MultiSelect || 2 * t + 1 >= mesh.TriangleSources.size()) return hit;
    markSelection(mesh, mesh.TriangleSources[2 * t], mesh.TriangleSources[2 * t + 1], leftOnly,
                  config_.selActiveMat);
    mesh.buildSelectedFaces();
    mesh.buildSelectedTriangles();
    return hit;
}
