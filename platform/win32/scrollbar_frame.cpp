// Window scroll bars: their look and geometry, their place in the non-client area (WS_VSCROLL / WS_HSCROLL),
// and tracking them with the left button: arrows and page clicks that repeat while held, and the thumb dragged
// with SB_THUMBTRACK, SB_THUMBPOSITION and SB_ENDSCROLL.
#include <QTimer>

#include <algorithm>

#include "win32/scrollbar_parts.h"
#include "win32/window_internal.h"
#include "win32/wingdi.h"

namespace {

// Converts a bar's range, page and position into pixels and back, and runs a single pointer track
// on top of that arithmetic. Painting, hit testing and dragging share VxScrollBarThumb, so the
// thumb that is drawn is the one that is clicked. A press enters through VxBeginScrollTrack, which
// fills gTrack; VxScrollTrackInput then feeds it pointer moves, and EndTrack tears it down on
// release or cancellation. While gTrack is set, LookOf overlays its state on the window's stored
// scroll state, which this code reads but changes only in its track field.
constexpr int kMinThumb = 8;
// The timer starts with the long delay and switches to the short one at its first tick, so a held
// arrow steps at once, again after 400 ms, then about every 50 ms.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatMs = 50;

int Along(const RECT& r, bool vertical) {
    return vertical ? r.bottom - r.top : r.right - r.left;
}
int Across(const RECT& r, bool vertical) {
    return vertical ? r.right - r.left : r.bottom - r.top;
}
// Arrows are square until the bar is too short for two of them, then each takes half: a bar 16
// across and 20 long gets arrows of 10 and no track.
int ArrowLength(const RECT& r, bool vertical) {
    return std::min(Across(r, vertical), Along(r, vertical) / 2);
}
// Whole positions the thumb can stand at beyond the first.
int Span(const VxScrollBarLook& look) {
    int range = look.max - look.min + 1;
    return range - std::max(look.page, 1);
}

}  // namespace

// Example: a vertical bar 16 by 200 has arrows of 16 and a track of 168. With range 0..99, page 10
// and pos 45, the thumb is 168 * 10 / 100 = 16 long and starts at 16 + 152 * 45 / 90 = 92, so
// first is 92 and last is 108.
void VxScrollBarThumb(const RECT& bar, bool vertical, const VxScrollBarLook& look, int& first, int& last) {
    first = last = 0;
    int arrow = ArrowLength(bar, vertical);
    int track = Along(bar, vertical) - 2 * arrow;
    int span = Span(look);
    // This return also guards the code below: span is a divisor, and the clamp of the thumb length
    // needs track to be at least kMinThumb.
    if (look.disabled || span <= 0 || track < kMinThumb) return;
    int range = look.max - look.min + 1;
    // Without a page there is no proportion to show, so the thumb is as long as the bar is wide.
    // The 64-bit product keeps large pages from overflowing.
    int thumb =
        look.page > 0 ? static_cast<int>(static_cast<int64_t>(track) * look.page / range) : Across(bar, vertical);
    thumb = std::clamp(thumb, kMinThumb, track);
    int pos = std::clamp(look.pos, look.min, look.min + span);
    first = arrow + static_cast<int>(static_cast<int64_t>(track - thumb) * (pos - look.min) / span);
    last = first + thumb;
}

// Works from the ends inward with half-open extents, so last already belongs to the page area
// after the thumb. When there is no thumb the track answers kScrollNone, while the arrows still
// answer.
int VxScrollBarHit(const RECT& bar, bool vertical, const VxScrollBarLook& look, POINT p) {
    if (!PtInRect(&bar, p)) return kScrollNone;
    int v = vertical ? p.y - bar.top : p.x - bar.left;
    int arrow = ArrowLength(bar, vertical);
    if (v < arrow) return kScrollLineUp;
    if (v >= Along(bar, vertical) - arrow) return kScrollLineDown;
    int first, last;
    VxScrollBarThumb(bar, vertical, look, first, last);
    if (first == last) return kScrollNone;
    if (v < first) return kScrollPageUp;
    if (v >= last) return kScrollPageDown;
    return kScrollThumb;
}

