// The trading side's work on the main window's one-second timer: the order scripts' watchdog, the re-query of
// position lines a trade changed, and the condition orders that fire at a time of day.
#pragma once

#include <cstdint>

#include "core/earray.h"
#include "trading/trade_records.h"
#include "trading/trading_page.h"

// Re-queries flagged position lines every third second while a trading page shows.
class PositionPoller {
  public:
    // One tick of the timer. Before the trading pages nothing is sent and the counter keeps its value. Every third tick
    // each line with requeryFlag or changedFlag is queried (code, direction, hedge flag, 1) without waiting for
    // answers; requeryFlag is cleared when sent, changedFlag waits for the line's own answer. The number of queries
    // sent.
    int Tick(TradingPage page, EArray<InvestorPosition_Lite>& positions);
    int Counter() const { return ticks_; }

  private:
    int32_t ticks_ = 0;
};

// The broker's trading day of a local time, as a day number: from 18:00 the day is the next one's (the night session
// belongs to it), so the number changes at 18:00 and not at midnight.
int32_t LocalTradingDayNumber(int year, int month, int day, int hour);

// Clears changedFlag of the line a single-position answer names (code, direction, hedge flag); true when one did.
bool ClearAnsweredPosition(EArray<InvestorPosition_Lite>& positions, const TradeLibPositionRecord& answer);
