// The geometry of one zone of a model: unstructured meshes and structured IJK grids.
// Primary data (vertices, primitives, materials, functions) is filled by the readers;
// everything else is derived by the topology and draw-buffer builds.
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "model/kindtable.h"

struct ViewConfig;

// Kind slots of a mesh: 3..99 polygons with that many vertices, then the volume cells.
enum PrimitiveKind {
    // Slot 2 holds segments; 100, 102 and 105..107 hold nothing: verticesOfKind gives them 0.
    KIND_COUNT = 110,
    POLYGON_KINDS = 100,
    KIND_TETRAHEDRON = 101,
    KIND_PYRAMID = 103,
    KIND_PRISM = 104,
    KIND_HEXAHEDRON = 108,
};

// Corners of one primitive of the kind: the kind itself below 100, 4/5/6/8 for the cells, 0 for
// any other number (so a kind that is no slot stores nothing).
int verticesOfKind(int kind);

// True for the four cell kinds only; any other number, slot or not, is no volume kind.
inline bool isVolumeKind(int kind) {
    return kind == KIND_TETRAHEDRON || kind == KIND_PYRAMID || kind == KIND_PRISM || kind == KIND_HEXAHEDRON;
}

// Faces of the volume cells in local vertex numbers, in emission order; outward by the
// right-hand rule for cells stored in the documented vertex order.
// One face: `count` corners (3 or 4) in v[0..count-1]; an unused entry is 0.
struct CellFace {
    int count;
    int v[4];
};
// The faces of one cell kind, `count` of them (0 for kinds that are not cells).
struct CellFaces {
    int count;
    CellFace faces[6];
};
const CellFaces& cellFaces(int kind);  // empty table for kinds that are not volume cells

class ListCompiler;

// Per-model view switches, copied as a whole into every zone. FacesMode: 0 no faces, 1 front
// colour, 2 front and back colours, 3 one colour for both, 4 material colours, 5 the current
// function through the palette. Opacity is 0..1. The ijk numbers are -1 when not chosen.
struct ViewSwitches {
    // The flags are 0 or 1. EdgesMode: 0 none, 1 contour (boundary) edges, 2 surface edges; a
    // grid keeps whatever lines the IJK panel added in mode 3.
    unsigned char ViewVertices = 0;
    int EdgesMode = 0;
    int FacesMode = 1;
    unsigned char Transparent = 0;
    double Opacity = 1.0;
    unsigned char ViewColorLines = 0;
    unsigned char CutState = 0;
    unsigned char ShowAxes = 0;
    unsigned char stereoOn = 0;
    int ijkI = -1, ijkJ = -1, ijkK = -1, ijkZone = -1;
    unsigned char ViewBBox = 0;
    unsigned char ViewInnerEdges = 0;
};

// Draw buffers of a zone; counts are numbers of points (size / 3 for the float triples).
struct DrawData {
    // Float triples in model coordinates: EdgeLines and ColorLines in pairs of points;
    // FaceTriangles and SelectedTriangles in threes, with a normal per point in FaceNormals and
    // SelectedNormals. FaceTexCoords holds one palette coordinate per face point; FaceColors and
    // ColorLineColors RGBA bytes per point. Any may be empty: the draw code checks each size.
    std::vector<float> EdgeLines;
    std::vector<float> FaceTriangles;
    std::vector<float> FaceNormals;
    std::vector<float> FaceTexCoords;
    std::vector<unsigned char> FaceColors;
    std::vector<float> SelectedTriangles;
    std::vector<float> SelectedNormals;
    std::vector<float> ColorLines;
    std::vector<unsigned char> ColorLineColors;
    std::vector<double> ViewPoints;     // 3 doubles per point
    std::vector<int> ViewPointNumbers;  // the vertex number of each view point
    // While FaceTriangles and FaceNormals are released (see Zone::releaseFaceArrays): the
    // points they held, and per face size in draw order the size and its first triangle.
    int ReleasedFacePoints = 0;
    std::vector<int> ReleasedFaceRuns;
};

