// TXPPushRadioButton: the push-button radio button.
#include "controls/xp_push_radio_button.h"

#include "win32/wingdi.h"
#include "win32/winuser.h"

void TXPPushRadioButton::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_CREATE: {
            mouse_ = controlpack::HoverPress{};
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(message.LParam);
            if (create && handle_)
                SetWindowLongA(handle_, GWL_STYLE,
                               static_cast<LONG>(controlpack::OwnerDrawStyle(static_cast<DWORD>(create->style))));
            break;
        }
        case WM_PAINT: {
            if (message.WParam) {
                OnPaint(reinterpret_cast<HDC>(message.WParam));
            } else {
                PAINTSTRUCT ps{};
                HDC dc = BeginPaint(handle_, &ps);
                OnPaint(dc);
                EndPaint(handle_, &ps);
            }
            message.Result = 0;
            return;
        }
        case WM_ERASEBKGND:
            message.Result = 1;
            return;
        case BM_SETSTYLE:
            message.WParam = controlpack::OwnerDrawStyle(static_cast<DWORD>(message.WParam));
            break;
        case CM_ENABLEDCHANGED:
        case CM_TABSTOPCHANGED:
        case CM_CHANGED:
        case CN_DRAWITEM:
            if (handle_) InvalidateRect(handle_, nullptr, FALSE);
            break;
        default:
            break;
    }
    TRadioButton::WndProc(message);
    switch (message.Msg) {
        case WM_MOUSEMOVE:
            if (mouse_.MouseMove(handle_, message.WParam, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam),
                                 width_, height_))
                controlpack::Repaint(handle_);
            break;
        case WM_LBUTTONDOWN:
            mouse_.pressed = 1;
            controlpack::Repaint(handle_);
            break;
        case WM_LBUTTONUP:
            mouse_.pressed = 0;
            controlpack::Repaint(handle_);
            break;
        case WM_MOUSELEAVE:
            if (mouse_.MouseLeave()) controlpack::Repaint(handle_);
            break;
        default:
            break;
    }
}

void TXPPushRadioButton::OnPaint(HDC dc) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory && width_ > 0 && height_ > 0 ? CreateCompatibleBitmap(dc, width_, height_) : nullptr;
    if (!bitmap) {
        if (memory) DeleteDC(memory);
        DrawFace(dc);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawFace(memory);
    BitBlt(dc, 0, 0, width_, height_, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void TXPPushRadioButton::DrawFace(HDC dc) {
    // The checked button keeps the pressed face, under the pointer too.
    if (!enabled_)
        DrawDisabled(dc);
    else if (mouse_.pressed || GetChecked())
        DrawPressed(dc);
    else if (mouse_.hover)
        DrawHot(dc);
    else
        DrawNormal(dc);
}

void TXPPushRadioButton::DrawChrome(HDC dc, XPButtonFace face) {
    controlpack::FillParentBackground(handle_, dc, width_, height_);
    DrawXPButtonChrome(dc, face, width_, height_, std::nullopt, [this](HDC d) { DrawCaption(d); });
}

void TXPPushRadioButton::DrawNormal(HDC dc) {
    DrawChrome(dc, XPButtonFace::Normal);
}
void TXPPushRadioButton::DrawHot(HDC dc) {
    DrawChrome(dc, XPButtonFace::Hot);
}
void TXPPushRadioButton::DrawPressed(HDC dc) {
    DrawChrome(dc, XPButtonFace::Pressed);
}
void TXPPushRadioButton::DrawDisabled(HDC dc) {
    DrawChrome(dc, XPButtonFace::Disabled);
}

void TXPPushRadioButton::DrawCaption(HDC dc) {
    RECT r{4, 4, width_ - 4, height_ - 4};
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (OnDrawCaption) {
        OnDrawCaption(this, dc, &r);
        return;
    }
    AnsiString caption = GetText();
    if (!caption.Length()) return;
    controlpack::DrawCaptionText(handle_, dc, caption.c_str(), r,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, enabled_, font_->GetColor());
}
