// Painting of drawing statements: one chart bar of a text, icon, picture, number, filled area, stick, candlestick,
// bar, line piece, polyline, straight or sloped line or vertical line, and the background picture and gradient.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "formula/eval_context.h"
#include "formula/index_draw.h"
#include "formula/index_draw_eval.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "formula/paint_support.h"
#include "formula/pane_coords.h"
#include "formula/statement_pictures.h"
#include "marketdata/data_records.h"
#include "win32/process.h"
#include "win32/wingdi.h"

namespace {

// Paints drawing statements from the buffers Evaluate filled. Paint is called for one bar at a
// time: it checks the buffers, gathers the geometry and colour into a DrawnBar and hands that to
// the painter of the kind. POLYLINE and DRAWLINE carry a point from call to call in the
// statement's lastX and lastY, with this value for no point, so their bars have to come in
// ascending order. Pictures are loaded on first use and kept in the statement. PaintBackground
// stands apart: it evaluates its own expressions at one bar and draws straight to the device
// context.
constexpr int32_t kNoPoint = 2147483647;
// Differs from kNoPoint so that a start without a value still counts as a start. It is written as
// a subtraction because 2147483648 does not fit an int literal.
constexpr int32_t kNoStartValue = -2147483647 - 1;

// The geometry of one Paint call.
struct BarGeometry {
    // Pixels, kept fractional so that rounding errors do not add up from bar to bar.
    double gap, width;
    uint32_t first;
    // Pixels per unit of value, and the value that lies at offset 0.
    double scale, min;
    RECT pane;
    bool reversed;

