// The related-contract grid of an underlying's chart: the sort by each column with unpriced options last, the header
// double click that flips or moves the sort, a first double click on an option framing its row and the second
// asking the main frame for its chart, and the price cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/draw_view.h"
#include "charts/related_grid.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "tests/shared/draw_view_fixture.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// The main frame: records the page records it is asked to open.
class FrameStub : public HostForm {
  public:
    std::vector<std::pair<uint16_t, uint32_t>> opened;  // view kind, contract

  protected:
    // The record arrives as a raw pointer in LParam, so the kind and contract are copied out
    // before it is released. The release goes through GuardedFree, the counterpart of the guarded
    // heap, and not through delete.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_QUOTE_EVENT && m.WParam == 0 && m.LParam) {
            const auto* record = reinterpret_cast<const VIEW_ATTR_15*>(m.LParam);
            opened.push_back({static_cast<uint16_t>(record->kind), record->contract.Get().ToInt()});
            GuardedFree(reinterpret_cast<void*>(m.LParam));  // the frame owns what it is handed
        }
        HostForm::WndProc(m);
    }
};

class RelatedGrid : public OptionTable {
  protected:
    // The fixture's services are handed over as plain pointers through global setters. They have
    // to be in place, together with the view class, before the page is built, because the page
    // creates its first view itself.
    RelatedGrid() : services(&host) {
        Contracts("czce", {{"SR1707", "白糖1707", 0, "SR707"},
                           {"SR707C6000", "", 1, "SR707C6000"},
                           {"SR707C5800", "", 1, "SR707C5800"},
                           {"SR707P6000", "", 1, "SR707P6000"},
                           {"SR707C10000", "", 1, "SR707C10000"},
                           {"SR707P5500", "", 1, "SR707P5500"}});
        ready = Build();
        Index()->Init(nullptr);
        // The sort state is global and outlives a chart. It is reset here and in the destructor,
        // so that no test depends on the one before it.
        RelatedSort() = RelatedSortState{};
        // A fixed measure keeps the side panel's layout independent of the fonts of the machine.
        SetSidePanelMeasure(FixedMeasure);
        SetViewServices(&services);
        SetChartServices(&chartServices);
        RegisterViewClass(ViewKind::Trend, MakeTestChart);
        host.SetBounds(0, 0, 800, 600);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        // The first cell's view appears while messages are pumped, and Open needs that cell's
        // node.
        EXPECT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->shown != 0; }));
    }
    // The page goes first, while the services its views may call are still registered. The global
    // pointers are then cleared, as they point to members that end with this object.
    ~RelatedGrid() override {
        delete page;
        RegisterViewClass(ViewKind::Trend, nullptr);
        SetChartServices(nullptr);
        SetViewServices(nullptr);
        SetSidePanelMeasure(nullptr);
        RelatedSort() = RelatedSortState{};
    }
    // Gives null when the view is not a TestChart. A failed expectation does not end the test, so
    // the callers assert the result themselves.
    TestChart* Open(const STKPTR& contract) {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::Trend, a);
        a.contract.Set(contract);
        auto* chart = dynamic_cast<TestChart*>(page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false));
        EXPECT_TRUE(chart && PumpUntil([&] { return chart->shown != 0; }));
        return chart;
    }
    // Shows the "权" page of the chart.
    void ShowRelatedPage(TestChart* chart) {
        TStrings* tabs = chart->TabChooser->GetTabs();
        bool allow = true;
        // The options page is taken to be the last tab. The change handler is called directly,
        // since the test does not go through a click on the tab.
        chart->TabChooserChange(chart->TabChooser, tabs->GetCount() - 1, allow);
        chart->TabChooser->SetTabIndex(tabs->GetCount() - 1);
        // An assertion in a helper leaves just the helper, so the calling test would go on after a
        // timeout here.
        ASSERT_TRUE(PumpUntil([&] { return chart->StringGrid2->GetVisible(); }));
        vxtest::Drain(chart->StringGrid2->GetHandle());
    }
    std::vector<std::string> Order(TestChart* chart) { return Codes(chart->relatedContracts); }
    // Market 4 is the one holding the contracts above. The base is the price that change and
    // percent are measured from, and 0 for either price means missing.
    void Price(const char* code, int32_t last, int32_t base) { SetLast(Ref(4, code), last, base); }

    bool ready = false;
    FrameStub host;
    RecordingViewServices services;
    RecordingChartServices chartServices;
    TMultiViewMain* page = nullptr;
};

