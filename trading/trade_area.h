// The trading area of the main window: the panels below the page where orders are typed, the trading seats and the
// broker library bound for the chosen one, the trading stores and the trade log. The frame builds one and lets it go
// with the form; the area reaches the frame only through its TradeFrame.
#pragma once

#include <memory>
#include <string>

#include "win32/wintypes.h"

class AccountPages;
class AutoConfirm;
class AutoOrders;
class OrderEntry;
class PendingOrders;
class PositionBook;
class PositionPoller;
class QuickClose;
class StopFiles;
class StopMonitor;
class TradeEvents;
class TradeLog;
class TradeLogin;
struct TradeListSettings;
struct TradePanelState;
struct TradeStage1View;
struct TradeStores;
class PositionBookHooks;
struct TradeSession;
class TradeFrame;
class TradeLists;

class TradeArea {
  public:
    // positionHooks: the stop dialog the position book tells of its changes (the program's own, ProgramStopDialog()).
    TradeArea(TradeFrame& frame, PositionBookHooks& positionHooks);
    ~TradeArea();
    TradeArea(const TradeArea&) = delete;
    TradeArea& operator=(const TradeArea&) = delete;

    // The seats of TraderSeat.ini, read once when the frame is made.
    void LoadSeats();
    // The seat part of the area's first stage: with two seats or more the stored choice is taken and its
    // configuration file copied (a choice no seat has removes the copy); then, when the logging library loads, the
    // chosen seat's broker library is bound. True when it is.
    bool BindSeatLibrary();
    // The user picked another seat: it is stored, its file copied and the library bound again.
    bool ChooseSeat(int index);
    int SelectedSeat() const { return selectedSeat_; }
    // A broker library is bound: the table is filled only by a binding that found every required export and
    // version 27, and a binding that fails for a missing file leaves the library bound before in place.
    bool Bound() const;

    // The frame closes: the account id of the bound library, its session ended, the seats cleared; an open log
    // gets the quote connection's end.
    void Release(char account[16]);
    // Nothing armed fires any more and the condition orders are dropped, before the session behind them ends.
    void DisarmAutoOrders();

    TradeLog& Log() { return *log_; }
    // One record while a log is open; nothing otherwise.
    int WriteTradeLog(int code, const char* text);
    TradeStores& Stores() { return *stores_; }
    TradeFrame& Frame() { return frame_; }

    PositionBookHooks& PositionHooks() { return positionHooks_; }
    // The positions' stop files.
    StopFiles& Stops() { return *stopFiles_; }
    // The position lines kept in step with the pushed trades between two position queries.
    PositionBook& Book() { return *book_; }
    // The list panels' arrangement, read at login and stored when the area is hidden or the frame closes.
    TradeListSettings& ListSettings() { return *listSettings_; }
    // The order panels' shared state (their contract and price words) and rules.
    OrderEntry& Entry() { return *entry_; }
    // The account pages: openable volumes, the query page, passwords, bank and funds in/out requests.
    AccountPages& Account() { return *account_; }
    // The orders kept for the open, among today's orders and in the account's Pending.dat.
    PendingOrders& Pending() { return *pending_; }
    // The account's expiry setting for stop orders, and the byte of the account-flag event.
    int StopExpiredDefault = 1;
    char AccountCalcFlag = 0;
    // The initialisation stages: 0 back to the login page (seats, library, the page's lists), 1 after a login (the
    // account's settings, the stores emptied); any other stage does nothing.
    void InitTradePanel(int stage);
    // Stage 0 past the seats and the binding, with a library bound.
    void PrepareLoginPage();
    TradePanelState& Panels() { return *panels_; }
    const TradeStage1View& Stage1View() const { return *stage1_; }
    TradeLogin& Login() { return *login_; }
    std::string LoginSettingsFile() const;
    // One step of the statement page (its 确认 button, or a reply that moves the login on).
    void StepSettlementPage();
    // The trading session closes: the library finalised, its passwords wiped.
    void EndSession();
    bool TradingLocked = false;
    // The broker library's events (WM_TRADE_EVENT) and the session they keep.
    LRESULT OnTradeEvent(WPARAM wParam, LPARAM lParam);
    TradeEvents& Events() { return *events_; }
    // The order, trade and position lists and their buttons' rules.
    TradeLists& TradingLists() { return *lists_; }
    // The main window's one-second step, after the alarm tick and before the automatic lock: the trading day's turn,
    // script timeouts, the position poll, timed condition orders, in that order, every tick.
    void TradeTimerStep();
    void PollDirtyPositions();
    // At the turn of the broker's trading day (18:00 local) every list is asked again.
    void FollowTradingDay();
    PositionPoller& Poller() { return *poller_; }
    // The order-script engine and its queue.
    AutoOrders& Scripts() { return *scripts_; }
    // The stop monitor every traded quote goes through.
    StopMonitor& Monitor() { return *monitor_; }
    // The quick close, reverse and lock operations of the position and order lists.
    QuickClose& Quick() { return *quick_; }
    // The confirmation page of the automatic orders and their arming.
    AutoConfirm& Confirm() { return *confirm_; }
    // The quote server renewed a market's code table: the tradable-contract table and the quote contracts of the
    // positions and condition orders follow it.
    void ReloadContractDefaults(int market);

  private:
    void InitStage0();
    void InitStage1();

    // What the parts made first ask of those made after them.
    class Answers;

    TradeFrame& frame_;
    PositionBookHooks& positionHooks_;
    int selectedSeat_ = 0;
    int32_t tradingDay_ = 0;  // the trading day the last timer step saw; 0 before the first
    // Made in this order, each after the parts it is given.
    std::unique_ptr<Answers> answers_;
    std::unique_ptr<TradeListSettings> listSettings_;
    std::unique_ptr<OrderEntry> entry_;
    std::unique_ptr<TradeLog> log_;
    std::unique_ptr<TradeStores> stores_;
    std::unique_ptr<TradeSession> session_;
    std::unique_ptr<StopFiles> stopFiles_;
    std::unique_ptr<TradePanelState> panels_;
    std::unique_ptr<TradeStage1View> stage1_;
    std::unique_ptr<PositionPoller> poller_;
    std::unique_ptr<TradeLists> lists_;
    std::unique_ptr<PositionBook> book_;
    std::unique_ptr<PendingOrders> pending_;
    std::unique_ptr<AutoOrders> scripts_;
    std::unique_ptr<StopMonitor> monitor_;
    std::unique_ptr<QuickClose> quick_;
    std::unique_ptr<AutoConfirm> confirm_;
    std::unique_ptr<AccountPages> account_;
    std::unique_ptr<TradeLogin> login_;
    std::unique_ptr<TradeEvents> events_;
};
