// A chart stand-in for tests that need a chart cell without the candlestick or trend view: the chart base's own
// answers, nothing for the operations the two kinds add.
#pragma once

#include "charts/draw_view.h"

namespace vxtest {

// A chart stand-in: the chart base's own answers, nothing for the chart operations its kinds add.
template <class Base = TDrawView>
class QuietChart : public Base {
  public:
    using Base::Base;
    void SimulatedKeyDown(WORD /*key*/) override {}
    void CaptureViewState() override {}
    void ToggleTickChart() override {}
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}
    void OnInfoPanelToggled() override {}
    void ReloadData() override {}
    void ShowSubPage(uint8_t /*command*/) override {}
};

}  // namespace vxtest
