// The trading-event dispatcher: every WM_TRADE_EVENT the broker library posts to the main window is taken apart
// here, the trading stores and the session's state kept in step with it, the login and refresh queries driven from
// one reply to the next, and the record or text that came with the event handed back to the library once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/order_codes.h"
#include "trading/contract_list.h"
#include "trading/trade_event_codes.h"
#include "trading/trade_records.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "win32/wintypes.h"

class AccountPages;
class AutoConfirm;
class AutoOrders;
class PendingOrders;
class PositionBook;
class StopFiles;
class StopMonitor;
class TradeLists;
struct TradePanelState;
class TradeEventsView;
class TradeFrame;
class TradeLog;
struct TradeStores;

// Whether the dispatcher has a handler for the code; the others end unread.
bool IsHandledTradeEvent(unsigned code);

// One text label of the trading area as the dispatcher leaves it.
struct TradeLabel {
    std::string text;
    COLORREF colour = 0;
    bool visible = false;
};

// The trading area's message labels on the frame. The dispatcher shows each text as it changes; the frame keeps none.
class TradeLabelsView {
  public:
    virtual ~TradeLabelsView() = default;
    // The login page's message (Label10).
    virtual void ShowLoginMessage(const std::string& text) = 0;
    // The trade panel's message under the trade list (Label15); the panel is laid out again when it comes or goes.
    virtual void ShowTradeMessage(const TradeLabel& label) = 0;
    // The query page's status (Label22).
    virtual void ShowQueryStatus(const TradeLabel& label) = 0;
    // Panel A's message line (Label1005) as the trader sees it: a volume or funds answer carries on from it.
    virtual std::string OrderPanelMessage() = 0;
    virtual void ShowOrderPanelMessage(const TradeLabel& label) = 0;
    // The funds written into panel A's message line; its colour stays.
    virtual void ShowOrderPanelFunds(const std::string& text) = 0;
    // Panel B's openable volume (Label9) as the trader sees it.
    virtual std::string OpenableVolume() = 0;
    virtual void ShowOpenableVolume(const std::string& text) = 0;
    // The available funds in panel B's read-only edit (XPEdit6) and on the quick-order panel (LabelF65).
    virtual void ShowPanelBFunds(const std::string& text) = 0;
    virtual void ShowQuickOrderFunds(const std::string& text) = 0;
    // A fill: panel B's openable volume back to its caption, the funds and the quick-order panel's figures emptied.
    virtual void ClearVolumeFigures() = 0;
};

// One row of the funds in/out list: the caption (sequence number) and columns 1 to 8, the number's value as data.
struct TransferRow {
    std::vector<std::string> columns;
    int data = 0;
};

// An account as the bank box shows it: every character but the last four as '*' when it is longer than four.
std::string MaskedBankAccount(const std::string& account);
// A bank's item in the bank box: its name, or its name and masked account.
std::string BankItemText(const CVexaTransferBankField& bank, bool masked);

// The trading session's state and what the dispatcher shows of it.
struct TradeSession {
    ::TradingPage TradingPage = ::TradingPage::Login;
    int TradeLinkState = 0;
    int Splitter2Height = 10;
    bool AutoRelogin = false;
    bool AutoOrdersArmed = false;
    uint32_t LastQueryTick = 0;
    uint32_t QueryIntervalMs = 10000;
    int RefreshChainActive = 0;
    int WithdrawalFloor = 0;
    int OrderLossFlag = 0, TradeLossFlag = 0, PositionLossFlag = 0;
    // A line of the positions list was passed over (its prices were not numbers): the list is not whole.
    bool PositionLineSkipped = false;
    // From the positions' clearing to the end of their list: the list will hold what trades push meanwhile.
    bool PositionsAwaited = false;
    // Lists asked for and not ended. A list asked for again before its answer came is superseded: only the last
    // one asked is kept and only its end moves the chain on.
    int OrderListsAwaited = 0, TradeListsAwaited = 0, PositionListsAwaited = 0;
    int PositionViewByProduct = 0;  // 1: positions per contract (event 17), 0: per opening trade (event 11)
    // The query page's 持仓明细 asked for the detail lines: their end lists them in the page's memo.
    bool PositionDetailForQueryPage = false;
    int OrderPanelMode = kOrderPanelA;
    int TradeListMode = 0;  // 0 detail, 1 per order, 2 per contract
    // What the maximum-volume answer is matched against.
    std::string OrderPanelCode;           // ComboBox1001 (mode 0) or ComboBox1 (mode 1)
    char OrderPanelOffset = kOffsetOpen;  // the offset the chosen offset item stands for (mode 0)
    char HedgeFlag = kHedgeSpeculation;
    // Funds: the statement text of the query page, the bank notice and the withdrawable amount.
    std::string FundsText, BankNotice, Withdrawable = "待查";
    bool DateLabelsShown = false;
    // The account page's last query sent (its Item number): a text answer is the statement's only after Item2.
    int AccountQueryKind = 0;
    // The bank page (the funds in/out page's controls where InOutPlatform is 2): the bank box's items, one per
    // stored bank, and its choice; the notice's colour, the bank balance, the records' text and the records' rows
    // (top first).
    std::vector<std::string> BankBox;
    int BankIndex = -1;
    COLORREF BankNoticeColour = 0;
    std::string BankBalance = "待查";
    std::string BankMemo;
    std::vector<TransferRow> InOutRows;
    // The login's investor (Label14, Label28) and the statement's two digits (XPRichEdit1's Tag: the first less
    // '0' in the low 16 bits, the second in the high).
    std::string InvestorName, InvestorId;
    int StatementDigits = 0;
    ::TradingPage ScriptReturnPage = ::TradingPage::Login;  // Panel7's Tag: the page the order-script log returns to
    bool PlayDealSound = true;
    std::string DealSound = ".\\成交.wav";
};

