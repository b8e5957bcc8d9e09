// The info server's history replies (bars, ticks, tick details, trend, a past day's trend, weights) from the
// synthetic market, cut into several packets.
#pragma once

namespace quotesim {

class QuoteSim;

// Answers the history requests of the info channel; a test may still replace any of them with its own handler.
void ServeInfoHistory(QuoteSim& sim);

}  // namespace quotesim
