// Derived points by tool: the pixel ends of every line an object draws, computed from its anchors on the pane.
#include <algorithm>
#include <cmath>

#include "charts/line_object.h"
#include "charts/line_pixels.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_records.h"

namespace {

// Turns the anchors of a chart object into the pixel points that Draw later paints. RecalcAndDraw
// first maps the anchors to the screen, then CalcDerived picks the calculation for the tool, which
// fills the shared derived array, mostly as pairs of line ends; Complete does the same without the
// mapping step. A calculation that finds too few derived slots or unusable anchors returns and
// leaves the array as it was. The level and regression tools also write rows back into the
// anchors, so the handles sit on the computed lines.
constexpr float kGoldenRatios[7] = {0.0f, 1.0f, 0.382f, 0.5f, 0.618f, 1.618f, 2.618f};

LinePoint At(int32_t x, int32_t y) {
    LinePoint p;
    p.x = x;
    p.y = y;
    return p;
}

// The line through (x0, y0) and (x1, y1) from the left to the right edge, ends moved onto the top or bottom edge
// where the line leaves the pane there.
void EdgeLine(const RECT& r, double x0, double y0, double x1, double y1, LinePoint* a, LinePoint* b) {
    // The two early returns for level and upright lines guarantee that dx and dy are non-zero in
    // the divisions below.
    const double dx = x1 - x0, dy = y1 - y0;
    if (dy == 0) {
        *a = At(r.left, LinePixel(y0)), *b = At(r.right, LinePixel(y0));
        return;
    }
    if (dx == 0) {
        *a = At(LinePixel(x0), r.top), *b = At(LinePixel(x0), r.bottom);
        return;
    }
    // Finds the row at a side edge first and, if that row is off the pane, solves for x on the top
    // or bottom edge instead. In a pane 0 to 100 wide and 0 to 50 high, the line through (20, 10)
    // and (40, 30) has row -10 at the left edge, so it starts at (10, 0); at the right edge it has
    // row 90, so it ends at (60, 50).
    auto end = [&](LinePoint* p, int32_t edgeX) {
        p->y = LinePixel(y1 - dy * (x1 - edgeX) / dx);
        if (p->y < r.top || p->y > r.bottom) {
            p->y = p->y > r.bottom ? r.bottom : r.top;
            p->x = LinePixel(x1 - dx * (y1 - p->y) / dy);
        } else {
            p->x = edgeX;
        }
    };
    end(a, r.left);
    end(b, r.right);
}

}  // namespace

void TLine::ExtendToEdges(LinePoint p0, LinePoint p1) {
    if (derivedCount < 2) return;
    EdgeLine(context.plotRect, p0.x, p0.y, p1.x, p1.y, &derived[0], &derived[1]);
}

// Points 4 and 5 hold the line through the anchors. Points 0 and 1 hold its parallel moved by -dy,
// which passes through (x1, y0); points 2 and 3 hold the one moved by +dy, which passes through
// (x0, y1).
void TLine::CalcParallelLines(LinePoint p0, LinePoint p1) {
    if (derivedCount < 6) return;
    const RECT& r = context.plotRect;
    LinePoint* d = derived;
    EdgeLine(r, p0.x, p0.y, p1.x, p1.y, &d[4], &d[5]);
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, dx = x1 - x0, dy = y1 - y0;
    // For a level or upright line a shift by dy gives the same line again, and the divisions below
    // would fail, so all three pairs coincide.
    if (dx == 0 || dy == 0) {
        d[0] = d[2] = d[4];
        d[1] = d[3] = d[5];
        return;
    }
    d[0] = At(r.left, LinePixel(d[4].y - dy)), d[1] = At(r.right, LinePixel(d[5].y - dy));
    d[2] = At(r.left, LinePixel(d[4].y + dy)), d[3] = At(r.right, LinePixel(d[5].y + dy));
    for (int k = 0; k < 6; ++k) {
        LinePoint& p = d[k];
        if (p.y >= r.top && p.y <= r.bottom) continue;
        p.y = p.y > r.bottom ? r.bottom : r.top;
        // Each pair is solved for x with a point its own line passes through, hence the different
        // mix of x0, x1, y0 and y1.
        if (k >= 4)
            p.x = LinePixel(x1 - dx * (y1 - p.y) / dy);
        else if (k < 2)
            p.x = LinePixel(x1 - dx * (y0 - p.y) / dy);
        else
            p.x = LinePixel(x0 - dx * (y1 - p.y) / dy);
    }
}

