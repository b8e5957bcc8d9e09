// Filling a past day of the trend chart from the history files: the day's points of the contract or of an overlay,
// read for the trading day its session opened on, completed where minutes had no deals, and made per minute.
#pragma once

#include <cstdint>

#include "core/date_time_parts.h"
#include "marketdata/data_records.h"
#include "marketdata/hist_trend.h"
#include "marketdata/stkptr.h"

class _TickData;
class TMarketData;

// A history point (52 bytes, the file's) as a trend point (56 bytes); the fields the file lacks stay 0.
void HistPointsToTrendPoints(const HistTrendPoint* source, int count, TrendPoint* destination);
// Completes a day's points in place: minutes without deals carry the minute before (the first one the previous
// settlement or close of the header), running totals never fall, a broken amount takes the one before; count.
int FillTrendGaps(const STKPTR& viewContract, TrendPoint* points, int count, const TrendFileHeader& header);
// Loads the contract's history of the day into the day's main points; the count, -1 when the day is not read.
int LoadHistoryDay(_TickData& day, const STKPTR& contract, int requestTag);
// The same for an overlay slot; the view's own contract decides the first minute's price rule.
int LoadHistoryOverlayDay(_TickData& day, const STKPTR& viewContract, int requestTag, const STKPTR& overlay, int slot);
// Steps the date back to a trading day whose previous trading day is no weekend break of the market; with
// testGiven the date itself may be the answer. False (date unchanged) when none lies within 400 days.
bool StepBackToTradingDay(const TMarketData& market, DateTimeParts& date, bool testGiven);
