// Material edits, opacity and border edges of a model.
#include <algorithm>

#include "model/edges.h"
#include "model/modelclass.h"

namespace {

// Calls f(material slot) for every primitive of every mesh with materials that `pick` accepts.
template <class Pick>
void editMaterials(QList<Mesh*>& meshes, int m, Pick pick) {
    // Meshes without a material table are skipped, so editing never creates one.
    for (Mesh* mesh : meshes) {
        if (mesh->Materials.empty()) continue;
        for (int k = 0; k < KIND_COUNT; ++k) {
            std::vector<int>& mats = mesh->Materials[size_t(k)];
            // Only min(primitive count, table size) entries are visited, so a short table is never
            // read past its end and a negative count visits nothing.
            const int n = std::min(mesh->CountOfPrimitives[size_t(k)], int(mats.size()));
            for (int p = 0; p < n; ++p)
                if (pick(*mesh, k, p, mats[size_t(p)])) mats[size_t(p)] = m;
        }
    }
}

}  // namespace

void ModelClass::rebuildAfterMaterialEdit() {
    prepareData();
    drawDataFlag = true;
    // All three ijkNumbers are set to -1 with drawDataFlag raised before prepareDataForDraw, as in
    // setOpacity and makeDerived.
    ijkNumbers[0] = ijkNumbers[1] = ijkNumbers[2] = -1;
    prepareDataForDraw();
}

void ModelClass::setSelectionMaterial(int m) {
    // Every selected primitive gets m, whatever its material was.
    editMaterials(meshes, m, [](const Mesh& mesh, int k, int p, int) { return mesh.isSelected(k, p); });
    rebuildAfterMaterialEdit();
}

void ModelClass::setSelectionMaterial(int oldMaterial, int m) {
    // A selected primitive changes only if it currently has oldMaterial.
    editMaterials(meshes, m, [oldMaterial](const Mesh& mesh, int k, int p, int current) {
        return current == oldMaterial && mesh.isSelected(k, p);
    });
    rebuildAfterMaterialEdit();
}

void ModelClass::renumberMaterial(int oldMaterial, int m) {
    editMaterials(meshes, m,
                  [oldMaterial](const Mesh&, int, int, int current) { return current == oldMaterial; });
    rebuildAfterMaterialEdit();
}

void ModelClass::fillMaterialZeros() {
    for (Mesh* mesh : meshes) {
        // Only meshes with no table get one: KIND_COUNT vectors of zeros sized by each kind's
        // primitive count, a negative count giving an empty vector.
        if (!mesh->Materials.empty()) continue;
        mesh->Materials.assign(KIND_COUNT, {});
        for (int k = 0; k < KIND_COUNT; ++k)
            mesh->Materials[size_t(k)].assign(size_t(std::max(mesh->CountOfPrimitives[size_t(k)], 0)), 0);
    }
    refreshMaterials();
}

void ModelClass::setOpacity(bool transparent, double a) {
    // Opaque requests and values above 1 apply 1, negatives 0: transparent 0.4 applies 0.4,
    // transparent -0.2 applies 0, opaque 0.4 applies 1.
    double applied = (!transparent || a > 1) ? 1.0 : a;
    if (applied < 0) applied = 0;
    view.Transparent = transparent;
    view.Opacity = applied;
    for (Mesh* mesh : meshes) {
        mesh->Transparent = transparent;
        mesh->setOpacity(applied);
    }
    for (Grid* grid : grids) {
        grid->Transparent = transparent;
        grid->setOpacity(applied);
    }
    // Draw data is rebuilt only in faces mode 4 with meshes present.
    if (view.FacesMode == 4 && !meshes.isEmpty()) {
        drawDataFlag = true;
        ijkNumbers[0] = ijkNumbers[1] = ijkNumbers[2] = -1;
        prepareDataForDraw();
    }
}

void ModelClass::findBorderEdges() {
    for (Mesh* mesh : meshes) {
        // Toggles per mesh: existing lines are freed, swapping with an empty vector to release
        // memory; otherwise boundaryEdges(false) computes them.
        if (!mesh->Lines.empty())
            std::vector<unsigned int>().swap(mesh->Lines);
        else
            mesh->boundaryEdges(false);
    }
}

void ModelClass::findBorderMaterialEdges(int m) {
    for (Mesh* mesh : meshes) storeEdgeLines(*mesh, singleEdges(*mesh, m, true));
}