namespace {
// One level of a level tool at the unrounded row y: the label's price is the price of that row.
void SetLevel(const CLineContext& c, LinePoint* d, int level, double y) {
    const RECT& r = c.plotRect;
    const int32_t row = LinePixel(y);
    d[2 * level] = At(r.left, row);
    d[2 * level + 1] = At(r.right, row);
    // Linear scale from maxPrice at the top to minPrice at the bottom. With rows 0 to 200 and
    // prices 110 to 100, row 50 gives 107.5. The unrounded y is used, so the label does not jump
    // with the pixel rounding.
    const double price = c.maxPrice - (y - r.top) * (c.maxPrice - c.minPrice) / (static_cast<double>(r.bottom) - r.top);
    d[2 * level].price = d[2 * level + 1].price = static_cast<float>(price);
}
}  // namespace

void TLine::CalcGoldenLevels(LinePoint p0, LinePoint p1) {
    if (derivedCount < 14) return;
    const double dy = static_cast<double>(p1.y) - p0.y;
    // The ratio table starts with 0 and 1, so levels 0 and 1 are the anchors' own rows and
    // derived[0] and derived[2] can be copied back below. Anchors at rows 100 and 200 put the
    // 0.618 level at 161.8 and the 2.618 level at 361.8, beyond the second anchor.
    for (int k = 0; k < 7; ++k) SetLevel(context, derived, k, static_cast<float>(p0.y + dy * kGoldenRatios[k]));
    anchors[0].y = derived[0].y;
    anchors[1].y = derived[2].y;
}

void TLine::CalcPercentLevels(LinePoint p0, LinePoint p1) {
    if (derivedCount < 10) return;
    const int64_t dy = static_cast<int64_t>(p1.y) - p0.y;
    // The integer division cuts toward zero: a height of 10 gives offsets 0, 2, 5, 7 and 10. The
    // last level lands exactly on p1.y, and derived[9] is its right end.
    for (int i = 0; i <= 4; ++i) SetLevel(context, derived, i, static_cast<double>(p0.y + (i * dy) / 4));
    anchors[0].y = derived[0].y;
    anchors[1].y = derived[9].y;
}

void TLine::CalcComplexPercentLevels(LinePoint p0, LinePoint p1) {
    if (derivedCount < 22) return;
    const int64_t dy = static_cast<int64_t>(p1.y) - p0.y;
    // Levels 0 to 8 are the eighths and 9 and 10 the thirds, the order the label table in the
    // drawing code relies on. derived[16] is the left end of level 8, the second anchor's row.
    for (int j = 0; j <= 8; ++j) SetLevel(context, derived, j, static_cast<double>(p0.y + (j * dy) / 8));
    for (int k = 1; k <= 2; ++k) SetLevel(context, derived, 8 + k, static_cast<double>(p0.y + (k * dy) / 3));
    anchors[0].y = derived[0].y;
    anchors[1].y = derived[16].y;
}

void TLine::CalcRectangle(LinePoint p0, LinePoint p1) {
    if (derivedCount < 4) return;
    // The corners go round the rectangle, so neighbours in the array share a side. Nothing is
    // clipped here; Draw tests against the pane.
    derived[0] = p0;
    derived[1] = At(p1.x, p0.y);
    derived[2] = p1;
    derived[3] = At(p0.x, p1.y);
}

void TLine::CalcFanLines(LinePoint p0, LinePoint p1) {
    if (derivedCount < 18 || p1.x < p0.x) return;
    const RECT& r = context.plotRect;
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    const int64_t dxi = static_cast<int64_t>(p1.x) - p0.x, dyi = static_cast<int64_t>(p1.y) - p0.y;
    const double dx = static_cast<double>(dxi), dy = static_cast<double>(dyi);
    const float ex = static_cast<float>(dxi / 5), ey = static_cast<float>(dyi / 5);
    for (int k = 0; k < 9; ++k) derived[2 * k] = At(p0.x, p0.y);
    for (int k = 0; k < 5; ++k) {
        const double s = k == 4 ? dx : static_cast<double>(ex) * (k + 1);
        LinePoint& end = derived[2 * k + 1];
        if (y1 < y0) {
            // The line is run to the top edge first and, if it passes the right edge before that,
            // cut there instead. From (100, 200) to (150, 150) with the top at 0, s = 10 ends at
            // (140, 0) and s = 50 at (300, 0).
            end = At(LinePixel(x0 + s / (y0 - y1) * (y0 - r.top)), r.top);
            if (end.x > r.right) end = At(r.right, LinePixel(y0 - LinePixel((y0 - y1) / s * (r.right - x0))));
        } else if (y0 == y1) {
            end = At(r.right, p0.y);
        } else {
            end = At(LinePixel(s / dy * (r.bottom - y0) + x0), r.bottom);
            if (end.x > r.right) end = At(r.right, LinePixel(dy / s * (r.right - x0) + y0));
        }
    }
    for (int k = 0; k < 4; ++k) {
        const double t = static_cast<double>(ey) * (k + 1);
        LinePoint& end = derived[2 * (k + 5) + 1];
        if (y1 < y0) {
            // An upright fan has dx 0, which the slope below divides by, so these lines go
            // straight to the edge.
            if (x0 == x1) {
                end = At(p0.x, r.top);
                continue;
            }
            end = At(r.right, LinePixel(y0 - LinePixel(std::fabs(t) / dx * (r.right - x0))));
            if (end.y < r.top) end = At(LinePixel(x0 + dx / std::fabs(t) * (y0 - r.top)), r.top);
        } else {
            if (x0 == x1) {
                end = At(p0.x, r.bottom);
                continue;
            }
            end = At(r.right, LinePixel(y0 + t / dx * (r.right - x0)));
            if (end.y > r.bottom) end = At(LinePixel(x0 + dx / t * (r.bottom - y0)), r.bottom);
        }
    }
}

