// Whole-series evaluation of a line: the expression is computed one operand series at a time over every bar
// instead of one bar at a time, for lines made only of arithmetic, prices, earlier lines and the recursive
// averages, whose values do not depend on the order in which the bars are visited.
#pragma once

#include <cstdint>

class CVxIndexExpression;
struct IndexEvalContext;

// Computes bars 0 to count - 1 of the line into out, with the values the bar-by-bar evaluation gives; false (and
// nothing written) for an expression of another kind or without scratch memory.
bool EvaluateLineSeries(CVxIndexExpression* expression, IndexEvalContext* context, uint32_t count, double* out);

// While one lives, the whole evaluations read each price and volume column out of the bars once and share it: a
// calculation holds one for its lines, over bars that do not change while it runs.
class SeriesColumnsScope {
  public:
    SeriesColumnsScope();
    ~SeriesColumnsScope();
    SeriesColumnsScope(const SeriesColumnsScope&) = delete;
    SeriesColumnsScope& operator=(const SeriesColumnsScope&) = delete;
};
