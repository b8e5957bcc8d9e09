// The tick chart's data: the deal window at the zoom, its price range fitted to 4 to 6 row intervals, the price,
// average, volume and open-interest geometry of the window, and the cursor over the deals.
#include "charts/tick_chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/common_calculator.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "formula/chart_geometry.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

// Copies a contract's deals, picks the stretch that fits the pane, and turns it into pixel tables
// and axis rows that the cursor methods read back. LoadTicks and SetRect come first, then Build,
// which clears the old geometry, lays out the panes, settles the window, and then fits the price
// and volume scales. The tables are indexed from windowStart, not from the first deal, so a change
// of window needs a new Build. A windowStart of -1 asks for the newest deals. Scale fitting
// overwrites highestPrice, highestVolume and highestOpenInterest with rounded limits.
constexpr int kMinLabelledRowGap = 18;

int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Leaves a third to spare, so a growing day does not reallocate at each load: 1000 deals get room
// for 1330, and 50 get the minimum of 120.
int RoomFor(int count) {
    return std::max(count * 133 / 100, 120);
}

}  // namespace

float TickZoomOfLevel(int level) {
    if (level == 0) return 0.25f;
    if (level == 1) return 0.5f;
    return static_cast<float>(level - 1);
}

_Tick::_Tick() {
    zoom = TickZoomOfLevel(ConfigureMgr::Instance()->GetInt(CFG_CLRFONT_CHART, "Parameter", "TickZoomLevel", 5));
}

_Tick::~_Tick() {
    GuardedFree(ticks);
    GuardedFree(pricePoints);
    GuardedFree(averageLine);
    GuardedFree(volumeBars);
    GuardedFree(openInterestLine);
}

// Takes a private copy of the deals, which FillOpenInterestGaps later alters. An unknown contract
// empties the chart and still counts as success; false means the buffer could not be allocated,
// with ticks null and tickCount 0.
bool _Tick::LoadTicks(const TickRecord* source, int count, const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) {
        tickCount = 0;
        return true;
    }
    decimals = item->decimals;
    priceScale = item->divisor ? static_cast<int>(item->divisor) : 1000;
    if (count < 0 || !source) count = 0;
    // The block's own size serves as its capacity, so it is replaced only when too small. The old
    // deals need no saving, since the memcpy below refills it from the start.
    if (!ticks || GuardedSize(ticks) < static_cast<size_t>(count) * sizeof(TickRecord)) {
        GuardedFree(ticks);
        tickCount = 0;
        ticks = static_cast<TickRecord*>(GuardedAlloc(static_cast<size_t>(RoomFor(count)) * sizeof(TickRecord)));
        if (!ticks) {
            ShowChartMemoryError("内存不足，图形无法显示。", "错误");
            return false;
        }
    }
    sessionPoints = SessionTimeline::Of(contract).totalMinutes + 1;
    if (count > 0) memcpy(ticks, source, static_cast<size_t>(count) * sizeof(TickRecord));
    tickCount = count;
    return true;
}

// Gives the four tables one shared capacity covering all deals, not just the window, so no window
// can run past them. One missing table, such as the average line that BuildPricePane frees, has
// all four allocated anew.
bool _Tick::EnsureTables() {
    if (tableCapacity >= tickCount && pricePoints && averageLine && volumeBars && openInterestLine) return true;
    for (TickPointGeom** table : {&pricePoints, &averageLine, &volumeBars, &openInterestLine}) {
        GuardedFree(*table);
        *table = nullptr;
    }
    tableCapacity = RoomFor(tickCount);
    tableEntriesWritten = 0;
    const size_t size = static_cast<size_t>(tableCapacity) * sizeof(TickPointGeom);
    for (TickPointGeom** table : {&pricePoints, &averageLine, &volumeBars, &openInterestLine}) {
        *table = static_cast<TickPointGeom*>(GuardedAlloc(size));
        if (!*table) {
            tableCapacity = 0;
            ShowChartMemoryError("内存不足，图形无法显示。", "错误");
            return false;
        }
    }
    return true;
}

