// The trading area's pages and login stages, kept as the Tag of the login panel Panel11: the stages of the login
// below Trade, the pages a logged-in trader moves between from Trade on.
#pragma once

#include <cstdint>

enum class TradingPage : int32_t {
    Login = 0,             // the login page; also the wait for a notice's or a statement's answer
    StatementShown = 1,    // the last day's statement shown, to be confirmed
    LoginComplete = 2,     // the library logged in; the statement sequence starts
    OrdersAwaited = 3,     // contracts loaded, today's orders asked for
    TradesAwaited = 4,     // orders loaded, today's trades asked for
    PositionsAwaited = 5,  // trades loaded, positions and banks asked for
    BrokerNote = 7,        // the broker's own note shown; the system notice next
    SystemNotice = 8,      // the system notice shown; the statement next
    AutoOrderConfirm = 9,  // the automatic orders await the trader's confirmation
    Trade = 12,            // "交易"
    TodayOrders = 13,      // "当日委托"
    TodayTrades = 14,      // "当日成交"
    Positions = 15,        // "持仓"
    Query = 16,            // "查询"
    BankTransfer = 17,     // "银期转帐"
    Help = 19,             // "帮助及说明"
    ScriptLog = 20,        // the order scripts' log
    TextPage = 21,         // Panel13 as a text page
    ConditionOrders = 22,  // "条件单"
};

// From Trade on the trader is logged in and the order pages are open to him.
constexpr bool TradingLoggedIn(TradingPage page) {
    return int32_t(page) >= int32_t(TradingPage::Trade);
}

// The pages with an order panel and the lists under it.
constexpr bool OrderPage(TradingPage page) {
    return page == TradingPage::Trade || page == TradingPage::TodayOrders || page == TradingPage::TodayTrades ||
           page == TradingPage::Positions || page == TradingPage::ConditionOrders;
}

// The pages the navigation tree and tab strip open, by their navigation index; 6 ("参数设置") and 9 ("交易统计")
// open dialogs instead.
struct NavigationPage {
    int navIndex;
    TradingPage page;
};
inline constexpr NavigationPage kNavigationPages[] = {
    {0, TradingPage::Trade},     {1, TradingPage::TodayOrders},     {2, TradingPage::TodayTrades},
    {3, TradingPage::Positions}, {4, TradingPage::ConditionOrders}, {5, TradingPage::Query},
    {7, TradingPage::Help},      {8, TradingPage::BankTransfer},
};

// The navigation index of a page, -1 for a page the navigation does not open.
constexpr int NavigationIndexOfPage(TradingPage page) {
    for (const NavigationPage& p : kNavigationPages)
        if (p.page == page) return p.navIndex;
    return -1;
}
