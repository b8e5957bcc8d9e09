// Indicator scales: reference-line labels, automatic round steps with 万 and 亿 units, and percent labels.
#include "formula/index_scale.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "formula/chart_geometry.h"
#include "formula/index_record.h"
#include "formula/paint_support.h"
#include "formula/pane_coords.h"
#include "win32/wingdi.h"

// Turns a pane's value range into labelled grid lines and paints them. LayoutIndexScale multiplies
// the range, base and reference values by factor, rejects a range it cannot use, and then takes
// the marks from percentages, from the indicator's reference lines or from automatic steps, in
// that order of preference. Layout converts values to pixel rows and collects the marks.
// CalcScaleStep proposes a step, which the callers widen towards 40 pixels between lines.
// GetDecimalDigits decides the unit of a label, and DrawIndexScale paints the finished list in its
// order.
int GetDecimalDigits(double value) {
    double a = std::fabs(value);
    // Written as a negation so that NaN gives 0 as well.
    if (!(a >= 1e-7)) return 0;
    // Strips the whole part and shifts one decimal at a time: 1.25 leaves 0.25, then 0.5, then
    // nothing, which gives 2.
    double f = a;
    int n = 0;
    while (n < 5) {
        // The tolerance goes into the floor only: added to the fraction it would grow tenfold with every digit
        // and 1.25 would need five.
        f -= std::floor(f + 3e-9);
        if (f < 1e-7) break;
        f *= 10;
        ++n;
    }
    if (n > 0) return n;
    // A whole number is divided by 10 while the division leaves no rest: 1200 becomes 120, then
    // 12, and returns -2.
    while (n > -8) {
        const double q = std::floor(a * 0.1 + 3e-9);
        if (std::fabs(a - 10 * q) >= 1e-7) return n;
        a *= 0.1;
        --n;
    }
    return n;
}

void CalcScaleStep(double span, double* step, int* decimals) {
    double x = span, s = 1;
    // A span that is not a positive finite number would keep the scaling loops below running for ever.
    if (!(x > 0) || !std::isfinite(x)) x = 1;
    while (x < 1) {
        x *= 10;
        s *= 0.1;
    }
    while (x >= 10) {
        x *= 0.1;
        s *= 10;
    }
    // x now lies from 1 to below 10 and s is the power of ten. A span of 35 gives x 3.5 and s 10,
    // hence a step of 5 and about seven steps.
    s *= x <= 1.4 ? 0.2 : x <= 2.1 ? 0.3 : x <= 4.9 ? 0.5 : 1;
    *step = s;
    *decimals = s < 0.0001 ? 5 : s < 0.001 ? 4 : s < 0.01 ? 3 : s < 0.1 ? 2 : s < 1 ? 1 : 0;
}

namespace {

// Enough for every label a pane can hold; it only stops a loop that floating point would not end.
constexpr int kMostMarks = 4096;

// 万 for ten thousands, 亿 for hundred millions, by the trailing zeros of the value.
void UnitText(char* out, size_t size, double v, int decimals) {
    // The value must be a multiple of the unit: 120000 has four trailing zeros and becomes 12 of
    // the ten-thousands unit, while 15000 has three and stays as it is.
    const int d = GetDecimalDigits(v);
    if (d <= -8)
        std::snprintf(out, size, "%.*f亿", decimals, v / 100000000);
    else if (d <= -4)
        std::snprintf(out, size, "%.*f万", decimals, v / 10000);
    else
        std::snprintf(out, size, "%.*f", decimals, v);
}

class Layout {
  public:
    Layout(const RECT& pane, double min, double max, bool reverse) : pane_(pane), min_(min), reverse_(reverse) {
        plotHeight_ = pane.bottom - pane.top - PaneTopMargin;
        // Pixels per unit of value. An empty range makes this not finite, so LayoutIndexScale
        // checks it before any mark is made.
        scale_ = plotHeight_ / (max - min);
    }
    int Y(double v) const { return PaneYFromOffset(reverse_, pane_, PixelOffset((v - min_) * scale_)); }
    // Labels walking up keep 20 pixels from the top edge, labels walking down from the bottom edge.
    bool ClearOfEdge(int y, bool rising) const {
        const bool towardTop = rising != reverse_;
        return towardTop ? y - 20 > pane_.top : y + 20 < pane_.bottom;
    }
    void Add(int y, int colour, const char* text) {
        ScaleMark m{y, colour, {}};
        std::snprintf(m.text, sizeof m.text, "%s", text);
        marks.push_back(m);
    }
    double scale_;
    int plotHeight_;
    std::vector<ScaleMark> marks;

