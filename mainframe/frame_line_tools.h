// The main frame's side of the drawing tools: the armed tool, the tool box, the active candlestick chart and the
// drawing-tool button, answered to the charts through their host interface; the button's command and the tool box
// following the active cell.
#pragma once

#include <memory>

#include "charts/line_tool_host.h"

class TMFrame;

std::unique_ptr<LineToolHost> MakeFrameLineTools(TMFrame& frame);
// The page's active view when it is a candlestick chart, else null.
LineChart* ActiveLineChart(TMFrame& frame);
// A cell became active: the line-tool menu item shows for a candlestick chart, and the tool box (once made) shows
// there while the drawing-tool button is down and hides elsewhere.
void ShowFrameLineTools(TMFrame& frame, bool candlestick);
// The items of "画线工具" that the form leaves without a caption take the tool box's hint of their tool kind.
void NameLineToolItems(TMFrame& frame);
