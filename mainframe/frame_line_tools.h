// The main frame's side of the drawing tools: the armed tool, the tool box, the active candlestick chart and the
// drawing-tool button, answered to the charts through their host interface.
#pragma once

#include <memory>

#include "charts/line_tool_host.h"

class TMFrame;

std::unique_ptr<LineToolHost> MakeFrameLineTools(TMFrame& frame);
