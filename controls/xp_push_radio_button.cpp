// TXPPushRadioButton: the push-button radio button.
#include "controls/xp_push_radio_button.h"

#include "controls/drawn_face.h"

#include "win32/wingdi.h"
#include "win32/winuser.h"

// Draws a radio button as a push button. DrawnBeforeBase is offered each message first and can
// paint through OnPaint; what it leaves goes to the base and then to DrawnMouseAfterBase. Both are
// given mouse_, from which DrawFace picks the face together with the enabled and checked states.
void TXPPushRadioButton::WndProc(TMessage& message) {
    if (controlpack::DrawnBeforeBase(handle_, message, mouse_, true, [this](HDC dc) { OnPaint(dc); })) return;
    TRadioButton::WndProc(message);
    controlpack::DrawnMouseAfterBase(handle_, message, mouse_, width_, height_);
}

void TXPPushRadioButton::OnPaint(HDC dc) {
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap is made to match dc, not memory: a new memory context holds a one-pixel
    // monochrome bitmap, and matching that would lose the colours.
    HBITMAP bitmap = memory && width_ > 0 && height_ > 0 ? CreateCompatibleBitmap(dc, width_, height_) : nullptr;
    if (!bitmap) {
        if (memory) DeleteDC(memory);
        DrawFace(dc);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawFace(memory);
    // The finished face reaches the screen in one copy, so the background is not seen flashing
    // between the drawing steps.
    BitBlt(dc, 0, 0, width_, height_, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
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
    // A width or height of 8 or less leaves no room inside the 4-pixel margins, and the handler is
    // not called either.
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
