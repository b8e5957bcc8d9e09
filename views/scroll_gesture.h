// The vertical scroll bars of the quote boards: a drag on the bar is one gesture, and the subscription is renewed
// once when it ends rather than on every step.
#pragma once

#include "win32/wintypes.h"

// Subclasses the bar; a press starts the gesture (ScrollingInProgress), losing the capture to another window ends
// it and posts WM_UPDATE_SUBSCRIPTION to the main frame.
void WatchScrollGesture(HWND bar);
// Gives the bar back its own procedure; nothing for a bar not watched.
void UnwatchScrollGesture(HWND bar);
