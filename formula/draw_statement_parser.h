// The drawing statements of the formula language (DRAWTEXT, STICKLINE, POLYLINE …) compiled into drawing records.
#pragma once

#include <cstdint>

class CVxIndex;

enum DrawKind : int32_t {
    kDrawText = 1,
    kDrawIcon = 2,
    kDrawBmp = 3,
    kDrawBkBmp = 4,
    kDrawGbk = 5,
    kDrawNumber = 7,
    kDrawFillRgn = 8,
    kDrawStickLine = 9,
    kDrawKLine = 10,
    kDrawPartLine = 12,
    kDrawPolyLine = 13,
    kDrawBarLine = 14,
    kDrawLine = 15,
    kDrawSl = 16,
    kDrawVertLine = 17,
};

// text is at the statement name. Returns the bytes consumed with a closing ';', or 0 after setting the error
// relative to text. The record is appended to the indicator's drawing list.
int ParseDrawStatement(CVxIndex* index, const char* text, bool noContractCheck);