void _Tick::SetRect(const RECT& r, int left, int right, int top, int bottom) {
    chartRect = r;
    leftMargin = left;
    rightMargin = right;
    topMargin = top;
    bottomMargin = bottom;
}

void _Tick::ClearGeometry() {
    memset(priceRows, 0, sizeof priceRows);
    memset(volumeRows, 0, sizeof volumeRows);
    priceRowCount = volumeRowCount = visibleCount = 0;
    memset(baseLine, 0, sizeof baseLine);
    // A build writes only the window's entries, so clearing those zeroes the whole table without touching room
    // kept for a day of deals.
    const size_t size = static_cast<size_t>(std::min(tableEntriesWritten, tableCapacity)) * sizeof(TickPointGeom);
    for (TickPointGeom* table : {pricePoints, averageLine, volumeBars, openInterestLine})
        if (table) memset(table, 0, size);
    tableEntriesWritten = 0;
}

void _Tick::SetCaptions() {
    captions[0].x = chartRect.left + 2;
    captions[0].y = chartRect.top + 3;
    captions[1].x = pricePane.left + leftMargin + 3;
    captions[1].y = pricePane.top + topMargin + 4;
    captions[2].x = volumePane.left + leftMargin + 3;
    captions[2].y = volumePane.top + 4;
}

// Divides the height left after two top margins and one bottom margin by paneRatio. With a chart
// from 0 to 400, margins of 20 and a ratio of 0.7, the split falls at 340 * 0.7 + 40 = 278.
void _Tick::LayoutPanes() {
    const int L = chartRect.left, T = chartRect.top, R = chartRect.right, B = chartRect.bottom;
    const int m = topMargin, m2 = bottomMargin;
    const int y0 = PixelOffset(T + static_cast<float>(B - T - 2 * m - m2) * paneRatio + 2 * m);
    pricePane = {L, T, R, y0};
    volumePane = {L, y0, R, B};
    separatorY = y0;
    // Past this ratio the price pane runs down to the bottom margin and the separator is parked at
    // -10. Build then skips its handling of short panes.
    if (paneRatio > 0.9f) {
        pricePane.bottom = B - m2;
        separatorY = -10;
    }
    SetCaptions();
    topFrameLine[0] = pricePane.left;
    topFrameLine[1] = topFrameLine[3] = pricePane.top + m;
    topFrameLine[2] = pricePane.right;
}

// Walks back from the newest deal so that a run of zeros takes the next known value: 0, 0, 500
// becomes 500, 500, 500. Zeros after the last known value stay. Build runs it before
// GetOpenInterestRange, or a gap would pull the low end to 0.
void _Tick::FillOpenInterestGaps() {
    const int stop = std::max(windowStart, 0);
    for (int i = tickCount - 2; i >= stop; --i)
        if (ticks[i].openInterest == 0) ticks[i].openInterest = ticks[i + 1].openInterest;
}

// Settles the window for a pane that holds a deals, and its price range, with s the price step.
// Following the newest deal fills 90 percent and leaves the rest blank on the right: with a = 100
// and 250 deals the window is 160 to 250, end excluded.
void _Tick::ComputeWindow(int a, int s) {
    const double c = a * 0.9;
    if (windowStart == -1) {
        windowStart = std::max(0, PixelOffset(tickCount - c));
        windowEnd = tickCount;
    } else {
        windowEnd = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(windowStart) + a, tickCount));
    }
    // A scrolled window that comes up short is pulled back to the same 90 percent: a start of 200
    // with 250 deals and a = 100 moves to 160.
    if (c > windowEnd - windowStart) windowStart = std::max(0, PixelOffset(windowEnd - c));
    if (windowEnd < windowStart) windowEnd = windowStart;
    highestPrice = lowestPrice = 0;
    for (int i = windowStart; i < windowEnd; ++i) {
        if (i == windowStart || ticks[i].price > highestPrice) highestPrice = ticks[i].price;
        if (i == windowStart || ticks[i].price < lowestPrice) lowestPrice = ticks[i].price;
    }
    if (!showAverage) return;
    double W = 0, S = 0;
    // The average runs from the first loaded deal, not the window's, so scrolling does not change
    // it. Deals without volume weigh 1, which keeps W above 0: 100 at volume 0 and 200 at volume 3
    // average (100 + 600) / 4 = 175.
    for (int i = 0; i < windowEnd; ++i) {
        double w = ticks[i].volume < 0.001 ? 1 : ticks[i].volume;
        W += w;
        S += w * ticks[i].price;
        if (i < windowStart) continue;
        double f = S / W;
        // One extra step of room keeps the average off the very edge of the range.
        if (f < lowestPrice) lowestPrice = PixelOffset(f) - s;
        if (f > highestPrice) highestPrice = PixelOffset(f) + s;
    }
}