// One zone's data and derived buffers. Coordinates are model coordinates (the model's
// transform places them in the world); vertex and primitive numbers are 0-based. The zone owns
// every array here; its GL lists belong to `Compiler`. Builds run on one zone per thread at
// most: two threads must not touch the same zone.
class Zone {
public:
    // A new zone is empty (counts 0, no faces drawn until copySwitches) with the default colours.
    Zone();
    virtual ~Zone();
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

    // Puts the counts, switches, sizes and ranges back to an empty zone's; the arrays stay.
    virtual void reset();
    // Frees every array, the draw buffers and the zone's GL lists, then resets.
    virtual void release();

    // Takes the point, edge, face, boundary and selection colours from the configuration; a
    // colour that does not parse leaves the zone's as it was.
    void applyColors(const ViewConfig& config);
    // Box, centre, radius, extent and the vertex function ranges from the vertices. The centre
    // is the mean of the vertices (not the box centre) and the radius the largest distance
    // from it. No vertices, or fewer stored than counted, gives all 0. Returns 0, or 4 when
    // out of memory.
    int computeSize();
    // Sets the alpha of the face colours as well (not of points, edges or selection).
    void setOpacity(double value);
    // CutState, ShowAxes, stereoOn and the ijk numbers stay with the model: only the zone's
    // drawing switches are copied.
    void copySwitches(const ViewSwitches& s);
    bool hasFunctions() const { return CountOfFunctions > 0 && !Functions.empty(); }

    // RGBA colours, each 0..1. Front, back and both-sides colours serve FacesMode 1..3; OwnColor,
    // black by default, overrides every face colouring when it is not black (isosurface levels).
    float PointsColor[4];
    float EdgesColor[4];
    float FrontColor[4];
    float BackColor[4];
    float BothColor[4];
    float OwnColor[4];
    float LinesColor[4];
    float SelectColor[4];
    // What computeSize found, in model coordinates; all 0 before it runs and after reset().
    float BoxMin[3];
    float BoxMax[3];
    float HalfSize[3];
    float Center[3];
    float Radius;
    // Distance of the box centre from the origin plus the box diagonal.
    float Extent;
    // Per function, over its finite values only; 0..0 for a function with none.
    std::vector<float> FunctionsMin, FunctionsMax;
    std::vector<float> CellFunctionsMin, CellFunctionsMax;
    // The zone's copy of the model's drawing switches, set by copySwitches. Ordered by size,
    // as are the counts below, and the eight single bytes kept together: a file of a million
    // zones pays for every byte of padding.
    int EdgesMode;
    int FacesMode;
    double Opacity;
    unsigned char ViewVertices;
    unsigned char Transparent;
    unsigned char ViewColorLines;
    unsigned char ViewBBox;
    unsigned char ViewInnerEdges;
    // Mirrors the model's mass-select mode (setMassSelect); nothing reads it per zone today.
    unsigned char MultiSelect;
    // Edge lines and view points of a mesh cost as much as its faces and most frames draw
    // neither: the face build marks them pending and the first reader builds each one it needs.
    bool edgeBuffersPending = false;  // edge lines
    bool viewPointsPending = false;
    // The zone's title in the file where the format has one (Tecplot, STL solid); else empty.
    QString Name;
    std::vector<unsigned int> Lines;  // indexed line set: vertex-number pairs (border edges)
    // The declared count: Vertices holds 3 * CountOfVertices values once a reader succeeded; the
    // builds still check it against the array before trusting it.
    int CountOfVertices;
    int CountOfFunctions;                        // rows of Functions
    std::vector<double> Vertices;                // x, y, z per vertex
    std::vector<std::vector<double>> Functions;  // [function][vertex]
    // Per function, 1 when its values are material numbers rather than a field, else 0.
    std::vector<unsigned char> FunctionIsMaterial;
    // CountOfColorComponents floats per vertex; empty when the file has no colours.
    std::vector<float> VertexColors;
    int CountOfColorComponents;
    // The number of cell functions (rows of Grid::CellFunctions, values per primitive in
    // Mesh::CellFunctions); 0 when the file has none.
    int CountOfCellFunctions;
    // The zone's place among its file's zones, by which the zone filter shows it; 0 for a file of
    // one zone. Beside ListBase, which it pairs with.
    int ZoneNumber;

