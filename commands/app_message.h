// The main window's hook on every queued message of the process: the trading area's keys, the hot keys, the
// keyboard wizard, system commands in full screen, and the mouse (crosshairs of the other cells, the floating
// trading area, the wheel). The frame reads its controls and acts through an AppHookFrame; the decisions are here.
#pragma once

#include <cstdint>

#include "commands/trade_keys.h"
#include "win32/wintypes.h"

struct MSG;
class Commands;

// What the wheel does, from what the frame reads at the message.
enum class WheelFocus : uint8_t { Other, PriceA, PriceB };
enum class WheelView : uint8_t { Other, KLine, Trend, QuoteBoard };
struct WheelState {
    WheelFocus focus = WheelFocus::Other;  // panel A's XPEdit1002, panel B's XPEdit2
    bool mainOrCellActive = false;         // the active window is the main window or the active cell
    bool focusInTradeArea = false;
    WheelView view = WheelView::Other;
    bool browsing = false;       // a chart in deal-list browse mode
    int32_t chartModes = 0;      // 2 the deal list, 4 the price-volume page
    uint32_t boardProperty = 0;  // 0x80 one page, 0x100 the next contract
};
enum class WheelDo : uint8_t { Pass, StepPriceA, StepPriceB, ChartKeys, BoardKeys };
struct WheelResult {
    WheelDo action = WheelDo::Pass;
    int step = 0;  // +1 up, -1 down (the price spins)
    UINT key = 0;  // the key posted down and up
    bool handled = false;
};
WheelResult WheelRule(const WheelState& s, int delta);

// The floating trading area hides on a click elsewhere in the main window.
struct FloatAreaState {
    bool autoHide = false, shown = false, docked = true, clickInArea = false, clickInMain = false;
};
inline bool FloatAreaHides(const FloatAreaState& s) {
    return s.autoHide && s.shown && !s.docked && !s.clickInArea && s.clickInMain;
}

class AppHookFrame {
  public:
    virtual ~AppHookFrame() = default;
    // The main window, null before it has one.
    virtual HWND Handle() const = 0;
    // The trading area's state for a key with the focus on `focus`; false when there is no trading area.
    virtual bool ReadTradeKeys(HWND focus, TradeKeyState& state) = 0;
    virtual void DoTradeKey(const TradeKeyResult& result, const TradeKeyState& state) = 0;
    // The focus keeps its keys and characters: an edit field or the trading area.
    virtual bool KeepsKeys(HWND focus) = 0;
    virtual bool WizardVisible() = 0;
    virtual void CloseWizard() = 0;
    // A character that may open the wizard; true when it was taken.
    virtual bool OpenWizard(const MSG& msg) = 0;
    virtual bool FullScreen() = 0;
    virtual void LeaveFullScreen() = 0;
    // Posts WM_NCMOUSEMOVE to every cell of the page but the one `window` lies in, the last cell first.
    virtual void ClearOtherCrosshairs(HWND window) = 0;
    virtual FloatAreaState FloatArea(HWND clicked) = 0;
    virtual void HideFloatArea() = 0;
    virtual WheelState ReadWheel() = 0;
    virtual void DoWheel(const WheelResult& result) = 0;
};

class AppMessageHook {
  public:
    AppMessageHook(AppHookFrame& frame, Commands& commands) : frame_(frame), commands_(commands) {}
    // The message before it is dispatched; handled set when it is consumed.
    void Run(MSG& msg, bool& handled);

  private:
    bool KeyDown(const MSG& msg);
    bool SysKeyDown(const MSG& msg);
    bool Character(const MSG& msg);
    bool ForMainWindow(const MSG& msg) const;
    AppHookFrame& frame_;
    Commands& commands_;
};