void _Tick::GetOpenInterestRange() {
    lowestOpenInterest = highestOpenInterest = 0;
    for (int i = windowStart; i < windowEnd; ++i) {
        uint32_t v = ticks[i].openInterest;
        if (i == windowStart || v > static_cast<uint32_t>(highestOpenInterest))
            highestOpenInterest = static_cast<int>(v);
        if (i == windowStart || v < static_cast<uint32_t>(lowestOpenInterest)) lowestOpenInterest = static_cast<int>(v);
    }
}

void _Tick::GetMaxVolume() {
    highestVolume = 0;
    for (int i = windowStart; i < windowEnd; ++i) highestVolume = std::max(highestVolume, double{ticks[i].volume});
}

// Counts from the window's first deal, one pixel inside the left margin. At a zoom of 0.25 about
// four deals share a column.
int _Tick::TickX(int i) const {
    return PixelOffset((i - windowStart) * static_cast<double>(zoom)) + pricePane.left + leftMargin + 1;
}

// Rebuilds all geometry from the loaded deals and the rectangle. Each path returns true; without a
// deal buffer, a price step or memory for the tables, the row counts stay 0.
bool _Tick::Build(const STKPTR& contract, uint32_t displayProperty) {
    ClearGeometry();
    highestPrice = lowestPrice = 0;
    highestOpenInterest = lowestOpenInterest = 0;
    highestVolume = 0;
    LayoutPanes();
    const int width = pricePane.right - pricePane.left - leftMargin - rightMargin;
    // The number of deals that fit across the price pane: 800 pixels at a zoom of 4 give 200.
    capacity = zoom == 0 ? 50 : std::max(0, PixelOffset(width / static_cast<double>(zoom)));
    const int b = PixelOffset(capacity * 0.9);
    const int shown = windowEnd - windowStart;
    // A window resting against the newest deal holds 90 percent of capacity, so that size, give or
    // take one for rounding, turns following back on.
    if (shown >= b - 1 && shown <= b + 1) windowStart = -1;
    // Following ends only when deals remain beyond the window's right edge; in between, the flag
    // keeps its last value.
    if (windowStart == -1)
        followNewest = 1;
    else if (capacity < tickCount - windowStart)
        followNewest = 0;
    const int s = GetPriceStep(contract);
    if (s <= 0 || !ticks) return true;
    FillOpenInterestGaps();
    ComputeWindow(capacity, s);
    GetOpenInterestRange();
    GetMaxVolume();
    if (!EnsureTables()) return true;

    const int m0 = topMargin, m20 = bottomMargin;
    const bool priceFits = Height(pricePane) > 2 * m0 + 1, volumeFits = Height(volumePane) > m0 + m20 + 1;
    // With the volume pane closed or both panes tall enough, the layout stands. Otherwise the
    // short pane gets a small fixed height at the other's expense, and margins are set to 0 where
    // they would leave no room to draw.
    if (paneRatio > 0.9f || (priceFits && volumeFits)) {
        BuildPricePane(contract, s);
        BuildVolumePane(contract, displayProperty);
        return true;
    }
    const int L = chartRect.left, T = chartRect.top, R = chartRect.right, B = chartRect.bottom;
    if (!priceFits) {
        pricePane = {L, T, R, Height(volumePane) > 3 * m0 + m20 + 1 ? 3 * m0 + 1 : 2 * m0 + 1};
        volumePane.top = pricePane.bottom;
        if (Height(pricePane) <= 2 * topMargin + 1) topMargin = 0;
        if (Height(volumePane) <= topMargin + bottomMargin + 1) bottomMargin = 0;
        BuildPricePane(contract, s);
        // The top margin may have been dropped for the price pane alone, so the volume pane gets
        // it back if it has the room.
        if (Height(volumePane) > m0 + bottomMargin + 1) topMargin = m0;
        BuildVolumePane(contract, displayProperty);
    } else {
        volumePane = {L, 0, R, B};
        if (Height(pricePane) > 4 * m0 + 1) {
            volumePane.top = B - (2 * m0 + m20 + 1);
        } else {
            volumePane.top = B - (m0 + m20 + 1);
            bottomMargin = 0;
        }
        pricePane.bottom = volumePane.top;
        if (Height(pricePane) <= 2 * topMargin + 1) topMargin = 0;
        BuildPricePane(contract, s);
        if (Height(volumePane) <= m0 + m20 + 1) topMargin = 0;
        BuildVolumePane(contract, displayProperty);
        if (Height(pricePane) > 2 * m0 + 1) topMargin = m0;
    }
    // The panes have moved since LayoutPanes placed the captions. Those of a pane still too short
    // go to -16, out of view.
    SetCaptions();
    if (Height(pricePane) <= 2 * m0 + 1) captions[0].x = captions[0].y = captions[1].x = captions[1].y = -16;
    if (Height(volumePane) <= m0 + m20 + 1) captions[2].x = captions[2].y = -16;
    return true;
}

