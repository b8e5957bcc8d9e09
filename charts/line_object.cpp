// The drawn objects: the tool classes and their factory, and the mapping between pixels and (bar time, price).
#include "charts/line_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "charts/line_pixels.h"
#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_records.h"

// Maps anchors between pixels and bar time with price, and builds the objects that own those
// anchors. CLineContext::Init takes a snapshot of one pane, through which ToScreen turns a time
// into a slot and column and a price into a row. FromScreen and FromScreenOnLine go the other way
// and share SlotAndSnap for the bar lookup and the snap to a high or low. Computed positions pass
// through LinePixel, which turns NaN into 0 and clamps before the cast, since casting an
// out-of-range double is undefined. CreateLineObject picks the class for a kind; its constructor
// sizes the point arrays from kShapes, and the destructor frees them.
int32_t LinePixel(double value) {
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -kLinePixelLimit, kLinePixelLimit));
}

// The axis and the bar series are kept as pointers, so both arrays must outlive the use of this
// context, and Init must run again when they move. Only the plot rectangle is copied; a null one
// becomes an empty rectangle, for which PriceScale gives 0.
void CLineContext::Init(int32_t pane, STKPTR contract, const uint32_t* axis, int32_t axisCount, const BarRecord* series,
                        uint32_t seriesCount, int32_t first, int32_t visible, const RECT* plot, double min, double max,
                        double width, double gap) {
    paneIndex = pane;
    StkPtrAssign(stock, contract);
    times = axis;
    timeCount = axisCount;
    bars = series;
    barCount = seriesCount;
    firstVisible = first;
    visibleCount = visible;
    plotRect = plot ? *plot : RECT{};
    minPrice = min;
    maxPrice = max;
    barWidth = width;
    barGap = gap;
}

// The offset within the plot is truncated before the left edge is added. With left 50, width 6,
// gap 2 and first visible slot 100, slot 103 gives 8 * 3 + 2 + 3 = 29, so x is 79. Slots outside
// the visible range are allowed and land beside the plot.
int32_t CLineContext::BarCentre(int32_t slot) const {
    const double k = static_cast<double>(slot) - firstVisible;
    return LinePixel(static_cast<double>(plotRect.left) + LinePixel((barWidth + barGap) * k + barGap + barWidth * 0.5));
}

int32_t CLineContext::VisibleSlotOf(int32_t x) const {
    const double step = barWidth + barGap;
    // Written as a negation so that a NaN step is caught as well as zero. With a step of 8 and
    // left 50, x 79 gives slot 3, while x 45 still gives 0 because -0.6 truncates to 0; -1 begins
    // a full step left of the plot.
    if (!(step > 0)) return 0;
    return LinePixel((static_cast<double>(x) - plotRect.left) / step);
}

int LineContractDecimals(const CLineContext& c) {
    const NAMEITEM* item = GetNameItem(c.stock);
    return item ? item->decimals : 4;
}

double LinePriceDivisor(const CLineContext& c) {
    const NAMEITEM* item = GetNameItem(c.stock);
    // A stored divisor of 0 also falls back to 1000, so callers can divide by the result.
    return item && item->divisor ? static_cast<double>(item->divisor) : 1000.0;
}