class TradeEvents {
  public:
    // accountCalcFlag: the byte of the account-flag event, kept for the profit columns.
    TradeEvents(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame, TradeLabelsView& labels,
                TradeEventsView& view, TradeLists& lists, PositionBook& book, StopFiles& stopFiles,
                PendingOrders& pending, AutoOrders& scripts, StopMonitor& monitor, AutoConfirm& confirm,
                AccountPages& account, TradePanelState& panels, char& accountCalcFlag);
    ~TradeEvents();
    TradeEvents(const TradeEvents&) = delete;
    TradeEvents& operator=(const TradeEvents&) = delete;

    // One WM_TRADE_EVENT; always 0.
    LRESULT OnTradeEvent(WPARAM wParam, LPARAM lParam);

    // The refresh chain's queries as a reply's end or the login runs them (no interval check, no refresh of the
    // other lists): orders, trades, positions.
    void QueryOrders();
    void QueryTrades();
    void QueryPositions();
    // The account page's position detail: the lines emptied and asked for per opening trade, so the answer replaces
    // them. The library's result.
    int QueryPositionDetail();
    // The user's refresh: the interval between queries and a refresh still running are checked, every list is
    // emptied, and the chain runs orders → trades → positions.
    void RefreshAll();
    // The broker's trading day turned: the day's orders and trades ended at its settlement, so every list is asked
    // again at once, without the user's interval; false while a refresh still runs (asked again later).
    bool RefreshForNewDay();

    TradeSession& Session() { return s_; }
    TradeEventsView& View() { return view_; }
    ContractList& Contracts() { return contracts_; }
    TradeLabelsView& Labels() { return labels_; }

  private:
    // Every list emptied and the chain started: orders, then trades, then positions.
    void StartRefreshChain();
    friend class TradeEventsAccess;
    void CloseSession(const char* text);
    void PostLinkEvent();
    void HandBack(LPARAM record);
    // A list reply against its count of requests awaited: a failed one no longer counts, and one that a later request
    // supersedes is handed back unread. False when the reply is done with.
    bool CurrentListReply(int& awaited, unsigned status, LPARAM record);
    int Box(const char* text, const char* title, UINT icon);
    std::string SettingsFile(const char* name) const;

    void OnConnectionState(int state);
    void OnServerIndex(unsigned index);
    void OnSessionState(int value);
    void OnAccountFlag(LPARAM record);
    void OnLoginComplete(unsigned status, LPARAM record);
    void OnSessionDropped();
    void OnLoginSequenceDone(unsigned status, LPARAM record);
    void OnInstrument(unsigned status, LPARAM record);
    void OnSettlementInfo(unsigned status, LPARAM record);
    void OnSettlementConfirmed(unsigned status, LPARAM record);
    void OnBrokerNotice(unsigned status, LPARAM record);
    void OnSystemMessage(LPARAM record);
    void OnCfmmcReply(unsigned status, LPARAM record);
    void ShowLabel10(const std::string& text);

    void OnBankList(unsigned status, LPARAM record);
    void OnBankAccount(unsigned status, LPARAM record);
    void OnBankRecordUpdate(LPARAM record);
    void OnBankBalance(unsigned status, LPARAM record);
    void OnTransferDetails(unsigned status, LPARAM record);
    void OnTransferResult(unsigned code, unsigned status, LPARAM record);
    void OnPasswordEvent(unsigned code, unsigned status, LPARAM record);
    void ShowBankPage();
    void BankNotice(const std::string& text, COLORREF colour);
    void RemoveBank(int index);
    // The next bank without an account asked for one; whether a query went out.
    bool NextBankAccount();
    // The withdrawal floor asked for (its answer ends the login's queries), or that end posted at once.
    void QueryFloor();

    void OnOrderInsertReply(unsigned status, LPARAM record);
    void OnOrderActionReply(unsigned status, LPARAM record);
    void OnOrdersReply(unsigned status, LPARAM record);
    void OnOrderPush(LPARAM record);
    CVexaOrderField TakeOrder(LPARAM record) const;
    void SortOrders();
    void OrderTimeOf(CVexaOrderField& order, bool push);

    void OnTradePush(unsigned status, LPARAM record);
    void OnTradesReply(unsigned status, LPARAM record);
    void OnPositions(unsigned code, unsigned status, LPARAM record);
    void OnFunds(unsigned status, LPARAM record);
    void OnMaxVolume(unsigned status, LPARAM record);
    void OnTradingAccount(unsigned status, LPARAM record);
    Trade_Lite TakeTrade(LPARAM record) const;
    void NormaliseOffset(Trade_Lite& trade) const;
    void ListTrade(const Trade_Lite& trade, int index);
    bool TradeKnown(const Trade_Lite& trade) const;
    void PositionsEnd(unsigned code);
    void AddPositionLine(unsigned code, const TradeLibPositionRecord& record);

    TradeFrame& frame_;
    TradeStores& stores_;
    TradeLog& log_;
    TradeLabelsView& labels_;
    TradeSession& s_;
    TradeEventsView& view_;
    TradeLists& lists_;
    PositionBook& book_;
    StopFiles& stopFiles_;
    PendingOrders& pending_;
    AutoOrders& scripts_;
    StopMonitor& monitor_;
    AutoConfirm& confirm_;
    AccountPages& account_;
    TradePanelState& panels_;
    char& accountCalcFlag_;
    ContractList contracts_;
};
