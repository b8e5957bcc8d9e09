// Small services the data views share: the chart panels' fonts, text placed in a grid cell, the colour of a price
// against its reference, and stepping to the next or previous contract of a block.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TChildView;

// From the colour scheme's fonts 3, 4 and 5 (counting from 1), and the large bid/ask font, which is font 3 itself
// when the bid/ask zoom is below 1. Program-wide; replaced by every CreateViewFonts. A font that cannot be made is
// null and the painters keep the device context's font. The GUI thread's (core/gui_thread.h).
extern HFONT ViewFonts[3];
extern HFONT ViewBidAskFont;

// (Re)creates the shared view fonts; run by every view and after a colour scheme, font or zoom change.
void CreateViewFonts();
// Deletes them; for the end of the program.
void DeleteViewFonts();

// The colour of a price against its reference: unchanged when the price is missing or equal, rise above, fall
// below; a price without a reference counts as risen.
COLORREF GetPriceColor(int32_t price, int32_t reference);

// Where text of size cx x cy goes in the rectangle: horizontal and vertical mode 0 centre, 2 at the far side with 3
// pixels left, any other 3 pixels in. False when the rectangle has less than 6 pixels to spare either way; the
// cell then shows "***".
bool CellTextOffset(const RECT& rect, int cx, int cy, int hMode, int vMode, POINT& offset);
// Draws the text in the cell, or "***" at (left + 2, top + 2) when it does not fit; the TextOut result.
BOOL DrawCellText(TChildView* view, HDC dc, const RECT& rect, const char* text, int hMode, int vMode);
// Text 1 in colour 1, " / " in the separator colour and text 2 in colour 2 as one line placed as DrawCellText
// places it; the last TextOut result.
BOOL DrawCellTextPair(TChildView* view, HDC dc, const RECT& rect, COLORREF color1, COLORREF color2, const char* text1,
                      const char* text2, int hMode, int vMode);

// The member after (before) the contract in the block, wrapping around; the contract itself when the block is
// unknown or empty or does not hold it.
STKPTR NextStockInBlock(TChildView* view, int blockId, const STKPTR& contract);
STKPTR PrevStockInBlock(TChildView* view, int blockId, const STKPTR& contract);
