// The figures of a position line as the position book, the position list, the stop orders and the stop monitor
// all read them: today's open part of a line, its quote and profits, and the order of its stop orders.
#pragma once

#include <cstdint>

#include "core/earray.h"
#include "trading/trade_records.h"

// The texts of position-list columns 2 to 7 after a trade changed a line.
struct PositionRowTexts {
    char volume[16];
    char closable[16];
    char openAvgPrice[32];
    char positionAvgPrice[32];
    char floatingProfit[32];
    char positionProfit[32];
};

// A code field of 32 bytes against a code, blind to letter case. The leading letters and digits are told apart
// before the full comparison, since a book compares every trade of the day with a line's code.
bool SameCodeField(const char (&field)[32], const char* code);

// The part of a position (kPositionLong or kPositionShort, hedge flag, code) opened today and still open, from today's
// trades, and its average open price; both 0 when nothing counts. todayOnly: the close-today trades take off the
// opening ones first in, first out; else the opening volume beyond the position's does.
void SumTradesForPosition(const EArray<Trade_Lite>& trades, const char* code, char direction, char hedgeFlag,
                          int todayOnly, const InvestorPosition_Lite& position, int32_t& volume, double& average);

struct QuoteRecord;
// The live quote of a contract and its price scale; null when the contract has none.
const QuoteRecord* ContractQuote(uint32_t stkptr, double& divisor);
// A quote field as a price: 0 where the feed has not filled it.
double QuotePrice(int32_t value, double divisor);

// Prices of a quote, already divided by the contract's price scale.
struct PositionQuote {
    double last = 0;
    double prevClose = 0;
    double prevSettlement = 0;
    double settlement = 0;
};
// The quote of a position's quote contract; false when it has none.
bool ReadPositionQuote(uint32_t stkptr, PositionQuote& quote);
// usersetting.ini's TaxRate; a rate of -100 or below counts as 0.
double ReadTaxRate();
// Columns 6 and 7: the floating profit and the position profit of the line at the quote, for a contract of that
// volume multiple; empty texts where there is nothing to show. accountFlag: the byte of the account-flag event.
void PositionProfitTexts(const InvestorPosition_Lite& position, const PositionQuote* quote, int multiple,
                         double taxRate, char accountFlag, char floating[32], char positionProfit[32]);

// The order of a position's stop nodes by their stop and take-profit prices: nodes with a stop first, the nearest
// stop to the price first (the higher for a long line), then by take-profit (the lower for a long line).
int CompareStopNodes(char direction, double stopA, double profitA, double stopB, double profitB);