    // With gap 2, width 6 and first 100, bar 103 starts 26 pixels from the pane's left edge and
    // has its centre at 29. The subtraction is done in doubles, so a bar before first gives a
    // negative offset instead of wrapping round.
    int Left(double k) const { return pane.left + SaturatedPixels(gap + (gap + width) * (k - first)); }
    int Centre(double k) const { return pane.left + SaturatedPixels(gap + (gap + width) * (k - first) + width / 2); }
    // False for a value that is not finite: such a bar draws nothing.
    bool Y(double v, int* y) const {
        if (!std::isfinite(v)) return false;
        *y = PaneYFromOffset(reversed, pane, SaturatedPixels(scale * (v - min)));
        return true;
    }
    // All four edges count as inside, unlike the rectangles given to FillPixels, whose right and
    // bottom are exclusive.
    bool InPane(int x, int y) const { return x >= pane.left && x <= pane.right && y >= pane.top && y <= pane.bottom; }
};

void Square3(EDibBitmap& dib, int x, int y, COLORREF colour) {
    FillPixels(dib, x - 1, y - 1, x + 2, y + 2, colour);
}

// Text placement: the anchor, the extent and the padding of the statement's alignment.
POINT LabelOrigin(uint32_t align, int x, int y, int cx, int cy, int padNear, int padFar, const RECT& pane) {
    POINT o{};
    // The low half of align places the label across, the high half up and down. With align
    // 0x00020001, an extent of 40 by 12 and padFar 2, a label at (100, 50) starts at (80, 36):
    // centred on the bar and above the value.
    switch (align & 0xFFFF) {
        case 1:
            o.x = x - cx / 2;
            break;
        case 2:
            o.x = x - cx - padFar;
            break;
        default:
            o.x = x + padNear;
            break;
    }
    switch (align >> 16) {
        case 1:
            o.y = y - cy / 2;
            break;
        case 2:
            o.y = y - cy - padFar;
            break;
        case 3: {
            // Centres the label halfway between the value and the pane edge that is farther from
            // it. Equal distances choose the bottom.
            const int above = y - pane.top - PaneTopMargin, below = pane.bottom - y;
            const int edge = above > below ? pane.top + PaneTopMargin : pane.bottom;
            o.y = (y + edge) / 2 - cy / 2;
            break;
        }
        default:
            o.y = y + padNear;
            break;
    }
    return o;
}

bool ClipLabel(POINT origin, int cx, int cy, const RECT& pane, RECT* clip) {
    clip->left = std::max<LONG>(origin.x, pane.left);
    clip->top = std::max<LONG>(origin.y, pane.top);
    clip->right = std::min<LONG>(origin.x + cx, pane.right);
    clip->bottom = std::min<LONG>(origin.y + cy, pane.bottom);
    // An empty intersection gives false, and the callers then skip the drawing.
    return clip->left < clip->right && clip->top < clip->bottom;
}

using TransparentBltProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// Looked up once per process; without it icons are left out.
TransparentBltProc TransparentCopy() {
    // The static keeps the result of the first lookup, a null one included. The library is not
    // freed, since the kept pointer needs it loaded.
    static TransparentBltProc proc = [] {
        HMODULE library = LoadLibraryA("Msimg32.dll");
        return library ? reinterpret_cast<TransparentBltProc>(GetProcAddress(library, "TransparentBlt")) : nullptr;
    }();
    return proc;
}

// One chart bar of one statement being painted: the surface, the geometry, the statement's colour and pen, and the
// chart and indicator bars it is drawn between (-1 for none before it).
struct DrawnBar {
    EDibBitmap& dib;
    HDC dc;
    BarGeometry g;
    COLORREF own;  // the statement's colour, the inverted background for none
    int x;         // the bar's centre
    int pen;
    // i and previousI number chart bars and give the columns; j and previousJ index the
    // statement's series. The two must not be mixed.
    int32_t i, previousI, j, previousJ;
    uint32_t visible;
    double max;
};

// DRAWTEXT and DRAWNUMBER: the text (or the number in its decimals) aligned at the value, clipped to the pane.
void PaintLabel(CVxIndexDraw& d, const DrawnBar& b) {
    HDC dc = b.dc;
    int y;
    if (!b.g.Y(d.series[0][b.j], &y)) return;
    // The number is formatted into the statement's own text buffer, so each bar overwrites the
    // last one's. series[0] is the height to draw at, series[1] the number and series[2] its
    // decimals: 12.3456 with 2 becomes 12.35.
    if (d.kind == kDrawNumber) {
        const double value = d.series[1][b.j];
        const double places = d.series[2][b.j];
        if (!std::isfinite(value) || std::isnan(places)) return;
        const int decimals = std::clamp(FormulaToInt(places), 0, 10);
        std::snprintf(d.text, sizeof d.text, "%.*f", decimals, value);
    }
    HFONT font = nullptr;
    if (d.fontSize) {
        // Starts from the font now selected, so the sized face differs from it in height alone.
        LOGFONTA face{};
        GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof face, &face);
        // A negative height asks for the character height without the internal leading. Size 12 at
        // 96 dots per inch gives -16.
        face.lfHeight = -(GetDeviceCaps(dc, LOGPIXELSY) * d.fontSize / 72);
        font = CreateFontIndirectA(&face);
    }
    {
        // The sized face, when one was made, for the measure and the text.
        std::optional<ScopedFont> sized;
        if (font) sized.emplace(dc, font);
        // The length is bounded by the buffer, so text that fills it without a terminator is not
        // read past its end.
        const int length = static_cast<int>(strnlen(d.text, sizeof d.text));
        SIZE extent{};
        GetTextExtentPoint32A(dc, d.text, length, &extent);
        const POINT o = LabelOrigin(d.align, b.x, y, extent.cx, extent.cy, 3, 2, b.g.pane);
        RECT clip;
        if (ClipLabel(o, extent.cx, extent.cy, b.g.pane, &clip)) {
            // Saved after the sized font is selected, so the restore undoes the clip, the
            // background mode and the text colour together and leaves the font in place.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, b.own);
            TextOutA(dc, o.x, o.y, d.text, length);
            RestoreDC(dc, saved);
        }
    }
    // The mark at the value is drawn even when the label itself was clipped away entirely.
    if (d.kind == kDrawText) Square3(b.dib, b.x, y, b.own);
}

