// The trading area's answers to the main window, over real windows offscreen.
#include <gtest/gtest.h>

#include <vector>

#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trade_area.h"
#include "vcl/form.h"
#include "vcl/panel.h"

namespace {

class PanelFrame : public vxtest::TradeFrameStandIn {
  public:
    // Null stands for an area not made yet. The test sets it later, and the area under test must
    // ask the frame again on each call to notice.
    HWND area = nullptr;
    HWND AreaWindow() const override { return area; }
};

TEST(TradeArea, KeepsTheKeysOfItsPanelsAndTheirControlsOnly) {
    // Two panels lie side by side on the form, and a control sits inside the first. Only the first
    // panel serves as the trading area.
    auto* form = new TForm(nullptr);
    auto* tradePanel = new TPanel(form);
    tradePanel->Parent = form;
    auto* control = new TPanel(tradePanel);
    control->Parent = tradePanel;
    auto* pagePanel = new TPanel(form);
    pagePanel->Parent = form;
    PanelFrame frame;
    TradeArea area(frame);
    EXPECT_FALSE(area.KeepsKeysOf(control->GetHandle())) << "no area made yet";
    frame.area = tradePanel->GetHandle();
    struct Case {
        HWND focus;
        bool kept;
    };
    // The area's own window and its descendants count. Its sibling, its parent and a null focus do
    // not.
    for (const Case& c : std::vector<Case>{{tradePanel->GetHandle(), true},
                                           {control->GetHandle(), true},
                                           {pagePanel->GetHandle(), false},
                                           {form->GetHandle(), false},
                                           {nullptr, false}})
        EXPECT_EQ(area.KeepsKeysOf(c.focus), c.kept) << c.focus;
    // The form owns the panels, directly or through tradePanel, so deleting it frees them too.
    delete form;
}

}  // namespace
