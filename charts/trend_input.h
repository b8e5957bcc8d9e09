// Helpers of the trend chart's keys and mouse that its other parts share.
#pragma once

#include "charts/tick_chart.h"
#include "core/date_time_parts.h"
#include "marketdata/data_records.h"

class TMarketData;

// The bar record the tick readout shows for one deal: its time, price, volume and open interest (twice).
BarRecord TickBarRecord(const TickRecord& tick);
// Moves date a calendar day at a time back or forward to a trading day of the market whose previous trading day is
// not a weekend break; false, with date unchanged, when none lies within 400 days.
bool StepToTradingDay(const TMarketData& market, DateTimeParts& date, bool back);
// The first tick the window shows; a window following the newest ticks (-1) is resolved from its last layout.
int FirstShownTick(const _Tick& tick);