    // The draw buffers live in a block made on first write: a zone that is never drawn (a
    // report of a million tiny zones) keeps one pointer instead of eleven vectors.
    DrawData& draw();
    const DrawData& draw() const { return drawn(); }
    const DrawData& drawn() const;  // never allocates: an empty block when there is none
    bool hasDrawData() const { return drawData_ != nullptr; }

    int edgePointCount() const { return int(drawn().EdgeLines.size() / 3); }
    int facePointCount() const {
        return drawn().FaceTriangles.empty() ? drawn().ReleasedFacePoints
                                             : int(drawn().FaceTriangles.size() / 3);
    }
    int selectedPointCount() const { return int(drawn().SelectedTriangles.size() / 3); }
    int colorLinePointCount() const { return int(drawn().ColorLines.size() / 3); }
    int viewPointCount() const { return int(drawn().ViewPointNumbers.size()); }
    // The face triangles in draw order, the order `TriangleSources` and picking number them.
    // Readers outside the draw code go through these two: once the float arrays are released
    // the triangles are recomputed here, the same values as the arrays held. Corners are in
    // model coordinates.
    int faceTriangleCount() const { return facePointCount() / 3; }
    // Writes triangles first … first + count − 1, 9 floats each (3 corners × x, y, z), to
    // `out`; the range must lie within faceTriangleCount().
    void copyFaceTriangles(int first, int count, float* out) const;

    // Once uploaded, the float FaceTriangles and FaceNormals are a second copy of what the GL
    // buffer holds (as much memory as the vertices on an STL surface). releaseFaceArrays frees
    // them where the zone can compute them again (a mesh whose every surface face is valid;
    // elsewhere it does nothing), keeping facePointCount(); restoreFaceArrays builds them again
    // for the code that reads them, returning 0, or 4 when out of memory (still released).
    // Building the draw buffers again ends the released state.
    bool faceArraysReleased() const { return drawn().ReleasedFacePoints > 0; }
    void releaseFaceArrays();
    int restoreFaceArrays();

    // Each builds its buffers if still pending (the flags above) and clears the flag even when
    // the build fails, so a failed build is not retried every frame. Not const: call before
    // drawing.
    void ensureEdgeBuffers();  // both
    void ensureEdgeLines();
    void ensureViewPoints();

    // The first of the zone's four GL lists (the fourth holds the selection); 0 until built.
    unsigned int ListBase;
    // Who compiled the lists at ListBase, and so deletes them; set by the compiler.
    ListCompiler* Compiler = nullptr;
    void releaseLists(int first, int count);  // lists ListBase + first, ...; none before a build

    // The colour lines: the level lines of the palette's `size` entries across the face
    // triangles, coloured as the palette of that period and alpha. Needs the face texture
    // coordinates; without them the zone keeps no colour lines.
    void generateLines(int size, int period, int alpha);
    void dropColorLines();
    // Frees the selection triangles and the list that draws them.
    void dropSelectedTriangles();

protected:
    // Frees what Zone itself holds; the subclasses' release() calls it.
    void releaseZone();
    std::unique_ptr<DrawData> drawData_;
    // The lazy builds behind ensureEdgeLines and ensureViewPoints: 0, or 4 when out of memory.
    virtual int buildEdgeLines() { return 0; }
    virtual int buildViewPoints() { return 0; }
    // The face runs of releaseFaceArrays (size, first triangle per face size), or false when
    // the zone cannot recompute its triangles; and the recomputation of a range of them.
    virtual bool faceRuns(std::vector<int>&) const { return false; }
    virtual void computeFaceTriangles(int, int, float*) const {}
};

// An unstructured zone: primitives per kind, each a run of verticesOfKind(kind) vertex numbers.
// Indices from a file are not trusted: the builds skip primitives with a vertex number outside
// 0..CountOfVertices-1.
class Mesh : public Zone {
public:
    Mesh();
    ~Mesh() override;
    void reset() override;
    void release() override;

