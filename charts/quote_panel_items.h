// The figures of a chart's quote panel: items 1..52 with their labels, values, formats and colours of rise or fall,
// the row groups the panel separates by lines, and the variety tests the side panel shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/stkptr.h"

class TMarketData;

// What the figures of one view depend on besides the contract's market data.
struct QuotePanelContext {
    STKPTR contract;
    bool conversionOn = false;
    double conversionFactor = 1.0;
    int conversionDecimals = 0;
    int trendAgent = -1;
};

constexpr int kQuotePanelItems = 52;
constexpr size_t kQuoteFieldText = 64;

// Text and colour slot of item index (item code - 1); "---" in colour 19 for an index past the table or a
// contract that leads nowhere.
void FormatQuotePanelItem(const QuotePanelContext& context, int index, char (&text)[kQuoteFieldText], int& colour);
// The label of item index for the contract; "" for an index past the table.
const char* QuotePanelItemLabel(const STKPTR& contract, int index);
// Row group of an item code: 1 asks, 2 bids, 4 the two bid/ask averages, 3 the figures, 0 the rest.
int QuoteFieldCategory(int code);

// Amounts in units: 万亿, 亿, 万 or plain, with two decimals.
void FormatAmountInUnits(double amount, char* text, size_t size);

// Variety kinds 110-112 are futures options; 211 stock options.
bool IsFuturesOptionKind(const STKPTR& contract);
bool IsStockOptionKind(const STKPTR& contract);
int VarietyKindOf(const STKPTR& contract);
int MarketKindOf(const STKPTR& contract);
// The raw price over this is the price; 0 in the table reads as 1000.
uint32_t PriceScaleOf(const NAMEITEM* item);
// The trading-unit size; 0 counts as 1.
double VolumeUnitOf(const NAMEITEM* item);
