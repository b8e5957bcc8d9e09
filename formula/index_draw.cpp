// Drawing of a computed indicator into a pane of the candlestick chart.
#include "formula/index_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "controls/antialiased.h"
#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "core/price_text.h"
#include "formula/chart_geometry.h"
#include "formula/draw_statement_parser.h"
#include "formula/index_calc.h"
#include "formula/index_draw_eval.h"
#include "formula/index_range.h"
#include "formula/index_record.h"
#include "formula/paint_support.h"
#include "formula/pane_coords.h"
#include "formula/trade_marks.h"
#include "marketdata/data_records.h"
#include "win32/wingdi.h"

// Paints a computed indicator into a chart pane held in a bitmap. DrawIndex settles the value
// range and the frame, turns away panes without a usable scale, and lets an IndexPainter draw the
// price line, pictures, lines and statements in that order, so later layers cover earlier ones.
// The painting loops walk chart bars and map them with MapChartBar to the indicator's own bars,
// skipping negative results. The rest of a chain is drawn by recursion, and trade marks follow it.
// DrawIndexStatements is a separate entry for backgrounds that works without a value range.
int KLineMode = 0;
// Smooth drawing needs this switch, the caller's antialiasAllowed and a line exactly one pixel
// thick; other lines are drawn with the pen.
int AntiAlias = 0;

namespace {

// Least horizontal distance in pixels between two selection markers of the same line: after one at
// x = 10 the next can come at 80.
constexpr int kMarkerSpacing = 70;
// Out of 255, so about 28 percent fill colour and 72 percent of what is already in the bitmap.
constexpr int kHistogramAlpha = 72;

COLORREF Scheme(ColorSlot slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]);
}

// Such an indicator is scaled to its own values; DrawIndex then replaces the caller's min and max.
bool IsRelativeOverlay(const CVxIndex* index) {
    return (index->flags & kIndexPlacementMask) == 1 && (index->flags & kIndexOwnAxis);
}

// A given colour replaces the separate rising and falling colours, and in Candles it also turns
// off the high and low marks.
bool HasOwnColour(const CVxIndexVariable* v) {
    return (v->flags & kVariableColourGiven) != 0;
}

// Blends a solid colour over the rectangle as a constant-alpha copy would (source over, alpha of 255).
void BlendPixels(EDibBitmap& dib, int left, int top, int right, int bottom, COLORREF colour, int alpha) {
    if (!dib.Writable(left, top, right, bottom)) return;
    // A COLORREF keeps red in its low byte while the bitmap stores blue first, so the channels are
    // taken from the top down.
    const int source[3] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                           static_cast<int>(colour & 0xFF)};
    for (int y = top; y < bottom; ++y) {
        // Rows are stored bottom up: y = 0 is row height - 1. The product is formed in 64 bits so
        // that a large bitmap does not overflow it.
        BYTE* p = dib.bits + static_cast<int64_t>(dib.height - 1 - y) * dib.stride + left * 3;
        for (int x = left; x < right; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<BYTE>((source[c] * alpha + p[c] * (255 - alpha) + 127) / 255);
    }
}

// Everything one DrawIndex call shares: the frame, the scale and the bitmap.
class IndexPainter {
  public:
    // The scale is read from the frame once, here, so min, max and the pane must be final before
    // construction. The frame, index and bitmap are only referenced and have to outlive the
    // painter.
    IndexPainter(CVxIndex* index, EDibBitmap& dib, const IndexPaneFrame& frame, double displayFactor,
                 bool antialiasAllowed)
        : index_(index),
          dib_(dib),
          dc_(dib.selectedDc),
          frame_(frame),
          scale_(frame.Scale()),
          priceScale_(IndexPriceScale(index)),
          displayFactor_(displayFactor),
          antialias_(antialiasAllowed && AntiAlias) {}

    // False for a value that is not finite.
    bool Y(double v, int* y) const {
        // On false *y is not written, so callers either skip the bar or start from a preset value.
        if (!std::isfinite(v)) return false;
        *y = PaneYFromOffset(frame_.reverse, frame_.pane, SaturatedPixels((v - frame_.min) * scale_));
        return true;
    }
    // Bar prices are integers and the pane's axis is not: with a price scale of 1000, price 12345
    // is placed at 12.345.
    int PriceY(int32_t price) const {
        int y = 0;
        Y(price / priceScale_, &y);
        return y;
    }

