// What the candlestick chart needs of the main frame beyond the chart base's services: the connection state and
// the frame's period buttons and menu, answered whole by the frame. None set: no connection, nothing shown.
#pragma once

class TechChartHost {
  public:
    virtual ~TechChartHost() = default;
    // Bit 0: the info client is connected.
    virtual unsigned ConnectionState() = 0;
    // Every period button released; then, for a period other than 0, its button pressed and the frame's period
    // menu item of that Tag checked; the toolbar repainted.
    virtual void ShowChartPeriod(int code) = 0;
    // The frame's value/percent/log group follows the chart's axis item (0 value, 1 percent, 2 log).
    virtual void CheckValueAxisMode(int mode) = 0;
};

TechChartHost* GetTechChartHost();
void SetTechChartHost(TechChartHost* host);
