// The chart fixture's page with the real trend chart registered for 0x1001: opening a contract shows a TRendForm.
#pragma once

#include "charts/trend_form.h"
#include "draw_view_fixture.h"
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
    TRendForm* Current() const { return dynamic_cast<TRendForm*>(page->Cells->GetAt(0)); }
};

}  // namespace vxtest