TEST_F(RelatedGrid, EachColumnSortsBothWaysWithUnpricedOptionsLast) {
    ASSERT_TRUE(ready);
    Price("SR707C6000", 300, 200);  // +100, +50 %
    Price("SR707C5800", 500, 250);  // +250, +100 %
    Price("SR707P6000", 100, 400);  // -300, -75 %
    Price("SR707C10000", 0, 100);   // unpriced
    Price("SR707P5500", 150, 0);    // priced, no base
    TestChart* chart = Open(Ref(4, "SR1707"));
    ASSERT_TRUE(chart);
    // Column 1 sorts by price, 2 by change and 3 by percent. An option without the needed figure
    // stays at the end in both directions: one without a price for all three, and SR707P5500,
    // which has no base, for change and percent alone. Those at the end keep their table order.
    // Column 0 compares labels and ignores prices.
    const struct {
        int column;
        bool ascending;
        std::vector<std::string> order;
    } cases[] = {
        // Labels compare as bytes: the five-digit strike before a four-digit one with a higher first digit.
        {0, true, {"SR707C10000", "SR707C5800", "SR707C6000", "SR707P5500", "SR707P6000"}},
        {0, false, {"SR707P6000", "SR707P5500", "SR707C6000", "SR707C5800", "SR707C10000"}},
        {1, true, {"SR707P6000", "SR707P5500", "SR707C6000", "SR707C5800", "SR707C10000"}},
        {1, false, {"SR707C5800", "SR707C6000", "SR707P5500", "SR707P6000", "SR707C10000"}},
        {2, true, {"SR707P6000", "SR707C6000", "SR707C5800", "SR707C10000", "SR707P5500"}},
        {2, false, {"SR707C5800", "SR707C6000", "SR707P6000", "SR707C10000", "SR707P5500"}},
        {3, false, {"SR707C5800", "SR707C6000", "SR707P6000", "SR707C10000", "SR707P5500"}},
    };
    for (const auto& c : cases) {
        RelatedSort() = RelatedSortState{c.column, c.ascending};
        // The list is sorted as it is built, so a changed sort state shows only after this call.
        chart->BuildRelatedList();
        EXPECT_EQ(Order(chart), c.order) << c.column << c.ascending;
        // Five options and the header row.
        EXPECT_EQ(chart->StringGrid2->GetRowCount(), 6);
    }
    // The one-pair rule agrees with the list's sort.
    RelatedSort() = RelatedSortState{1, false};
    // True means that the first contract comes before the second. A priced option precedes an
    // unpriced one although the sort is descending, and the swapped pair must give false for the
    // order to be consistent.
    EXPECT_TRUE(CompareRelatedContracts(Ref(4, "SR707P6000"), Ref(4, "SR707C10000")));
    EXPECT_FALSE(CompareRelatedContracts(Ref(4, "SR707C10000"), Ref(4, "SR707P6000")));
}

