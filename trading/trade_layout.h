// The trading area's layout: where each container of Panel7 goes for a trading page, the dock state, the order-panel
// mode and the collapse state, and how the list panels share Panel4. Pure rules over sizes; the frame applies them.
#pragma once

#include <array>
#include <cstdint>

#include "trading/trading_page.h"

// The containers of the trading area the layout moves, shows or hides, each with the control it stands for.
enum class TradeBox : uint8_t {
    LoginPage,         // Panel11
    TextPage,          // Panel13: the statement page, the order-script log and the text page
    AutoConfirm,       // Panel21: the automatic orders' confirmation
    OrderPanelA,       // Panel1012
    OrderPanelB,       // Panel12
    QuickOrderStrip,   // PanelF22
    CollapseButton,    // XPButton48, which folds the order panel away
    Lists,             // Panel4
    TradePanel,        // Panel14
    QueryPage,         // XPTabControl2
    BankPage,          // XPTabControl3: bank-futures transfers
    ForlinkFundsPage,  // XPTabControl6: funds in and out under FORLINK
    ConditionTabs,     // XPTabControl4
    TradeRecordTab,    // XPTabControl5
    HelpPage,          // Panel25
    NavigationTree,    // XPTreeView1, docked
    NavigationTabs,    // XPTabControl1, floating
    TitleButtons,      // PanelCmdBtn
    Count
};
constexpr int kTradeBoxCount = static_cast<int>(TradeBox::Count);

struct TradeRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TradeRect&) const = default;
};

// What one layout run does to a container: leaves it, hides it, shows it where it is, or shows it at a rectangle.
struct TradeBoxPlace {
    enum Action : uint8_t { Keep, Hide, Show, Place } action = Keep;
    TradeRect rect;
};

// The sizes and states one layout run derives every position from.
struct TradePageInput {
    TradingPage page = TradingPage::Login;
    int mode = 0;  // OrderPanelMode: 0 panel A, 1 panel B, 2 quick-order strip, 3 arbitrage
    bool docked = true;
    bool collapsed = false;  // the Tag of XPButton48 non-zero
    bool forlink = false;    // the bound trading system is FORLINK
    int orderTag = 10;  // OrderTag: tens digit the "可撤" filter of 交易, units digit of 当日委托 and 当日成交
    int areaWidth = 0, areaHeight = 0;  // Panel7
    int treeWidth = 121;                // XPTreeView1
    int tabHeight = 23;                 // XPTabControl1
    int cmdWidth = 21;                  // PanelCmdBtn
    int collapseWidth = 9;              // XPButton48
    int splitterMinimum = 218;          // Splitter2's minimum size, the order panels' height
    int stripHeight = 0;                // PanelF22
};

enum class TradeFocus : uint8_t { None, XPButton19, XPButton50 };
enum class TradeFilter : uint8_t { None, Cancellable /* XPPushRadioButton3 */, All /* XPPushRadioButton4 */ };

struct TradePageLayout {
    std::array<TradeBoxPlace, kTradeBoxCount> boxes{};
    const char* collapseHint = "隐藏";  // the hint of XPButton48
    int navIndex = -1;                  // the tree node and tab to select, -1 none
    TradeFocus focus = TradeFocus::None;
    TradeFilter filter = TradeFilter::None;
    bool listsResized = false;     // Panel4Resize runs once with Panel4 placed
    bool volumeEditShown = false;  // XPEdit1001 of panel A shown without activation

    const TradeBoxPlace& operator[](TradeBox b) const { return boxes[static_cast<int>(b)]; }
    TradeBoxPlace& operator[](TradeBox b) { return boxes[static_cast<int>(b)]; }
};

// The derived quantities of one run, named as the layout uses them.
struct TradeAreaMetrics {
    int x0, y0, R, Hfree, W, Hop, Wshown, F;
};
TradeAreaMetrics MeasureTradeArea(const TradePageInput& in);

// One run of Panel7's layout. A page outside the table moves nothing; the caller still reattaches the navigation
// handlers and renews the subscription after every run.
TradePageLayout LayOutTradePage(const TradePageInput& in);

// The list panels of Panel4, by ListPanelCode: 0 positions, 1 orders, 2 trades, 3 condition orders.
enum class ListAlign : uint8_t { None, Bottom, Left, Client };
struct ListPanelPlace {
    bool shown = false;
    ListAlign align = ListAlign::None;
    int size = 0;  // height when stacked, width side by side (before the fill alignment for the second panel)
};
struct ListSplitterPlace {
    bool shown = false;
    ListAlign align = ListAlign::None;
    int left = 0, top = 0, size = 0;  // size is the height stacked, the width side by side
    int minimum = 64;
};
struct ListLayoutInput {
    bool sideBySide = false;    // Left
    int first = 0, second = 1;  // LayOut1, LayOut2
    int share = 500000;         // PPercent (stacked), as the settings keep it
    int shareWidth = 500000;    // PPercentWidth (side by side)
    int width = 0, height = 0;  // Panel4
};
struct ListLayout {
    std::array<ListPanelPlace, 4> panels{};
    ListSplitterPlace splitter;
};

// The investor's arrangement of the list panels (section UI of Consign.ini).
struct TradeListSettings {
    bool sideBySide = false;    // Left
    int first = 0, second = 1;  // LayOut1, LayOut2
    int share = 500000;         // PPercent
    int shareWidth = 500000;    // PPercentWidth
};

// The shares of the list area, in millionths, as they are read from and written to the investor's settings: the
// position list's height share when stacked, its width share side by side.
constexpr int kListShareMin = 293023;
constexpr int kStackedShareMax = 706977;
constexpr int kSideShareMax = 465000;
int KeptListShare(int64_t share, bool sideBySide);

ListLayout LayOutLists(const ListLayoutInput& in);

// The list panel (ListPanelCode) that fills Panel4 alone on a page: orders on 当日委托, trades on 当日成交, positions
// on 持仓, the condition-order tabs on 条件单; -1 on 交易, where two panels share it by the settings, and on any
// other page.
int ListPanelFillingPage(TradingPage page);

// The order list under its buttons in Panel8.
TradeRect OrderListRect(int panel8Width, int panel8Height);
