// The status bar's panels: the three quote rows, the news ticker, the page name, the connection indicator and
// the clock, each painted over its stretch of the skinned status background, and the hit tests of their double
// clicks.
#pragma once

#include <cstdint>
#include <string>

#include "win32/wintypes.h"

struct NAMEITEM;
struct QuoteRecord;
struct TickerItem;

// Each quote row of Panel2 is this wide.
constexpr int kStatusRowWidth = 228;
// Ticker titles stand this far apart; half of the gap belongs to each neighbour for a double click.
constexpr int kTickerGap = 30;

struct StatusColours {
    COLORREF col = 0, text = 0, red = 0, green = 0, yellow = 0;
};

// What one quote row shows besides its label: the last price, the change and the third figure, and the price's
// colour against the base (StatusText, StatusTextRed above, StatusTextGreen below).
struct StatusStockTexts {
    std::string price, change, third;
    COLORREF colour = 0;
};

// "%.0f" below 10,000 and "%.2f万", "%.2f亿", "%.2f万亿" from 1e4, 1e8 and 1e12 on, by the absolute value.
std::string FormatStatusMagnitude(double value);
// The texts of a row over its contract's name entry and quote; base is the reference price.
StatusStockTexts ComposeStatusStock(const NAMEITEM& item, const QuoteRecord& quote, int32_t base, int32_t columnId,
                                    const StatusColours& colours);
// The row a double click at x in Panel2 picks.
int StatusRowAt(int x);
// The ticker item under x in a panel of that width at the scroll offset, or null.
const TickerItem* TickerItemAt(const TickerItem* head, int32_t offset, int panelWidth, int x);

// Copies the panel's stretch of the status background (from x fromX of the bitmap) under its rectangle.
void CopyStatusBackground(HDC dc, const RECT& rect, HBITMAP background, int fromX);
// One quote row of the status-bar stock center (rows 0 to 2) in a panel of that height.
void DrawStatusStock(HDC dc, int row, int panelHeight, const StatusColours& colours);
// The ticker, double-buffered; with no items only the background.
void PaintTicker(HDC dc, const RECT& rect, const TickerItem* head, int32_t offset, HBITMAP background, int fromX,
                 COLORREF text);
// The title with its running red letter, the antenna and the state mark of the tag.
void PaintIndicator(HDC dc, const RECT& rect, const std::string& title, int32_t tag, const StatusColours& colours,
                    HBITMAP background, int fromX);
void PaintClock(HDC dc, const RECT& rect, int hour, int minute, COLORREF text, HBITMAP background, int fromX);
// The page name on its own colour, in the colour scheme's colours 54 and 52.
void PaintPageName(HDC dc, const RECT& rect, const char* name);