  private:
    RECT pane_;
    double min_;
    bool reverse_;
};

void StepMarks(Layout& layout, double min, double max, double step, int decimals, bool rising) {
    char text[40];
    // Truncation goes towards zero, so the first multiple lies inside a range on one side of zero:
    // -37 with step 5 starts at -35, and 37 walking down starts at 35.
    const double startValue = rising ? std::trunc(min / step) * step : std::trunc(max / step) * step;
    for (int k = 0; k < kMostMarks; ++k) {
        // Multiplied anew for each mark, so rounding errors do not add up.
        const double v = rising ? startValue + k * step : startValue - k * step;
        if (rising ? v > max : v < min) break;
        const int y = layout.Y(v);
        if (!layout.ClearOfEdge(y, rising)) continue;
        UnitText(text, sizeof text, v, decimals);
        layout.Add(y, 11, text);
    }
}

void AutomaticMarks(Layout& layout, double min, double max) {
    const double scale = layout.scale_;
    char text[40];
    if (max <= 0 || min >= 0) {
        double step;
        int decimals;
        CalcScaleStep(max - min, &step, &decimals);
        // The step grows by its first size until lines are 40 pixels apart, unless the next size
        // would fill the plot. With step 5 at 3 pixels a unit, 15 and 30 pixels are too close, so
        // 15 units are used.
        const double s0 = step;
        for (int k = 0;
             k < kMostMarks && std::trunc(step * scale) < 40 && std::trunc((step + s0) * scale) < layout.plotHeight_;
             ++k)
            step += s0;
        StepMarks(layout, min, max, step, decimals, max <= 0);
        return;
    }
    layout.Add(layout.Y(0), 28, "0");
    double up, down;
    int upDecimals, downDecimals;
    CalcScaleStep(std::max(max, 0.0001), &up, &upDecimals);
    CalcScaleStep(std::max(-min, 0.0001), &down, &downDecimals);
    // Both sides share the larger step, so the grid is even across zero.
    double step = up >= down ? up : down;
    const int decimals = up >= down ? upDecimals : downDecimals;
    // Limits the number of lines: 60 down to -50 with step 10 would give eleven, so the step
    // becomes 20.
    if (max / step + (0 - min) / step >= 10) step *= 2;
    for (int k = 0; k < kMostMarks && std::trunc(step * scale) < 40; ++k) step *= 2;
    for (int k = 1; k <= kMostMarks && k * step <= max; ++k) {
        const int y = layout.Y(k * step);
        if (!layout.ClearOfEdge(y, true)) continue;
        UnitText(text, sizeof text, k * step, decimals);
        layout.Add(y, 11, text);
    }
    for (int k = 1; k <= kMostMarks && -k * step >= min; ++k) {
        const int y = layout.Y(-k * step);
        if (!layout.ClearOfEdge(y, false)) continue;
        UnitText(text, sizeof text, -k * step, decimals);
        layout.Add(y, 11, text);
    }
}

void PercentMarks(Layout& layout, double min, double max, double b) {
    // Percentages need a base above 0; without one the axis shows no percent labels.
    if (!(b > 0) || !std::isfinite(b)) return;
    layout.Add(layout.Y(b), 28, "0%");
    // Distances from the base as fractions of it; the floor of 0.0001 keeps the step positive when
    // the base lies at or beyond an end of the range.
    const double up = std::max((max - b) / b, 0.0001), down = std::max((b - min) / b, 0.0001);
    double upStep, downStep;
    int upDecimals, downDecimals;
    CalcScaleStep(up, &upStep, &upDecimals);
    CalcScaleStep(down, &downStep, &downDecimals);
    double s = upStep >= downStep ? upStep : downStep;
    const int dec = upStep >= downStep ? upDecimals : downDecimals;
    if ((up - down) / s >= 10) s *= 2;
    for (int k = 0; k < kMostMarks && std::trunc(layout.scale_ * s * b) < 40; ++k) s *= 2;
    // The step is a fraction and the label a percentage, so two decimals move ahead of the point:
    // 0.005 has three decimals and prints as 0.5%.
    const int shown = dec > 2 ? dec - 2 : 0;
    char pattern[16], text[40];
    std::snprintf(pattern, sizeof pattern, "%%.%df%%%%", shown);
    for (int k = 1; k <= kMostMarks && b + k * s * b <= max; ++k) {
        const int y = layout.Y(b + k * s * b);
        if (!layout.ClearOfEdge(y, true)) continue;
        std::snprintf(text, sizeof text, pattern, 100 * s * k);
        layout.Add(y, 11, text);
    }
    for (int k = 1; k <= kMostMarks && b - k * s * b >= min; ++k) {
        const int y = layout.Y(b - k * s * b);
        if (!layout.ClearOfEdge(y, false)) continue;
        std::snprintf(text, sizeof text, pattern, -100 * s * k);
        layout.Add(y, 11, text);
    }
}

}  // namespace