    // Has to run before DrawVariable, since Candles compares each bar with the extremes found
    // here.
    void FindExtremes();
    void DrawPriceLine(double lastPrice);
    void DrawVariable(CVxIndexVariable* v);
    void DrawStatement(CVxIndexDraw* d);
    void DrawPictures();

  private:
    void Marker(int x, int y, int* lastMarker) {
        // A marker is a 5 by 5 square inverted in place, shown only while the indicator is
        // selected. Callers start lastMarker far to the left, at -65535, so the spacing does not
        // hold back a line's first marker.
        if (!index_->selected || x < *lastMarker + kMarkerSpacing) return;
        *lastMarker = x;
        InvertPixels(dib_, x - 2, y - 2, x + 3, y + 3);
    }
    void Candles(const CVxIndexVariable* v, bool bars);
    void HighLowMark(const CVxIndexVariable* v, int mid, int y, int32_t price, bool high);
    void Towers(const CVxIndexVariable* v);
    void VolumeSticks(const CVxIndexVariable* v);
    void Sticks(const CVxIndexVariable* v);
    void Dots(const CVxIndexVariable* v);
    void Histogram(const CVxIndexVariable* v);
    void Line(const CVxIndexVariable* v);
    // The value that sticks grow from: 0 where the range contains it, otherwise the edge nearest
    // to 0. A range of 5 to 9 gives 5, and -9 to -5 gives -5.
    double Foot() const { return frame_.min > 0 ? frame_.min : frame_.max < 0 ? frame_.max : 0; }
    // i counts chart bars and j the indicator's own bars. The previous pair is -1 for statements
    // that are painted bar by bar, without a link to the bar before.
    void PaintStatementBar(CVxIndexDraw* d, uint32_t i, int previousI, int j, int previousJ) {
        d->Paint(&dib_, frame_.gap, frame_.barWidth, static_cast<int32_t>(i), previousI, frame_.first, frame_.visible,
                 j, previousJ, scale_, frame_.min, frame_.max, frame_.pane, frame_.reverse);
    }

    CVxIndex* index_;
    EDibBitmap& dib_;
    HDC dc_;
    const IndexPaneFrame& frame_;
    double scale_;
    double priceScale_;
    double displayFactor_;
    bool antialias_;
    bool haveExtremes_ = false;
    // Opposite ends of the integer range, so the first mapped bar replaces both; haveExtremes_
    // tells whether one was found.
    int32_t highest_ = INT32_MIN, lowest_ = INT32_MAX;
};

// Only the first drawn line of candles or bars counts: the return after its loop ends the search,
// and further such lines are compared with the same extremes.
void IndexPainter::FindExtremes() {
    for (const CVxIndexVariable* v = index_->variables; v; v = v->next) {
        if (!(v->flags & kVariableDrawn) || v->IsBackgroundColored() || !v->series) continue;
        if (v->lineKind != kLineKStick && v->lineKind != kLineBarStick) continue;
        const auto* records = static_cast<const BarRecord*>(v->series);
        for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
            const int j = MapChartBar(index_, frame_, i);
            if (j < 0) continue;
            highest_ = std::max(highest_, records[j].high);
            lowest_ = std::min(lowest_, records[j].low);
            haveExtremes_ = true;
        }
        return;
    }
}

void IndexPainter::DrawPriceLine(double lastPrice) {
    // Written as a negated test so that a price that is not a number is turned away as well.
    if (!(lastPrice >= frame_.min && lastPrice <= frame_.max)) return;
    int y;
    if (!Y(lastPrice, &y)) return;
    FillPixels(dib_, frame_.pane.left + 1, y, frame_.pane.right - 1, y + 1, Scheme(kColorIndexLastPrice));
}

