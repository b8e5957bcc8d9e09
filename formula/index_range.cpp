// Value range and hit test of an indicator pane, over the mapped visible bars of the pane frame.
#include "formula/index_range.h"

#include <algorithm>
#include <cmath>

#include "formula/chart_geometry.h"
#include "formula/index_calc.h"
#include "formula/index_draw_eval.h"
#include "formula/index_record.h"
#include "formula/index_scale.h"
#include "marketdata/data_records.h"

namespace {

// An overlay with its own-axis bit is scaled by its own range: CalcIndexRange gives it margins and
// leaves out its chain, and HitTestIndex recomputes the range for it.
bool IsRelativeOverlay(const CVxIndex* index) {
    return (index->flags & kIndexPlacementMask) == 1 && (index->flags & kIndexOwnAxis);
}

bool IsPlainOverlay(const CVxIndex* index) {
    return (index->flags & kIndexPlacementMask) == 1 && !(index->flags & kIndexOwnAxis);
}

// Gathers the lowest and highest finite value. lo_ and hi_ mean nothing until found_ is set, so
// their initial 0 never enters a range: 5, NaN, 3 gives 3..5.
class RangeCollector {
  public:
    // A value that is not a number (a formula gone astray) would poison every later comparison.
    void Merge(double v) {
        if (!std::isfinite(v)) return;
        if (!found_) {
            lo_ = hi_ = v;
            found_ = true;
        } else {
            lo_ = std::min(lo_, v);
            hi_ = std::max(hi_, v);
        }
    }
    // The first value found of a stick kind takes the sticks' foot 0 along.
    void MergeStick(double v) {
        if (!std::isfinite(v)) return;
        // Zero joins only if nothing was found before: a first 12 gives 0..12 and a first -3 gives
        // -3..0, but after a line has given 5..8 a stick of 6 leaves 5..8.
        if (!found_) {
            lo_ = std::min(v, 0.0);
            hi_ = std::max(v, 0.0);
            found_ = true;
        } else {
            Merge(v);
        }
    }
    bool found_ = false;
    double lo_ = 0, hi_ = 0;
};

// Tower blocks: the rising one exists below state 4 and in state 6, the falling one above state 2.
bool HasRisingBlock(const TowerRecord& r) {
    // Together with HasFallingBlock this leaves no state without a block: up to 2 only the rising
    // one, 3 and 6 both, 4, 5 and above 6 only the falling one.
    return r.state < 4 || r.state == 6;
}

bool HasFallingBlock(const TowerRecord& r) {
    return r.state > 2;
}

// The series pointer is untyped, so the caller must have checked that lineKind is the tower kind;
// j is an index from MapChartBar that is not negative.
const TowerRecord& TowerAt(const CVxIndexVariable* v, int j) {
    return static_cast<const TowerRecord*>(v->series)[j];
}

const BarRecord& BarAt(const CVxIndexVariable* v, int j) {
    return static_cast<const BarRecord*>(v->series)[j];
}

// Merges what one variable shows on the visible bars. Tower and bar records hold scaled prices and
// are divided by the price scale, while plain double series are merged as they are.
void CollectVariable(const CVxIndex* index, const IndexPaneFrame& frame, const CVxIndexVariable* v,
                     RangeCollector& range) {
    if (!(v->flags & kVariableDrawn) || !v->series) return;
    const double priceScale = IndexPriceScale(index);
    const uint8_t kind = v->lineKind;
    if (kind == kLinePointFigure || kind > kLineSslInternal) return;
    if (kind == kLineTowerStick) {
        bool any = false;
        int32_t upper = 0, lower = 0;
        for (uint32_t i = frame.first; i < frame.End(); ++i) {
            const int j = MapChartBar(index, frame, i);
            if (j < 0) continue;
            const TowerRecord& r = TowerAt(v, j);
            // With both blocks present the top comes from the rising pair and the bottom from the
            // falling one: rise 105..110 and fall 100..105 give 110 and 100. The max and min
            // within a pair make its order irrelevant.
            const int32_t up = HasRisingBlock(r) ? std::max(r.riseHigh, r.riseLow) : std::max(r.fallA, r.fallB);
            const int32_t down = HasFallingBlock(r) ? std::min(r.fallA, r.fallB) : std::min(r.riseHigh, r.riseLow);
            upper = any ? std::max(upper, up) : up;
            lower = any ? std::min(lower, down) : down;
            any = true;
        }
        // If no visible bar mapped, upper and lower are still their initial 0 and must not reach
        // the range.
        if (any) {
            range.Merge(upper / priceScale);
            range.Merge(lower / priceScale);
        }
        return;
    }
    const bool line = kind == kLinePlain || kind == kLineCircleDot || kind == kLinePointDot || kind == kLineCrossDot ||
                      kind == kLineSslInternal;
    // A line of thickness 0 must not stretch the axis.
    if (line && v->thickness == 0) return;
    for (uint32_t i = frame.first; i < frame.End(); ++i) {
        const int j = MapChartBar(index, frame, i);
        if (j < 0) continue;
        if (kind == kLineKStick || kind == kLineBarStick) {
            range.Merge(BarAt(v, j).high / priceScale);
            range.Merge(BarAt(v, j).low / priceScale);
        } else if (line) {
            range.Merge(static_cast<const double*>(v->series)[j]);
        } else {
            range.MergeStick(static_cast<const double*>(v->series)[j]);
        }
    }
}

// Merges the values at which a drawing function places its figures. A drawing that lacks a mask or
// series its kind needs adds nothing.
void CollectDraw(const CVxIndex* index, const IndexPaneFrame& frame, const CVxIndexDraw* d, RangeCollector& range) {
    switch (d->kind) {
        case kDrawText:
        case kDrawIcon:
        case kDrawBmp:
        case kDrawNumber:
        case kDrawPartLine:
        case kDrawPolyLine:
        case kDrawSl:
        case kDrawFillRgn:
        case kDrawStickLine: {
            // Filled regions and stick lines extend between two series, so both ends count; the
            // other kinds in this group are placed by series 0 alone.
            const bool pair = d->kind == kDrawFillRgn || d->kind == kDrawStickLine;
            if (!d->mask || !d->series[0] || (pair && !d->series[1])) return;
            for (uint32_t i = frame.first; i < frame.End(); ++i) {
                const int j = MapChartBar(index, frame, i);
                // The mask is indexed like the series, by the indicator's bar j and not by the
                // chart bar i.
                if (j < 0 || !DrawMaskBit(d->mask, static_cast<uint32_t>(j))) continue;
                range.Merge(d->series[0][j]);
                if (pair) range.Merge(d->series[1][j]);
            }
            return;
        }
        case kDrawKLine:
        case kDrawBarLine:
            // These two kinds have no mask: each mapped visible bar counts, with series 0 and 2 as
            // its extremes.
            if (!d->series[0] || !d->series[2]) return;
            for (uint32_t i = frame.first; i < frame.End(); ++i) {
                const int j = MapChartBar(index, frame, i);
                if (j < 0) continue;
                range.Merge(d->series[0][j]);
                range.Merge(d->series[2][j]);
            }
            return;
        case kDrawLine: {
            if (!d->mask || !d->series[0] || !d->series[2]) return;
            // From the first chart bar, so that starts and ends pair up as they do over the whole series.
            bool isStart = true;
            for (uint32_t i = 0; i < frame.End(); ++i) {
                const int j = MapChartBar(index, frame, i);
                if (j < 0 || !DrawMaskBit(d->mask, static_cast<uint32_t>(j))) continue;
                // Marked bars alternate between start and end. With marks at 3, 8 and 12 and the
                // window starting at 5, bar 3 only flips the state, 8 merges its end value and 12
                // a new start value. Counting from 5 would take 8 for a start.
                if (i >= frame.first) range.Merge(isStart ? d->series[0][j] : d->series[2][j]);
                isStart = !isStart;
            }
            return;
        }
        default:
            return;
    }
}

// Fills what mapping bars to the indicator needs. Bar width, gap, min and max are not set here;
// HitTestIndex assigns them before it asks for coordinates.
IndexPaneFrame MakeFrame(const RECT& pane, uint32_t first, uint32_t visible, const uint32_t* times, uint32_t timeCount,
                         const BarRecord* bars, uint32_t barCount, uint8_t reverse) {
    IndexPaneFrame frame;
    frame.pane = pane;
    frame.first = first;
    frame.visible = visible;
    frame.times = times;
    frame.timeCount = timeCount;
    frame.bars = bars;
    frame.barCount = barCount;
    frame.reverse = reverse != 0;
    return frame;
}

}  // namespace

