// The trend chart re-applying the display options when told they changed: the side panel's side at once, the tick
// chart's average line, the chart's centring, and the deal list's order leaving browse mode.
#include <gtest/gtest.h>

#include <vector>

#include "charts/chart_services.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "tests/shared/view_services_fake.h"
#include "trend_form_fixture.h"
#include "views/view_dialogs.h"

namespace {

using namespace vxtest;

class TrendOptions : public TrendFormTest {
  protected:
    // The options dialog stores the bits; the main frame then tells every chart.
    void Store(TRendForm* chart, uint32_t property) {
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Property", static_cast<int32_t>(property));
        SendMessageA(chart->GetHandle(), WM_OPTIONS_CHANGED, 0, 0);
        Drain();
    }
};

TEST_F(TrendOptions, ThePanelMovesLeftAtOnceAndTheChartBesideIt) {
    ASSERT_TRUE(ready);
    SeedTrendDay(30);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    if (!chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    ASSERT_EQ(chart->ChartRect.left, 0);
    Store(chart, kPropertyPanelLeft);
    EXPECT_EQ(chart->Panel1->GetAlign(), alLeft);
    EXPECT_EQ(chart->ChartRect.left, chart->Panel1->GetWidth());
    EXPECT_EQ(chart->WatchPage->GetLeft(), chart->Panel1->GetWidth() + 1);
    Store(chart, 0);
    EXPECT_EQ(chart->Panel1->GetAlign(), alRight);
    EXPECT_EQ(chart->ChartRect.left, 0);
}

TEST_F(TrendOptions, CentringTheTrendOnThePreviousCloseRescalesTheChart) {
    ASSERT_TRUE(ready);
    SeedTrendDay(30);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    // The day trades at and above its previous settlement: centred, the scale reaches as far below.
    const int centredLow = chart->MultiTrend.GetLowestPrice();
    Store(chart, kPropertyNotCentred);
    EXPECT_NE(chart->MultiTrend.GetLowestPrice(), centredLow);
    Store(chart, 0);
    EXPECT_EQ(chart->MultiTrend.GetLowestPrice(), centredLow);
}

TEST_F(TrendOptions, TheTickAverageLineAndTheDealOrderFollowTheirBits) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->Tick.showAverage, 1);
    chart->browseMode = true;
    Store(chart, kPropertyNoTickAverage);
    EXPECT_EQ(chart->Tick.showAverage, 0);
    // An unrelated change keeps the deal list browsed.
    EXPECT_TRUE(chart->browseMode);
    Store(chart, kPropertyNoTickAverage | kPropertyNewestFirst);
    EXPECT_FALSE(chart->browseMode);
    EXPECT_EQ(chart->attr.property, kPropertyNoTickAverage | kPropertyNewestFirst);
    Store(chart, 0);
    EXPECT_EQ(chart->Tick.showAverage, 1);
}

}  // namespace

namespace {

using namespace vxtest;

// The options dialog stand-in: stores the bits on OK as the real dialog does, and notes how it was run.
class FakeOptionsDialog : public DisplayOptionsDialog {
  public:
    bool Run(TComponent*, const STKPTR& contract, int page, uint32_t viewKind) override {
        runs.push_back({contract.ToInt(), page, viewKind, ModalDialogActive});
        if (ok) ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Property", static_cast<int32_t>(stored));
        return ok;
    }
    struct Call {
        uint32_t contract;
        int page;
        uint32_t kind;
        uint8_t guarded;
    };
    std::vector<Call> runs;
    bool ok = true;
    uint32_t stored = 0;
};

TEST_F(TrendOptions, ThePropertyItemRunsTheChartPageOfTheDialogAndOnOkEveryViewApplies) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    FakeOptionsDialog dialog;
    SetDisplayOptionsDialog(&dialog);
    // A main window that hands the options notice straight to the chart.
    RecordingViewServices frame(chart->GetHandle());
    SetViewServices(&frame);
    dialog.ok = false, dialog.stored = kPropertyNoTickAverage;
    chart->NProperty->Click();
    EXPECT_EQ(chart->Tick.showAverage, 1);
    dialog.ok = true;
    chart->NProperty->Click();
    EXPECT_EQ(chart->Tick.showAverage, 0);
    EXPECT_EQ(ModalDialogActive, 0);
    ASSERT_EQ(dialog.runs.size(), 2u);
    EXPECT_EQ(dialog.runs[1].contract, Ref(kFutures, 0).ToInt());
    EXPECT_EQ(dialog.runs[1].page, 2);
    EXPECT_EQ(dialog.runs[1].kind, static_cast<uint32_t>(ViewKind::Trend));
    EXPECT_EQ(dialog.runs[1].guarded, 1);
    SetViewServices(&services);
    SetDisplayOptionsDialog(nullptr);
}

}  // namespace
