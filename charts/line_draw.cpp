// Drawing by tool: lines in the XOR raster operation so that a second draw erases them, labels, texts and
// arrows opaque.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "charts/line_object.h"
#include "charts/line_pixels.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "win32/wingdi.h"

namespace {

// Paints a chart object from its anchors and the derived points calculated beforehand. Draw sets
// the XOR pen mode, shows a plain segment while the object is still being drawn, and otherwise
// hands over to the routine for the tool, then adds the handles and restores the mode. Levels,
// fans, regression lines and rectangles read the derived array, so that must be current; sines,
// arcs, cycles, texts, arrows and single-anchor lines are worked out here. Because a pixel drawn
// twice in XOR vanishes again, the routines take care over shared corners and leave the handles to
// Draw.
constexpr const char* kGoldenLabels[7] = {nullptr, nullptr, "38.2% ", "50%   ", "61.8% ", "161.8%", "261.8%"};
// A null label marks a level on an anchor's own row; DrawLevels paints it solid and without text
// or price.
constexpr const char* kPercentLabels[5] = {nullptr, "25%", "50%", "75%", nullptr};
// Same order as the levels of CalcComplexPercentLevels: the eighths at 0 to 8, then the two
// thirds.
constexpr const char* kComplexLabels[11] = {nullptr, "12.5%", "25%  ", "37.5%", "50%  ", "62.5%",
                                            "75%  ", "87.5%", nullptr, "33.3%", "66.7%"};

// Each call creates a new GDI font, which its callers hand straight to a ScopedFont.
HFONT LabelFont() {
    return CreateFontA(13, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Tahoma");
}

// LineTo leaves out the end pixel, so chained segments do not draw their joint twice, which in XOR
// would leave a hole.
void Segment(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// All four edges count as inside, since calculated line ends lie exactly on them.
bool Inside(const RECT& r, const LinePoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// s(q, r, i) of the arc: the offset of step i on the quarter ellipse with radii q and r.
double ArcOffset(double q, double r, double i) {
    // Rises from 0 at i = 0 to q at i = r and falls back to 0 at i = 2r. With q = 30, r = 50 and i
    // = 20 it is the root of 576, so 24. The max keeps a slightly negative value out of the root.
    return std::trunc(std::sqrt(std::max(0.0, q * q * (r * r - (r - i) * (r - i)) / (r * r))));
}

// A segment in the object's colour and a pen style, with its end handles when asked.
void SegmentWithHandles(TLine& line, int style, LinePoint a, LinePoint b, HDC dc, bool handles) {
    {
        const ScopedPen pen(dc, style, 1, line.GetDrawColor(true));
        Segment(dc, a.x, a.y, b.x, b.y);
    }
    if (handles) {
        line.DrawHandleAt(a, dc, &line.context.plotRect);
        line.DrawHandleAt(b, dc, &line.context.plotRect);
    }
}

}  // namespace

void TLine::DrawHandle(const LinePoint* p, HDC dc, const RECT* clip) {
    DrawHandleAt(*p, dc, clip);
}

// Draws a square outline reaching 3 pixels each way from the point, cut to the clip rectangle, or
// to the plot area when clip is null. A side that falls outside is left out instead of being moved
// to the edge.
void TLine::DrawHandleAt(LinePoint p, HDC dc, const RECT* clip) {
    const RECT c = clip ? *clip : context.plotRect;
    const int32_t l = p.x - 3, t = p.y - 3, r = p.x + 3, b = p.y + 3;
    if (r < c.left || l > c.right || b < c.top || t > c.bottom) return;
    const ScopedPen pen(dc, PS_SOLID, 1, GetDrawColor(true));
    const int rop = SetROP2(dc, R2_XORPEN);
    const int32_t cl = std::max(l, static_cast<int32_t>(c.left)), cr = std::min(r, static_cast<int32_t>(c.right));
    const int32_t ct = std::max(t, static_cast<int32_t>(c.top)), cb = std::min(b, static_cast<int32_t>(c.bottom));
    // The sides run one after the other round the square: down, right, up, left. As each omits its
    // end pixel, every corner is drawn once and none cancels out in XOR.
    if (c.left <= l) Segment(dc, l, ct, l, cb);
    if (b < c.bottom) Segment(dc, cl, b, cr, b);
    if (r < c.right) Segment(dc, r, cb, r, ct);
    if (c.top <= t) Segment(dc, cr, t, cl, t);
    SetROP2(dc, rop);
}

void TLine::DrawSegment(const LinePoint* a, const LinePoint* b, HDC dc, bool handles) {
    DrawSegmentAt(*a, *b, dc, handles);
}

void TLine::DrawSegmentAt(LinePoint a, LinePoint b, HDC dc, bool handles) {
    SegmentWithHandles(*this, PS_SOLID, a, b, dc, handles);
}

void TLine::DrawDottedSegment(const LinePoint* a, const LinePoint* b, HDC dc, bool handles) {
    DrawDottedSegmentAt(*a, *b, dc, handles);
}

void TLine::DrawDottedSegmentAt(LinePoint a, LinePoint b, HDC dc, bool handles) {
    SegmentWithHandles(*this, PS_DOT, a, b, dc, handles);
}

void TLine::Redraw(HDC dc, bool handles) {
    Draw(dc, handles);
}

void TLine::Draw(HDC dc, bool handles) {
    if (anchorCount == 0 || !dc) return;
    const int rop = SetROP2(dc, R2_XORPEN);
    const RECT& r = context.plotRect;
    const LinePoint* d = derived;
    const LinePoint& a = anchors[0];
    // An unfinished object has no derived points to rely on, so only the anchors are used, and
    // only once there are two of them.
    if (state == LINE_DRAWING) {
        if (anchorCount == 2) DrawSegment(&anchors[0], &anchors[1], dc, handles);
        SetROP2(dc, rop);
        return;
    }
    switch (toolKind) {
        case LTK_DDLINE:
        case LTK_DOT_DOT:
            DrawSegment(&d[0], &d[1], dc, false);
            break;
        case LTK_PLINE:
            DrawSegment(&d[4], &d[5], dc, false);
            DrawSegment(&d[0], &d[1], dc, false);
            DrawSegment(&d[2], &d[3], dc, false);
            break;
        case LTK_SINLINE:
            DrawSine(dc);
            break;
        case LTK_GOLDLINE:
        case LTK_PERLINE:
        case LTK_COMPLEXPERLINE:
            DrawLevels(dc);
            break;
        case LTK_ARCLINE:
            DrawArc(dc);
            break;
        case LTK_RECTANGLE:
            if (d[0].x >= r.left && d[1].x < r.right && d[0].y >= r.top && d[1].y < r.bottom) {
                DrawSegment(&d[0], &d[1], dc, false);
                DrawSegment(&d[1], &d[2], dc, false);
                DrawSegment(&d[2], &d[3], dc, false);
                DrawSegment(&d[0], &d[3], dc, false);
            }
            break;
        case LTK_GUNSLINE:
            DrawFan(dc, true);
            break;
        case LTK_SRLINE:
            DrawFan(dc, false);
            break;
        case LTK_FABCYCLELINE:
            DrawFibonacciCycles(dc);
            break;
        case LTK_CYCLELINE:
            DrawCycles(dc);
            break;
        case LTK_LRZONE:
        case LTK_LRCHANNEL:
            // CalcRegression gives up when the first slot is not before the second, and the
            // derived points may then be stale; the same order is required here.
            if (context.timeCount != 0 && context.VisibleSlotOf(a.x) < context.VisibleSlotOf(anchors[1].x)) {
                if (toolKind == LTK_LRZONE) {
                    DrawSegment(&d[4], &d[5], dc, false);
                    DrawDottedSegment(&d[0], &d[1], dc, false);
                    DrawDottedSegment(&d[2], &d[3], dc, false);
                } else {
                    DrawSegment(&d[0], &d[1], dc, false);
                    DrawSegment(&d[2], &d[3], dc, false);
                    DrawSegment(&d[4], &d[5], dc, false);
                    // Each dotted continuation starts at the right end of its solid line: 1 to 6,
                    // 5 to 7 and 3 to 8.
                    DrawDottedSegment(&d[1], &d[6], dc, false);
                    DrawDottedSegment(&d[5], &d[7], dc, false);
                    DrawDottedSegment(&d[3], &d[8], dc, false);
                }
            }
            break;
        case LTK_TEXT:
            PaintText(dc);
            break;
        case LTK_UPARROW:
            DrawArrowUp(dc);
            break;
        case LTK_DOWNARROW:
            DrawArrowDown(dc);
            break;
        case LTK_TOPLEFTARROW:
            DrawArrowDownRight(dc);
            break;
        case LTK_TOPRIGHTARROW:
            DrawArrowDownLeft(dc);
            break;
        case LTK_BOTTOMLEFTARROW:
            DrawArrowUpRight(dc);
            break;
        case LTK_BOTTOMRIGHTARROW:
            DrawArrowUpLeft(dc);
            break;
        case LTK_HORIZONTAL:
            DrawHorizontal(dc);
            break;
        case LTK_VERTICAL:
            DrawVertical(dc);
            break;
        case LTK_BISECTORUP:
            DrawBisectorUp(dc);
            break;
        case LTK_BISECTORDOWN:
            DrawBisectorDown(dc);
            break;
        default:
            break;
    }
    // Texts and arrows get no handles. The range test relies on the diagonal arrow kinds standing
    // next to each other in the enumeration.
    const bool opaqueKind = toolKind == LTK_TEXT || toolKind == LTK_UPARROW || toolKind == LTK_DOWNARROW ||
                            (toolKind >= LTK_TOPLEFTARROW && toolKind <= LTK_BOTTOMRIGHTARROW);
    // The routines above pass false for handles, so this loop is the one place that draws them for
    // a placed object; a second pass in XOR would wipe them out.
    if (handles && !opaqueKind)
        for (int i = 0; i < anchorCount; ++i) DrawHandle(&anchors[i], dc, &context.plotRect);
    SetROP2(dc, rop);
}

// Paints two derived points per level: anchor rows solid, the others dotted with the label on the
// left and the price on the right. Text output ignores the pen's raster operation, so drawing
// again removes the lines but not the letters.
void TLine::DrawLevels(HDC dc) {
    const RECT& r = context.plotRect;
    const ScopedFont font(dc, LabelFont());
    const COLORREF textColour = SetTextColor(dc, GetDrawColor(false));
    // Transparent mode keeps the gaps of dotted lines, as well as the ground behind the letters,
    // from being filled with the background colour.
    const int bkMode = SetBkMode(dc, TRANSPARENT);
    char format[16];
    // Builds the price format at run time: 2 decimals give %-7.2f, which prints 107.5 as 107.50
    // and one padding space.
    std::snprintf(format, sizeof format, "%%-7.%df", LineContractDecimals(context));
    const int levels = derivedCount / 2;
    const bool golden = toolKind == LTK_GOLDLINE;
    for (int k = 0; k < levels; ++k) {
        const LinePoint &left = derived[2 * k], &right = derived[2 * k + 1];
        const int32_t y = left.y;
        // Golden levels may lie on the top or bottom edge itself; the percent tools leave those
        // two rows out.
        if (golden ? (y < r.top || y > r.bottom) : (y <= r.top || y >= r.bottom)) continue;
        const char* label = golden ? kGoldenLabels[k] : toolKind == LTK_PERLINE ? kPercentLabels[k] : kComplexLabels[k];
        if (!label) {
            DrawSegment(&left, &right, dc, false);
            continue;
        }
        DrawDottedSegment(&left, &right, dc, false);
        TextOutA(dc, left.x + 4, y, label, static_cast<int>(std::strlen(label)));
        char price[64];
        const int n = std::snprintf(price, sizeof price, format, static_cast<double>(left.price));
        const UINT align = SetTextAlign(dc, TA_RIGHT | TA_TOP);
        // snprintf returns the length it would have needed, or a negative number on error, so the
        // value is held to what the buffer can contain.
        TextOutA(dc, r.right, y, price, std::clamp(n, 0, static_cast<int>(sizeof price) - 1));
        SetTextAlign(dc, align);
    }
    SetBkMode(dc, bkMode);
    SetTextColor(dc, textColour);
}

// The first anchor is a zero crossing of the wave and the second its next peak or trough. The
// curve is drawn in one-pixel steps, from the first anchor to the left edge and then to the right
// edge.
void TLine::DrawSine(HDC dc) {
    const RECT& r = context.plotRect;
    const LinePoint &a0 = anchors[0], &a1 = anchors[1];
    const double amplitude = static_cast<double>(a1.y) - a0.y;
    // Anchors in one column give a wave of no width and a zero divisor below, so it shrinks to an
    // upright line covering the full swing on both sides.
    if (a0.x == a1.x) {
        const int32_t h = LinePixel(std::fabs(amplitude));
        LinePoint top = a0, bottom = a0;
        top.y = LinePixel(static_cast<double>(a0.y) + h);
        bottom.y = LinePixel(static_cast<double>(a0.y) - h);
        DrawSegment(&top, &bottom, dc, false);
        return;
    }
    const ScopedPen pen(dc, PS_SOLID, 1, GetDrawColor(true));
    // Twice the distance between the anchors, which is half a period. Anchors at x 100 and 150
    // give 100, so at x 150 the sine's argument is half of pi and the curve meets the second
    // anchor's row.
    const double quarter = 2.0 * (static_cast<double>(a1.x) - a0.x);
    auto row = [&](int64_t x) {
        return LinePixel(a0.y + LinePixel(std::sin((static_cast<double>(x) - a0.x) * 3.14159 / quarter) * amplitude));
    };
    auto inRows = [&](int32_t y) { return y >= r.top && y <= r.bottom; };
    // Steps outside the pane draw nothing, so each walk starts at the pane's edge.
    int64_t px = a0.x;
    int32_t py = a0.y;
    int64_t x = a0.x - 1;
    // When the first anchor lies right of the pane, the walk starts from the column just outside,
    // with the row recomputed there, so the first visible step still joins correctly.
    if (x > r.right) px = r.right + 1, py = row(px), x = r.right;
    for (; x >= r.left; --x) {
        const int32_t y = row(x);
        if (inRows(py) && inRows(y)) Segment(dc, static_cast<int32_t>(px), py, static_cast<int32_t>(x), y);
        px = x, py = y;
    }
    px = a0.x, py = a0.y;
    x = static_cast<int64_t>(a0.x) + 1;
    if (x < r.left) px = r.left - 1, py = row(px), x = r.left;
    for (; x <= r.right - 1; ++x) {
        const int32_t y = row(x);
        if (inRows(py) && inRows(y)) Segment(dc, static_cast<int32_t>(px), py, static_cast<int32_t>(x), y);
        px = x, py = y;
    }
}

// Draws half an ellipse that starts or ends at the first anchor and has its extreme point at the
// second. When the second anchor is right and below, or left and above, the curve steps along x;
// in the other two cases it steps along y.
void TLine::DrawArc(HDC dc) {
    const RECT& r = context.plotRect;
    const double x0 = anchors[0].x, y0 = anchors[0].y, x1 = anchors[1].x, y1 = anchors[1].y;
    const double rx = std::fabs(x1 - x0), ry = std::fabs(y1 - y0);
    const bool right = x0 < x1, below = y0 < y1;
    // Only the radius that is stepped along is a divisor in ArcOffset, so only that one must not
    // be zero.
    if ((right == below ? rx : ry) == 0) return;
    const ScopedPen pen(dc, PS_SOLID, 1, GetDrawColor(true));
    auto inRows = [&](double y) { return y >= r.top && y <= r.bottom; };
    auto step = [&](double ax, double ay, double bx, double by) {
        if (inRows(ay) && inRows(by)) Segment(dc, LinePixel(ax), LinePixel(ay), LinePixel(bx), LinePixel(by));
    };
    // Anchors (100, 100) and (150, 130) give radii 50 and 30: the curve passes (120, 124), touches
    // (150, 130) at step 50 and is back on row 100 at x 200.
    if (right && below) {
        // Steps left of the pane draw nothing and are skipped.
        double i = std::max(1.0, r.left - x0 - 1);
        double px = x0 + i - 1, py = y0 + ArcOffset(ry, rx, i - 1);
        for (; i <= 2 * rx; ++i) {
            const double x = x0 + i, y = y0 + ArcOffset(ry, rx, i);
            if (x > r.right) break;
            step(px, py, x, y);
            px = x, py = y;
        }
    } else if (right) {
        double i = std::max(1.0, y1 + ry - r.bottom - 1);
        double px = x0 + ArcOffset(rx, ry, i - 1), py = y1 + ry - (i - 1);
        for (; i <= 2 * ry; ++i) {
            const double x = x0 + ArcOffset(rx, ry, i), y = y1 + ry - i;
            if (y < r.top) break;
            step(px, py, x, y);
            px = x, py = y;
        }
    } else if (below) {
        double i = std::max(1.0, r.top - (y1 - ry) - 1);
        double px = x0 - ArcOffset(rx, ry, i - 1), py = y1 - ry + (i - 1);
        for (; i <= 2 * ry; ++i) {
            const double x = x0 - ArcOffset(rx, ry, i), y = y1 - ry + i;
            if (y > r.bottom) break;
            step(px, py, x, y);
            px = x, py = y;
        }
    } else {
        double i = 0;
        // Starts at the left edge when the arc begins further left; px and py are computed for
        // that same step so that the first segment joins up.
        if (x1 - rx < r.left) i = r.left - x1 + rx;
        double px = x1 - rx + i, py = y0 - ArcOffset(ry, rx, i);
        // Past the right edge nothing more shows.
        for (++i; i <= 2 * rx && x1 - rx + i <= r.right + 1; ++i) {
            const double x = x1 - rx + i, y = y0 - ArcOffset(ry, rx, i);
            step(px, py, x, y);
            px = x, py = y;
        }
    }
}

void TLine::DrawFan(HDC dc, bool fan) {
    // The fan calculations leave the derived points untouched in this case, so there is nothing
    // current to draw.
    if (anchors[0].x > anchors[1].x) return;
    const RECT& r = context.plotRect;
    // The solid line is the one through the second anchor: index 4 of the nine, or index 2 of the
    // three.
    const int lines = fan ? 9 : 3, solid = fan ? 4 : 2;
    for (int k = 0; k < lines; ++k) {
        const LinePoint &s = derived[2 * k], &e = derived[2 * k + 1];
        // A line is shown only when both ends lie on the pane, for instance not when the first
        // anchor has been scrolled out of it.
        if (!Inside(r, s) || !Inside(r, e)) continue;
        if (k == solid)
            DrawSegment(&s, &e, dc, false);
        else
            DrawDottedSegment(&s, &e, dc, false);
    }
}

// Lists the pixel columns of a cycle tool in drawing order, starting with the first anchor's. The
// list is empty when an anchor the tool needs is off the visible slots or the bar step is not
// positive.
std::vector<int32_t> TLine::CycleColumns() const {
    std::vector<int32_t> columns;
    const CLineContext& c = context;
    const RECT& r = c.plotRect;
    const double step = c.barWidth + c.barGap;
    if (!(step > 0) || anchorCount == 0) return columns;
    auto column = [&](int64_t slot) {
        // Gives the middle of the bar in a visible slot. With the left edge at 0, bars 6 wide and
        // gaps of 2, slot 3 lies at 24 + 3 + 2 = 29.
        return LinePixel(r.left + LinePixel(static_cast<double>(slot) * step + c.barWidth * 0.5 + c.barGap));
    };
    const int32_t s0 = c.VisibleSlotOf(anchors[0].x);
    if (s0 < 0 || s0 >= c.visibleCount) return columns;
    if (toolKind == LTK_FABCYCLELINE) {
        // 0, 1, 2, 3, 5, 8, ...: the second 1 of the sequence is skipped.
        for (int64_t f = 0, previous = 1; f < (int64_t{1} << 50);) {
            const int32_t x = column(s0 + f);
            if (x < r.left || x >= r.right) break;
            columns.push_back(x);
            const int64_t after = f == 0 ? 1 : f + previous;
            if (f != 0) previous = f;
            f = after;
        }
        return columns;
    }
    if (anchorCount < 2) return columns;
    const int32_t s1 = c.VisibleSlotOf(anchors[1].x);
    if (s1 < 0 || s1 >= c.visibleCount) return columns;
    const int64_t p = static_cast<int64_t>(s1) - s0;
    // Both anchors in one slot give a period of zero, which would repeat one column, so it is
    // listed once.
    if (p == 0) {
        const int32_t x = column(s0);
        if (x >= r.left && x < r.right) columns.push_back(x);
        return columns;
    }
    // Bars narrower than a pixel share columns; the walk is bounded all the same.
    for (int64_t k = 0; k < (int64_t{1} << 20); ++k) {
        const int32_t x = column(s0 + k * p);
        if (x < r.left || x >= r.right) break;
        columns.push_back(x);
    }
    return columns;
}

// Labels each column with its distance in slots from the first. CycleColumns returns columns
// without their numbers, so the sequence is run again here and must advance in exactly the same
// way as there.
void TLine::DrawFibonacciCycles(HDC dc) {
    const RECT& r = context.plotRect;
    const ScopedFont font(dc, LabelFont());
    const COLORREF textColour = SetTextColor(dc, GetDrawColor(false));
    const int bkMode = SetBkMode(dc, TRANSPARENT);
    const std::vector<int32_t> columns = CycleColumns();
    int64_t f = 0, previous = 1;
    for (size_t i = 0; i < columns.size(); ++i) {
        LinePoint top, bottom;
        top.x = bottom.x = columns[i], top.y = r.top, bottom.y = r.bottom;
        // The column of the anchor itself is solid, the projected ones dotted.
        if (i == 0)
            DrawSegment(&top, &bottom, dc, false);
        else
            DrawDottedSegment(&top, &bottom, dc, false);
        char label[24];
        const int n = std::snprintf(label, sizeof label, "%lld", static_cast<long long>(f));
        TextOutA(dc, columns[i] + 2, r.top, label, n);
        const int64_t after = f == 0 ? 1 : f + previous;
        if (f != 0) previous = f;
        f = after;
    }
    SetBkMode(dc, bkMode);
    SetTextColor(dc, textColour);
}

// The same layout for evenly spaced cycles, with the starting column solid and no labels.
void TLine::DrawCycles(HDC dc) {
    const RECT& r = context.plotRect;
    const std::vector<int32_t> columns = CycleColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        LinePoint top, bottom;
        top.x = bottom.x = columns[i], top.y = r.top, bottom.y = r.bottom;
        if (i == 0)
            DrawSegment(&top, &bottom, dc, false);
        else
            DrawDottedSegment(&top, &bottom, dc, false);
    }
}

void TLine::PaintText(HDC dc) {
    const RECT& r = context.plotRect;
    const LinePoint& a = anchors[0];
    // fontStyle is a set of bits: 1 bold, 2 italic, 4 underlined, 8 struck out. A value of 3 gives
    // bold italic.
    HFONT font =
        CreateFontA(fontHeight, 0, 0, 0, (fontStyle & 1) ? 700 : 400, (fontStyle & 2) ? 1 : 0, (fontStyle & 4) ? 1 : 0,
                    (fontStyle & 8) ? 1 : 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, fontFace);
    // The length is bounded by the array, so a text that fills it needs no terminating zero.
    const int length = static_cast<int>(strnlen(text, sizeof text));
    HGDIOBJ previousFont = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, length, &size);
    SelectObject(dc, previousFont);
    // The measured width does not include the slant of the last italic letter, so half the font
    // height is added. A height of -16 adds 8 pixels.
    if (fontStyle & 2) size.cx += std::abs(fontHeight) / 2;
    // The box is the text's area cut to the plot. The sums are made in 64 bits so that a far-off
    // anchor cannot overflow before the cut.
    RECT box{std::max(a.x, static_cast<int32_t>(r.left)), std::max(a.y, static_cast<int32_t>(r.top)),
             static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(a.x) + size.cx, r.right)),
             static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(a.y) + size.cy, r.bottom))};
    // Nothing of the text is visible; the font is the only object created so far and is released
    // here.
    if (box.right <= box.left || box.bottom <= box.top) {
        DeleteObject(font);
        return;
    }
    // The text is written on a copy of its box, so it never spills out of the plot area.
    const int w = box.right - box.left, h = box.bottom - box.top;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    // The chart below the text is copied in first, because the letters are drawn transparently and
    // the whole box is copied back afterwards.
    BitBlt(memory, 0, 0, w, h, dc, box.left, box.top, SRCCOPY);
    previousFont = SelectObject(memory, font);
    SetTextColor(memory, GetDrawColor(false));
    SetBkMode(memory, TRANSPARENT);
    // The offset is negative when the text begins outside the plot: an anchor at x 50 with a box
    // starting at 60 writes at -10, and the bitmap cuts off the rest.
    TextOutA(memory, a.x - box.left, a.y - box.top, text, length);
    SelectObject(memory, previousFont);
    BitBlt(dc, box.left, box.top, w, h, memory, 0, 0, SRCCOPY);
    // GDI does not delete an object that is still selected into a device context, so the old
    // bitmap goes back before the new one is deleted.
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteObject(font);
}

