// The message handling a drawn button shares around its base's, for the buttons that keep only the hover and
// pressed flags (the radio buttons) as well as for DrawnButton.
#pragma once

#include <functional>

#include "controls/control_pack.h"

namespace controlpack {

// Before the base: WM_CREATE clears the flags and keeps the style owner-drawn, WM_PAINT paints through paint,
// WM_ERASEBKGND is left to it, BM_SETSTYLE stays owner-drawn, an enabled change or a draw notice repaints, and with
// repaintOnChange a tab-stop or checked change too. True, with the result set, when the base must not see it.
bool DrawnBeforeBase(HWND hwnd, TMessage& message, HoverPress& mouse, bool repaintOnChange,
                     const std::function<void(HDC)>& paint);
// After the base: mouse moves, presses and the leave notice move the flags and repaint at once.
void DrawnMouseAfterBase(HWND hwnd, const TMessage& message, HoverPress& mouse, int width, int height);

}  // namespace controlpack
