// The pane frame shared by the indicator range, scale, hit test and drawing: which indicator bar belongs to a
// chart bar, where a bar lies on the x axis and a value on the y axis; the time search of the chart's axis and
// the nearness test of a point to a drawn segment.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BarRecord;
class CVxIndex;

struct IndexPaneFrame {
    RECT pane{};
    uint32_t first = 0;
    uint32_t visible = 0;
    const uint32_t* times = nullptr;  // PackedDateTime per chart bar, ascending
    uint32_t timeCount = 0;
    const BarRecord* bars = nullptr;  // the bars the indicator was computed over
    uint32_t barCount = 0;
    double barWidth = 0;
    double gap = 0;
    double min = 0;
    double max = 0;
    bool reverse = false;

    // One past the last visible chart bar.
    uint32_t End() const;
    // Plot height below the title strip; 0 or less means there is no room to draw.
    int PlotHeight() const;
    double Scale() const { return PlotHeight() / (max - min); }
    int Y(double value, double scale) const;
    int Left(uint32_t i) const;
    int Right(uint32_t i) const;
    int Centre(uint32_t i) const;
};

// A pixel offset from a value: truncated toward zero, held far inside int so that pane arithmetic cannot overflow;
// a value that is not a number lies at 0.
int PixelOffset(double offset);
// Whether the indicator's computed bars and the visible stretch of the axis overlap at all.
bool IndexOverlapsWindow(const CVxIndex* index, const IndexPaneFrame& frame);
// The indicator bar of chart bar i, or -1 when the bar's time is absent or not computed.
int MapChartBar(const CVxIndex* index, const IndexPaneFrame& frame, uint32_t i);
// The divisor of the indicator's integer bar prices.
double IndexPriceScale(const CVxIndex* index);

// Index of time in the chart's ascending time axis; -1 when it is absent.
int FindTimeIndex(const uint32_t* times, int count, uint32_t time);
// Whether p lies within 3 pixels of the segment from a to b.
bool IsPointNearSegment(POINT p, POINT a, POINT b);