void IndexPainter::HighLowMark(const CVxIndexVariable* v, int mid, int y, int32_t price, bool high) {
    (void)v;
    char text[64];
    const int decimals = index_->contract ? index_->contract->decimals : 2;
    // displayFactor_ changes only the printed number; the mark's position comes from the unscaled
    // price.
    const int length = FormatPriceText(text, sizeof text, price / priceScale_ * displayFactor_, decimals);
    SIZE extent{};
    // The width depends on the font selected in the DC, which DrawIndex does before painting.
    GetTextExtentPoint32A(dc_, text, length, &extent);
    const COLORREF arrow = Scheme(kColorIndicatorText);
    int textX;
    const RECT& pane = frame_.pane;
    // The label goes to the left of the bar when it fits. With mid 200, a text 40 wide and a pane
    // from 100, 100 < 145 holds and the text starts at 147; in a pane from 150 it moves to the
    // right and starts at 213.
    if (pane.left < mid - extent.cx - 15) {
        dib_.SetPixel(mid - 1, y, arrow);
        VerticalPixels(dib_, mid - 2, y - 1, y + 1, arrow);
        VerticalPixels(dib_, mid - 3, y - 2, y + 2, arrow);
        HorizontalPixels(dib_, mid - 11, mid - 4, y, arrow);
        textX = mid - 13 - extent.cx;
    } else {
        dib_.SetPixel(mid + 1, y, arrow);
        VerticalPixels(dib_, mid + 2, y - 1, y + 1, arrow);
        VerticalPixels(dib_, mid + 3, y - 2, y + 2, arrow);
        HorizontalPixels(dib_, mid + 4, mid + 11, y, arrow);
        textX = mid + 13;
    }
    // The text is centred on the price row, then a high is kept below the top margin and a low at
    // most 4 pixels past the pane's bottom.
    int textY = y - extent.cy / 2;
    if (high) {
        textY = std::max<int>(textY, pane.top + PaneTopMargin);
    } else if (textY + extent.cy > pane.bottom + 4) {
        textY = pane.bottom - extent.cy + 4;
    }
    // The DC is shared with the lines and statements still to be drawn, so the colour is put back
    // afterwards.
    const COLORREF previous = SetTextColor(dc_, Scheme(kColorDrawingText));
    TextOutA(dc_, textX, textY, text, length);
    SetTextColor(dc_, previous);
}

// Candlesticks (KSTICK) and OHLC bars (BARSTICK) from whole bar records.
void IndexPainter::Candles(const CVxIndexVariable* v, bool ohlc) {
    const bool own = HasOwnColour(v);
    const COLORREF colour = v->PaintColour();
    const COLORREF up = own ? colour : Scheme(kColorLineSecondary), down = own ? colour : Scheme(kColorLinePrimary);
    const COLORREF level = own ? colour : InvertedBackground();
    const auto* records = static_cast<const BarRecord*>(v->series);
    // Starting as done suppresses the marks: for lines with their own colour, and when no bar gave
    // an extreme.
    bool highDone = own || !haveExtremes_, lowDone = own || !haveExtremes_;
    int lastMarker = -65535;
    // In a reversed pane the body moves up by one row; the wick tests below use the moved edges.
    const int shift = frame_.reverse ? -1 : 0;
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        if (j < 0) continue;
        const BarRecord& r = records[j];
        const int left = frame_.Left(i), right = frame_.Right(i);
        const int mid = (left + right) >> 1;
        const int yO = PriceY(r.open), yH = PriceY(r.high), yL = PriceY(r.low), yC = PriceY(r.close);
        const COLORREF pen = r.open > r.close ? down : r.open == r.close ? level : up;
        // Used where a bar shrinks to a single pixel. There is no level colour in this case: open
        // equal to close takes the rising one.
        const COLORREF pixel = own                ? colour
                               : r.close < r.open ? Scheme(kColorLinePrimary)
                                                  : Scheme(kColorLineSecondary);
        if (!ohlc) {
            const int top = std::min(yO, yC) + shift, bottom = std::max(yO, yC) + shift;
            // Open and close can share a row without being equal, when their difference is less
            // than a pixel. The body is then a dash one row high.
            if (top == bottom) {
                if (left == right)
                    dib_.SetPixel(left, top, pixel);
                else
                    FillPixels(dib_, left, top, right, top + 1, pen);
            } else if (left == right) {
                VerticalPixels(dib_, left, top, bottom, pen);
            } else if (r.close < r.open) {
                // The fill stops before its last row, so bottom + 1 takes in the row of the lower
                // edge.
                FillPixels(dib_, left, top, right, bottom + 1, down);
            } else if (KLineMode) {
                // With KLineMode set, rising bodies are outlined and falling ones stay filled; the
                // same holds for tower blocks and volume bars.
                FramePixels(dib_, left, top, right, bottom + 1, up);
            } else {
                FillPixels(dib_, left, top, right, bottom + 1, up);
            }
            // The high lies beyond one end of the body and the low beyond the other, whichever way the pane runs.
            for (int wick : {yH, yL}) {
                // An end that falls within the body draws nothing. Starting at the body's edges
                // keeps the wick out of a hollow body.
                if (wick < top)
                    VerticalPixels(dib_, mid, wick, top, pen);
                else if (wick > bottom)
                    VerticalPixels(dib_, mid, bottom, wick, pen);
            }
        } else if (yH == yL) {
            if (left == right)
                dib_.SetPixel(left, yH, pixel);
            else
                FillPixels(dib_, left, yH, right, yH + 1, pen);
        } else if (left == right) {
            // At zero width only the high to low stroke is left; open and close are not shown.
            VerticalPixels(dib_, left, yH, yL, pen);
        } else {
            VerticalPixels(dib_, mid, yH, yL, pen);
            // The open tick spans three fifths of the left half: with left 10 and right 20, mid is
            // 15 and the tick covers 12 to 14. When mid is only one pixel from left, (1 * 3) / 5
            // is 0 and the tick is dropped.
            const int tick = ((mid - left) * 3) / 5;
            if (tick > 0) FillPixels(dib_, mid - tick, yO, mid, yO + 1, pen);
            const int closeEnd = mid + 1 >= right && tick != 0 ? right + 1 : right;
            FillPixels(dib_, mid, yC, closeEnd - 1, yC + 1, pen);
        }
        // Prices are compared as integers, so the match is exact. Only the first visible bar that
        // reaches the extreme is labelled, even if later ones equal it.
        if (!highDone && r.high == highest_) {
            highDone = true;
            HighLowMark(v, mid, yH, r.high, true);
        }
        if (!lowDone && r.low == lowest_) {
            lowDone = true;
            HighLowMark(v, mid, yL, r.low, false);
        }
        Marker(mid, yC, &lastMarker);
    }
}

