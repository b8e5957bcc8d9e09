// Self-painted containers.
#include "vcl/panel.h"

#include "win32/wingdi.h"

namespace {

// Paints two container controls with GDI and keeps their child area clear of the frame they draw.
// Frame3D shrinks the rectangle it is given, so successive calls nest and what is left is the
// interior. Setters that change the space taken by the bevels call Realign before Invalidate,
// while the others only repaint. Both Dispatch overrides repaint on CM_TEXTCHANGED and then pass
// the message on to the base class.
void Frame3D(HDC dc, TRect& r, COLORREF topLeft, COLORREF bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        HPEN tl = CreatePen(PS_SOLID, 1, topLeft), br = CreatePen(PS_SOLID, 1, bottomRight);
        HGDIOBJ old = SelectObject(dc, tl);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, br);
        LineTo(dc, r.right - 1, r.bottom - 1);
        // LineTo leaves out its end point, so the line runs to r.left - 1 to get the bottom-left
        // pixel drawn.
        LineTo(dc, r.left - 1, r.bottom - 1);
        // The pens have to be out of the DC before they are deleted.
        SelectObject(dc, old);
        DeleteObject(tl);
        DeleteObject(br);
        InflateRect(&r, -1, -1);
    }
}

}  // namespace

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    width_ = 185;
    height_ = 41;
    controlStyle_ |= csAcceptsControls | csSetCaption | csOpaque;
}

void TPanel::Paint() {
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    TRect r = GetClientRect();
    COLORREF light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
    // Raised puts the light colour on the top and left, lowered swaps the two. r comes back
    // smaller by bevelWidth_ on each side, so the inner bevel and the fill land inside this one.
    if (bevelOuter_ != bvNone)
        Frame3D(dc, r, bevelOuter_ == bvLowered ? shadow : light, bevelOuter_ == bvLowered ? light : shadow,
                bevelWidth_);
    if (bevelInner_ != bvNone)
        Frame3D(dc, r, bevelInner_ == bvLowered ? shadow : light, bevelInner_ == bvLowered ? light : shadow,
                bevelWidth_);
    c->Brush->SetColor(color_);
    c->FillRect(r);
    if (!text_.IsEmpty()) {
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, font_->GetHandle());
        SetTextColor(dc, ColorToRGB(font_->GetColor()));
        UINT align = alignment_ == taCenter ? DT_CENTER : (alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT);
        RECT rr = r;
        DrawTextA(dc, text_.c_str(), text_.Length(), &rr, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TPanel::AdjustClientRect(TRect& rect) {
    TCustomControl::AdjustClientRect(rect);
    // Has to match what Paint draws: with bevelWidth_ 2 and both bevels on, the children lose 4
    // pixels on each side.
    int bevel = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    InflateRect(&rect, -bevel, -bevel);
}

void TPanel::Dispatch(TMessage& message) {
    if (message.Msg == CM_TEXTCHANGED) Invalidate();
    TCustomControl::Dispatch(message);
}

void TPanel::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b;
    Realign();
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut b) {
    bevelInner_ = b;
    Realign();
    Invalidate();
}

void TPanel::SetBevelWidth(int w) {
    bevelWidth_ = w;
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle s) {
    borderStyle_ = s;
    Invalidate();
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
    width_ = 185;
    height_ = 105;
    controlStyle_ |= csAcceptsControls | csSetCaption;
}

void TGroupBox::Paint() {
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    TRect r = GetClientRect();
    c->Brush->SetColor(color_);
    c->FillRect(r);
    SelectObject(dc, font_->GetHandle());
    SIZE sz{0, 0};
    AnsiString text = text_;
    // An empty caption is measured as "0", so sz.cy is still a text height and the frame's top
    // edge stays where it would be with a caption.
    GetTextExtentPoint32A(dc, text.IsEmpty() ? "0" : text.c_str(), text.IsEmpty() ? 1 : text.Length(), &sz);
    // The top edge runs through the middle of the caption: a text height of 13 puts it at y = 6.
    TRect frame(0, sz.cy / 2, r.right, r.bottom);
    TRect inner = frame;
    Frame3D(dc, inner, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight), 1);
    // One pixel further in with the colours swapped, which turns the line into an etched groove.
    Frame3D(dc, inner, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow), 1);
    if (!text.IsEmpty()) {
        RECT label{8, 0, 8 + sz.cx, sz.cy};
        // Wipes the stretch of frame behind the caption, as the text itself is drawn with a
        // transparent background.
        c->FillRect(TRect(label));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(font_->GetColor()));
        TextOutA(dc, 8, 0, text.c_str(), text.Length());
    }
}

void TGroupBox::AdjustClientRect(TRect& rect) {
    TCustomControl::AdjustClientRect(rect);
    rect.top += 14;
    // The 2 pixels are the thickness of the two frames Paint draws; with the 14 above, the top
    // moves down by 16.
    InflateRect(&rect, -2, -2);
}

void TGroupBox::Dispatch(TMessage& message) {
    if (message.Msg == CM_TEXTCHANGED) Invalidate();
    TCustomControl::Dispatch(message);
}
