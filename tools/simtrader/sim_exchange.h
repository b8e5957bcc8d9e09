// The paper exchange behind the broker stand-in: the futures contracts of the synthetic market, one account's funds,
// orders, trades and positions, and the matching against the quote of each second.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/order_codes.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/simtrader/sim_records.h"
#include "trading/trade_event_codes.h"

namespace simtrader {

struct Contract {
    std::string code;
    std::string exchange;
    uint16_t marketId = 0;
    int instrument = 0;
    int32_t tick = 1, scale = 1;
    int multiple = 1;
    double marginRate = 0.1;  // speculation; hedging pays 80% of it
    double feePerLot = 2.0;   // opening and closing; closing today's part on its own exchange pays twice
    bool closeTodayApart = false;
    std::vector<std::pair<uint16_t, uint16_t>> sessions;
};

struct Order {
    int ref = 0;
    std::string sysId;
    int contract = 0;
    char direction = kDirectionBuy, offset = kOffsetOpen, hedge = kHedgeSpeculation, priceType = kPriceLimit;
    double price = 0;
    int volume = 0, traded = 0;
    char status = '3', submit = '0';
    std::string insertTime, cancelTime;
    bool rested = false;  // missed the book once: fills at its own price when reached
    int fillCap = -1;     // the most it fills in all (a test control); -1 no bound
    double frozenMargin = 0;
    std::string note;  // the broker's word on the order (a refusal's reason), its record's remark
};

struct Fill {
    int id = 0;
    int orderRef = 0;  // 0: a contract closed at its expiry
    std::string sysId;
    int contract = 0;
    char direction = kDirectionBuy, offset = kOffsetOpen, hedge = kHedgeSpeculation;
    double price = 0;
    int volume = 0;
    std::string time;
    double closeProfit = 0, fee = 0;
    // A close: how many of its lots were today's (-1: not known, a fill of an older book), and the mean open price
    // and mean price its profit counted from (the open price of today's lots, the last settlement price of older
    // ones).
    int todayPart = 0;
    double openPrice = 0, carryPrice = 0;
    // A close: the trading day its oldest lot was opened (0: not known, a fill of an older book).
    int openDay = 0;
};

// Lots opened together: today's count their profit from the open price, older ones from the last settlement
// price, which the daily settlement moves them to.
struct Lot {
    bool today = true;
    int volume = 0;
    double openPrice = 0, carryPrice = 0;
    int openDay = 0;  // the trading day they were opened (0: not known, a lot of an older book)
};

struct Position {
    int contract = 0;
    char direction = kPositionLong, hedge = kHedgeSpeculation;
    std::vector<Lot> lots;  // oldest first
    // Kept from the lots by Recount.
    int today = 0, yesterday = 0;
    double openCost = 0;   // open price × volume of what is held
    double carryCost = 0;  // carry price × volume
    double margin = 0;     // on the carry price: today's lots' open price, older lots' last settlement price
    // The last settlement's profit on what was held, its price and the mean carry price before it.
    double settledProfit = 0, settlementPrice = 0, priorCarry = 0;
    int Volume() const { return today + yesterday; }
};

// One event for the window: code, status (high word), and the record or text bytes (none: a null LParam; text:
// the bytes end with their zero).
struct Event {
    TradeEventCode code{};
    int status = 0;
    bool hasRecord = false;
    std::string record;
    intptr_t value = 0;  // the LParam of an event without a record
};

// Which records the flavour hands over.
enum class Flavour { Default, Gnnt, Forlink, Wxbxg, Zhengda };
// How a fill is told: a trade push, a fill report inside an order push (of volume 0), or both with one trade
// number.
enum class FillTelling { TradePush, FillReport, Both };

// The account's funds now: what is held marked to the last price (today's lots from their open price, older ones
// from the last settlement price) on top of the settled figures.
struct LiveFunds {
    double staticEquity = 0;  // the last settlement's balance with today's deposits and withdrawals
    double closeProfit = 0, positionProfit = 0, fees = 0;
    double equity = 0;  // static + close profit + position profit - fees
    double margin = 0, frozen = 0;
    double available = 0;     // equity - margin - frozen
    double withdrawable = 0;  // available, a floating profit left out
};

// The figures of one day of the account, as its statement prints them.
struct DayFigures {
    double start = 0, deposit = 0, withdrawal = 0, fees = 0, closeProfit = 0, positionProfit = 0, end = 0, margin = 0,
           available = 0;
};

class Exchange {
  public:
    Exchange(uint64_t seed, int tradingDate, double funds);

    const std::vector<Contract>& Contracts() const { return contracts_; }
    // Adds contracts past the synthetic ones until there are count, each quoted as the synthetic contract it copies
    // (codes numbered on), so a benchmark can spread its orders over a full board.
    void WidenContracts(int count);
    int Find(const std::string& code) const;
    // A flavour brings its way of telling fills: WXBXG fill reports, FORLINK both, the others trade pushes.
    void SetFlavour(Flavour f) {
        flavour_ = f;
        telling_ = f == Flavour::Wxbxg     ? FillTelling::FillReport
                   : f == Flavour::Forlink ? FillTelling::Both
                                           : FillTelling::TradePush;
    }
    void SetFillTelling(FillTelling t) { telling_ = t; }
    Flavour GetFlavour() const { return flavour_; }
    int TradingDate() const { return market_.TradingDate(); }
    // The account's trading day, which lots opened now are of (the market's day until told).
    void SetBookDay(int day) { bookDay_ = day; }
    int BookDay() const { return bookDay_ > 0 ? bookDay_ : TradingDate(); }