void IndexPainter::Towers(const CVxIndexVariable* v) {
    const bool own = HasOwnColour(v);
    const COLORREF colour = v->PaintColour();
    const COLORREF up = own ? colour : Scheme(kColorLineSecondary), down = own ? colour : Scheme(kColorLinePrimary);
    const auto* records = static_cast<const TowerRecord*>(v->series);
    int lastMarker = -65535;
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        if (j < 0) continue;
        const TowerRecord& r = records[j];
        const int left = frame_.Left(i), right = frame_.Right(i);
        const int mid = (left + right) >> 1;
        // Takes the two prices in either order, because state 6 stores its falling pair the other
        // way round than states 3 to 5.
        auto block = [&](int32_t a, int32_t b, COLORREF c, bool rising) {
            const int yLarger = PriceY(std::max(a, b)), ySmaller = PriceY(std::min(a, b));
            if (yLarger == ySmaller) {
                if (left == right)
                    dib_.SetPixel(left, yLarger, c);
                else
                    FillPixels(dib_, left, yLarger, right, yLarger + 1, c);
                return;
            }
            if (left == right) {
                VerticalPixels(dib_, left, yLarger, ySmaller, c);
                return;
            }
            int top = std::min(yLarger, ySmaller), bottom = std::max(yLarger, ySmaller) + 1;
            // In states 3 and 6 the two blocks meet at one price, and its row belongs to the
            // falling one. With the larger price on row 40 and the smaller on row 50, a falling
            // block covers rows 40 to 50 and a rising one 40 to 49.
            if (rising) {
                // The smaller price's own row is left out of the rising block.
                if (ySmaller > yLarger)
                    --bottom;
                else
                    ++top;
            }
            if (rising && KLineMode)
                FramePixels(dib_, left, top, right, bottom, c);
            else
                FillPixels(dib_, left, top, right, bottom, c);
        };
        // State 0 holds two flat blocks but is drawn only here, as one dash in the rising colour.
        // States 3 and 6 pass both tests and get two blocks.
        if (r.state < 4 || r.state == 6) block(r.riseHigh, r.riseLow, up, true);
        if (r.state > 2) block(r.fallA, r.fallB, down, false);
        // The marker follows the block the bar ended in: states 0, 1, 2 and 6 use riseHigh, states
        // 3, 4 and 5 use fallA.
        Marker(mid, PriceY(r.state <= 2 || r.state == 6 ? r.riseHigh : r.fallA), &lastMarker);
    }
}

