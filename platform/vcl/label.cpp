// TLabel.
#include "vcl/label.h"

#include "vcl/wincontrol.h"
#include "win32/wingdi.h"

// Sizes and paints a text label. Setting the text, a font change or a new auto-size setting leads
// to AdjustBounds, which measures the text and resizes the control; alignment, layout and the
// other appearance settings just repaint. Paint turns those settings into DrawTextA flags.
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    width_ = 65;
    height_ = 17;
    parentColor_ = true;
    controlStyle_ |= csReplicatable;
}

void TLabel::SetText(AnsiString text) {
    TGraphicControl::SetText(std::move(text));
    AdjustBounds();
}

void TLabel::Dispatch(TMessage& message) {
    // The base class goes first, so the text is measured after it has dealt with the font change.
    TGraphicControl::Dispatch(message);
    if (message.Msg == CM_FONTCHANGED || message.Msg == CM_PARENTFONTCHANGED) AdjustBounds();
}

// An auto-sized label takes its text's size (measured with its font on a screen DC).
void TLabel::AdjustBounds() {
    if (!autoSize_ || wordWrap_) return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_->GetHandle());
    RECT r{0, 0, 0, 0};
    // A space stands in for empty text so that the label keeps the height of one line.
    AnsiString text = text_.IsEmpty() ? AnsiString(" ") : text_;
    DrawTextA(dc, text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = left_;
    // Keeps the right edge in place: at left 100 and width 65, a text 40 wide moves the label to
    // 125, and it still ends at 165.
    if (alignment_ == taRightJustify) x = left_ + width_ - w;
    if (w != width_ || h != height_) SetBounds(x, top_, w, h);
}

void TLabel::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    if (!transparent_) {
        c->Brush->SetColor(color_);
        c->FillRect(r);
    }
    c->Brush->SetStyle(bsClear);
    HDC dc = c->GetHandle();
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    flags |= alignment_ == taCenter ? DT_CENTER : (alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT);
    if (wordWrap_) {
        flags |= DT_WORDBREAK;
    } else {
        // DrawTextA honours vertical centring and bottom alignment just for single-line text, so
        // layout_ has no effect on a wrapped label.
        flags |= DT_SINGLELINE;
        if (layout_ == tlCenter) flags |= DT_VCENTER;
        if (layout_ == tlBottom) flags |= DT_BOTTOM;
    }
    SetBkMode(dc, TRANSPARENT);
    if (!enabled_) SetTextColor(dc, ColorToRGB(clGrayText));
    RECT rr = r;
    DrawTextA(dc, text_.c_str(), text_.Length(), &rr, flags);
}

void TLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout l) {
    layout_ = l;
    Invalidate();
}

void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    Invalidate();
}
