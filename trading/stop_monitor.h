// The stop monitor: every quote of a traded futures contract goes to the local link, then moves the trailing stops
// and tests the stop-loss and take-profit nodes of that contract's positions, queues a closing step for every node
// that fires, refreshes the positions' profit cells, lets the condition orders see the quote and runs the queue.
#pragma once

#include <cstdint>

#include "trading/trade_records.h"

class TradeArea;
struct QuoteRecord;
struct RecentTrades;
class STKPTR;

class StopMonitor {
  public:
    explicit StopMonitor(TradeArea& area) : area_(area) {}

    // One quote update of an instrument (main thread, from the quote fan-out).
    void CheckStopOrders(const STKPTR& instrument, const QuoteRecord& quote);

    // Record 3003: the contract's code, the quote's last, bid 1 and ask 1, then the five recent trades' prices,
    // every price as the stored integer × 0.001.
    void LogQuoteSnapshot(const CContractInfo& contract, const QuoteRecord& quote, const RecentTrades& history);
    // Records 3018: every tradable contract's automatic stop defaults from the account's Consign.ini, then an empty
    // one.
    void LoadAutoStopDefaults();
    void LogAutoStopDefault(const char* key, bool sell, unsigned loss, unsigned profit, unsigned floating);

    // Units of a position line taken by closing steps still waiting in the queue whose order no push has yet
    // frozen: those units are not there to close again.
    int ClaimedVolume(const InvestorPosition_Lite& position) const;

  private:
    // One position's nodes: trailing moves, tests and firings.
    void WatchPosition(int index, const CContractInfo& contract, const QuoteRecord& quote, const RecentTrades* history,
                       double scale);
    void RefreshProfitCells(const STKPTR& instrument, const QuoteRecord& quote, double scale);

    TradeArea& area_;
};

// The fixed price of a closing order at a trigger: the trigger cut down to whole ticks.
double TriggerTickPrice(double trigger, double tick);
