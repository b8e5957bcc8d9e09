// The quote fields every board column, sort key and information-panel item is one of: their ids and titles, and
// the evaluator that turns one field of one contract into a number from the market table, the finance and bond
// records, the status bar's index row and the option calculator. Names, codes, dates and composite texts are the
// boards' own.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"
#include "marketdata/stkptr.h"

struct QuoteRecord;
struct BondInfoRecord;
class TMarketData;

enum QuoteColumnId : int32_t {
    kFieldSerial = 0,
    kFieldName = 1,
    kFieldPrevSettlement = 2,
    kFieldOpen = 3,
    kFieldHigh = 4,
    kFieldLow = 5,
    kFieldLast = 6,
    kFieldVolume = 7,
    kFieldAmount = 8,
    kFieldCode = 9,
    kFieldChange = 10,
    kFieldChangePercent = 11,
    kFieldAmplitude = 12,
    kFieldVolumeRatio = 13,
    kFieldRelativeStrength = 14,
    kFieldOrderRatio = 20,
    kFieldFastChange = 21,
    kFieldTurnover = 22,
    kFieldPriceEarnings = 23,
    kFieldCurrentVolume = 24,
    kFieldBid = 25,
    kFieldAsk = 26,
    kFieldSettlement = 27,
    kFieldBidVolume = 28,
    kFieldAskVolume = 29,
    kFieldInterestChange = 30,
    kFieldTime = 31,
    kFieldRecentTrade1 = 34,
    kFieldLimitUp = 39,
    kFieldLimitDown = 40,
    kFieldPrevClose = 45,
    kFieldOpenInterest = 59,
    kFieldAveragePrice = 60,
    kFieldPrevOpenInterest = 61,
    kFieldYield = 62,
    kFieldNetBasis03 = 66,
    kFieldCarryYield03 = 70,
    kFieldStrike = 81,
    kQuoteFieldCount = 90,
};

// GBK titles, NUL-terminated, by field id.
extern const char QuoteColumnTitles[kQuoteFieldCount][16];

// 1 with *value set when the field has a value; 0 when not, the value left as it was except where a field writes
// one anyway (0.0 for a change, amplitude or strength without a reference, the strike of an option without one).
// Field 31 copies the quote's 32-bit time into the first four bytes of the value and leaves the rest.
int32_t GetStockFieldValue(STKPTR contract, int32_t field, double* value);

// Net basis of a deliverable bond against the treasury future of that code in the market with id 2300, and the
// annualised carry yield from it; 0 when either cannot be computed. factor is the conversion factor x 1,000,000.
// today 0 means the local date.
double TfNetBasis(const NAMEITEM* bond, const QuoteRecord& bondQuote, const BondInfoRecord& record,
                  const char* futureCode, int32_t factor, PackedDateTime today = PackedDateTime::FromValue(0));
double TfCarryYield(const NAMEITEM* bond, const QuoteRecord& bondQuote, const BondInfoRecord& record,
                    const char* futureCode, int32_t factor, PackedDateTime today = PackedDateTime::FromValue(0));
// The figure of column 66 to 73 for a bond of the market: the net basis (66-69) or carry yield (70-73) against the
// 03, 06, 09 or 12 treasury future, with the bond's own conversion factor for it; 0 when it cannot be computed.
double TfColumnFigure(int column, const TMarketData* market, uint16_t index, const NAMEITEM* bond,
                      const QuoteRecord& bondQuote, const BondInfoRecord& record);
