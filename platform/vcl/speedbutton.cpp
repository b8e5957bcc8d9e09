// TSpeedButton.
#include "vcl/speedbutton.h"

#include "vcl/graphic.h"
#include "vcl/wincontrol.h"
#include "win32/wingdi.h"

// Drives a button that has no window of its own, from mouse input to painting. A left press sets
// pressed_, and a release inside the button runs Click, which flips down_ through SetDown for
// grouped buttons before the inherited Click runs. Paint draws the edge, glyph and caption from
// pressed_, down_, hot_ and flat_, so code that changes one of them has to call Invalidate for the
// new look to appear.
TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap) {
    width_ = 23;
    height_ = 22;
    controlStyle_ = csCaptureMouse | csDoubleClicks;
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() {
    // The hook captures this, so it is taken off first; a change reported while the bitmap goes
    // away must not reach a half-destroyed button.
    glyph_->OnChange = nullptr;
    delete glyph_;
}

void TSpeedButton::SetGlyph(TBitmap* b) {
    // glyph_ remains the button's own object and the caller keeps b; the repaint comes from the
    // OnChange hook.
    glyph_->Assign(b);
}

void TSpeedButton::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

// A grouped button that goes down releases the other buttons of its group on the same parent.
void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    if (down_ && !v && !allowAllUp_) return;
    down_ = v;
    if (v && parent_) {
        for (int i = 0; i < parent_->GetControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(parent_->GetControl(i));
                other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
                // Written directly because SetDown(false) would refuse to release a button whose
                // allowAllUp_ is false.
                other->down_ = false;
                other->Invalidate();
            }
    }
    Invalidate();
}

void TSpeedButton::Click() {
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && enabled_) {
        pressed_ = true;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    bool wasPressed = pressed_;
    pressed_ = false;
    Invalidate();
    TGraphicControl::MouseUp(button, shift, x, y);
    // Click comes last, when pressed_ is already cleared and no member is touched afterwards.
    if (button == mbLeft && wasPressed && enabled_ && GetClientRect().Contains(x, y)) Click();
}

void TSpeedButton::Dispatch(TMessage& message) {
    if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) {
        hot_ = message.Msg == CM_MOUSEENTER;
        if (flat_) Invalidate();
    }
    TGraphicControl::Dispatch(message);
}

void TSpeedButton::Paint() {
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    RECT r{0, 0, width_, height_};
    c->Brush->SetColor(color_);
    c->FillRect(TRect(r));
    bool sunken = pressed_ || down_;
    if (!flat_ || hot_ || sunken) DrawEdge(dc, &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    int shift = sunken ? 1 : 0;
    int textLeft = 0;
    if (!glyph_->Empty()) {
        glyph_->SetTransparent(true);
        // Without a caption the glyph is centred: a 16 pixel glyph in a width of 23 starts at (23
        // - 16) / 2 = 3.
        int gx = text_.IsEmpty() ? (width_ - glyph_->GetWidth()) / 2 : 4;
        c->Draw(gx + shift, (height_ - glyph_->GetHeight()) / 2 + shift, glyph_);
        textLeft = gx + glyph_->GetWidth();
    }
    if (!text_.IsEmpty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(enabled_ ? font_->GetColor() : clGrayText));
        RECT t{textLeft + shift, shift, width_ + shift, height_ + shift};
        DrawTextA(dc, text_.c_str(), text_.Length(), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
