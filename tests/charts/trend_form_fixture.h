// The chart fixture's page with the real trend chart registered for 0x1001: opening a contract shows a TRendForm.
#pragma once

#include <vector>

#include "charts/trend_form.h"
#include "tests/shared/draw_view_fixture.h"
#include "marketdata/market_data.h"
#include "tests/shared/agent_fixture.h"

namespace vxtest {

class TrendFormTest : public ChartTest {
  protected:
    TrendFormTest() { RegisterTrendChart(); }
    // Opens a trend chart of the contract, with saved mode flags and pane count, shown.
    TRendForm* OpenTrend(const STKPTR& contract, int32_t modeBits = 0, int panes = 2, uint32_t property = 0) {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::Trend, a);
        a.contract.Set(contract);
        a.modeBits = modeBits;
        a.property = property;
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Property", static_cast<int32_t>(property));
        page->Cells->GetAt(0)->data->trendPanes = panes;
        TMultiViewChild* made = page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false);
        auto* chart = dynamic_cast<TRendForm*>(made);
        EXPECT_NE(chart, nullptr);
        if (!chart) return nullptr;
        EXPECT_TRUE(PumpUntil([&] { return chart->shown != 0; }));
        Drain();
        // Laid out and painted as the page placed it.
        EXPECT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
        return chart;
    }
    // A day of minute points of the futures contract cu2405 from 09:00, rising by a step a minute, on the trend
    // file its agent reads; the contract's quote says a deal was made.
    void SeedTrendDay(int minutes) {
        std::vector<TrendPoint> points;
        for (int i = 0; i < minutes; ++i) points.push_back(Point(50000000 + (i % 20) * 10000, 10.0 * (i + 1)));
        TrendFileHeader header{};
        header.prevSettlement = 50000000;
        markets.DataFile("shfe/trend/cu2405.tr4", TrendFileBytes(DateTimeParts(2024, 3, 12, 10, 0, 0), header, points));
        QuoteRecord& q = Quote(Ref(kFutures, 0));
        q.prevSettlement = 50000000;
        q.last = 50100000, q.open = 50000000, q.high = 50190000, q.low = 50000000;
    }
    // The futures market running on Tuesday 2024-03-12 10:00 with the day's trend and n deals of cu2405, one a
    // second from 09:00.
    void SeedRunningDay(int deals) {
        std::vector<TickSetup> ticks;
        for (int i = 0; i < deals; ++i)
            ticks.push_back({50000000 + (i % 7) * 10000, 1.0 + i, 3, 100, 9, i / 60 % 60, i % 60});
        SeedRunningDay(ticks);
    }
    // The same day with the deals given.
    void SeedRunningDay(const std::vector<TickSetup>& ticks) {
        TMarketData* m = GetMarket(kFutures);
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
        m->ComputeTradeDate();
        SeedTrendDay(60);
        markets.DataFile("shfe/tick/cu2405.tk1", TickFileBytes(DateTimeParts(2024, 3, 12, 9, 0, 0), ticks));
    }
    // A tick chart of cu2405 on the running day whose deals are in.
    TRendForm* OpenTickChart(int deals) {
        SeedRunningDay(deals);
        TRendForm* chart = OpenTrend(Ref(kFutures, 0), kTrendTickChart);
        if (!chart) return nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (chart->attr.modeBits & kTrendTickChart) != 0; }));
        EXPECT_TRUE(PumpUntil([&] {
            chart->LayoutAndPaint(true);
            return chart->Tick.GetTickCount() == deals;
        }));
        return chart;
    }
    // A key pressed in the chart's window and handled while it and the modifiers (MK_SHIFT, MK_CONTROL) are held,
    // then released.
    void Press(TRendForm* chart, int key, UINT keys = 0) {
        KeyDown(chart->GetHandle(), key, "", keys);
        Drain();
        KeyUp(chart->GetHandle(), key, keys);
        if (keys & MK_SHIFT) KeyUp(chart->GetHandle(), VK_SHIFT);
        if (keys & MK_CONTROL) KeyUp(chart->GetHandle(), VK_CONTROL);
        Drain();
    }
    TRendForm* Current() const { return dynamic_cast<TRendForm*>(page->Cells->GetAt(0)); }
};

}  // namespace vxtest
