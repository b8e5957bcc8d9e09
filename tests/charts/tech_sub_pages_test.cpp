// The candlestick chart's sub pages: the bar table in place of the picture (hot key 成交明细), and the active pane
// paged through the store's sub-chart indicators (指标上翻, 指标下翻).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charts/tech_sub_pages.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "tech_fixture.h"
#include "views/mv_cmd_box.h"
#include "win32/winuser.h"

namespace vxtest {
namespace {

// Groups of indicators by name; a trailing ':1' or ':2' gives the main-pane placements.
CVxIndexGroup* Store(const std::vector<std::vector<std::string>>& groups) {
    // The link variable points at the pointer that receives the next group: the list head at
    // first, then the next field of the group just added. The groups so keep the order given, and
    // an empty list returns null.
    CVxIndexGroup* first = nullptr;
    CVxIndexGroup** link = &first;
    for (const auto& names : groups) {
        auto* group = new CVxIndexGroup;
        for (const std::string& entry : names) {
            auto* index = new CVxIndex;
            // "K:2" becomes name "K" with flags 2. "MACD" has no colon, so substr takes the whole
            // text and the flags stay 0.
            const size_t colon = entry.find(':');
            strncpy(index->name, entry.substr(0, colon).c_str(), sizeof index->name - 1);
            index->flags = colon == std::string::npos ? 0 : std::stoi(entry.substr(colon + 1));
            group->AddIndex(index);
        }
        *link = group;
        link = &group->next;
    }
    return first;
}

// Building a std::string from a null pointer is undefined, so null becomes "(none)". An expected
// nullptr then matches a returned null.
std::string Name(const char* name) {
    return name ? name : "(none)";
}

TEST(IndicatorPaging, StepsThroughSubChartIndicatorsInStoreOrderAndWraps) {
    // K and MA carry flags, so paging sees MACD, VOL, KDJ, macd, RSI, straight across the group
    // border. MACD and macd differ only in case, and the exact comparison below tells which of the
    // two came back.
    CVxIndexGroup* store = Store({{"K:2", "MACD", "MA:1", "VOL"}, {"KDJ", "macd", "RSI"}});
    const struct {
        const char* current;
        const char* previous;
        const char* next;
    } cases[] = {
        {"VOL", "MACD", "KDJ"},
        {"KDJ", "VOL", "macd"},
        // The first sub-chart indicator goes back to the last of the store; the last goes on to the first.
        {"MACD", "RSI", "VOL"},
        {"RSI", "macd", "MACD"},
        // Not a sub-chart indicator of the store: back to the last one, and nothing forward.
        {"K", "RSI", nullptr},
        {"WR", "RSI", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Name(PreviousSubChartIndicator(store, c.current)), Name(c.previous)) << c.current;
        EXPECT_EQ(Name(NextSubChartIndicator(store, c.current)), Name(c.next)) << c.current;
    }
    delete store;
}

TEST(IndicatorPaging, NothingWhenTheStoreHoldsNoOtherSubChartIndicator) {
    // MACD is the only sub-chart indicator, so wrapping round would land on itself. The answer
    // must then be null, not the same name again.
    CVxIndexGroup* store = Store({{"K:2", "MACD", "MA:1"}, {}});
    EXPECT_EQ(PreviousSubChartIndicator(store, "MACD"), nullptr);
    EXPECT_EQ(NextSubChartIndicator(store, "MACD"), nullptr);
    EXPECT_EQ(PreviousSubChartIndicator(nullptr, "MACD"), nullptr);
    delete store;
}

using TechSubPages = TechTest;

TEST_F(TechSubPages, PagingReplacesTheActivePanesIndicatorOnlyWithSubPanes) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "MACD", "VOL"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->activeSubPane, 2);
    // The expected names come from the running store through the paging functions themselves, so
    // this test does not depend on which indicators are loaded.
    const CVxIndexGroup* store = CVxIndexManager::Instance()->firstGroup;
    const std::string next = Name(NextSubChartIndicator(store, "VOL"));
    // If the next name were VOL again, a page key that did nothing would pass the checks below.
    ASSERT_NE(next, "VOL");
    const uint32_t renders = Renders(chart);
    chart->ShowSubPage(79);
    ASSERT_NE(chart->panes[2], nullptr);
    EXPECT_EQ(std::string(chart->panes[2]->name), next);
    // The new name has to reach the view's attributes as well as the live pane.
    EXPECT_EQ(std::string(chart->attr.graphNames[2]), next);
    EXPECT_EQ(Chain(chart->panes[1]), "MACD") << "the other sub pane stays";
    EXPECT_GT(Renders(chart), renders);
    chart->ShowSubPage(78);
    // The step back starts from the name now shown, so the expected name is looked up from there.
    EXPECT_EQ(Chain(chart->panes[2]), Name(PreviousSubChartIndicator(store, next.c_str())));
    // 30 and 31 belong to the trend chart.
    chart->ShowSubPage(30);
    EXPECT_FALSE(chart->DrawGrid1->GetVisible());

    // With K alone there is no sub pane to replace, so paging must change neither the pane count
    // nor the main pane.
    MVCDATA_16 one = Record(1, {"K"});
    TTechForm* single = Open(Ref(kStock, 0), 8, &one);
    ASSERT_EQ(single->PaneCount(), 1);
    const std::string main = Chain(single->panes[0]);
    single->ShowSubPage(80);
    single->ShowSubPage(77);
    EXPECT_EQ(single->PaneCount(), 1);
    EXPECT_EQ(Chain(single->panes[0]), main);
}

TEST_F(TechSubPages, BarTableTakesThePlaceOfTheCrosshairAndSelectsTheNewestBar) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    const RECT& p0 = chart->paneRects[0];
    DoubleClick(chart->GetHandle(), (p0.left + p0.right) / 2, (p0.top + p0.bottom) / 2);
    // The crosshair must be on first, or the checks that the table turns it off would prove
    // nothing.
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    ASSERT_TRUE(chart->Panel2->GetVisible());

    chart->ShowSubPage(28);
    EXPECT_FALSE(chart->crosshairOn);
    EXPECT_EQ(chart->cursorBar, -1);
    EXPECT_FALSE(chart->Panel2->GetVisible());
    EXPECT_NE(chart->attr.modeBits & 2, 0);
    ASSERT_TRUE(chart->DrawGrid1->GetVisible());
    // The grid has one row more than there are bars: 300 bars give 301 rows, with row 300
    // selected.
    EXPECT_EQ(chart->DrawGrid1->GetRowCount(), static_cast<int>(chart->barCount) + 1);
    EXPECT_EQ(chart->DrawGrid1->GetRow(), static_cast<int>(chart->barCount));
    ASSERT_NE(chart->drawCmdBox, nullptr);
    EXPECT_FALSE(IsWindowVisible(chart->drawCmdBox->hwnd));
}

}  // namespace
}  // namespace vxtest
