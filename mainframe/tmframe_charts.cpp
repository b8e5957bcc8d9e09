// The main frame's chart commands: the toolbar's period buttons and the period items of "变换周期(&C)" on the active
// cell, the value-axis items on the active candlestick chart, and the average-price items of "均价计算模式".
#include "charts/tech_form.h"
#include "commands/commands.h"
#include "mainframe/frame_chart_links.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "views/mv_child.h"

namespace {

TTechForm* ActiveTechChart(TMFrame& f) {
    TMultiViewChild* cell = f.Command->ActiveView();
    return cell && cell->Kind() == ViewKind::KLine ? dynamic_cast<TTechForm*>(cell) : nullptr;
}

}  // namespace

void TMFrame::CycleClick(TObject* Sender) {
    if (auto* c = dynamic_cast<TComponent*>(Sender)) Command->SwitchChartPeriod(static_cast<int>(c->Tag));
}

void TMFrame::MenuItem119Click(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    if (TTechForm* chart = ActiveTechChart(*this); chart && c) chart->SetPeriod(static_cast<int>(c->Tag));
}

void TMFrame::V1Click(TObject* Sender) {
    if (TTechForm* chart = ActiveTechChart(*this)) chart->V1Click(Sender);
}

void TMFrame::N84Click(TObject*) {
    ToggleServerFirstAverage(*this);
}

void TMFrame::OnAvgCalcModeClick(TObject* Sender) {
    ChooseAverageMode(*this, Sender);
}

const FrameHandlerBlock& ChartHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"CycleClick", BindMemberClick<&TMFrame::CycleClick>},
        {"MenuItem119Click", BindMemberClick<&TMFrame::MenuItem119Click>},
        {"V1Click", BindMemberClick<&TMFrame::V1Click>},
        {"N84Click", BindMemberClick<&TMFrame::N84Click>},
        {"OnAvgCalcModeClick", BindMemberClick<&TMFrame::OnAvgCalcModeClick>},
    };
    return block;
}
