// The stop monitor: every quote of a traded futures contract goes to the local link, then moves the trailing stops
// and tests the stop-loss and take-profit nodes of that contract's positions, queues a closing step for every node
// that fires, refreshes the positions' profit cells, lets the condition orders see the quote and runs the queue.
#pragma once

#include <cstdint>

#include "trading/trade_records.h"

struct TradeStores;
class TradeLog;
struct TradeSession;
class TradeLists;
class AutoOrders;
class StopFiles;
struct QuoteRecord;
struct RecentTrades;
class STKPTR;

// Record 3003: the contract's code, the quote's last, bid 1 and ask 1, then the five recent trades' prices, every
// price as the stored integer × 0.001.
void LogQuoteSnapshot(TradeLog& log, const CContractInfo& contract, const QuoteRecord& quote,
                      const RecentTrades& history);

class StopMonitor {
  public:
    StopMonitor(TradeStores& stores, TradeLog& log, TradeSession& session, TradeLists& lists, AutoOrders& scripts,
                StopFiles& stopFiles, const char& accountCalcFlag)
        : stores_(stores),
          log_(log),
          session_(session),
          lists_(lists),
          scripts_(scripts),
          stopFiles_(stopFiles),
          accountCalcFlag_(accountCalcFlag) {}

    // One quote update of an instrument (main thread, from the quote fan-out).
    void CheckStopOrders(const STKPTR& instrument, const QuoteRecord& quote);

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

    TradeStores& stores_;
    TradeLog& log_;
    TradeSession& session_;
    TradeLists& lists_;
    AutoOrders& scripts_;
    StopFiles& stopFiles_;
    const char& accountCalcFlag_;
};

// The fixed price of a closing order at a trigger: the trigger cut down to whole ticks.
double TriggerTickPrice(double trigger, double tick);