    // OrderInsert at a second of the day: 0 with the reference, or an error code with the message. Accepted orders
    // answer through the events (refusals after acceptance included) and match at once.
    int Insert(const std::string& code, const std::string& exchange, double price, int volume, char direction,
               char offset, char hedge, char priceType, int second, std::string& ref, std::string& message,
               std::vector<Event>& out);
    // 0 when the order is working and gets cancelled, else an error code.
    int Cancel(const std::string& ref, int second, std::vector<Event>& out);
    // Test controls: the next accepted order fills at most lots in all, the rest working until cancelled; accepted
    // orders carry no exchange order number while withheld; a working order's rest filled at its own price now (0
    // when it was working).
    void CapNextOrder(int lots) { nextCap_ = lots; }
    void WithholdOrderNumbers(bool on) { withholdNumbers_ = on; }
    // Accepted orders rest until the next MatchSecond instead of matching at once, so a caller's own path can be
    // measured without the re-match of every working order at each insert.
    void MatchOnInsert(bool on) { matchOnInsert_ = on; }
    int FillRest(const std::string& ref, int second, std::vector<Event>& out);
    // The working orders against this second's quotes.
    void MatchSecond(int second, std::vector<Event>& out);

    marketgen::Book BookOf(int contract, int second) {
        return books_.At(contracts_[size_t(contract)].marketId, contracts_[size_t(contract)].instrument, second);
    }
    double PriceOf(int contract, int32_t scaled) const { return double(scaled) / contracts_[size_t(contract)].scale; }

    // An order as the flavour's system hands it over: full for FORLINK and WXBXG, packed for the others.
    std::string OrderRecord(const Order& o) const;
    const OrderLayout& OrderLayoutOf() const;
    // An order push of volume 0 that tells one fill: its volume, what stays open, price, time and trade number.
    std::string FillReportRecord(const Order& o, const Fill& f) const;
    std::string TradeRecord(const Fill& f) const;
    std::string PositionRecord(const Position& p) const;
    std::string ContractRecord(const Contract& c) const;

    const std::vector<Order>& Orders() const { return orders_; }
    const std::vector<Fill>& Fills() const { return fills_; }
    const std::vector<Position>& Positions() const { return positions_; }
    int WorkingCount() const { return int(working_.size()); }
    double Balance() const { return funds_ + closeProfit_ + positionProfit_ - fees_; }
    // Money moved in (positive) or out of the account by a bank transfer.
    void AdjustFunds(double amount) {
        funds_ += amount;
        (amount > 0 ? deposits_ : withdrawals_) += std::abs(amount);
    }
    double CloseProfit() const { return closeProfit_; }
    double PositionProfit() const { return positionProfit_; }
    DayFigures Figures() const;
    // The clock's second the live figures mark the positions at (the last one seen by default).
    void SetSecond(int second) { second_ = second; }
    // What is held marked to the last price at the second set; 0 before one is.
    double PositionProfitNow();
    LiveFunds Funds();
    // The day's settlement price of a contract, as the board's quotes give it.
    double SettlementPrice(int contract);
    // The day's settlement: each working order ends (its status told in out), what is held of the contracts
    // ending with the day (those the next day no longer lists) is closed at the settlement price, and what stays
    // held is marked to it: the profit into the balance, the margin and the carry price from it. Figures() then
    // gives the settled day's.
    void Settle(const std::set<std::string>& ending, std::vector<Event>& out);
    // The day's end: the day's orders and trades are done with, today's lots become old ones and the balance is
    // the next day's funds.
    void EndDay();
    // The book as lines of tab-separated fields, and read back; false with the reason when a line is not one this
    // book writes or the lines disagree with each other (the book is then left as it was). Books of the earlier
    // form, without lots, load as one lot each of today's and older volume at the mean price.
    std::string BookText() const;
    bool LoadBook(const std::string& text, std::string& error);
    double Margin() const { return margin_; }
    double Fees() const { return fees_; }
    double Available() { return Balance() + PositionProfitNow() - margin_ - frozen_; }
    // Whether the contract's exchange is open at the second; the refusal text when not.
    bool InSession(int contract, int second, std::string& why) const;

  private:
    void Reject(Order& o, const std::string& text, std::vector<Event>& out);
    void Execute(Order& o, double price, int volume, int second, std::vector<Event>& out);
    int Closable(const Order& o) const;
    Position* PositionFor(int contract, char direction, char hedge, bool create);
    void Recount(Position& p) const;
    void RecountMargin();
    static std::string TimeText(int second);

    marketgen::SyntheticMarket market_;
    marketgen::QuoteBook books_;
    std::vector<Contract> contracts_;
    std::map<std::string, int> byCode_;
    Flavour flavour_ = Flavour::Default;
    FillTelling telling_ = FillTelling::TradePush;
    double funds_;
    double deposits_ = 0, withdrawals_ = 0;
    double closeProfit_ = 0, positionProfit_ = 0, fees_ = 0, margin_ = 0, frozen_ = 0;
    std::vector<Order> orders_;
    std::vector<size_t> working_;
    std::vector<Fill> fills_;
    std::vector<Position> positions_;
    int nextRef_ = 0, nextFill_ = 0;
    int bookDay_ = 0;
    int second_ = -1;
    int nextCap_ = -1;
    bool withholdNumbers_ = false;
    bool matchOnInsert_ = true;
    // Per contract, the second and what of the best level that second's fills have taken.
    std::map<int, std::pair<int, uint32_t>> taken_;
};

}  // namespace simtrader
