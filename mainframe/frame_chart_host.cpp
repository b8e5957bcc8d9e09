// The candlestick chart's host answered by the main frame.
#include "mainframe/frame_chart_host.h"

#include <string>

#include "charts/tech_form.h"
#include "charts/tech_host.h"
#include "mainframe/frame_chart_links.h"
#include "mainframe/shell_state.h"
#include "views/mv_child.h"

namespace {

// Keeps the frame's period buttons, period menu items and value-axis items in step with the
// candlestick chart. The tables hold pointers to members, so they name the controls once and are
// applied to the frame at each call. Entries are matched by Tag, not by position, and the two
// tables differ in length.
TToolButton* const TMFrame::*const kPeriodButtons[] = {
    &TMFrame::CycleTick, &TMFrame::Cycle1,  &TMFrame::Cycle2,  &TMFrame::Cycle3,  &TMFrame::Cycle4,
    &TMFrame::Cycle5,    &TMFrame::Cycle6,  &TMFrame::Cycle7,  &TMFrame::Cycle8,  &TMFrame::Cycle9,
    &TMFrame::Cycle10,   &TMFrame::Cycle11, &TMFrame::Cycle12, &TMFrame::Cycle13, &TMFrame::Cycle14};
TMenuItem* const TMFrame::*const kPeriodItems[] = {
    &TMFrame::N28,         &TMFrame::N31,         &TMFrame::MenuItem122, &TMFrame::MenuItem123, &TMFrame::MenuItem124,
    &TMFrame::MenuItem125, &TMFrame::N1201,       &TMFrame::N241,        &TMFrame::N29,         &TMFrame::MenuItem119,
    &TMFrame::MenuItem120, &TMFrame::MenuItem121, &TMFrame::N23,         &TMFrame::N27};

class FrameTechHost : public TechChartHost {
  public:
    explicit FrameTechHost(TMFrame& frame) : f_(frame) {}
    unsigned ConnectionState() override { return GetConnectionState(); }
    void ShowChartPeriod(int code) override {
        // Old marks are cleared first, so code 0 ends with no period newly marked.
        ReleaseFramePeriodButtons(f_);
        if (code != 0) {
            for (auto member : kPeriodButtons)
                if (TToolButton* b = f_.*member; b && b->Tag == code) b->Down = true;
            for (auto member : kPeriodItems)
                if (TMenuItem* item = f_.*member; item && item->Tag == code) item->Checked = true;
        }
        if (f_.ToolBar1) f_.ToolBar1->Invalidate();
    }
    void CheckValueAxisMode(int mode) override {
        // Any mode other than 1 and 2 falls to V1, so exactly one item is checked.
        f_.V1->Checked = mode != 1 && mode != 2;
        f_.P1->Checked = mode == 1;
        f_.L2->Checked = mode == 2;
    }

  private:
    TMFrame& f_;
};

}  // namespace

std::unique_ptr<TechChartHost> MakeFrameTechHost(TMFrame& frame) {
    return std::make_unique<FrameTechHost>(frame);
}
