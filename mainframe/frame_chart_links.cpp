// The main frame's side of the charts: "走势图优先(&M)" for the views that open a chart, block-change notices to
// the page's views and the "联动(&S)" check, the frame's tooltip for the charts' resting-pointer tips, the
// charts' position and order marks, the average-price mode items, and the toolbar's period buttons.
#include "mainframe/frame_chart_links.h"

#include <string>

#include "charts/chart_services.h"
#include "charts/trend_form.h"
#include "controls/tool_tip.h"
#include "controls/xp_button.h"
#include "mainframe/shell_state.h"
#include "net/real_clnt.h"
#include "vcl/panel.h"

namespace {

class FrameChartServices : public ChartServices {
  public:
    explicit FrameChartServices(TMFrame& frame) : f_(frame) {}
    bool TrendFirst() override { return !f_.MenuItem94 || f_.MenuItem94->Checked; }
    // A block change from a chart (加入自选) reaches every view of the page, so boards of the block refresh.
    void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        if (f_.Shell) f_.Shell->NotifyViews(code, contract, a, b);
    }
    void ClearLinkedMenuCheck() override {
        if (f_.N11) f_.N11->Checked = false;
    }
    // The tip is a child of the frame, placed at the screen point given.
    void ShowToolTip(int x, int y, const char* text) override {
        if (!f_.HandleAllocated()) return;
        if (!f_.ToolTip) f_.ToolTip = new EToolTip(f_.GetHandle());
        POINT at{x, y};
        ::ScreenToClient(f_.GetHandle(), &at);
        f_.ToolTip->Show(at, text, nullptr);
    }
    void HideToolTip() override {
        if (f_.ToolTip) f_.ToolTip->Hide();
    }
    // Before a trading login the charts mark the companion program's positions and orders, after it the
    // terminal's own.
    void GetContractPositionsAndOrders(const char*, const char* tradeCode, const char* secondCode,
                                       LinkPositionRow* positions, int positionRoom, LinkOrderRow* orders,
                                       int orderRoom, const STKPTR& contract) override {
        f_.GetContractPositionsAndOrders(tradeCode, secondCode, positions, positionRoom, orders, orderRoom, contract);
    }
    void LinkContractWithPrice(const STKPTR& contract, double price, int side) override {
        f_.LinkContractWithPrice(contract, price, side);
    }
    void ChartDoubleClickOrder(const STKPTR&) override { f_.ChartDoubleClickOrder(); }
    // The rights the login granted: a related contract of a market without them is not asked for.
    bool HasMarketRight(int market, int variety) override { return ::HasMarketRight(market, variety); }

  private:
    TMFrame& f_;
};

void TellTrendCharts(TMFrame& f) {
    SetTrendAverageModeChecks(f.N84->Checked, f.N86->Checked, f.N87->Checked);
}

}  // namespace

void ToggleServerFirstAverage(TMFrame& f) {
    f.N84->Checked = !f.N84->Checked;
    for (TMenuItem* item : {f.N86, f.N87, f.N88}) item->Enabled = !f.N84->Checked;
    TellTrendCharts(f);
}

void ChooseAverageMode(TMFrame& f, TObject* item) {
    if (f.N84->Checked) return;
    for (TMenuItem* mode : {f.N86, f.N87, f.N88}) mode->Checked = mode == item;
    TellTrendCharts(f);
}

std::unique_ptr<ChartServices> MakeFrameChartServices(TMFrame& frame) {
    return std::make_unique<FrameChartServices>(frame);
}

void InitAverageModeItems(TMFrame& f) {
    f.N84->Checked = true;
    f.N86->Checked = true;
    f.N87->Checked = false;
    f.N88->Checked = false;
    for (TMenuItem* item : {f.N86, f.N87, f.N88}) item->Enabled = false;
    TellTrendCharts(f);
}

void ReleaseFramePeriodButtons(TMFrame& f) {
    for (TToolButton* b :
         {f.CycleReport, f.CycleTrend, f.CycleTick, f.Cycle1, f.Cycle2, f.Cycle3, f.Cycle4, f.Cycle5, f.Cycle6,
          f.Cycle7, f.Cycle8, f.Cycle9, f.Cycle10, f.Cycle11, f.Cycle12, f.Cycle13, f.Cycle14})
        b->Down = false;
    for (TMenuItem* item : {f.N28, f.N31, f.MenuItem122, f.MenuItem123, f.MenuItem124, f.MenuItem125, f.N1201, f.N241,
                            f.N29, f.MenuItem119, f.MenuItem120, f.MenuItem121, f.N23, f.N27})
        item->Checked = false;
}

void PressFrameTrendButton(TMFrame& f, bool tick) {
    f.CycleTrend->Down = !tick;
    f.CycleTick->Down = tick;
}
