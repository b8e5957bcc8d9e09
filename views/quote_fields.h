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
    kFieldLongShortBalance = 15,
    kFieldLongTakeProfit = 16,
    kFieldLongStopLoss = 17,
    kFieldShortCover = 18,
    kFieldShortStopLoss = 19,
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
    kFieldBidAsk = 32,
    kFieldBidAskVolume = 33,
    kFieldRecentTrade1 = 34,
    kFieldRecentTrade2 = 35,
    kFieldRecentTrade3 = 36,
    kFieldRecentTrade4 = 37,
    kFieldRecentTrade5 = 38,
    kFieldLimitUp = 39,
    kFieldLimitDown = 40,
    kFieldAverageBid = 41,
    kFieldAverageAsk = 42,
    kFieldTotalBidVolume = 43,
    kFieldTotalAskVolume = 44,
    kFieldPrevClose = 45,
    kFieldNetAssets = 46,
    kFieldEarningsPerShare = 47,
    kFieldProjectedEarnings = 48,
    kFieldNetProfit = 49,
    kFieldTotalShares = 50,
    kFieldFloatShares = 51,
    kFieldTotalAssets = 52,
    kFieldTotalLiabilities = 53,
    kFieldFloatMarketValue = 54,
    kFieldMarketValue = 55,
    kFieldPriceToBook = 56,
    kFieldWeight = 57,
    kFieldContribution = 58,
    kFieldOpenInterest = 59,
    kFieldAveragePrice = 60,
    kFieldPrevOpenInterest = 61,
    kFieldYield = 62,
    kFieldAccruedInterest = 63,
    kFieldDirtyPrice = 64,
    kFieldBasisPoints = 65,
    kFieldNetBasis03 = 66,
    kFieldNetBasis06 = 67,
    kFieldNetBasis09 = 68,
    kFieldNetBasis12 = 69,
    kFieldCarryYield03 = 70,
    kFieldCarryYield06 = 71,
    kFieldCarryYield09 = 72,
    kFieldCarryYield12 = 73,
    kFieldIntrinsicValue = 74,
    kFieldTimeValue = 75,
    kFieldOptionExpiry = 76,
    kFieldExerciseStart = 77,
    kFieldExerciseEnd = 78,
    kFieldOptionType = 79,
    kFieldExerciseRatio = 80,
    kFieldStrike = 81,
    kFieldLeverage = 82,
    kFieldPremium = 83,
    kFieldHistoricalVolatility = 84,
    kFieldImpliedVolatility = 85,
    kFieldMoneyness = 86,
    kFieldEffectiveLeverage = 87,
    kFieldLastWithTax = 88,
    kFieldAverageWithTax = 89,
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
