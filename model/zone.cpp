/*
 * Holds a model zone's state: bounds and function ranges taken from its vertices, colours taken
 * from the view configuration, a block of four display lists at ListBase, and draw buffers created
 * on the first call to draw(). Readers go through drawn(), which hands back a shared empty
 * DrawData when nothing was built. The ensure methods rebuild edge lines and view points only
 * while their pending flags are set. Face triangles can be released down to runs and later
 * recomputed by restoreFaceArrays. Mesh adds per-kind primitive tables and Grid adds I, J, K
 * sizes; each release frees through releaseZone and then resets.
 */
#include "model/zone.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <new>

#include "model/geometry.h"
#include "model/listcompiler.h"
#include "model/viewconfig.h"

namespace {

void setColor(float c[4], float r, float g, float b, float a) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// Returned for polygon kinds and unknown kinds, so callers can loop over its zero faces without
// checking the kind.
const CellFaces kNoFaces = {0, {}};
// Each table gives the face count, then for each face its vertex count and indices into the cell's
// own vertices (0..3 here). Neighbouring faces walk a shared edge in opposite directions, so the
// faces share one winding: edge 1-2 runs 1→2 in the first face and 2→1 in the second.
const CellFaces kTetrahedron = {4, {{3, {1, 2, 3}}, {3, {0, 2, 1}}, {3, {0, 1, 3}}, {3, {0, 3, 2}}}};
// The apex is vertex 4 and the quad base is the last face.
const CellFaces kPyramid = {
    5, {{3, {0, 1, 4}}, {3, {1, 2, 4}}, {3, {2, 3, 4}}, {3, {3, 0, 4}}, {4, {0, 3, 2, 1}}}};
// Vertices 0..2 and 3..5 form the two triangles, joined by three quads.
const CellFaces kPrism = {
    5, {{3, {0, 1, 2}}, {3, {5, 4, 3}}, {4, {0, 2, 5, 3}}, {4, {2, 1, 4, 5}}, {4, {1, 0, 3, 4}}}};
const CellFaces kHexahedron = {6,
                               {{4, {0, 1, 5, 4}},
                                {4, {0, 3, 2, 1}},
                                {4, {0, 4, 7, 3}},
                                {4, {6, 7, 4, 5}},
                                {4, {6, 2, 3, 7}},
                                {4, {6, 5, 1, 2}}}};

// Swapping with an empty temporary gives back the capacity, which clear() would keep.
template <class T>
void freeVector(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

// Polygon kinds below POLYGON_KINDS use their own number as the vertex count, so kind 3 gives 3
// and kind 0 gives 0. A result of 0 tells callers that the kind stores nothing.
int verticesOfKind(int kind) {
    if (kind >= 0 && kind < POLYGON_KINDS) return kind;
    switch (kind) {
        case KIND_TETRAHEDRON:
            return 4;
        case KIND_PYRAMID:
            return 5;
        case KIND_PRISM:
            return 6;
        case KIND_HEXAHEDRON:
            return 8;
        default:
            return 0;
    }
}

const CellFaces& cellFaces(int kind) {
    switch (kind) {
        case KIND_TETRAHEDRON:
            return kTetrahedron;
        case KIND_PYRAMID:
            return kPyramid;
        case KIND_PRISM:
            return kPrism;
        case KIND_HEXAHEDRON:
            return kHexahedron;
        default:
            return kNoFaces;
    }
}

// Deletes count lists starting at offset first in the zone's block; with no Compiler nothing is
// deleted.
void Zone::releaseLists(int first, int count) {
    // ListBase is 0 until the first build; deleting there would hit another model.
    if (ListBase != 0 && Compiler) Compiler->deleteLists(ListBase + unsigned(first), count);
}

// ---------------------------------------------------------------------------------------------

Zone::Zone() : ListBase(0) {
    // These defaults hold until applyColors copies the configured colours. BothColor and OwnColor
    // are never overwritten there; setOpacity only changes their alpha.
    setColor(PointsColor, 0.125f, 0.125f, 0.125f, 1);
    setColor(EdgesColor, 0.125f, 0.125f, 0.125f, 1);
    setColor(FrontColor, 0.125f, 0.125f, 0.75f, 1);
    setColor(BackColor, 0.125f, 0.75f, 0.125f, 1);
    setColor(BothColor, 1, 1, 1, 1);
    setColor(OwnColor, 0, 0, 0, 1);
    setColor(LinesColor, 1, 0, 0, 1);
    setColor(SelectColor, 1, 1, 1, 1);
    Zone::reset();
}

// Frees lists and buffers only; there is no reset, since the object is going away.
Zone::~Zone() { releaseZone(); }

// Clears scalars, names and function ranges. Vertices, colours and ListBase stay as they are, and
// clear() keeps capacity; release pairs this with releaseZone for a full clear.
void Zone::reset() {
    for (int a = 0; a < 3; ++a) BoxMin[a] = BoxMax[a] = HalfSize[a] = Center[a] = 0;
    Radius = 0;
    Extent = 0;
    FunctionsMin.clear();
    FunctionsMax.clear();
    CellFunctionsMin.clear();
    CellFunctionsMax.clear();
    MultiSelect = 0;
    edgeBuffersPending = false;
    viewPointsPending = false;
    ZoneNumber = 0;
    ViewVertices = 0;
    EdgesMode = 0;
    FacesMode = 0;
    Transparent = 0;
    Opacity = 1.0;
    ViewColorLines = 0;
    ViewBBox = 0;
    ViewInnerEdges = 0;
    Name.clear();
    CountOfVertices = 0;
    CountOfFunctions = 0;
    CountOfColorComponents = 0;
    CountOfCellFunctions = 0;
}

// The block holds four lists (offsets 0..3). Offset 3 is also dropped on its own by
// dropSelectedTriangles.
void Zone::releaseZone() {
    releaseLists(0, 4);
    freeVector(FunctionsMin);
    freeVector(FunctionsMax);
    freeVector(CellFunctionsMin);
    freeVector(CellFunctionsMax);
    freeVector(Lines);
    freeVector(Vertices);
    freeVector(Functions);
    freeVector(FunctionIsMaterial);
    freeVector(VertexColors);
    drawData_.reset();
}

// Allocating on demand means a zone that is never drawn carries no draw buffers.
DrawData& Zone::draw() {
    if (!drawData_) drawData_ = std::make_unique<DrawData>();
    return *drawData_;
}

// The static empty instance lets readers skip null checks, and reading never allocates.
const DrawData& Zone::drawn() const {
    static const DrawData none;
    return drawData_ ? *drawData_ : none;
}

void Zone::ensureEdgeBuffers() {
    ensureEdgeLines();
    ensureViewPoints();
}

// The flag is cleared before the build, so each time the flag is set the build runs once.
void Zone::ensureEdgeLines() {
    if (!edgeBuffersPending) return;
    edgeBuffersPending = false;
    buildEdgeLines();
}

void Zone::ensureViewPoints() {
    if (!viewPointsPending) return;
    viewPointsPending = false;
    buildViewPoints();
}

void Zone::release() {
    releaseZone();
    reset();
}

// parseColor leaves a colour untouched for malformed text, so a bad entry keeps the previous
// colour. Alpha at index 3 is never written here, so opacity survives a colour change.
void Zone::applyColors(const ViewConfig& config) {
    parseColor(config.points, PointsColor);
    parseColor(config.edges, EdgesColor);
    parseColor(config.frontFaces, FrontColor);
    parseColor(config.backFaces, BackColor);
    parseColor(config.boundaryEdges, LinesColor);
    parseColor(config.selection, SelectColor);
}

// Only the four face colours take the alpha; points, edges, boundary lines and selection stay
// opaque.
void Zone::setOpacity(double value) {
    Opacity = value;
    const float a = float(value);
    FrontColor[3] = BackColor[3] = BothColor[3] = OwnColor[3] = a;
}

// Opacity is copied as a number only; the face colours' alpha changes only through setOpacity.
void Zone::copySwitches(const ViewSwitches& s) {
    ViewVertices = s.ViewVertices;
    EdgesMode = s.EdgesMode;
    FacesMode = s.FacesMode;
    Transparent = s.Transparent;
    Opacity = s.Opacity;
    ViewColorLines = s.ViewColorLines;
    ViewBBox = s.ViewBBox;
    ViewInnerEdges = s.ViewInnerEdges;
}

// Returns 0, or 4 when an allocation fails, in which case bounds may already be partly updated.
// Example: vertices (0,0,0) and (2,0,0) give BoxMin x 0, BoxMax x 2, HalfSize (1,0,0), Center
// (1,0,0), Radius 1 and Extent 1 + 2 = 3.
int Zone::computeSize() {
    try {
        // Vertices holds xyz triples, so fewer than 3 × CountOfVertices values counts as no
        // geometry. The ranges are then sized to the function count and zeroed.
        if (CountOfVertices <= 0 || Vertices.size() < size_t(3) * size_t(CountOfVertices)) {
            for (int a = 0; a < 3; ++a) BoxMin[a] = BoxMax[a] = HalfSize[a] = Center[a] = 0;
            Radius = 0;
            Extent = 0;
            FunctionsMin.assign(size_t(std::max(CountOfFunctions, 0)), 0.0f);
            FunctionsMax.assign(size_t(std::max(CountOfFunctions, 0)), 0.0f);
            return 0;
        }
        const size_t n = size_t(CountOfVertices);
        double sum[3] = {0, 0, 0};
        // Seeding from the first vertex avoids infinity sentinels in the box.
        for (int a = 0; a < 3; ++a) BoxMin[a] = BoxMax[a] = float(Vertices[size_t(a)]);
        for (size_t i = 0; i < n; ++i) {
            for (int a = 0; a < 3; ++a) {
                const double v = Vertices[3 * i + size_t(a)];
                const float f = float(v);
                if (f > BoxMax[a]) BoxMax[a] = f;
                if (f < BoxMin[a]) BoxMin[a] = f;
                sum[a] += v;
            }
        }
        for (int a = 0; a < 3; ++a) {
            HalfSize[a] = (BoxMax[a] - BoxMin[a]) * 0.5f;
            // Center is the vertex mean, not the box centre: x values 0, 0, 3 give a Center of 1
            // but a box centre of 1.5.
            Center[a] = float(sum[a] / double(n));
        }
        float best = 0;
        for (size_t i = 0; i < n; ++i) {
            float d2 = 0;
            for (int a = 0; a < 3; ++a) {
                const float d = float(Vertices[3 * i + size_t(a)]) - Center[a];
                d2 += d * d;
            }
            if (d2 > best) best = d2;
        }
        // Radius is the largest distance from that mean, so a sphere around Center encloses every
        // vertex.
        Radius = std::sqrt(best);
        // When Functions is empty, the ranges keep their previous contents. Otherwise entries
        // beyond Functions.size() stay at 0..0.
        if (!Functions.empty()) {
            const size_t fc = size_t(std::max(CountOfFunctions, 0));
            FunctionsMin.assign(fc, 0.0f);
            FunctionsMax.assign(fc, 0.0f);
            for (size_t f = 0; f < fc && f < Functions.size(); ++f) {
                // Ranges run over finite values only; a function with none keeps 0..0.
                FiniteRange r;
                for (double v : Functions[f]) r.add(v);
                FunctionsMin[f] = r.lo;
                FunctionsMax[f] = r.hi;
            }
        }
        // Extent adds the box centre's distance from the origin to the box diagonal, covering the
        // whole box as seen from the origin.
        float c2 = 0, d2 = 0;
        for (int a = 0; a < 3; ++a) {
            const float c = (BoxMin[a] + BoxMax[a]) / 2, d = BoxMax[a] - BoxMin[a];
            c2 += c * c;
            d2 += d * d;
        }
        Extent = std::sqrt(c2) + std::sqrt(d2);
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: computeSize";
        return 4;
    }
}

void Zone::dropColorLines() {
    if (!drawData_) return;
    freeVector(drawData_->ColorLines);
    freeVector(drawData_->ColorLineColors);
}

// Triangles take 9 floats each (three xyz corners), so first 2 and count 1 copy floats 18..26.
// After a release, they are recomputed from the mesh instead.
void Zone::copyFaceTriangles(int first, int count, float* out) const {
    const std::vector<float>& tris = drawn().FaceTriangles;
    if (tris.empty() && faceArraysReleased())
        computeFaceTriangles(first, count, out);
    else
        std::copy_n(tris.begin() + ptrdiff_t(first) * 9, size_t(count) * 9, out);
}

// Returns early when nothing was drawn, when the arrays are already released or when there are no
// triangles. If faceRuns fails or allocation throws, the arrays stay in place.
void Zone::releaseFaceArrays() {
    if (!drawData_ || faceArraysReleased() || drawData_->FaceTriangles.empty()) return;
    std::vector<int> runs;
    try {
        if (!faceRuns(runs)) return;
    } catch (const std::bad_alloc&) {
        return;  // keeping the arrays is always safe
    }
    // The runs are taken before anything is freed, so a failure above leaves the arrays intact.
    drawData_->ReleasedFacePoints = facePointCount();
    drawData_->ReleasedFaceRuns.swap(runs);
    freeVector(drawData_->FaceTriangles);
    freeVector(drawData_->FaceNormals);
}

// Builds into locals and swaps them in only on success. A failed allocation returns 4 and leaves
// the zone still released.
int Zone::restoreFaceArrays() {
    if (!faceArraysReleased()) return 0;
    DrawData& d = *drawData_;
    const int triangles = faceTriangleCount();
    try {
        std::vector<float> tris(size_t(triangles) * 9), normals(size_t(triangles) * 9);
        computeFaceTriangles(0, triangles, tris.data());
        for (size_t t = 0; t < size_t(triangles); ++t) {
            const float* p = &tris[9 * t];
            float n[3];
            // Each triangle's flat normal is copied to all three of its corners, so the normals
            // keep the same 9-per-triangle layout as the triangles.
            flatNormal(p, p + 3, p + 6, n);
            for (int c = 0; c < 3; ++c) std::copy(n, n + 3, &normals[9 * t + 3 * size_t(c)]);
        }
        d.FaceTriangles.swap(tris);
        d.FaceNormals.swap(normals);
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: restoreFaceArrays";
        return 4;
    }
    // The released markers are cleared only once the rebuilt arrays are in place.
    d.ReleasedFacePoints = 0;
    freeVector(d.ReleasedFaceRuns);
    return 0;
}

void Zone::dropSelectedTriangles() {
    if (drawData_) {
        freeVector(drawData_->SelectedTriangles);
        freeVector(drawData_->SelectedNormals);
    }
    // Also deletes the display list at offset 3 of the zone's block.
    releaseLists(3, 1);
}

// ---------------------------------------------------------------------------------------------

Mesh::Mesh() { Mesh::reset(); }

Mesh::~Mesh() { Mesh::release(); }

void Mesh::reset() {
    Zone::reset();
    CountOfPrimitives.fill(0);
    SurfaceFaceCount.fill(0);
    SelectedFaceCount.fill(0);
    // Counts start at zero and every kind starts visible.
    KindVisible.fill(1);
}

// releaseZone comes first and reset comes last, so the counts end at zero along with the emptied
// tables.
void Mesh::release() {
    releaseZone();
    Primitives.clear();
    CellFunctions.clear();
    Materials.clear();
    ShownPrimitives.clear();
    SelectedPrimitives.clear();
    freeVector(SelectedVertices);
    freeVector(TriangleSources);
    SurfaceFaces.clear();
    SelectedFaces.clear();
    reset();
}

void Mesh::compactTables() {
    CountOfPrimitives.compact();
    Primitives.compact();
    CellFunctions.compact();
    Materials.compact();
    ShownPrimitives.compact();
    SelectedPrimitives.compact();
}

int Mesh::primitiveCount() const {
    long long total = 0;
    for (int c : CountOfPrimitives) total += c;
    return int(total);
}

// Takes the smaller of the declared count and what Primitives holds. For example, 10 declared
// hexahedra with 64 ints stored give 64 / 8 = 8. A negative count or an unknown kind gives 0.
int Mesh::storedCount(int kind) const {
    const int per = verticesOfKind(kind);
    if (per <= 0) return 0;
    const size_t held = Primitives[size_t(kind)].size() / size_t(per);
    return int(std::min<size_t>(size_t(std::max(CountOfPrimitives[size_t(kind)], 0)), held));
}

// Returns 0 for any kind or index out of range, and when no materials were loaded.
int Mesh::material(int kind, int index) const {
    if (kind < 0 || kind >= KIND_COUNT || index < 0 || Materials.empty()) return 0;
    const std::vector<int>& m = Materials[size_t(kind)];
    return size_t(index) < m.size() ? m[size_t(index)] : 0;
}

// ---------------------------------------------------------------------------------------------

Grid::Grid() : SizeI(-1), SizeJ(-1), SizeK(-1) { Grid::reset(); }

Grid::~Grid() { Grid::release(); }

void Grid::reset() { Zone::reset(); }

// A size of -1 marks the grid as unset, so cellCount gives 0 and shape gives None.
void Grid::release() {
    releaseZone();
    freeVector(CellFunctions);
    SizeI = SizeJ = SizeK = -1;
    reset();
}

// Multiplies cellsAlong for each axis in long long; any size below 1 gives 0.
long long Grid::cellCount() const {
    if (SizeI < 1 || SizeJ < 1 || SizeK < 1) return 0;
    return (long long)cellsAlong(SizeI) * cellsAlong(SizeJ) * cellsAlong(SizeK);
}

// Counts the axes of size 1. None of them gives Volume and one gives Flat, so 10×10×1 is Flat. Two
// or three give None, so 10×1×1 is None.
Grid::Shape Grid::shape() const {
    if (SizeI < 1 || SizeJ < 1 || SizeK < 1) return Shape::None;
    const int flat = (SizeI == 1) + (SizeJ == 1) + (SizeK == 1);
    return flat == 0 ? Shape::Volume : flat == 1 ? Shape::Flat : Shape::None;
}
