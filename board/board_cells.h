// How a quote board measures and paints its cells: the measuring hook behind the column layout, and one cell's
// look (text or pair of texts, colour indices, fill, font) as the painter draws it.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Measures text in a font on a device context; the board lays its columns out through it, so a test can give
// fixed metrics. Null: the device context's own measure.
using BoardMeasureFn = SIZE (*)(HDC dc, HFONT font, const char* text);
extern BoardMeasureFn BoardTextMeasure;
SIZE BoardMeasure(HDC dc, HFONT font, const char* text);

enum class BoardFont : uint8_t { Number, Name, Title, BidAsk };

struct BoardCellLook {
    char text[64] = "";
    char text2[32] = "";  // the second side of a pair (columns 32 and 33)
    bool pair = false;
    int color = 19;   // colour scheme index of the text (of the first side of a pair)
    int color2 = 19;  // of the second side
    int fill = 16;    // colour scheme index of the background
    BoardFont font = BoardFont::Number;
};

// A data cell as last painted whole: what a quote's repaint compares the cell's new look with. Once a quote has
// invalidated it, the board's look epoch then (0 while it waits for no paint) and the look the quote found, which
// the paint takes rather than work it out again; a later quote of the row before the paint leaves the look to the
// paint instead (lookKept false) and invalidates nothing more.
struct ShownCell {
    int gridRow = -1, col = -1;
    RECT rect{};
    bool current = false;
    BoardCellLook look;
    uint32_t waitingEpoch = 0;
    bool lookKept = false;
    BoardCellLook next;
};
bool SameLook(const BoardCellLook& a, const BoardCellLook& b);

// The title the board paints over a column id in a market of the given kind (5: the order-book market).
const char* BoardColumnTitle(int columnId, int marketKind);
// A stock market's amount in 万, 亿 or 万亿.
void FormatLargeAmount(double value, char* out, int size);
// The age of a row's flash stamp at the counter, across the counter's wrap below 65000.
int FlashAge(uint16_t counter, uint16_t stamp);
// The change bit of a column that flashes, 0 for one that never does.
uint32_t ColumnChangeBit(int columnId);
// The change bits that make a column's cell flash: its own, or either side's of a pair column.
uint32_t ColumnFlashBits(int columnId);
