// What the price alarms ask of the main frame: the window their posts go to, the owner of their dialogs, the
// contract picker and the trend chart of "查看走势". The main frame implements it (mainframe/frame_alarms.cpp).
#pragma once

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TComponent;

class AlarmFrame {
  public:
    virtual ~AlarmFrame() = default;
    // The main frame's window (null when it has none): WM_ALARM_FIRED and WM_UPDATE_SUBSCRIPTION go there.
    virtual HWND FrameWindow() const = 0;
    virtual TComponent* DialogOwner() = 0;
    // The contract picker, modal; true with the picked contract when the user confirmed one.
    virtual bool PickContract(STKPTR& picked) = 0;
    // Shows the contract in the page's trend chart (a linked trend cell, or a new one in the active cell).
    virtual void ShowTrend(const STKPTR& contract) = 0;
    // The main window takes the keyboard back for its page's active cell: an alarm window that had it was hidden.
    virtual void TakeKeyboardBack() = 0;
};
