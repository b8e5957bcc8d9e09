// GDI drawing with Win32's pixel rules: pixels, lines that leave out their end point, rectangles that exclude
// their right and bottom edges, mix modes that a second pass undoes, shapes, blits with raster operations,
// gradients and alpha blending. Exact primitives write the surface bytes directly; curves go through Qt.
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <cmath>
#include <cstring>

#include "win32/gdi_internal.h"

namespace {

// COLORREF keeps red in its low byte, while the surface rows keep blue first. Swapping the outer
// bytes gives a value whose low byte is blue, so Store can write it byte by byte: pure red
// 0x0000FF becomes 0xFF0000. The top byte is dropped, which keeps later comparisons and mixes to
// 24 bits.
inline uint32_t Bgr(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The swap is its own inverse, so a colour that went through Bgr comes back unchanged, again with
// a zero top byte.
inline COLORREF FromBgr(uint32_t v) {
    return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

// The value is built from single bytes, so a 24-bit pixel at an unaligned address reads correctly
// and the fourth byte of a 32-bit pixel stays out of mixes and colour comparisons.
inline uint32_t Load(const VxSurface& s, const uint8_t* p) {
    return s.bpp == 4 ? (p[0] | (p[1] << 8) | (p[2] << 16)) : (p[0] | (p[1] << 8) | (p[2] << 16));
}
inline void Store(const VxSurface& s, uint8_t* p, uint32_t bgr) {
    p[0] = static_cast<uint8_t>(bgr);
    p[1] = static_cast<uint8_t>(bgr >> 8);
    p[2] = static_cast<uint8_t>(bgr >> 16);
    // The fourth byte is set to opaque on each write, whatever the mix was, because the packed
    // value carries no alpha of its own.
    if (s.bpp == 4) p[3] = 0xFF;
}

// A binary raster operation (R2_*) on packed 24-bit values.
inline uint32_t Mix(int rop2, uint32_t pen, uint32_t dst) {
    // The complements below also set the top eight bits; the mask at the end clears them. R2_NOT
    // on black, for instance, gives 0xFFFFFFFF here and 0xFFFFFF on return.
    uint32_t r;
    switch (rop2) {
        case R2_BLACK:
            r = 0;
            break;
        case R2_NOTMERGEPEN:
            r = ~(pen | dst);
            break;
        case R2_MASKNOTPEN:
            r = ~pen & dst;
            break;
        case R2_NOTCOPYPEN:
            r = ~pen;
            break;
        case R2_MASKPENNOT:
            r = pen & ~dst;
            break;
        case R2_NOT:
            r = ~dst;
            break;
        case R2_XORPEN:
            r = pen ^ dst;
            break;
        case R2_NOTMASKPEN:
            r = ~(pen & dst);
            break;
        case R2_MASKPEN:
            r = pen & dst;
            break;
        case R2_NOTXORPEN:
            r = ~(pen ^ dst);
            break;
        case R2_NOP:
            r = dst;
            break;
        case R2_MERGENOTPEN:
            r = ~pen | dst;
            break;
        case R2_MERGEPENNOT:
            r = pen | ~dst;
            break;
        case R2_MERGEPEN:
            r = pen | dst;
            break;
        case R2_WHITE:
            r = 0xFFFFFF;
            break;
        // R2_COPYPEN ends here, and so does a mode with no case of its own: both store the pen
        // colour.
        default:
            r = pen;
            break;
    }
    return r & 0xFFFFFF;
}

// A ternary raster operation (the middle byte of a Win32 ROP code) on packed values, bit by bit.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    // Bit i of the code is the result for one combination of inputs: 4 in i stands for the
    // pattern, 2 for the source, 1 for the destination. Each set bit adds the positions where the
    // inputs match that combination. SRCCOPY has code 0xCC, bits 2, 3, 6 and 7, exactly those with
    // the source set, so the result is s.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

bool InClip(VxDc& dc, int x, int y) {
    // VxDcClip is called before clipBounds is read, as in ThinLine and Polyline; keep that order
    // when adding a reader of the bounds.
    const auto& rects = VxDcClip(dc);
    const RECT& b = dc.clipBounds;
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
    // With one rectangle the bounds test has already decided. With several, the bounds may cover
    // gaps between them, so the list is searched; an empty list gives false.
    if (rects.size() == 1) return true;
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// A pixel known to lie inside the clip.
inline void PutClippedPixel(VxDc& dc, int x, int y, uint32_t bgr, int rop2) {
    // Neither the clip test nor VxNoteDrawn happens here. The caller must have done both, as
    // ThinLine does by checking and noting the box of the whole line.
    uint8_t* p = dc.surface->Pixel(x, y);
    Store(*dc.surface, p, rop2 == R2_COPYPEN ? bgr : Mix(rop2, bgr, Load(*dc.surface, p)));
}

// Tests and notes a single pixel by itself, so it suits scattered pixels such as the focus
// rectangle's dots and lines that may cross the clip's edge.
void PutPixel(VxDc& dc, int x, int y, uint32_t bgr, int rop2) {
    if (!InClip(dc, x, y)) return;
    VxNoteDrawn(dc, RECT{x, y, x + 1, y + 1});
    uint8_t* p = dc.surface->Pixel(x, y);
    Store(*dc.surface, p, rop2 == R2_COPYPEN ? bgr : Mix(rop2, bgr, Load(*dc.surface, p)));
}

// Swaps edges given in the wrong order; equal edges stay equal, so an empty rectangle remains
// empty.
RECT Normalized(RECT r) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

// Maps the two corners without putting them in order. A reversed rectangle stays reversed, which
// the fills treat as empty; InvertRect normalizes the result for that reason.
RECT ToSurfaceRect(const VxDc& dc, const RECT& r) {
    POINT a = VxToSurface(dc, r.left, r.top), b = VxToSurface(dc, r.right, r.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

// A selected handle that no longer finds a pen falls back to the stock black one. The result can
// still be null, so callers test it.
std::shared_ptr<GdiObject> CurrentPen(const VxDc& dc) {
    auto p = VxFindGdiObject(dc.state.pen, GdiKind::Pen);
    if (!p) p = VxFindGdiObject(GetStockObject(BLACK_PEN), GdiKind::Pen);
    return p;
}

// The test is on the handle selected in the DC, not on the object passed in, so pen must be the
// DC's current pen. For DC_PEN the colour comes from the DC's state instead of the shared stock
// object.
COLORREF PenColor(const VxDc& dc, const GdiObject& pen) {
    return dc.state.pen == GetStockObject(DC_PEN) ? dc.state.dcPenColor : pen.color;
}

// The callers take CLR_INVALID from here to mean that the interior isn't filled.
COLORREF CurrentBrushColor(const VxDc& dc) {
    return VxBrushColor(static_cast<HBRUSH>(dc.state.brush), &dc);
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Dash patterns of cosmetic pens, in pixels: on, off, on, off …
const std::vector<int>& DashPattern(int style) {
    // Even positions are drawn and odd ones are gaps, so a pattern needs an even number of
    // entries. The vectors are static because references to them are returned. An empty pattern
    // means an unbroken line, which callers use as the test for solid.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3},
        alternate{1, 1}, none{};
    switch (style) {
        case PS_DASH:
            return dash;
        case PS_DOT:
            return dot;
        case PS_DASHDOT:
            return dashDot;
        case PS_DASHDOTDOT:
            return dashDotDot;
        case PS_ALTERNATE:
            return alternate;
        default:
            return none;
    }
}

// Widths 0 and 1 both count as one pixel. These pens take the exact pixel path in ThinLine; wider
// ones go through Qt.
bool IsThin(const GdiObject& pen) {
    return pen.penWidth <= 1;
}

QPen ToQPen(const VxDc& dc, const GdiObject& pen) {
    // A null pen must become Qt::NoPen, since a QPen built from a colour would draw a solid
    // outline.
    if (pen.penStyle == PS_NULL) return QPen(Qt::NoPen);
    QPen q(ToQColor(PenColor(dc, pen)));
    q.setWidth(pen.penWidth);
    q.setCapStyle(pen.penEndCap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                  : pen.penEndCap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                      : Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    // Dash styles are passed on for one-pixel pens; a wider pen draws solid. DrawLine sends thin
    // pens to ThinLine before it gets here, so these styles matter for the outlines drawn by
    // QtShape.
    if (pen.penWidth <= 1) {
        switch (pen.penStyle) {
            case PS_DASH:
                q.setStyle(Qt::DashLine);
                break;
            case PS_DOT:
                q.setStyle(Qt::DotLine);
                break;
            case PS_DASHDOT:
                q.setStyle(Qt::DashDotLine);
                break;
            case PS_DASHDOTDOT:
                q.setStyle(Qt::DashDotDotLine);
                break;
            default:
                break;
        }
    }
    return q;
}

// Sets the painter's mode for one drawing. Callers set it back to SourceOver afterwards, so that
// the next user of the DC's painter doesn't inherit a raster operation.
void ApplyRop(QPainter* p, int rop2, const VxSurface& s) {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Qt's raster operations work on 32-bit surfaces; other mixes draw as copies there.
    if (s.bpp == 4) {
        if (rop2 == R2_XORPEN) mode = QPainter::RasterOp_SourceXorDestination;
        if (rop2 == R2_NOT) mode = QPainter::RasterOp_NotDestination;
        if (rop2 == R2_NOTXORPEN) mode = QPainter::RasterOp_NotSourceXorDestination;
        if (rop2 == R2_MASKPEN) mode = QPainter::RasterOp_SourceAndDestination;
        if (rop2 == R2_MERGEPEN) mode = QPainter::RasterOp_SourceOrDestination;
    }
    p->setCompositionMode(mode);
}

// A one-pixel line from a to b in surface coordinates, b left out, in the pen's style.
void ThinLine(VxDc& dc, POINT a, POINT b, const GdiObject& pen) {
    const auto& pattern = DashPattern(pen.penStyle);
    uint32_t color = Bgr(PenColor(dc, pen));
    uint32_t bk = Bgr(dc.state.bkColor);
    // In OPAQUE mode the gaps of a dashed line are painted in the background colour; otherwise
    // they leave the surface alone.
    bool opaqueGaps = dc.state.bkMode == OPAQUE;
    int rop = dc.state.rop2;
    int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // Solid horizontal and vertical lines are one-pixel rectangles: the chart's wicks and grid draw fast.
    if (pattern.empty() && (dx == 0 || dy == 0) && (dx | dy)) {
        RECT r;
        // The start pixel is included and the end left out in both directions. From x = 10 to x =
        // 5 the pixels are 10 down to 6, so the rectangle runs from b.x + 1 = 6 to a.x + 1 = 11,
        // its right edge excluded.
        if (dy == 0)
            r = sx > 0 ? RECT{a.x, a.y, b.x, a.y + 1} : RECT{b.x + 1, a.y, a.x + 1, a.y + 1};
        else
            r = sy > 0 ? RECT{a.x, a.y, a.x + 1, b.y} : RECT{a.x, b.y + 1, a.x + 1, a.y + 1};
        // The fill clips and notes the area itself, so this branch leaves before the noting below.
        VxFillSurfaceRect(dc, r, PenColor(dc, pen), rop);
        return;
    }
    // One pixel is drawn for each step along the longer axis, before moving on, so the loops stop
    // just short of b. Two equal points give zero steps and draw nothing.
    int steps = std::max(dx, dy);
    VxNoteDrawn(dc, RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1});
    // Whole rows or columns outside the clip are skipped cheaply for the common axis-aligned case.
    const auto& rects = VxDcClip(dc);
    const RECT& cb = dc.clipBounds;
    if (dy == 0 && (a.y < cb.top || a.y >= cb.bottom)) return;
    if (dx == 0 && (a.x < cb.left || a.x >= cb.right)) return;
    // Every pixel of the line lies in the box of its ends: inside one clip rectangle none needs testing.
    const bool inside = rects.size() == 1 && std::min(a.x, b.x) >= cb.left && std::max(a.x, b.x) < cb.right &&
                        std::min(a.y, b.y) >= cb.top && std::max(a.y, b.y) < cb.bottom;
    // Bresenham's error term. From (0,0) to (5,2) dx = 5, dy = 2 and err starts at 3; the pixels
    // are (0,0), (1,0), (2,1), (3,1) and (4,2). Polyline computes the same pixels by formula, so a
    // change to the stepping here must be made there too.
    int err = dx - dy;
    int x = a.x, y = a.y;
    VxSurface& s = *dc.surface;
    if (inside && pattern.empty() && rop == R2_COPYPEN && s.bpp == 4) {
        // The same steps writing straight into the rows: a steep chart line touches one pixel a row.
        const uint32_t v = color | 0xFF000000u;
        uint8_t* p = s.Pixel(x, y);
        // In a bottom-up surface the next row down lies at a lower address, so the row step is
        // negated before the line's own direction is applied.
        const ptrdiff_t xStep = 4 * sx, yStep = (s.bottomUp ? -s.stride : s.stride) * static_cast<ptrdiff_t>(sy);
        for (int i = 0; i < steps; ++i) {
            memcpy(p, &v, 4);
            // Both tests use the value from before either update; a step that passes both moves
            // diagonally. Testing the updated err would change which pixels are drawn.
            int e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                p += xStep;
            }
            if (e2 < dx) {
                err += dx;
                p += yStep;
            }
        }
        return;
    }
    // The faster function skips the clip test and is chosen only when the whole box lies inside a
    // single clip rectangle.
    const auto put = inside ? PutClippedPixel : PutPixel;
    // The dash state is local, so the pattern starts afresh with each call, and therefore at each
    // corner of a dashed Polyline.
    size_t seg = 0;
    int left = pattern.empty() ? 0 : pattern[0];
    for (int i = 0; i < steps; ++i) {
        bool on = true;
        if (!pattern.empty()) {
            on = (seg % 2) == 0;
            // left counts the pixels remaining in the current piece. With the dot pattern {3, 3},
            // pixels 0 to 2 are on; the count then reaches 0, seg becomes 1, and pixels 3 to 5 are
            // a gap.
            if (--left <= 0) {
                seg = (seg + 1) % pattern.size();
                left = pattern[seg];
            }
        }
        if (on)
            put(dc, x, y, color, rop);
        else if (opaqueGaps)
            put(dc, x, y, bk, rop);
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// Takes logical points and converts them here, so callers must not convert first. It does not move
// the DC's current position; LineTo and PolylineTo do that themselves.
void DrawLine(VxDc& dc, POINT from, POINT to) {
    auto pen = CurrentPen(dc);
    if (!pen || pen->penStyle == PS_NULL || !dc.surface) return;
    POINT a = VxToSurface(dc, from.x, from.y), b = VxToSurface(dc, to.x, to.y);
    if (IsThin(*pen)) {
        ThinLine(dc, a, b, *pen);
        return;
    }
    QPainter* p = VxDcPainter(dc);
    if (!p) return;
    ApplyRop(p, dc.state.rop2, *dc.surface);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(ToQPen(dc, *pen));
    p->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    // The painter belongs to the DC and is used again, so the mode must not outlast this line.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Fills a closed shape through Qt with the DC's brush and pen; points are logical.
template <typename Fn>
void QtShape(VxDc& dc, bool fill, Fn draw) {
    if (!dc.surface) return;
    QPainter* p = VxDcPainter(dc);
    if (!p) return;
    auto pen = CurrentPen(dc);
    // The colour decides whether to fill; the brush object looked up below decides whether the
    // fill is hatched.
    COLORREF brush = CurrentBrushColor(dc);
    ApplyRop(p, dc.state.rop2, *dc.surface);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(pen ? ToQPen(dc, *pen) : QPen(Qt::NoPen));
    auto b = VxFindGdiObject(dc.state.brush, GdiKind::Brush);
    if (!fill || brush == CLR_INVALID) {
        p->setBrush(Qt::NoBrush);
    } else if (b && b->brushStyle == BS_HATCHED) {
        // The table is indexed by the hatch number 0 to 5, in the order of the Win32 HS_
        // constants; the clamp keeps other values inside it.
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        p->setBrush(QBrush(ToQColor(brush), hatches[std::clamp(b->hatch, 0, 5)]));
    } else {
        p->setBrush(ToQColor(brush));
    }
    // The callback runs once pen, brush and mode are set, and may rely on them: the one in
    // FillRect reads the brush back from the painter.
    draw(p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPoint Q(const VxDc& dc, int x, int y) {
    POINT s = VxToSurface(dc, x, y);
    return QPoint(s.x, s.y);
}

}  // namespace

// The common path of solid fills. It takes surface coordinates with right and bottom excluded, and
// does its own clipping. A reversed or empty rectangle paints nothing, so callers need not check
// for one.
void VxFillSurfaceRect(VxDc& dc, RECT r, COLORREF color, int rop2) {
    if (!dc.surface) return;
    // The area is noted before clipping, so it can be larger than what gets painted.
    VxNoteDrawn(dc, r);
    VxSurface& s = *dc.surface;
    uint32_t bgr = Bgr(color);
    for (const RECT& c : VxDcClip(dc)) {
        int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
        int rr = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
        // A clip rectangle that misses the fill gives an empty intersection; the pixel addresses
        // below must not be computed for it.
        if (l >= rr || t >= b) continue;
        if (rop2 == R2_COPYPEN && s.bpp == 4 && rr - l <= 8) {
            // Narrow columns (a line's pixel a row) are stored directly: a row copy per pixel costs more.
            const uint32_t v = bgr | 0xFF000000u;
            // Rows are reached by adding the step instead of calling Pixel for each one; a
            // bottom-up surface goes towards lower addresses.
            const ptrdiff_t step = s.bottomUp ? -s.stride : s.stride;
            uint8_t* row = s.Pixel(l, t);
            if (rr - l == 1) {
                // A column of a chart line, the commonest case: one store a row.
                for (int y = t; y < b; ++y, row += step) memcpy(row, &v, 4);
                continue;
            }
            for (int y = t; y < b; ++y, row += step)
                for (int x = 0; x < rr - l; ++x) memcpy(row + 4 * x, &v, 4);
            continue;
        }
        if (rop2 == R2_COPYPEN && s.bpp == 4) {
            // One row filled, the others copied from it.
            uint32_t v = bgr | 0xFF000000u;
            // Surface rows don't overlap, so the filled first row can be copied to the rest with
            // memcpy. The remaining rows are found through Pixel, which takes care of the row
            // direction.
            auto* first = reinterpret_cast<uint32_t*>(s.Pixel(l, t));
            std::fill(first, first + (rr - l), v);
            size_t bytes = static_cast<size_t>(rr - l) * 4;
            for (int y = t + 1; y < b; ++y) memcpy(s.Pixel(l, y), first, bytes);
            continue;
        }
        if (rop2 == R2_COPYPEN) {
            // A surface that isn't 4 bytes a pixel is taken to have 3. The copies cover just the
            // filled pixels, so neighbours and row padding stay as they were.
            uint8_t* first = s.Pixel(l, t);
            for (uint8_t* p = first; p < first + static_cast<ptrdiff_t>(rr - l) * 3; p += 3) Store(s, p, bgr);
            size_t bytes = static_cast<size_t>(rr - l) * 3;
            for (int y = t + 1; y < b; ++y) memcpy(s.Pixel(l, y), first, bytes);
            continue;
        }
        // Any mix other than a copy must read each destination pixel. Clip rectangles must not
        // overlap here: a pixel covered by two would be mixed twice, and with R2_XORPEN or R2_NOT
        // the second pass would undo the first.
        for (int y = t; y < b; ++y) {
            uint8_t* p = s.Pixel(l, y);
            for (int x = l; x < rr; ++x, p += s.bpp) Store(s, p, rop2 == R2_COPYPEN ? bgr : Mix(rop2, bgr, Load(s, p)));
        }
    }
}

// ---- pixels and lines ----

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    auto d = VxFindDc(dc);
    if (!d || !d->surface) return CLR_INVALID;
    POINT p = VxToSurface(*d, x, y);
    if (!InClip(*d, p.x, p.y)) return CLR_INVALID;
    VxNoteDrawn(*d, RECT{p.x, p.y, p.x + 1, p.y + 1});
    Store(*d->surface, d->surface->Pixel(p.x, p.y), Bgr(color));
    // The mask keeps a successful result within 24 bits, so it can't equal CLR_INVALID; SetPixelV
    // relies on that to tell success from failure.
    return color & 0xFFFFFF;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    auto d = VxFindDc(dc);
    // This comes before the surface is tested and read; MakeSource keeps the same order for blits.
    if (d) VxPrepareScreenDc(*d);
    if (!d || !d->surface) return CLR_INVALID;
    POINT p = VxToSurface(*d, x, y);
    if (!InClip(*d, p.x, p.y)) return CLR_INVALID;
    return FromBgr(Load(*d->surface, d->surface->Pixel(p.x, p.y)));
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    // The old position is handed out before it is overwritten. It is kept in logical coordinates,
    // as the caller gave it.
    if (previous) *previous = d->state.position;
    d->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    DrawLine(*d, d->state.position, POINT{x, y});
    // The position moves even when nothing was drawn, for example with a null pen, so that a chain
    // of LineTo calls stays connected.
    d->state.position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    auto d = VxFindDc(dc);
    if (!d || !points || count < 2) return FALSE;
    auto pen = CurrentPen(*d);
    // With nothing to draw with or on, the call still succeeds; FALSE is kept for bad arguments.
    if (!pen || pen->penStyle == PS_NULL || !d->surface) return TRUE;
    // Merging into spans is valid for a solid copy alone. Under another mix a pixel crossed twice
    // must be mixed twice, and a dash needs its pixels in order, so such lines are drawn segment
    // by segment.
    if (!IsThin(*pen) || !DashPattern(pen->penStyle).empty() || d->state.rop2 != R2_COPYPEN) {
        for (int i = 1; i < count; ++i) DrawLine(*d, points[i - 1], points[i]);
        return TRUE;
    }
    // A solid copy pen gives every pixel it touches the same colour whatever the order, so the pixels of the whole
    // line are filled as spans along columns (or rows), each span the union of the pieces that overlap or touch it: a
    // chart line of many points a pixel column draws each column once, its steep joins to the next column included,
    // instead of once a point and again pixel by pixel for each join.
    const COLORREF color = PenColor(*d, *pen);
    VxDcClip(*d);
    const RECT bounds = d->clipBounds;
    bool open = false, vertical = false;
    int along = 0, low = 0, high = 0;  // the span's column (row) and its first and last pixel
    // Paints the pending span, if there is one. low and high are both inclusive, hence the + 1 on
    // the excluded edge of the rectangle.
    auto flush = [&] {
        if (!open) return;
        open = false;
        VxFillSurfaceRect(*d, vertical ? RECT{along, low, along + 1, high + 1} : RECT{low, along, high + 1, along + 1},
                          color, R2_COPYPEN);
    };
    // The pixels first..last (either order) of column (v) or row line.
    auto add = [&](bool v, int line, int first, int last) {
        // Segments running up or left arrive with their ends reversed; the tests below need first
        // <= last.
        if (first > last) std::swap(first, last);
        if (v ? line < bounds.left || line >= bounds.right || last < bounds.top || first >= bounds.bottom
              : line < bounds.top || line >= bounds.bottom || last < bounds.left || first >= bounds.right)
            return;  // nothing of it is inside the clip
        // Spans that merely touch are joined as well. With 10..14 open, 15..20 extends it to
        // 10..20, while 16..20 leaves a gap at 15 and starts a new span. Without the gap test,
        // pixels that aren't on the line would be filled.
        if (open && vertical == v && along == line && first <= high + 1 && last + 1 >= low) {
            low = std::min(low, first);
            high = std::max(high, last);
            return;
        }
        flush();
        open = true;
        vertical = v;
        along = line;
        low = first;
        high = last;
    };
    for (int i = 1; i < count; ++i) {
        const POINT a = VxToSurface(*d, points[i - 1].x, points[i - 1].y);
        const POINT b = VxToSurface(*d, points[i].x, points[i].y);
        if (a.x == b.x && a.y == b.y) continue;  // draws nothing
        if (a.x == b.x || a.y == b.y) {
            // The pixels from a up to b, b left out.
            const bool v = a.x == b.x;
            // Travelling from 10 to 4, the last pixel is 4 + 1 = 5, so the range is 10..5 and add
            // swaps it. b itself is drawn by the next segment, if one follows.
            const int from = v ? a.y : a.x, to = v ? b.y : b.x;
            add(v, v ? a.x : a.y, from, from < to ? to - 1 : to + 1);
            continue;
        }
        // A slanted segment. The one-pixel line's k-th pixel lies k steps along its longer axis (of M steps; b, the
        // M-th, left out) and max(0, ceil((2km - M) / 2M)) along the shorter (of m): the pixels j along the shorter
        // axis are the run of k from K(j) = floor((2Mj - M) / 2m) + 1 (K(0) = 0) up to K(j + 1) - 1.
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        // A 45-degree line counts as vertical; each of its runs is then a single pixel.
        const bool v = dy >= dx;
        // 64 bits, because runStart multiplies two lengths and doubles the result, which can
        // exceed an int on long segments.
        const int64_t major = v ? dy : dx, minor = v ? dx : dy;
        // Only the runs whose line crosses the clip's bounds.
        const int origin = v ? a.x : a.y, direction = v ? sx : sy;
        const int lineLow = v ? bounds.left : bounds.top, lineHigh = (v ? bounds.right : bounds.bottom) - 1;
        // j counts columns (or rows) from a in the direction of travel, so the clip's edges are
        // turned into distances from a. Going right from column -50 with the clip starting at 0,
        // the loop begins at j = 50 instead of computing fifty unseen runs.
        int64_t jFrom = direction > 0 ? int64_t(lineLow) - origin : int64_t(origin) - lineHigh;
        int64_t jTo = direction > 0 ? int64_t(lineHigh) - origin : int64_t(origin) - lineLow;
        jFrom = std::max<int64_t>(jFrom, 0);
        jTo = std::min<int64_t>(jTo, minor);
        // For the segment (0,0) to (5,2), major = 5 and minor = 2: run 1 starts at (10 - 5) / 4 +
        // 1 = 2 and run 2 at (20 - 5) / 4 + 1 = 4, giving steps 0..1, 2..3 and 4. The case j = 0
        // is separate because its numerator is negative and integer division rounds towards zero.
        auto runStart = [&](int64_t j) { return j == 0 ? int64_t(0) : (2 * major * j - major) / (2 * minor) + 1; };
        const int start = v ? a.y : a.x, step = v ? sy : sx;
        for (int64_t j = jFrom; j <= jTo; ++j) {
            // The cap at major leaves out b, the last step.
            const int64_t first = runStart(j), last = std::min(runStart(j + 1), major) - 1;
            // The run holding b can be empty once b is left out. On a 3 by 3 diagonal, j = 3 gives
            // first = 3 and last = 2.
            if (first > last) continue;
            add(v, origin + direction * int(j), start + step * int(first), start + step * int(last));
        }
    }
    // The last span is still pending when the loop ends and would be missing without this.
    flush();
    return TRUE;
}

// Starts at the DC's current position and moves it to each point in turn, so the next LineTo
// continues from the last one.
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
    auto d = VxFindDc(dc);
    if (!d || !points) return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        DrawLine(*d, d->state.position, points[i]);
        d->state.position = points[i];
    }
    return TRUE;
}

// points moves on by the count even when Polyline rejects a piece of fewer than two points, so the
// pieces after it still read the right points.
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines) {
    if (!points || !counts) return FALSE;
    for (DWORD i = 0; i < polylines; ++i) {
        Polyline(dc, points, static_cast<int>(counts[i]));
        points += counts[i];
    }
    return TRUE;
}

// ---- rectangles ----

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto d = VxFindDc(dc);
    if (!d || !rect) return 0;
    COLORREF color = VxBrushColor(brush, d.get());
    // A brush without a colour paints nothing, yet the call counts as a success.
    if (color == CLR_INVALID) return 1;
    auto b = VxFindGdiObject(brush, GdiKind::Brush);
    if (b && b->brushStyle == BS_HATCHED) {
        // QtShape takes brush, pen and mix from the DC's state, so they are replaced for this one
        // call and put back after it. The null pen prevents an outline, and the copy mode is
        // needed because FillRect doesn't follow the DC's mix.
        HGDIOBJ old = d->state.brush;
        HGDIOBJ oldPen = d->state.pen;
        d->state.brush = brush;
        d->state.pen = GetStockObject(NULL_PEN);
        int rop = d->state.rop2;
        d->state.rop2 = R2_COPYPEN;
        QtShape(*d, true, [&](QPainter* p) {
            // A QRect made from two points includes both, so the excluded right and bottom edges
            // are pulled in by one: a width of 10 from x = 0 ends at 9.
            QRect r(Q(*d, rect->left, rect->top), Q(*d, rect->right, rect->bottom) - QPoint(1, 1));
            p->fillRect(r, p->brush());
        });
        d->state.brush = old;
        d->state.pen = oldPen;
        d->state.rop2 = rop;
        return 1;
    }
    VxFillSurfaceRect(*d, ToSurfaceRect(*d, *rect), color, R2_COPYPEN);
    return 1;
}

// Draws four one-pixel strips inside the edge. They share the corner pixels, which does no harm
// because they are copies; under an inverting mix the corners would come out wrong.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto d = VxFindDc(dc);
    if (!d || !rect) return 0;
    COLORREF color = VxBrushColor(brush, d.get());
    if (color == CLR_INVALID) return 1;
    RECT r = ToSurfaceRect(*d, *rect);
    if (r.left >= r.right || r.top >= r.bottom) return 1;
    VxFillSurfaceRect(*d, RECT{r.left, r.top, r.right, r.top + 1}, color, R2_COPYPEN);
    VxFillSurfaceRect(*d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color, R2_COPYPEN);
    VxFillSurfaceRect(*d, RECT{r.left, r.top, r.left + 1, r.bottom}, color, R2_COPYPEN);
    VxFillSurfaceRect(*d, RECT{r.right - 1, r.top, r.right, r.bottom}, color, R2_COPYPEN);
    return 1;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    auto r = VxFindGdiObject(region, GdiKind::Region);
    if (!r) return FALSE;
    for (const QRect& q : *r->region) {
        // QRect::right() is the last column inside, one less than the edge a RECT needs, so the
        // edge is built from left plus width.
        RECT rc{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        FillRect(dc, &rc, brush);
    }
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int w, int h) {
    auto r = VxFindGdiObject(region, GdiKind::Region);
    if (!r) return FALSE;
    // A point is inside if the points w to its left and right and h above and below also belong to
    // the region; what remains is the frame. For a region 10 wide with w = 2, the shift right
    // removes columns 0 and 1 and the shift left removes 8 and 9.
    QRegion inner = *r->region & r->region->translated(w, 0) & r->region->translated(-w, 0) &
                    r->region->translated(0, h) & r->region->translated(0, -h);
    for (const QRect& q : *r->region - inner) {
        RECT rc{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        FillRect(dc, &rc, brush);
    }
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    auto d = VxFindDc(dc);
    if (!d || !rect) return FALSE;
    // R2_NOT ignores the colour, hence the 0. The mix is its own inverse, so a second call
    // restores the pixels.
    VxFillSurfaceRect(*d, Normalized(ToSurfaceRect(*d, *rect)), 0, R2_NOT);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    auto d = VxFindDc(dc);
    if (!d || !rect || !d->surface) return FALSE;
    RECT r = ToSurfaceRect(*d, *rect);
    if (r.left >= r.right || r.top >= r.bottom) return TRUE;
    // A checkerboard of inverted pixels along the inside edge, so drawing it again removes it.
    auto dot = [&](int x, int y) {
        // The parity comes from surface coordinates, not from the rectangle's corner, so the same
        // rectangle hits the same pixels again.
        if (((x + y) & 1) == 0) PutPixel(*d, x, y, 0xFFFFFF, R2_XORPEN);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
        // leave nothing visible. The column loop guards a width of one in the same way.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The corner rows are left out because the loop above has already inverted them.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    auto d = VxFindDc(dc);
    if (!d || !d->surface) return FALSE;
    RECT r = Normalized(RECT{left, top, right, bottom});
    auto pen = CurrentPen(*d);
    COLORREF brush = CurrentBrushColor(*d);
    bool nullPen = !pen || pen->penStyle == PS_NULL;
    RECT s = ToSurfaceRect(*d, r);
    if (nullPen) {
        // Without a pen the filled area is one pixel smaller each way, as in Win32.
        if (brush != CLR_INVALID)
            VxFillSurfaceRect(*d, RECT{s.left, s.top, s.right - 1, s.bottom - 1}, brush, d->state.rop2);
        return TRUE;
    }
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    if (IsThin(*pen)) {
        // The interior stops one pixel short of the outline, so that a mix such as R2_XORPEN is
        // applied once to a border pixel and not by both fill and line.
        if (brush != CLR_INVALID)
            VxFillSurfaceRect(*d, RECT{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1}, brush, d->state.rop2);
        // The corners lie on the last pixels inside. Each line leaves out its end and the next one
        // starts there, so when the rectangle is at least two pixels each way, no border pixel is
        // drawn twice. The fifth point closes the outline.
        POINT pts[5] = {{r.left, r.top},
                        {r.right - 1, r.top},
                        {r.right - 1, r.bottom - 1},
                        {r.left, r.bottom - 1},
                        {r.left, r.top}};
        for (int i = 1; i < 5; ++i) DrawLine(*d, pts[i - 1], pts[i]);
        return TRUE;
    }
    QtShape(*d, true, [&](QPainter* p) { p->drawRect(QRect(Q(*d, r.left, r.top), Q(*d, r.right - 1, r.bottom - 1))); });
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    RECT r = Normalized(RECT{left, top, right, bottom});
    QtShape(*d, true, [&](QPainter* p) {
        // Qt draws a one-pixel outline one pixel beyond the QRect's width and height, so a further
        // pixel is taken off: for left 0 and right 10 the QRect covers 0..8 and the outline ends
        // on 9, the last pixel inside.
        QRect q(Q(*d, r.left, r.top), Q(*d, r.right - 1, r.bottom - 1) - QPoint(1, 1));
        // Win32 gives the full width and height of the corner ellipse, while Qt wants radii.
        p->drawRoundedRect(q, width / 2.0, height / 2.0);
    });
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    RECT r = Normalized(RECT{left, top, right, bottom});
    QtShape(*d, true, [&](QPainter* p) {
        p->drawEllipse(QRect(Q(*d, r.left, r.top), Q(*d, r.right - 1, r.bottom - 1) - QPoint(1, 1)));
    });
    return TRUE;
}

namespace {

// Start angle and span, in Qt's 1/16 degrees counter-clockwise, of a Win32 arc drawn counter-clockwise from the
// radial through the start point to the radial through the end point.
void ArcAngles(const RECT& r, int xs, int ys, int xe, int ye, int& start, int& span) {
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // y grows downwards on the surface but angles count counter-clockwise with y upwards, so the
    // vertical distance is negated.
    double a0 = std::atan2(-(ys - cy), xs - cx) * 180 / M_PI;
    double a1 = std::atan2(-(ye - cy), xe - cx) * 180 / M_PI;
    double sweep = a1 - a0;
    // A start at 90 degrees and an end at 0 give -90, which becomes 270, or 4320 sixteenths. Equal
    // directions give 0 and become a full turn. atan2 stays within -180 to 180, so adding 360 once
    // is enough.
    if (sweep <= 0) sweep += 360;
    start = static_cast<int>(std::lround(a0 * 16));
    span = static_cast<int>(std::lround(sweep * 16));
}

}  // namespace

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    RECT r = Normalized(RECT{left, top, right, bottom});
    int start, span;
    ArcAngles(r, xs, ys, xe, ye, start, span);
    // An arc has no interior, so the brush is turned off; Pie passes true to fill its sector.
    QtShape(*d, false, [&](QPainter* p) {
        p->drawArc(QRect(Q(*d, r.left, r.top), Q(*d, r.right - 1, r.bottom - 1) - QPoint(1, 1)), start, span);
    });
    return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    RECT r = Normalized(RECT{left, top, right, bottom});
    int start, span;
    ArcAngles(r, xs, ys, xe, ye, start, span);
    QtShape(*d, true, [&](QPainter* p) {
        p->drawPie(QRect(Q(*d, r.left, r.top), Q(*d, r.right - 1, r.bottom - 1) - QPoint(1, 1)), start, span);
    });
    return TRUE;
}

// The interior is filled through Qt without a pen and the outline is then drawn over it with
// DrawLine, so a thin pen keeps its exact pixels.
BOOL Polygon(HDC dc, const POINT* points, int count) {
    auto d = VxFindDc(dc);
    if (!d || !points || count < 2) return FALSE;
    auto pen = CurrentPen(*d);
    if (CurrentBrushColor(*d) != CLR_INVALID) {
        HGDIOBJ oldPen = d->state.pen;
        d->state.pen = GetStockObject(NULL_PEN);
        QtShape(*d, true, [&](QPainter* p) {
            QPolygon poly;
            for (int i = 0; i < count; ++i) poly << Q(*d, points[i].x, points[i].y);
            p->drawPolygon(poly, d->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        });
        // The pen must be back in the state before the outline is drawn, because DrawLine reads it
        // from there.
        d->state.pen = oldPen;
    }
    // The modulo joins the last point to the first, which closes the polygon. Each segment leaves
    // out its end, which the next one starts on.
    for (int i = 0; i < count; ++i) DrawLine(*d, points[i], points[(i + 1) % count]);
    return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    auto d = VxFindDc(dc);
    if (!d || !rect) return FALSE;
    RECT r = *rect;
    auto side = [&](RECT s, COLORREF c) { VxFillSurfaceRect(*d, ToSurfaceRect(*d, s), c, R2_COPYPEN); };
    // Outer ring then inner ring; raised rings are light at the top left, sunken ones dark.
    struct Ring {
        UINT raised, sunken;
        COLORREF lightRaised, darkRaised, lightSunken, darkSunken;
    };
    const Ring rings[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, VxSysColor(COLOR_3DLIGHT), VxSysColor(COLOR_3DDKSHADOW),
         VxSysColor(COLOR_BTNSHADOW), VxSysColor(COLOR_BTNHIGHLIGHT)},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, VxSysColor(COLOR_BTNHIGHLIGHT), VxSysColor(COLOR_BTNSHADOW),
         VxSysColor(COLOR_3DDKSHADOW), VxSysColor(COLOR_3DLIGHT)},
    };
    for (const Ring& ring : rings) {
        // A ring that wasn't asked for is skipped before the shrinking below, so an inner ring on
        // its own lies directly on the rectangle's edge.
        if (!(edge & (ring.raised | ring.sunken))) continue;
        // If both bits of a ring are given, raised wins.
        bool raised = edge & ring.raised;
        COLORREF tl = raised ? ring.lightRaised : ring.lightSunken;
        COLORREF br = raised ? ring.darkRaised : ring.darkSunken;
        if (flags & BF_FLAT) tl = br = VxSysColor(COLOR_BTNSHADOW);
        // The order settles the shared corners: bottom and right are painted last, so the top
        // right and bottom left pixels take the br colour when all sides are drawn.
        if (flags & BF_TOP) side(RECT{r.left, r.top, r.right, r.top + 1}, tl);
        if (flags & BF_LEFT) side(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
        if (flags & BF_BOTTOM) side(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT) side(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        // Only the sides that were drawn move inwards, so the next ring lies against the first one
        // and still reaches the edge on the open sides.
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    // The caller gets back the area left inside the rings, in logical coordinates.
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

// ---- blits ----

namespace {

struct BlitSource {
    // Holding the surface keeps the memory behind bits alive for the length of the blit.
    std::shared_ptr<VxSurface> surface;
    std::unique_ptr<uint8_t[]> copy;  // when source and destination share a surface
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0, bpp = 4;
    bool bottomUp = false;
    const uint8_t* Pixel(int x, int y) const {
        // There is no bounds check, so callers limit x and y to the source first. In a bottom-up
        // surface 10 rows high, y = 0 is found in stored row 9.
        return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride + x * bpp;
    }
};

// (xs, ys, sw, sh): the logical area read, so that a window DC reads its child windows there as the screen shows.
bool MakeSource(VxDc& dc, const VxSurface* dst, BlitSource& out, int xs, int ys, int sw, int sh) {
    VxPrepareScreenDc(dc);
    std::shared_ptr<VxSurface> s = dc.surface;
    if (!s) return false;
    if (dc.hwnd && dc.kind != DcKind::Memory && dc.kind != DcKind::Screen && s.get() != dst) {
        // Negative sizes reach left of or above the start, so the lower corner is taken before the
        // area is built.
        const POINT a = VxToSurface(dc, std::min(xs, xs + sw), std::min(ys, ys + sh));
        s = VxWindowSurfaceShown(dc.hwnd, RECT{a.x, a.y, a.x + std::abs(sw), a.y + std::abs(sh)});
        if (!s) s = dc.surface;
    }
    out.surface = s;
    out.width = s->width;
    out.height = s->height;
    out.stride = s->stride;
    out.bpp = s->bpp;
    out.bottomUp = s->bottomUp;
    out.bits = s->bits;
    // Source and destination are the same memory, as when a window scrolls its own contents.
    // Without a snapshot, the blit could read pixels it had already overwritten. The whole surface
    // is copied, however small the blit.
    if (s.get() == dst) {
        size_t n = static_cast<size_t>(s->stride) * s->height;
        out.copy.reset(new uint8_t[n]);
        memcpy(out.copy.get(), s->bits, n);
        out.bits = out.copy.get();
    }
    return true;
}

// Calls fn(dstX, dstY, srcX, srcY) for every destination pixel inside the clip, mapping nearest source pixels.
template <typename Fn>
void ForEachMapped(VxDc& d, int x, int y, int w, int h, const BlitSource* src, int xs, int ys, int sw, int sh, Fn fn) {
    // The picture is mirrored if just one of the two sizes is negative. This must be decided
    // before the signs are removed below.
    bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    if (w < 0) {
        // A width of -10 from x = 20 becomes a width of 10 from x = 10, the pixels 10 to 19.
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    if (sw < 0) {
        xs += sw;
        sw = -sw;
    }
    if (sh < 0) {
        ys += sh;
        sh = -sh;
    }
    // Besides saving work, this keeps zero out of the divisions below.
    if (w == 0 || h == 0) return;
    POINT o = VxToSurface(d, x, y);
    VxNoteDrawn(d, RECT{o.x, o.y, o.x + w, o.y + h});
    for (const RECT& c : VxDcClip(d)) {
        int l = std::max<int>(o.x, c.left), t = std::max<int>(o.y, c.top);
        int r = std::min<int>(o.x + w, c.right), b = std::min<int>(o.y + h, c.bottom);
        for (int py = t; py < b; ++py) {
            int j = py - o.y;
            // Scaling rounds down to a source row: with 4 rows stretched to 8, destination row 5
            // reads 5 * 4 / 8 = 2. The product is 64-bit so that large sizes don't overflow.
            int sy = ys + static_cast<int>((static_cast<int64_t>(mirrorY ? h - 1 - j : j) * sh) / h);
            // Destination pixels that map outside the source stay untouched. When src is null
            // nothing is checked here, and fn must do it if it reads by sx and sy.
            if (src && (sy < 0 || sy >= src->height)) continue;
            for (int px = l; px < r; ++px) {
                int i = px - o.x;
                int sx = xs + static_cast<int>((static_cast<int64_t>(mirrorX ? w - 1 - i : i) * sw) / w);
                if (src && (sx < 0 || sx >= src->width)) continue;
                fn(px, py, sx, sy);
            }
        }
    }
}

// A straight copy onto a window DC writes only the pixels that differ and notes them as bands of rows, each as wide
// as its changes: a chart composed again for one new deal hands the screen its changed bars and figures, not the
// whole window. area: destination surface coordinates; (dx, dy) moves them onto the source.
void CopyChangedRows(VxDc& d, const BlitSource& source, int dx, int dy, RECT area) {
    VxSurface& ds = *d.surface;
    const int bpp = ds.bpp;
    RECT band{0, 0, 0, 0};
    bool open = false;
    auto close = [&] {
        if (open) VxNoteDrawn(d, band);
        open = false;
    };
    for (int py = area.top; py < area.bottom; ++py) {
        uint8_t* to = ds.Pixel(area.left, py);
        const uint8_t* from = source.Pixel(area.left + dx, py + dy);
        const int n = area.right - area.left;
        // Both surfaces must have the same pixel size, since rows are compared and copied as raw
        // bytes. A row without changes ends the current band, so separate changes are noted
        // separately.
        if (memcmp(to, from, static_cast<size_t>(n) * bpp) == 0) {
            close();
            continue;
        }
        // The two searches need no limit of their own: the rows are known to differ, so each stops
        // at a changed pixel.
        int first = 0, last = n - 1;
        while (memcmp(to + first * bpp, from + first * bpp, bpp) == 0) ++first;
        while (memcmp(to + last * bpp, from + last * bpp, bpp) == 0) --last;
        memmove(to + first * bpp, from + first * bpp, static_cast<size_t>(last - first + 1) * bpp);
        const LONG left = area.left + first, right = area.left + last + 1;
        if (open && band.bottom == py) {
            // The band widens to cover the changes of all its rows, so it can take in some pixels
            // that stayed the same.
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
            band.bottom = py + 1;
        } else {
            close();
            band = RECT{left, py, right, py + 1};
            open = true;
        }
    }
    // A band reaching the last row is still open here and would go unnoted otherwise.
    close();
}

bool Blit(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int sw, int sh, DWORD rop) {
    auto d = VxFindDc(dst);
    if (!d || !d->surface) return false;
    uint8_t code = static_cast<uint8_t>(rop >> 16);
    // The source matters if code bits that differ just in the source input differ in value.
    // Shifting by 2 lines up these pairs, and 0x33 keeps one of each. SRCCOPY, 0xCC, gives 0x33
    // and needs a source; PATCOPY, 0xF0, gives 0, so PatBlt can pass a null DC.
    bool usesSource = ((code >> 2) ^ code) & 0x33;
    BlitSource source;
    if (usesSource) {
        auto s = VxFindDc(src);
        if (!s || !MakeSource(*s, d->surface.get(), source, xs, ys, sw, sh)) return false;
        // MakeSource takes the logical position; the pixel loops below need surface coordinates,
        // so the conversion follows it.
        POINT so = VxToSurface(*s, xs, ys);
        xs = so.x;
        ys = so.y;
    }
    COLORREF brush = CurrentBrushColor(*d);
    // Without a brush colour the pattern counts as black.
    uint32_t pat = Bgr(brush == CLR_INVALID ? 0 : brush);
    VxSurface& ds = *d->surface;
    // Straight copies move whole rows: as they are between like surfaces, a pixel at a time between 24- and 32-bit
    // ones (a DIB section shown on a window).
    if (usesSource && rop == SRCCOPY && w == sw && h == sh && w > 0 && h > 0) {
        POINT o = VxToSurface(*d, x, y);
        for (const RECT& c : VxDcClip(*d)) {
            // The range is limited by the target area, the clip and the source. With a source 100
            // wide and xs = 90, a copy 20 wide stops after 10 pixels; with xs = -5 it starts 5
            // pixels in. The rest of the target keeps its contents.
            int l = std::max<int>({o.x, c.left, o.x - xs});
            int r = std::min<int>({o.x + w, c.right, o.x + (source.width - xs)});
            int t = std::max<int>({o.y, c.top, o.y - ys});
            int b = std::min<int>({o.y + h, c.bottom, o.y + (source.height - ys)});
            if (l >= r) continue;
            // When drawing is tracked, comparing first keeps the noted area small. This needs
            // equal pixel sizes; otherwise the whole area is noted and converted.
            if (d->trackDrawn && source.bpp == ds.bpp) {
                CopyChangedRows(*d, source, xs - o.x, ys - o.y, RECT{l, t, r, b});
                continue;
            }
            if (t < b) VxNoteDrawn(*d, RECT{l, t, r, b});
            for (int py = t; py < b; ++py) {
                uint8_t* to = ds.Pixel(l, py);
                const uint8_t* from = source.Pixel(xs + (l - o.x), ys + (py - o.y));
                if (source.bpp == ds.bpp) {
                    memmove(to, from, static_cast<size_t>(r - l) * ds.bpp);
                    continue;
                }
                for (int n = r - l; n > 0; --n, to += ds.bpp, from += source.bpp) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                    if (ds.bpp == 4) to[3] = 0xFF;
                }
            }
        }
        return true;
    }
    // Without a source the source size is set equal to the target's, so the mapping is one to one
    // and neither zero nor negative sizes cause trouble.
    ForEachMapped(*d, x, y, w, h, usesSource ? &source : nullptr, xs, ys, usesSource ? sw : w, usesSource ? sh : h,
                  [&](int px, int py, int sx, int sy) {
                      uint8_t* dp = ds.Pixel(px, py);
                      uint32_t sv = 0;
                      if (usesSource) {
                          const uint8_t* sp = source.Pixel(sx, sy);
                          sv = sp[0] | (sp[1] << 8) | (sp[2] << 16);
                      }
                      Store(ds, dp, Rop3(code, pat, sv, Load(ds, dp)));
                  });
    return true;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    // Both sizes are the same, so nothing is stretched or mirrored, even for negative ones.
    return Blit(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                DWORD rop) {
    return Blit(dst, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop) ? TRUE : FALSE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    return Blit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent) {
    auto d = VxFindDc(dst);
    auto s = VxFindDc(src);
    if (!d || !s || !d->surface || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    BlitSource source;
    if (!MakeSource(*s, d->surface.get(), source, xSrc, ySrc, srcWidth, srcHeight)) return FALSE;
    POINT so = VxToSurface(*s, xSrc, ySrc);
    uint32_t key = Bgr(transparent);
    VxSurface& ds = *d->surface;
    ForEachMapped(*d, x, y, width, height, &source, so.x, so.y, srcWidth, srcHeight,
                  [&](int px, int py, int sx, int sy) {
                      const uint8_t* sp = source.Pixel(sx, sy);
                      uint32_t sv = sp[0] | (sp[1] << 8) | (sp[2] << 16);
                      // The key must match all 24 bits. Stretching picks the nearest source pixels
                      // and doesn't blend them, so key pixels stay exact at any scale.
                      if (sv != key) Store(ds, ds.Pixel(px, py), sv);
                  });
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                BLENDFUNCTION blend) {
    auto d = VxFindDc(dst);
    auto s = VxFindDc(src);
    if (!d || !s || !d->surface || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 ||
        blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    BlitSource source;
    if (!MakeSource(*s, d->surface.get(), source, xSrc, ySrc, srcWidth, srcHeight)) return FALSE;
    POINT so = VxToSurface(*s, xSrc, ySrc);
    // Per-pixel alpha needs a fourth byte; for a 24-bit source the flag is ignored and the
    // constant alpha is used alone.
    bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) && source.bpp == 4;
    int sca = blend.SourceConstantAlpha;
    VxSurface& ds = *d->surface;
    ForEachMapped(*d, x, y, width, height, &source, so.x, so.y, srcWidth, srcHeight,
                  [&](int px, int py, int sx, int sy) {
                      const uint8_t* sp = source.Pixel(sx, sy);
                      uint8_t* dp = ds.Pixel(px, py);
                      // Per-pixel sources are premultiplied, as Win32 expects them.
                      int a = perPixel ? sp[3] * sca / 255 : sca;
                      for (int c = 0; c < 3; ++c) {
                          // The constant alpha scales the premultiplied colour as well as the
                          // pixel's alpha. With sca = 255, pixel alpha 128, colour 100 and
                          // destination 200, the result is 100 + 200 * 127 / 255 = 199.
                          int sc = sp[c] * sca / 255;
                          int v = perPixel ? sc + dp[c] * (255 - a) / 255 : (sp[c] * a + dp[c] * (255 - a)) / 255;
                          // The limit matters for sources whose colour is larger than their alpha;
                          // their sum could pass 255 and wrap round to a dark value.
                          dp[c] = static_cast<uint8_t>(std::min(v, 255));
                      }
                  });
    return TRUE;
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
    auto d = VxFindDc(dc);
    if (!d || !d->surface || !vertices || !mesh) return FALSE;
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return FALSE;
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    VxSurface& s = *d->surface;
    for (ULONG m = 0; m < meshCount; ++m) {
        // Both indexes are checked before the vertices are read. A bad one ends the call, but
        // rectangles before it in the mesh have already been painted.
        if (rects[m].UpperLeft >= vertexCount || rects[m].LowerRight >= vertexCount) return FALSE;
        TRIVERTEX a = vertices[rects[m].UpperLeft], b = vertices[rects[m].LowerRight];
        // Positions alone are swapped. The colour of UpperLeft stays at the left or top end,
        // whichever way round the corners were given.
        if (a.x > b.x) std::swap(a.x, b.x);
        if (a.y > b.y) std::swap(a.y, b.y);
        POINT o = VxToSurface(*d, a.x, a.y);
        int w = b.x - a.x, h = b.y - a.y;
        // Skipping empty rectangles also keeps span above zero for the division in mix.
        if (w <= 0 || h <= 0) continue;
        VxNoteDrawn(*d, RECT{o.x, o.y, o.x + w, o.y + h});
        int span = mode == GRADIENT_FILL_RECT_H ? w : h;
        for (const RECT& c : VxDcClip(*d)) {
            int l = std::max<int>(o.x, c.left), t = std::max<int>(o.y, c.top);
            int r = std::min<int>(o.x + w, c.right), bt = std::min<int>(o.y + h, c.bottom);
            for (int py = t; py < bt; ++py)
                for (int px = l; px < r; ++px) {
                    int i = mode == GRADIENT_FILL_RECT_H ? px - o.x : py - o.y;
                    auto mix = [&](COLOR16 c0, COLOR16 c1) {
                        // Channels have 16 bits, of which the high byte is used. From 0x0000 to
                        // 0xFF00 over 4 pixels the values are 0, 63, 127 and 191; i stops at span
                        // - 1, so the end colour itself isn't reached.
                        return static_cast<uint32_t>(((c0 >> 8) * (span - i) + (c1 >> 8) * i) / span);
                    };
                    uint32_t bgr = mix(a.Blue, b.Blue) | (mix(a.Green, b.Green) << 8) | (mix(a.Red, b.Red) << 16);
                    Store(s, s.Pixel(px, py), bgr);
                }
        }
    }
    return TRUE;
}

BOOL GdiFlush() {
    return TRUE;
}

// ---- DIB transfers ----

namespace {

// Pixel (x, y) of a packed DIB given by its header, top-down y; false when the format is not one the layer reads.
bool DibPixel(const BITMAPINFO* info, const void* bits, int x, int y, uint32_t& bgr) {
    const auto& h = info->bmiHeader;
    int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    // DIB rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, which rounds up
    // to 12 bytes.
    int stride = ((width * h.biBitCount + 31) / 32) * 4;
    // A positive height means the bottom row is stored first, so the top-down y is turned round.
    int row = h.biHeight > 0 ? height - 1 - y : y;
    const auto* p = static_cast<const uint8_t*>(bits) + static_cast<ptrdiff_t>(row) * stride;
    switch (h.biBitCount) {
        case 32:
            p += x * 4;
            bgr = p[0] | (p[1] << 8) | (p[2] << 16);
            return true;
        case 24:
            p += x * 3;
            bgr = p[0] | (p[1] << 8) | (p[2] << 16);
            return true;
        case 8:
        case 4:
        case 1: {
            // Small pixels are packed from the high end of the byte: at 4 bits, pixel 0 is the
            // upper half and pixel 1 the lower; at 1 bit, pixel 0 is bit 7. The value is an index
            // into the colour table that follows the header.
            int index = h.biBitCount == 8   ? p[x]
                        : h.biBitCount == 4 ? (p[x / 2] >> ((1 - x % 2) * 4)) & 0xF
                                            : (p[x / 8] >> (7 - x % 8)) & 1;
            const RGBQUAD& q = info->bmiColors[index];
            bgr = q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
    auto d = VxFindDc(dc);
    if (!d || !d->surface || !bits || !info || info->bmiHeader.biCompression != BI_RGB) return 0;
    uint8_t code = static_cast<uint8_t>(rop >> 16);
    VxSurface& ds = *d->surface;
    // The size of the height is needed to turn a bottom-up start into a top-down row: in a DIB 100
    // rows high, 20 rows from ySrc = 0 are the bottom ones and start at row 80.
    int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    // Source coordinates of a bottom-up DIB count from its bottom row.
    int top = info->bmiHeader.biHeight > 0 ? height - ySrc - srcHeight : ySrc;
    ForEachMapped(*d, xDest, yDest, destWidth, destHeight, nullptr, xSrc, top, srcWidth, srcHeight,
                  [&](int px, int py, int sx, int sy) {
                      uint32_t sv;
                      // No source was given to ForEachMapped, so this is the bounds check for the
                      // DIB. Pixels outside it, or in a depth DibPixel doesn't read, leave the
                      // destination as it is.
                      if (!DibPixel(info, bits, sx, sy, sv)) return;
                      uint8_t* dp = ds.Pixel(px, py);
                      // A plain copy skips reading the destination. Other operations see a pattern
                      // of 0 here; the DC's brush isn't used.
                      Store(ds, dp, rop == SRCCOPY ? sv : Rop3(code, 0, sv, Load(ds, dp)));
                  });
    return srcHeight;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    StretchDIBits(dc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc,
                  static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY);
    return static_cast<int>(lines);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT) {
    auto o = VxFindGdiObject(bitmap, GdiKind::Bitmap);
    if (!o || !info) return 0;
    auto& h = info->bmiHeader;
    const VxSurface& s = *o->surface;
    // Without a buffer the call describes the bitmap in the header and copies no pixels, so a
    // caller can work out the buffer size first.
    if (!bits) {
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(s.bpp * 8);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(s.stride * s.height);
        return 1;
    }
    // Pixels are copied without conversion by colour table or scaling, so only 24 and 32 bits and
    // the bitmap's exact width are accepted.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth != s.width) return 0;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    int stride = ((s.width * h.biBitCount + 31) / 32) * 4;
    int bpp = h.biBitCount / 8;
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);  // scan lines count from the bottom of a bottom-up DIB
        int y = h.biHeight > 0 ? height - 1 - scan : scan;
        // Stops at the first scan line outside the header's height or the bitmap's, so the result
        // can be less than lines.
        if (y < 0 || y >= s.height || scan >= height) break;
        // The buffer starts with the first line asked for: scan line start goes to offset 0, not
        // to its place in the whole picture.
        auto* out = static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(i) * stride;
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = s.Pixel(x, y);
            memcpy(out + x * bpp, p, 3);
            // In a 32-bit BI_RGB DIB the fourth byte is reserved, so the surface's opaque value
            // isn't passed on.
            if (bpp == 4) out[x * 4 + 3] = 0;
        }
        ++done;
    }
    return done;
}
