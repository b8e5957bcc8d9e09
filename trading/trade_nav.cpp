// The trading navigation's rules: index shift, items, steps, pages, addresses and the programs' command lines.
#include "trading/trade_nav.h"

#include <cstdio>

// Index 8 is the transfer item, 9 the statistics and 10 the first extra item, whether or not they
// are shown. Control 8 therefore means 9 with the transfer hidden and 10 with both hidden; with
// only the statistics hidden, 8 stays and 9 becomes 10.
int NavigationIndexOf(int controlIndex, NavigationItems items) {
    const int i = controlIndex;
    if (items.showTransfer && items.showStatistics) return i;
    if (!items.showTransfer && items.showStatistics) return i > 7 ? i + 1 : i;
    if (items.showTransfer && !items.showStatistics) return i > 8 ? i + 1 : i;
    return i > 7 ? i + 2 : i;
}

std::vector<std::string> NavigationTreeTexts(NavigationItems items, const std::string& transferCaption,
                                             const std::vector<std::string>& extraValues) {
    // These eight take indices 0 to 7. The order of the pushes below must match the shifts in
    // NavigationIndexOf.
    std::vector<std::string> texts = {"交易",   "当日委托", "当日成交", "持仓",
                                      "条件单", "查询",     "参数设置", "帮助及说明"};
    if (items.showTransfer) texts.push_back(transferCaption.empty() ? "银期转帐" : transferCaption);
    if (items.showStatistics) texts.push_back("交易统计");
    for (const std::string& value : extraValues) {
        // The first empty value ends the list, so entries after a gap are not shown.
        if (value.empty()) break;
        texts.push_back(SplitTreeItem(value).text);
    }
    return texts;
}

TreeItemValue SplitTreeItem(const std::string& value) {
    // Only the first colon splits, so an address keeps its own: "A:b:c" gives "A" and "b:c".
    size_t colon = value.find(':');
    if (colon == std::string::npos) return {value, ""};
    return {value.substr(0, colon), value.substr(colon + 1)};
}

NavigationStep NavigationStepOf(int navIndex, const NavigationSettings& s) {
    switch (navIndex) {
        case 4:
            return s.conditionRight ? NavigationStep::Allow : NavigationStep::NoRight;
        case 6:
            return NavigationStep::Options;
        case 8:
            // The order is the priority: the funds password wins over the funds program, and that
            // over the bank's web address.
            if (s.fundsPassword) return NavigationStep::FundsPassword;
            if (s.fundsTransfer) return NavigationStep::FundsProgram;
            if (!s.bankWeb.empty()) return NavigationStep::BankWeb;
            return NavigationStep::Allow;
        case 9:
            return NavigationStep::Statistics;
        case 10:
            // The name must match exactly, upper case included.
            for (const char* system : {"GNNT", "ZHENGDA", "FORLINK"})
                if (s.tradeSystem == system) return NavigationStep::WebProgram;
            return NavigationStep::Refuse;
        default:
            return NavigationStep::Allow;
    }
}

bool NavigationAllows(NavigationStep step) {
    // FundsProgram passes too, because the page routine must still run for its layout; TradePageOf
    // then gives no page.
    return step == NavigationStep::Allow || step == NavigationStep::FundsProgram;
}

std::optional<TradingPage> TradePageOf(int navIndex, bool fundsTransfer) {
    for (const NavigationPage& p : kNavigationPages)
        if (p.navIndex == navIndex) {
            // The caller gets the same empty result here as for an index without a page.
            if (p.page == TradingPage::BankTransfer && fundsTransfer) return std::nullopt;
            return p.page;
        }
    return std::nullopt;
}

std::string WebPostCommandLine(const TreeItemValue& item, const std::string& account, int tradeModuleId,
                               unsigned serverIndex) {
    char tail[32];
    // Module 12 and server 3 give " -M12 -I03"; the longest numbers still fit the 32 bytes.
    snprintf(tail, sizeof tail, " -M%i -I%02u", tradeModuleId, serverIndex);
    return "webpost.exe -L" + item.text + " -A" + item.rest + " -U" + account + tail;
}

std::string FundFlowCommandLine(unsigned long frameWindow, const std::string& account) {
    char text[64];
    // No space stands before -U: window 1234 and account 88 give "fundflow.exe -H1234-U88".
    snprintf(text, sizeof text, "fundflow.exe -H%lu-U", frameWindow);
    return text + account;
}

// Works only from the old and new values. Mode 0 to 1 copies to panel B, lays out again and warns;
// 2 to 1 changes the keyboard orders and warns, but copies nothing and asks for no layout.
OptionsAftermath OptionsAftermathOf(const OptionsChange& c) {
    OptionsAftermath a;
    a.copyToPanelB = c.oldMode == 0 && c.newMode == 1;
    a.copyToPanelA = c.oldMode == 1 && c.newMode == 0;
    a.relayout = a.copyToPanelA || a.copyToPanelB;
    const bool wasKeyboard = c.oldMode == 1, isKeyboard = c.newMode == 1;
    a.keyboardOrdersChanged = wasKeyboard != isKeyboard;
    a.warnKeyboardOrders = isKeyboard && !wasKeyboard;
    a.refloat = c.oldFloat != c.newFloat;
    // A changed float setting also sets the quick-deal panel, since the panel shows only with both
    // options on. quickDealShown counts only when this is true.
    a.setQuickDeal = a.refloat || c.oldQuickDeal != c.newQuickDeal;
    a.quickDealShown = c.newFloat && c.newQuickDeal;
    return a;
}
