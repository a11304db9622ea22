/*
 * Looks up each function's stored smallest and largest value and turns them into isosurface
 * levels. The min and max vectors come from either the vertex-function lists or the cell-function
 * lists of the model. A row that either list lacks gives an unknown range. The current function is
 * clamped into the vertex ranges to pick the isosurface function. Levels are spaced evenly inside
 * that range.
 */
#include "model/functionrange.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "model/modelclass.h"

FunctionRange functionRange(const ModelClass& model, bool cells, int row) {
    const std::vector<float>& mins = cells ? model.cellFunctionsMin : model.functionsMin;
    const std::vector<float>& maxs = cells ? model.cellFunctionsMax : model.functionsMax;
    // Both lists are checked because they may differ in length. A row past the shorter one counts
    // as unknown.
    if (row < 0 || size_t(row) >= mins.size() || size_t(row) >= maxs.size()) return {};
    return {mins[size_t(row)], maxs[size_t(row)], true};
}

FunctionRange currentFunctionRange(const ModelClass& model) {
    return functionRange(model, model.functionLocation == 2, model.currentFunction);
}

int functionRow(int current, int count) { return current >= 0 && current < count ? current : 0; }

int isoFunctionRow(const ModelClass& model) {
    const size_t ranges = std::min(model.functionsMin.size(), model.functionsMax.size());
    // The count is capped at INT_MAX before it is narrowed to int, so a huge range list cannot
    // wrap negative.
    return functionRow(model.currentFunction, int(std::min<size_t>(ranges, size_t(INT_MAX))));
}

std::vector<double> uniformIsoValues(double a, double b, int n) {
    n = std::max(n, 1);
    std::vector<double> out;
    out.reserve(size_t(n));
    const float fa = float(a), span = std::fabs(float(b) - fa);
    // Levels are i+1 steps of span/(n+1) from a. With a=0, b=10, n=4 the step is 2, giving 2, 4,
    // 6, 8. An n of 0 or less becomes 1, giving the midpoint.
    for (int i = 0; i < n; ++i) out.push_back(double(fa + span * float(i + 1) / float(n + 1)));
    return out;
}

std::vector<double> uniformIsoLevels(const ModelClass& model, int n) {
    const FunctionRange r = functionRange(model, false, isoFunctionRow(model));
    if (!r.known) return {};
    return uniformIsoValues(r.min, r.max, n);
}