// DRAWICON and DRAWBMP: the numbered icon (magenta transparent) or the named picture, loaded once per statement.
void PaintPicture(CVxIndexDraw& d, const DrawnBar& b) {
    int y;
    if (!b.g.Y(d.series[0][b.j], &y)) return;
    // A failed load leaves picture null, so the next bar of the statement tries again.
    if (!d.picture) {
        char path[300];
        if (d.kind == kDrawIcon) {
            int32_t number;
            // For an icon the text buffer holds a 32-bit number in its first bytes, not
            // characters. The clamp turns 0 into icon 1 and 20 into icon 14.
            std::memcpy(&number, d.text, sizeof number);
            std::snprintf(path, sizeof path, "..\\cfg\\Icon\\Icon%u.bmp",
                          static_cast<unsigned>(std::clamp(number, 1, 14)));
        } else if (!StatementPicturePath(d.text, path, sizeof path)) {
            return;
        }
        d.picture = LoadStatementPicture(path);
        if (!d.picture) return;
    }
    BITMAP size{};
    GetObjectA(d.picture, sizeof size, &size);
    const POINT o = LabelOrigin(d.align, b.x, y, size.bmWidth, size.bmHeight, 0, 0, b.g.pane);
    RECT clip;
    if (!ClipLabel(o, size.bmWidth, size.bmHeight, b.g.pane, &clip)) return;
    const int w = clip.right - clip.left, h = clip.bottom - clip.top;
    HDC memory = CreateCompatibleDC(b.dc);
    HGDIOBJ previous = SelectObject(memory, d.picture);
    if (d.kind == kDrawBmp) {
        // The source offset skips what the clip cut off: with the pane's left edge at 0, a picture
        // placed at column -5 is copied from its column 5 on.
        BitBlt(b.dc, clip.left, clip.top, w, h, memory, clip.left - o.x, clip.top - o.y, SRCCOPY);
    } else if (TransparentBltProc copy = TransparentCopy()) {
        // Source and destination have the same size, so nothing is stretched.
        copy(b.dc, clip.left, clip.top, w, h, memory, clip.left - o.x, clip.top - o.y, w, h, 0xFF00FF);
    }
    // The picture is taken out of the memory context before that is deleted, because it stays with
    // the statement and is selected again for later bars.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// FILLRGN: the area between the two boundaries from the previous bar to this one.
void PaintFillRegion(const CVxIndexDraw& d, const DrawnBar& b) {
    // The area needs two bars, so the first bar drawn fills nothing.
    if (b.previousI < 0 || b.previousJ < 0) return;
    const BarGeometry& g = b.g;
    // a1 and b1 are the first boundary's rows at the previous bar and at this one, a2 and b2 the
    // second boundary's.
    int a1, b1, a2, b2;
    if (!g.Y(d.series[0][b.previousJ], &a1) || !g.Y(d.series[0][b.j], &b1) || !g.Y(d.series[1][b.previousJ], &a2) ||
        !g.Y(d.series[1][b.j], &b2))
        return;
    const int xa = g.Centre(b.previousI), xb = b.x;
    // Each column takes the rows both boundaries pass through there; the span is cut to the pane and the bitmap, so
    // no column count limits it.
    const int from = std::max({std::min(xa, xb), static_cast<int>(g.pane.left), 0});
    const int to = std::min({std::max(xa, xb), static_cast<int>(g.pane.right), b.dib.width - 1});
    // Widens lo and hi by the rows one boundary crosses within a column. Calling it for both
    // boundaries fills the span between them whichever is on top, also where they cross.
    auto rows = [&](int column, int ya, int yb, double& lo, double& hi) {
        // Both bars can fall on one column when bars are narrow. There is no slope then, and
        // dividing by the distance has to be avoided.
        if (xa == xb) {
            lo = std::min({lo, static_cast<double>(ya), static_cast<double>(yb)});
            hi = std::max({hi, static_cast<double>(ya), static_cast<double>(yb)});
            return;
        }
        const double slope = (static_cast<double>(yb) - ya) / (static_cast<double>(xb) - xa);
        // The half column to either side is cut at the two bars so that the line is not carried
        // past them. From (10, 20) to (14, 28), column 12 runs from 11.5 to 12.5 and takes rows 23
        // to 25; column 10 starts at 10 itself and takes 20 to 21.
        const double u0 =
            std::clamp(column - 0.5, static_cast<double>(std::min(xa, xb)), static_cast<double>(std::max(xa, xb)));
        const double u1 =
            std::clamp(column + 0.5, static_cast<double>(std::min(xa, xb)), static_cast<double>(std::max(xa, xb)));
        const double v0 = std::round(ya + slope * (u0 - xa)), v1 = std::round(ya + slope * (u1 - xa));
        lo = std::min({lo, v0, v1});
        hi = std::max({hi, v0, v1});
    };
    for (int column = from; column <= to; ++column) {
        // Inverted limits, so the first boundary's rows replace both.
        double lo = 1e18, hi = -1e18;
        rows(column, a1, b1, lo, hi);
        rows(column, a2, b2, lo, hi);
        VerticalPixels(b.dib, column, SaturatedPixels(lo), SaturatedPixels(hi), b.own);
    }
}

// STICKLINE: a stick between two values, its width a quarter of the bar's per unit, filled or hollow.
void PaintStickLine(const CVxIndexDraw& d, const DrawnBar& b) {
    const BarGeometry& g = b.g;
    EDibBitmap& dib = b.dib;
    const double w = d.series[2][b.j];
    int y1, y2;
    if (!std::isfinite(w) || !g.Y(d.series[0][b.j], &y1) || !g.Y(d.series[1][b.j], &y2)) return;
    const double k = static_cast<double>(b.i) - g.first;
    // The part of the bar the stick leaves free is split evenly to its two sides. With gap 2, bar
    // width 8 and w 2, the first bar's stick runs from 4 to 8 within a bar from 2 to 10; w 4
    // covers the bar.
    int left = g.pane.left + SaturatedPixels(g.gap + (g.gap + g.width) * k + g.width * (1 - w / 4) / 2);
    int right = left + SaturatedPixels(g.width * w / 4);
    // A negative w puts the right side before the left; after the swap, -2 gives the same stick as
    // 2.
    if (right < left) std::swap(left, right);
    // One is added because bottom is exclusive, so the lower value's own row is painted too.
    const int top = std::min(y1, y2), bottom = std::max(y1, y2) + 1;
    if (y1 == y2) {
        if (left == right)
            dib.SetPixel(left, top, b.own);
        else
            FillPixels(dib, left, top, right, top + 1, b.own);
    } else if (left == right) {
        // A stick too narrow for a pixel is still drawn one pixel wide.
        FillPixels(dib, left, top, left + 1, bottom, b.own);
    } else if (d.series[3][b.j] == 0) {
        FillPixels(dib, left, top, right, bottom, b.own);
    } else {
        // Reached for anything but 0, a value that is not a number included, as that compares
        // unequal to 0.
        FramePixels(dib, left, top, right, bottom, b.own);
    }
}

// DRAWKLINE and the bar line: a candle or an open-high-low-close bar in the rising and falling colours.
void PaintCandle(const CVxIndexDraw& d, const DrawnBar& b) {
    EDibBitmap& dib = b.dib;
    const int j = b.j;
    // The series come in the order high, open, low, close.
    const double high = d.series[0][j], open = d.series[1][j], low = d.series[2][j], close = d.series[3][j];
    int yH, yO, yL, yC;
    // One value that is not finite drops the whole candle.
    if (!b.g.Y(high, &yH) || !b.g.Y(open, &yO) || !b.g.Y(low, &yL) || !b.g.Y(close, &yC)) return;
    const bool ownColour = d.colour != 0xFFFFFFFF;
    const COLORREF falling = ownColour ? d.colour : ColorScheme.colors[kColorLinePrimary];
    const COLORREF rising = ownColour ? d.colour : ColorScheme.colors[kColorLineSecondary];
    // The colour goes by the prices, not the rows: a candle whose open and close share a row still
    // shows as rising or falling if they differ.
    const COLORREF line = open > close   ? falling
                          : open < close ? rising
                                         : (ownColour ? d.colour : InvertedBackground());
    const int left = b.g.Left(b.i), right = left + SaturatedPixels(b.g.width);
    const int mid = (left + right) / 2;
    const int top = std::min(yO, yC), bottom = std::max(yO, yC);
    if (d.kind == kDrawKLine) {
        // A body without height is drawn as a single row so that it stays visible.
        if (yO == yC) {
            if (left == right)
                dib.SetPixel(left, top, open > close ? falling : rising);
            else
                FillPixels(dib, left, top, right, top + 1, line);
        } else if (left == right) {
            VerticalPixels(dib, left, top, bottom, line);
        } else if (open > close) {
            // Falling bodies are filled in both modes.
            FillPixels(dib, left, top, right, bottom + 1, falling);
        } else if (KLineMode) {
            // Open and close differ here, since equal prices share a row and were handled above,
            // so what is not falling is rising.
            FramePixels(dib, left, top, right, bottom + 1, rising);
        } else {
            FillPixels(dib, left, top, right, bottom + 1, rising);
        }
        // A shadow is left out when its end lies on the body's edge, as there is nothing to join.
        if (yH != top) VerticalPixels(dib, mid, yH, top, line);
        if (yL != bottom) VerticalPixels(dib, mid, bottom, yL, line);
        return;
    }
    // Three fifths of the left half: 5 pixels give a tick of 3. Multiplying before the integer
    // division keeps it from coming out as 0.
    const int tick = (mid - left) * 3 / 5;
    if (open == close) {
        if (left == right)
            dib.SetPixel(left, yO, open > close ? falling : rising);
        else
            HorizontalPixels(dib, mid - tick, right - 1, yO, line);
    } else if (left == right) {
        VerticalPixels(dib, left, top, bottom, line);
    } else {
        // The open is marked to the left of the stem and the close to its right.
        HorizontalPixels(dib, mid - tick, mid - 1, yO, line);
        HorizontalPixels(dib, mid, right - 1, yC, line);
    }
    VerticalPixels(dib, mid, yH, yL, line);
}

// PARTLINE: a mark of the dot style at the value, or the piece of line from the previous bar's value.
void PaintPartLine(const CVxIndexDraw& d, const DrawnBar& b) {
    EDibBitmap& dib = b.dib;
    const int x = b.x, pen = b.pen;
    const COLORREF own = b.own;
    int y;
    if (!b.g.Y(d.series[0][b.j], &y)) return;
    if (d.dotStyle == 3) {
        // Four sides of three pixels with the corners left out make a small ring around the value.
        HorizontalPixels(dib, x - 1, x + 1, y - 2, own);
        HorizontalPixels(dib, x - 1, x + 1, y + 2, own);
        VerticalPixels(dib, x - 2, y - 1, y + 1, own);
        VerticalPixels(dib, x + 2, y - 1, y + 1, own);
    } else if (d.dotStyle == 10) {
        // Two diagonals of five pixels that cross at the value.
        for (int k = -2; k <= 2; ++k) {
            dib.SetPixel(x + k, y + k, own);
            dib.SetPixel(x + k, y - k, own);
        }
    } else if (d.dotStyle == 9) {
        if (pen == 0) return;
        // A square with the pen's thickness as its side: pen 4 covers x - 2 to x + 1, pen 5 covers
        // x - 2 to x + 2.
        FillPixels(dib, x - pen / 2, y - pen / 2, x - pen / 2 + pen, y - pen / 2 + pen, own);
    } else if (d.dotStyle == 0 && b.previousI >= 0 && b.previousJ >= 0) {
        int y0;
        // A previous value that is not finite leaves a gap before this bar.
        if (!b.g.Y(d.series[0][b.previousJ], &y0)) return;
        ScopedPen p(b.dc, PS_SOLID, pen, own);
        PaintLine(dib, b.dc, b.g.Centre(b.previousI), y0, x, y, pen + 8);
    }
}

// POLYLINE: the line on from the last point drawn, entering the pane at its left edge.
void PaintPolyLine(CVxIndexDraw& d, const DrawnBar& b) {
    const RECT& pane = b.g.pane;
    const int x = b.x;
    int y;
    if (!b.g.Y(d.series[0][b.j], &y)) {
        // A value that is not finite ends the piece; the next point starts afresh.
        d.lastX = d.lastY = kNoPoint;
        return;
    }
    // A point outside the pane draws nothing but is still remembered below, so the next piece
    // starts from its true position.
    if (d.lastX != kNoPoint && d.lastY != kNoPoint && b.g.InPane(x, y)) {
        double sx = d.lastX, sy = d.lastY;
        if (sx < pane.left && x != sx) {
            const double slope = (y - sy) / (x - sx);
            // From (-10, 100) to (10, 80) with the pane's left edge at 0, the slope is -1 and the
            // line enters at row 90.
            sy = std::trunc(sy + slope * (pane.left - sx));
            sx = pane.left;
            const int upper = pane.top + PaneTopMargin;
            if ((sy < upper || sy > pane.bottom) && slope != 0) {
                const double edge = sy < upper ? upper : pane.bottom;
                // The line can still be above or below the pane at the left edge, so its start
                // moves on to where it crosses the limit. From (-10, 300) to (10, 100) with bottom
                // 150, the slope is -10, the row at column 0 is 200, and the start becomes (5,
                // 150).
                sx = std::trunc(d.lastX + (edge - d.lastY) / slope);
                sy = edge;
            }
        }
        ScopedPen p(b.dc, PS_SOLID, b.pen, b.own);
        PaintLine(b.dib, b.dc, SaturatedPixels(sx), SaturatedPixels(sy), x, y, b.pen + 8);
    }
    d.lastX = x;
    d.lastY = y;
}

// DRAWLINE: a start condition's point pairs with the next end's; the line between them, drawn on to the pane's right
// edge when asked, cut where it enters the pane.
void PaintStraightLine(CVxIndexDraw& d, const DrawnBar& b) {
    const RECT& pane = b.g.pane;
    const int x = b.x;
    if (d.lastX == kNoPoint) {
        int y;
        // A start without a value still pairs with the next end, which then draws nothing.
        if (!b.g.Y(d.series[0][b.j], &y)) y = kNoStartValue;
        // The first call of a pair stores the start and paints nothing; a lastX that is set makes
        // the next call the end.
        d.lastX = x;
        d.lastY = y;
        return;
    }
    int ey;
    const double startX = d.lastX, startY = d.lastY;
    // The pair is used up before the checks, so an end that cannot be drawn does not leave its
    // start waiting for another one.
    d.lastX = d.lastY = kNoPoint;
    if (startY == kNoStartValue || !b.g.Y(d.series[2][b.j], &ey) || !b.g.InPane(x, ey)) return;
    // Start and end on one column have no slope; 0 avoids the division and also turns off the cuts
    // below.
    const double slope = x != startX ? (ey - startY) / (x - startX) : 0;
    double sx = startX, sy = startY;
    bool moved = false;
    if (sx < pane.left) {
        // Remembers that the start lies left of the pane, so that no start mark is drawn at the
        // point where the line merely enters.
        moved = true;
        sy = startY + slope * (pane.left - startX);
        sx = pane.left;
        if ((sy < pane.top || sy > pane.bottom) && slope != 0) {
            const double edge = sy < pane.top ? pane.top : pane.bottom;
            sx = startX + (edge - startY) / slope;
            sy = edge;
        }
    }
    double fx = x, fy = ey;
    if (d.series[3][b.j] != 0 && x != startX) {
        fx = pane.right;
        fy = ey + slope * (pane.right - x);
        const int upper = pane.top + PaneTopMargin;
        if ((fy < upper || fy > pane.bottom) && slope != 0) {
            const double edge = fy < upper ? upper : pane.bottom;
            // With start (20, 100), end (40, 80), right edge 100 and upper limit 30, the line
            // would reach row 20 at the right edge, so it is cut back to (90, 30).
            fx = x + (edge - ey) / slope;
            fy = edge;
        }
    }
    if (!moved) Square3(b.dib, SaturatedPixels(sx), SaturatedPixels(sy), b.own);
    // The mark sits on the end point itself, also when the line is drawn on beyond it.
    Square3(b.dib, x, ey, b.own);
    ScopedPen p(b.dc, PS_SOLID, b.pen, b.own);
    PaintLine(b.dib, b.dc, SaturatedPixels(sx), SaturatedPixels(sy), SaturatedPixels(fx), SaturatedPixels(fy),
              b.pen + 8);
}

// DRAWSL: a sloped line from the value, to the right, the left or both, as long as asked and kept in the range.
void PaintSlopedLine(const CVxIndexDraw& d, const DrawnBar& b) {
    const BarGeometry& g = b.g;
    const int x = b.x, i = b.i;
    // p is the value at the bar, s its change per bar, len the length in bars and dir the
    // direction.
    const double p = d.series[0][b.j], s = d.series[1][b.j], len = d.series[2][b.j], dir = d.series[3][b.j];
    int y;
    if (!g.Y(p, &y) || !std::isfinite(s) || std::isnan(len) || std::isnan(dir) || !g.InPane(x, y)) return;
    Square3(b.dib, x, y, b.own);
    ScopedPen line(b.dc, PS_SOLID, b.pen, b.own);
    // Draws n bars to the right for sign 1 or to the left for sign -1, shortened to where the line
    // leaves the value range. With p 10, s 2, max 20 and n 8 the end would be 26, so n becomes 5
    // and the end 20.
    auto reach = [&](double n, int sign) {
        double end = p + sign * s * n;
        if (end > b.max && s != 0)
            n = sign * (b.max - p) / s;
        else if (end < g.min && s != 0)
            n = sign * (g.min - p) / s;
        end = p + sign * s * n;
        int ey;
        if (!g.Y(end, &ey)) return;
        // A shortened n can be fractional, which is why Centre takes a double.
        PaintLine(b.dib, b.dc, x, y, g.Centre(static_cast<double>(i) + sign * n), ey, b.pen + 8);
    };
    const int code = FormulaToInt(dir);
    // Direction 1 goes left, 2 goes both ways and other values go right.
    if (code != 1) {
        // The bars from this one to the last visible one: with first 100 and 50 visible, bar 120
        // has 29 left.
        double n = static_cast<double>(b.visible) - (static_cast<double>(i) - g.first) - 1;
        // A length below 1, or one that reaches past the visible bars, runs to the last of them;
        // 3.7 counts as 3.
        if (len >= 1 && len < n) n = std::trunc(len);
        reach(n, 1);
    }
    if (code == 1 || code == 2) {
        double n = static_cast<double>(i) - g.first;
        if (len >= 1 && len < n) n = std::trunc(len);
        reach(n, -1);
    }
}

// VERTLINE: the pane's height at the bar.
void PaintVerticalLine(const DrawnBar& b) {
    const BarGeometry& g = b.g;
    if (b.x < g.pane.left || b.x > g.pane.right) return;
    // The ends come from the value range, so a reversed pane swaps them without a case of its own.
    const int top = PaneYFromOffset(g.reversed, g.pane, SaturatedPixels(g.scale * (b.max - g.min)));
    const int bottom = PaneYFromOffset(g.reversed, g.pane, 0);
    ScopedPen p(b.dc, PS_SOLID, b.pen, b.own);
    PaintLine(b.dib, b.dc, b.x, top, b.x, bottom, b.pen + 8);
}

}  // namespace