// Takes a price in steps, not stored units, and interpolates between the two rows around it, so
// the rows and highestPrice must be fitted first. With rows of 50 at y 100 and 40 at y 160, 45
// gives j = 60 * 5 / 10 = 30 and y = 160 - 30 - 1 = 129.
int _Tick::PriceToY(double x, int s) const {
    const int n = priceRowCount;
    if (n <= 0 || s <= 0) return 0;
    // Prices at or past the ends are held just inside the outer rows, so the curve does not cover
    // them.
    if (x >= static_cast<double>(highestPrice / s)) return priceRows[0].y1 + 1;
    if (x <= static_cast<double>(lowestPrice / s)) return priceRows[n - 1].y1 - 2;
    for (int i = 0; i + 1 < n; ++i) {
        const AxisRow& a = priceRows[i];
        const AxisRow& b = priceRows[i + 1];
        if (!(a.value >= x && x >= b.value)) continue;
        const int spacing = b.y1 - a.y1;
        const double range = static_cast<double>(a.value) - b.value;
        int j = range == 0 ? 0 : PixelOffset(spacing * (x - b.value) / range);
        // Keeps the same clearance for prices that round onto the bottom or top row.
        if (j == 0 && i + 2 == n) j = 2;
        if (j == spacing && i == 0) j -= 2;
        return b.y1 - j - 1;
    }
    return priceRows[n - 1].y1 - 2;
}

