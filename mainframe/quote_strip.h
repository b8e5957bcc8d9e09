// The quote strip ("报价排"): cards of a block's contracts in one to three columns, each a name band, a time band,
// the last price with its last digits in a small font coloured by the change, and a low/high band; its
// measurement from the colour scheme's fonts, its fitting into the width and height it is given, and the search
// for the card of one contract when its quote arrives.
#pragma once

#include <cstdint>
#include <string>

#include "win32/wintypes.h"

struct BlockRecord;

// Every band and the card itself are a text height spaced by 1.4, rounded.
int StripSpaced(int textHeight);

struct StripMetrics {
    int rowHeight = 0;
    int colWidth = 0;
};
// The card's size from the sample texts in the colour scheme's fonts 1, 8, 9, 11 and 15; never narrower than tall.
StripMetrics MeasureStripCards(HDC dc);

struct StripLayout {
    int width = 0;
    int colCount = 1;
    int rowCount = 1;
};
// Keeping the columns, the width follows them; else the width decides them (at most 3, at least 1 with the width
// of one card). Rows: as many as the members need and the height holds, at least one; one without a block
// (members < 0).
StripLayout FitQuoteStrip(int width, int height, int colCount, const StripMetrics& metrics, int members,
                          bool keepColumns);

// The last price as the card prints it, split into the head in the large font and the tail in the small one.
std::string StripPriceText(int32_t price, uint32_t divisor, int decimals);
void SplitStripPrice(const std::string& text, int decimals, std::string& head, std::string& tail);

// Paints cell (col, row) of a strip of colCount columns showing the block (null: none chosen) into rect.
void DrawQuoteStripCell(HDC dc, const RECT& rect, int col, int row, int colCount, const BlockRecord* block);
// The first card of the shown cells (below cells and the member count) holding the contract packed as market
// index | instrument index << 16; -1 when none.
int FindStripCard(const BlockRecord* block, int cells, int packed);

class TDrawGrid;
// The strip's grid as the form has it: no fixed cells, grid lines, scroll bars or border, cards drawn by the form,
// on the colour scheme's strip colour.
void SetupStripGrid(TDrawGrid& grid);
