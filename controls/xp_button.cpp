// TXPButton: the XP-look push button.
#include "controls/xp_button.h"

#include <algorithm>

#include "controls/scoped_gdi.h"
#include "vcl/canvas.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// No real colour has this value, since a COLORREF keeps its top byte zero, so it can mark a table
// entry as a pixel to leave alone.
constexpr COLORREF kNone = 0xFFFFFFFF;

// Carries the target DC and the tint through the drawing helpers. Without a tint F hands its
// colour back unchanged, so the same drawing code serves plain and tinted faces.
struct Painter {
    HDC dc;
    std::optional<COLORREF> tint;

    // A colour the face marks as tintable.
    COLORREF F(COLORREF c) const { return tint ? *tint : c; }

    // LineTo leaves out the end pixel, so every end coordinate passed here is one past the last
    // pixel drawn: Line(2, y, 4, y, c) paints x = 2 and 3 only.
    void Line(int x0, int y0, int x1, int y1, COLORREF colour) const {
        ScopedPen pen(dc, PS_SOLID, 1, colour);
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    }
    void Pixel(int x, int y, COLORREF colour) const { SetPixel(dc, x, y, colour); }
};

// The divisor of a gradient; the faces are defined from 11 pixels high, a lower button must not divide by zero.
int Steps(int n) {
    // Example: a ring 7 pixels high asks for Steps(0) and gets 1, so its only row, i = 0, divides
    // 0 by 1 and keeps the start colour.
    return std::max(n, 1);
}

// One corner pixel: its place counted from the left/top or from the right/bottom edge, and its colour in the
// normal, default, hot and pressed faces (kNone where a face leaves it). Tintable rows tint their colours.
struct CornerPixel {
    // With fromRight or fromBottom the place is w - dx or h - dy, so a distance of 1 is the last
    // column or row, while a distance of 1 from the left or top is the second one.
    bool fromRight;
    int dx;
    bool fromBottom;
    int dy;
    // Indexed by the XPButtonFace value, so the order must stay that of the enum's first four
    // members. The values are 0xBBGGRR: 0xA79579 has red 0x79 and blue 0xA7.
    COLORREF colour[4];
    bool tintable;
};

// clang-format off
constexpr CornerPixel kCorners[] = {
    {false, 1, false, 2, {0xA79579, 0xA79579, 0xA79579, 0xA79579}, false},
    {false, 2, false, 1, {0xA79579, 0xA79579, 0xA79579, 0xA79579}, false},
    {false, 2, false, 2, {0xA27D55, 0x854D27, 0xA19E8D, 0x8E6D46}, false},
    {false, 3, false, 2, {0xDDCFC0, kNone, kNone, 0xACA89D}, true},
    {false, 2, false, 3, {0xDCCEBF, kNone, kNone, 0xB1ABA0}, true},
    {true, 2, false, 2, {0xA8957A, 0xA8957A, 0xA8957A, 0xA8957A}, false},
    {true, 3, false, 1, {0x9F8766, 0x9F8766, 0x9F8766, 0x9F8766}, false},
    {true, 3, false, 2, {0xA27D55, 0x854D27, 0xA19E8D, 0x927049}, false},
    {true, 4, false, 2, {0xE8DFD5, kNone, kNone, 0xB7B7B1}, true},
    {true, 3, false, 3, {0xDBCEBF, kNone, kNone, 0xBDB5A9}, true},
    {true, 2, true, 3, {0xA28B6A, 0xA28B6A, 0xA28B6A, 0xA28B6A}, false},
    {true, 3, true, 3, {0x906E48, 0x854D27, 0x6F8483, 0x9B774F}, false},
    {true, 3, true, 2, {0xA38C6C, 0xA38C6C, 0xA38C6C, 0xA38C6C}, false},
    {true, 3, true, 4, {0xBDBDB6, kNone, kNone, 0xD2CEC4}, true},
    {true, 4, true, 3, {0xB6B7B1, kNone, kNone, 0xDAD3CA}, true},
    {false, 1, true, 3, {0x9F8665, 0x9F8665, 0x9F8665, 0x9F8665}, false},
    {false, 2, true, 3, {0x93714A, 0x854D27, 0x718684, 0x98754D}, false},
    {false, 2, true, 2, {0xAA987D, 0xAA987D, 0xAA987D, 0xAA987D}, false},
    {false, 2, true, 4, {0xCAC7BF, kNone, kNone, 0xC7C5BC}, true},
    {false, 3, true, 3, {0xB4AEA3, kNone, kNone, 0xCBC1B2}, true},
};
// clang-format on

