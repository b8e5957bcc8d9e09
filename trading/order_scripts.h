// The order-script engine: the queue of automatic order steps (quick close, reverse and lock, fired stops, condition
// orders), each priced from the live quote, sent, followed through its order pushes and the one-second timer,
// cancelled after its wait and entered again for the rest, or turned into a pending order while its exchange is shut.
// What it does goes to the script page and the trade log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/earray.h"
#include "trading/condition_orders.h"
#include "trading/trade_records.h"

struct TradeStores;
class TradeLog;
struct TradeSession;
class TradeFrame;
class TradeEventsView;
class TradeLists;
class PendingOrders;
class SettlementStep;
class STKPTR;
struct QuoteRecord;

// One automatic order step.
struct OrderScript {
    char code[32];
    char description[256];
    char direction;   // '0' buy, '1' sell
    char offsetFlag;  // '0' open, '1' close, '3' close today, '4' close yesterday, '6' close today first
    char hedgeFlag;
    uint8_t cancelSent;
    char orderRef[32];  // empty while unsent; the library's references run to 31 characters
    uint8_t dependsOnPrevious;
    uint8_t priceMode;  // 0 counter with offset, 1 counter, 2 fixed, 3 queue, 4 last, 5 upper limit, 6 lower limit
    uint8_t kind;       // 0 manual, 1 stop-loss or take-profit, 2 condition order
    uint8_t reenter;    // kind 2's own re-enter flag
    int32_t volume;
    uint32_t startTick;   // 0 while unsent
    int32_t waitSeconds;  // -1 none, 0 the kind's TimeOut, above 0 its own
    double priceValue;
    double stopPrice;
    double profitPrice;
    double trailStop;
    uint8_t followed;  // an order push for the reference has been seen; the order is looked up by reference
};

// The settings of a step's kind.
int GetPriceOffset(const OrderScript& step);
int GetTimeOut(const OrderScript& step);
bool GetReInputOrder(const OrderScript& step);
bool GetActionOnLimit(const OrderScript& step);

// Prices of a contract's live quote, divided by its scale; false when the contract has no quote.
struct ScriptQuote {
    double bid = 0, ask = 0, last = 0, upper = 0, lower = 0;
};
bool ReadScriptQuote(uint32_t stkptr, ScriptQuote& quote);

// The statement page's next step, which the script log's page takes when the scripts have ended. The step itself
// clears the scripts, so it is asked of the area.
class SettlementStep {
  public:
    virtual ~SettlementStep() = default;
    virtual void StepSettlementPage() = 0;
};

class AutoOrders {
  public:
    AutoOrders(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame,
               TradeEventsView& eventsView, TradeLists& lists, PendingOrders& pending, bool& tradingLocked,
               SettlementStep& settlement)
        : stores_(stores),
          log_(log),
          session_(session),
          frame_(frame),
          eventsView_(eventsView),
          lists_(lists),
          pending_(pending),
          tradingLocked_(tradingLocked),
          settlement_(settlement) {}

    EArray<OrderScript>& Queue() { return queue_; }
    bool Running() const { return queue_.GetCount() > 0; }
    void Clear() { queue_.SetCount(0); }
    int Failures() const { return failures_; }

    // Begins a run: the page cleared and shown, the button "中止", then one pass.
    void StartOrderScript();
    // One pass over the queue.
    void RunOrderScript();
    // The one-second watchdog.
    void CheckScriptTimeouts();
    // After every order push, with the stored order (null does nothing).
    void TrackScriptOrderState(const CVexaOrderField* order);
    // A failed cancel's record (reference char[32], then the error text); true when it was a step's and is handled.
    bool HandleScriptCancelError(const void* record);

    // The stop dialog edits one key's stops (null: it closed); the stop monitor leaves that key's positions alone
    // meanwhile.
    void SetStopDialogKey(const InvestorPosition_Lite* key);
    bool StopDialogHolds(const InvestorPosition_Lite& position) const;

    // Condition orders of the logged-in investor, in the order they were added.
    EArray<ConditionOrder>& Conditions() { return conditions_; }
    // Appends a copy with a new identity; its index, or -1 when the store cannot grow.
    int AddConditionOrder(const ConditionOrder& order);
    // The index of the order with this identity, or -1 when it is gone.
    int FindConditionOrder(uint32_t id) const;
    // The store replaced by DEALLIST.SET's orders still valid on the trading date (YYYYMMDD) and tradable.
    void LoadConditionOrders(int tradeDate);
    // DEALLIST.SET written whole (never while no contract table is loaded), then the list logged.
    void SaveConditionOrders();
    // Records 3007: one per order, last first, then an empty one.
    void LogConditionOrders();
    // The price orders of the quoted instrument (the stop monitor's stage after the stops).
    void CheckConditionOrders(const STKPTR& instrument, const QuoteRecord& quote);
    // The at-the-open orders of an exchange.
    void FireOpenConditionOrders(const char* exchange);
    // The time-of-day orders whose time fell in the last minute (the one-second timer).
    void FireTimedConditionOrders();
    // Fires one order into the script queue and Dealed.dat, and removes it. contract null: by hand (checked first
    // against the live price; false when refused, the order kept).
    bool FireConditionOrder(int index, const CContractInfo* contract);
    // Each order's quote contract taken again from the tradable-contract table.
    void RemapConditionOrders();
    // The account's files; empty while no investor is logged in.
    static std::string ConditionFile();
    static std::string DealedFile();

  private:
    void Line(const std::string& text);
    void Log3015(const OrderScript& step, int level, const std::string& text);
    // Removes a failed step and a step right after it that depends on it; counts the failure.
    void RemoveFailed(int index);
    // Removes a finished step; a depending next step is released. True when one was.
    bool RemoveFinished(int index);
    // Sends the step at index; false when it left the queue.
    bool SendStep(int index, bool& pendingMade);
    // The step's steps: a price at a limit taken from the other side; a price the quote lacks reported (true, the
    // step removed); the broker's answer handled (false when the step left the queue).
    void TakeOtherSideAtLimit(OrderScript& step, const ScriptQuote& quote);
    bool ReportMissingPrice(int index, const OrderScript& step, const ScriptQuote& quote);
    bool AfterInsert(int index, int result, const char* message, const CContractInfo& contract, double price,
                     bool& pendingMade);
    bool MakePending(int index, const CContractInfo& contract, double price, const char* message);
    CVexaOrderField* FindOrder(const OrderScript& step);
    int FindStep(const char* orderRef) const;
    void EndOfPass();
    bool ConditionsMayFire() const;
    void AfterConditionFirings(bool fired, bool queueWasEmpty);
    int ConditionBox(const char* text, const char* title, UINT icon);

    TradeStores& stores_;
    TradeLog& log_;
    TradeSession& session_;
    TradeFrame& frame_;
    TradeEventsView& eventsView_;
    TradeLists& lists_;
    PendingOrders& pending_;
    bool& tradingLocked_;
    SettlementStep& settlement_;
    EArray<OrderScript> queue_{32};
    EArray<ConditionOrder> conditions_{32};
    uint32_t nextConditionId_ = 1;
    int failures_ = 0;
    bool stopDialogOpen_ = false;
    InvestorPosition_Lite stopDialogKey_{};
};
