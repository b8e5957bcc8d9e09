// The main frame as the candlestick chart's host: the connection state, the period buttons and period menu that
// follow the chart's period, and the frame's value-axis group that follows the chart's axis item.
#pragma once

#include <memory>

#include "mainframe/tmframe.h"

class TechChartHost;

std::unique_ptr<TechChartHost> MakeFrameTechHost(TMFrame& frame);
