// The main window's hot-key commands that the page's views answer: the exchange boards (codes 16 to 27, 22 to 27
// ranked by change), the ranking boards (52 to 57), the quote board's block tabs (63 and 64), adding the current
// contract to a user block (65), and the charts' and views' commands. The keyboard wizard and the hot keys run them
// by entry number.
#pragma once

struct MSG;
class TMFrame;
class TMultiViewChild;

// Fills the frame's command entry; before the frame is made.
void UseHotkeyCommands();
void ExecuteHotkeyCommand(TMFrame& frame, int code);
// The quote board showing the block (-1: its block unchanged): the active board, else a board of the page
// (activated), else a new one in the active cell already showing the block; null when none could be made.
TMultiViewChild* ShowQuoteBoard(TMFrame& frame, int blockId);
// A key pressed in the main window that matches a hot key runs its command (function keys even in an edit field);
// true when it did (the key is then taken).
bool RunHotKeyMessage(TMFrame& frame, const MSG& msg);
