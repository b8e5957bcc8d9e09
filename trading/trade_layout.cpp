// The trading area's layout rules: the page table, the order-panel modes and the list panels' shares.
#include "trading/trade_layout.h"

#include <algorithm>

namespace {

using B = TradeBox;

using P = TradingPage;

// The three awaited states keep the login page on view, so they share its layout.
bool LoginPage(TradingPage page) {
    return page == P::Login || page == P::OrdersAwaited || page == P::TradesAwaited || page == P::PositionsAwaited;
}
bool StatementPage(TradingPage page) {
    return page == P::StatementShown || page == P::LoginComplete || page == P::BrokerNote || page == P::SystemNotice;
}

// The last write to a box wins. The layouts rely on this: they hide a whole group, then place the
// box they want, so the hiding has to come first.
void Hide(TradePageLayout& out, std::initializer_list<TradeBox> boxes) {
    for (TradeBox b : boxes) out[b] = {TradeBoxPlace::Hide, {}};
}
void Place(TradePageLayout& out, TradeBox b, int x, int y, int width, int height) {
    out[b] = {TradeBoxPlace::Place, {x, y, width, height}};
}

// The tree while docked, the tab strip while floating; the title buttons beside the page; the page's node selected.
void ShowNavigation(TradePageLayout& out, const TradePageInput& in, const TradeAreaMetrics& m) {
    // Each branch hides the other form of navigation, so switching between docked and floating
    // never leaves both on view.
    if (in.docked) {
        Hide(out, {B::NavigationTabs});
        Place(out, B::NavigationTree, 0, 0, in.treeWidth, in.areaHeight);
    } else {
        Hide(out, {B::NavigationTree});
        Place(out, B::NavigationTabs, 3, 24, in.areaWidth - 6, in.tabHeight);
    }
    Place(out, B::TitleButtons, in.areaWidth - in.cmdWidth - m.F, m.y0, in.cmdWidth, m.Hfree);
    out.navIndex = NavigationIndexOfPage(in.page);
}

// The login, statement and confirmation pages fill the area alone.
void LayOutLoginStage(TradePageLayout& out, const TradePageInput& in, TradeBox own) {
    // The list includes own, which the placement below brings back. Floating, that placement
    // leaves 3 pixels at the left, right and bottom and 24 at the top, hence the 27 taken off the
    // height.
    Hide(out, {B::QuickOrderStrip, B::HelpPage, B::TitleButtons, B::NavigationTree, B::NavigationTabs, B::OrderPanelA,
               B::OrderPanelB, B::CollapseButton, B::LoginPage, B::TextPage, B::AutoConfirm, B::QueryPage, B::BankPage,
               B::ForlinkFundsPage, B::ConditionTabs, B::TradeRecordTab, B::TradePanel, B::Lists});
    if (in.docked)
        Place(out, own, 0, 0, in.areaWidth, in.areaHeight);
    else
        Place(out, own, 3, 24, in.areaWidth - 6, in.areaHeight - 27);
    if (own == B::TextPage) out.focus = TradeFocus::XPButton19;
    if (own == B::AutoConfirm) out.focus = TradeFocus::XPButton50;
}

void LayOutOrderPage(TradePageLayout& out, const TradePageInput& in, const TradeAreaMetrics& m) {
    const TradingPage page = in.page;
    Hide(out, {B::HelpPage, B::LoginPage, B::BankPage, B::ForlinkFundsPage, B::QueryPage, B::TextPage, B::AutoConfirm,
               B::TradeRecordTab});
    // These conditions write only what a page decides. The Trade page gets no entry for TradePanel
    // or ConditionTabs here, and ConditionOrders none for ConditionTabs.
    if (page == P::TodayOrders || page == P::Positions || page == P::ConditionOrders) Hide(out, {B::TradePanel});
    if (page == P::TodayTrades) out[B::TradePanel] = {TradeBoxPlace::Show, {}};
    if (page == P::TodayOrders || page == P::TodayTrades || page == P::Positions) Hide(out, {B::ConditionTabs});
    if (page == P::Trade || page == P::TodayOrders || page == P::TodayTrades) {
        // One tag carries two filters: the tens digit for the Trade page, the units digit for the
        // other two. A tag of 10 thus means Cancellable on Trade and All on TodayOrders.
        int digit = page == P::Trade ? in.orderTag / 10 % 10 : in.orderTag % 10;
        out.filter = digit == 1 ? TradeFilter::Cancellable : TradeFilter::All;
    }
    ShowNavigation(out, in, m);

    const int w = in.areaWidth, h = in.areaHeight, btn = in.collapseWidth, cmd = in.cmdWidth;
    // Arbitrage has no panel of its own yet: it lays out as panel A collapsed, so the lists keep the whole width.
    const int mode = in.mode == 3 ? 0 : in.mode;
    // Used with shown in place of in.collapsed and m.Wshown, which know nothing of mode 3 being
    // treated as collapsed.
    const bool collapsed = in.collapsed || in.mode == 3;
    const int shown = collapsed ? 0 : m.W;
    Hide(out, {B::QuickOrderStrip, B::OrderPanelA, B::OrderPanelB});
    switch (mode) {
        case 2: {
            // By navigation index: 交易, 当日委托, 当日成交, 持仓, 条件单.
            static constexpr int kStripOffset[] = {0, 2, 0, 2, 2};
            static constexpr int kListOffset[] = {2, 1, 2, 1, 0};
            // Indexes both five-entry tables, so NavigationIndexOfPage must give 0 to 4 for every
            // order page.
            const int row = NavigationIndexOfPage(page);
            int width = w - m.R - cmd - 2;
            Hide(out, {B::CollapseButton});
            Place(out, B::QuickOrderStrip, m.x0 + kStripOffset[row], m.y0, width, in.stripHeight);
            // Floating, the 30 is the 24 above the tabs plus 6 below the lists. With h 300, tabs
            // 20 and strip 40, the lists start at 84 and are 210 high, ending at 294.
            int taken = in.docked ? in.stripHeight : in.tabHeight + in.stripHeight + 30;
            Place(out, B::Lists, m.x0 + kListOffset[row], m.y0 + in.stripHeight, width, h - taken);
            break;
        }
        case 1:
            // From the left: lists, panel B, collapse button, title buttons. Floating with w 800,
            // panel 287, button 10 and title buttons 20, the lists cover 3 to 478, the panel 480
            // to 767 and the button 767 to 777, where the title buttons start.
            Place(out, B::Lists, m.x0, m.y0, w - m.R - shown - btn - cmd - 2, m.Hfree);
            if (!collapsed) Place(out, B::OrderPanelB, w - m.F - shown - btn - cmd, m.y0, m.W, m.Hop);
            // Starts one pixel higher and is one taller, so its bottom still lines up with the
            // panel's. It is placed when collapsed too, or the panel could not be opened again.
            Place(out, B::CollapseButton, w - m.F - btn - cmd, m.y0 - 1, btn, m.Hop + 1);
            break;
        default:
            // The panel starts at x0 + 1 but the button at x0 + shown, so they share one column:
            // floating at full width, the panel covers 4 to 291 and the button starts at 290. The
            // volume edit counts as shown only together with panel A.
            if (!collapsed) {
                Place(out, B::OrderPanelA, m.x0 + 1, m.y0, m.W, m.Hop);
                out.volumeEditShown = true;
            }
            Place(out, B::CollapseButton, m.x0 + shown, m.y0 - 1, btn, m.Hop + 1);
            Place(out, B::Lists, m.x0 + shown + btn + 1, m.y0, w - m.R - shown - btn - cmd - 2, m.Hfree);
            break;
    }
    out.listsResized = true;
}

// The query, bank-transfer and help pages: one container in the page rectangle, the rest of the pages hidden.
void LayOutSinglePage(TradePageLayout& out, const TradePageInput& in, const TradeAreaMetrics& m) {
    Hide(out, {B::HelpPage, B::QuickOrderStrip, B::AutoConfirm, B::OrderPanelA, B::OrderPanelB, B::CollapseButton,
               B::Lists, B::TradePanel, B::TextPage, B::LoginPage, B::QueryPage, B::BankPage, B::ForlinkFundsPage,
               B::ConditionTabs, B::TradeRecordTab});
    ShowNavigation(out, in, m);
    // Bank transfer is what remains after Query and Help, and forlink picks which of its two
    // containers is used. All four containers were hidden above, so just the chosen one shows.
    TradeBox page = in.page == P::Query  ? B::QueryPage
                    : in.page == P::Help ? B::HelpPage
                    : in.forlink         ? B::ForlinkFundsPage
                                         : B::BankPage;
    Place(out, page, m.x0 + 1, m.y0, in.areaWidth - m.R - in.cmdWidth, m.Hfree);
}

// The order-script log and the text page: Panel13 beside the title buttons, no navigation.
void LayOutLogPage(TradePageLayout& out, const TradePageInput& in, const TradeAreaMetrics& m) {
    // The help page is hidden too: when the log follows it, it would otherwise stay under the log.
    Hide(out, {B::QuickOrderStrip, B::AutoConfirm, B::OrderPanelA, B::OrderPanelB, B::CollapseButton, B::Lists,
               B::TradePanel, B::LoginPage, B::QueryPage, B::NavigationTree, B::NavigationTabs, B::BankPage,
               B::ForlinkFundsPage, B::ConditionTabs, B::TradeRecordTab, B::HelpPage});
    const int w = in.areaWidth, cmd = in.cmdWidth;
    if (in.docked)
        Place(out, B::TextPage, 1, 0, w - 2 - cmd, in.areaHeight);
    else
        Place(out, B::TextPage, 3, 24, w - 6 - cmd, in.areaHeight - 27);
    // The floating top is a plain 24 and not m.y0, which also makes room for the tab strip hidden
    // on this page.
    Place(out, B::TitleButtons, w - cmd - m.F, in.docked ? 0 : 24, cmd, m.Hfree);
}

}  // namespace