// Fits the price scale, then places the price points and the average on it. The fitting counts in
// whole steps of s, so each row's value is a multiple of the step.
void _Tick::BuildPricePane(const STKPTR& contract, int s) {
    const int m = topMargin;
    int64_t b = CommonCalculator().ValueOrZero(GetBasePriceOf(contract));
    visibleCount = std::max(0, windowEnd - windowStart);
    const int scale = priceScale > 0 ? priceScale : 1000;
    // With no prices the range is built around the base: a base of 5000 and a scale of 1000 give
    // 3000 to 7000.
    if (highestPrice == 0 && lowestPrice == 0) {
        highestPrice = static_cast<int>(b + 2LL * scale);
        lowestPrice = static_cast<int>(b - 2LL * scale);
    }
    // Lacking a base price, the middle of the range stands in, so the percentages have something
    // to measure from.
    if (b < 1) {
        if (highestPrice != 0 && lowestPrice != 0) {
            b = (static_cast<int64_t>(highestPrice) + lowestPrice) / 2;
        } else {
            b = scale;
            highestPrice = 2 * scale;
            lowestPrice = 0;
        }
    }
    const int P = std::max(0, pricePane.bottom - pricePane.top - 2 * m);
    // Starts from two intervals per 60 pixels plus one, so 300 pixels give 11. The narrowing below
    // thins them for a small range: over 6 steps, 11 goes to 9 and then 7, which is under 1.2 * 6
    // = 7.2.
    int n = P / 60 > 0 ? 2 * (P / 60) + 1 : 3;
    int64_t Tp = highestPrice / s, Bt = lowestPrice / s;
    if (Tp == Bt) ++Tp, --Bt;
    // A range that is not above 0 (a high below the low) would never end the narrowing.
    while (Tp - Bt > 0 && n > 0 && n >= 1.2 * static_cast<double>(Tp - Bt)) n = n * 5 / 6;
    if (Tp - Bt < n) {
        Tp += n - (Tp - Bt) / 2;
        Bt -= n - (Tp - Bt) / 2;
    }
    n = std::clamp(n, 4, 6);
    int64_t range = Tp - Bt;
    if (range < n && range >= 4) {
        n = static_cast<int>(range);
    } else if (range < n) {
        // Shares the missing steps between top and bottom, with the odd one going to the bottom: 3
        // steps over 4 intervals become 4 by lowering Bt by one.
        int64_t d = n - range;
        Tp += d / 2;
        Bt -= d / 2;
        if (d % 2) --Bt;
    }
    int64_t r = (Tp - Bt) % n;
    // Five or six intervals survive only if the remainder is at least n / 2; even an exact fit,
    // with a remainder of 0, falls back to 4.
    if (r < n / 2 && n > 4) {
        n = 4;
        r = (Tp - Bt) % 4;
    }
    // Makes the range a multiple of n by moving the top alone: down if the high still fits,
    // otherwise up. With Tp and the high at 110, Bt at 100 and n = 4, r is 2 and Tp becomes 112,
    // giving rows 112, 109, 106, 103 and 100.
    if (r != 0) Tp = highestPrice / s > Tp - r ? Tp + n - r : Tp - r;
    // The rounded limits replace the real high and low, and PriceToY clamps against them.
    highestPrice = PixelOffset(static_cast<double>(Tp) * s);
    lowestPrice = PixelOffset(static_cast<double>(Bt) * s);
    priceRowCount = n + 1;
    const int64_t baseSteps = b / s;
    for (int i = 0; i <= n; ++i) {
        AxisRow& row = priceRows[i];
        row.x1 = pricePane.left + leftMargin;
        row.x2 = pricePane.right - rightMargin;
        row.y1 = row.y2 = pricePane.top + 2 * m + P * i / n;
        int64_t value =
            (highestPrice - static_cast<int64_t>(highestPrice - static_cast<int64_t>(lowestPrice)) * i / n) / s;
        row.value = static_cast<float>(value);
        row.kind = baseSteps > value ? 3 : 1;
        // The change against the base price: a base of 5000 and a step of 10 make baseSteps 500,
        // so a row of 510 gets 10 * 100 * 10 / 5000 = 2 percent.
        row.percent = b != 0 ? static_cast<float>(static_cast<double>(value - baseSteps) * 100 * s / b) : 0.0f;
        row.visible = 1;
    }
    // Rows are evenly spaced, so the first gap speaks for all. Rows marked not visible keep their
    // positions, which PriceToY still needs.
    if (priceRows[1].y1 - priceRows[0].y1 < kMinLabelledRowGap)
        for (int i = 0; i <= n; ++i) priceRows[i].visible = 0;
    // Stays all zero when the base price lies outside the rows; otherwise its height is
    // interpolated between the two rows around it.
    memset(baseLine, 0, sizeof baseLine);
    for (int i = 0; i < n; ++i) {
        const AxisRow& a = priceRows[i];
        const AxisRow& c = priceRows[i + 1];
        if (!(a.value >= baseSteps && baseSteps >= c.value)) continue;
        const double range2 = static_cast<double>(a.value) - c.value;
        int shift = range2 == 0 ? 0 : PixelOffset((c.y1 - a.y1) * (baseSteps - c.value) / range2);
        baseLine[0] = a.x1;
        baseLine[1] = baseLine[3] = c.y1 - shift;
        baseLine[2] = a.x2;
        break;
    }

    // Tells the next ClearGeometry how many entries to wipe.
    tableEntriesWritten = std::max(tableEntriesWritten, windowEnd - windowStart);
    for (int i = windowStart; i < windowEnd; ++i) {
        TickPointGeom& g = pricePoints[i - windowStart];
        g.value = static_cast<float>(static_cast<double>(ticks[i].price) / s);
        // The integer division places the point on a whole step, while value above keeps the
        // fraction.
        g.y = PriceToY(ticks[i].price / s, s);
        g.x = TickX(i);
        g.side = ticks[i].side;
    }
    double W = 0, S = 0;
    bool anyVolume = false;
    // Scans all the deals, not just the window. Without any volume the average table is freed, so
    // GetAverageLine returns null and AverageAt returns 0.
    for (int i = 0; i < tickCount && !anyVolume; ++i) anyVolume = ticks[i].volume >= 0.001;
    if (!anyVolume) {
        GuardedFree(averageLine);
        averageLine = nullptr;
        return;
    }
    if (!averageLine) return;
    // Uses the same weights as ComputeWindow, again from the first deal, so with showAverage on
    // the line fits the range widened there.
    for (int i = 0; i < windowEnd; ++i) {
        double w = ticks[i].volume < 0.001 ? 1 : ticks[i].volume;
        W += w;
        S += w * ticks[i].price;
        if (i < windowStart) continue;
        double value = W < 0.001 ? S : S / W;
        TickPointGeom& g = averageLine[i - windowStart];
        g.value = static_cast<float>(value);
        g.y = PriceToY(value / s, s);
        g.x = TickX(i);
    }
}

