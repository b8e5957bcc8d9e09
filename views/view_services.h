// What the views need of the main window, declared here and answered whole by the main window: its handle, the
// window the page lives in, its tool groups and period buttons, the order panel link and the auto-save check. None
// set: the views run without a main window (nothing is shown or linked).
#pragma once

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class ViewServices {
  public:
    virtual ~ViewServices() = default;
    // The main frame: target of WM_UPDATE_SUBSCRIPTION, owner and parent of the splitter overlay.
    virtual HWND MainWindow() = 0;
    // The window whose client area the page fills (the main frame's MDI client area).
    virtual HWND PageHost() = 0;
    // Tool groups: 0 drawing-line button and analysis menu, 2 period buttons, 3 block menu.
    virtual void ShowViewTools(bool show, int group) = 0;
    // The line-tool menu item and box follow whether the active cell is a candlestick chart.
    virtual void ShowLineTools(bool candlestick) = 0;
    virtual bool LinkContractToOrderPanel(const STKPTR& contract, int notify) = 0;
    // Releases every period button and clears every period menu check.
    virtual void ReleasePeriodButtons() = 0;
    // Presses the trend button, or the tick button when a tick chart is shown.
    virtual void PressTrendButton(bool tick) = 0;
    // The check of "自动保存页面(&A)".
    virtual bool AutoSavePage() = 0;
    // The page list changed under a new page: the page menu and bar are rebuilt with entry selected - 1 chosen.
    virtual void RebuildPageMenu(int selected) = 0;
    // The check of "走势图优先(&M)": an instrument opens a trend chart rather than a candlestick chart.
    virtual bool PreferTrendChart() = 0;
};

ViewServices* GetViewServices();
void SetViewServices(ViewServices* services);

// Posts the message to the main frame; nothing without one.
void PostToMainFrame(UINT message, WPARAM w = 0);
