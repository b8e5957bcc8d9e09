// The trading day a moment of China time belongs to, as the simulated exchanges and the paper broker keep it.
#pragma once

namespace marketgen {

// From 18:00 the next weekday's (the night session opens the next day), on a weekend Monday's. Dates as YYYYMMDD.
int TradingDayOf(int date, int secondOfDay);

}  // namespace marketgen
