// The main frame's window as the network clients see it.
#include "net/main_frame_handle.h"

HWND MainFrameHandle = nullptr;