// Expects 8 points, the last equal to the first, since Polyline does not close the figure itself.
// It switches from the XOR mode set by Draw to plain copying, so arrows keep their exact scheme
// colour, and then restores the mode.
void TLine::DrawPolyArrow(HDC dc, const POINT* outline, int colourSlot) {
    const int rop = SetROP2(dc, R2_COPYPEN);
    const ScopedPen pen(dc, PS_SOLID, 1, static_cast<COLORREF>(ColorScheme.colors[colourSlot]));
    Polyline(dc, outline, 8);
    SetROP2(dc, rop);
}

namespace {
// The offsets are relative to the anchor, l and t being negative. The left and top edges belong to
// the pane, the right and bottom ones do not.
bool BoxInside(const RECT& r, int32_t x, int32_t y, int l, int rr, int t, int b) {
    return r.left <= x + l && x + rr < r.right && r.top <= y + t && y + b < r.bottom;
}
}  // namespace

// The tip is 9 pixels above the anchor and the shaft ends 3 below it. The upward arrows use colour
// slot 2, the downward ones slot 1.
void TLine::DrawArrowUp(HDC dc) {
    const int32_t x = anchors[0].x, y = anchors[0].y;
    if (!BoxInside(context.plotRect, x, y, -4, 4, -9, 3)) return;
    const POINT p[8] = {{x, y - 9},     {x - 4, y - 5}, {x - 2, y - 5}, {x - 2, y + 3},
                        {x + 2, y + 3}, {x + 2, y - 5}, {x + 4, y - 5}, {x, y - 9}};
    DrawPolyArrow(dc, p, 2);
}

