// The position book: between two position queries each trade pushed by the library opens, adds to or closes a
// position line, with the averages recomputed and stop orders attached to new volume; the profits the position list
// shows; the order of a position's stop orders.
#pragma once

#include "core/earray.h"
#include "trading/position_figures.h"
#include "trading/trade_records.h"

class StopOrderPointer;
struct StopOrder;
class StopFiles;
class TradeFrame;
class TradeLists;
class TradeLog;
struct TradeStores;

// What the position book asks of the open stop-order dialog. The position list follows the book through the trading
// lists it is given; the dialog keeps its position's key and finds its line again itself.
class PositionBookHooks {
  public:
    virtual ~PositionBookHooks() = default;
    virtual bool StopDialogOpen() = 0;
    // added: the automatic stop an opening trade just attached (its expiry field holds the expiry kind), or null.
    virtual void StopDialogPositionChanged(InvestorPosition_Lite* position, const StopOrder* added) = 0;
    // The lists are asked for again: the dialog's position line is about to go, so an open dialog closes.
    virtual void CloseStopDialog() = 0;
};

struct ExpressStop;

// The position lines between two position queries, kept in step with the pushed trades.
class PositionBook {
  public:
    // stopExpiredDefault and accountCalcFlag are read as the trades come: the account's settings may change meanwhile.
    PositionBook(TradeStores& stores, TradeLog& log, StopFiles& stopFiles, TradeLists& lists, TradeFrame& frame,
                 PositionBookHooks& hooks, const int& stopExpiredDefault, const char& accountCalcFlag);
    PositionBook(const PositionBook&) = delete;
    PositionBook& operator=(const PositionBook&) = delete;

    // Applies one pushed trade to the positions. A contract missing from the tradable contracts, or a close without
    // a line that takes it, changes nothing.
    void Update(const Trade_Lite& trade);
    // The position lines are asked for again: an open stop dialog on one of them closes.
    void LinesAskedAgain() { hooks_.CloseStopDialog(); }

  private:
    bool AttachStops(InvestorPosition_Lite& line, const Trade_Lite& t, const CContractInfo& contract,
                     const ExpressStop& express, StopOrder& added);
    void OpenInto(int index, const Trade_Lite& t, const CContractInfo& contract, const ExpressStop& express);
    bool CloseFrom(int index, const Trade_Lite& t);
    bool OpenNewLine(const Trade_Lite& t, const CContractInfo& contract, bool separatesToday,
                     const ExpressStop& express);
    void ShowRow(int index, const CContractInfo& contract);

    TradeStores& stores_;
    TradeLog& log_;
    StopFiles& stopFiles_;
    TradeLists& lists_;
    TradeFrame& frame_;
    PositionBookHooks& hooks_;
    const int& stopExpiredDefault_;
    const char& accountCalcFlag_;
};

// The stop or profit of an order script's opening order, from the account's scriptorder.ini; each 0 when absent.
struct ExpressStop {
    double stop = 0;
    double trail = 0;
    double profit = 0;
};
// A value without two commas counts as absent; a field that is no number reads as 0.
ExpressStop ParseExpressStop(const char* value);
ExpressStop ReadExpressStop(const char* orderRef32);