// The ring of the default and hot faces: full lines at its top and bottom row, stubs at both ends between.
template <class Colour>
void Ring(const Painter& p, int w, int h, Colour colour) {
    // The loop runs i from 0 to h - 7, which is n, so the last row gets exactly the end colour. At
    // h = 21, n is 14 and the ring covers rows 3 to 17.
    int n = Steps(h - 7);
    for (int i = 0; i < h - 6; ++i) {
        int y = i + 3;
        COLORREF c = colour(i, n);
        if (i == 0 || i == n) {
            p.Line(2, y, w - 2, y, c);
        } else {
            // The stubs are two pixels wide, x = 2 and 3 on the left and w - 4 and w - 3 on the
            // right. RingFill paints from 4 to w - 5 and so never touches them.
            p.Line(2, y, 4, y, c);
            p.Line(w - 4, y, w - 2, y, c);
        }
    }
}

// Fills the hollow of the ring from row 4 to row h - 6, fading from (252, 252, 251) to (240, 240,
// 234). Row h - 5 is left to the single line that the default and hot faces draw there themselves.
void RingFill(const Painter& p, int w, int h) {
    int m = Steps(h - 10);
    for (int j = 0; j < h - 9; ++j)
        p.Line(4, j + 4, w - 4, j + 4, p.F(RGB(252 - 12 * j / m, 252 - 12 * j / m, 251 - 17 * j / m)));
}

// Paints the area inside the border. The gradients use integer arithmetic over a divisor equal to
// the last loop index, so they begin and end exactly on their two colours; a changed row count
// needs the same change in its divisor.
void FaceLines(const Painter& p, XPButtonFace face, int w, int h) {
    switch (face) {
        case XPButtonFace::Normal: {
            p.Line(4, h - 3, w - 4, h - 3, p.F(0xC5D0D6));
            p.Line(3, h - 4, w - 3, h - 4, p.F(0xD6DFE2));
            p.Line(2, h - 5, w - 4, h - 5, p.F(0xE6EBEC));
            // At h = 21, n is 13 and the rows run from 2 to 15, just above the three fixed lines
            // at 16, 17 and 18. The colour falls from (255, 255, 255) to (240, 240, 234).
            int n = Steps(h - 8);
            for (int i = 0; i < h - 7; ++i) {
                // The first two rows start further in, at x = 4 and 3, which leaves the rounded
                // top left corner to the corner pixels.
                int x = i == 0 ? 4 : (i == 1 ? 3 : 2);
                p.Line(x, i + 2, w - 4, i + 2, p.F(RGB(255 - 15 * i / n, 255 - 15 * i / n, 255 - 21 * i / n)));
            }
            // The two columns next to the right border have darker gradients of their own. This
            // one, at w - 4, covers rows 3 to h - 5; the horizontal lines above stop at w - 5 on
            // those rows to leave it free.
            for (int i = 0; i < h - 7; ++i)
                p.Pixel(w - 4, i + 3, p.F(RGB(254 - 21 * i / n, 254 - 23 * i / n, 253 - 29 * i / n)));
            // The outer column at w - 3 starts one row lower, at row 4, and also ends at h - 5,
            // hence its own smaller divisor.
            int m = Steps(h - 9);
            for (int i = 0; i < h - 8; ++i)
                p.Pixel(w - 3, i + 4, p.F(RGB(246 - 19 * i / m, 244 - 18 * i / m, 242 - 26 * i / m)));
            break;
        }
        case XPButtonFace::Default:
            p.Line(3, 2, w - 3, 2, p.F(0xFFE7CE));
            p.Line(3, h - 3, w - 3, h - 3, p.F(0xEE8269));
            // Must come before Ring, whose stubs then overwrite both ends of this row.
            p.Line(3, h - 5, w - 3, h - 5, p.F(0xE6EBEC));
            Ring(p, w, h, [&](int i, int n) { return p.F(RGB(188 - 51 * i / n, 212 - 39 * i / n, 246 - 18 * i / n)); });
            RingFill(p, w, h);
            break;
        case XPButtonFace::Hot:
            p.Line(3, 2, w - 3, 2, 0xCFF0FF);
            p.Line(3, h - 3, w - 3, h - 3, 0x0097E5);
            p.Line(3, h - 5, w - 3, h - 5, 0xE6EBEC);
            // The hot ring keeps its orange whatever the tint.
            Ring(p, w, h, [](int i, int n) { return RGB(253 - 5 * i / n, 216 - 38 * i / n, 137 - 89 * i / n); });
            RingFill(p, w, h);
            break;
        case XPButtonFace::Pressed: {
            p.Line(3, h - 3, w - 3, h - 3, p.F(0xEEF1F2));
            p.Line(3, h - 4, w - 3, h - 4, p.F(0xE3E9EA));
            p.Line(4, 2, w - 4, 2, p.F(0xC1CCD1));
            p.Line(3, 3, w - 3, 3, p.F(0xCFD8DC));
            int n = Steps(h - 9);
            // Each row is a line from x = 3 to w - 4 plus one pixel at either end in a slightly
            // different shade, so the pressed face has soft side edges. The rows run from 4 to h -
            // 5, between the two lines at the top and the two at the bottom.
            for (int i = 0; i < h - 8; ++i) {
                p.Line(3, i + 4, w - 3, i + 4, p.F(RGB(229 - 5 * i / n, 228 - 4 * i / n, 221 - 6 * i / n)));
                p.Pixel(2, i + 4, p.F(RGB(218 - 4 * i / n, 216 - 4 * i / n, 207 - 6 * i / n)));
                p.Pixel(w - 3, i + 4, p.F(RGB(230 - 4 * i / n, 230 - 4 * i / n, 225 - 7 * i / n)));
            }
            break;
        }
        // Nothing to draw: DrawXPButtonChrome sends this face to DrawDisabledChrome and returns
        // before it gets here.
        case XPButtonFace::Disabled:
            break;
    }
}