namespace {

// Pixels per price unit; 0 when the range is flat, inverted or not a number.
double PriceScale(const CLineContext& c) {
    const double range = c.maxPrice - c.minPrice;
    const double scale = (static_cast<double>(c.plotRect.bottom) - c.plotRect.top) / range;
    // A flat range divides by zero and fails the finite test; an inverted one gives a negative
    // scale. A plot 400 pixels high over a range of 2 gives 200 pixels per unit.
    return std::isfinite(scale) && scale > 0 ? scale : 0;
}

// Steps 1 to 5 of the mapping from pixels: the slot and time, and a snapped price when the click lies within 9
// pixels of the bar's high or low. Returns -1 when there is no slot, 1 when snapped, 0 otherwise.
int SlotAndSnap(LinePoint& p, const CLineContext& c, bool snap, int32_t* slotOut) {
    int32_t i = c.VisibleSlotOf(p.x);
    int32_t slot;
    // A click beside the visible bars takes the time of the nearest edge bar, but it is not over
    // that bar, so it must not snap to its high or low.
    if (i < 0) {
        slot = c.firstVisible;
        snap = false;
    } else if (i > c.visibleCount - 1) {
        slot = c.firstVisible + c.visibleCount - 1;
        snap = false;
    } else {
        slot = c.firstVisible + i;
    }
    // This check comes before the axis is indexed, since the visible window may reach past the
    // axis. On -1 slotOut stays unwritten.
    if (slot < 0 || c.timeCount <= 0 || !c.times || slot >= c.timeCount) return -1;
    p.time = c.times[slot];
    *slotOut = slot;
    const double scale = PriceScale(c);
    if (snap && c.bars && scale > 0) {
        // The bar series is separate from the time axis, so the bar is looked up by time rather
        // than by slot. The count is capped because the search takes an int.
        const int found = FindBarByTime(c.bars, static_cast<int>(std::min<uint32_t>(c.barCount, INT32_MAX)), p.time);
        if (found >= 0 && static_cast<uint32_t>(found) < c.barCount) {
            const double divisor = LinePriceDivisor(c);
            const double high = c.bars[found].high / divisor, low = c.bars[found].low / divisor;
            const double bottom = c.plotRect.bottom;
            const int32_t yHigh = LinePixel(bottom - (high - c.minPrice) * scale);
            // The high is tested first and wins when both ends of a short bar are within reach.
            // The difference is taken in 64 bits because p.y is a raw coordinate that has not been
            // clamped.
            if (std::abs(static_cast<int64_t>(p.y) - yHigh) < 10) {
                p.price = static_cast<float>(high);
                return 1;
            }
            const int32_t yLow = LinePixel(bottom - (low - c.minPrice) * scale);
            if (std::abs(static_cast<int64_t>(p.y) - yLow) < 10) {
                p.price = static_cast<float>(low);
                return 1;
            }
        }
    }
    return 0;
}

// Inverse of the row formula: with bottom 500, scale 200 and minimum 10, row 300 gives 200 / 200 +
// 10 = 11. Without a usable scale the price is 0.
float PriceOfRow(const CLineContext& c, double y) {
    const double scale = PriceScale(c);
    if (scale <= 0) return 0;
    return static_cast<float>((c.plotRect.bottom - y) / scale + c.minPrice);
}

}  // namespace

bool LinePoint::ToScreen(const CLineContext& c) {
    // Without an axis both coordinates become -1 and the result is false; time and price stay as
    // they were.
    if (c.timeCount <= 0 || !c.times) {
        x = y = -1;
        return false;
    }
    // The axis ascends, so the first entry not below the time is found by halving; a time past the last entry
    // lies one slot beyond it, which drawing clips.
    const uint32_t* end = c.times + c.timeCount;
    const uint32_t* at = std::lower_bound(c.times, end, time);
    int32_t n = static_cast<int32_t>(at - c.times);
    // Reading *at is valid here because the axis is not empty and n is 0. On an axis of 10, 20,
    // 30, time 20 gives slot 1, 25 gives 2, 35 gives 3, and 5 gives -1, so an early time falls
    // left of the first bar instead of onto it.
    if (n == 0 && *at != time) n = -1;
    x = c.BarCentre(n);
    const double range = c.maxPrice - c.minPrice;
    const double height = static_cast<double>(c.plotRect.bottom) - c.plotRect.top;
    // The added half makes the later truncation round to the nearest row for prices above the
    // minimum: 199.6 becomes 200.1 and then 200.
    double offset = height / range * (static_cast<double>(price) - c.minPrice) + 0.5;
    // A flat range has no scale: every price sits on the bottom row.
    if (!std::isfinite(height / range)) offset = 0;
    y = LinePixel(static_cast<double>(c.plotRect.bottom) - LinePixel(offset));
    return true;
}

// Works on a copy, so a failure leaves the point untouched. On success only time and price change;
// x and y keep the click position until ToScreen moves them to the bar's centre.
bool LinePoint::FromScreen(const CLineContext& c, bool snap) {
    LinePoint p = *this;
    int32_t slot = 0;
    const int r = SlotAndSnap(p, c, snap, &slot);
    if (r < 0) return false;
    if (r == 0) p.price = PriceOfRow(c, y);
    time = p.time;
    price = p.price;
    return true;
}

bool LinePoint::FromScreenOnLine(const CLineContext& c, const LinePoint& other, bool snap) {
    LinePoint p = *this;
    int32_t slot = 0;
    const int r = SlotAndSnap(p, c, snap, &slot);
    if (r < 0) return false;
    if (r == 0) {
        if (x == other.x) {
            // In the other anchor's own column the line has no slope: the mouse's row gives the price.
            p.price = PriceOfRow(c, y);
        } else {
            // The anchor will sit at the bar's centre, not under the mouse, so the price is read
            // where the line crosses that centre; this keeps the line's direction. With other at
            // (100, 200), the mouse at (160, 260) and a centre of 158, the row is 258.
            const double xc = c.BarCentre(slot);
            const double yLine =
                (static_cast<double>(y) - other.y) / (static_cast<double>(x) - other.x) * (xc - other.x) + other.y;
            p.price = PriceOfRow(c, yLine);
        }
    }
    time = p.time;
    price = p.price;
    return true;
}

