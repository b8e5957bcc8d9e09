// The main frame as the candlestick chart's host: the connection state, the period buttons and period menu that
// follow the chart's period, and the frame's value-axis group that follows the chart's axis item; the frame's
// commands on the active chart's period and axis, and the period cycle dialog.
#pragma once

#include <memory>
#include <string>

#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"

class TechChartHost;

std::unique_ptr<TechChartHost> MakeFrameTechHost(TMFrame& frame);
// CycleClick, MenuItem119Click and V1Click.
const FrameHandlerBlock& ChartHostHandlerBlock();