TEST_F(RelatedGrid, PriceCellsReadTheQuoteWithDashesWhenAPriceIsMissing) {
    ASSERT_TRUE(ready);
    // The change is 400 - 200 = 200, shown as 0.20 at a scale of 1000, and the percent is 200 /
    // 200 = 100.00. Dividing by the last price instead would give 50.00, so the base is proven to
    // be the divisor.
    Price("SR707C6000", 400, 200);  // twice the base
    Price("SR707C10000", 0, 100);
    TestChart* chart = Open(Ref(4, "SR1707"));
    ASSERT_TRUE(chart);
    RelatedSort() = RelatedSortState{0, true};
    chart->BuildRelatedList();
    // Row 0 is the header, so the third option by label stands in row 3. This holds just for the
    // ascending label sort set above.
    const int doubled = 1 + 2;  // SR707C10000, SR707C5800, SR707C6000
    const int unpriced = 1;
    const struct {
        int row, col;
        const char* text;
    } cases[] = {{doubled, 3, "100.00"}, {doubled, 2, "0.20"}, {unpriced, 1, "---"}, {unpriced, 3, "---"}};
    for (const auto& c : cases) {
        char text[64];
        COLORREF colour = 0;
        // The column comes before the row here, the reverse of the order in the cases.
        chart->RelatedCellText(c.col, c.row, text, colour);
        EXPECT_STREQ(text, c.text) << c.row << "," << c.col;
    }
}

TEST_F(RelatedGrid, HeaderDoubleClickFlipsOrMovesTheSort) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(4, "SR1707"));
    ASSERT_TRUE(chart);
    ShowRelatedPage(chart);
    HWND grid = chart->StringGrid2->GetHandle();
    // The rectangle is asked for anew on each use, so the click lands right even if a rebuilt list
    // has changed the column widths.
    auto header = [&](int col) {
        const TRect r = chart->StringGrid2->CellRect(col, 0);
        DoubleClick(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vxtest::Drain(grid);
    };
    // The sort starts on column 0 ascending, so a double click on the same header reverses it. No
    // prices are set, and the largest label, SR707P6000, comes to the front.
    header(0);
    EXPECT_EQ(RelatedSort().column, 0);
    EXPECT_FALSE(RelatedSort().ascending);
    EXPECT_EQ(Order(chart).front(), "SR707P6000");
    // Another column takes the sort over and starts ascending, whatever direction the former
    // column had.
    header(2);
    EXPECT_EQ(RelatedSort().column, 2);
    EXPECT_TRUE(RelatedSort().ascending);
}

TEST_F(RelatedGrid, FirstDoubleClickFramesTheRowAndTheSecondOpensTheOptionsChart) {
    ASSERT_TRUE(ready);
    // Both settings of the chart service are run, since it decides which kind of page the option
    // opens in.
    for (bool trendFirst : {true, false}) {
        chartServices.trendFirst = trendFirst;
        // Records of the previous pass would satisfy the wait below at once.
        host.opened.clear();
        TestChart* chart = Open(Ref(4, "SR1707"));
        ASSERT_TRUE(chart);
        ShowRelatedPage(chart);
        HWND grid = chart->StringGrid2->GetHandle();
        // Row 2 is the second option, because of the header, and so matches relatedContracts[1]
        // below.
        const TRect r = chart->StringGrid2->CellRect(1, 2);
        // An empty rectangle would mean that the row is not laid out, and the clicks would miss
        // it.
        ASSERT_GT(r.bottom, r.top);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        DoubleClick(grid, x, y);
        vxtest::Drain(grid);
        // The first double click only enters browse mode; the main frame must not have received a
        // request yet.
        EXPECT_TRUE(chart->browseMode);
        EXPECT_TRUE(host.opened.empty());
        const STKPTR second = chart->relatedContracts[1];
        DoubleClick(grid, x, y);
        // The request reaches the frame as a window message, so the test pumps until it has
        // arrived.
        ASSERT_TRUE(PumpUntil([&] { return !host.opened.empty(); }));
        // The trend-first setting yields kind 0x1001 and the other 0x1002, with the contract being
        // the option of the row and not the underlying of the chart.
        EXPECT_EQ(host.opened[0].first, trendFirst ? 0x1001 : 0x1002);
        EXPECT_EQ(host.opened[0].second, second.ToInt());
        // A left click on the header leaves browse mode.
        const TRect h = chart->StringGrid2->CellRect(0, 0);
        // A single click near the corner of the header is enough to leave browse mode. It is not a
        // double click, so it does not ask for another sort.
        Click(grid, h.left + 2, h.top + 2);
        vxtest::Drain(grid);
        EXPECT_FALSE(chart->browseMode);
    }
}

}  // namespace
