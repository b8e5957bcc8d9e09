// The chart base over option markets: an option's chart that the key handler leaves returns to the option board
// unless it was opened from a quote board, and an underlying's chart offers its options.
#include <gtest/gtest.h>

#include "charts/draw_view.h"
#include "tests/shared/draw_view_fixture.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

class OptionCharts : public OptionTable {
  protected:
    OptionCharts() : services(&host) {
        ready = Build();
        Index()->Init(nullptr);
        // Text is measured by a fixed rule instead of the real fonts, and the destructor puts the
        // default back.
        SetSidePanelMeasure(FixedMeasure);
        SetViewServices(&services);
        // The view classes and services must be in place before the page is made, because the page
        // fills its cell with a view at once.
        for (ViewKind kind : {ViewKind::Trend, ViewKind::QuoteBoard, ViewKind::OptionTBoard})
            RegisterViewClass(kind, MakeTestChart);
        host.SetBounds(0, 0, 800, 600);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        // A view is shown through the message queue, so the fixture waits for the first one before
        // a test replaces it.
        EXPECT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->shown != 0; }));
    }
    ~OptionCharts() override {
        // The page goes first, while its views can still reach the services; the host is a member
        // and outlives it.
        delete page;
        for (ViewKind kind : {ViewKind::Trend, ViewKind::QuoteBoard, ViewKind::OptionTBoard})
            RegisterViewClass(kind, nullptr);
        SetViewServices(nullptr);
        SetSidePanelMeasure(nullptr);
    }
    TestChart* Open(const STKPTR& contract) {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::Trend, a);
        a.contract.Set(contract);
        // The new view takes over the node of cell 0. The cast gives null if the page made some
        // other class, so callers assert the result.
        auto* chart = dynamic_cast<TestChart*>(page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false));
        EXPECT_TRUE(chart && PumpUntil([&] { return chart->shown != 0; }));
        return chart;
    }
    bool ready = false;
    HostForm host;
    RecordingViewServices services;
    TMultiViewMain* page = nullptr;
};

TEST_F(OptionCharts, LeavingAnOptionsChartByKeyReturnsToTheOptionBoardUnlessOpenedFromABoard) {
    ASSERT_TRUE(ready);
    // The option board is expected in one combination, by key and not from a board; changing
    // either flag leads to the quote board.
    const struct {
        bool fromBoard, byKey;
        ViewKind next;
    } cases[] = {{false, true, ViewKind::OptionTBoard},
                 {true, true, ViewKind::QuoteBoard},
                 {false, false, ViewKind::QuoteBoard}};
    for (const auto& c : cases) {
        TestChart* chart = Open(Ref(4, "SR707C6000"));
        ASSERT_TRUE(chart);
        chart->attr.property = c.fromBoard ? kPropertyFromBoard : 0;
        // A null sender stands for the key handler, the menu item for a click.
        chart->RepfmClick(c.byKey ? nullptr : chart->Repfm);
        // The replacement comes later through messages, and the old chart is then merely compared,
        // not read, since it may be gone.
        ASSERT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0) != chart; }));
        EXPECT_EQ(page->Cells->GetAt(0)->Kind(), c.next) << c.fromBoard << c.byKey;
    }
}

TEST_F(OptionCharts, AnUnderlyingsChartOffersItsOptionsAndSubscribesThem) {
    ASSERT_TRUE(ready);
    const STKPTR underlying = Ref(4, "SR1707");
    TestChart* chart = Open(underlying);
    ASSERT_TRUE(chart);
    ASSERT_FALSE(chart->relatedContracts.empty());
    TStrings* tabs = chart->TabChooser->GetTabs();
    EXPECT_EQ(AnsiString(tabs->Get(tabs->GetCount() - 1)), "权");
    EArray<STKMS> list(16);
    chart->CollectStocks(&list);
    EXPECT_EQ(list.GetCount(), static_cast<int>(chart->relatedContracts.size()));
    // Collecting into the same list again must find the contracts already there, so the count
    // stays put.
    chart->CollectStocks(&list);
    EXPECT_EQ(list.GetCount(), static_cast<int>(chart->relatedContracts.size()));  // no entry twice

    // An option's chart subscribes its underlying.
    TestChart* option = Open(Ref(4, "SR707C6000"));
    ASSERT_TRUE(option);
    // A fresh list is needed here, as the first one already holds the other chart's contracts.
    EArray<STKMS> own(16);
    option->CollectStocks(&own);
    ASSERT_EQ(own.GetCount(), 1);
    EXPECT_TRUE(own.GetAt(0) == STKMS(underlying));
}

}  // namespace
