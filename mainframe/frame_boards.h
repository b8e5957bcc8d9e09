// The main window's side of the page's quote boards: the services the boards ask of it (block-change notices,
// "走势图优先", the block editor, the link item, the "报价" button).
#pragma once

#include "win32/winuser.h"

class TMFrame;
class TMultiViewChild;
class TReport;

// The quote board a cell shows, or null.
TReport* CellBoard(TMultiViewChild* cell);

// Registers the frame's quote-board services (null withdraws them).
void AttachBoardServices(TMFrame* frame);
