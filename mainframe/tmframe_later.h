// The main frame's helpers its window procedure and its creation after the login share: the quote strip's
// measuring and resizing, the page menu's rebuilding and the frame's process-wide geometry.
#pragma once

class TMFrame;

// The quote strip's measuring and resizing, and the page menu's rebuilding, wherever the frame has them.
void MeasureStrip(TMFrame& frame);
void ResizeStrip(TMFrame& frame, bool keepColumns);
void RebuildPages(TMFrame& frame, int page);

// Process-wide frame geometry: the first WM_GETMINMAXINFO places the restored window; the first SC_RESTORE from
// the system menu lowers the minimum tracking size.
extern bool FirstMinMax;
extern bool RestoredOnce;