bool IsCoordNear(int32_t a, int32_t b) {
    // Widened to 64 bits so that two distant coordinates cannot overflow the subtraction.
    return std::abs(static_cast<int64_t>(a) - b) <= 3;
}

bool IsPointNear(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return IsCoordNear(x1, x2) && IsCoordNear(y1, y2);
}

// Leaves both arrays null and the counts at 0; the protected constructor delegates here first and
// then allocates.
TLine::TLine() {
    std::memset(text, 0, sizeof text);
    std::memset(fontFace, 0, sizeof fontFace);
    std::strcpy(fontFace, "Tahoma");
    // The scheme's line colour itself; the background is XORed in only where the object is drawn XOR. Stored
    // XORed, a light scheme's line came out inverted (明亮白's blue as yellow).
    color = static_cast<COLORREF>(ColorScheme.colors[kColorNewDrawnLine]) & 0xFFFFFF;
}

TLine::TLine(uint16_t kind, uint16_t anchorsWanted, uint16_t derivedWanted) : TLine() {
    toolKind = kind;
    anchorCount = anchorsWanted;
    derivedCount = derivedWanted;
    anchors = static_cast<LinePoint*>(GuardedAlloc(sizeof(LinePoint) * anchorCount));
    if (derivedCount) derived = static_cast<LinePoint*>(GuardedAlloc(sizeof(LinePoint) * derivedCount));
    // The guarded heap zero-fills, so every flag starts cleared.
    if (!anchors || (derivedCount && !derived)) {
        // Both counts drop to 0 even if one array was obtained. CreateLineObject recognises the
        // failure by this, and the destructor still frees the array that exists.
        anchorCount = derivedCount = 0;
    }
    // Both kinds have three derived points in kShapes, so index 2 is valid; its x must start at -1
    // instead of the zero fill.
    if ((kind == LTK_DDLINE || kind == LTK_DOT_DOT) && derived) derived[2].x = -1;
    hover = 0;
}

TLine::~TLine() {
    if (anchors) GuardedFree(anchors);
    if (derived) GuardedFree(derived);
}

bool TLine::ClampPoint(LinePoint* p, bool clamp) const {
    const RECT& r = context.plotRect;
    // The right limit is the centre of the last visible bar, not the edge of the plot.
    const int32_t lastX = context.BarCentre(context.firstVisible + context.visibleCount - 1);
    bool outside = false;
    LinePoint q = *p;
    if (q.y > r.bottom) q.y = r.bottom, outside = true;
    if (q.y < r.top) q.y = r.top, outside = true;
    if (q.x > lastX) q.x = lastX, outside = true;
    // The left edge is tested last, so it wins when the last bar's centre lies left of the plot,
    // as it can with no visible bars.
    if (q.x < r.left) q.x = r.left, outside = true;
    if (clamp) *p = q;
    return outside;
}

namespace {
// The weights add up to 1000, so the result runs from 0 to 255000. A COLORREF holds red in its low
// byte.
int32_t Luminance(COLORREF c) {
    return static_cast<int32_t>((c & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + ((c >> 16) & 0xFF) * 114);
}
}  // namespace

bool IsDarkBackground(COLORREF background) {
    return Luminance(background) < 128000;
}

COLORREF TLine::GetDrawColor(bool forXor) const {
    const COLORREF bg = static_cast<COLORREF>(ColorScheme.colors[kColorBackground]);
    COLORREF c = color;
    // Only brightness is compared, so a different hue of similar brightness is replaced too. On
    // black, full blue (29070) is kept, but blue 128 (14592) becomes white.
    if (std::abs(Luminance(c) - Luminance(bg)) < 24000) c = IsDarkBackground(bg) ? 0xFFFFFF : 0x000000;
    // Drawing c ^ bg in XOR mode over the background shows c, and drawing it again restores the
    // background.
    return forXor ? (c ^ bg) : c;
}

// Must agree with the entries of kShapes that have one anchor.
bool IsOneAnchorTool(unsigned kind) {
    return kind == LTK_FABCYCLELINE || (kind >= LTK_TEXT && kind <= LTK_DOWNARROW) ||
           (kind >= LTK_TOPLEFTARROW && kind <= LTK_BISECTORDOWN);
}

namespace {
// Anchors and derived points per kind; kinds without an object have 0 anchors.
struct ToolShape {
    uint16_t anchors, derived;
};
// Indexed by tool kind, ten to a row. A class made for a kind with 0 anchors would be deleted
// again by CreateLineObject, so a new tool needs its counts here as well as a class and a case in
// MakeTool.
constexpr ToolShape kShapes[30] = {
    {0, 0}, {2, 3}, {2, 3}, {2, 6}, {2, 0}, {2, 14}, {2, 10}, {2, 0}, {2, 4}, {2, 18},
    {1, 0}, {2, 0}, {2, 6}, {2, 6}, {2, 9}, {1, 0},  {1, 0},  {1, 0}, {0, 0}, {0, 0},
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},  {1, 0},  {1, 0}, {0, 0}, {2, 22},
};
}  // namespace