void IndexPainter::VolumeSticks(const CVxIndexVariable* v) {
    const bool own = HasOwnColour(v);
    const COLORREF colour = v->PaintColour();
    const COLORREF up = own ? colour : Scheme(kColorLineSecondary), down = own ? colour : Scheme(kColorLinePrimary);
    const auto* values = static_cast<const double*>(v->series);
    int yFoot = 0;
    Y(Foot(), &yFoot);
    const int upper = frame_.pane.top + PaneTopMargin;
    int lastMarker = -65535;
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        int y;
        if (j < 0 || !Y(values[j], &y)) continue;
        const int left = frame_.Left(i), right = frame_.Right(i);
        const int mid = (left + right) >> 1;
        // Ordering the two rows makes the bar work for values on either side of the foot and for a
        // reversed pane. It is then cut at the top margin and at the pane's bottom; the + 1 takes
        // in the lower row.
        const int top = std::max(std::min(y, yFoot), upper);
        const int bottom = std::min(std::max(y, yFoot) + 1, static_cast<int>(frame_.pane.bottom) + 1);
        // The colour comes from the chart bar's open and close, not from the value drawn, and an
        // unchanged bar counts as rising.
        const bool falling = frame_.bars[j].close < frame_.bars[j].open;
        const COLORREF c = falling ? down : up;
        if (bottom - top > 1) {
            if (left == right)
                FillPixels(dib_, left, top, left + 1, bottom, c);
            else if (falling || !KLineMode)
                FillPixels(dib_, left, top, right, bottom, c);
            else
                FramePixels(dib_, left, top, right, bottom, c);
        } else {
            // A value on the foot's row would leave nothing to fill, so one row is still painted,
            // no higher than the top margin.
            const int row = std::max(bottom - 1, upper);
            if (left == right)
                dib_.SetPixel(left, row, c);
            else
                FillPixels(dib_, left, row, right, row + 1, c);
        }
        // With no values above 0 the foot is at the upper end of the range, so the marker goes to
        // the bar's lower edge.
        Marker(mid, frame_.max <= 0 ? bottom : top, &lastMarker);
    }
}

void IndexPainter::Sticks(const CVxIndexVariable* v) {
    const COLORREF colour = v->PaintColour();
    // STICK lines use their paint colour for both signs even if none was given; only colour sticks
    // without a given colour are split by sign, with 0 counted as rising.
    const bool own = HasOwnColour(v) || v->lineKind == kLineStick;
    const COLORREF up = own ? colour : Scheme(kColorLineSecondary), down = own ? colour : Scheme(kColorLinePrimary);
    const auto* values = static_cast<const double*>(v->series);
    int yFoot = 0;
    Y(Foot(), &yFoot);
    int lastMarker = -65535;
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        int y;
        if (j < 0 || !Y(values[j], &y)) continue;
        const int x = frame_.Centre(i);
        const COLORREF c = values[j] < 0 ? down : up;
        // A value on the foot's row has no length, so a single pixel keeps the bar visible.
        if (y == yFoot)
            dib_.SetPixel(x, y, c);
        else if (y < yFoot)
            FillPixels(dib_, x, y + 1, x + 1, yFoot + 1, c);  // the end point is left out, as a pen draws it
        else
            FillPixels(dib_, x, yFoot, x + 1, y, c);
        Marker(x, y, &lastMarker);
    }
}

void IndexPainter::Dots(const CVxIndexVariable* v) {
    const COLORREF c = v->PaintColour();
    const auto* values = static_cast<const double*>(v->series);
    const int t = static_cast<int>(v->thickness);
    int lastMarker = -65535;
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        int y;
        if (j < 0 || !Y(values[j], &y)) continue;
        const int x = frame_.Centre(i);
        // Four short strokes around the point form a ring, and its centre pixel is left as it was.
        if (v->lineKind == kLineCircleDot) {
            HorizontalPixels(dib_, x - 1, x + 1, y - 2, c);
            HorizontalPixels(dib_, x - 1, x + 1, y + 2, c);
            VerticalPixels(dib_, x - 2, y - 1, y + 1, c);
            VerticalPixels(dib_, x + 2, y - 1, y + 1, c);
        } else if (v->lineKind == kLineCrossDot) {
            // Two diagonals of five pixels cross at the point.
            for (int d = -2; d <= 2; ++d) {
                dib_.SetPixel(x + d, y + d, c);
                dib_.SetPixel(x + d, y - d, c);
            }
        } else if (t != 0) {
            // A square of t by t pixels: t = 3 covers x - 1 to x + 1, and t = 4 covers x - 2 to x
            // + 1. Thickness 0 draws no dot, though the marker below still appears.
            FillPixels(dib_, x - t / 2, y - t / 2, x - t / 2 + t, y - t / 2 + t, c);
        }
        Marker(x, y, &lastMarker);
    }
}

