// Indicator evaluation: sizes the result buffers and computes every line, variable and drawing statement of a
// compiled indicator over a bar series, wholly or from two bars before the previous end; default line colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/wintypes.h"

struct BarRecord;
struct NAMEITEM;
class CVxIndex;

// One bar of a tower line, prices in the integer units of the bars. States 1 and 2 hold the rising block,
// 4 and 5 the falling block, 0, 3 and 6 both.
struct TowerRecord {
    int32_t state;
    int32_t riseHigh;
    int32_t riseLow;
    int32_t fallA;
    int32_t fallB;
};
static_assert(sizeof(TowerRecord) == 20);

// Bytes per bar of a line kind's series.
size_t IndexSeriesElementSize(uint8_t lineKind);

// Afterwards the indicator's computedCount says how many bars hold valid results (0 when nothing was computed).
// The formula engine's working state (its pools, evaluation serials and scratch series) has no guard: it is the
// GUI thread's, and evaluation runs there only (asserted).
void CalcIndex(CVxIndex* index, HWND window, const char* code, uint8_t periodKind, int32_t periodParam,
               NAMEITEM* contract, BarRecord* bars, uint32_t count, bool chained, bool incremental);

// Gives the drawn lines without a colour of their own scheme colours start, start + 1, ... (3 to 10 in turn);
// returns the next index.
uint32_t AssignLineColors(CVxIndex* index, uint32_t start);
