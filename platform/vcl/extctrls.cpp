// Graphic controls.
#include "vcl/extctrls.h"

#include <algorithm>

#include "vcl/wincontrol.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// ---- TImage ----

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture) {
    width_ = 105;
    height_ = 105;
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
    // The handler captures this, so it is cleared first; a change notice raised while the picture
    // is torn down would otherwise run PictureChanged on a half-destroyed image.
    picture_->OnChange = nullptr;
    delete picture_;
}

void TImage::PictureChanged() {
    // An empty picture has no width to take over, so the control keeps its present bounds instead
    // of collapsing to nothing.
    if (autoSize_ && picture_->GetWidth() > 0) SetBounds(left_, top_, picture_->GetWidth(), picture_->GetHeight());
    picture_->GetBitmap()->SetTransparent(transparent_);
    Invalidate();
}

void TImage::Paint() {
    TBitmap* b = picture_->GetBitmap();
    if (b->Empty()) return;
    TCanvas* c = GetCanvas();
    TRect r(0, 0, b->GetWidth(), b->GetHeight());
    if (stretch_) {
        // Stretch wins over center and fills the client area without keeping the bitmap's
        // proportions.
        r = GetClientRect();
    } else if (center_) {
        // A 65-pixel bitmap in a 105-pixel control moves right by 20. A larger one gets a negative
        // offset, so it is cropped about evenly on both sides: 205 pixels in 105 gives -50.
        OffsetRect(&r, (width_ - b->GetWidth()) / 2, (height_ - b->GetHeight()) / 2);
    }
    // SetTransparent on the image only stores the flag and invalidates, so the bitmap receives it
    // here, before it is drawn.
    b->SetTransparent(transparent_);
    c->StretchDraw(r, b);
}

void TImage::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}

void TImage::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    // Runs the same path as a new picture, so switching this on fits the control to what is
    // already loaded. Switching it off leaves the size as it is.
    PictureChanged();
}

// ---- TShape ----

TShape::TShape(TComponent* owner) : TGraphicControl(owner), pen_(new TPen), brush_(new TBrush) {
    width_ = 65;
    height_ = 65;
    pen_->OnChange = [this](TObject*) { Invalidate(); };
    brush_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
    delete pen_;
    delete brush_;
}

void TShape::SetShape(TShapeType s) {
    shape_ = s;
    Invalidate();
}

void TShape::Paint() {
    TCanvas* c = GetCanvas();
    c->Pen->Assign(pen_);
    c->Brush->Assign(brush_);
    int pw = pen_->GetWidth();
    // GDI centres a wide pen on the outline, so the outline moves inward by half the pen to keep
    // the stroke inside the control. With a 65-pixel control and a pen of 3, x is 1 and w is 63;
    // the right edge lies at pixel 63 and the stroke covers 62 to 64.
    int x = pw / 2, y = pw / 2;
    int w = width_ - pw + 1, h = height_ - pw + 1;
    // The + 1 above offsets a pen of at least one pixel. At width 0 it would make a 65-pixel
    // control 66 wide, so it is taken back.
    if (pw == 0) {
        --w;
        --h;
    }
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        int side = std::min(w, h);
        // Centres the square in the longer direction: w 65 and h 45 give side 45 and move x by 10.
        // The offsets need the old w and h, so these are overwritten last.
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    switch (shape_) {
        case stRectangle:
        case stSquare:
            c->Rectangle(x, y, x + w, y + h);
            break;
        case stRoundRect:
        case stRoundSquare:
            c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
            break;
        case stEllipse:
        case stCircle:
            c->Ellipse(x, y, x + w, y + h);
            break;
    }
}

// ---- TPaintBox ----

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    width_ = 105;
    height_ = 105;
}

void TPaintBox::Paint() {
    if (OnPaint) OnPaint(this);
}

// ---- TBevel ----

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    width_ = 50;
    height_ = 50;
}

