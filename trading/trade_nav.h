// The trading area's navigation: the items of the tree and the tab strip, the shift from a control's index to the
// navigation index when items are hidden, what selecting an item does, and the addresses the area may open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/openable_address.h"
#include "trading/trading_page.h"

// The settings of ..\cfg\Consign.ini that hide the transfer and statistics items.
struct NavigationItems {
    bool showTransfer = true;
    bool showStatistics = true;
};
// The navigation index of a root item at control index i; hidden items leave no gap in the controls.
int NavigationIndexOf(int controlIndex, NavigationItems items);

// The tree's root texts: the fixed items (the transfer item under its configured caption), then one per extra item.
std::vector<std::string> NavigationTreeTexts(NavigationItems items, const std::string& transferCaption,
                                             const std::vector<std::string>& extraValues);

// A "treeItem%i" value split at its first ":": the item text before it, the web program's address after it. A value
// without ":" is all text with an empty rest.
struct TreeItemValue {
    std::string text, rest;
};
TreeItemValue SplitTreeItem(const std::string& value);

// What selecting a navigation item does before the page changes.
enum class NavigationStep {
    Allow,          // the page routine switches the page
    NoRight,        // "条件单" without the condition-order right: warn, keep the previous item
    FundsPassword,  // the funds-password dialog, then a layout
    FundsProgram,   // fundflow.exe, then only a layout
    BankWeb,        // the configured bank address in the browser
    Statistics,     // the statistics dialog
    Options,        // the options dialog
    WebProgram,     // webpost.exe for the first extra item
    Refuse,         // an extra item the trading system has no program for
};
struct NavigationSettings {
    bool conditionRight = true;  // bit 8 of the user-rights byte
    bool fundsPassword = false;  // Trading.ini IOfundpwd
    bool fundsTransfer = false;  // ..\cfg\consign.ini FundsTransfer
    std::string bankWeb;         // Trading.ini BankSecuWeb
    std::string tradeSystem;     // TradeSystemShortName
};
NavigationStep NavigationStepOf(int navIndex, const NavigationSettings& s);
// Whether the step lets the selection move (the page routine runs).
bool NavigationAllows(NavigationStep step);

// The page a navigation index opens, none for a dialog's item; the transfer item with FundsTransfer only lays out.
std::optional<TradingPage> TradePageOf(int navIndex, bool fundsTransfer);

// A link in the statement page is fetched only below this many characters.
constexpr int kLinkTextLimit = 512;

// The web program's command line; the password goes to its standard input, never on the command line.
std::string WebPostCommandLine(const TreeItemValue& item, const std::string& account, int tradeModuleId,
                               unsigned serverIndex);
// The funds program's command line.
std::string FundFlowCommandLine(unsigned long frameWindow, const std::string& account);

// The options dialog's aftermath.
struct OptionsChange {
    int oldMode, newMode;
    bool oldFloat, newFloat;
    bool oldQuickDeal, newQuickDeal;
};
struct OptionsAftermath {
    bool copyToPanelB = false;  // 0 -> 1: panel A's contract into ComboBox1, default volume, price cleared
    bool copyToPanelA = false;  // 1 -> 0: ComboBox1 into ComboBox1001, panel A reset
    bool relayout = false;      // the mode changed: quick-deal strip copied, area laid out
    bool keyboardOrdersChanged = false;
    bool warnKeyboardOrders = false;  // mode 1 newly on
    bool refloat = false;             // FloatUI changed: the float button runs with the old value restored
    bool quickDealShown = false;      // PanelQuickDeal's visibility when it is set
    bool setQuickDeal = false;
};
OptionsAftermath OptionsAftermathOf(const OptionsChange& c);
constexpr const char* kKeyboardOrdersWarning =
    "您已启用“键盘下单”。当下单区域激活时，按下“1”至“6”中任一按键委托将立即发出。  ";
