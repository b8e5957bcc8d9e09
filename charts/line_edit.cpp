// Hit testing and mouse editing of drawn objects: placing anchors click by click, picking an anchor or the whole
// object up with one click and dropping it with the next.
#include <cmath>
#include <cstdlib>

#include "charts/line_object.h"
#include "charts/line_pixels.h"
#include "charts/line_text_dialog.h"
#include "charts/line_tool_host.h"
#include "formula/chart_geometry.h"

namespace {

POINT Pt(const LinePoint& p) {
    return POINT{p.x, p.y};
}

// Works in screen pixels, so the anchors or derived points passed in must already be converted for
// the current view.
bool Near(POINT p, const LinePoint& a, const LinePoint& b) {
    return IsPointNearSegment(p, Pt(a), Pt(b));
}

// The kinds whose last anchor follows the line from the previous anchor through the mouse.
bool PlacedOnLine(uint16_t kind) {
    return kind == LTK_DDLINE || kind == LTK_DOT_DOT || kind == LTK_PLINE || kind == LTK_GUNSLINE || kind == LTK_SRLINE;
}

// A range test, so it depends on the order of the kind constants: a new kind placed between
// LTK_TEXT and LTK_BOTTOMRIGHTARROW would also move as a whole.
bool MovesWhole(uint16_t kind) {
    return kind >= LTK_TEXT && kind <= LTK_BOTTOMRIGHTARROW;
}

// The sine's row at column x, as it is drawn.
int32_t SineRow(const LinePoint& a0, const LinePoint& a1, int32_t x) {
    const double amplitude = static_cast<double>(a1.y) - a0.y;
    const double quarter = 2.0 * (static_cast<double>(a1.x) - a0.x);
    return LinePixel(a0.y + LinePixel(std::sin((static_cast<double>(x) - a0.x) * 3.14159 / quarter) * amplitude));
}

}  // namespace

bool TLine::HitSine(POINT p) const {
    const LinePoint &a0 = anchors[0], &a1 = anchors[1];
    const int64_t a = static_cast<int64_t>(a1.y) - a0.y;
    // The wave never leaves the band of one amplitude above and below the first anchor, so points
    // outside it are rejected early. The differences are taken in 64 bits because two 32-bit
    // coordinates can lie further apart than 32 bits hold.
    if (std::llabs(static_cast<int64_t>(p.y) - a0.y) > std::llabs(a)) return false;
    // With both anchors in one column the wave has no width, so it is tested as an upright segment
    // spanning one amplitude either way.
    if (a0.x == a1.x) {
        LinePoint top = a0, bottom = a0;
        top.y = LinePixel(static_cast<double>(a0.y) + std::llabs(a));
        bottom.y = LinePixel(static_cast<double>(a0.y) - std::llabs(a));
        return Near(p, top, bottom);
    }
    // Where the wave is steep, the rows of neighbouring columns can be far apart, so the point is
    // tested against the segments joining three adjacent samples and not only against the sample
    // in its own column.
    LinePoint cm, c, cp;
    cm.x = p.x - 1, cm.y = SineRow(a0, a1, p.x - 1);
    c.x = p.x, c.y = SineRow(a0, a1, p.x);
    cp.x = p.x + 1, cp.y = SineRow(a0, a1, p.x + 1);
    return Near(p, cp, cm) || IsPointNear(p.x, p.y, c.x, c.y) || Near(p, c, cp) || Near(p, c, cm);
}