// The border lies one pixel inside the control, because the outermost rows and columns hold the
// shadow and light. Each side stops short of the corners, which are filled pixel by pixel.
void BorderLines(const Painter& p, int w, int h, COLORREF colour) {
    p.Line(3, 1, w - 3, 1, colour);
    p.Line(3, h - 2, w - 3, h - 2, colour);
    p.Line(1, 3, 1, h - 3, colour);
    p.Line(w - 2, 3, w - 2, h - 3, colour);
}

void DrawDisabledChrome(const Painter& p, int w, int h, const std::function<void(HDC)>& caption) {
    // This rectangle takes in the border's right column w - 2 and bottom row h - 2, so the border
    // has to be drawn after the fill.
    RECT inside{2, 2, w - 1, h - 1};
    FillSolid(p.dc, inside, 0xEAF4F5);
    BorderLines(p, w, h, 0xBAC7C9);
    // The caption goes before the corner pixels here too, so text that reaches a corner cannot
    // spoil the rounding.
    if (caption) caption(p.dc);
    struct Corner {
        POINT outer[2], diagonal, inner[2];
    };
    // Each corner holds two pixels that join the border lines, one on the diagonal and two that
    // soften the inside. The four entries mirror each other, clockwise from the top left.
    const Corner corners[] = {
        {{{1, 2}, {2, 1}}, {2, 2}, {{3, 2}, {2, 3}}},
        {{{w - 2, 2}, {w - 3, 1}}, {w - 3, 2}, {{w - 4, 2}, {w - 3, 3}}},
        {{{w - 2, h - 3}, {w - 3, h - 2}}, {w - 3, h - 3}, {{w - 4, h - 3}, {w - 3, h - 4}}},
        {{{1, h - 3}, {2, h - 2}}, {2, h - 3}, {{3, h - 3}, {2, h - 4}}},
    };
    for (const Corner& c : corners) {
        for (POINT o : c.outer) p.Pixel(o.x, o.y, 0xC7D5D8);
        p.Pixel(c.diagonal.x, c.diagonal.y, 0xCAD6D8);
        for (POINT i : c.inner) p.Pixel(i.x, i.y, 0xDEE9EA);
    }
}

}  // namespace

