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
#include "trading/trade_session.h"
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

// An account as the bank box shows it: every character but the last four as '*' when it is longer than four.
std::string MaskedBankAccount(const std::string& account);
// A bank's item in the bank box: its name, or its name and masked account.
std::string BankItemText(const CVexaTransferBankField& bank, bool masked);

class TradeEvents {
  public:
    // The frame's labels and controls are the frame's own views. accountCalcFlag: the byte of the account-flag event,
    // kept for the profit columns.
    TradeEvents(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame, TradeLists& lists,
                PositionBook& book, StopFiles& stopFiles, PendingOrders& pending, AutoOrders& scripts,
                StopMonitor& monitor, AutoConfirm& confirm, AccountPages& account, TradePanelState& panels,
                char& accountCalcFlag);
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