// The upward arrow mirrored about the anchor's row, so its box limits swap as well: 3 above, 9
// below.
void TLine::DrawArrowDown(HDC dc) {
    const int32_t x = anchors[0].x, y = anchors[0].y;
    if (!BoxInside(context.plotRect, x, y, -4, 4, -3, 9)) return;
    const POINT p[8] = {{x, y + 9},     {x - 4, y + 5}, {x - 2, y + 5}, {x - 2, y - 3},
                        {x + 2, y - 3}, {x + 2, y + 5}, {x + 4, y + 5}, {x, y + 9}};
    DrawPolyArrow(dc, p, 1);
}

// The tip is 4 pixels right of and below the anchor and the tail points to the upper left: an
// anchor at (100, 50) has its tip at (104, 54).
void TLine::DrawArrowDownRight(HDC dc) {
    const int32_t x = anchors[0].x, y = anchors[0].y;
    if (!BoxInside(context.plotRect, x, y, -6, 4, -6, 4)) return;
    const POINT p[8] = {{x + 4, y + 4}, {x + 4, y - 3}, {x + 2, y - 1}, {x - 5, y - 8},
                        {x - 8, y - 5}, {x - 1, y + 2}, {x - 3, y + 4}, {x + 4, y + 4}};
    DrawPolyArrow(dc, p, 1);
}