// Treats the shape as part of an ellipse whose radii are the anchors' distances in x and y. The
// centre takes its column from one anchor and its row from the other, depending on the direction
// of the drag. From (0,0) to (30,20) the centre is (30,0) with radii 30 and 20, so at column 30
// the curve is at row 20 and a point at (30,18) hits, being less than 4 pixels away.
bool TLine::HitArc(POINT p) const {
    const LinePoint &a0 = anchors[0], &a1 = anchors[1];
    const double x0 = a0.x, y0 = a0.y, x1 = a1.x, y1 = a1.y, px = p.x, py = p.y;
    const double rx = std::fabs(x1 - x0), ry = std::fabs(y1 - y0);
    const bool right = x0 < x1, below = y0 < y1;
    // Centre and divisor of the drawing case.
    const bool onFirstRow = right == below;
    const double cx = onFirstRow ? x1 : x0, cy = onFirstRow ? y0 : y1;
    const double divisor = onFirstRow ? rx : ry;
    // Only the radius chosen for this case is checked here; the other may still be zero, which is
    // why both square roots below have their own zero test.
    if (divisor == 0 || std::fabs(px - cx) > rx || std::fabs(py - cy) > ry) return false;
    // ey is the ellipse's half height at the mouse column and ex its half width at the mouse row.
    // Both are needed, since a row distance is a poor measure where the curve is steep and a
    // column distance where it is flat.
    const double ey =
        rx == 0 ? 0 : std::trunc(std::sqrt(std::max(0.0, ry * ry * (rx * rx - (px - cx) * (px - cx)) / (rx * rx))));
    const double ex =
        ry == 0 ? 0 : std::trunc(std::sqrt(std::max(0.0, rx * rx * (ry * ry - (py - cy) * (py - cy)) / (ry * ry))));
    if (right && below)
        return std::fabs((py - cy) - ey) < 4 || std::fabs(cx + ex - px) < 4 || std::fabs(cx - ex - px) < 4;
    if (right) return std::fabs((px - cx) - ex) < 4 || std::fabs(cy + ey - py) < 4 || std::fabs(cy - ey - py) < 4;
    if (below) return std::fabs((px - cx) + ex) < 4 || std::fabs(cy + ey - py) < 4 || std::fabs(cy - ey - py) < 4;
    return std::fabs((py - cy) + ey) < 4 || std::fabs(cx + ex - px) < 4 || std::fabs(cx - ex - px) < 4;
}

// Reads the derived points as they stand, so CalcDerived has to have run since the anchors last
// changed. The result is used only as true or false; HitTest turns it into LINE_HIT_BODY.
int TLine::HitBody(POINT p) const {
    const LinePoint* d = derived;
    const RECT& r = context.plotRect;
    const LinePoint& a = anchors[0];
    switch (toolKind) {
        case LTK_DDLINE:
        case LTK_DOT_DOT:
            return Near(p, d[0], d[1]);
        case LTK_PLINE:
        case LTK_LRZONE:
            return Near(p, d[4], d[5]) || Near(p, d[0], d[1]) || Near(p, d[2], d[3]);
        case LTK_SINLINE:
            return HitSine(p);
        case LTK_GOLDLINE:
        case LTK_PERLINE:
        case LTK_COMPLEXPERLINE:
            // The points are taken as separate segments in pairs, 0-1, 2-3 and so on; the loop
            // bound leaves out an unpaired last point.
            for (int k = 0; k + 1 < derivedCount; k += 2)
                if (Near(p, d[k], d[k + 1])) return true;
            return false;
        case LTK_ARCLINE:
            return HitArc(p);
        case LTK_RECTANGLE:
            return Near(p, d[0], d[1]) || Near(p, d[1], d[2]) || Near(p, d[2], d[3]) || Near(p, d[0], d[3]);
        case LTK_GUNSLINE:
        case LTK_SRLINE:
            // Each segment shares the first derived point and fans out to one of the others.
            for (int i = 1; i < derivedCount; ++i)
                if (Near(p, d[0], d[i])) return true;
            return false;
        case LTK_FABCYCLELINE:
        case LTK_CYCLELINE:
            for (int32_t x : CycleColumns()) {
                LinePoint top, bottom;
                top.x = bottom.x = x, top.y = r.top, bottom.y = r.bottom;
                if (Near(p, top, bottom)) return true;
            }
            return false;
        case LTK_LRCHANNEL:
            return Near(p, d[4], d[7]) || Near(p, d[0], d[6]) || Near(p, d[2], d[8]);
        case LTK_HORIZONTAL:
            return std::abs(p.y - a.y) <= 2 && p.x != a.x && p.x >= r.left && p.x <= r.right;
        case LTK_VERTICAL:
            return std::abs(p.x - a.x) <= 2 && p.y != a.y && p.y >= r.top && p.y <= r.bottom;
        case LTK_BISECTORUP: {
            LinePoint far = a;
            // The ray is tested as a long 45 degree segment to the right. Rows grow downwards on
            // the screen, so subtracting from y makes it rise.
            far.x = a.x + 10000, far.y = a.y - 10000;
            return Near(p, a, far);
        }
        case LTK_BISECTORDOWN: {
            LinePoint far = a;
            far.x = a.x + 10000, far.y = a.y + 10000;
            return Near(p, a, far);
        }
        default:
            return false;
    }
}

