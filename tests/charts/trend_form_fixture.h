// The chart fixture's page with the real trend chart registered for 0x1001: opening a contract shows a TRendForm.
#pragma once

#include "charts/trend_form.h"
#include "draw_view_fixture.h"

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
    TRendForm* Current() const { return dynamic_cast<TRendForm*>(page->Cells->GetAt(0)); }
};

}  // namespace vxtest