void TLine::CalcSpeedResistanceLines(LinePoint p0, LinePoint p1) {
    if (derivedCount < 6 || p1.x < p0.x) return;
    const RECT& r = context.plotRect;
    const double x0 = p0.x, y0 = p0.y, dx = static_cast<double>(p1.x) - p0.x, dy = static_cast<double>(p1.y) - p0.y;
    // The lines rise by one third, two thirds and the whole of the height over the same width. A
    // height of 90 gives h of 30, 60 and 90; the last uses the exact height so that it meets the
    // second anchor.
    const float f = static_cast<float>(std::fabs(dy) * (1.0 / 3));
    for (int k = 0; k < 3; ++k) {
        derived[2 * k] = At(p0.x, p0.y);
        const double h = k == 2 ? std::fabs(dy) : static_cast<double>(f) * (k + 1);
        LinePoint& end = derived[2 * k + 1];
        if (p1.y < p0.y) {
            end = At(LinePixel(x0 + dx / h * (y0 - r.top)), r.top);
            if (end.x > r.right) end = At(r.right, LinePixel(y0 - LinePixel(h / dx * (r.right - x0))));
        } else if (p1.y == p0.y) {
            // With equal rows h is 0 and the other branches would divide by it.
            end = At(r.right, p0.y);
        } else {
            end = At(LinePixel(dx / h * (r.bottom - y0) + x0), r.bottom);
            if (end.x > r.right) end = At(r.right, LinePixel(h / dx * (r.right - x0) + y0));
        }
    }
}

void TLine::CalcRegressionZone(LinePoint p0, LinePoint p1) {
    CalcRegression(p0, p1, false);
}

void TLine::CalcRegressionChannel(LinePoint p0, LinePoint p1) {
    CalcRegression(p0, p1, true);
}

namespace {

// The right-edge continuation of a line from s to e, taken before the line is clipped.
LinePoint Continuation(const RECT& r, LinePoint s, LinePoint e) {
    const double xs = s.x, ys = s.y, xe = e.x, ye = e.y;
    LinePoint p = At(r.right, s.y);
    // With both ends in one column there is no slope to follow, so the point stays on the start's
    // row at the right edge.
    if (xe != xs) p.y = LinePixel(ys - (ys - ye) * (r.right - xs) / (xe - xs));
    if (p.y < r.top || p.y > r.bottom) {
        p.y = p.y < r.top ? r.top : r.bottom;
        if (ye != ys) p.x = LinePixel(xs + (p.y - ys) * (xe - xs) / (ye - ys));
    }
    return p;
}

// Moves one end of the line onto row y, its x along the line.
void MoveEndToRow(LinePoint* p, const LinePoint& other, int32_t y) {
    // x is worked out before p->y changes, because the slope needs the old row. Moving (0, -10) to
    // row 0 on a line to (20, 30) gives x = 5. A level line keeps its x.
    if (other.y != p->y)
        p->x = LinePixel(p->x + (static_cast<double>(y) - p->y) * (static_cast<double>(other.x) - p->x) /
                                    (static_cast<double>(other.y) - p->y));
    p->y = y;
}

// The start is tested first and only when it lies inside is the end tested; the bottom limit is one pixel above
// the bottom edge.
void ClipRegressionLine(const RECT& r, LinePoint* s, LinePoint* e) {
    if (s->y < r.top) {
        MoveEndToRow(s, *e, r.top);
    } else if (s->y >= r.bottom) {
        MoveEndToRow(s, *e, r.bottom - 1);
    } else if (e->y < r.top) {
        MoveEndToRow(e, *s, r.top);
    } else if (e->y >= r.bottom) {
        MoveEndToRow(e, *s, r.bottom - 1);
    }
}

}  // namespace

