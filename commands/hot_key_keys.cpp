// The hot keys of the main window: a key that matches a hot key runs its command.
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/hot_keys.h"
#include "views/shell_page.h"
#include "win32/winuser.h"

namespace {

// The indicator keys (/, *, Home and End by default) step indicators on a candlestick chart only; elsewhere the
// view keeps them (the trend chart's Home and End).
bool IndicatorKeyElsewhere(CommandFrame& frame, int command) {
    if (command < kCmdIndicatorUp || command > kCmdIndicatorDownEnd) return false;
    ShellPage* page = frame.Page();
    const int cell = page ? page->ActiveCell() : -1;
    return cell < 0 || page->CellViewKind(cell) != ViewKind::KLine;
}

}  // namespace

bool Commands::RunHotKey(UINT key) {
    const int command = FindHotKeyCommand(key);
    if (command == 0 || IndicatorKeyElsewhere(frame_, command)) return false;
    Execute(command);
    return true;
}
