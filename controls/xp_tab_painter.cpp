// The XP look of the page and tab controls.
#include "controls/xp_tab_painter.h"

#include "controls/scoped_gdi.h"
#include "controls/control_pack.h"
#include "vcl/tabs.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Paints a tab control in layers: the strip in the parent's colour, the frame with its shadow and
// white page, the inactive tabs, and last the active tab, which overlaps its neighbours. Shadow
// and corner colours come from MixColour, so they blend into whatever colour the parent has, while
// the straight tab edges use fixed colours. The DC's pen, font, text colour and background mode
// are saved on the way and put back at the end, before the last pens made here are deleted.
constexpr COLORREF kShadowTarget = RGB(145, 155, 156);
constexpr COLORREF kTabBorderTarget = RGB(145, 167, 180);
constexpr COLORREF kOrangeTarget = RGB(230, 139, 44);
constexpr COLORREF kFrame = 0x9C9B91;
constexpr COLORREF kBorderPen = 0xB4A791;
constexpr COLORREF kOrangePen = 0x2C8BE6;
constexpr COLORREF kLightPen = 0x3CC7FF;
constexpr COLORREF kInactiveTabFill = 0xEBEBEB;
constexpr COLORREF kTabCaption = 0x656565;
constexpr COLORREF kNormalCorner = 0xE3E9EC;
constexpr COLORREF kHotCorner = 0xF9B938;

void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    RECT rect{l, t, r, b};
    FillSolid(dc, rect, colour);
}

// LineTo leaves out its end pixel, so callers pass one step beyond the last pixel they want: from
// 0 to w covers columns 0 to w - 1.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The rounded corners of a tab's top edge: the outer pixel takes the parent, then two shades and a light pixel
// inward, mirrored at both ends (l and r are the two edge columns, t the top row).
void Corners(HDC dc, int l, int r, int t, COLORREF parent, COLORREF c1, COLORREF c2, COLORREF light) {
    // With l = 0 and t = 0 the left corner gets parent at (0,0), c1 at (1,0) and (0,1), c2 on the
    // next diagonal and light at (2,1) and (1,2).
    SetPixelV(dc, l, t, parent);
    SetPixelV(dc, r, t, parent);
    for (POINT p : {POINT{l + 1, t}, POINT{l, t + 1}, POINT{r - 1, t}, POINT{r, t + 1}}) SetPixelV(dc, p.x, p.y, c1);
    for (POINT p :
         {POINT{l + 2, t}, POINT{l + 1, t + 1}, POINT{l, t + 2}, POINT{r - 2, t}, POINT{r - 1, t + 1}, POINT{r, t + 2}})
        SetPixelV(dc, p.x, p.y, c2);
    for (POINT p : {POINT{l + 2, t + 1}, POINT{l + 1, t + 2}, POINT{r - 2, t + 1}, POINT{r - 1, t + 2}})
        SetPixelV(dc, p.x, p.y, light);
}

}  // namespace

// Integer division drops the fraction, and the two branches use the ratio differently. With target
// 145 and 2/3, a value of 100 gives 100 + 90/3 = 130, while 235 gives 145 + 180/3 = 205. den must
// not be 0, and num between 0 and den keeps the result between value and target.
int MixChannel(int value, int target, int num, int den) {
    return value <= target ? value + ((target - value) * num) / den : target + ((value - target) * num) / den;
}

COLORREF MixColour(COLORREF parent, COLORREF target, int num, int den) {
    return RGB(MixChannel(GetRValue(parent), GetRValue(target), num, den),
               MixChannel(GetGValue(parent), GetGValue(target), num, den),
               MixChannel(GetBValue(parent), GetBValue(target), num, den));
}