// Fits a least-squares line through the closes between the two anchors and lays two parallels
// through the highest high and the lowest low. The work is done in pixels above the pane's bottom
// edge, with x counted in slots from the start slot b. With channel set, three more points
// continue the lines to the right edge, hence the larger slot requirement.
void TLine::CalcRegression(LinePoint p0, LinePoint p1, bool channel) {
    const CLineContext& c = context;
    if (c.timeCount <= 0 || !c.times || derivedCount < (channel ? 9 : 6)) return;
    const RECT& r = c.plotRect;
    const double step = c.barWidth + c.barGap;
    // Written as a negation so that a NaN step is refused too.
    if (!(step > 0)) return;
    const int32_t b = LinePixel((static_cast<double>(p0.x) - r.left) / step + c.firstVisible);
    int32_t e = LinePixel((static_cast<double>(p1.x) - r.left) / step + c.firstVisible);
    if (!(b < e)) return;
    if (e >= c.firstVisible + c.visibleCount) e = c.firstVisible + c.visibleCount - 1;
    e = std::min(e, c.timeCount - 1);
    // b may be -1 because sampling starts at b + 1; the second test of b < e is needed as e may
    // just have been lowered.
    if (!(b < e) || b < -1) return;
    const double range = c.maxPrice - c.minPrice;
    const double scale = range != 0 ? (static_cast<double>(r.bottom) - r.top) / range : 0;
    const double divisor = LinePriceDivisor(c);
    const int barCount = static_cast<int>(std::min<uint32_t>(c.barCount, INT32_MAX));
    // A slot without a bar gives no sample: it stays out of every sum, so the fit runs over real closes only.
    int64_t sd = 0, sdd = 0, sdv = 0, sv = 0, n = 0;
    uint32_t high = 0, low = 0;
    int32_t highSlot = -1, lowSlot = -1;
    for (int32_t i = b + 1; i <= e; ++i) {
        if (i < 0) continue;
        const int found = c.bars ? FindBarByTime(c.bars, barCount, c.times[i]) : -1;
        // The index is checked against barCount as well, before it is used on the bar array.
        if (found < 0 || found >= barCount) continue;
        const BarRecord& bar = c.bars[found];
        const int64_t d = i - b;
        sd += d;
        sdd += d * d;
        ++n;
        const double v = scale * (bar.close / divisor - c.minPrice);
        if (highSlot < 0 || static_cast<uint32_t>(bar.high) > high)
            high = static_cast<uint32_t>(bar.high), highSlot = i;
        if (lowSlot < 0 || static_cast<uint32_t>(bar.low) < low) low = static_cast<uint32_t>(bar.low), lowSlot = i;
        sdv = LinePixel(static_cast<double>(sdv) + static_cast<double>(d) * v);
        sv += LinePixel(v);
    }
    // Fewer than two samples have no slope, and the second test keeps the denominator below from
    // being zero. Passing here also means highSlot and lowSlot are set, since the first sample
    // sets both.
    if (n < 2 || sd * sd == n * sdd) return;
    const double u = (static_cast<double>(n) * sdv - static_cast<double>(sd) * sv) /
                     (static_cast<double>(n) * sdd - static_cast<double>(sd) * sd);
    // The intercept is the fitted height at slot b, where d is 0, so the height at slot e is a +
    // span * u.
    const double a = (sv - sd * u) / n;
    const double span = e - b;
    const int32_t bottom = r.bottom;
    LinePoint* d = derived;
    d[4] = At(c.BarCentre(b), LinePixel(bottom - LinePixel(a)));
    d[5] = At(c.BarCentre(e), LinePixel(bottom - LinePixel(a + span * u)));
    auto through = [&](uint32_t raw, int32_t slot, LinePoint* s, LinePoint* en) {
        const double level = scale * (static_cast<int32_t>(raw) / divisor - c.minPrice);
        // The parallel is shifted by the gap between the extreme and the fit at the same slot.
        // With a = 10, u = 2 and a high at 20 three slots on, the fit there is 16, so the parallel
        // starts at 14 and reaches 20 at that slot.
        const double at = a + (level - (a + u * (slot - b)));
        *s = At(d[4].x, LinePixel(bottom - LinePixel(at)));
        *en = At(d[5].x, LinePixel(bottom - LinePixel(at + span * u)));
    };
    through(high, highSlot, &d[0], &d[1]);
    through(low, lowSlot, &d[2], &d[3]);
    if (channel) {
        d[6] = Continuation(r, d[0], d[1]);
        d[7] = Continuation(r, d[4], d[5]);
        d[8] = Continuation(r, d[2], d[3]);
    }
    ClipRegressionLine(r, &d[4], &d[5]);
    ClipRegressionLine(r, &d[0], &d[1]);
    ClipRegressionLine(r, &d[2], &d[3]);
    anchors[0].y = d[4].y;
    anchors[1].y = d[5].y;
}