// R is the width lost to the tree when docked or to both 3-pixel borders when floating; F is the
// right border alone. Positions counted from the right edge use F, widths use R.
TradeAreaMetrics MeasureTradeArea(const TradePageInput& in) {
    TradeAreaMetrics m{};
    m.x0 = in.docked ? in.treeWidth : 3;
    m.y0 = in.docked ? 0 : in.tabHeight + 24;
    m.R = in.docked ? in.treeWidth : 6;
    m.Hfree = in.areaHeight - (in.docked ? 0 : in.tabHeight + 27);
    // The panel is 287 wide where there is room and shrinks in a narrow area. Floating with title
    // buttons 20 and collapse button 10, an area of 300 leaves 264, and a very narrow one gives 0
    // rather than a negative width.
    m.W = std::clamp(in.areaWidth - in.cmdWidth - in.collapseWidth - (in.docked ? in.treeWidth + 3 : 6), 0, 287);
    m.Hop = std::max(0, std::min(in.splitterMinimum, m.Hfree));
    m.Wshown = in.collapsed ? 0 : m.W;
    m.F = in.docked ? 0 : 3;
    return m;
}

// Picks one layout by page group. A page in none of the groups returns with only the collapse hint
// set.
TradePageLayout LayOutTradePage(const TradePageInput& in) {
    TradePageLayout out;
    // The hint names what pressing the button will do, not the present state.
    out.collapseHint = in.collapsed ? "显示" : "隐藏";
    const TradeAreaMetrics m = MeasureTradeArea(in);
    if (LoginPage(in.page))
        LayOutLoginStage(out, in, B::LoginPage);
    else if (StatementPage(in.page))
        LayOutLoginStage(out, in, B::TextPage);
    else if (in.page == P::AutoOrderConfirm)
        LayOutLoginStage(out, in, B::AutoConfirm);
    else if (OrderPage(in.page))
        LayOutOrderPage(out, in, m);
    else if (in.page == P::Query || in.page == P::BankTransfer || in.page == P::Help)
        LayOutSinglePage(out, in, m);
    else if (in.page == P::ScriptLog || in.page == P::TextPage)
        LayOutLogPage(out, in, m);
    return out;
}