// Answers -1 for a miss, an anchor's index, or LINE_HIT_BODY. MouseDown reads the same values from
// current when it picks an object up, so the two must agree on them.
int TLine::HitTest(const POINT* point) {
    if (state == LINE_DRAWING || anchorCount == 0 || !point) return -1;
    const POINT p = *point;
    const int32_t x = anchors[0].x, y = anchors[0].y;
    // The box is relative to the first anchor and leaves out its right and bottom edges. An up
    // arrow anchored at (100,50) takes columns 96 to 103 and rows 41 to 52. A hit answers 0, so
    // text and arrows are picked up through their first anchor.
    auto box = [&](int32_t l, int32_t r, int32_t t, int32_t b) {
        return p.x >= x + l && p.x < x + r && p.y >= y + t && p.y < y + b ? 0 : -1;
    };
    switch (toolKind) {
        case LTK_TEXT:
            return box(0, textSize.cx, 0, textSize.cy);
        case LTK_UPARROW:
            return box(-4, 4, -9, 3);
        case LTK_DOWNARROW:
            return box(-4, 4, -3, 9);
        case LTK_TOPLEFTARROW:
            return box(-6, 4, -6, 4);
        case LTK_TOPRIGHTARROW:
            return box(-4, 6, -6, 4);
        case LTK_BOTTOMLEFTARROW:
            return box(-6, 4, -4, 6);
        case LTK_BOTTOMRIGHTARROW:
            return box(-4, 6, -4, 6);
        default:
            break;
    }
    // Anchors come before the body, because a body line runs through or close to them and would
    // otherwise make them impossible to pick.
    for (int i = 0; i < anchorCount; ++i)
        if (IsPointNear(p.x, p.y, anchors[i].x, anchors[i].y)) return i;
    // With the second anchor left of the first, these kinds can be picked only by an anchor.
    if ((toolKind == LTK_GUNSLINE || toolKind == LTK_SRLINE || toolKind == LTK_LRZONE || toolKind == LTK_LRCHANNEL) &&
        anchors[1].x < anchors[0].x)
        return -1;
    return HitBody(p) ? static_cast<int>(LINE_HIT_BODY) : -1;
}

bool TLine::UpdateAnchors() {
    if (anchorCount == 0) return true;
    if (state == LINE_DRAWING && current < anchorCount) anchors[current].flag = 0;
    // The dragged anchor gets its pixels back from its stored time and price, which stay unchanged
    // until the drop.
    if (state == LINE_MOVING && dragMode == LINE_DRAG_ANCHOR && current < anchorCount)
        anchors[current].ToScreen(context);
    return true;
}

// Shifts by the distance since the last call and then moves the grab point along, so repeated
// calls do not add up twice: grabbed at (100,100), a move to (103,98) adds 3 and -2, and a second
// call with the same point adds nothing. Only pixels change here; times and prices follow at the
// drop.
void TLine::MoveBy(int x, int y) {
    const int64_t dx = static_cast<int64_t>(x) - grabX, dy = static_cast<int64_t>(y) - grabY;
    for (int i = 0; i < anchorCount; ++i) {
        anchors[i].x = LinePixel(static_cast<double>(anchors[i].x + dx));
        anchors[i].y = LinePixel(static_cast<double>(anchors[i].y + dy));
    }
    grabX = x;
    grabY = y;
}

