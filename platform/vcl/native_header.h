// The layer's "SysHeader32" window: the column header of report lists. Items with a text, a format and a width,
// painted as raised buttons; a click reports HDN_ITEMCLICK and a divider dragged resizes its column with
// HDN_BEGINTRACK, HDN_TRACK, HDN_ITEMCHANGED and HDN_ENDTRACK, all to the parent through WM_NOTIFY.
#pragma once

#include "win32/commctrl.h"
#include "win32/winuser.h"

// Registers the class once; creating a header window needs it first.
void VclRegisterHeaderClass();
