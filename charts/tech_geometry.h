// The candlestick chart's bar geometry: the zoom table, the visible stretch of the time axis, the one mapping
// between pixels and axis slots, the pane rectangles from their height shares, and the time searches.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Layout rows of the chart, in pixels: the title row above pane 0, the time-axis row below the last pane, every
// pane's legend row and the inset below its drawing area.
constexpr int kChartTitleRow = 18;
constexpr int kChartTimeAxisRow = 16;
constexpr int kPaneLegendRow = 17;
constexpr int kPaneBottomInset = 3;

constexpr int kMaxZoomLevel = 28;
constexpr int kDefaultZoomLevel = 16;
constexpr int kMaxChartPanes = 6;

// Display-property bits of the value-axis column.
constexpr uint32_t kPropertyNoValueAxis = 0x20;
constexpr uint32_t kPropertyValueAxisRight = 0x40;

struct ZoomStep {
    double width;
    double gap;
};

// Bar width and gap of a zoom level; both 0 outside 0..28.
ZoomStep ZoomStepOf(int level);
// A stored level outside the table would have no bar width, so it is brought back into 0..28.
int ClampZoomLevel(int level);
// A page record never holds more than six panes; a damaged count is read as the nearest count the chart has.
int ClampPaneCount(int32_t count);

// The horizontal frame of the bars: where the plot and its value-axis column lie, the zoom and the scroll state.
struct BarStrip {
    int plotLeft = 0;
    int plotRight = 0;
    int axisWidth = 61;
    uint32_t property = 0;
    int zoom = kDefaultZoomLevel;
    int32_t fixedFirst = -1;  // -1: follow the newest bar
    uint32_t axisCount = 0;

    // The value-axis column's width as the rules count it: 0 when the column is hidden.
    int AxisColumn() const { return (property & kPropertyNoValueAxis) ? 0 : axisWidth; }
    // Where the bars start right of the plot's left: the column's width when it stands on the left.
    int AxisOffset() const;
    int UsableWidth() const { return plotRight - plotLeft - AxisColumn(); }
    int BarsLeft() const { return plotLeft + AxisOffset(); }
    double Pitch() const;

    // Bars across the usable width, and the 93 % of it that the newest bars fill when the chart follows them.
    int FullCount() const;
    int DefaultCount() const;
    uint32_t FirstVisible() const;
    int VisibleCount() const;
    // The axis slot under a client x, counted from the bars' left edge (left of it: the first visible slot);
    // -1 when that slot lies at or beyond the axis count. Every pointer rule of the chart maps through it.
    int SlotAt(int x) const;
    // The client x of the centre of a slot.
    int SlotCentre(uint32_t slot) const;
};

// Height shares of the panes: the saved shares of panes 0..count-2 unless the first is 0, then the defaults; the
// last pane takes the rest.
void InitialPaneRatios(int paneCount, const float* saved, double* ratios);
// Pane rectangles below the title row and above the time-axis row; the last pane runs to the time-axis row.
void LayoutPanes(const RECT& plot, int paneCount, const double* ratios, RECT* panes);
// Shares from the pane heights.
void RatiosFromPaneRects(const RECT* panes, int paneCount, double* ratios);

// The first index whose element is not below key in an ascending array; count when none.
uint32_t LowerBoundTime(const uint32_t* times, uint32_t count, uint32_t key);