void DrawXPButtonChrome(HDC dc, XPButtonFace face, int w, int h, std::optional<COLORREF> tint,
                        const std::function<void(HDC)>& caption) {
    if (face == XPButtonFace::Disabled) {
        // The disabled face is never tinted.
        DrawDisabledChrome(Painter{dc, std::nullopt}, w, h, caption);
        return;
    }
    Painter p{dc, tint};
    // Has to be read before anything is drawn, while (0, 0) still shows the parent's background;
    // the shadow and light are shades of that colour.
    COLORREF parent = GetPixel(dc, 0, 0);
    int r = GetRValue(parent), g = GetGValue(parent), b = GetBValue(parent);
    // The channels stop at 0 and 254 instead of wrapping around. A parent of (236, 233, 216) gives
    // the shadow (224, 219, 201) and the light (250, 249, 245).
    COLORREF shadow = RGB(r < 13 ? 0 : r - 12, g < 15 ? 0 : g - 14, b < 16 ? 0 : b - 15);
    COLORREF light = RGB(std::min(r + 14, 254), std::min(g + 16, 254), std::min(b + 29, 254));
    // The shadow runs along the top and left, the light along the bottom and right. The pixels at
    // (0, 0) and (w - 1, h - 1) are in none of the four lines and keep the background.
    p.Line(1, 0, w - 2, 0, shadow);
    p.Line(0, 1, 0, h - 2, shadow);
    p.Line(2, h - 1, w - 1, h - 1, light);
    p.Line(w - 1, 2, w - 1, h - 1, light);
    BorderLines(p, w, h, controlpack::kButtonBorderColour);
    FaceLines(p, face, w, h);
    if (caption) caption(dc);
    // Disabled has the value 4 and would be past the end of the four colours; the early return
    // above keeps it out.
    int column = static_cast<int>(face);
    for (const CornerPixel& c : kCorners) {
        COLORREF colour = c.colour[column];
        if (colour == kNone) continue;
        p.Pixel(c.fromRight ? w - c.dx : c.dx, c.fromBottom ? h - c.dy : c.dy, c.tintable ? p.F(colour) : colour);
    }
    p.Pixel(1, 1, shadow);
    p.Pixel(w - 2, h - 2, light);
}

// ---- TXPButton ----

TXPButton::TXPButton(TComponent* owner)
    : TButton(owner), images_(this, [this](TObject* sender) { ImageListChange(sender); }) {}

TXPButton::~TXPButton() = default;

// A list that is being destroyed must be let go of here, or a later paint would use a dead
// pointer. The repaint follows only when Forget reports that the component was the bound list.
void TXPButton::Notification(TComponent* component, TOperation operation) {
    TButton::Notification(component, operation);
    if (operation == opRemove && images_.Forget(component)) Invalidate();
}

// When BeforeBase returns true the message is finished: neither the base nor AfterBase sees it.
// Otherwise AfterBase runs once the base has handled the message.
void TXPButton::WndProc(TMessage& message) {
    // A fast second click reaches the base as a second button-down.
    if (message.Msg == WM_LBUTTONDBLCLK) message.Msg = WM_LBUTTONDOWN;
    if (states_.BeforeBase(handle_, message, [this](HDC dc) { OnPaint(dc); })) return;
    TButton::WndProc(message);
    states_.AfterBase(*this, handle_, message, width_, height_);
}

// ---- painting ----

void TXPButton::OnPaint(HDC dc) {
    int w = width_, h = height_;
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap is made compatible with dc, not with memory: a new memory DC holds a monochrome
    // bitmap and would yield another one. An empty control gets no bitmap and takes the direct
    // path.
    HBITMAP bitmap = memory && w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        DrawFace(memory, true);
        // Comes after the face so that the focus rectangle lies on top of it. DrawFace has
        // therefore read states_.focused before this call updates it.
        CheckFocus(memory);
        BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    } else {
        DrawFace(dc, false);
        CheckFocus(dc);
    }
    if (memory) DeleteDC(memory);
}

void TXPButton::DrawFace(HDC dc, bool offScreen) {
    // With an image list, focus alone also selects the hot face, which stands in for the focus
    // rectangle that CheckFocus then omits. This holds only when composing off-screen.
    bool hot = states_.mouse.hover || (offScreen && images_.List() && states_.focused);
    if (!enabled_)
        DrawDisabled(dc);
    else if (states_.mouse.pressed)
        DrawPressed(dc);
    else if (hot)
        DrawHot(dc);
    else if (GetDefault())
        DrawDefault(dc);
    else
        DrawNormal(dc);
}

