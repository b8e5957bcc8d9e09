// What the main window's commands ask of the main frame: its window, its page, its menu checks and the frame's own
// commands they run. The frame implements it; the commands never reach the frame's form.
#pragma once

#include "win32/wintypes.h"

class ShellPage;
class TComponent;
class TMultiViewMain;

class CommandFrame {
  public:
    virtual ~CommandFrame() = default;
    // The frame's window while it has one (its keys are the hot keys; it owns the commands' message boxes), and the
    // form that owns their dialogs.
    virtual HWND Handle() const = 0;
    virtual TComponent* DialogOwner() = 0;
    // The page by cell positions, and the views' page of cells behind it (null while there is none).
    virtual ShellPage* Page() = 0;
    virtual TMultiViewMain* PageView() = 0;
    // "闪电图优先(&T)" is checked: a trend view comes up as the tick chart.
    virtual bool TickFirst() const = 0;
    // The full-screen switch, as its menu item does it.
    virtual void ToggleFullScreen() = 0;
    // The user-block menu after a block was made.
    virtual void RebuildUserBlockMenu() = 0;
    // The trading area shown or hidden, as its menu item N37 does it; then, shown in keyboard ordering, panel B takes
    // the keyboard by a click.
    virtual void ToggleTradeArea() = 0;
    virtual void ClickKeyboardOrderPanel() = 0;
    // The frame's own commands that hot keys run: the page cycle (backwards while Shift is held), exit, the alarm
    // list window.
    virtual void CyclePage() = 0;
    virtual void ExitProgram() = 0;
    virtual void ShowAlarmList() = 0;
    // "循环报价", as its menu item runs it.
    virtual void RunQuoteCycling() = 0;
    // The trading program of the item Tag (program index + 1), as its menu item starts it.
    virtual void RunTradingProgram(int tag) = 0;
    // The caption of the main window's menu item, or the hint of its tool button, of that name.
    virtual void SetCommandText(const char* component, bool hint, const char* text) = 0;
};
