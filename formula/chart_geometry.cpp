// Pane geometry of the indicator painters and the searches they share.
#include "formula/chart_geometry.h"

#include <algorithm>
#include <cmath>

#include "formula/index_record.h"
#include "formula/pane_coords.h"
#include "marketdata/bar_files.h"

// Converts between chart slots, indicator bars and pixels, and tests whether a point lies near a
// drawn line. An IndexPaneFrame supplies the time axis, the bars and the pane; IndexOverlapsWindow
// checks that these can be used together, after which MapChartBar pairs a slot with a bar by time,
// and Left, Right, Centre and Y place it. Pixel conversions pass through PixelOffset, which keeps
// them within int.
uint32_t IndexPaneFrame::End() const {
    // Summed in 64 bits because first + visible could wrap in 32 and yield an end before the
    // start.
    const uint64_t end = static_cast<uint64_t>(first) + visible;
    return static_cast<uint32_t>(std::min<uint64_t>(end, timeCount));
}

int IndexPaneFrame::PlotHeight() const {
    return pane.bottom - pane.top - PaneTopMargin;
}

int IndexPaneFrame::Y(double value, double scale) const {
    // With max equal to min, Scale() is not finite; PixelOffset still turns the product into a
    // bounded integer.
    return PaneYFromOffset(reverse, pane, PixelOffset((value - min) * scale));
}

int IndexPaneFrame::Left(uint32_t i) const {
    // Subtracting as double lets a slot left of the window go negative instead of wrapping. With
    // width 6, gap 2 and first 100, slot 102 starts at 8 * 2 + 2 = 18 pixels.
    const double k = static_cast<double>(i) - first;
    return PixelOffset((barWidth + gap) * k + gap) + pane.left;
}

int IndexPaneFrame::Right(uint32_t i) const {
    // Adding a truncated width keeps every bar equally wide; truncating each right edge separately
    // could vary it by a pixel.
    return Left(i) + PixelOffset(barWidth);
}

int IndexPaneFrame::Centre(uint32_t i) const {
    const double k = static_cast<double>(i) - first;
    return PixelOffset((barWidth + gap) * k + gap + barWidth * 0.5) + pane.left;
}

int PixelOffset(double offset) {
    // Must precede the cast, since clamp does not remove NaN and converting NaN to int is
    // undefined.
    if (!(offset == offset)) return 0;
    return static_cast<int>(std::clamp(std::trunc(offset), -1e9, 1e9));
}

bool IndexOverlapsWindow(const CVxIndex* index, const IndexPaneFrame& frame) {
    if (!index || !frame.times || !frame.bars || index->computedCount == 0 || frame.barCount == 0 ||
        frame.timeCount == 0 || frame.visible == 0 || frame.first >= frame.timeCount)
        return false;
    // Never zero after the checks above, so last - 1 is a valid index.
    const uint32_t last = std::min(index->computedCount, frame.barCount);
    return frame.times[frame.first] <= frame.bars[last - 1].time && frame.bars[0].time <= frame.times[frame.End() - 1];
}

int MapChartBar(const CVxIndex* index, const IndexPaneFrame& frame, uint32_t i) {
    const int count = static_cast<int>(std::min<uint32_t>(frame.barCount, 0x7FFFFFFF));
    // Without overlays the axis is the bars' own times, so the slot itself is the bar and no search is needed.
    const int j = i < static_cast<uint32_t>(count) && frame.bars[i].time == frame.times[i]
                      ? static_cast<int>(i)
                      : FindBarByTime(frame.bars, count, frame.times[i]);
    // Bars at or past computedCount have no results yet: with 90 computed, bar 95 gives -1.
    if (j < 0 || static_cast<uint32_t>(j) >= index->computedCount) return -1;
    return j;
}

double IndexPriceScale(const CVxIndex* index) {
    // A name-table entry without a divisor means 1000, as everywhere prices are read.
    const uint32_t divisor = index && index->contract ? index->contract->divisor : 0;
    // Never zero, so callers can divide by it.
    return divisor ? divisor : 1000.0;
}

int FindTimeIndex(const uint32_t* times, int count, uint32_t time) {
    if (!times || count <= 0 || time < times[0] || time > times[count - 1]) return -1;
    int low = 0, high = count - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (times[middle] == time) return middle;
        if (times[middle] < time)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

bool IsPointNearSegment(POINT p, POINT a, POINT b) {
    // Also catches a equal to b, which would make d3 zero in the division below.
    if (a.x == b.x) return std::abs(p.x - a.x) < 3 && p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
    if (a.y == b.y) return std::abs(p.y - a.y) < 3 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x);
    if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x)) return false;
    auto squared = [](POINT u, POINT v) {
        const double dx = static_cast<double>(u.x) - v.x, dy = static_cast<double>(u.y) - v.y;
        return dx * dx + dy * dy;
    };
    const double d1 = squared(p, a), d2 = squared(p, b), d3 = squared(a, b);
    // By the law of cosines t is twice the dot product of p - a and b - a, so t * t / (4 * d3) is
    // the squared projection and the rest of d1 the squared distance to the line. For a (0,0), b
    // (8,6), p (4,5): 41 - 124 * 124 / 400 = 2.56, under 9, so p is near.
    const double t = d1 - d2 + d3;
    return d1 - t * t / (4 * d3) < 9;
}
