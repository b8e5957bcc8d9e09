// The main window's message hook.
#include "commands/app_message.h"

#include "board/sel_stock_dlg.h"
#include "commands/commands.h"
#include "core/util_globals.h"
#include "win32/winuser.h"

namespace {

// Decides what happens to a queued message before it is dispatched: Run selects by message number
// and sets handled only when the message is to go no further. Key presses are offered to the
// trading area before the hot keys, and typed characters may open the wizard. For the wheel,
// WheelRule works purely on a state the frame reads, and the frame carries out its result.
// Key-down and wheel messages count only for the main window and its descendants, which Within
// tests; a null handle on either side matches nothing.
bool Within(HWND ancestor, HWND window) {
    return ancestor && window && (window == ancestor || IsChild(ancestor, window));
}

}  // namespace

// The first matching case wins. A focused price field steps whatever view is active, but leaves
// handled false, so the message still travels on. Only the sign of delta counts: 240 gives one
// step just as 120 does.
WheelResult WheelRule(const WheelState& s, int delta) {
    const bool up = delta > 0;
    const int step = up ? 1 : -1;
    if (s.focus == WheelFocus::PriceA) return {WheelDo::StepPriceA, step, 0, false};
    if (s.focus == WheelFocus::PriceB) return {WheelDo::StepPriceB, step, 0, false};
    if (!s.mainOrCellActive || s.focusInTradeArea) return {};
    const UINT pageKey = up ? VK_PRIOR : VK_NEXT;
    switch (s.view) {
        case WheelView::KLine:
            if (s.browsing || (s.chartModes & (2 | 4))) return {};
            return {WheelDo::ChartKeys, 0, pageKey, true};
        case WheelView::Trend:
            // Unlike the candlestick case, the deal list (2) does not stop the wheel here:
            // chartModes 2 passes there but still pages a trend chart.
            if (s.browsing || (s.chartModes & 4)) return {};
            return {WheelDo::ChartKeys, 0, pageKey, true};
        case WheelView::QuoteBoard: {
            // Either bit selects the page keys: with 0x100 a turn down gives VK_NEXT, with neither
            // bit VK_DOWN.
            const bool pages = (s.boardProperty & (0x80 | 0x100)) != 0;
            return {WheelDo::BoardKeys, 0, pages ? pageKey : UINT(up ? VK_UP : VK_DOWN), true};
        }
        default:
            return {};
    }
}

bool AppMessageHook::ForMainWindow(const MSG& msg) const {
    return Within(frame_.Handle(), msg.hwnd);
}

void AppMessageHook::Run(MSG& msg, bool& handled) {
    switch (msg.message) {
        case WM_KEYDOWN:
            if (KeyDown(msg)) handled = true;
            return;
        case WM_SYSKEYDOWN:
            if (SysKeyDown(msg)) handled = true;
            return;
        case WM_CHAR:
            if (Character(msg)) handled = true;
            return;
        case WM_SYSCOMMAND:
            // Full screen is left first and the command still goes on, as handled stays untouched.
            if ((msg.wParam == SC_MINIMIZE || msg.wParam == SC_RESTORE || msg.wParam == SC_MAXIMIZE) &&
                frame_.FullScreen())
                frame_.LeaveFullScreen();
            // Consuming the command keeps the screen saver from starting.
            if (msg.wParam == SC_SCREENSAVE) handled = true;
            return;
        case WM_MOUSEMOVE:
            frame_.ClearOtherCrosshairs(msg.hwnd);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (FloatAreaHides(frame_.FloatArea(msg.hwnd))) frame_.HideFloatArea();
            return;
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
            // A delta of 0 has to stop here, since WheelRule would take it for a turn down.
            if (delta == 0 || !ForMainWindow(msg)) return;
            const WheelResult r = WheelRule(frame_.ReadWheel(), delta);
            if (r.action != WheelDo::Pass) frame_.DoWheel(r);
            if (r.handled) handled = true;
            return;
        }
        default:
            return;
    }
}

bool AppMessageHook::KeyDown(const MSG& msg) {
    if (HotKeysBlocked || ActiveContractPicker) return false;
    // Keys of the main window only; a dialog above it keeps its own.
    if (!ForMainWindow(msg)) return false;
    const UINT key = static_cast<UINT>(msg.wParam);
    // A key queued before a modal dialog or box came up reaches here from that dialog's loop.
    const bool takesInput = IsWindowEnabled(frame_.Handle()) != 0;
    HWND focus = GetFocus();
    bool consumed = false;
    TradeKeyState state;
    if (frame_.ReadTradeKeys(focus, state)) {
        // Bit 30 of lParam is set when the key was already down, which marks auto-repeat.
        state.repeated = (msg.lParam & (LPARAM(1) << 30)) != 0;
        state.modal = state.modal || !takesInput;
        const TradeKeyResult r = TradeKeyRule(state, key);
        if (r.Consumed()) {
            frame_.DoTradeKey(r, state);
            consumed = true;
        }
    }
    // With the main window disabled, only the trading rule has had its say, told through
    // state.modal; hot keys and the wizard are left alone.
    if (!takesInput) return consumed;
    // Function keys are tried before the focus is asked, so they work from an edit field too.
    if (!consumed && key >= VK_F1 && key <= VK_F12) consumed = commands_.RunHotKey(key);
    if (!consumed) {
        if (frame_.KeepsKeys(focus)) return false;
        return commands_.RunHotKey(key);
    }
    // Reached only after a trading key or function key was consumed; the other hot keys return
    // above and leave the wizard open.
    if (frame_.WizardVisible()) frame_.CloseWizard();
    return true;
}

// Alt combinations and F10 arrive here; they go straight to the hot keys, without the trading
// rule.
bool AppMessageHook::SysKeyDown(const MSG& msg) {
    if (HotKeysBlocked || ActiveContractPicker || !ForMainWindow(msg)) return false;
    if (!IsWindowEnabled(frame_.Handle())) return false;
    return commands_.RunHotKey(static_cast<UINT>(msg.wParam));
}

bool AppMessageHook::Character(const MSG& msg) {
    if (HotKeysBlocked || frame_.KeepsKeys(GetFocus())) return false;
    const WPARAM c = msg.wParam;
    // Ctrl with a letter yields 1 to 26, so Ctrl+M arrives as 13, like Enter. Testing Ctrl first
    // keeps it from being swallowed below.
    if (c >= 1 && c <= 26 && GetKeyState(VK_CONTROL) < 0) return false;
    // Enter and Esc typed on the page are no characters for anyone; a dialog above keeps its own.
    if (c == VK_RETURN || c == VK_ESCAPE) return ForMainWindow(msg);
    if (c == ' ' || frame_.WizardVisible()) return false;
    return frame_.OpenWizard(msg);
}