// Fits the volume and open-interest scales and fills their rows, bars and line. The row count
// starts at 0, so a pane with no height left leaves no rows behind.
void _Tick::BuildVolumePane(const STKPTR& contract, uint32_t displayProperty) {
    volumeRowCount = 0;
    const int m = topMargin, m2 = bottomMargin;
    const int top = volumePane.top + m;
    const int E = volumePane.bottom - volumePane.top - m - m2;
    const int bottom = volumePane.bottom - m2;
    if (E <= 0) return;
    // Allows two intervals per 60 pixels, at least 2, and keeps a slot for the closing row: 150
    // pixels give 4 intervals and 5 rows.
    const int c = std::min(E / 60 > 0 ? 2 * (E / 60) : 2, kAxisRowSlots - 1);
    const NAMEITEM* item = GetNameItem(contract);
    // The rows are labelled in hands: the scale is fitted in hands, so every row's step is a whole number of them
    // and no two labels read alike.
    const double unit = item && item->volumeUnit > 1 ? item->volumeUnit : 1;
    // A top volume of 1030 in units of 100 is 11 hands; with c = 4 that rounds up to 12, so
    // highestVolume becomes 1200 and each row drops by 300.
    double hands = std::ceil(highestVolume / unit);
    if (c > hands) hands = c;
    const double r = std::fmod(hands, c);
    if (r > 0) hands += c - r;
    highestVolume = hands * unit;
    const double q = highestVolume / c;

    // The open interest is labelled in hands too: its range is a whole number of hands a labelled row.
    const int l = displayProperty & kPropertyFullOpenInterestAxis ? c : c / 2;
    const int64_t h = int64_t{l} * static_cast<int64_t>(unit);
    int64_t hi = highestOpenInterest, lo = lowestOpenInterest;
    if (hi - lo < h) hi = h < hi ? 2 * hi - h + 1 : h - 1;
    // Raises the top to a whole number of rows: lo 1000, hi 1350 and h 200 leave 150 over, so hi
    // becomes 1400 and two intervals read 1400, 1200, 1000.
    if (h > 0 && hi >= lo && (hi - lo) % h != 0) hi += h - (hi - lo) % h;
    highestOpenInterest = static_cast<int>(std::min<int64_t>(hi, INT32_MAX));

    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    // Other markets, and index varieties, get neither open-interest row values nor a line.
    const bool openInterest = market && (market->info.kind == kMarketFutures || market->info.kind == kMarketSpot) &&
                              !market->IsIndexVariety(item->variety);
    for (int i = 0; i <= c; ++i) {
        AxisRow& row = volumeRows[i];
        const bool last = i == c;
        // The closing row spans the whole pane, the others only the space between the margins.
        row.x1 = last ? volumePane.left : volumePane.left + leftMargin;
        row.x2 = last ? volumePane.right : volumePane.right - rightMargin;
        row.y1 = row.y2 = top + E * i / c;
        const int percent = 100 - (100 / c) * i;
        row.percent = static_cast<float>(percent);
        row.value = static_cast<float>(highestVolume != 0 ? highestVolume - i * q : percent);
        if (openInterest && i <= l && l > 0)
            row.secondValue =
                static_cast<int>(lowestOpenInterest +
                                 static_cast<int64_t>(l - i) * (int64_t{highestOpenInterest} - lowestOpenInterest) / l);
        row.visible = 1;
    }
    volumeRowCount = c + 1;
    if (volumeRows[1].y1 - volumeRows[0].y1 < kMinLabelledRowGap)
        for (int i = 0; i <= c; ++i) volumeRows[i].visible = 0;

    // Holding back 2 pixels keeps the tallest bar below the top row: with E = 102 and
    // highestVolume 1200, a deal of 600 stands 50 pixels high.
    const double k = highestVolume != 0 && E >= 3 ? (E - 2) / highestVolume : 0;
    tableEntriesWritten = std::max(tableEntriesWritten, windowEnd - windowStart);
    for (int i = windowStart; i < windowEnd && volumeBars; ++i) {
        TickPointGeom& g = volumeBars[i - windowStart];
        g.x = TickX(i);
        g.y = PixelOffset(bottom - ticks[i].volume * k);
        g.value = static_cast<float>(ticks[i].volume);
        g.side = ticks[i].side;
    }
    if (!openInterest || !openInterestLine) return;
    for (int i = windowStart; i < windowEnd; ++i) {
        TickPointGeom& g = openInterestLine[i - windowStart];
        g.x = TickX(i);
        // A flat range has nothing to scale by, so the line lies on the bottom. Otherwise the
        // height comes from the volume rows, which must be filled first.
        g.y = highestOpenInterest == lowestOpenInterest ? bottom : OpenInterestToY(ticks[i].openInterest);
        g.value = static_cast<float>(ticks[i].openInterest);
    }
}

