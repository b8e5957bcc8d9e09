// The info server's history replies (bars, ticks, tick details, trend, a past day's trend, weights) from the
// synthetic market, cut into several packets.
#pragma once

#include <cstdint>

#include "tools/marketgen/synthetic_market.h"

namespace quotesim {

class QuoteSim;

// Answers the history requests of the info channel; a test may still replace any of them with its own handler.
void ServeInfoHistory(QuoteSim& sim);

// The volume the day's trend of an instrument holds by a market time (HHMMSS, past 24:00 for a night session's small
// hours): where the live day's volume goes on from.
double DayVolumeAt(const marketgen::MarketDef& market, const marketgen::InstrumentDef& instrument, uint32_t time);

}  // namespace quotesim
