// What the candlestick chart reads of an overlay or arbitrage-leg node's contract: its bars and the price scale
// that turns its prices into values.
#pragma once

#include <cstdint>

class COverlappedStock;
struct BarRecord;
struct NAMEITEM;

// The records of the node's bar agent; null with a count of 0 when it has none.
const BarRecord* NodeBars(const COverlappedStock* node, uint32_t& count);
// The contract's price divisor; a divisor of 0 would divide by nothing, so such prices are taken as they are.
double ChartPriceScale(const NAMEITEM* item);