void CVxIndexDraw::Paint(EDibBitmap* surface, double gap, double width, int32_t i, int32_t previousI, uint32_t first,
                         uint32_t visible, int32_t j, int32_t previousJ, double scale, double min, double max,
                         const RECT& pane, uint8_t reversed) {
    // A negative j means that there is no indicator bar to draw. Paint does not test the bar's
    // condition bit; calling it for the wanted bars is up to the caller, which must also keep j
    // within the buffers.
    if (!surface || !surface->selectedDc || j < 0 || kind == kDrawBkBmp || kind == kDrawGbk) return;
    const uint32_t wanted = DrawKindSeries(kind);
    // The painters index the series without checking them, so a missing one ends the call here.
    for (int k = 0; k < 4; ++k)
        if ((wanted & (1u << k)) && !series[k]) return;
    if (DrawKindHasMask(kind) && !mask) return;
    if (kind == kDrawLine && (!series[0] || !series[2] || !series[3])) return;

    const BarGeometry g{gap, width, first, scale, min, pane, reversed != 0};
    // Initialised by position, so the order has to follow the fields of DrawnBar; the three bar
    // numbers after i share its type and would be swapped unnoticed.
    const DrawnBar bar{*surface,    surface->selectedDc, g,       colour == 0xFFFFFFFF ? InvertedBackground() : colour,
                       g.Centre(i), thickness,           i,       previousI,
                       j,           previousJ,           visible, max};
    switch (kind) {
        case kDrawText:
        case kDrawNumber:
            return PaintLabel(*this, bar);
        case kDrawIcon:
        case kDrawBmp:
            return PaintPicture(*this, bar);
        case kDrawFillRgn:
            return PaintFillRegion(*this, bar);
        case kDrawStickLine:
            return PaintStickLine(*this, bar);
        case kDrawKLine:
        case kDrawBarLine:
            return PaintCandle(*this, bar);
        case kDrawPartLine:
            return PaintPartLine(*this, bar);
        case kDrawPolyLine:
            return PaintPolyLine(*this, bar);
        case kDrawLine:
            return PaintStraightLine(*this, bar);
        case kDrawSl:
            return PaintSlopedLine(*this, bar);
        case kDrawVertLine:
            return PaintVerticalLine(bar);
        default:
            return;
    }
}

