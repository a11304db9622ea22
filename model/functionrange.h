// The value range of a model's current function, the function row a build reads, and evenly
// spaced isosurface levels: one rule for the panels, the draw buffers, the builds and the CLI.
#pragma once

#include <vector>

class ModelClass;

// A function's smallest and largest value, in single precision as the model keeps them.
struct FunctionRange {
    float min = 0;
    float max = 0;
    bool known = false;  // false: the model holds no range for that function; min and max are 0
};

// The range of vertex function `row` (cells false) or cell function `row` of the model.
FunctionRange functionRange(const ModelClass& model, bool cells, int row);
// The range of the current function where the model shows it: among the cell functions when
// its function location is 2, else among the vertex functions.
FunctionRange currentFunctionRange(const ModelClass& model);

// The row a build reads among `count` functions: the current one, or the first when the
// current index names none of them (it may name a function of the other location).
int functionRow(int current, int count);
// The vertex function an isosurface is built from, by the model's vertex ranges.
int isoFunctionRow(const ModelClass& model);

// n evenly spaced values strictly inside [a, b] (single precision), n at least 1.
std::vector<double> uniformIsoValues(double a, double b, int n);
// n levels evenly spaced inside the range of the isosurface function; none without a range.
std::vector<double> uniformIsoLevels(const ModelClass& model, int n);
