// The trader's positions and working orders on the chart's main pane: a line at each price across the pane and
// a label box at its left edge, a position's with its floating profit or loss against the last price.
#pragma once

#include <string>

#include "win32/wintypes.h"

struct LinkPositionRow;
struct LinkOrderRow;
class EDibBitmap;

// The two texts of a position's label (GBK): price, side and volume; then the profit against the last price.
void PositionMarkTexts(const LinkPositionRow& row, int decimals, double lastPrice, std::string* priceText,
                       std::string* profitText, bool* loss);
std::string OrderMarkText(const LinkOrderRow& row, int decimals);

// Orders first, then positions; each list ends at its capacity or at the first row whose volume is 0 or less.
// Prices are placed with the pane's range and scale, clamped to the range.
void DrawTradeMarks(EDibBitmap& bitmap, const RECT& pane, double min, double max, uint8_t reverse, int decimals,
                    const LinkPositionRow* positions, int positionCapacity, const LinkOrderRow* orders,
                    int orderCapacity, double lastPrice);
