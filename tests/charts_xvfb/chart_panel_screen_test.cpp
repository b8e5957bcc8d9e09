// The test chart of a futures contract on a real display: its side panel follows pushed quotes, lists the newest
// deal last, and shows its background, title line and selected tab in their colours (saved as PNG files when
// VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include "marketdata/quote_change_flags.h"
#include "tests/shared/draw_view_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/agent_fixture.h"

namespace {

using namespace vxtest;

class PanelOnScreen : public ChartTest {
  protected:
    PanelOnScreen() {
        // Real fonts on screen: the measuring hook goes back to the display's metrics.
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[13] = static_cast<int32_t>(RGB(200, 0, 0));
        ColorScheme.colors[23] = static_cast<int32_t>(RGB(255, 255, 0));
        ColorScheme.colors[29] = static_cast<int32_t>(RGB(220, 220, 220));
        ColorScheme.colors[30] = static_cast<int32_t>(RGB(160, 160, 160));
        ColorScheme.colors[32] = static_cast<int32_t>(RGB(0, 200, 200));
        ColorScheme.colors[18] = static_cast<int32_t>(RGB(0, 255, 0));
        ColorScheme.colors[19] = static_cast<int32_t>(RGB(255, 255, 255));
        ColorScheme.colors[20] = static_cast<int32_t>(RGB(255, 60, 60));
    }
};

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

TEST_F(PanelOnScreen, QuotesDealsAndColoursOfTheSidePanel) {
    ASSERT_TRUE(ready);
    TMarketData* m = GetMarket(kFutures);
    m->marketState = kMarketRunning;
    m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
    m->ComputeTradeDate();
    std::vector<TickSetup> ticks;
    for (int i = 0; i < 40; ++i)
        ticks.push_back({50000000 + (i % 7) * 10000, double(3 * (i + 1)), uint8_t(1 + i % 3),
                         1000u + static_cast<uint32_t>(i % 5), 9, i});
    markets.DataFile("shfe/tick/cu2405.tk1", TickFileBytes(DateTimeParts(2024, 3, 12, 9, 0, 0), ticks));
    const STKPTR p = Ref(kFutures, 0);
    QuoteRecord& q = Quote(p);
    q.prevSettlement = 50000000;
    q.prevOpenInterest = 1000;
    q.last = 50060000;
    for (int i = 0; i < 5; ++i) {
        q.bid[i] = {50050000 - i * 10000, uint32_t(10 + i)};
        q.ask[i] = {50060000 + i * 10000, uint32_t(20 + i)};
    }
    TestChart* chart = Open(p);
    ASSERT_TRUE(chart);
    chart->dealsAgent =
        DataAgentRequest(DataAgentRequestInfo{p, kAgentTicks, 0, reinterpret_cast<intptr_t>(chart->GetHandle()), 0});
    chart->FillDealGrid(true);
    chart->Invalidate();

    TPanel* panel = chart->Panel1;
    packgrab::ScreenShot shot(panel->GetHandle(), panel->GetWidth(), panel->GetHeight());
    auto at = [&](int x, int y) { return shot.shot[static_cast<size_t>(y) * shot.width + x]; };
    // The title line runs across under the title; the background is colour 0 beside the rows.
    ASSERT_TRUE(PumpUntil(
        [&] { return shot.Grab() && at(panel->GetWidth() / 2, chart->MsgPage->GetHeight() - 1) == Colour(13); }));
    int titleLine = -1;
    for (int y = 2; y < 40 && titleLine < 0; ++y)
        if (at(1, y) == Colour(13) && at(panel->GetWidth() - 2, y) == Colour(13)) titleLine = y;
    EXPECT_GT(titleLine, 5);
    EXPECT_EQ(at(1, titleLine + 3), Colour(0));
    // The selected tab "笔" has its top edge erased; past the tabs the top line stays.
    const int tabTop = chart->TabChooser->GetTop();
    RECT tab{};
    ASSERT_TRUE(chart->TabChooser->GetItemRect(0, &tab));
    EXPECT_EQ(at(tab.left + (tab.right - tab.left) / 2, tabTop), Colour(0));
    EXPECT_EQ(at(panel->GetWidth() - 3, tabTop), Colour(13));
    shot.Save("chart_side_panel");

    // The newest deal is the last row, and it is on screen.
    const int rows = chart->StringGrid1->GetRowCount();
    EXPECT_EQ(rows, 41);
    EXPECT_EQ(chart->DealRecordOfRow(rows - 1), 39);
    const TRect last = chart->StringGrid1->CellRect(0, rows - 1);
    EXPECT_GT(last.bottom, last.top);
    EXPECT_LE(last.bottom, chart->StringGrid1->GetHeight());

    // A pushed quote repaints the panel: the last price's row changes.
    const RECT lastRow{0, chart->hitRects[5].bottom, panel->GetWidth(), chart->MsgPage->GetHeight()};
    std::vector<COLORREF> before(shot.shot);
    q.last = 49000000;
    q.bid[0].volume = 999;
    chart->ViewCommand(ViewCommand::QuoteChanged, p, 0, kTradeHappened);
    EXPECT_TRUE(PumpUntil([&] {
        if (!shot.Grab()) return false;
        for (int y = lastRow.top; y < lastRow.bottom; ++y)
            for (int x = 0; x < panel->GetWidth(); ++x)
                if (at(x, y) != before[static_cast<size_t>(y) * shot.width + x]) return true;
        return false;
    }));
    shot.Save("chart_side_panel_after_quote");
}

}  // namespace