// The number given must match both LineToolKind and the case in MakeTool, because it becomes
// toolKind and selects the array sizes.
#define VX_LINE_TOOL(Class, kind)                                              \
    class Class : public TLine {                                               \
      public:                                                                  \
        Class() : TLine(kind, kShapes[kind].anchors, kShapes[kind].derived) {} \
    };
VX_LINE_TOOL(DrawDDLINE, 1)
VX_LINE_TOOL(DrawDOT_DOT, 2)
VX_LINE_TOOL(DrawPLINE, 3)
VX_LINE_TOOL(DrawSINLINE, 4)
VX_LINE_TOOL(DrawGOLDLINE, 5)
VX_LINE_TOOL(DrawPERLINE, 6)
VX_LINE_TOOL(DrawARCLINE, 7)
VX_LINE_TOOL(DrawRECTANGLE, 8)
VX_LINE_TOOL(DrawGUNSLINE, 9)
VX_LINE_TOOL(DrawFABCYCLELINE, 10)
VX_LINE_TOOL(DrawCYCLELINE, 11)
VX_LINE_TOOL(DrawSRLINE, 12)
VX_LINE_TOOL(DrawLRZONE, 13)
VX_LINE_TOOL(DrawLRCHANNEL, 14)
VX_LINE_TOOL(DrawTEXT, 15)
VX_LINE_TOOL(DrawUPARROW, 16)
VX_LINE_TOOL(DrawDOWNARROW, 17)
VX_LINE_TOOL(DrawTopLeftArrow, 20)
VX_LINE_TOOL(DrawTopRightArrow, 21)
VX_LINE_TOOL(DrawBottomLeftArrow, 22)
VX_LINE_TOOL(DrawBottomRightArrow, 23)
VX_LINE_TOOL(HorizontalLine, 24)
VX_LINE_TOOL(VerticalLine, 25)
VX_LINE_TOOL(AngularBisectorUp, 26)
VX_LINE_TOOL(AngularBisectorDown, 27)
VX_LINE_TOOL(DrawCOMPLEXPERLINE, 29)
#undef VX_LINE_TOOL

namespace {
TLine* MakeTool(unsigned kind) {
    // The nothrow form returns null when memory is refused, so CreateLineObject handles that like
    // a kind without a class.
    switch (kind) {
        case 1:
            return new (std::nothrow) DrawDDLINE;
        case 2:
            return new (std::nothrow) DrawDOT_DOT;
        case 3:
            return new (std::nothrow) DrawPLINE;
        case 4:
            return new (std::nothrow) DrawSINLINE;
        case 5:
            return new (std::nothrow) DrawGOLDLINE;
        case 6:
            return new (std::nothrow) DrawPERLINE;
        case 7:
            return new (std::nothrow) DrawARCLINE;
        case 8:
            return new (std::nothrow) DrawRECTANGLE;
        case 9:
            return new (std::nothrow) DrawGUNSLINE;
        case 10:
            return new (std::nothrow) DrawFABCYCLELINE;
        case 11:
            return new (std::nothrow) DrawCYCLELINE;
        case 12:
            return new (std::nothrow) DrawSRLINE;
        case 13:
            return new (std::nothrow) DrawLRZONE;
        case 14:
            return new (std::nothrow) DrawLRCHANNEL;
        case 15:
            return new (std::nothrow) DrawTEXT;
        case 16:
            return new (std::nothrow) DrawUPARROW;
        case 17:
            return new (std::nothrow) DrawDOWNARROW;
        case 20:
            return new (std::nothrow) DrawTopLeftArrow;
        case 21:
            return new (std::nothrow) DrawTopRightArrow;
        case 22:
            return new (std::nothrow) DrawBottomLeftArrow;
        case 23:
            return new (std::nothrow) DrawBottomRightArrow;
        case 24:
            return new (std::nothrow) HorizontalLine;
        case 25:
            return new (std::nothrow) VerticalLine;
        case 26:
            return new (std::nothrow) AngularBisectorUp;
        case 27:
            return new (std::nothrow) AngularBisectorDown;
        case 29:
            return new (std::nothrow) DrawCOMPLEXPERLINE;
        default:
            return nullptr;
    }
}
}  // namespace

// The caller owns the result and deletes it through TLine, whose destructor is virtual.
TLine* CreateLineObject(unsigned kind) {
    TLine* line = MakeTool(kind);
    // An object whose point arrays the heap refused would be indexed past nothing: it is not made.
    if (line && line->anchorCount == 0) {
        delete line;
        return nullptr;
    }
    return line;
}
