// What the main frame answers the charts: the check of "走势图优先(&M)", the average-price items of "均价计算模式"
// that the trend chart's average line follows, and the period buttons a trend chart presses and releases.
#pragma once

#include <memory>

#include "mainframe/tmframe.h"

class ChartServices;

// The charts' services answered by the frame.
std::unique_ptr<ChartServices> MakeFrameChartServices(TMFrame& frame);
// "服务端优先(&S)" and "采用金额(&O)" checked, the three mode items disabled, and the trend charts told.
void InitAverageModeItems(TMFrame& frame);
// Every period button released (CycleReport, CycleTrend, CycleTick, Cycle1 to Cycle14) and the period items of
// "变换周期(&C)" unchecked.
void ReleaseFramePeriodButtons(TMFrame& frame);
// CycleTrend pressed for the minute trend, CycleTick for the tick chart.
void PressFrameTrendButton(TMFrame& frame, bool tick);
// "服务端优先(&S)" toggled: the mode items can be chosen exactly while it is off.
void ToggleServerFirstAverage(TMFrame& frame);
// One of the three mode items chosen, unless the server's average comes first.
void ChooseAverageMode(TMFrame& frame, TObject* item);
