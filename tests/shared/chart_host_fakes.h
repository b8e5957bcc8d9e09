// The main window's sides of the candlestick chart and the drawing tools, as their tests stand them in: what the
// charts tell it is recorded, what they ask is answered from a field.
#pragma once

#include <cstdint>
#include <vector>

#include "charts/line_tool_host.h"
#include "charts/tech_host.h"
#include "win32/wintypes.h"

namespace vxtest {

class RecordingTechHost : public TechChartHost {
  public:
    unsigned ConnectionState() override { return connected ? 1 : 0; }
    void ShowChartPeriod(int code) override { periods.push_back(code); }
    void CheckValueAxisMode(int mode) override { axisModes.push_back(mode); }
    bool connected = true;
    std::vector<int> periods;
    std::vector<int> axisModes;
};

// A candlestick chart as the tool box reaches it.
class RecordingLineChart : public LineChart {
  public:
    void DeleteAllLines() override { ++deletes; }
    void SetLuoliPanel(bool shown) override { luoli = shown; }
    void SetLineToolsChecked(bool checked) override { toolsChecked = checked; }
    int deletes = 0;
    bool luoli = false;
    bool toolsChecked = false;
};

// The frame's side of the drawing tools: the armed tool, the box the test opened, the active chart (null: the
// active cell is no candlestick chart) and the frame's window.
class RecordingLineToolHost : public LineToolHost {
  public:
    int32_t GetArmedTool() override { return armed; }
    void SetArmedTool(int32_t kind) override { armed = kind; }
    TLineToolBox* GetLineToolBox() override { return box; }
    LineChart* GetActiveLineChart() override { return activeChart; }
    HWND GetFrameWindow() override { return window; }
    void LineToolBoxClosed() override { ++closed; }
    void ToggleLineToolBox() override { ++toggles; }

    int32_t armed = -1;
    TLineToolBox* box = nullptr;
    LineChart* activeChart = nullptr;
    HWND window = nullptr;
    int closed = 0;
    int toggles = 0;
};

}  // namespace vxtest