// Moves p onto the pane along the line through a and b, sides first, then top and bottom, as the
// side step may itself push the row out. a and b are copies, so p may point at the same point as
// one of them. False means the line cannot reach the pane: upright beside it, or level above or
// below it.
bool TLine::ClipSegmentEnd(LinePoint* p, LinePoint a, LinePoint b) const {
    const RECT& r = context.plotRect;
    const double xa = a.x, ya = a.y, xb = b.x, yb = b.y;
    for (int32_t edge : {r.left, r.right}) {
        if ((edge == r.left && p->x < r.left) || (edge == r.right && p->x > r.right)) {
            if (ya == yb) {
                p->x = edge;
            } else if (xa == xb) {
                return false;
            } else {
                p->x = edge;
                // With the left edge at 0, an end at (-20, 10) of a line to (30, 60) moves to (0,
                // 30).
                p->y = LinePixel(yb - (yb - ya) * (xb - edge) / (xb - xa));
            }
            break;
        }
    }
    for (int32_t edge : {r.top, r.bottom}) {
        if ((edge == r.top && p->y < r.top) || (edge == r.bottom && p->y > r.bottom)) {
            if (ya == yb) return false;
            p->y = edge;
            if (xa != xb) p->x = LinePixel(xb - (xb - xa) * (yb - edge) / (yb - ya));
            break;
        }
    }
    return true;
}

void TLine::CalcDerived() {
    if (anchorCount == 0) return;
    // Copies, because the level and regression calculations overwrite the anchors' rows while they
    // still need the original ones. A tool with one anchor uses it twice.
    const LinePoint p0 = anchors[0], p1 = anchorCount > 1 ? anchors[1] : anchors[0];
    switch (toolKind) {
        case LTK_DDLINE:
            ExtendToEdges(p0, p1);
            break;
        case LTK_DOT_DOT:
            derived[0] = p0;
            derived[1] = p1;
            break;
        case LTK_PLINE:
            CalcParallelLines(p0, p1);
            break;
        case LTK_GOLDLINE:
            CalcGoldenLevels(p0, p1);
            break;
        case LTK_PERLINE:
            CalcPercentLevels(p0, p1);
            break;
        case LTK_COMPLEXPERLINE:
            CalcComplexPercentLevels(p0, p1);
            break;
        case LTK_RECTANGLE:
            CalcRectangle(p0, p1);
            break;
        case LTK_GUNSLINE:
            CalcFanLines(p0, p1);
            break;
        case LTK_SRLINE:
            CalcSpeedResistanceLines(p0, p1);
            break;
        case LTK_LRZONE:
            CalcRegressionZone(p0, p1);
            break;
        case LTK_LRCHANNEL:
            CalcRegressionChannel(p0, p1);
            break;
        // The remaining tools need no derived points; Draw works them out from the anchors.
        default:
            break;
    }
}

void TLine::RecalcAndDraw(HDC dc, bool handles) {
    if (context.timeCount <= 0) return;
    for (int i = 0; i < anchorCount; ++i) anchors[i].ToScreen(context);
    if (toolKind == LTK_DOT_DOT) {
        derived[0] = anchors[0];
        derived[1] = anchors[1];
        if (!ClipSegmentEnd(&derived[0], derived[0], derived[1])) return;
        // The second end is clipped against the already moved first end, which still lies on the
        // same line up to pixel rounding.
        if (!ClipSegmentEnd(&derived[1], derived[0], derived[1])) return;
    } else {
        CalcDerived();
    }
    Draw(dc, handles);
}

void TLine::Complete(HDC dc) {
    CalcDerived();
    // The state must change before Draw, which otherwise would paint just the segment between the
    // anchors.
    state = LINE_PLACED;
    Draw(dc, hover != 0);
}
