// What the drawing tools need of the main frame: the armed tool, the tool box, the active candlestick chart and
// the frame's drawing-tool button, declared here and implemented by the frame. None set: no tool is armed and
// points snap to bar highs and lows.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

class TLineToolBox;

// The candlestick chart as the tool box reaches it.
class LineChart {
  public:
    virtual ~LineChart() = default;
    // Deletes every drawn object of the chart, saves and repaints.
    virtual void DeleteAllLines() = 0;
    // Shows or hides the Luoli panel and repaints.
    virtual void SetLuoliPanel(bool shown) = 0;
    // The tick of the chart's own drawing-tools menu item, which follows whether the tool box is shown.
    virtual void SetLineToolsChecked(bool checked) = 0;
};

class LineToolHost {
  public:
    virtual ~LineToolHost() = default;
    // The armed tool (a LineToolKind), -1 when none.
    virtual int32_t GetArmedTool() = 0;
    virtual void SetArmedTool(int32_t kind) = 0;
    // The tool box, null until the frame first opened it.
    virtual TLineToolBox* GetLineToolBox() = 0;
    // The active view when it is a candlestick chart, else null.
    virtual LineChart* GetActiveLineChart() = 0;
    // The window the tool box hands the activation back to.
    virtual HWND GetFrameWindow() = 0;
    // The tool box was closed: the frame raises its drawing-tool button and unchecks the charts' NLine items.
    virtual void LineToolBoxClosed() = 0;
    // A chart's 画线工具 item: the frame's drawing-tool button clicked.
    virtual void ToggleLineToolBox() = 0;
};

LineToolHost* GetLineToolHost();
void SetLineToolHost(LineToolHost* host);

// The armed tool, -1 without a host.
int32_t GetArmedLineTool();
void SetArmedLineTool(int32_t kind);
// Snapping to bar highs and lows: on while the frame has no tool box yet, then the box's 自动吸附.
bool LineSnapEnabled();
