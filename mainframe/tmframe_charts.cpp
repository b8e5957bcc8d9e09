// The main frame's chart commands: the toolbar's period buttons and the period items of "变换周期(&C)" on the active
// cell, the value-axis items on the active candlestick chart, and the average-price items of "均价计算模式".
#include "commands/commands.h"
#include "mainframe/frame_chart_links.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "vcl/menus.h"

void TMFrame::CycleClick(TObject* Sender) {
    if (auto* c = dynamic_cast<TComponent*>(Sender)) Command->SwitchChartPeriod(static_cast<int>(c->Tag));
}

void TMFrame::MenuItem119Click(TObject* Sender) {
    if (auto* c = dynamic_cast<TComponent*>(Sender))
        Command->TellActiveView(ViewKind::KLine, ViewCommand::ShowPeriod, static_cast<int32_t>(c->Tag));
}

void TMFrame::V1Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    Command->TellActiveView(ViewKind::KLine, ViewCommand::ValueAxis, item ? static_cast<int32_t>(item->Tag) : 0);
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
