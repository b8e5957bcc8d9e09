// TXPTabControl: the XP-painted tab control.
#include "controls/xp_tab_control.h"

#include "controls/xp_tab_painter.h"
#include "controls/self_paint.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Sends paint messages to the shared tab painter in its Tab look, and notes the tab under a left
// press before the base class acts on that press.
TXPTabControl::TXPTabControl(TComponent* owner) : TTabControl(owner) {
    SetColor(static_cast<TColor>(0xFFFFFF));
}

void TXPTabControl::OnPaint(HDC dc) {
    PaintXPTabs(*this, dc, XPTabLook::Tab);
}

void TXPTabControl::WndProc(TMessage& message) {
    if (HandleSelfPaint(handle_, message, true, [this](HDC dc) { OnPaint(dc); })) return;
    switch (message.Msg) {
        case WM_LBUTTONDOWN: {
            const int count = tabs_->GetCount();
            const int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
            for (int i = 0; i < count; ++i) {
                TRect r = TabRect(i);
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    // Stored plus one, so a press on tab 2 gives 3 and 0 still means none yet. A
                    // press that misses every tab keeps the earlier value.
                    clicked_ = i + 1;
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
    TTabControl::WndProc(message);
}