int KeptListShare(int64_t share, bool sideBySide) {
    // Clamping happens before the narrowing cast, so an oversized 64-bit share ends at the limit
    // instead of losing its high bits.
    return static_cast<int>(std::clamp<int64_t>(share, kListShareMin, sideBySide ? kSideShareMax : kStackedShareMax));
}

// The shares are millionths and belong to the other panel: stacked, the second panel gets what the
// first one's share leaves; side by side, the first gets what shareWidth leaves. The panel given
// the explicit size must have a code from 0 to 3, or the layout comes back empty.
ListLayout LayOutLists(const ListLayoutInput& in) {
    ListLayout out;
    auto valid = [](int code) { return code >= 0 && code <= 3; };
    const int p1 = in.first, p2 = in.second;
    if (!in.sideBySide) {
        if (!valid(p2)) return out;
        // The product needs 64 bits: 600000 times 4000 already exceeds an int. With height 400 and
        // share 600000 the bottom panel gets 400 - 240 - 3 = 157 and the upper one 241.
        int height = in.height - static_cast<int>(int64_t{in.share} * in.height / 1000000) - 3;
        if (height == 0) height = 86;
        out.panels[p2] = {true, ListAlign::Bottom, height};
        out.splitter = {true, ListAlign::Bottom, 0, 0, 3, 64};
        // When both codes name the same panel this is skipped, so the entry just written is not
        // replaced.
        if (valid(p1) && p1 != p2) out.panels[p1] = {true, ListAlign::Client, in.height - height - 2};
        return out;
    }
    if (!valid(p1)) return out;
    // With width 1000 and shareWidth 700000 this gives 297. For the position list that becomes 460
    // and the other panel gets 538.
    int width = in.width - static_cast<int>(int64_t{in.shareWidth} * in.width / 1000000) - 3;
    // The position list needs its columns: it never gets less than 460.
    if (p1 == 0 && width <= 460)
        width = 460;
    else if (width == 0)
        width = 326;
    out.panels[p1] = {true, ListAlign::Left, width};
    out.splitter = {true, ListAlign::Left, width, 24, 2, 64};
    if (valid(p2) && p2 != p1) {
        int rest = in.width - width - 2;
        // The minimum holds on this side too, even if the two widths then add up to more than
        // in.width.
        if (p2 == 0) rest = std::max(rest, 460);
        out.panels[p2] = {true, ListAlign::Client, rest};
    }
    return out;
}

// Returns the same panel codes LayOutLists takes. The -1 for other pages, Trade among them, is
// outside its valid range.
int ListPanelFillingPage(TradingPage page) {
    switch (page) {
        case P::TodayOrders:
            return 1;
        case P::TodayTrades:
            return 2;
        case P::Positions:
            return 0;
        case P::ConditionOrders:
            return 3;
        default:
            return -1;
    }
}

TradeRect OrderListRect(int panel8Width, int panel8Height) {
    // Keeps a 26-pixel band free above the list: a panel 200 high leaves it 174. The panel must be
    // at least 26 high for the height not to go negative.
    return {0, 26, panel8Width, panel8Height - 26};
}
