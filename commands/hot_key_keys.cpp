// The hot keys of the main window: a key that matches a hot key runs its command.
#include "board/sel_stock_dlg.h"
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "trading/trade_area.h"
#include "views/shell_page.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

bool Within(HWND ancestor, HWND window) {
    return ancestor && window && (window == ancestor || IsChild(ancestor, window));
}

// The indicator keys (/, *, Home and End by default) step indicators on a candlestick chart only; elsewhere the
// view keeps them (the trend chart's Home and End).
bool IndicatorKeyElsewhere(CommandFrame& frame, int command) {
    if (command < 77 || command > 80) return false;
    ShellPage* page = frame.Page();
    const int cell = page ? page->ActiveCell() : -1;
    return cell < 0 || page->CellViewKind(cell) != ViewKind::KLine;
}

}  // namespace

bool Commands::RunHotKeyMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    HWND main = frame_.Handle();
    if (HotKeysBlocked || ActiveContractPicker || !main) return false;
    // Keys of the main window while it takes input; a dialog above it keeps its own.
    if (!Within(main, msg.hwnd) || !IsWindowEnabled(main)) return false;
    const UINT key = static_cast<UINT>(msg.wParam);
    if (msg.message == WM_KEYDOWN && !(key >= VK_F1 && key <= VK_F12)) {
        // Other keys reach an edit field or the trading area.
        HWND focus = GetFocus();
        if (focus && SendMessageA(focus, EM_GETLINECOUNT, 0, 0) != 0) return false;
        if (trade_.KeepsKeysOf(focus)) return false;
    }
    return RunHotKey(key);
}

bool Commands::RunHotKey(UINT key) {
    const int command = FindHotKeyCommand(key);
    if (command == 0 || IndicatorKeyElsewhere(frame_, command)) return false;
    Execute(command);
    return true;
}
