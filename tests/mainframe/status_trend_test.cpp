// A double click on a status-bar quote row opens the row's trend chart on the live frame's page, and sets it to
// ticks or minutes after the "闪电图优先(&T)" check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "controls/owner_draw_panel.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/market_data.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/quiet_view.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "vcl/application.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/winuser.h"

namespace {

// The trend view as the frame sees it: its tick flag, and the switch that flips it.
class TrendStandIn : public vxtest::QuietView<TChildView> {
  public:
    // Takes over the attributes when there are any, and only then sets the tick bit, since the
    // copy would overwrite it.
    TrendStandIn(TMultiViewMain* owner, const VIEW_ATTR_15* a, MVCDATA_16* d, EArray<VIEW_ATTR_15>* h, PageNode* n)
        : vxtest::QuietView<TChildView>(owner, a, d, h, n) {
        if (a) attr = *a;
        ++made;
        if (opensWithTicks) attr.modeBits |= 8;
    }
    // Counts the contracts handed to an existing view, then lets the base class do the actual
    // work.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        if (code == ViewCommand::ShowContract) ++contractsShown;
        return TChildView::ViewCommand(code, contract, a, b);
    }
    // Flips bit 8 of modeBits, the same bit the constructor sets, and counts the call, so a test
    // sees both the face and how often it was switched.
    void ToggleTickChart() override {
        attr.modeBits ^= 8;
        ++toggles;
    }
    int toggles = 0;
    // Read by the constructor, so it has to be set before the click that makes the view.
    static inline bool opensWithTicks = false;
    static inline int made = 0, contractsShown = 0;  // views made, contracts shown by linked views
};

TMultiViewChild* MakeTrendStandIn(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                                  EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new TrendStandIn(page, a, d, h, n);
}

vxtest::MarketSetup Shanghai() {
    vxtest::MarketSetup m;
    m.id = 1000;
    m.kind = 0;
    m.folder = "sse";
    m.varieties = {{10, "ZS", {{930, 1130}, {1300, 1500}}}};
    return m;
}

class StatusTrend : public testing::Test {
  protected:
    StatusTrend() : markets_({Shanghai()}), user_(markets_.Tree().User()) {
        // The shipped settings, under the test's own market table.
        std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // 000001 is the contract the first quote row shows, so the market must know it before the
        // rows look it up.
        markets_.NameTable("sse", {{"000001", "上证指数", 0}});
        EXPECT_TRUE(markets_.Init());
        RegisterViewClass(ViewKind::Trend, MakeTrendStandIn);
        TrendStandIn::opensWithTicks = false;
        // The answer to the login form must be in place before the frame is made and shown.
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
        // Rows that already have their first contract are left alone; otherwise they are loaded
        // here.
        if (rows && !rows->GetNameItem(0)) rows->Init(nullptr);
        EXPECT_TRUE(rows && rows->GetNameItem(0)) << "the first row shows 000001";
    }
    ~StatusTrend() override {
        // The frame closes first, while the view class and the data its views use are still there.
        CloseTestFrame(frame_, false);
        RegisterViewClass(ViewKind::Trend, nullptr);
        DataCenter::FreeInstance();
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    // Asks the frame each time and keeps no pointer.
    TMultiViewMain* Page() const { return FramePageView(frame_->Page); }
    // The trend cell of the page, or null.
    TrendStandIn* Trend() const {
        // A null page skips the loop and gives null, and the cast passes over cells that hold
        // another kind of view.
        TMultiViewMain* page = Page();
        for (int i = 0; page && i < page->CellCount(); ++i)
            if (auto* t = dynamic_cast<TrendStandIn*>(page->Cells->GetAt(i))) return t;
        return nullptr;
    }
    // A double click on the first quote row.
    void DoubleClickFirstRow() {
        // The counters are static and run on through all tests, so success is measured against
        // their values before the click.
        const int made = TrendStandIn::made, shown = TrendStandIn::contractsShown;
        // An x of 40 lies well inside the first row, which ends at 219.
        vxtest::DoubleClick(frame_->Panel2->Handle, 40, frame_->Panel2->Height / 2);
        // A click has one of two results: a new trend view is made, or an open linked one is given
        // the contract. Waiting for either serves both tests.
        EXPECT_TRUE(
            vxtest::PumpUntil([&] { return TrendStandIn::made > made || TrendStandIn::contractsShown > shown; }));
    }

    vxtest::MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(StatusTrend, ANewChartShowsMinutesUnlessTicksComeFirst) {
    const struct {
        bool tickFirst, opensWithTicks;
        int toggles;
    } cases[] = {{false, true, 1}, {false, false, 0}, {true, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        const SCOPED_TRACE(testing::Message() << c.tickFirst << c.opensWithTicks);
        // The chart of the previous case would still be on the page, and this test is about new
        // ones.
        if (TrendStandIn* old = Trend()) {
            // Back to a page without a trend cell: the active cell made blank again.
            VIEW_ATTR_15 blank;
            InitViewAttr(ViewKind::Blank, blank);
            Page()->CreateView(old->node, blank, true, 1, true);
            ASSERT_EQ(Trend(), nullptr);
        }
        frame_->T1->Checked = c.tickFirst;
        TrendStandIn::opensWithTicks = c.opensWithTicks;
        DoubleClickFirstRow();
        TrendStandIn* trend = Trend();
        ASSERT_NE(trend, nullptr);
        EXPECT_EQ(std::string(GetNameItem(trend->attr.contract.Get())->code), "000001");
        // The view is new in each case, so its own count starts at 0.
        EXPECT_EQ(trend->toggles, c.toggles);
    }
}

// Four clicks on one chart: the first makes it, the second switches it to ticks, the third leaves
// it alone and the fourth switches it back, which gives two toggles in all.
TEST_F(StatusTrend, AnOpenChartIsSwitchedToTheCheckedFace) {
    DoubleClickFirstRow();
    TrendStandIn* trend = Trend();
    ASSERT_NE(trend, nullptr);
    ASSERT_FALSE(trend->ShowsTickChart());
    trend->linked = 1;  // only a linked chart takes the row's contract
    frame_->T1->Checked = true;
    DoubleClickFirstRow();
    // The same pointer shows that the page kept its view and did not replace it with a new one.
    EXPECT_EQ(Trend(), trend) << "the open chart is reused";
    EXPECT_TRUE(trend->ShowsTickChart());
    EXPECT_EQ(trend->toggles, 1);
    DoubleClickFirstRow();
    EXPECT_EQ(trend->toggles, 1) << "already on ticks";
    // Clearing the check does not touch the chart by itself; the face is set by the next double
    // click.
    frame_->T1->Checked = false;
    DoubleClickFirstRow();
    EXPECT_FALSE(trend->ShowsTickChart());
    EXPECT_EQ(trend->toggles, 2);
}

}  // namespace
