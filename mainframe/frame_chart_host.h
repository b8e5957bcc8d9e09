// The main frame as the candlestick chart's host: the connection state, the period buttons and period menu that
// follow the chart's period, and the frame's value-axis group that follows the chart's axis item; the frame's
// commands on the active chart's period and axis, and the period cycle dialog.
#pragma once

#include <memory>
#include <string>

#include "mainframe/tmframe.h"

class TechChartHost;

std::unique_ptr<TechChartHost> MakeFrameTechHost(TMFrame& frame);
// CycleClick, MenuItem119Click and V1Click.
const FrameHandlerBlock& ChartHostHandlerBlock();

// Binds a frame handler to a menu item's or a control's click.
template <void (*Handler)(TMFrame&, TObject*)>
bool BindFrameClick(TMFrame& f, TComponent* c, const std::string& event) {
    if (event != "Click" && event != "OnClick") return false;
    TMFrame* frame = &f;
    TNotifyEvent fn = [frame](TObject* sender) { Handler(*frame, sender); };
    if (auto* item = dynamic_cast<TMenuItem*>(c)) {
        item->OnClick = std::move(fn);
    } else if (auto* control = dynamic_cast<TControl*>(c)) {
        control->OnClick = std::move(fn);
    } else {
        return false;
    }
    return true;
}