void TBevel::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    // The first colour goes to the top and left edges, the second to the bottom and right; raised
    // merely swaps the two.
    COLORREF a = ColorToRGB(Style == bsLowered ? clBtnShadow : clBtnHighlight);
    COLORREF b = ColorToRGB(Style == bsLowered ? clBtnHighlight : clBtnShadow);
    auto line = [&](COLORREF color, int x1, int y1, int x2, int y2) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        // GDI cannot delete a pen while it is selected into a device context, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    int w = width_, h = height_;
    switch (Shape) {
        case bsBox:
        case bsFrame:
            line(a, 0, h - 1, 0, 0);
            line(a, 0, 0, w - 1, 0);
            line(b, w - 1, 0, w - 1, h - 1);
            // LineTo leaves out its end point, so the line runs to -1 to colour pixel 0. The other
            // three sides end on a corner that the next line starts from.
            line(b, w - 1, h - 1, -1, h - 1);
            break;
        case bsTopLine:
            line(a, 0, 0, w, 0);
            line(b, 0, 1, w, 1);
            break;
        case bsBottomLine:
            line(a, 0, h - 2, w, h - 2);
            line(b, 0, h - 1, w, h - 1);
            break;
        case bsLeftLine:
            line(a, 0, 0, 0, h);
            line(b, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(a, w - 2, 0, w - 2, h);
            line(b, w - 1, 0, w - 1, h);
            break;
        case bsSpacer:
            break;
    }
}

// ---- TSplitter ----

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    align_ = alLeft;
    width_ = 3;
    height_ = 100;
    cursor_ = crHSplit;
}

void TSplitter::Paint() {
    TCanvas* c = GetCanvas();
    c->Brush->SetColor(color_);
    c->FillRect(GetClientRect());
}

// The control aligned against the splitter on the side it faces.
TControl* TSplitter::FindControl() const {
    if (!parent_) return nullptr;
    for (int i = 0; i < parent_->GetControlCount(); ++i) {
        TControl* c = parent_->GetControl(i);
        if (c == this || !c->GetVisible() || c->GetAlign() != align_) continue;
        TRect r = c->GetBoundsRect();
        // The edges must touch exactly: a left-aligned splitter at 120 matches a left-aligned
        // control whose right edge is 120. The first match in the parent's order is taken.
        if ((align_ == alLeft && r.right == left_) || (align_ == alRight && r.left == left_ + width_) ||
            (align_ == alTop && r.bottom == top_) || (align_ == alBottom && r.top == top_ + height_))
            return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    control_ = FindControl();
    if (!control_) return;
    dragging_ = true;
    // Kept in screen coordinates because the splitter moves along with the control it resizes,
    // which would shift client coordinates under a still pointer.
    downAt_ = ClientToScreen(TPoint(x, y));
    const bool across = align_ == alLeft || align_ == alRight;
    startSize_ = across ? control_->GetWidth() : control_->GetHeight();
    // The control grows until the part of the parent left to the other side is MinSize, as the VCL's does.
    maxSize_ = (across ? parent_->GetClientWidth() : parent_->GetClientHeight()) - MinSize + startSize_;
    // The control and the splitter are subtracted here too, which is why startSize_ was added
    // above. Parent 600, control 120, splitter 3 and MinSize 30 give 690 - 120 - 3 = 567, leaving
    // 30 free.
    for (int i = 0; i < parent_->GetControlCount(); ++i) {
        TControl* c = parent_->GetControl(i);
        if (!c->GetVisible()) continue;
        const TAlign a = c->GetAlign();
        if (across && (a == alLeft || a == alRight)) maxSize_ -= c->GetWidth();
        if (!across && (a == alTop || a == alBottom)) maxSize_ -= c->GetHeight();
    }
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_ || !control_) return;
    TPoint p = ClientToScreen(TPoint(x, y));
    int delta = (align_ == alLeft || align_ == alRight) ? p.x - downAt_.x : p.y - downAt_.y;
    // A control on the right or bottom grows as the pointer moves left or up: from 120, a move of
    // -20 gives 140.
    if (align_ == alRight || align_ == alBottom) delta = -delta;
    // The lower bound is applied last, so MinSize holds even when the parent is too small and
    // maxSize_ falls below it.
    int size = std::max(std::min(startSize_ + delta, maxSize_), MinSize);
    bool accept = true;
    // The handler may change size, and its value is used without another clamp. A refusal skips
    // only this step; the drag goes on.
    if (OnCanResize) OnCanResize(this, size, accept);
    if (!accept) return;
    if (align_ == alLeft || align_ == alRight)
        control_->SetWidth(size);
    else
        control_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    // OnMoved runs while the drag state is still set, and also after a click that changed no size.
    if (dragging_ && OnMoved) OnMoved(this);
    dragging_ = false;
    control_ = nullptr;
}
