// Where a scroll bar request moves a scrolled view.
#include "vcl/scroll_request.h"

#include "win32/winuser.h"

std::optional<int> ScrollRequestTarget(HWND hwnd, int bar, int code, int pos, int line, int page, int last) {
    switch (code) {
        case SB_LINEUP:
            return pos - line;
        case SB_LINEDOWN:
            return pos + line;
        case SB_PAGEUP:
            return pos - page;
        case SB_PAGEDOWN:
            return pos + page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, bar, &si);
            return si.nTrackPos;
        }
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return last;
        default:
            return std::nullopt;
    }
}