    bool hasMaterials() const { return !Materials.empty(); }
    // 0 where no material is stored: no table, a short one, or a kind or index outside it.
    int material(int kind, int index) const;
    // kind and index must lie inside the tables (unchecked): a primitive the mesh stores.
    bool isShown(int kind, int index) const {
        return ShownPrimitives.empty() || ShownPrimitives[kind].empty() || ShownPrimitives[kind][index];
    }
    bool isSelected(int kind, int index) const {
        return !SelectedPrimitives.empty() && !SelectedPrimitives[kind].empty() &&
               SelectedPrimitives[kind][index];
    }
    // The declared counts, not cut to what is stored as storedCount is.
    int primitiveCount() const;  // all kinds
    // Primitives of a kind the zone really stores: the declared count, never below 0 nor more
    // than the index array holds (a damaged count is not trusted); 0 for a kind without corners.
    int storedCount(int kind) const;
    void compactTables();  // drop per-kind slots left empty (indexing is unchanged)

    // Topology (derived faces) and draw buffers.
    // Each returns 0, or 4 when out of memory.
    // The ranges of the cell functions, over finite values.
    int computeCellsFuncs();
    // The outer faces of the shown cells (inner faces shared by two cells drop out) and the
    // shown polygons; with a non-empty `filter` and materials, only primitives whose material
    // is in it. Rebuilds the selected faces too.
    int buildSurfaceFaces(const QList<int>& filter);
    int buildSelectedFaces();
    // The selection triangles and their flat normals, as floats from `Vertices`: every face of
    // `SelectedFaces` cut into a fan about its first vertex. Without `SelectedPrimitives` the
    // buffers are left empty. Faces with a vertex number out of range are skipped.
    int buildSelectedTriangles();
    // Face triangles, normals and colours or texture coordinates from the surface faces. `row`
    // is the function to colour by at `location` (1 vertex, 2 cell), mapped from min..max to
    // the palette; other locations colour by FacesMode alone.
    int buildDrawBuffers(int row, float min, float max, int location);
    // The border: edges of the stored polygons (cells take no part) that only one polygon
    // uses; a kind whose array is shorter than its count is skipped whole. Counting leaves Lines
    // alone and writes the number of their distinct vertices to `vertexCount` when given;
    // otherwise Lines takes them. Returns the number of edges.
    int boundaryEdges(bool countVertices, int* vertexCount = nullptr);

    // Neighbourhoods through shared vertices, written into `SelectedPrimitives` (the caller
    // rebuilds the selected faces and triangles). A pass selects every primitive that shares a
    // vertex with a selected one; with `oneLevel` the last pass keeps selected only the
    // primitives it newly reached. Each returns 0, 4 when out of memory (the selection is then
    // unchanged) or 7 when the start is not in the mesh (likewise); `selected`, when given,
    // receives the number of primitives selected at the end.
    // `levels` passes over the current selection; nothing without `SelectedPrimitives`.
    int growSelection(int levels, bool oneLevel, int* selected = nullptr);
    // A new selection of primitive `index` of `kind`, grown by levels - 1 passes.
    int selectCellNeighbours(int kind, int index, int levels, bool oneLevel, int* selected = nullptr);
    // A new selection of the primitives that use `vertex` (the first level), grown by levels - 1
    // passes.
    int selectVertexNeighbours(int vertex, int levels, bool oneLevel, int* selected = nullptr);
    // The points the edge lines and view points hold, or will hold once built: a report counts
    // them without building buffers it never draws.
    int countEdgePoints() const;
    int countViewPoints() const;

    // The per-kind tables hold only the kinds in use; `table[k]` reads an empty vector (or a
    // count of 0) for the others.
    KindCounts<KIND_COUNT> CountOfPrimitives;
    KindTable<int, KIND_COUNT, false> Primitives;
    // The nullable tables are empty (null) or present with KIND_COUNT slots.
    KindTable<double, KIND_COUNT, true> CellFunctions;  // [kind][p * CountOfCellFunctions + f]
    KindTable<int, KIND_COUNT, true> Materials;
    KindFlags<KIND_COUNT> KindVisible;
    KindTable<unsigned char, KIND_COUNT, true> ShownPrimitives;
    KindTable<unsigned char, KIND_COUNT, true> SelectedPrimitives;
    std::vector<unsigned char> SelectedVertices;
    std::vector<int> TriangleSources;  // (kind, index) per face triangle
    KindCounts<POLYGON_KINDS> SurfaceFaceCount;
    KindCounts<POLYGON_KINDS> SelectedFaceCount;
    KindTable<int, POLYGON_KINDS, false> SurfaceFaces;   // N indices, material, kind, index
    KindTable<int, POLYGON_KINDS, false> SelectedFaces;  // N indices

private:
    int buildEdgeLines() override;
    int buildViewPoints() override;
    bool faceRuns(std::vector<int>& runs) const override;
    void computeFaceTriangles(int first, int count, float* out) const override;
};