// The previous outline with the signs of its x offsets reversed.
void TLine::DrawArrowDownLeft(HDC dc) {
    const int32_t x = anchors[0].x, y = anchors[0].y;
    if (!BoxInside(context.plotRect, x, y, -4, 6, -6, 4)) return;
    const POINT p[8] = {{x - 4, y + 4}, {x - 4, y - 3}, {x - 2, y - 1}, {x + 5, y - 8},
                        {x + 8, y - 5}, {x + 1, y + 2}, {x + 3, y + 4}, {x - 4, y + 4}};
    DrawPolyArrow(dc, p, 1);
}

// The down-right outline with its y offsets reversed, in the colour of the upward arrows.
void TLine::DrawArrowUpRight(HDC dc) {
    const int32_t x = anchors[0].x, y = anchors[0].y;
    if (!BoxInside(context.plotRect, x, y, -6, 4, -4, 6)) return;
    const POINT p[8] = {{x + 4, y - 4}, {x + 4, y + 3}, {x + 2, y + 1}, {x - 5, y + 8},
                        {x - 8, y + 5}, {x - 1, y - 2}, {x - 3, y - 4}, {x + 4, y - 4}};
    DrawPolyArrow(dc, p, 2);
}

// Both offsets are reversed compared with the down-right outline, so the tip is at (x - 4, y - 4).
void TLine::DrawArrowUpLeft(HDC dc) {
    const int32_t x = anchors[0].x, y = anchors[0].y;
    if (!BoxInside(context.plotRect, x, y, -4, 6, -4, 6)) return;
    const POINT p[8] = {{x - 4, y - 4}, {x - 4, y + 3}, {x - 2, y + 1}, {x + 5, y + 8},
                        {x + 8, y + 5}, {x + 1, y - 2}, {x + 3, y - 4}, {x - 4, y - 4}};
    DrawPolyArrow(dc, p, 2);
}