void PaintXPTabs(TCustomTabControl& control, HDC dc, XPTabLook look) {
    const int w = control.Width, h = control.Height;
    TWinControl* parent = control.Parent;
    const COLORREF p = ColorToRGB(parent ? parent->Color : clBtnFace);
    TStrings* tabs = control.Tabs;
    const int count = tabs->GetCount();
    if (count == 0) {
        Fill(dc, 0, 0, w, h, p);
        return;
    }
    // The strip's bottom: tab 0's, or the first tab shown when the strip is scrolled.
    int b0 = 0;
    for (int i = 0; i < count && b0 == 0; ++i) b0 = control.TabRect(i).bottom;
    Fill(dc, 0, 0, w, b0, p);
    {
        // Two columns at the right and two rows at the bottom stay free for the shadow lines.
        RECT frame{0, b0, w - 2, h - 2};
        FrameSolid(dc, frame, kFrame);
    }
    HPEN outerShadow = CreatePen(PS_SOLID, 1, MixColour(p, kShadowTarget, 17, 20));
    HPEN innerShadow = CreatePen(PS_SOLID, 1, MixColour(p, kShadowTarget, 2, 3));
    HGDIOBJ oldPen = SelectObject(dc, outerShadow);
    Line(dc, w - 1, b0, w - 1, h);
    Line(dc, 0, h - 1, w, h - 1);
    SelectObject(dc, innerShadow);
    Line(dc, w - 2, b0, w - 2, h - 1);
    Line(dc, 0, h - 2, w - 1, h - 2);
    Fill(dc, 1, b0 + 1, w - 3, h - 3, 0xFFFFFF);

    HPEN borderPen = CreatePen(PS_SOLID, 1, kBorderPen);
    HPEN orangePen = CreatePen(PS_SOLID, 1, kOrangePen);
    HPEN lightPen = CreatePen(PS_SOLID, 1, kLightPen);
    HWND hwnd = control.Handle;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    // WM_GETFONT returns null when the control uses the system font; the DC then keeps its own
    // font and there is nothing to restore.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    const bool enabled = control.Enabled;
    const COLORREF fontColour = enabled ? ColorToRGB(control.Font->Color) : controlpack::kDisabledCaptionColour;
    COLORREF oldColour = SetTextColor(dc, fontColour);
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(hwnd, &pointer);

    const int active = control.TabIndex;
    for (int i = 0; i < count; ++i) {
        // Left for last, because its enlarged shape has to cover the edges of the tabs beside it.
        if (i == active) continue;
        TRect r = control.TabRect(i);
        if (r.right <= r.left) continue;  // scrolled out of the strip
        const int L = r.left, T = r.top, R = r.right, Bt = r.bottom;
        Fill(dc, L + 1, T + 2, R - 2, Bt, look == XPTabLook::Page ? 0xFFFFFF : kInactiveTabFill);
        const bool hot = pointer.x >= L && pointer.x < R && pointer.y >= T && pointer.y < Bt;
        SelectObject(dc, borderPen);
        // One path up the left side, along the top and down the right: LineTo continues from the
        // current position, which a change of pen leaves alone, so only the top turns orange on a
        // hot tab.
        MoveToEx(dc, L, Bt - 1, nullptr);
        LineTo(dc, L, T + 1);
        if (hot) SelectObject(dc, orangePen);
        LineTo(dc, R - 2, T + 1);
        SelectObject(dc, borderPen);
        LineTo(dc, R - 2, Bt);
        if (hot) {
            SelectObject(dc, lightPen);
            Line(dc, L + 2, T + 3, R - 3, T + 3);
            Line(dc, L + 3, T + 2, R - 4, T + 2);
            // Must follow the edge lines, since it overwrites their ends to round them.
            Corners(dc, L, R - 2, T + 1, p, MixColour(p, kOrangeTarget, 2, 3), MixColour(p, kOrangeTarget, 1, 3),
                    kHotCorner);
        } else {
            Corners(dc, L, R - 2, T + 1, p, MixColour(p, kTabBorderTarget, 2, 3), MixColour(p, kTabBorderTarget, 1, 3),
                    kNormalCorner);
        }
        AnsiString caption = tabs->Get(i);
        if (look == XPTabLook::Page) {
            SetTextColor(dc, fontColour);
            TextOutA(dc, L + 5, T + 4, caption.c_str(), caption.Length());
        } else {
            SetTextColor(dc, enabled ? kTabCaption : controlpack::kDisabledCaptionColour);
            RECT box{L, T, R, Bt};
            DrawTextA(dc, caption.c_str(), caption.Length(), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // A pen still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(borderPen);

    // No active tab (TabIndex -1, or one scrolled away): nothing to raise and no caption to read.
    TRect activeRect = active >= 0 && active < count ? control.TabRect(active) : TRect();
    if (activeRect.right > activeRect.left) {
        // Grown by two pixels to the left and one upward: a tab at 50,2,100,20 is drawn from 48,1,
        // with its right edge in column 100.
        const int aL = activeRect.left - 2, aT = activeRect.top - 1, aR = activeRect.right, aB = activeRect.bottom;
        // Reaches one row below the tab, which wipes the frame's top line there when aB equals b0
        // and joins the tab to the white page.
        Fill(dc, aL + 1, aT + 3, aR, aB + 1, 0xFFFFFF);
        HPEN framePen = CreatePen(PS_SOLID, 1, kFrame);
        SelectObject(dc, framePen);
        Line(dc, aL, aB - 1, aL, aT + 2);
        Line(dc, aR, aT + 3, aR, aB);
        SelectObject(dc, lightPen);
        Line(dc, aL + 2, aT + 2, aR - 1, aT + 2);
        Line(dc, aL + 3, aT + 1, aR - 2, aT + 1);
        SelectObject(dc, orangePen);
        Line(dc, aL + 3, aT, aR - 2, aT);
        SelectObject(dc, oldPen);
        DeleteObject(framePen);
        Corners(dc, aL, aR, aT, p, MixColour(p, kOrangeTarget, 2, 3), MixColour(p, kOrangeTarget, 1, 3), kHotCorner);
        AnsiString caption = tabs->Get(active);
        SetTextColor(dc, fontColour);
        if (look == XPTabLook::Page) {
            TextOutA(dc, aL + 5, aT + 3, caption.c_str(), caption.Length());
        } else {
            RECT box{aL, aT, aR, aB};
            DrawTextA(dc, caption.c_str(), caption.Length(), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(outerShadow);
    DeleteObject(innerShadow);
    DeleteObject(orangePen);
    DeleteObject(lightPen);
}