// The price-volume histogram: the visible bars' volume summed per value band, drawn as translucent bars that grow
// leftward from the pane's right edge.
void IndexPainter::Histogram(const CVxIndexVariable* v) {
    const int plot = frame_.PlotHeight();
    // One band for every 15 pixels of plot height, so 300 pixels give 20. The cap of 128 matches
    // the fixed arrays, which need one more bound than bands.
    const int n = std::clamp(plot / 15, 1, 128);
    const double step = (frame_.max - frame_.min) / n;
    double bounds[129];
    bounds[0] = frame_.min;
    for (int b = 0; b < n; ++b) bounds[b + 1] = bounds[b] + step;
    float sums[128] = {};
    float largest = 0;
    const auto* values = static_cast<const double*>(v->series);
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        if (j < 0 || !std::isfinite(values[j])) continue;
        const double value = values[j];
        // upper_bound finds the first bound above the value, so the band before it holds its lower
        // bound and not its upper. With bounds 10, 12, 14 the value 13 lands in band 1. A value
        // below the first bound gives -1 and one at or above the last gives n; both are skipped.
        const auto band = std::upper_bound(bounds, bounds + n + 1, value) - bounds - 1;
        if (band < 0 || band >= n) continue;
        sums[band] += static_cast<float>(frame_.bars[j].volume);
        largest = std::max(largest, sums[band]);
    }
    // Leaves early when there is no volume to show, which also keeps the division by largest below
    // away from zero.
    if (!(largest > 0.01f)) return;
    const RECT& pane = frame_.pane;
    const COLORREF fill = Scheme(kColorVolumeProfile);
    for (int b = 0; b < n; ++b) {
        if (!(sums[b] > 0)) continue;
        // Band 0 holds the smallest values and lies farthest from the edge measured from: with n =
        // 20 its offset is 285. That edge is the top, or the bottom in a reversed pane, and each
        // bar fills 10 of its 15 rows.
        const int from = (n - 1 - b) * 15;
        int top, bottom;
        if (frame_.reverse) {
            top = pane.bottom - 16 - from;
            bottom = pane.bottom - 6 - from;
        } else {
            top = pane.top + PaneTopMargin + 6 + from;
            bottom = pane.top + PaneTopMargin + 16 + from;
        }
        // The band with the largest sum reaches to pane.left + 1 and the others scale with it. In
        // a pane from 0 to 102 the full bar starts at 1 and one with half the volume at 51.
        const int left = SaturatedPixels((pane.right - 1) - (pane.right - pane.left - 2) / largest * sums[b]);
        BlendPixels(dib_, left, top, pane.right - 1, bottom, fill, kHistogramAlpha);
    }
}

void IndexPainter::Line(const CVxIndexVariable* v) {
    if (v->thickness == 0) return;
    const COLORREF c = v->PaintColour();
    const auto* values = static_cast<const double*>(v->series);
    const int t = static_cast<int>(v->thickness);
    const bool smooth = antialias_ && t == 1;
    // Stays selected for the whole loop, because PaintLine draws through the DC.
    ScopedPen pen(dc_, PS_SOLID, t, c);
    bool running = false;
    int px = 0, py = 0;
    int lastMarker = -65535;
    for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
        const int j = MapChartBar(index_, frame_, i);
        int y;
        // A missing bar or a value that is not finite ends the run; the next point starts a new one.
        if (j < 0 || !Y(values[j], &y)) {
            running = false;
            continue;
        }
        const int x = frame_.Centre(i);
        if (!running) {
            // A run of one value has no segment to draw, so this pixel is what shows it.
            dib_.SetPixel(x, y, c);
            running = true;
        } else if (x != px || y != py) {
            if (smooth)
                DrawLineAntialiasedDib(dib_, px, py, x, y, c);
            else
                PaintLine(dib_, dc_, px, py, x, y, t + 8);
        }
        px = x;
        py = y;
        Marker(x, y, &lastMarker);
    }
}