// Returns whether any value was found; on false both outputs are 0. The chain is measured first,
// straight into the outputs, and the indicator's own range is then united with it, so an indicator
// with nothing to show still passes on its chain's result.
bool CalcIndexRange(CVxIndex* index, const RECT& pane, uint32_t first, uint32_t visible, const uint32_t* times,
                    uint32_t timeCount, const BarRecord* bars, uint32_t barCount, double* min, double* max,
                    uint8_t reverse, uint8_t withChain) {
    *min = 0;
    *max = 0;
    if (!index) return false;
    bool result = false;
    if (!IsRelativeOverlay(index) && withChain) {
        // Chained relative overlays keep their own axis and stay out of the pane's range.
        CVxIndex* chained = index->next;
        while (chained && (chained->flags & kIndexOwnAxis)) chained = chained->next;
        // The recursion covers the rest of the chain, skipping again at each level: for A, B with
        // its own axis, then C, the call for A goes on to C.
        if (chained)
            result =
                CalcIndexRange(chained, pane, first, visible, times, timeCount, bars, barCount, min, max, reverse, 1);
    }
    const IndexPaneFrame frame = MakeFrame(pane, first, visible, times, timeCount, bars, barCount, reverse);
    if (!IndexOverlapsWindow(index, frame)) return result;
    RangeCollector range;
    for (const CVxIndexVariable* v = index->variables; v; v = v->next) CollectVariable(index, frame, v, range);
    for (const CVxIndexDraw* d = index->draws; d; d = d->next) CollectDraw(index, frame, d, range);
    if (!range.found_) return result;
    double lo = range.lo_, hi = range.hi_;
    // Margins are shares of the final span, hence the division. At 200 pixels they become 7/200 =
    // 0.035 and 14/200 = 0.07; values 10..18.95 give a span of 8.95 / 0.895 = 10 and a range of
    // 9.3..19.3.
    if (IsRelativeOverlay(index)) {
        // The 0.02 side keeps at least 7 pixels, the 0.03 side at least 14; a reversed pane swaps the sides.
        double narrow = 0.02, wide = 0.03;
        const int h = pane.bottom - pane.top;
        if (h > 0) {
            if (narrow * h < 7) narrow = 7.0 / h;
            if (wide * h < 14) wide = 14.0 / h;
        }
        double top = reverse ? wide : narrow, bottom = reverse ? narrow : wide;
        // In a very low pane the pixel minimums use up the whole height: 20 pixels give 0.35 + 0.7
        // = 1.05, and the divisor below would turn negative. Such a pane gets no margins.
        if (top + bottom >= 1) top = bottom = 0;
        const double span = (hi - lo) / (1 - top - bottom);
        hi += top * span;
        lo -= bottom * span;
    }
    // Reference lines widen the range after the margins, so they can lie right on its edge. They
    // cannot make a range alone, since an indicator without values has already returned.
    for (uint32_t k = 0; k < index->refLineCount && k < 16; ++k) {
        const double v = index->refLines[k].value;
        if (!std::isfinite(v)) continue;
        if (v > hi)
            hi = v;
        else if (v < lo)
            lo = v;
    }
    // A flat range would leave no span to scale by, so hi moves up by one unit of lo's last
    // decimal: with 2 digits, 3.25 becomes 3.25..3.26. A plain overlay keeps its flat range.
    if (!IsPlainOverlay(index) && hi < lo + 0.0001) {
        const int d = GetDecimalDigits(lo);
        hi = d < 0 ? lo + std::pow(10.0, -d) : lo + 1;
    }
    // Without a chain result the outputs still hold the initial 0, which must be replaced and not
    // merged.
    if (!result) {
        *min = lo;
        *max = hi;
    } else {
        *min = std::min(*min, lo);
        *max = std::max(*max, hi);
    }
    return true;
}

