// TMsgDrawGrid: the grid whose mouse and key messages go to the form first.
#include "controls/msg_draw_grid.h"

// Offers mouse-button and key messages to the form's handlers before the grid acts on them. A
// handled message ends here with result 0; anything else, including a message without a handler,
// goes on to TDrawGrid. Paints and column changes are only reported and the grid still does its
// work.
void TMsgDrawGrid::WndProc(TMessage& message) {
    bool handled = false;
    // Mouse positions are the words of lParam taken unsigned.
    int x = LOWORD(message.LParam), y = HIWORD(message.LParam);
    auto mouse = [&](const TGridMouseMessageEvent& event) {
        if (!event) return false;
        // Set before the call, so a handler that leaves the flag alone swallows the message; it
        // must clear it to let the grid act.
        handled = true;
        event(this, x, y, handled);
        return handled;
    };
    auto key = [&](const TGridKeyMessageEvent& event) {
        if (!event) return false;
        handled = true;
        event(this, static_cast<int>(message.WParam), handled);
        return handled;
    };
    bool swallowed = false;
    switch (message.Msg) {
        case WM_KEYDOWN:
            swallowed = key(OnKeyDown2);
            break;
        case WM_KEYUP:
            swallowed = key(OnKeyUp2);
            break;
        case WM_LBUTTONDOWN:
            swallowed = mouse(OnLButtonDown);
            break;
        case WM_LBUTTONUP:
            swallowed = mouse(OnLButtonUp);
            break;
        case WM_RBUTTONDOWN:
            swallowed = mouse(OnRButtonDown);
            break;
        case WM_RBUTTONUP:
            swallowed = mouse(OnRButtonUp);
            break;
        case WM_PAINT:
            if (OnPaintDue) OnPaintDue(this);
            break;
        default:
            break;
    }
    if (swallowed) {
        message.Result = 0;
        return;
    }
    TDrawGrid::WndProc(message);
}

void TMsgDrawGrid::ColWidthsChanged() {
    // The grid finishes first, so the handler runs after its own work on the new widths.
    TDrawGrid::ColWidthsChanged();
    if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TMsgDrawGrid::Paint() {
    TDrawGrid::Paint();
    if (OnPainted) OnPainted(this);
}
