#include "formats/vtkcells.h"

#include "model/zone.h"

namespace {

// Pixels and voxels number their corners row by row; quadrilaterals and hexahedra go round.
constexpr int kPixelOrder[4] = {0, 1, 3, 2};
constexpr int kVoxelOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};

struct Row {
    int type;
    VtkCellType cell;
};

constexpr Row kRows[] = {
    {5, {3, 3, 3, nullptr}},                // triangle
    {7, {kVtkPolygonKind, 0, 0, nullptr}},  // polygon
    {8, {4, 4, 4, kPixelOrder}},            // pixel
    {9, {4, 4, 4, nullptr}},                // quad
    {10, {KIND_TETRAHEDRON, 4, 4, nullptr}},
    {11, {KIND_HEXAHEDRON, 8, 8, kVoxelOrder}},  // voxel
    {12, {KIND_HEXAHEDRON, 8, 8, nullptr}},
    {13, {KIND_PRISM, 6, 6, nullptr}},  // wedge
    {14, {KIND_PYRAMID, 5, 5, nullptr}},
    {22, {3, 3, 6, nullptr}},                  // quadratic triangle
    {23, {4, 4, 8, nullptr}},                  // quadratic quad
    {24, {KIND_TETRAHEDRON, 4, 10, nullptr}},  // quadratic tetra
    {25, {KIND_HEXAHEDRON, 8, 20, nullptr}},   // quadratic hexahedron
    {26, {KIND_PRISM, 6, 15, nullptr}},        // quadratic wedge
    {27, {KIND_PYRAMID, 5, 13, nullptr}},      // quadratic pyramid
    {28, {4, 4, 9, nullptr}},                  // biquadratic quad
    {29, {KIND_HEXAHEDRON, 8, 27, nullptr}},   // triquadratic hexahedron
    {30, {4, 4, 6, nullptr}},                  // quadratic-linear quad
    {31, {KIND_PRISM, 6, 12, nullptr}},        // quadratic-linear wedge
    {32, {KIND_PRISM, 6, 18, nullptr}},        // biquadratic-quadratic wedge
    {33, {KIND_HEXAHEDRON, 8, 24, nullptr}},   // biquadratic-quadratic hexahedron
    {34, {3, 3, 7, nullptr}},                  // biquadratic triangle
};

}  // namespace

namespace {

// Indexed by type: readers look a type up once per cell.
struct Lookup {
    VtkCellType byType[64] = {};
    constexpr Lookup() {
        for (const Row& row : kRows) byType[row.type] = row.cell;
    }
};
constexpr Lookup kLookup;

}  // namespace

VtkCellType vtkCellType(int type) { return type >= 0 && type < 64 ? kLookup.byType[type] : VtkCellType(); }

int vtkTypeOfKind(int kind) {
    switch (kind) {
        case 1:
            return 1;
        case 2:
            return 3;
        case 3:
            return 5;
        case 4:
            return 9;
        case KIND_TETRAHEDRON:
            return 10;
        case KIND_PYRAMID:
            return 14;
        case KIND_PRISM:
            return 13;
        case KIND_HEXAHEDRON:
            return 12;
        default:
            return kind >= 5 && kind < POLYGON_KINDS ? 7 : 0;
    }
}
