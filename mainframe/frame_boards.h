// The main window's side of the page's quote boards: the services the boards ask of it (block-change notices,
// "走势图优先", the block editor, the link item, the "报价" button), and the mouse
// wheel over the active board turned into key presses of the board's grid.
#pragma once

#include "win32/winuser.h"

class TMFrame;
class TMultiViewChild;
class TReport;

// The quote board a cell shows, or null.
TReport* CellBoard(TMultiViewChild* cell);

// Registers the frame's quote-board services (null withdraws them).
void AttachBoardServices(TMFrame* frame);

// A wheel message over the active board (the board or a window inside it): the board's wheel-scrolling byte set, a
// key-down and key-up of Down or Up (Page Down or Page Up when the board pages by the wheel) posted to its grid,
// the frame's scroll tick stamped. True when the message was taken.
bool BoardWheelAsKeys(TMFrame& frame, const MSG& msg);

// Puts the wheel turn in front of the application's message hook, keeping whatever hook is there.
void InstallBoardWheel(TMFrame& frame);