void IndexPainter::DrawVariable(CVxIndexVariable* v) {
    if (!(v->flags & kVariableDrawn) || v->IsBackgroundColored() || !v->series) return;
    // The kind also fixes what the series holds: BarRecord for candles and bars, TowerRecord for
    // towers, double for the other kinds drawn here. A case added here has to match the element
    // size used when the buffer was made.
    switch (v->lineKind) {
        case kLineKStick:
            Candles(v, false);
            break;
        case kLineBarStick:
            Candles(v, true);
            break;
        case kLineTowerStick:
            Towers(v);
            break;
        case kLineVolStick:
            VolumeSticks(v);
            break;
        case kLineColorStick:
        case kLineStick:
            Sticks(v);
            break;
        case kLineCircleDot:
        case kLineCrossDot:
        case kLinePointDot:
            Dots(v);
            break;
        case kLineSslInternal:
            // The histogram goes first so that the line stays on top of its bars.
            Histogram(v);
            Line(v);
            break;
        case kLinePlain:
            Line(v);
            break;
        default:
            break;
    }
}

void IndexPainter::DrawPictures() {
    for (CVxIndexDraw* d = index_->draws; d; d = d->next) {
        if (d->kind != kDrawBmp || !d->mask) continue;
        // Paint keeps the last position in the statement itself, so each pass over the bars starts
        // by resetting it.
        d->lastX = d->lastY = 2147483647;
        for (uint32_t i = frame_.first; i < frame_.End(); ++i) {
            // The mask is indexed by the indicator's own bar, not by the chart bar.
            const int j = MapChartBar(index_, frame_, i);
            if (j >= 0 && DrawMaskBit(d->mask, static_cast<uint32_t>(j))) PaintStatementBar(d, i, -1, j, -1);
        }
    }
}

void IndexPainter::DrawStatement(CVxIndexDraw* d) {
    const int32_t kind = d->kind;
    // Plain pictures were already painted by DrawPictures, below the lines, and the two background
    // kinds are not drawn in this pass.
    if (kind == kDrawBmp || kind == kDrawBkBmp || kind == kDrawGbk) return;
    // These two kinds have no condition: they are painted on each bar that maps, and a missing
    // mask does not stop them.
    const bool masked = kind != kDrawKLine && kind != kDrawBarLine;
    if (masked && !d->mask) return;
    if (kind == kDrawLine && (!d->series[0] || !d->series[2])) return;
    d->lastX = d->lastY = 2147483647;
    const uint32_t end = frame_.End();
    // Stores the mapped bar in *j even when it returns false, so j is meaningful only after a true
    // result.
    auto marked = [&](uint32_t i, int* j) {
        *j = MapChartBar(index_, frame_, i);
        return *j >= 0 && (!masked || DrawMaskBit(d->mask, static_cast<uint32_t>(*j)));
    };
    int j;
    switch (kind) {
        case kDrawFillRgn:
        case kDrawPartLine:
            // Each step joins a bar to the one before it, so the walk starts at the second visible
            // bar. Only the current bar has to be marked; the previous one just has to exist in
            // the indicator.
            for (uint32_t i = frame_.first + 1; i < end; ++i) {
                if (!marked(i, &j)) continue;
                const int previous = MapChartBar(index_, frame_, i - 1);
                if (previous >= 0) PaintStatementBar(d, i, static_cast<int>(i - 1), j, previous);
            }
            return;
        case kDrawPolyLine: {
            // The walk starts at the last marked bar at or before the window, so the polyline enters from the left.
            uint32_t start = frame_.first;
            // The test runs before the decrement, so this unsigned countdown visits first, first -
            // 1 and so on down to 0 without wrapping. If no bar is marked, start stays at the
            // first visible bar.
            for (uint32_t i = frame_.first + 1; i-- > 0;) {
                if (marked(i, &j)) {
                    start = i;
                    break;
                }
            }
            for (uint32_t i = start; i < end; ++i)
                if (marked(i, &j)) PaintStatementBar(d, i, -1, j, -1);
            return;
        }
        case kDrawLine:
            // Starts and ends pair up over the whole series, not from the first visible bar.
            for (uint32_t i = 0; i < end; ++i)
                if (marked(i, &j)) PaintStatementBar(d, i, -1, j, -1);
            return;
        default:
            for (uint32_t i = frame_.first; i < end; ++i)
                if (marked(i, &j)) PaintStatementBar(d, i, -1, j, -1);
            return;
    }
}

// Fills only the bar window and tells whether the indicator has bars in it; bar width, gap, value
// range and direction are left for DrawIndex to set.
bool MakeFrame(CVxIndex* index, const RECT& pane, uint32_t first, uint32_t visible, const uint32_t* times,
               uint32_t timeCount, const BarRecord* bars, uint32_t barCount, IndexPaneFrame* frame) {
    frame->pane = pane;
    frame->first = first;
    frame->visible = visible;
    frame->times = times;
    frame->timeCount = timeCount;
    frame->bars = bars;
    frame->barCount = barCount;
    return IndexOverlapsWindow(index, *frame);
}

}  // namespace

