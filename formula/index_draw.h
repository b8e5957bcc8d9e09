// Drawing of a computed indicator into a pane of the candlestick chart: the background statements first, then its
// lines, sticks, candlesticks, bars, tower blocks, price-volume histogram, drawing statements, the high and low
// marks, the selection markers, the indicators chained to it and, on the main pane, the trade marks.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BarRecord;
struct NAMEITEM;
struct LinkPositionRow;
struct LinkOrderRow;
class CVxIndex;
class EDibBitmap;

// Chart-wide settings the chart sets from its [Parameter] section: rising candlesticks, volume sticks and tower
// blocks are framed instead of filled when KLineMode is not 0; AntiAlias lets one-pixel lines be antialiased.
extern int KLineMode;
extern int AntiAlias;

void DrawIndexStatements(CVxIndex* index, HDC dc, const char* code, uint8_t periodKind, int32_t periodParam,
                         NAMEITEM* contract, const RECT& pane, uint32_t first, uint32_t visible, const uint32_t* times,
                         uint32_t timeCount, BarRecord* bars, uint32_t barCount, uint8_t reverse, uint8_t withChain);

// Callers that draw no trade marks pass null rows, 0 capacities, a last price of 0 and no price line.
void DrawIndex(CVxIndex* index, EDibBitmap* bitmap, const RECT& pane, uint32_t first, uint32_t visible,
               const uint32_t* times, uint32_t timeCount, const BarRecord* bars, uint32_t barCount, double barWidth,
               double gap, double min, double max, uint8_t reverse, double displayFactor, uint8_t withChain,
               uint8_t antialiasAllowed, const LinkPositionRow* positions, int positionCapacity,
               const LinkOrderRow* orders, int orderCapacity, double lastPrice, uint8_t showPriceLine);
