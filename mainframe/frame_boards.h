// The main window's side of the page's quote boards: the services the boards ask of it (block-change notices,
// "走势图优先", the block editor, the link item, the "报价" button).
#pragma once

#include <memory>

#include "win32/winuser.h"

class QuoteBoardServices;
class TMFrame;
class TMultiViewChild;
class TReport;

// The quote board a cell shows, or null.
TReport* CellBoard(TMultiViewChild* cell);

// The frame's services for the quote boards, the T-boards and the F10 views: one object, a QuoteBoardServices and
// an F10Services.
std::unique_ptr<QuoteBoardServices> MakeFrameBoardServices(TMFrame& frame);
