// VTK cell types against the primitive kinds of a mesh: the one table the legacy and the XML
// readers map cells through, and the writers map kinds back through.
#pragma once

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