// The inverse of VxScrollBarThumb. Only the thumb's length is taken from look, not its place, so
// look.pos matters only as the answer when the thumb has no room to move.
int VxScrollBarPosAt(const RECT& bar, bool vertical, const VxScrollBarLook& look, int thumbStart) {
    int first, last;
    VxScrollBarThumb(bar, vertical, look, first, last);
    int arrow = ArrowLength(bar, vertical);
    int room = Along(bar, vertical) - 2 * arrow - (last - first);
    int span = Span(look);
    if (room <= 0 || span <= 0) return look.pos;
    int64_t moved = static_cast<int64_t>(thumbStart - arrow) * span;
    // Adding half of room rounds to the nearest position. In a bar with room 152, span 90 and
    // arrows of 16, a start of 93 gives (77 * 90 + 76) / 152 = 46. A start dragged past either end
    // is brought back by the clamp.
    int pos = look.min + static_cast<int>((moved + room / 2) / room);
    return std::clamp(pos, look.min, look.min + span);
}

namespace {

// For a horizontal bar, up means the left arrow. A pressed button swaps its raised edge for a flat
// frame and moves the triangle one pixel right and down.
void DrawArrow(HDC dc, RECT r, bool vertical, bool up, bool enabled, bool pressed) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
    int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    // h is the triangle's height and half its base; a 17-pixel button gives (17 - 5) / 4 = 3, and
    // tiny buttons still get 2.
    int h = std::max(2, (std::min(r.right - r.left, r.bottom - r.top) - 5) / 4);
    POINT pts[3];
    if (vertical) {
        int tip = up ? cy - h / 2 - 1 : cy + h / 2 + 1, base = up ? tip + h : tip - h;
        pts[0] = POINT{cx, tip};
        pts[1] = POINT{cx - h, base};
        pts[2] = POINT{cx + h, base};
    } else {
        int tip = up ? cx - h / 2 - 1 : cx + h / 2 + 1, base = up ? tip + h : tip - h;
        pts[0] = POINT{tip, cy};
        pts[1] = POINT{base, cy - h};
        pts[2] = POINT{base, cy + h};
    }
    COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HBRUSH brush = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, pts, 3);
    // The old objects go back into the DC first, because a brush or pen must not be deleted while
    // it is selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

}  // namespace