void DrawIndexStatements(CVxIndex* index, HDC dc, const char* code, uint8_t periodKind, int32_t periodParam,
                         NAMEITEM* contract, const RECT& pane, uint32_t first, uint32_t visible, const uint32_t* times,
                         uint32_t timeCount, BarRecord* bars, uint32_t barCount, uint8_t /*reverse*/,
                         uint8_t withChain) {
    for (CVxIndex* current = index; current; current = withChain ? current->next : nullptr) {
        IndexPaneFrame frame;
        // Returns instead of continuing: the first indicator without bars in the window also ends
        // the walk for those after it in the chain.
        if (!MakeFrame(current, pane, first, visible, times, timeCount, bars, barCount, &frame)) return;
        const uint32_t priceScale = static_cast<uint32_t>(IndexPriceScale(current));
        for (CVxIndexDraw* d = current->draws; d; d = d->next)
            d->PaintBackground(dc, pane, current, code, periodKind, periodParam, contract, first, visible, times,
                               timeCount, bars, barCount, priceScale);
    }
}

void DrawIndex(CVxIndex* index, EDibBitmap* bitmap, const RECT& pane, uint32_t first, uint32_t visible,
               const uint32_t* times, uint32_t timeCount, const BarRecord* bars, uint32_t barCount, double barWidth,
               double gap, double min, double max, uint8_t reverse, double displayFactor, uint8_t withChain,
               uint8_t antialiasAllowed, const LinkPositionRow* positions, int positionCapacity,
               const LinkOrderRow* orders, int orderCapacity, double lastPrice, uint8_t showPriceLine) {
    if (!index || !bitmap || !bitmap->selectedDc) return;
    double lo = min, hi = max;
    // If the overlay's own range cannot be found, the whole call ends, including the rest of the
    // chain and the trade marks.
    if (IsRelativeOverlay(index) &&
        !CalcIndexRange(index, pane, first, visible, times, timeCount, bars, barCount, &lo, &hi, reverse, 0))
        return;
    IndexPaneFrame frame;
    if (!MakeFrame(index, pane, first, visible, times, timeCount, bars, barCount, &frame)) return;
    frame.barWidth = barWidth;
    frame.gap = gap;
    frame.min = lo;
    frame.max = hi;
    frame.reverse = reverse != 0;
    // Needed before the painter is built, as it takes the scale over. The negated comparison also
    // turns away a range whose ends are not numbers.
    if (frame.PlotHeight() <= 0 || !(hi > lo) || !std::isfinite(frame.Scale())) return;

    HDC dc = bitmap->selectedDc;
    IndexPainter painter(index, *bitmap, frame, displayFactor, antialiasAllowed != 0);
    painter.FindExtremes();
    {
        // The inner scope releases the font before the chain and the trade marks are drawn, so
        // each of them starts from the DC's earlier font.
        ScopedFont font(dc, SchemeFont(kFontTrend));
        const COLORREF previousColour = SetTextColor(dc, Scheme(kColorIndicatorText));
        const int previousMode = SetBkMode(dc, TRANSPARENT);
        if (showPriceLine) painter.DrawPriceLine(lastPrice);
        painter.DrawPictures();
        for (CVxIndexVariable* v = index->variables; v; v = v->next) painter.DrawVariable(v);
        for (CVxIndexDraw* d = index->draws; d; d = d->next) painter.DrawStatement(d);
        SetBkMode(dc, previousMode);
        SetTextColor(dc, previousColour);
    }

    // The next indicator gets the caller's min and max, not lo and hi, so an overlay's own range
    // does not reach it. The display factor goes back to 1, and the price line and trade rows are
    // left out, so they appear only once per chart.
    if (withChain && index->next)
        DrawIndex(index->next, bitmap, pane, first, visible, times, timeCount, bars, barCount, barWidth, gap, min, max,
                  reverse, 1, withChain, antialiasAllowed, nullptr, 0, nullptr, 0, 0, 0);
    // Uses this indicator's lo and hi, so the marks lie on the same scale as its lines.
    if ((positions && positionCapacity > 0) || (orders && orderCapacity > 0))
        DrawTradeMarks(*bitmap, pane, lo, hi, reverse, index->contract ? index->contract->decimals : 2, positions,
                       positionCapacity, orders, orderCapacity, lastPrice);
}