// Compares the button's real state with states_.focused and raises an event only on a difference.
// A pressed button counts as focused, and without a window handle the state is taken as 0.
void TXPButton::CheckFocus(HDC dc) {
    LRESULT state = handle_ ? SendMessageA(handle_, BM_GETSTATE, 0, 0) : 0;
    if (states_.mouse.pressed || (state & BST_FOCUS)) {
        if (!states_.focused) {
            // The flag is set before the handler runs, so a paint caused by the handler does not
            // raise OnEnter again.
            states_.focused = 1;
            if (OnEnter) OnEnter(this);
        }
        if (!images_.List()) {
            RECT r{3, 3, width_ - 3, height_ - 3};
            // DrawFocusRect works by XOR, so a second call on the same pixels would erase it; it
            // relies on the face having just been redrawn.
            DrawFocusRect(dc, &r);
        }
    } else if (states_.focused) {
        states_.focused = 0;
        if (OnExit) OnExit(this);
    }
}

void TXPButton::DrawDrawnFace(HDC dc, XPButtonFace face) {
    // Must come first: the chrome samples this background at (0, 0), and transparent parts of an
    // image let it show through.
    controlpack::FillParentBackground(handle_, dc, width_, height_);
    // The default face has no image of its own and shares the normal one.
    int index = face == XPButtonFace::Hot        ? imageHover_
                : face == XPButtonFace::Pressed  ? imageDown_
                : face == XPButtonFace::Disabled ? imageDisable_
                                                 : imageNormal_;
    // With a list the picture replaces the whole chrome, so the face colour has no effect.
    if (images_.List()) {
        DrawImage(dc, index);
        DrawCaption(dc);
        return;
    }
    std::optional<COLORREF> tint;
    // A TColor may name a system colour, which GDI cannot use directly, so it is resolved to a
    // plain RGB value at each paint.
    if (Tinted()) tint = ColorToRGB(faceColor_);
    DrawXPButtonChrome(dc, face, width_, height_, tint, [this](HDC d) { DrawCaption(d); });
}

void TXPButton::DrawNormal(HDC dc) {
    DrawDrawnFace(dc, XPButtonFace::Normal);
}
void TXPButton::DrawDefault(HDC dc) {
    DrawDrawnFace(dc, XPButtonFace::Default);
}
void TXPButton::DrawHot(HDC dc) {
    DrawDrawnFace(dc, XPButtonFace::Hot);
}
void TXPButton::DrawPressed(HDC dc) {
    DrawDrawnFace(dc, XPButtonFace::Pressed);
}
void TXPButton::DrawDisabled(HDC dc) {
    DrawDrawnFace(dc, XPButtonFace::Disabled);
}

void TXPButton::DrawImage(HDC dc, int index) {
    TCustomImageList* list = images_.List();
    if (!list) return;
    TCanvas canvas;
    // The canvas only borrows dc. The handle is taken away again below, before the canvas is
    // destroyed, as the DC belongs to the caller.
    canvas.SetHandle(dc);
    TBitmap bitmap;
    list->GetBitmap(index, &bitmap);
    bitmap.SetTransparent(true);
    // White pixels of the image are left out, so the parent background shows there.
    bitmap.SetTransparentColor(clWhite);
    canvas.Draw(0, 0, &bitmap);
    canvas.SetHandle(nullptr);
}

void TXPButton::DrawCaption(HDC dc) {
    RECT r{4, 4, width_ - 4, height_ - 4};
    // The margin is 4 pixels on each side, so a button 8 pixels wide or high has no room left;
    // then not even OnDrawCaption is called.
    if (r.left >= r.right || r.top >= r.bottom) return;
    // A handler replaces the standard text completely and receives the rectangle already inset.
    if (OnDrawCaption) {
        OnDrawCaption(this, dc, &r);
        return;
    }
    AnsiString caption = GetText();
    controlpack::DrawCaptionText(handle_, dc, caption.c_str(), r,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, enabled_, font_->GetColor());
}

// ---- properties ----

void TXPButton::SetImages(TCustomImageList* list) {
    if (images_.Set(list)) Invalidate();
}

void TXPButton::SetFaceColor(TColor colour) {
    faceColor_ = colour;
    Invalidate();
}

void TXPButton::SetImageNormal(int index) {
    // The index matters only while an image list is set; it serves both the normal and the default
    // face.
    imageNormal_ = index;
    controlpack::Repaint(handle_);
}
void TXPButton::SetImageHover(int index) {
    imageHover_ = index;
    controlpack::Repaint(handle_);
}
void TXPButton::SetImageDown(int index) {
    imageDown_ = index;
    controlpack::Repaint(handle_);
}
void TXPButton::SetImageDisable(int index) {
    imageDisable_ = index;
    controlpack::Repaint(handle_);
}