int _Tick::OpenInterestToY(int64_t v) const {
    return OpenInterestRowY(volumeRows, volumeRowCount, v);
}

// With cursor set, y is ignored and the answer is the stored price of the cursor's deal, or 0 if
// its index is out of range. Without it, y is looked up in the price rows, whose values count
// price steps.
double _Tick::YToPrice(int y, bool cursor) const {
    if (cursor) return cursorTick >= 0 && cursorTick < tickCount ? ticks[cursorTick].price : 0;
    return RowValueAtY(priceRows, priceRowCount, y);
}

int64_t _Tick::YToVolume(int y) const {
    double v = RowValueAtY(volumeRows, volumeRowCount, y);
    // Tested before rounding, so a slightly negative answer cannot turn into a volume of 0.
    return v < 0 ? -1 : PixelOffset(v);
}

// Picks the deal at x, or the next one to the right when x falls between two: with points at 10
// and 14, 12 picks the second. An x outside the points returns null and leaves the cursor alone.
const TickRecord* _Tick::SetCursorAt(int x) {
    if (tickCount == 0 || !pricePoints) return nullptr;
    for (int i = windowStart; i + 1 < windowEnd; ++i) {
        int xi = pricePoints[i - windowStart].x, xn = pricePoints[i + 1 - windowStart].x;
        int hit = xi == x ? i : (xi < x && x <= xn ? i + 1 : -1);
        if (hit < 0) continue;
        cursorTick = hit;
        cursorX = x;
        return &ticks[hit];
    }
    return nullptr;
}