namespace {

// All four edges count as inside; callers must pass left <= right and top <= bottom.
bool InBox(POINT p, int left, int right, int top, int bottom) {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

// Walks the visible bars, turns each value into pixels and stops at the first shape near the
// point. The shape depends on the line kind: box, stick, dot or segment.
bool HitsVariable(const CVxIndex* index, const IndexPaneFrame& frame, double scale, const CVxIndexVariable* v,
                  POINT p) {
    const uint8_t kind = v->lineKind;
    const double priceScale = IndexPriceScale(index);
    const double* values = static_cast<const double*>(v->series);
    // A box over a price pair, widened by a pixel on each side.
    auto hitsBox = [&](uint32_t i, double high, double low) {
        int top = frame.Y(high, scale), bottom = frame.Y(low, scale);
        // In a reversed pane the higher price has the larger y, and InBox would never match
        // without the swap.
        if (frame.reverse) std::swap(top, bottom);
        return InBox(p, frame.Left(i) - 1, frame.Right(i) + 1, top - 1, bottom + 1);
    };
    bool inRun = false;
    POINT previous{};
    for (uint32_t i = frame.first; i < frame.End(); ++i) {
        const int j = MapChartBar(index, frame, i);
        if (j < 0) {
            // A bar the indicator has no value for breaks the line, so no segment is tested across
            // the gap.
            inRun = false;
            continue;
        }
        switch (kind) {
            case kLineKStick:
            case kLineBarStick:
                if (hitsBox(i, BarAt(v, j).high / priceScale, BarAt(v, j).low / priceScale)) return true;
                break;
            case kLineTowerStick: {
                const TowerRecord& r = TowerAt(v, j);
                if (HasRisingBlock(r) && hitsBox(i, std::max(r.riseHigh, r.riseLow) / priceScale,
                                                 std::min(r.riseHigh, r.riseLow) / priceScale))
                    return true;
                if (HasFallingBlock(r) &&
                    hitsBox(i, std::max(r.fallA, r.fallB) / priceScale, std::min(r.fallA, r.fallB) / priceScale))
                    return true;
                break;
            }
            case kLineColorStick:
            case kLineStick:
            case kLineVolStick: {
                // Sticks stand on 0, or on the nearest end of the range when 0 lies outside it:
                // 5..9 gives a foot of 5, -8..-2 gives -2.
                const double foot = frame.min > 0 ? frame.min : frame.max < 0 ? frame.max : 0;
                const int y1 = frame.Y(foot, scale), y2 = frame.Y(values[j], scale);
                // Volume sticks take the bar's full width plus a pixel on each side, the other
                // sticks three pixels around the centre.
                const int left = kind == kLineVolStick ? frame.Left(i) - 1 : frame.Centre(i) - 1;
                const int right = kind == kLineVolStick ? frame.Right(i) + 1 : frame.Centre(i) + 1;
                if (InBox(p, left, right, std::min(y1, y2) - 1, std::max(y1, y2) + 1)) return true;
                break;
            }
            case kLineCircleDot:
            case kLinePointDot:
            case kLineCrossDot:
                if (std::abs(p.x - frame.Centre(i)) < 4 && std::abs(p.y - frame.Y(values[j], scale)) < 4) return true;
                break;
            case kLinePlain:
            case kLineSslInternal: {
                if (v->thickness == 0) return false;
                const POINT point{frame.Centre(i), frame.Y(values[j], scale)};
                // The first point of a run has no segment yet, so a 7 by 7 pixel box stands in for
                // it; this also lets a lone bar be hit. Later points test the segment from the
                // previous one, unless both fall on the same pixel.
                if (!inRun) {
                    if (std::abs(p.x - point.x) < 4 && std::abs(p.y - point.y) < 4) return true;
                } else if ((point.x != previous.x || point.y != previous.y) && IsPointNearSegment(p, previous, point)) {
                    return true;
                }
                inRun = true;
                previous = point;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

}  // namespace

// Tests the variables of this indicator only, neither its drawings nor its chain. The caller's min
// and max must be those the pane is drawn with; an own-axis overlay replaces its local copies with
// its own range.
bool HitTestIndex(CVxIndex* index, POINT point, const RECT& pane, uint32_t first, uint32_t visible,
                  const uint32_t* times, uint32_t timeCount, const BarRecord* bars, uint32_t barCount, double barWidth,
                  double gap, double min, double max, uint8_t reverse) {
    if (!index) return false;
    if (IsRelativeOverlay(index) &&
        !CalcIndexRange(index, pane, first, visible, times, timeCount, bars, barCount, &min, &max, reverse, 0))
        return false;
    IndexPaneFrame frame = MakeFrame(pane, first, visible, times, timeCount, bars, barCount, reverse);
    frame.barWidth = barWidth;
    frame.gap = gap;
    frame.min = min;
    frame.max = max;
    // Checked before the scale is taken, as a plot area without height has no usable one.
    if (!IndexOverlapsWindow(index, frame) || frame.PlotHeight() < 1) return false;
    const double scale = frame.Scale();
    if (!std::isfinite(scale)) return false;
    for (const CVxIndexVariable* v = index->variables; v; v = v->next) {
        // Variables in the background colour cannot be seen and so cannot be hit, although
        // CollectVariable still counts them in the range.
        if (!(v->flags & kVariableDrawn) || v->IsBackgroundColored() || !v->series) continue;
        if (HitsVariable(index, frame, scale, v, point)) return true;
    }
    return false;
}
