// The main window's hot-key commands that act on the page's charts and views: periods, the charts' side pages and
// indicator stepping, the leading indices, the view switch, the user's block, zoom, the period cycle, news, F10,
// the hidden information views, closing a cell, the charts' menu commands and the minute trend.
#pragma once

#include "mainframe/tmframe.h"

// Runs the command when it is one of these; false when the code is not.
bool RunViewHotkey(TMFrame& frame, int code);
// The period F8 (forwards) or Shift+F8 (backwards) goes to from the current one (-1: the minute trend, which takes
// the first shown period); -1 when no period of the cycle is shown.
int NextCyclePeriod(int current, bool forward);
// "周期设置(&Y)": the period cycle dialog, modal.
void OpenCycleOrderDialog(TMFrame& frame);
// The news and F10 tool buttons, the F10 item, "窗口放大还原" and "周期设置(&Y)".
const FrameHandlerBlock& HotkeyHandlerBlock();
