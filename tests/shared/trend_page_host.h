// A page in a host form with the real trend chart registered, over whatever market table the test built first: the
// real fonts on screen, distinct colours over black, the scheme restored afterwards.
#pragma once

#include "charts/trend_form.h"
#include "tests/shared/draw_view_fixture.h"

namespace vxtest {

class TrendPageHost {
  public:
    TrendPageHost() : services(&host) {
        savedScheme = ColorScheme;
        // Distinct colours, black behind.
        for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = static_cast<int32_t>(RGB(i, 100, 200 - i));
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        SetSidePanelMeasure(nullptr);
        OleInitialize(nullptr);
        SetViewServices(&services);
        SetChartServices(&chartServices);
        RegisterTrendChart();
        host.SetBounds(0, 0, 900, 900);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->shown != 0; }));
    }
    ~TrendPageHost() {
        delete page;
        OleUninitialize();
        RegisterViewClass(ViewKind::Trend, nullptr);
        SetChartServices(nullptr);
        SetViewServices(nullptr);
        ColorScheme = savedScheme;
    }
    TrendPageHost(const TrendPageHost&) = delete;
    TrendPageHost& operator=(const TrendPageHost&) = delete;

    static void SetColour(int slot, COLORREF colour) { ColorScheme.colors[slot] = static_cast<int32_t>(colour); }
    TRendForm* OpenTrend(const STKPTR& contract) {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::Trend, a);
        a.contract.Set(contract);
        auto* chart = dynamic_cast<TRendForm*>(page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false));
        EXPECT_TRUE(chart && PumpUntil([&] { return chart->shown != 0; }));
        return chart;
    }

    COLORSCHEME savedScheme;
    HostForm host;
    RecordingViewServices services;
    RecordingChartServices chartServices;
    TMultiViewMain* page = nullptr;
};

}  // namespace vxtest
