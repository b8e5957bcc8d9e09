// What the controls of the pack share.
#include "controls/control_pack.h"

#include "controls/scoped_gdi.h"
#include "controls/drawn_face.h"
#include "controls/self_paint.h"

#include "vcl/imagelist.h"
#include "vcl/types.h"
#include "vcl/wincontrol.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace controlpack {

// Gives the pack's controls a common look and common message handling. A drawn button passes each
// message through a step before its base class, which paints the face and keeps the owner-draw
// style, and a step after it, which moves the hover, press and focus flags and repaints on a
// change. The paint callback is expected to read those flags, so they must be updated before the
// repaint. The image list binding follows a list it does not own and has to be told when that list
// is destroyed.
void FlatCreateParams(TCreateParams& params) {
    params.Style &= ~static_cast<DWORD>(WS_BORDER);
    params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
    params.ExStyle |= WS_EX_STATICEDGE;
}

void PaintFlatFrame(HWND hwnd) {
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved to (0,
    // 0) before it is framed.
    OffsetRect(&r, -r.left, -r.top);
    FrameSolid(dc, r, kFlatFrameColour);
    ReleaseDC(hwnd, dc);
}

void Repaint(HWND hwnd) {
    if (!hwnd) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    // Sends WM_PAINT straight away, so any state the face shows must be set before this call.
    UpdateWindow(hwnd);
}

void FillParentBackground(HWND hwnd, HDC dc, int width, int height) {
    HWND parent = hwnd ? GetParent(hwnd) : nullptr;
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(hwnd)))
                          : nullptr;
    // Neither brush is deleted here: the first belongs to the parent and the second to the system.
    if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, brush);
}

void DrawCaptionText(HWND hwnd, HDC dc, const char* text, RECT rect, UINT format, bool enabled, TColor fontColour) {
    // WM_GETFONT answers null for a window using the system font; the DC then keeps its current
    // font and there is none to restore.
    HFONT font = hwnd ? reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, enabled ? ColorToRGB(fontColour) : kDisabledCaptionColour);
    DrawTextA(dc, text, -1, &rect, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
}

bool HoverPress::MouseMove(HWND hwnd, WPARAM keys, int x, int y, int width, int height) {
    bool inside = x >= 0 && x < width && y >= 0 && y < height;
    if (!hover) {
        hover = 1;
        pressed = (keys & MK_LBUTTON) ? 1 : 0;
        // Leave tracking ends with each WM_MOUSELEAVE, so it is requested anew whenever hover
        // starts. Without it hover would never be cleared.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, HOVER_DEFAULT};
        _TrackMouseEvent(&track);
        return true;
    }
    // With the button held, dragging off the face lifts the press and dragging back restores it.
    // Moves that stay on the same side return false, which avoids a repaint for every mouse move.
    if (pressed) {
        if (inside) return false;
        pressed = 0;
        return true;
    }
    if ((keys & MK_LBUTTON) && inside) {
        pressed = 1;
        return true;
    }
    return false;
}

bool HoverPress::MouseLeave() {
    if (!hover) return false;
    hover = 0;
    pressed = 0;
    return true;
}

// Most cases return false so that the base still handles the message after the adjustment made
// here; only the paint and erase messages can be kept from it.
bool DrawnBeforeBase(HWND hwnd, TMessage& message, HoverPress& mouse, bool repaintOnChange,
                     const std::function<void(HDC)>& paint) {
    switch (message.Msg) {
        case WM_CREATE: {
            // The flags belong to the window: a recreated window starts without hover or press.
            mouse = HoverPress{};
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(message.LParam);
            if (create && hwnd)
                SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(OwnerDrawStyle(static_cast<DWORD>(create->style))));
            return false;
        }
        case WM_PAINT:
        case WM_ERASEBKGND:
            return HandleSelfPaint(hwnd, message, true, paint);
        case BM_SETSTYLE:
            // The message is changed in place, so the base receives the corrected style. A dialog
            // moving its default button sends BS_DEFPUSHBUTTON (1), which becomes 0x0B; passed on
            // as it came, it would end owner-draw.
            message.WParam = OwnerDrawStyle(static_cast<DWORD>(message.WParam));
            return false;
        case CM_TABSTOPCHANGED:
        case CM_CHANGED:
            if (repaintOnChange && hwnd) InvalidateRect(hwnd, nullptr, FALSE);
            return false;
        case CM_ENABLEDCHANGED:
        case CN_DRAWITEM:
            if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
            return false;
        default:
            return false;
    }
}

// Must run after the base, with the client size current, since the size decides whether the mouse
// is inside.
void DrawnMouseAfterBase(HWND hwnd, const TMessage& message, HoverPress& mouse, int width, int height) {
    switch (message.Msg) {
        case WM_MOUSEMOVE:
            if (mouse.MouseMove(hwnd, message.WParam, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam), width,
                                height))
                Repaint(hwnd);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            mouse.pressed = message.Msg == WM_LBUTTONDOWN ? 1 : 0;
            Repaint(hwnd);
            break;
        case WM_MOUSELEAVE:
            if (mouse.MouseLeave()) Repaint(hwnd);
            break;
        default:
            break;
    }
}

bool DrawnButton::BeforeBase(HWND hwnd, TMessage& message, const std::function<void(HDC)>& paint) {
    if (message.Msg == WM_CREATE) focused = 0;
    return DrawnBeforeBase(hwnd, message, mouse, false, paint);
}

void DrawnButton::AfterBase(TWinControl& control, HWND hwnd, const TMessage& message, int width, int height) {
    if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS)
        SetFocused(control, message.Msg == WM_SETFOCUS ? 1 : 0);
    else
        DrawnMouseAfterBase(hwnd, message, mouse, width, height);
}

void DrawnButton::SetFocused(TWinControl& control, int flag) {
    // A repeated notice with the same flag stops here, so OnEnter and OnExit are raised once per
    // change.
    if (flag == focused) return;
    // Stored before the event, so a handler already sees the new state and a nested call with the
    // same flag does nothing. The handler must not destroy the control, which is still invalidated
    // afterwards.
    focused = flag;
    const TNotifyEvent& notice = flag ? control.OnEnter : control.OnExit;
    if (notice) notice(&control);
    control.Invalidate();
}

ImageListBinding::ImageListBinding(TComponent* control, TNotifyEvent onChange)
    : control_(control), link_(new TChangeLink) {
    link_->OnChange = std::move(onChange);
}

ImageListBinding::~ImageListBinding() {
    if (list_) {
        // The list holds a pointer to the link, so it is unregistered before the link is deleted.
        list_->UnRegisterChanges(link_);
        list_->RemoveFreeNotification(control_);
    }
    delete link_;
}

// Moves the change link from the old list to the new one; null just detaches. Nothing is repainted
// here, and true tells the caller that the list changed.
bool ImageListBinding::Set(TCustomImageList* list) {
    if (list == list_) return false;
    if (list_) list_->UnRegisterChanges(link_);
    list_ = list;
    if (list_) {
        list_->RegisterChanges(link_);
        list_->FreeNotification(control_);
    }
    return true;
}

bool ImageListBinding::Forget(TComponent* going) {
    // The null test matters: with no list set, a null argument would otherwise match list_ and
    // report a list as gone.
    if (!going || going != list_) return false;
    // Only the pointer is dropped, as the list is already being destroyed. If it were kept, the
    // destructor or the next Set would call into a dead object.
    list_ = nullptr;
    return true;
}

}  // namespace controlpack
