// Stand-in views for tests that need a cell of some kind on a page without the real view: every view operation a
// stand-in does not record answers with nothing.
#pragma once

#include "views/mv_child.h"

namespace vxtest {

template <class Base>
class QuietView : public Base {
  public:
    using Base::Base;
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        return Base::ViewCommand(code, contract, a, b);
    }
    void PrintView() override {}
    void OnViewShown() override {}
    void CollectStocks(EArray<STKMS>* /*list*/) override {}
    void OnActivated() override {}
    void OnDeactivated() override {}
    void UpdateHotkeyCaptions() override {}
    void RepaintSpeedColumn() override {}
    void SimulatedKeyDown(WORD /*key*/) override {}
    void CaptureViewState() override {}
    void ToggleTickChart() override {}
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}
};

}  // namespace vxtest
