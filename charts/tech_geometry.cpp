// The candlestick chart's bar geometry.
#include "charts/tech_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by zoom level, 0 to 28. The pitch, width plus gap, grows with the level: 0.5 at level 0,
// 1 at level 8, 8 at level 16. Below level 8 several bars share a pixel column.
constexpr ZoomStep kZoomTable[kMaxZoomLevel + 1] = {
    {0.5, 0},         {0.533333333, 0},
    {0.571428571, 0}, {0.61538461, 0},
    {0.666666667, 0}, {0.727272727, 0},
    {0.8, 0},         {0.888888889, 0},
    {1, 0},           {1.142857, 0},
    {1.333333333, 0}, {1.5, 0.1},
    {1.5, 0.5},       {2.166666667, 0.5},
    {2.4, 0.8},       {3, 1},
    {5, 1},           {5.5, 1.5},
    {6, 2},           {7, 2},
    {9, 2},           {11, 2},
    {13, 2},          {15, 2},
    {17, 3},          {19, 3},
    {21, 3},          {23, 3},
    {25, 3},
};

// The default shares by pane count; the last pane of each row takes the rest.
constexpr double kDefaultRatios[kMaxChartPanes][kMaxChartPanes] = {
    {1.0}, {0.7}, {0.6, 0.16}, {0.52, 0.16, 0.16}, {0.44, 0.14, 0.14, 0.14}, {0.4, 0.12, 0.12, 0.12, 0.12},
};

}  // namespace

ZoomStep ZoomStepOf(int level) {
    // The zero step is why the users of Pitch test it before they divide.
    if (level < 0 || level > kMaxZoomLevel) return {0, 0};
    return kZoomTable[level];
}

int ClampZoomLevel(int level) {
    return level < 0 ? 0 : level > kMaxZoomLevel ? kMaxZoomLevel : level;
}

int ClampPaneCount(int32_t count) {
    return count < 1 ? 1 : count > kMaxChartPanes ? kMaxChartPanes : count;
}

int BarStrip::AxisOffset() const {
    // Tested first, so a hidden column gives 0 even when the right-hand bit is set too.
    if (property & kPropertyNoValueAxis) return 0;
    return (property & kPropertyValueAxisRight) ? 0 : axisWidth;
}

double BarStrip::Pitch() const {
    ZoomStep z = ZoomStepOf(zoom);
    return z.width + z.gap;
}

// A plot of 961 pixels with a 61-pixel column leaves 900; at pitch 8 that is 112 whole bars. A
// plot narrower than its column gives 0, not a negative count.
int BarStrip::FullCount() const {
    const double pitch = Pitch();
    return pitch > 0 ? std::max(static_cast<int>(std::trunc(UsableWidth() / pitch)), 0) : 0;
}

// With the same 900 pixels, 837 / 8 gives 104 bars, which leaves some room beside the newest one.
int BarStrip::DefaultCount() const {
    const double pitch = Pitch();
    return pitch > 0 ? std::max(static_cast<int>(std::trunc(UsableWidth() * 0.93 / pitch)), 0) : 0;
}

// With 500 slots and 104 fitting, the view starts at slot 396; with fewer slots than fit it starts
// at 0.
uint32_t BarStrip::FirstVisible() const {
    if (fixedFirst != -1) return static_cast<uint32_t>(fixedFirst);
    const uint32_t fit = static_cast<uint32_t>(DefaultCount());
    return fit < axisCount ? axisCount - fit : 0;
}

int BarStrip::VisibleCount() const {
    double pitch = Pitch();
    uint32_t first = FirstVisible();
    double fit = pitch > 0 ? std::trunc(UsableWidth() / pitch) : 0;
    if (fit < 0) fit = 0;
    // Starting at 396, 112 bars would reach 508, so 104 remain. The sum is a double and cannot
    // wrap, and a start beyond the last slot gives 0.
    if (first + fit > axisCount) return first < axisCount ? static_cast<int>(axisCount - first) : 0;
    return static_cast<int>(fit);
}

int BarStrip::SlotAt(int x) const {
    uint32_t slot = FirstVisible();
    double pitch = Pitch();
    // With bars from x 61, pitch 8 and first slot 396, x 100 gives 39 / 8, cut to 4, and so slot
    // 400.
    if (x >= BarsLeft() && pitch > 0) slot += static_cast<uint32_t>(std::trunc((x - BarsLeft()) / pitch));
    return slot < axisCount ? static_cast<int>(slot) : -1;
}

int BarStrip::SlotCentre(uint32_t slot) const {
    ZoomStep z = ZoomStepOf(zoom);
    // Subtracted as doubles, so a slot scrolled out on the left gives a negative distance instead
    // of wrapping.
    double from = static_cast<double>(slot) - static_cast<double>(FirstVisible());
    // The gap lies before the bar: at width 6 and gap 2, the third visible slot is centred 2 * 8 +
    // 2 + 3 = 21 pixels from the bars' left edge.
    return BarsLeft() + static_cast<int>(std::trunc(from * (z.width + z.gap) + z.gap + z.width / 2));
}

void InitialPaneRatios(int paneCount, const float* saved, double* ratios) {
    int count = ClampPaneCount(paneCount);
    double used = 0;
    // Clears all six entries, so the array must have that size whatever the pane count.
    for (int i = 0; i < kMaxChartPanes; ++i) ratios[i] = 0;
    for (int i = 0; i + 1 < count; ++i) {
        ratios[i] = (saved && saved[0] != 0) ? static_cast<double>(saved[i]) : kDefaultRatios[count - 1][i];
        used += ratios[i];
    }
    // Three default panes get 0.6 and 0.16, which leaves 0.24.
    ratios[count - 1] = 1 - used;
}

void LayoutPanes(const RECT& plot, int paneCount, const double* ratios, RECT* panes) {
    int count = ClampPaneCount(paneCount);
    int y = plot.top + kChartTitleRow;
    const int height = plot.bottom - plot.top - kChartTitleRow - kChartTimeAxisRow;
    for (int i = 0; i + 1 < count; ++i) {
        // A 534-pixel plot from 0 leaves 500 for the panes: shares 0.6 and 0.16 put the edges at
        // 318 and 398. Neighbours share an edge, and the last pane absorbs the rounding.
        int next = static_cast<int>(std::trunc(height * ratios[i] + y));
        panes[i] = RECT{plot.left, y, plot.right, next};
        y = next;
    }
    panes[count - 1] = RECT{plot.left, y, plot.right, plot.bottom - kChartTimeAxisRow};
}

// Heights of 300, 80 and 120 give 0.6, 0.16 and 0.24. Panes without any height give zeros instead
// of a division by zero.
void RatiosFromPaneRects(const RECT* panes, int paneCount, double* ratios) {
    double sum = 0;
    for (int i = 0; i < paneCount; ++i) sum += panes[i].bottom - panes[i].top;
    for (int i = 0; i < paneCount; ++i) ratios[i] = sum > 0 ? (panes[i].bottom - panes[i].top) / sum : 0;
}

uint32_t LowerBoundTime(const uint32_t* times, uint32_t count, uint32_t key) {
    // The two early returns set up what the search relies on: an element below the key at the
    // start and one not below it at the end.
    if (count == 0 || times[0] >= key) return 0;
    if (times[count - 1] < key) return count;
    // times[lo] < key <= times[hi]
    uint32_t lo = 0, hi = count - 1;
    // Stops when the bounds are neighbours. For 10, 20, 20, 30 and key 20, mid 1 is not below the
    // key, so hi becomes 1, the first of the equal elements.
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (times[mid] < key)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}
