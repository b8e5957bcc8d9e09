// The hot keys of the main window's application hook.
#include "board/sel_stock_dlg.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "mainframe/hotkey_commands.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

bool Within(HWND ancestor, HWND window) {
    return ancestor && window && (window == ancestor || IsChild(ancestor, window));
}

// Commands whose frame handlers are not there yet leave their keys to the window (Alt+F4 still closes it).
bool CommandRuns(int command) {
    switch (command) {
        case 48:
        case 58:
        case 61:
        case 62:
        case 75:
        case 76:
        case 81:
        case 83:
            return false;
        default:
            return true;
    }
}

// The indicator keys (/, *, Home and End by default) step indicators on a candlestick chart only; elsewhere the
// view keeps them (the trend chart's Home and End).
bool IndicatorKeyElsewhere(TMFrame& frame, int command) {
    if (command < 77 || command > 80) return false;
    auto& active = MainFrameLaterEntries().ActiveCell;
    const int cell = active && frame.Page ? active(frame) : -1;
    return cell < 0 || frame.Page->CellViewKind(cell) != kViewKLine;
}

}  // namespace

bool RunHotKeyMessage(TMFrame& frame, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (HotKeysBlocked || ActiveContractPicker || !frame.HandleAllocated()) return false;
    // Keys of the main window while it takes input; a dialog above it keeps its own.
    HWND main = frame.GetHandle();
    if (!Within(main, msg.hwnd) || !IsWindowEnabled(main)) return false;
    auto& execute = MainFrameLaterEntries().ExecuteHotkeyCommand;
    if (!execute) return false;
    const UINT key = static_cast<UINT>(msg.wParam);
    if (msg.message == WM_KEYDOWN && !(key >= VK_F1 && key <= VK_F12)) {
        // Other keys reach an edit field or the trading area.
        HWND focus = GetFocus();
        if (focus && SendMessageA(focus, EM_GETLINECOUNT, 0, 0) != 0) return false;
        if (frame.Panel7 && frame.Panel7->HandleAllocated() && Within(frame.Panel7->GetHandle(), focus)) return false;
    }
    const int command = FindHotKeyCommand(key);
    if (command == 0 || !CommandRuns(command) || IndicatorKeyElsewhere(frame, command)) return false;
    execute(frame, command);
    return true;
}
