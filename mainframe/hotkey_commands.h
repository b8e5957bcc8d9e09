// The main window's hot-key commands that the page's views answer: the exchange boards (codes 16 to 27, 22 to 27
// ranked by change), the ranking boards (52 to 57), the quote board's block tabs (63 and 64) and adding the current
// contract to a user block (65). The keyboard wizard and the hot keys run them by entry number; other codes do
// nothing yet.
#pragma once

class TMFrame;
class TMultiViewChild;

// Fills the frame's command entry; before the frame is made.
void UseHotkeyCommands();
void ExecuteHotkeyCommand(TMFrame& frame, int code);
// The quote board showing the block (-1: its block unchanged): the active board, else a board of the page
// (activated), else a new one in the active cell already showing the block; null when none could be made.
TMultiViewChild* ShowQuoteBoard(TMFrame& frame, int blockId);
