// The position book: between two position queries each trade pushed by the library opens, adds to or closes a
// position line, with the averages recomputed and stop orders attached to new volume; the profits the position list
// shows; the order of a position's stop orders.
#pragma once

#include <cstdint>

#include "core/earray.h"
#include "trading/trade_records.h"

class StopOrderPointer;
struct StopOrder;
class StopFiles;
class TradeFrame;
class TradeLists;
class TradeLog;
struct TradeStores;

// The texts of position-list columns 2 to 7 after a trade changed a line.
struct PositionRowTexts {
    char volume[16];
    char closable[16];
    char openAvgPrice[32];
    char positionAvgPrice[32];
    char floatingProfit[32];
    char positionProfit[32];
};

// What the position book asks of the open stop-order dialog. The position list follows the book through the trading
// lists it is given; the dialog keeps its position's key and finds its line again itself.
class PositionBookHooks {
  public:
    virtual ~PositionBookHooks() = default;
    virtual bool StopDialogOpen() = 0;
    // added: the automatic stop an opening trade just attached (its expiry field holds the expiry kind), or null.
    virtual void StopDialogPositionChanged(InvestorPosition_Lite* position, const StopOrder* added) = 0;
};
// The program's stop-order dialog.
PositionBookHooks& ProgramStopDialog();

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

// The part of a position (kPositionLong or kPositionShort, hedge flag, code) opened today and still open, from today's
// trades, and its average open price; both 0 when nothing counts. todayOnly: the close-today trades take off the
// opening ones first in, first out; else the opening volume beyond the position's does.
void SumTradesForPosition(const EArray<Trade_Lite>& trades, const char* code, char direction, char hedgeFlag,
                          int todayOnly, const InvestorPosition_Lite& position, int32_t& volume, double& average);

// The stop or profit of an order script's opening order, from the account's scriptorder.ini; each 0 when absent.
struct ExpressStop {
    double stop = 0;
    double trail = 0;
    double profit = 0;
};
// A value without two commas counts as absent; a field that is no number reads as 0.
ExpressStop ParseExpressStop(const char* value);
ExpressStop ReadExpressStop(const char* orderRef32);

// Prices of a quote, already divided by the contract's price scale.
struct PositionQuote {
    double last = 0;
    double prevClose = 0;
    double prevSettlement = 0;
    double settlement = 0;
};
// The quote of a position's quote contract; false when it has none.
bool ReadPositionQuote(uint32_t stkptr, PositionQuote& quote);
// usersetting.ini's TaxRate; a rate of -100 or below counts as 0.
double ReadTaxRate();
// Columns 6 and 7: the floating profit and the position profit of the line at the quote, for a contract of that
// volume multiple; empty texts where there is nothing to show. accountFlag: the byte of the account-flag event.
void PositionProfitTexts(const InvestorPosition_Lite& position, const PositionQuote* quote, int multiple,
                         double taxRate, char accountFlag, char floating[32], char positionProfit[32]);

// The order of a position's stop nodes by their stop and take-profit prices: nodes with a stop first, the nearest
// stop to the price first (the higher for a long line), then by take-profit (the lower for a long line).
int CompareStopNodes(char direction, double stopA, double profitA, double stopB, double profitB);