// One click handler for three states: drawing sets the next anchor, placed picks up what current
// names, and otherwise the object is dropped. It returns 0 only when the text dialog is not
// accepted.
int TLine::MouseDown(int x, int y, HDC dc) {
    if (context.timeCount <= 0 || anchorCount == 0) return 1;
    const bool snap = LineSnapEnabled();
    if (state == LINE_DRAWING) {
        if (current >= anchorCount) current = anchorCount - 1;
        // Redraw has to come before the anchor is overwritten, while the object still holds its
        // former pixels.
        if (current > 0) Redraw(dc, false);
        LinePoint& p = anchors[current];
        p.x = x, p.y = y;
        if (current == anchorCount - 1u && current > 0 && PlacedOnLine(toolKind))
            p.FromScreenOnLine(context, anchors[current - 1], snap);
        else
            p.FromScreen(context, snap);
        // Converting back moves the pixels onto the time and price actually stored, which may
        // differ from the click, above all with snapping.
        p.ToScreen(context);
        p.flag = 1;
        ++current;
        if (current < anchorCount) return 1;
        if (toolKind == LTK_GOLDLINE) std::swap(anchors[0], anchors[1]);
        if (toolKind == LTK_TEXT && !RunTextLineDialog(this)) {
            // The object stays in drawing with its last anchor current again, so the next click
            // places that anchor anew.
            current = anchorCount - 1;
            return 0;
        }
        Complete(dc);
        current = 0;
        return 1;
    }
    if (state == LINE_PLACED) {
        if (current == LINE_HIT_BODY) {
            grabX = x, grabY = y;
            dragMode = LINE_DRAG_WHOLE;
        } else if (current < anchorCount) {
            anchors[current].flag = 2;
            dragMode = LINE_DRAG_ANCHOR;
            // Text and arrows are picked by anchor index, yet the drop moves them with MoveBy,
            // which needs the grab point.
            if (MovesWhole(toolKind)) grabX = x, grabY = y;
        } else {
            return 1;
        }
        state = LINE_MOVING;
        Redraw(dc, hover != 0);
        Draw(dc, false);
        return 1;
    }
    // The drop.
    Redraw(dc, false);
    if (dragMode == LINE_DRAG_WHOLE || MovesWhole(toolKind)) {
        MoveBy(x, y);
        for (int i = 0; i < anchorCount; ++i) {
            // Each anchor is read from its shifted pixels on its own, so after snapping the
            // anchors need not keep their exact distance.
            anchors[i].FromScreen(context, snap);
            anchors[i].ToScreen(context);
            anchors[i].flag = 1;
        }
    } else if (current < anchorCount) {
        LinePoint& p = anchors[current];
        p.x = x, p.y = y;
        // The other anchor can serve as the reference only when there are exactly two; otherwise
        // the point is read by itself.
        if (PlacedOnLine(toolKind) && anchorCount == 2)
            p.FromScreenOnLine(context, anchors[current == 0 ? 1 : 0], snap);
        else
            p.FromScreen(context, snap);
        p.ToScreen(context);
        p.flag = 1;
    }
    Complete(dc);
    current = 0;
    dragMode = LINE_DRAG_NONE;
    return 1;
}

void TLine::MouseMove(int x, int y, HDC dc) {
    if (anchorCount == 0) return;
    if (state == LINE_MOVING && dragMode == LINE_DRAG_WHOLE) {
        Redraw(dc, false);
        MoveBy(x, y);
    } else if (state == LINE_DRAWING || (state == LINE_MOVING && dragMode == LINE_DRAG_ANCHOR)) {
        if (current >= anchorCount) return;
        // Flag 2 marks an anchor that is already following the mouse. On the first move of a new
        // anchor it is not yet set, so there is no earlier position to redraw.
        if (anchors[current].flag == 2) Redraw(dc, false);
        anchors[current].flag = 2;
        anchors[current].x = x;
        anchors[current].y = y;
    } else {
        return;
    }
    // The kinds whose derived points follow the mouse; the parallel and regression tools only while dragged.
    switch (toolKind) {
        case LTK_DDLINE:
        case LTK_DOT_DOT:
        case LTK_RECTANGLE:
        case LTK_GUNSLINE:
        case LTK_SRLINE:
            CalcDerived();
            break;
        case LTK_PLINE:
        case LTK_LRZONE:
        case LTK_LRCHANNEL:
            if (dragMode != LINE_DRAG_NONE) CalcDerived();
            break;
        default:
            break;
    }
    Draw(dc, false);
}
