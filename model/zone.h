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
    KIND_COUNT = 110,
    POLYGON_KINDS = 100,
    KIND_TETRAHEDRON = 101,
    KIND_PYRAMID = 103,
    KIND_PRISM = 104,
    KIND_HEXAHEDRON = 108,
};

int verticesOfKind(int kind);

inline bool isVolumeKind(int kind) {
    return kind == KIND_TETRAHEDRON || kind == KIND_PYRAMID || kind == KIND_PRISM || kind == KIND_HEXAHEDRON;
}

// Faces of the volume cells in local vertex numbers, in emission order; outward by the
// right-hand rule for cells stored in the documented vertex order.
struct CellFace {
    int count;
    int v[4];
};
struct CellFaces {
    int count;
    CellFace faces[6];
};
const CellFaces& cellFaces(int kind);  // empty table for kinds that are not volume cells

class ListCompiler;

// Per-model view switches, copied as a whole into every zone.
struct ViewSwitches {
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
};

class Zone {
public:
    Zone();
    virtual ~Zone();
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

    virtual void reset();
    virtual void release();

    void applyColors(const ViewConfig& config);
    int computeSize();
    void setOpacity(double value);
    void copySwitches(const ViewSwitches& s);
    bool hasFunctions() const { return CountOfFunctions > 0 && !Functions.empty(); }

    float PointsColor[4];
    float EdgesColor[4];
    float FrontColor[4];
    float BackColor[4];
    float BothColor[4];
    float OwnColor[4];
    float LinesColor[4];
    float SelectColor[4];
    float BoxMin[3];
    float BoxMax[3];
    float HalfSize[3];
    float Center[3];
    float Radius;
    std::vector<float> FunctionsMin, FunctionsMax;
    std::vector<float> CellFunctionsMin, CellFunctionsMax;
    float Extent;
    unsigned char MultiSelect;
    int ZoneNumber;
    unsigned char ViewVertices;
    int EdgesMode;
    int FacesMode;
    unsigned char Transparent;
    double Opacity;
    unsigned char ViewColorLines;
    unsigned char ViewBBox;
    unsigned char ViewInnerEdges;
    QString Name;
    std::vector<unsigned int> Lines;  // indexed line set: vertex-number pairs (border edges)
    int CountOfVertices;
    std::vector<double> Vertices;  // x, y, z per vertex
    int CountOfFunctions;
    std::vector<std::vector<double>> Functions;  // [function][vertex]
    std::vector<unsigned char> FunctionIsMaterial;
    std::vector<float> VertexColors;
    int CountOfColorComponents;

    // The draw buffers live in a block made on first write: a zone that is never drawn (a
    // report of a million tiny zones) keeps one pointer instead of eleven vectors.
    DrawData& draw();
    const DrawData& draw() const { return drawn(); }
    const DrawData& drawn() const;  // never allocates: an empty block when there is none
    bool hasDrawData() const { return drawData_ != nullptr; }

    int edgePointCount() const { return int(drawn().EdgeLines.size() / 3); }
    int facePointCount() const { return int(drawn().FaceTriangles.size() / 3); }
    int selectedPointCount() const { return int(drawn().SelectedTriangles.size() / 3); }
    int colorLinePointCount() const { return int(drawn().ColorLines.size() / 3); }
    int viewPointCount() const { return int(drawn().ViewPointNumbers.size()); }

    // Edge lines and view points of a mesh cost as much as its faces and most frames draw
    // neither: the face build marks them pending and the first reader builds each one it needs.
    bool edgeBuffersPending = false;  // edge lines
    bool viewPointsPending = false;
    void ensureEdgeBuffers();  // both
    void ensureEdgeLines();
    void ensureViewPoints();

    unsigned int ListBase;
    // Who compiled the lists at ListBase, and so deletes them; set by the compiler.
    ListCompiler* Compiler = nullptr;
    void releaseLists(int first, int count);  // lists ListBase + first, ...; none before a build
    int CountOfCellFunctions;

    void generateLines(int size, int period, int alpha);
    void dropColorLines();
    void dropSelectedTriangles();

protected:
    void releaseZone();
    std::unique_ptr<DrawData> drawData_;
    virtual int buildEdgeLines() { return 0; }
    virtual int buildViewPoints() { return 0; }
};

class Mesh : public Zone {
public:
    Mesh();
    ~Mesh() override;
    void reset() override;
    void release() override;

    bool hasMaterials() const { return !Materials.empty(); }
    // 0 where no material is stored: no table, a short one, or a kind or index outside it.
    int material(int kind, int index) const;
    bool isShown(int kind, int index) const {
        return ShownPrimitives.empty() || ShownPrimitives[kind].empty() || ShownPrimitives[kind][index];
    }
    bool isSelected(int kind, int index) const {
        return !SelectedPrimitives.empty() && !SelectedPrimitives[kind].empty() &&
               SelectedPrimitives[kind][index];
    }
    int primitiveCount() const;  // all kinds
    // Primitives of a kind the zone really stores: the declared count, never below 0 nor more
    // than the index array holds (a damaged count is not trusted); 0 for a kind without corners.
    int storedCount(int kind) const;
    void compactTables();  // drop per-kind slots left empty (indexing is unchanged)

    // Topology (derived faces) and draw buffers.
    int computeCellsFuncs();
    int buildSurfaceFaces(const QList<int>& filter);
    int buildSelectedFaces();
    int buildDrawBuffers(int row, float min, float max, int location);
    int boundaryEdges(bool countVertices, int* vertexCount = nullptr);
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
};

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
    int vertexIndex(int i, int j, int k) const { return i + SizeI * (j + SizeJ * k); }
    // Cell strides stay 1 on an axis of size 1, so flat grids number their cells densely.
    int cellIndex(int i, int j, int k) const { return i + cellsAlong(SizeI) * (j + cellsAlong(SizeJ) * k); }

    int computeCellsFuncs();
    int constructViewPoints();
    int constructBoundEdges();
    int constructSurfEdges();
    int constructTriangles();
    int buildTexCoords(int row, float min, float max, int location);
    // The cell behind picked face triangle t, for the outer surface (ijk all negative) or the
    // IJK surfaces ijk; false when t lies outside the triangles of that order.
    bool pickedCell(int t, const int ijk[3], int cell[3]) const;

    // IJK surfaces: the planes i0, j0, k0 (negative: none) instead of the outer surface.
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
