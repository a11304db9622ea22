/*
 * Implements ModelTransform, a 4x4 float matrix stored column by column (row r, column c at c*4+r,
 * translation at 12 to 14) with its uniform scale kept apart, and ModelClass, which owns a model's
 * meshes and grids. Zones form one sequence, meshes first and grids after, and most view setters
 * write the model's view and then the same switch on each zone. Models form a tree through
 * parentModel and children; a derived model shares its source's transform and list compiler.
 * Display lists, four per zone from listBase, are deleted through the ListCompiler before the
 * zones go.
 */
#include "model/modelclass.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

#include "model/listcompiler.h"
#include "model/viewconfig.h"

// ---------------------------------------------------------------------------------------------
// ModelTransform

void ModelTransform::reset() {
    // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity.
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    scale = 1.0f;
    updateUnscaled();
}

void ModelTransform::multiplyLeft(const float r[16]) {
    float out[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Computes r times matrix in the column layout, so r acts after everything already in
            // matrix; the sum goes to a temporary because matrix is still being read.
            for (int k = 0; k < 4; ++k) s += r[k * 4 + row] * matrix[col * 4 + k];
            out[col * 4 + row] = s;
        }
    std::copy(out, out + 16, matrix);
}

void ModelTransform::rotateX(float angle) {
    const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    const float r[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
    multiplyLeft(r);
}

void ModelTransform::rotateY(float angle) {
    const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    const float r[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    multiplyLeft(r);
}

void ModelTransform::rotateZ(float angle) {
    const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    const float r[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    multiplyLeft(r);
}

void ModelTransform::rotateXYZ(float a, float b, float c) {
    // Each rotation multiplies on the left, so the result is Z times Y times X times the old
    // matrix; swapping the calls changes it.
    rotateX(a);
    rotateY(b);
    rotateZ(c);
}

void ModelTransform::scaleBy(float f) {
    // Scales the 3x3 block and the translation but not the bottom row; unscaledMatrix stays as it
    // was until updateUnscaled runs.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) matrix[i] *= f;
    scale *= f;
}

void ModelTransform::updateUnscaled() {
    // Divides the first twelve entries by the accumulated scale, with zero scale copying them
    // unchanged; after scaleBy(2) on the identity, matrix[0] of 2 gives 1.
    for (int i = 0; i < 12; ++i) unscaledMatrix[i] = scale != 0 ? matrix[i] / scale : matrix[i];
    unscaledMatrix[12] = unscaledMatrix[13] = unscaledMatrix[14] = 0;
    unscaledMatrix[15] = 1;
}

void ModelTransform::copyFrom(const ModelTransform& other) {
    std::copy(other.matrix, other.matrix + 16, matrix);
    scale = other.scale;
    updateUnscaled();
}

// ---------------------------------------------------------------------------------------------
// ModelClass

ModelClass::ModelClass() : clipPlane(new ClipPlane), transform(new ModelTransform) {}

ModelClass::~ModelClass() {
    // Lists go first because their count comes from zoneCount, which would be zero once the zones
    // are deleted; a derived model's transform belongs to its source, so only a non-derived model
    // deletes it.
    deleteOwnLists();
    qDeleteAll(meshes);
    qDeleteAll(grids);
    if (!derived) delete transform;
    // Only the model list deletes models (descendants first): children are detached, not deleted.
    for (ModelClass* child : children) child->parentModel = nullptr;
    if (parentModel) parentModel->children.removeAll(this);
}

void ModelClass::deleteOwnLists() {
    // Four lists per zone from listBase; a base of 0 or below means none were compiled.
    if (listBase > 0 && listCompiler_) listCompiler_->deleteLists(unsigned(listBase), 4 * zoneCount());
}

bool ModelClass::hasVertexFunctions() const {
    if (!functionNames.isEmpty()) return true;
    for (int k = 0; k < zoneCount(); ++k)
        if (zone(k)->CountOfFunctions > 0) return true;
    return false;
}

bool ModelClass::hasCellFunctions() const {
    if (!cellFunctionNames.isEmpty()) return true;
    for (int k = 0; k < zoneCount(); ++k)
        if (zone(k)->CountOfCellFunctions > 0) return true;
    return false;
}

Zone* ModelClass::zone(int k) const {
    if (k < 0) return nullptr;
    // With 3 meshes and 2 grids, k = 3 gives grids[0] and k = 5 gives nullptr.
    if (k < meshes.size()) return meshes[k];
    k -= meshes.size();
    return k < grids.size() ? grids[k] : nullptr;
}

bool ModelClass::zoneShown(const Zone& z) const {
    // A lone zone is always shown, whatever shownZones holds.
    if (zoneCount() == 1) return true;
    const std::vector<int>& shown = shownZoneSet();
    return std::binary_search(shown.begin(), shown.end(), z.ZoneNumber);
}

const std::vector<int>& ModelClass::shownZoneSet() const {
    // The sorted copy is rebuilt only when shownZones differs from the last copy: under Qt's
    // implicit sharing that copy shares its data, so a write to shownZones detaches it and moves
    // constBegin.
    if (shownZones.constBegin() != shownZonesSeen_.constBegin() ||
        shownZones.size() != shownZonesSeen_.size()) {
        shownZonesSorted_.assign(shownZones.begin(), shownZones.end());
        std::sort(shownZonesSorted_.begin(), shownZonesSorted_.end());
        shownZonesSeen_ = shownZones;
    }
    return shownZonesSorted_;
}

QString ModelClass::displayName() const {
    if (!name.isEmpty()) return name;
    if (!fileName.isEmpty()) return fileName;
    return QStringLiteral("0x") + QString::number(quintptr(this), 16);
}

QString ModelClass::FileName() const {
    QString text = tr("Name: ") + (name.isEmpty() ? QStringLiteral("-") : name) + QLatin1Char('\n');
    text += tr("FileName: ") + (fileName.isEmpty() ? QStringLiteral("-") : fileName) + QLatin1Char('\n');
    return text;
}

void ModelClass::setParentModel(ModelClass* p) {
    // Reparenting to the same parent returns early, so children never gets a duplicate entry.
    if (p == parentModel) return;
    if (parentModel) parentModel->children.removeAll(this);
    parentModel = p;
    if (p) p->children.append(this);
}

int ModelClass::descendantCount() const {
    int n = children.size();
    for (const ModelClass* c : children) n += c->descendantCount();
    return n;
}

float ModelClass::radius() const {
    float r = sceneSize;
    for (const ModelClass* c : children) {
        const float* t = c->transform->matrix + 12;
        const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        // The bound grows to cover each child: its translation length plus its radius times its
        // scale, so a child at (3, 4, 0) with radius 2 and scale 0.5 needs 5 + 1 = 6.
        r = std::max(r, len + c->radius() * c->transform->scale);
    }
    return r;
}

double ModelClass::centredRadius() const {
    double r = 0;
    for (int k = 0; k < zoneCount(); ++k) {
        const Zone* z = zone(k);
        double c2 = 0, d2 = 0;
        for (int a = 0; a < 3; ++a) {
            const double c = (double(z->BoxMin[a]) + double(z->BoxMax[a])) / 2 - double(center[a]);
            const double d = double(z->BoxMax[a]) - double(z->BoxMin[a]);
            c2 += c * c;
            d2 += d * d;
        }
        // Centre offset plus the full box diagonal: a box from 0 to 2 on each axis with the centre
        // at the origin gives sqrt(3) + sqrt(12), about 5.2. No zones gives 0.
        r = std::max(r, std::sqrt(c2) + std::sqrt(d2));
    }
    return r;
}

void ModelClass::applyColors(const ViewConfig& config) {
    for (Mesh* m : meshes) m->applyColors(config);
    for (Grid* g : grids) g->applyColors(config);
    parseColor(config.selection, selectionColor);
    parseColor(config.axis, axisColor);
    parseColor(config.clipPlane, clipPlaneColor);
}

void ModelClass::clear() {
    // As in the destructor, lists are deleted while the zones still count them; transform, parent
    // and children are left as they are.
    deleteOwnLists();
    qDeleteAll(meshes);
    qDeleteAll(grids);
    meshes.clear();
    grids.clear();
    name.clear();
    fileName.clear();
    functionsMin.clear();
    functionsMax.clear();
    cellFunctionsMin.clear();
    cellFunctionsMax.clear();
    functionNames.clear();
    cellFunctionNames.clear();
    shownZones.clear();
    shownMaterials.clear();
    materials.clear();
}

void ModelClass::resetShownZones() {
    shownZones.clear();
    for (const Mesh* m : meshes) shownZones.append(m->ZoneNumber);
    for (const Grid* g : grids) shownZones.append(g->ZoneNumber);
}

void ModelClass::setVisible(bool v) {
    visible = v;
    emit changeVisible();
}

void ModelClass::switchVisible() {
    visible = !visible;
    emit changeVisible();
}

void ModelClass::copySwitchesToZones() {
    for (Mesh* m : meshes) m->copySwitches(view);
    for (Grid* g : grids) g->copySwitches(view);
}

void ModelClass::setViewVertices(bool on) {
    view.ViewVertices = on;
    for (Mesh* m : meshes) m->ViewVertices = on;
    for (Grid* g : grids) g->ViewVertices = on;
}

void ModelClass::setEdgesMode(int mode) {
    view.EdgesMode = mode;
    for (Mesh* m : meshes) m->EdgesMode = mode;
    for (Grid* g : grids) {
        g->EdgesMode = mode;
        // Only grids build edge data here: mode 1 bound edges, mode 2 surface edges, and mode 0
        // frees the edge buffer when draw data exists; other modes only store the value.
        if (mode == 1)
            g->constructBoundEdges();
        else if (mode == 2)
            g->constructSurfEdges();
        else if (mode == 0 && g->hasDrawData())
            std::vector<float>().swap(g->draw().EdgeLines);
    }
}

void ModelClass::setFacesMode(int mode) {
    view.FacesMode = mode;
    for (Mesh* m : meshes) m->FacesMode = mode;
    for (Grid* g : grids) g->FacesMode = mode;
}

void ModelClass::setViewColorLines(bool on) {
    view.ViewColorLines = on;
    for (Mesh* m : meshes) m->ViewColorLines = on;
    for (Grid* g : grids) g->ViewColorLines = on;
}

void ModelClass::setMassSelect(bool on) {
    massSelect = on;
    for (Mesh* m : meshes) m->MultiSelect = on;
    for (Grid* g : grids) g->MultiSelect = on;
}

bool ModelClass::hasSelectedPrimitives() const {
    for (const Mesh* mesh : meshes)
        for (const auto& kind : mesh->SelectedPrimitives)
            for (unsigned char s : kind)
                if (s) return true;
    return false;
}

int ModelClass::pickedFaceMaterial() const {
    // A face material exists only for pick mode 2 in list 1 on a mesh zone; anything else returns
    // -1.
    if (pickMode != 2 || pickList != 1 || pickZone < 0 || pickZone >= meshes.size()) return -1;
    const Mesh* m = meshes[pickZone];
    const size_t t = size_t(pickElement);
    // TriangleSources holds two entries per triangle, passed to material(): triangle 3 reads
    // entries 6 and 7, and a triangle past the end returns -1.
    if (pickElement < 0 || 2 * t + 1 >= m->TriangleSources.size()) return -1;
    return m->material(m->TriangleSources[2 * t], m->TriangleSources[2 * t + 1]);
}

void ModelClass::resetPick() {
    pickList = pickZone = pickElement = pickMode = -1;
    rulerList = rulerZone = rulerElement = rulerMode = -1;
    for (Mesh* m : meshes) m->dropSelectedTriangles();
    for (Grid* g : grids) g->dropSelectedTriangles();
}

void ModelClass::refreshMaterials() {
    materials.clear();
    for (const Mesh* m : meshes) {
        // An empty shownZones lets every mesh in; only shown primitives add their material, each
        // value once, sorted ascending at the end.
        if (!(zoneShown(*m) || shownZones.isEmpty()) || m->Materials.empty()) continue;
        for (int k = 0; k < KIND_COUNT; ++k) {
            const std::vector<int>& mats = m->Materials[size_t(k)];
            const int n = std::min(m->CountOfPrimitives[size_t(k)], int(mats.size()));
            for (int p = 0; p < n; ++p) {
                if (!m->isShown(k, p)) continue;
                if (!materials.contains(mats[size_t(p)])) materials.append(mats[size_t(p)]);
            }
        }
    }
    std::sort(materials.begin(), materials.end());
}

void ModelClass::copyZoneSettings(Zone& target, const Zone& source) {
    target.Name = source.Name;
    target.ZoneNumber = source.ZoneNumber;
    target.CountOfColorComponents = source.CountOfColorComponents;
    target.ViewVertices = source.ViewVertices;
    target.EdgesMode = source.EdgesMode;
    target.FacesMode = source.FacesMode;
    target.Transparent = source.Transparent;
    target.Opacity = source.Opacity;
    target.ViewColorLines = source.ViewColorLines;
    target.ViewBBox = source.ViewBBox;
    target.ViewInnerEdges = source.ViewInnerEdges;
    for (int a = 0; a < 3; ++a) {
        target.BoxMin[a] = source.BoxMin[a];
        target.BoxMax[a] = source.BoxMax[a];
        target.HalfSize[a] = source.HalfSize[a];
        target.Center[a] = source.Center[a];
    }
    target.Radius = source.Radius;
    target.Extent = source.Extent;
    // The ranges are sized by the target's own CountOfFunctions and zero-filled, then copied only
    // as far as both source vectors reach.
    const size_t n = size_t(std::max(target.CountOfFunctions, 0));
    target.FunctionsMin.assign(n, 0.0f);
    target.FunctionsMax.assign(n, 0.0f);
    for (size_t f = 0; f < n && f < source.FunctionsMin.size() && f < source.FunctionsMax.size(); ++f) {
        target.FunctionsMin[f] = source.FunctionsMin[f];
        target.FunctionsMax[f] = source.FunctionsMax[f];
    }
}

void ModelClass::makeDerived(ModelClass* source, int mode, int base) {
    name = source->name;
    // The model's own transform is deleted unless already shared; from here on it uses the
    // source's and never deletes it.
    if (!derived) delete transform;
    transform = source->transform;
    derived = true;
    listCompiler_ = source->listCompiler_;
    currentFunction = source->currentFunction;
    view = source->view;
    copySwitchesToZones();
    // Zones take the derived mode, while the model's view keeps the source's faces mode.
    setFacesMode(mode);
    view.FacesMode = source->view.FacesMode;
    if (mode == 6) {
        functionNames.clear();
        cellFunctionNames.clear();
    } else {
        functionNames = source->functionNames;
        cellFunctionNames = source->cellFunctionNames;
    }
    maxSizeI = source->maxSizeI;
    maxSizeJ = source->maxSizeJ;
    maxSizeK = source->maxSizeK;
    // A base of 0 or below lets compile assign new list numbers.
    listBase = base;
    resetShownZones();
    prepareData();
    if (parentModel != source) {
        parentModel = source;
        source->children.append(this);
    }
    for (int a = 0; a < 3; ++a) center[a] = source->center[a];
    sceneSize = source->radius();
    functionLocation = source->functionLocation;
    clipPlane->buildPlanePolygon(boxMin, boxMax);
    // The clip plane gets a copy of the transform as it is now; later changes to the transform do
    // not reach it.
    clipPlane->transform.copyFrom(*transform);
    drawDataFlag = true;
    ijkNumbers[0] = ijkNumbers[1] = ijkNumbers[2] = -1;
    prepareDataForDraw();
}
