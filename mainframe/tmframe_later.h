// What the main frame's window procedure and its creation after the login ask of subsystems built later than the
// frame (trading, web and block menus): one entry each, empty until that folder fills it.
// A handler or creation step whose entry is empty does nothing; tmframe.h lists the entries still waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TMFrame;
class TMenuItem;
class TObject;

struct FrameLaterEntries {
#define VX_FRAME_ENTRY(name, ...) std::function<__VA_ARGS__> name;
#include "mainframe/tmframe_later_entries.inc"
#undef VX_FRAME_ENTRY
};
FrameLaterEntries& MainFrameLaterEntries();

// The quote strip's measuring and resizing, and the page menu's rebuilding, wherever the frame has them.
void MeasureStrip(TMFrame& frame);
void ResizeStrip(TMFrame& frame, bool keepColumns);
void RebuildPages(TMFrame& frame, int page);

// Process-wide frame geometry: the first WM_GETMINMAXINFO places the restored window; the first SC_RESTORE from
// the system menu lowers the minimum tracking size.
extern bool FirstMinMax;
extern bool RestoredOnce;