void VxPaintScrollBar(HDC dc, const RECT& bar, bool vertical, const VxScrollBarLook& look) {
    int arrow = ArrowLength(bar, vertical);
    int len = Along(bar, vertical);
    // Maps an extent along the bar to a rectangle, so the rest of the painting needs no separate
    // vertical and horizontal cases.
    auto part = [&](int from, int to) {
        return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                        : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
    };
    int first, last;
    VxScrollBarThumb(bar, vertical, look, first, last);
    bool enabled = !look.disabled && Span(look) > 0;
    RECT track = part(arrow, len - arrow);
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    // Without a thumb first is 0, which is never beyond the arrow, so no page area is darkened;
    // the mirrored case below needs its explicit last > first.
    if (look.pressed == kScrollPageUp && first > arrow) {
        RECT held = part(arrow, first);
        FillRect(dc, &held, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (look.pressed == kScrollPageDown && last < len - arrow && last > first) {
        RECT held = part(last, len - arrow);
        FillRect(dc, &held, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    DrawArrow(dc, part(0, arrow), vertical, true, enabled, look.pressed == kScrollLineUp);
    DrawArrow(dc, part(len - arrow, len), vertical, false, enabled, look.pressed == kScrollLineDown);
    if (last > first) {
        RECT thumb = part(first, last);
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

// ---- the window's own bars ----

namespace {

bool BarShown(const WindowData& w, int bar) {
    return (w.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The bar's rectangle in window coordinates (beside and below the client area); empty when it is not shown.
RECT BarRect(const WindowData& w, int bar) {
    if (!BarShown(w, bar)) return RECT{0, 0, 0, 0};
    if (bar == SB_VERT)
        return RECT{w.client.right, w.client.top, w.client.right + GetSystemMetrics(SM_CXVSCROLL), w.client.bottom};
    return RECT{w.client.left, w.client.bottom, w.client.right, w.client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

// State of one press, from button down to EndTrack. trackPos is where the drag has put the thumb,
// kept apart from the window's own pos, which the scroll handler may or may not update.
struct Track {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    int part = kScrollNone;
    int grab = 0;  // pointer offset from the thumb's leading edge
    int trackPos = 0;
    POINT pointer{};  // window coordinates
    QTimer* timer = nullptr;
};
Track* gTrack = nullptr;

// During a drag the thumb is placed at trackPos, so it follows the pointer even if the window
// ignores SB_THUMBTRACK. A part counts as pressed only while the pointer is over it, so a held
// arrow pops up when the pointer slides off.
VxScrollBarLook LookOf(const WindowData& w, int bar) {
    const auto& s = w.scroll[bar];
    VxScrollBarLook look{s.min, s.max, s.page, s.pos, s.disabled, kScrollNone};
    if (gTrack && gTrack->hwnd == w.hwnd && gTrack->bar == bar) {
        if (gTrack->part == kScrollThumb) look.pos = gTrack->trackPos;
        if (VxScrollBarHit(BarRect(w, bar), bar == SB_VERT, look, gTrack->pointer) == gTrack->part)
            look.pressed = gTrack->part;
    }
    return look;
}

POINT WindowPoint(HWND hwnd, POINT screen) {
    POINT o = VxWindowOriginOnScreen(hwnd);
    return POINT{screen.x - o.x, screen.y - o.y};
}

// The message carries only 16 bits of position: 70000 arrives as 4464. Handlers with larger ranges
// read the full value through GetScrollInfo with SIF_TRACKPOS, so callers store track before
// sending. The send is synchronous, and the handler may destroy the window or end the track.
void SendScroll(HWND hwnd, int bar, int code, int pos) {
    SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// One step of an arrow or page part, when the pointer still holds it (a page step also stops at the thumb).
void Step() {
    auto w = VxFindWindowData(gTrack->hwnd);
    if (!w) return;
    int bar = gTrack->bar;
    VxScrollBarLook look = LookOf(*w, bar);
    // Sliding off the part pauses the stepping without ending the track; it resumes when the
    // pointer returns.
    if (VxScrollBarHit(BarRect(*w, bar), bar == SB_VERT, look, gTrack->pointer) != gTrack->part) return;
    // Indexed by VxScrollPart, so its order must match that enum; the zeros stand at kScrollNone
    // and kScrollThumb, which do not step.
    static const int kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
    SendScroll(gTrack->hwnd, bar, kCodes[gTrack->part], 0);
}

void EndTrack() {
    Track* t = gTrack;
    if (!t) return;
    // Cleared before any message goes out, so a nested call, for example from a handler reacting
    // to lost capture, finds no track and returns. It also makes the final repaint show the stored
    // pos and no pressed part.
    gTrack = nullptr;
    delete t->timer;
    if (IsWindow(t->hwnd)) {
        if (t->part == kScrollThumb) {
            if (auto w = VxFindWindowData(t->hwnd)) w->scroll[t->bar].track = t->trackPos;
            SendScroll(t->hwnd, t->bar, SB_THUMBPOSITION, t->trackPos);
        }
        // Checked again because the SB_THUMBPOSITION handler may have destroyed the window.
        if (IsWindow(t->hwnd)) SendScroll(t->hwnd, t->bar, SB_ENDSCROLL, 0);
        if (GetCapture() == t->hwnd) ReleaseCapture();
        VxPaintWindowScrollBars(t->hwnd);
    }
    delete t;
}

}  // namespace

void VxScrollBarsNcCalc(const WindowData& w, RECT& r) {
    // The max keeps a window narrower than its bar from getting an inverted client rectangle; the
    // width becomes zero instead.
    if (w.style & WS_VSCROLL) r.right = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
    if (w.style & WS_HSCROLL) r.bottom = std::max(r.top, r.bottom - GetSystemMetrics(SM_CYHSCROLL));
}

// A hidden bar has an empty rectangle and cannot be hit. The corner between two bars belongs to
// neither and gives 0.
int VxScrollBarsHitTest(const WindowData& w, POINT windowPoint) {
    for (int bar : {SB_VERT, SB_HORZ}) {
        RECT r = BarRect(w, bar);
        if (PtInRect(&r, windowPoint)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
    return 0;
}

void VxPaintWindowScrollBars(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL)) || !w->redraw) return;
    HDC dc = GetWindowDC(hwnd);
    for (int bar : {SB_VERT, SB_HORZ}) {
        RECT r = BarRect(*w, bar);
        if (r.right > r.left && r.bottom > r.top) VxPaintScrollBar(dc, r, bar == SB_VERT, LookOf(*w, bar));
    }
    // Each bar is only as long as the client area, so with both shown a square is left over that
    // neither paints.
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        RECT corner{w->client.right, w->client.bottom, w->client.right + GetSystemMetrics(SM_CXVSCROLL),
                    w->client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(hwnd, dc);
}

// Does nothing while another track runs, on a disabled bar, or where no part is hit, such as a
// track without a thumb.
void VxBeginScrollTrack(HWND hwnd, int hit, POINT screen) {
    auto w = VxFindWindowData(hwnd);
    if (!w || gTrack) return;
    int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    if (w->scroll[bar].disabled) return;
    POINT p = WindowPoint(hwnd, screen);
    RECT r = BarRect(*w, bar);
    VxScrollBarLook look = LookOf(*w, bar);
    int part = VxScrollBarHit(r, bar == SB_VERT, look, p);
    if (part == kScrollNone) return;
    gTrack = new Track;
    gTrack->hwnd = hwnd;
    gTrack->bar = bar;
    gTrack->part = part;
    gTrack->pointer = p;
    gTrack->trackPos = w->scroll[bar].pos;
    // Capture keeps moves and the release coming to this window after the pointer leaves the bar.
    SetCapture(hwnd);
    if (part == kScrollThumb) {
        int first, last;
        VxScrollBarThumb(r, bar == SB_VERT, look, first, last);
        // Keeps the thumb from jumping to the pointer: pressing at 100 on a thumb that starts at
        // 92 gives a grab of 8, and moving to 110 puts the start at 102.
        gTrack->grab = (bar == SB_VERT ? p.y - r.top : p.x - r.left) - first;
        w->scroll[bar].track = gTrack->trackPos;
    } else {
        // Held arrows and page areas repeat: a pause, then steady steps.
        gTrack->timer = new QTimer;
        gTrack->timer->setInterval(kRepeatDelayMs);
        QObject::connect(gTrack->timer, &QTimer::timeout, [] {
            if (!gTrack) return;
            gTrack->timer->setInterval(kRepeatMs);
            if (!IsWindow(gTrack->hwnd)) return EndTrack();
            Step();
        });
        gTrack->timer->start();
        Step();
    }
    VxPaintWindowScrollBars(hwnd);
}

// Returns true whenever a track was running, even for messages it does nothing with, and false
// when there was none.
bool VxScrollTrackInput(UINT msg, POINT screen) {
    if (!gTrack) return false;
    if (!IsWindow(gTrack->hwnd)) {
        EndTrack();
        return true;
    }
    HWND hwnd = gTrack->hwnd;
    // Stored for every message, because the repeat timer's Step tests this point and not the live
    // pointer.
    gTrack->pointer = WindowPoint(hwnd, screen);
    if (msg == WM_LBUTTONUP) {
        EndTrack();
        return true;
    }
    if (msg != WM_MOUSEMOVE) return true;
    auto w = VxFindWindowData(hwnd);
    if (gTrack->part == kScrollThumb && w) {
        int bar = gTrack->bar;
        RECT r = BarRect(*w, bar);
        const auto& s = w->scroll[bar];
        VxScrollBarLook look{s.min, s.max, s.page, s.pos, false, kScrollNone};
        int along = bar == SB_VERT ? gTrack->pointer.y - r.top : gTrack->pointer.x - r.left;
        int pos = VxScrollBarPosAt(r, bar == SB_VERT, look, along - gTrack->grab);
        // Several pixels can map to one position, so the window hears only real changes.
        if (pos != gTrack->trackPos) {
            gTrack->trackPos = pos;
            w->scroll[bar].track = pos;
            SendScroll(hwnd, bar, SB_THUMBTRACK, pos);
        }
    }
    // Repaints on each move, so a held arrow or page area is redrawn as the pointer leaves or
    // re-enters it.
    VxPaintWindowScrollBars(hwnd);
    return true;
}

// A null hwnd ends whichever track is running. Ending this way sends the same closing messages as
// a button release, including SB_THUMBPOSITION for a drag.
void VxEndScrollTrack(HWND hwnd) {
    if (gTrack && (!hwnd || gTrack->hwnd == hwnd)) EndTrack();
}

bool VxScrollTracking(HWND hwnd) {
    return gTrack && gTrack->hwnd == hwnd;
}