// A structured IJK block: SizeI x SizeJ x SizeK vertices, i running fastest; an axis of size 1
// makes a flat grid. Sizes below 1 (-1 until read) mean no grid. The construct and IJK builds
// check the sizes against the vertex array first: a file's sizes are not trusted.
class Grid : public Zone {
public:
    Grid();
    ~Grid() override;
    void reset() override;
    void release() override;

    long long cellCount() const;  // max(S-1, 1) per axis
    static int cellsAlong(int size) { return size > 1 ? size - 1 : 1; }
    // How the cells stand as elements of a file: hexahedra, quadrilaterals when exactly one
    // axis has size 1, or none when two do or a size is below 1.
    enum class Shape { None, Flat, Volume };
    Shape shape() const;
    // Cells written as elements: cellCount() for a flat or volume shape, 0 for none.
    long long elementCount() const { return shape() == Shape::None ? 0 : cellCount(); }
    // 0-based i, j, k; not checked against the sizes.
    int vertexIndex(int i, int j, int k) const { return i + SizeI * (j + SizeJ * k); }
    // Cell strides stay 1 on an axis of size 1, so flat grids number their cells densely.
    int cellIndex(int i, int j, int k) const { return i + cellsAlong(SizeI) * (j + cellsAlong(SizeJ) * k); }

    // The builds return 0, 4 when out of memory, or 7 when the grid is inconsistent or has
    // nothing of that sort to show (no outer quadrilateral for the triangles, no edge).
    int computeCellsFuncs();
    int constructViewPoints();
    int constructBoundEdges();
    int constructSurfEdges();
    int constructTriangles();
    // As for meshes; a location other than 1 or 2 frees the texture coordinates and returns 0.
    int buildTexCoords(int row, float min, float max, int location);
    // The cell behind picked face triangle t, for the outer surface (ijk all negative) or the
    // IJK surfaces ijk; false when t lies outside the triangles of that order.
    bool pickedCell(int t, const int ijk[3], int cell[3]) const;
    // A box of cells written as its outer surface into the selected triangles (flat normals),
    // replacing what they held; a box flat on an axis stores its two coinciding faces twice.
    // `levels` is at least 1. Cell (i, j, k) boxes the cells within levels - 1 of it per axis;
    // vertex v boxes the cells x - levels … x + levels - 1 per axis around its index x. Both
    // are clipped to the grid. Return 0, 4 when out of memory (the triangles are then empty),
    // or 7 when the start is not in the grid or the grid is inconsistent (nothing changes).
    int selectCellBox(int i, int j, int k, int levels);
    int selectVertexBox(int vertex, int levels);

    // IJK surfaces: the planes i0, j0, k0 (negative: none) instead of the outer surface.
    // Codes as for the outer builds; intersectIJK that finds no quadrilateral frees the face
    // buffers before it returns 7. constructIntersectEdges returns 0 or 4.
    int intersectIJK(int i0, int j0, int k0);
    int constructViewPointsIJK(int i0, int j0, int k0);
    int buildTexCoordsIJK(int row, float min, float max, int i0, int j0, int k0, int location);
    int constructIntersectEdges(int i0, int j0, int k0);

    int SizeI, SizeJ, SizeK;
    std::vector<std::vector<double>> CellFunctions;  // [function][cell]
};

// One outer face of a grid block: the fixed axis (0 i, 1 j, 2 k) with its vertex layer and the
// cell layer behind it, and its two running axes with their vertex counts (outer, then inner).
struct GridFace {
    int axis, layer, cellLayer, outerAxis, innerAxis, outerSize, innerSize;
    int vertex(const Grid& g, int outer, int inner) const;
};
// The faces of a grid's outer surface in the order its triangles are built; returns their
// count (a last face only when its axis has more than one layer).
int gridFaces(const Grid& g, GridFace faces[6]);