std::vector<ScaleMark> LayoutIndexScale(const CVxIndex* index, const RECT& pane, double min, double max, double base,
                                        int percent, uint8_t reverse, double factor) {
    Layout layout(pane, min * factor, max * factor, reverse != 0);
    min *= factor;
    max *= factor;
    if (layout.plotHeight_ <= 0 || !(max > min) || !std::isfinite(layout.scale_) || !std::isfinite(min) ||
        !std::isfinite(max))
        return {};
    if (percent) {
        PercentMarks(layout, min, max, base * factor);
    } else if (index && index->refLineCount > 0) {
        char text[40];
        for (uint32_t k = 0; k < index->refLineCount && k < 16; ++k) {
            const double v = index->refLines[k].value * factor;
            if (!std::isfinite(v)) continue;
            UnitText(text, sizeof text, v, static_cast<int>(std::min<uint32_t>(index->refLines[k].decimals, 10)));
            layout.Add(layout.Y(v), 28, text);
        }
    } else {
        AutomaticMarks(layout, min, max);
    }
    return layout.marks;
}

void DrawIndexScale(const CVxIndex* index, EDibBitmap* bitmap, const RECT& pane, const RECT& axis, double min,
                    double max, double base, int percent, uint8_t rightAligned, uint8_t reverse, double factor) {
    if (!bitmap || !bitmap->selectedDc) return;
    const std::vector<ScaleMark> marks = LayoutIndexScale(index, pane, min, max, base, percent, reverse, factor);
    if (marks.empty()) return;
    HDC dc = bitmap->selectedDc;
    ScopedFont font(dc, SchemeFont(kFontTrend));
    const COLORREF oldColour = SetTextColor(dc, static_cast<COLORREF>(ColorScheme.colors[kColorIndicatorText]));
    for (const ScaleMark& m : marks) {
        bitmap->DotHLine(pane.left + 1, pane.right, m.y, static_cast<COLORREF>(ColorScheme.colors[m.colourSlot]));
        const int length = static_cast<int>(std::strlen(m.text));
        SIZE extent{};
        GetTextExtentPoint32A(dc, m.text, length, &extent);
        int ty = m.y - extent.cy / 2;
        // A label reaching the bottom of the axis is moved up: row 195, height 12 and bottom 200
        // give 189 at first, then 187.
        if (ty + extent.cy >= axis.bottom) ty = axis.bottom - extent.cy - 1;
        const int tx = rightAligned ? axis.right - 4 - extent.cx : axis.left + 4;
        TextOutA(dc, tx, ty, m.text, length);
    }
    // The device context belongs to the bitmap, so its text colour is put back for the next user.
    SetTextColor(dc, oldColour);
}
