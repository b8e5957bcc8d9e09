// The page record a view hands the main frame to open a chart or F10 view for a contract. The frame owns what it
// is handed: it frees the record and lets go of a step list no view took.
#pragma once

#include "win32/win32.h"

struct VIEW_ATTR_15;

// Hands the frame a copy of attr from the guarded heap, sent (handled before the return) or posted. False when the
// heap refuses or the post fails; the copy and the record's step list are then let go here.
bool HandPageRecordToFrame(HWND frame, const VIEW_ATTR_15& attr, bool send);