const TickRecord* _Tick::CursorNext(int& x, int& y) {
    if (tickCount == 0 || !pricePoints || windowEnd <= windowStart) {
        x = cursorX, y = cursorY;
        return nullptr;
    }
    // Steps right, stops at the last shown deal, and brings a cursor left of the window to its
    // start: in a window of 160 to 250, 40 goes to 160 and 249 stays.
    cursorTick = cursorTick < windowEnd - 1 ? std::max(cursorTick + 1, windowStart) : windowEnd - 1;
    const TickPointGeom& g = pricePoints[cursorTick - windowStart];
    x = cursorX = g.x;
    y = cursorY = g.y;
    return &ticks[cursorTick];
}

const TickRecord* _Tick::CursorPrev(int& x, int& y) {
    if (tickCount == 0 || !pricePoints || windowEnd <= windowStart) {
        x = cursorX, y = cursorY;
        return nullptr;
    }
    // Mirrors CursorNext: a cursor right of the window lands on its last deal, so in 160 to 250,
    // 300 goes to 249 and 160 stays.
    cursorTick = cursorTick > windowStart ? std::min(cursorTick - 1, windowEnd - 1) : windowStart;
    const TickPointGeom& g = pricePoints[cursorTick - windowStart];
    x = cursorX = g.x;
    y = cursorY = g.y;
    return &ticks[cursorTick];
}

// Finds the deal by the same rule as SetCursorAt, so both agree on one x. The result is in stored
// price units, and 0 means no average there.
int _Tick::AverageAt(int x) const {
    if (!averageLine) return 0;
    const int n = visibleCount;
    for (int j = 0; j + 1 < n; ++j) {
        if (averageLine[j].x == x) return PixelOffset(averageLine[j].value);
        if (averageLine[j].x < x && x <= averageLine[j + 1].x) return PixelOffset(averageLine[j + 1].value);
    }
    return 0;
}

void _Tick::GetInnerRect(RECT& r) const {
    // Starts two top margins down, level with the first price row as LayoutPanes leaves it;
    // GetInnerBounds starts one margin down, at the top frame line.
    r = {chartRect.left + leftMargin, chartRect.top + 2 * topMargin, chartRect.right - rightMargin,
         chartRect.bottom - bottomMargin};
}

void _Tick::GetInnerBounds(int& left, int& right, int& top, int& bottom) const {
    left = chartRect.left + leftMargin;
    right = chartRect.right - rightMargin;
    top = chartRect.top + topMargin;
    bottom = chartRect.bottom - bottomMargin;
}

void _Tick::GetVolumePaneRect(RECT& r) const {
    r = {volumePane.left + leftMargin, volumePane.top, volumePane.right - rightMargin,
         volumePane.bottom - bottomMargin};
}

void _Tick::GetVolumeBand(int& top, int& bottom) const {
    // Begins a margin below the pane's top, where the first volume row lies, unlike
    // GetVolumePaneRect, which includes that margin.
    top = volumePane.top + topMargin;
    bottom = volumePane.bottom - bottomMargin;
}

void _Tick::GetTimeStripRect(RECT& r) const {
    // The strip is the volume pane's bottom margin, so it has no height when Build has set that
    // margin to 0.
    r = {volumePane.left, volumePane.bottom - bottomMargin, volumePane.right, volumePane.bottom};
}
