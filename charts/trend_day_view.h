// What a trend day asks of the trend view that shows it: removing the overlays when their times cannot share one
// axis, and the view's choice of average price.
#pragma once

#include <cstdint>

class _TickData;

class TrendDayView {
  public:
    virtual ~TrendDayView() = default;
    // "删除叠加商品(&D)": releases every overlaid contract and lays the view out again.
    virtual void RemoveOverlays() = 0;
    // 1 "采用金额(&O)", 2 "累计金额(&A)", else 0; the market's own mode when the server's average comes first.
    virtual int GetAveragePriceMode(const _TickData* day, int market) = 0;
    // "服务端优先(&S)" is checked: the average line shows the server's average price of each minute.
    virtual bool ServerAverageFirst() = 0;
};
