// What the quote board's and the option T-board's screen suites share: the dark scheme they are grabbed in and the
// drag of a vertical scroll bar's thumb.
#pragma once

#include <gtest/gtest.h>

#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "testing/harness.h"
#include "tests/shared/scoped_color_scheme.h"
#include "win32/win32.h"

namespace vxtest {

// Black rows, a dark blue band behind the fixed cells, light text and a yellow current-row frame; titleRow is the
// title row's fill.
inline void UseDarkBoardScheme(COLORREF titleRow) {
    ColorScheme.colors[16] = int32_t(RGB(0, 0, 0));
    ColorScheme.colors[33] = int32_t(RGB(32, 32, 96));
    for (int c : {17, 19, 21, 46}) ColorScheme.colors[c] = int32_t(RGB(230, 230, 230));
    ColorScheme.colors[22] = int32_t(RGB(255, 255, 0));
    ColorScheme.colors[63] = int32_t(titleRow);
}

// The thumb, just below the bar's up arrow, pressed, dragged down by half the bar and let go: the scroll gesture
// has begun and ended when this returns.
inline void DragThumbHalfway(HWND bar) {
    RECT r;
    GetClientRect(bar, &r);
    MouseDown(bar, r.right / 2, 20);
    ASSERT_TRUE(PumpUntil([&] { return ScrollingInProgress == 1; }));
    for (int y = 30; y <= r.bottom / 2; y += 20) MouseMove(bar, r.right / 2, y, MK_LBUTTON);
    MouseUp(bar, r.right / 2, r.bottom / 2);
    ASSERT_TRUE(PumpUntil([&] { return ScrollingInProgress == 0; }));
    Drain(bar);
}

}  // namespace vxtest
