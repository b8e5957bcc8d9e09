// The candlestick chart's bar table: what each cell shows.
#pragma once

#include <cstdint>

struct BarRecord;
struct NAMEITEM;

struct BarGridCell {
    char text[64] = {};
    int colour = 30;  // colour slot
    int hMode = 2;    // 0 centred, 2 right-aligned
};

struct BarGridSource {
    const BarRecord* bars = nullptr;
    uint32_t count = 0;
    int period = 8;
    int marketKind = 0;
    uint8_t market = 0;
    const NAMEITEM* item = nullptr;
};

// Row 0 holds the titles, row r the bar r - 1; an empty text where there is nothing to show.
BarGridCell BarGridCellOf(const BarGridSource& source, int col, int row);