void CVxIndexDraw::PaintBackground(HDC dc, const RECT& pane, CVxIndex* index, const char* code, uint8_t periodKind,
                                   int32_t periodParam, NAMEITEM* contract, uint32_t first, uint32_t visible,
                                   const uint32_t* times, uint32_t timeCount, BarRecord* bars, uint32_t barCount,
                                   uint32_t priceScale) {
    // One bar, the last with data at or before the last visible time, decides the background of
    // the whole pane.
    if (kind != kDrawBkBmp && kind != kDrawGbk) return;
    if (!dc || !times || !bars || timeCount == 0 || barCount == 0 || visible == 0 || first >= timeCount) return;
    // Added in 64 bits so that first plus visible cannot wrap. With first 90, visible 30 and 100
    // times the result is 99.
    const uint32_t lastVisible = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(first) + visible - 1, static_cast<uint64_t>(timeCount) - 1));
    const uint32_t time = times[lastVisible];
    // Nothing is drawn when the data starts after the visible times or ends before them. This and
    // the search below rely on bars in ascending time.
    if (bars[0].time > time || bars[barCount - 1].time < times[first]) return;
    const int bar = time >= bars[barCount - 1].time
                        ? static_cast<int>(barCount - 1)
                        : FindBarAtOrBefore(bars, static_cast<int>(std::min<uint32_t>(barCount, 0x7FFFFFFF)), time);
    if (bar < 0 || static_cast<uint32_t>(bar) >= barCount) return;

    IndexEvalContext context = MakeEvalContext(index, code, periodKind, periodParam, contract, bars,
                                               static_cast<uint32_t>(bar), 1, priceScale);
    // Each expression gets a serial of its own, as a Pass does, and a missing one gives 0, so a
    // statement without a condition draws nothing.
    auto at = [&](CVxIndexExpression* e) {
        context.serial = NextEvalSerial();
        context.current = static_cast<uint32_t>(bar);
        return e ? e->Evaluate(&context) : 0.0;
    };
    if (at(condition) == 0) return;

    const int left = pane.left + 1, top = pane.top + PaneTopMargin, right = pane.right, bottom = pane.bottom;
    if (kind == kDrawBkBmp) {
        if (!picture) {
            char path[300];
            if (!StatementPicturePath(text, path, sizeof path)) return;
            picture = LoadStatementPicture(path);
            if (!picture) return;
        }
        BITMAP size{};
        GetObjectA(picture, sizeof size, &size);
        // A picture larger than the pane is cut, not scaled; a smaller one leaves the rest of the
        // pane as it was.
        const int x1 = std::min(right, left + static_cast<int>(size.bmWidth));
        const int y1 = std::min(bottom, top + static_cast<int>(size.bmHeight));
        if (x1 - left - 1 <= 0 || y1 <= top) return;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, picture);
        BitBlt(dc, left, top, x1 - left - 1, y1 - top, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        return;
    }

    // Colours and the direction are rounded the way the formula gives them, saturated to their ranges.
    const uint32_t c1 = static_cast<uint32_t>(FormulaToInt(at(args[0]) + 0.5));
    const uint32_t c2 = static_cast<uint32_t>(FormulaToInt(at(args[1]) + 0.5));
    // 0 runs the gradient from left to right and 1 from top to bottom; other values draw nothing.
    const int32_t direction = FormulaToInt(at(args[2]) + 0.5);
    // Not core's BlendColour: a statement's gradient takes the whole blended value down to the level below, where
    // the painters' blend truncates the step, so a falling channel lands one level lower here; the pictures drawn
    // by formulas keep the colours they have always had.
    auto blend = [&](double f) {
        COLORREF out = 0;
        // Blends the three colour bytes one by one. From 200 to 100 at f 0.005 the value 199.5
        // becomes 199, where truncating the step of -0.5 would have kept 200.
        for (int shift = 0; shift <= 16; shift += 8) {
            const double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
            out |= static_cast<COLORREF>(static_cast<int>(a + (b - a) * f) & 0xFF) << shift;
        }
        return out;
    };
    if (direction == 0 && right > left) {
        for (int x = left; x <= right - 2; ++x) {
            // The fraction is 0 at the first column and stays below 1 at the last, so the second
            // colour is approached but not fully reached.
            ScopedPen p(dc, PS_SOLID, 1, blend(static_cast<double>(x - left) / (right - left)));
            MoveToEx(dc, x, top, nullptr);
            LineTo(dc, x, bottom);
        }
    } else if (direction == 1 && bottom > top) {
        for (int y = top; y <= bottom - 1; ++y) {
            ScopedPen p(dc, PS_SOLID, 1, blend(static_cast<double>(y - top) / (bottom - top)));
            MoveToEx(dc, left, y, nullptr);
            // LineTo leaves out its end point, so the last column painted is right - 2, the same
            // as in the other direction.
            LineTo(dc, right - 1, y);
        }
    }
}
