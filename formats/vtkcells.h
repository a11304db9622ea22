// VTK cell types against the primitive kinds of a mesh: the one table the legacy and the XML
// readers map cells through, and the writers map kinds back through.
#pragma once

#include <cstddef>
#include <vector>

#include "formats/binaryio.h"

class Mesh;

// How a cell type is stored. kind 0: not shown. kVtkPolygonKind: a polygon with as many
// vertices as the cell lists. Higher-order cells keep their corner nodes, which come first.
struct VtkCellType {
    int kind = 0;
    int corners = 0;             // vertices stored
    int nodes = 0;               // vertices the cell lists
    const int* order = nullptr;  // corner i of the stored cell is node order[i] (null: i)
};

constexpr int kVtkPolygonKind = -1;
constexpr int kVtkStripType = 6;
constexpr int kVtkPolyhedronType = 42;

// Any int is accepted: a type outside the table (negative, or 64 and above) reads as not shown.
VtkCellType vtkCellType(int type);
// The linear cell type a kind is written as; 0 for kinds with no cell type.
// Polygons of 5 or more vertices are written as polygons (7).
int vtkTypeOfKind(int kind);

// Integers as they lie in a binary file: `count` values of `type` from `data` on, reversed
// first when `swap`. A view: the bytes belong to the file or to an inflated copy.
struct StoredIntegers {
    const char* data = nullptr;
    size_t count = 0;
    Scalar type = Scalar::None;
    bool swap = false;
};

// The cells of a binary file as they lie in its bytes: a type per cell, and either `ends` (each
// cell's end offset into `connectivity`, the first cell starting at 0) or, when `ends.data` is
// null, `list` (each cell's vertex count followed by its indices: the older legacy layout).
struct StoredCells {
    StoredIntegers types;
    StoredIntegers ends;
    StoredIntegers connectivity;
    StoredIntegers list;
};

// Value `i` of `a` as a count or index: any integer type, a UInt64 beyond the signed range as
// -1; a type that is no integer type reads -1. The caller has checked `i` against `a.count`.
long long storedInteger(const StoredIntegers& a, size_t i);

// Stores the cells straight into the kind tables of `mesh` (Primitives, CountOfPrimitives), one
// primitive per cell in file order within each kind, without an intermediate copy. Only when
// every cell is a linear cell of the table (not a polygon, strip or higher-order cell) listing
// exactly its nodes, the offsets never fall and stay within the connectivity, every value is an
// integer type and every index is below `vertexCount`; otherwise returns false and leaves no
// primitive in `mesh`, and the caller reads the cells the general way, which says what is wrong.
// `mesh` holds no primitive on entry. `kindOf`, when given, receives the kind of every cell so
// that cell data can follow the cells. Throws only std::bad_alloc.
bool storeLinearCells(const StoredCells& cells, long long vertexCount, Mesh& mesh,
                      std::vector<unsigned char>* kindOf);

// Whether every value of `a` lies in 0..count-1; false too for a type that is no integer type.
// One pass that says nothing about where: a caller that must report the first bad index walks
// the values again only when this fails.
bool indicesBelow(const StoredIntegers& a, long long count);