void TLine::DrawHorizontal(HDC dc) {
    const RECT& r = context.plotRect;
    const LinePoint& a = anchors[0];
    if (a.y < r.top || a.y >= r.bottom) return;
    // The line is built from copies, so stretching it to the edges leaves the anchor in place.
    LinePoint s = a, e = a;
    s.x = r.left, e.x = r.right;
    DrawSegment(&s, &e, dc, false);
}

void TLine::DrawVertical(HDC dc) {
    const RECT& r = context.plotRect;
    const LinePoint& a = anchors[0];
    // A column on the right edge itself is treated as outside, matching the cycle columns.
    if (a.x < r.left || a.x >= r.right) return;
    LinePoint s = a, e = a;
    s.y = r.top, e.y = r.bottom;
    DrawSegment(&s, &e, dc, false);
}

void TLine::DrawBisectorUp(HDC dc) {
    const RECT& r = context.plotRect;
    const LinePoint& a = anchors[0];
    if (a.x < r.left || a.x >= r.right || a.y < r.top || a.y >= r.bottom) return;
    // A 45 degree line ends at whichever edge it reaches first. From (350, 120) with the right
    // edge at 400 and the top at 20 the distances are 50 and 100, so it ends at (400, 70).
    const int32_t d = std::min(r.right - a.x, a.y - r.top);
    LinePoint e = a;
    e.x = a.x + d, e.y = a.y - d;
    DrawSegment(&a, &e, dc, false);
}

void TLine::DrawBisectorDown(HDC dc) {
    const RECT& r = context.plotRect;
    const LinePoint& a = anchors[0];
    if (a.x < r.left || a.x >= r.right || a.y < r.top || a.y >= r.bottom) return;
    // The same rule downward: from (350, 120) with the right edge at 400 and the bottom at 150,
    // the shorter distance is 30 and the line ends at (380, 150).
    const int32_t d = std::min(r.right - a.x, r.bottom - a.y);
    LinePoint e = a;
    e.x = a.x + d, e.y = a.y + d;
    DrawSegment(&a, &e, dc, false);
}
