// The trading area's layout: the page table by mode, dock and collapse state, and the list panels' shares.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "trading/trade_layout.h"

namespace {

using B = TradeBox;

// Fills in the fields that the tests vary most; forlink and orderTag keep their defaults and are
// set afterwards where a test needs them.
TradePageInput Area(int page, int mode, bool docked, bool collapsed, int width, int height) {
    TradePageInput in;
    // The cast lets a test pass a number that stands for no page, such as -1 or 23.
    in.page = TradingPage(page);
    in.mode = mode;
    in.docked = docked;
    in.collapsed = collapsed;
    in.areaWidth = width;
    in.areaHeight = height;
    // The quick-order strip's height. Docked, the lists below it start at y 30 and get 300 - 30 =
    // 270.
    in.stripHeight = 30;
    return in;
}

TradeBoxPlace At(int x, int y, int w, int h) {
    return {TradeBoxPlace::Place, {x, y, w, h}};
}
const TradeBoxPlace kHidden{TradeBoxPlace::Hide, {}};
// Keep leaves a box as it was, visible or not. This differs from Show below, which makes it
// visible without giving it a new rectangle.
const TradeBoxPlace kKept{TradeBoxPlace::Keep, {}};
const TradeBoxPlace kShown{TradeBoxPlace::Show, {}};

// Comparing text makes a failure readable, and the rectangle counts only for Place, so the empty
// ones in the constants above play no part.
std::string Show(const TradeBoxPlace& p) {
    if (p.action == TradeBoxPlace::Keep) return "kept";
    if (p.action == TradeBoxPlace::Hide) return "hidden";
    if (p.action == TradeBoxPlace::Show) return "shown";
    return "(" + std::to_string(p.rect.x) + "," + std::to_string(p.rect.y) + "," + std::to_string(p.rect.width) + "," +
           std::to_string(p.rect.height) + ")";
}

struct PageCase {
    const char* name;
    TradePageInput in;
    // Only the boxes that matter to the case; a box not listed here is not checked.
    std::vector<std::pair<TradeBox, TradeBoxPlace>> expect;
};

// Floating areas keep 3 pixels at the sides. The tabs start at 24 and are 23 high, so content
// starts at 47 and gets 600 - 50 = 550. From the right, panel B ends at 1096 + 287 = 1383, the
// collapse button at 1392 and the title buttons at 1413, which is 1416 - 3. At height 200 only 150
// is free, so the button is 151 high instead of 219. The order-script log has no tabs and starts
// at 24.
TEST(TradeLayout, PagesPlaceTheirContainersByModeDockAndCollapse) {
    // Area() has no parameter for this flag, so the input is prepared here. It swaps which box
    // takes the bank page's place; the rectangle stays the same.
    TradePageInput forlink = Area(17, 0, false, false, 1416, 600);
    forlink.forlink = true;
    // Docked at width 1416, the lists end at 1394 whether panel A is open (418 + 976) or collapsed
    // (131 + 1263), one pixel before the title buttons at 1395. The collapse button overlaps the
    // panel's last column: 122 + 287 - 1 = 408. In the narrow case 154 - 21 - 9 - 124 leaves 0 for
    // the panel, and the button lands at 122 + 0 - 1 = 121, the same place as when collapsed.
    const std::vector<PageCase> cases = {
        // Docked, tree 121: W = 1416 - 21 - 9 - 124 kept at 287, Hop = Splitter2's minimum 218.
        {"order page, panel A, docked",
         Area(12, 0, true, false, 1416, 300),
         {{B::NavigationTree, At(0, 0, 121, 300)},
          {B::NavigationTabs, kHidden},
          {B::OrderPanelA, At(122, 0, 287, 218)},
          {B::CollapseButton, At(408, -1, 9, 219)},
          {B::Lists, At(418, 0, 976, 300)},
          {B::OrderPanelB, kHidden},
          {B::QuickOrderStrip, kHidden},
          {B::TitleButtons, At(1395, 0, 21, 300)},
          {B::TradePanel, kKept},
          {B::ConditionTabs, kKept}}},
        {"order page, panel A collapsed",
         Area(12, 0, true, true, 1416, 300),
         {{B::OrderPanelA, kHidden}, {B::CollapseButton, At(121, -1, 9, 219)}, {B::Lists, At(131, 0, 1263, 300)}}},
        {"arbitrage lays out as panel A collapsed",
         Area(12, 3, true, false, 1416, 300),
         {{B::OrderPanelA, kHidden},
          {B::OrderPanelB, kHidden},
          {B::QuickOrderStrip, kHidden},
          {B::CollapseButton, At(121, -1, 9, 219)},
          {B::Lists, At(131, 0, 1263, 300)}}},
        {"narrow docked area leaves panel A no width",
         Area(12, 0, true, false, 154, 300),
         {{B::OrderPanelA, At(122, 0, 0, 218)}, {B::CollapseButton, At(121, -1, 9, 219)}}},
        // Floating with tabs 23 high: y0 47, Hfree 600 - 50.
        {"trade page, panel B, floating",
         Area(14, 1, false, false, 1416, 600),
         {{B::NavigationTabs, At(3, 24, 1410, 23)},
          {B::NavigationTree, kHidden},
          {B::Lists, At(3, 47, 1091, 550)},
          {B::OrderPanelB, At(1096, 47, 287, 218)},
          {B::CollapseButton, At(1383, 46, 9, 219)},
          {B::OrderPanelA, kHidden},
          {B::TitleButtons, At(1392, 47, 21, 550)},
          {B::TradePanel, kShown},
          {B::ConditionTabs, kHidden}}},
        {"panel B collapsed, short floating area",
         Area(13, 1, false, true, 1416, 200),
         {{B::OrderPanelB, kHidden},
          {B::CollapseButton, At(1383, 46, 9, 151)},
          {B::Lists, At(3, 47, 1378, 150)},
          {B::TradePanel, kHidden}}},
        {"position page, quick-order strip, docked",
         Area(15, 2, true, false, 1416, 300),
         {{B::QuickOrderStrip, At(123, 0, 1272, 30)},
          {B::Lists, At(122, 30, 1272, 270)},
          {B::CollapseButton, kHidden}}},
        {"condition-order page, strip, floating",
         Area(22, 2, false, false, 1416, 600),
         {{B::QuickOrderStrip, At(5, 47, 1387, 30)},
          {B::Lists, At(3, 77, 1387, 517)},
          {B::TradePanel, kHidden},
          {B::ConditionTabs, kKept}}},
        {"query page, docked",
         Area(16, 0, true, false, 1416, 300),
         {{B::QueryPage, At(122, 0, 1274, 300)}, {B::Lists, kHidden}, {B::CollapseButton, kHidden}}},
        {"bank page, floating",
         Area(17, 0, false, false, 1416, 600),
         {{B::BankPage, At(4, 47, 1389, 550)}, {B::ForlinkFundsPage, kHidden}, {B::QueryPage, kHidden}}},
        {"bank page under FORLINK", forlink, {{B::ForlinkFundsPage, At(4, 47, 1389, 550)}, {B::BankPage, kHidden}}},
        {"help page, docked", Area(19, 1, true, false, 1416, 300), {{B::HelpPage, At(122, 0, 1274, 300)}}},
        {"order-script log, floating",
         Area(20, 0, false, false, 1416, 600),
         {{B::TextPage, At(3, 24, 1389, 573)},
          {B::TitleButtons, At(1392, 24, 21, 550)},
          {B::NavigationTree, kHidden},
          {B::NavigationTabs, kHidden},
          {B::HelpPage, kHidden}}},
        {"text page as the log, docked",
         Area(21, 0, true, false, 1416, 300),
         {{B::TextPage, At(1, 0, 1393, 300)}, {B::TitleButtons, At(1395, 0, 21, 300)}}},
        {"login page, floating",
         Area(3, 0, false, false, 1416, 600),
         {{B::LoginPage, At(3, 24, 1410, 573)},
          {B::TitleButtons, kHidden},
          {B::NavigationTabs, kHidden},
          {B::Lists, kHidden}}},
        {"statement page, docked",
         Area(7, 0, true, false, 1416, 300),
         {{B::TextPage, At(0, 0, 1416, 300)}, {B::LoginPage, kHidden}, {B::NavigationTree, kHidden}}},
        {"confirmation page, docked", Area(9, 1, true, false, 1416, 300), {{B::AutoConfirm, At(0, 0, 1416, 300)}}},
    };
    for (const PageCase& c : cases) {
        TradePageLayout layout = LayOutTradePage(c.in);
        for (const auto& [box, place] : c.expect)
            EXPECT_EQ(Show(layout[box]), Show(place)) << c.name << ", box " << static_cast<int>(box);
    }
}

TEST(TradeLayout, OrderPagesResizeTheListsAndSelectTheirNavigationEntry) {
    struct Case {
        int page, navIndex;
    };
    // Pages 12 to 15 and 22 hold the entries 0 to 4 and show the lists. Page 22 comes directly
    // after 15 in the navigation in spite of its number, so an index cannot be computed from the
    // page.
    for (Case c : std::vector<Case>{{12, 0}, {13, 1}, {14, 2}, {15, 3}, {22, 4}, {16, 5}, {19, 7}, {17, 8}}) {
        TradePageLayout layout = LayOutTradePage(Area(c.page, 0, true, false, 1000, 300));
        EXPECT_EQ(layout.navIndex, c.navIndex) << c.page;
        // Pages that do not show the lists must not ask for them to be resized, even though they
        // have a navigation entry.
        EXPECT_EQ(layout.listsResized, c.navIndex <= 4) << c.page;
    }
    // These pages belong to no navigation entry, and -1 says so.
    for (int page : {0, 1, 9, 20}) EXPECT_EQ(LayOutTradePage(Area(page, 0, true, false, 1000, 300)).navIndex, -1);
}

TEST(TradeLayout, PageOutsideTheTableMovesNothing) {
    // Gaps between valid page numbers as well as values beyond both ends.
    for (int page : {6, 10, 11, 18, 23, -1}) {
        TradePageLayout layout = LayOutTradePage(Area(page, 0, true, false, 1000, 300));
        // Keep for each box means that an unknown page leaves the current layout on screen instead
        // of hiding everything.
        for (const TradeBoxPlace& p : layout.boxes) EXPECT_EQ(p.action, TradeBoxPlace::Keep) << page;
        EXPECT_EQ(layout.navIndex, -1);
        EXPECT_FALSE(layout.listsResized);
    }
}

TEST(TradeLayout, FocusFilterAndCollapseHintFollowThePage) {
    EXPECT_EQ(LayOutTradePage(Area(2, 0, true, false, 800, 300)).focus, TradeFocus::XPButton19);
    EXPECT_EQ(LayOutTradePage(Area(9, 0, true, false, 800, 300)).focus, TradeFocus::XPButton50);
    EXPECT_EQ(LayOutTradePage(Area(0, 0, true, false, 800, 300)).focus, TradeFocus::None);

    struct Case {
        int page, orderTag;
        TradeFilter filter;
    };
    // The filter depends on page and tag together: tag 10 gives Cancellable on page 12 but All on
    // page 13, and page 12 itself changes to All with tag 1. Page 15 asks for no filter, even with
    // the tag 11 that page 14 filters by.
    for (Case c : std::vector<Case>{{12, 10, TradeFilter::Cancellable},
                                    {13, 10, TradeFilter::All},
                                    {14, 11, TradeFilter::Cancellable},
                                    {12, 1, TradeFilter::All},
                                    {15, 11, TradeFilter::None}}) {
        TradePageInput in = Area(c.page, 0, true, false, 800, 300);
        in.orderTag = c.orderTag;
        EXPECT_EQ(LayOutTradePage(in).filter, c.filter) << c.page << " " << c.orderTag;
    }
    // The hint names what a click will do, not the present state: 隐藏 (hide) while the panel is
    // open, 显示 (show) once it is collapsed.
    EXPECT_STREQ(LayOutTradePage(Area(12, 0, true, false, 800, 300)).collapseHint, "隐藏");
    EXPECT_STREQ(LayOutTradePage(Area(12, 0, true, true, 800, 300)).collapseHint, "显示");
}

// The height is the smaller of 218 and what is left after 50 pixels of floating frame: 150 - 50 =
// 100, 600 - 50 = 550 cut to 218, and 40 - 50 raised to 0.
TEST(TradeLayout, OrderPanelHeightIsTheSplitterMinimumOrTheFreeHeight) {
    TradePageInput in = Area(12, 0, false, false, 900, 150);
    EXPECT_EQ(MeasureTradeArea(in).Hop, 100);
    in.areaHeight = 40;  // less than the tab strip and title: nothing left, never negative
    EXPECT_EQ(MeasureTradeArea(in).Hop, 0);
    in.areaHeight = 600;
    EXPECT_EQ(MeasureTradeArea(in).Hop, 218);
}

// Writes a hidden panel as "- " and leaves the splitter out when it is not shown. Each panel's
// entry ends in a space, which is why the expected "- - - - " has one too.
std::string Show(const ListLayout& l) {
    std::string s;
    for (const ListPanelPlace& p : l.panels)
        s += p.shown ? std::to_string(static_cast<int>(p.align)) + ":" + std::to_string(p.size) + " " : "- ";
    if (l.splitter.shown)
        s += "split " + std::to_string(static_cast<int>(l.splitter.align)) + " " + std::to_string(l.splitter.left) +
             "," + std::to_string(l.splitter.top) + " " + std::to_string(l.splitter.size) + " min " +
             std::to_string(l.splitter.minimum);
    return s;
}

TEST(TradeLayout, ListPanelsShareTheListArea) {
    struct Case {
        // In order: side by side or stacked, the first and second panel's code, the stacked share,
        // the width share, then the area's width and height.
        ListLayoutInput in;
        const char* expect;  // per ListPanelCode "align:size", then the splitter
    };
    // Align: 1 bottom, 2 left, 3 client.
    const std::vector<Case> cases = {
        {{false, 0, 1, 500000, 500000, 800, 400}, "3:201 1:197 - - split 1 0,0 3 min 64"},
        {{false, 0, 1, 465000, 500000, 800, 400}, "3:187 1:211 - - split 1 0,0 3 min 64"},
        {{false, 2, 3, 500000, 500000, 800, 6}, "- - 3:-82 1:86 split 1 0,0 3 min 64"},  // nothing left: 86
        {{false, 1, 1, 500000, 500000, 800, 400}, "- 1:197 - - split 1 0,0 3 min 64"},
        {{false, 4, 1, 500000, 500000, 800, 400}, "- 1:197 - - split 1 0,0 3 min 64"},
        {{false, 0, 4, 500000, 500000, 800, 400}, "- - - - "},
        {{true, 0, 1, 500000, 500000, 800, 400}, "2:460 3:338 - - split 2 460,24 2 min 64"},
        {{true, 1, 0, 500000, 500000, 800, 400}, "3:460 2:397 - - split 2 397,24 2 min 64"},
        {{true, 0, 1, 500000, 293023, 1400, 400}, "2:987 3:411 - - split 2 987,24 2 min 64"},
        {{true, 1, 2, 500000, 500000, 6, 400}, "- 2:326 3:-322 - split 2 326,24 2 min 64"},
        {{true, 3, 3, 500000, 500000, 800, 400}, "- - - 2:397 split 2 397,24 2 min 64"},
        {{true, -1, 1, 500000, 500000, 800, 400}, "- - - - "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(LayOutLists(c.in)), c.expect) << c.in.sideBySide << " " << c.in.first << "/" << c.in.second;
}

// The lower bound is 293023 both ways. The upper one is 465000 side by side and 706977 stacked,
// which is 1000000 - 293023, so neither stacked panel can get less than the other's minimum.
TEST(TradeLayout, StoredSharesAreKeptInRange) {
    struct Case {
        bool sideBySide;
        // Wider than int on purpose: 1LL << 40 has only zeros in its low 32 bits, so narrowing it
        // before the range check would yield the lower bound instead of the upper.
        int64_t stored;
        int kept;
    };
    for (Case c : std::vector<Case>{{true, 500000, 465000},
                                    {true, 0, 293023},
                                    {true, -5, 293023},
                                    {true, 300000, 300000},
                                    {true, 1LL << 40, 465000},
                                    {false, 500000, 500000},
                                    {false, 700000, 700000},
                                    {false, 800000, 706977},
                                    {false, 100000, 293023},
                                    {false, 1LL << 40, 706977}})
        EXPECT_EQ(KeptListShare(c.stored, c.sideBySide), c.kept) << c.sideBySide << " " << c.stored;
}

// The buttons take the top 26 pixels at full width, and the list gets the remaining 200 - 26 =
// 174.
TEST(TradeLayout, OrderListSitsUnderItsButtons) {
    EXPECT_EQ(OrderListRect(600, 200), (TradeRect{0, 26, 600, 174}));
}

}  // namespace
