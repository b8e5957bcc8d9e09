// The candlestick chart's picture rules that need no window: the title and period texts, the headroom of the price
// pane, the time-axis labels, the ex-rights mark intervals, the interval band and the legend titles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "charts/tech_geometry.h"

class CVxIndex;
struct WeightRecord;

// The period's name in the title and the time-axis row; N minutes and N days read "%d分" and "%d天".
std::string ChartPeriodText(int code, int n);
// "%s<%s %s>" with 前复权 (mode 1) or 后复权 (mode 2), else "%s<%s>".
std::string ChartTitleText(const char* contractText, const std::string& periodText, int exRightsMode);

// Shares of the pane height kept free above the highest and below the lowest value.
struct PaneHeadroom {
    double top = 0;
    double bottom = 0;
};
// 2 % (at least 7 px) above and 3 % (at least 14 px) below, swapped when inverted; none when they fill the pane.
PaneHeadroom PaneHeadroomOf(int height, bool inverted);
void ExpandRange(double& min, double& max, const PaneHeadroom& room);
// A pane with nothing to scale.
inline void EmptyRange(double& min, double& max) {
    min = 0;
    max = 0.0001;
}

struct AxisLabel {
    int x;
    std::string text;
};
// Labels of the visible slots after the first, at each new day (intraday) or month (day periods), spaced more
// than max(70, last width + 10) apart and ending left of barRight. Times are already in the display zone.
std::vector<AxisLabel> LayoutTimeLabels(const BarStrip& strip, const uint32_t* times, uint32_t count, uint32_t capacity,
                                        bool dayPeriod, int barLeft, int barRight,
                                        const std::function<int(const char*)>& textWidth);

// The times an axis slot answers for when ex-rights events are marked: from just after the previous slot to the
// slot (day periods: whole days).
void ExRightsInterval(const uint32_t* times, uint32_t slot, bool dayPeriod, uint32_t* from, uint32_t* to);
// The visible slots that carry an ex-rights mark.
std::vector<uint32_t> ExRightsSlots(const uint32_t* times, uint32_t count, uint32_t first, uint32_t capacity,
                                    bool dayPeriod, const WeightRecord* records, uint32_t recordCount);

// "NAME(p1,p2)", or the name alone without parameters.
std::string IndexTitleText(const CVxIndex* index);
// Whether an output named "X__P__" around a parameter name hides the title; such an output's legend name becomes
// the part before the first underscore and the parameter's value.
bool TitleHiddenByOutputs(const CVxIndex* index);
std::string OutputLegendName(const CVxIndex* index, const char* outputName);
// Line kinds that appear in legends: plain lines and marks, not sticks, candles, bars or towers.
bool LegendLineKind(uint8_t kind);
// Default line colours along a pane's chain: each indicator goes on from the colour entry where the one before it
// stopped, beginning at 3, so lines chained behind the first (the moving averages on the candles) get colours too.
void AssignChainLineColors(CVxIndex* head);

// The crosshair's time tag of a display time: "%02u-%02u %02u:%02u" on minute periods, else the date and weekday.
std::string TimeTagText(uint32_t displayTime, int period);

// The amount of the information box: 万亿, 亿, 万, else "%8.2f".
std::string AmountText(double amount);
