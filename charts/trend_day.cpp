// One trading day of the trend chart: loading its points, the price step, the conversions between prices and
// screen rows, and the extremes the common scale is gathered from.
#include "charts/trend_day.h"

#include <algorithm>
#include <cstring>

#include "core/guarded_heap.h"
#include "formula/chart_geometry.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// A missing entry or a divisor of 0 gives 1000, so the result is never 0 from either cause and can
// be divided by.
int ScaleOf(const NAMEITEM* item) {
    return item && item->divisor ? static_cast<int>(item->divisor) : 1000;
}

}  // namespace

void ShowChartMemoryError(const char* text, const char* caption) {
    // The box has no owner window and blocks the calling thread until the user closes it.
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

int TrendPointsToIncrements(const TrendPoint* source, int count, TrendPoint* destination) {
    if (count < 1 || !source || !destination) return 0;
    // memmove lets source and destination overlap, so a table can be converted in place.
    memmove(destination, source, static_cast<size_t>(count) * sizeof(TrendPoint));
    // Runs from the last point down, because each difference needs the total of the point before
    // it, not yet turned into an increment. Totals 10, 25, 45 become 10, 15, 20; point 0 keeps its
    // total.
    for (int i = count - 1; i >= 1; --i) {
        double volume = destination[i].volume - destination[i - 1].volume;
        double amount = destination[i].amount - destination[i - 1].amount;
        destination[i].volume = volume > 0 ? volume : 0;
        destination[i].amount = amount > 0 ? amount : 0;
    }
    return count;
}

int GetPriceStep(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) return 0;
    int digits = 0;
    // Counts the decimal digits of the divisor. A divisor of 1000 has 4; with 2 displayed decimals
    // the exponent is 4 - 1 - 2 = 1 and the step 10, so a stored 12340 counts as 1234 steps.
    for (uint32_t scale = static_cast<uint32_t>(ScaleOf(item)); scale > 0; scale /= 10) ++digits;
    int exponent = digits - 1 - item->decimals;
    int step = 1;
    // An exponent of 0 or less leaves the step at 1, and the bound of 100000000 keeps the product
    // inside an int.
    for (int i = 0; i < exponent && step < 100000000; ++i) step *= 10;
    return step;
}

namespace {

// Orders by hour first and minute second; a negative result means that the entry lies before the
// time asked for.
int Compare(const AxisTime& a, uint32_t minute, uint32_t hour) {
    if (a.hour != hour) return a.hour < hour ? -1 : 1;
    if (a.minute != minute) return a.minute < minute ? -1 : 1;
    return 0;
}

}  // namespace

int FindAxisTime(const AxisTime* table, int count, uint32_t minute, uint32_t hour) {
    if (!table || count <= 0) return -1;
    // Times outside the axis leave here, before any halving.
    if (Compare(table[0], minute, hour) > 0 || Compare(table[count - 1], minute, hour) < 0) return -1;
    int low = 0, high = count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = Compare(table[middle], minute, hour);
        if (order == 0) return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

// A lower-bound search. The two early returns leave a time above the first entry and not above the
// last, so the loop must end on a valid index. For 9:02 in 9:00, 9:01, 9:03 it returns 2.
int FindAxisInsertPos(const AxisTime* table, int count, uint32_t minute, uint32_t hour) {
    if (!table || count <= 0 || Compare(table[0], minute, hour) >= 0) return 0;
    if (Compare(table[count - 1], minute, hour) < 0) return count;
    int low = 0, high = count - 1;
    while (low < high) {
        int middle = (low + high) / 2;
        if (Compare(table[middle], minute, hour) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

SessionTimeline SessionTimeline::Of(const STKPTR& contract) {
    SessionTimeline t;
    const NAMEITEM* item = GetNameItem(contract);
    // Without a name entry or variety the timeline stays empty: totalMinutes is 0, and callers
    // that add 1 get an axis of one point.
    if (!item) return t;
    const VARIETYINFO* v = GetMarket(contract.market)->GetVariety(item);
    if (!v) return t;
    int offset = 0, previousEnd = -1;
    for (int s = 0; s < v->sessionCount && s < 4; ++s) {
        int start = v->sessionStart[s] + offset;
        // Sessions of 1260-1380 and 540-690 show the shift: 540 is below 1380, so the second
        // becomes 1980-2130, that is 33:00 to 35:30. The offset stays for the later sessions too.
        if (previousEnd >= 0 && start < previousEnd) {
            offset += 1440;
            start += 1440;
        }
        t.start[t.sessionCount] = start;
        t.end[t.sessionCount] = v->sessionEnd[s] + offset;
        // An end before its start makes a session of no minutes, so the total never shrinks. A
        // session running over midnight therefore needs its end given beyond 1440.
        if (t.end[t.sessionCount] < start) t.end[t.sessionCount] = start;
        previousEnd = t.end[t.sessionCount];
        t.totalMinutes += t.end[t.sessionCount] - start;
        ++t.sessionCount;
    }
    // The buffers hold one day of minutes.
    if (t.totalMinutes > kTrendDayPoints - 1) t.totalMinutes = kTrendDayPoints - 1;
    return t;
}

// Takes the length of each session off the position until the rest falls inside one. With sessions
// 1260-1380 and 1980-2130, position 119 is minute 1379 and position 120 is minute 1980.
int SessionTimeline::PositionMinute(int p) const {
    if (sessionCount == 0) return 0;
    int rest = std::clamp(p, 0, totalMinutes > 0 ? totalMinutes - 1 : 0);
    for (int s = 0; s < sessionCount; ++s) {
        int length = end[s] - start[s];
        if (rest < length) return start[s] + rest;
        rest -= length;
    }
    // For a timeline made by Of this is reached only when its sessions all have no length;
    // otherwise the clamp above keeps the position inside one of them.
    return end[sessionCount - 1] - 1;
}

// Using the end of the minute before keeps the close of a session on its own side of the break.
// With sessions 1260-1380 and 1980-2130, point 120 reads 1380 and point 121 reads 1981.
int SessionTimeline::LabelMinute(int k) const {
    return k <= 0 ? PositionMinute(0) : PositionMinute(k - 1) + 1;
}

_TickData::_TickData() {
    // Gives the overlay slots the same values the contract field starts with.
    for (STKPTR& p : overlayContracts) p.market = 255, p.variety = 255, p.index = 0xFFFF;
}

// The point buffers and geometry tables belong to this object; copying is deleted, so no second
// object can free the same ones.
_TickData::~_TickData() {
    GuardedFree(mainPoints);
    for (int s = 0; s < kTrendOverlaySlots; ++s) {
        GuardedFree(overlayPoints[s]);
        GuardedFree(overlayGeom[s]);
    }
    GuardedFree(timeAxis);
    GuardedFree(mainGeom);
    GuardedFree(volumeBars);
    GuardedFree(averageLine);
    GuardedFree(indexBars);
    GuardedFree(openInterestLine);
}

// Allocates on first use, at the size of a full day whatever the count, and keeps the buffer until
// destruction. The user has already seen the message when this returns false.
bool _TickData::EnsurePointBuffer(TrendPoint*& buffer) {
    if (buffer) return true;
    buffer = static_cast<TrendPoint*>(GuardedAlloc(kTrendDayPoints * sizeof(TrendPoint)));
    if (buffer) return true;
    ShowChartMemoryError("内存不足，图形无法显示。", "错误");
    return false;
}

// Writes the increments of count points over the buffer, telling whether any byte changed: a repaint reloads
// the same points, and an unchanged day keeps its geometry.
bool _TickData::CopyIncrements(const TrendPoint* points, int count, TrendPoint* buffer) {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        TrendPoint p;
        // Copies the whole record as bytes, padding included, because the comparison below is also
        // made on bytes.
        memcpy(&p, &points[i], sizeof p);
        if (i > 0) {
            // Both totals come from the source, which stays cumulative, so running upwards is
            // correct here. The source must not be the buffer itself: its entry i - 1 would
            // already hold an increment.
            const double volume = points[i].volume - points[i - 1].volume;
            const double amount = points[i].amount - points[i - 1].amount;
            p.volume = volume > 0 ? volume : 0;
            p.amount = amount > 0 ? amount : 0;
        }
        if (memcmp(&p, &buffer[i], sizeof p) != 0) {
            memcpy(&buffer[i], &p, sizeof p);
            changed = true;
        }
    }
    return changed;
}

bool _TickData::LoadMain(const TrendPoint* points, int count, const STKPTR& c) {
    // Cleared first, so a failed allocation or an empty source leaves a day without points rather
    // than the former ones.
    mainCount = 0;
    if (!EnsurePointBuffer(mainPoints)) return false;
    if (!points || count < 1) return true;
    mainCount = std::min(count, kTrendDayPoints);
    // A change of the count alone does not raise the stamp; the counts are a separate member of
    // TrendDayBuildInputs.
    if (CopyIncrements(points, mainCount, mainPoints)) ++pointsStamp;
    contract = c;
    return true;
}

bool _TickData::LoadOverlay(const TrendPoint* points, int count, const STKPTR& overlay, int slot) {
    if (slot < 0 || slot >= kTrendOverlaySlots) return false;
    overlayCounts[slot] = 0;
    if (!EnsurePointBuffer(overlayPoints[slot])) return false;
    if (!points || count < 1) return true;
    hasOverlays = 1;
    // The slot loaded last sets the count, so slots must be loaded in ascending order. After 0, 1
    // and 2 the count is 3; loading 1 again would make it 2 and hide slot 2.
    overlayCount = slot + 1;
    overlayCounts[slot] = std::min(count, kTrendDayPoints);
    if (CopyIncrements(points, overlayCounts[slot], overlayPoints[slot])) ++pointsStamp;
    overlayContracts[slot] = overlay;
    return true;
}

bool _TickData::LoadHistory(const TrendPoint* points, int count, const STKPTR& c) {
    if (const NAMEITEM* item = GetNameItem(c)) {
        decimals = item->decimals;
        priceScale = ScaleOf(item);
        timeAxisCount = SessionTimeline::Of(c).totalMinutes + 1;
    }
    mainCount = 0;
    // Nothing is compared on this path, so the day counts as changed on each call.
    ++pointsStamp;
    if (!EnsurePointBuffer(mainPoints)) return false;
    // Empties the overlay slots but gives each its buffer, so that OverlayPointsToWrite has memory
    // to hand out.
    for (int s = 0; s < kTrendOverlaySlots; ++s) {
        overlayCounts[s] = 0;
        if (!EnsurePointBuffer(overlayPoints[s])) return false;
    }
    // A day that could not be read (count -1) stays empty.
    if (points && count > 0) {
        mainCount = std::min(count, kTrendDayPoints);
        // The points are stored as they come, without the conversion to increments that LoadMain
        // makes. memmove also allows them to lie in this very buffer.
        memmove(mainPoints, points, static_cast<size_t>(mainCount) * sizeof(TrendPoint));
    }
    contract = c;
    return true;
}

// The number of points that may be read: 0 for a slot past overlayCount, one without a buffer or
// one with a negative count.
int _TickData::OverlayN(int slot) const {
    if (slot < 0 || slot >= kTrendOverlaySlots || slot >= overlayCount || !overlayPoints[slot]) return 0;
    return std::max(0, overlayCounts[slot]);
}

// Asks for the geometry table instead of the point buffer, so a slot reports no points until a
// build has allocated its table.
int _TickData::GetOverlayPointCount(int slot) const {
    if (slot < 0 || slot >= kTrendOverlaySlots || !overlayGeom[slot] || slot >= overlayCount) return 0;
    return overlayCounts[slot];
}

void _TickData::SetOverlayPointCount(int slot, int n) {
    if (slot >= 0 && slot < kTrendOverlaySlots) overlayCounts[slot] = std::min(n, kTrendDayPoints);
}

const TrendPoint* _TickData::GetOverlayPoints(int slot) const {
    return slot >= 0 && slot < kTrendOverlaySlots ? overlayPoints[slot] : nullptr;
}

// The stamp rises before anything is written. A caller that keeps the pointer and writes after a
// later build changes the points unnoticed. The result is null until a load has allocated the
// buffer.
TrendPoint* _TickData::PointsToWrite() {
    ++pointsStamp;
    return mainPoints;
}

TrendPoint* _TickData::OverlayPointsToWrite(int slot) {
    ++pointsStamp;
    return slot >= 0 && slot < kTrendOverlaySlots ? overlayPoints[slot] : nullptr;
}

// A slot past overlayCount gives null even though its table may still be allocated from an earlier
// build.
TrendPointGeom* _TickData::GetOverlayGeometry(int slot) const {
    return slot >= 0 && slot < kTrendOverlaySlots && slot < overlayCount ? overlayGeom[slot] : nullptr;
}

// Build may set the top or bottom margin to 0 for a small pane, so a later build that should have
// them needs this call again.
void _TickData::SetMargins(int left, int right, int top, int width, int bottom) {
    leftMargin = left;
    rightMargin = right;
    topMargin = top;
    labelWidth = width;
    bottomMargin = bottom;
}

void _TickData::ClearGeometry() {
    memset(priceRows, 0, sizeof priceRows);
    priceRowsFalling = true;
    memset(volumeRows, 0, sizeof volumeRows);
    memset(timeTicks, 0, sizeof timeTicks);
    memset(timeLabels, 0, 50 * sizeof(TimeLabel));
    auto clear = [](void* table, size_t size) {
        if (table) memset(table, 0, size);
    };
    clear(mainGeom, kTrendGeomEntries * sizeof(TrendPointGeom));
    for (int s = 0; s < kTrendOverlaySlots; ++s) {
        // Only slots written since the last clearing are wiped, which spares the unused tables on
        // each build.
        if (overlayGeomWritten[s]) clear(overlayGeom[s], kTrendGeomEntries * sizeof(TrendPointGeom));
        overlayGeomWritten[s] = false;
    }
    clear(volumeBars, kTrendGeomEntries * sizeof(LinePointGeom));
    clear(averageLine, kTrendGeomEntries * sizeof(LinePointGeom));
    // One entry longer than the others: entry 0 holds the base position and the bars of the points
    // follow from 1.
    clear(indexBars, (kTrendGeomEntries + 1) * sizeof(LinePointGeom));
    clear(openInterestLine, kTrendGeomEntries * sizeof(LinePointGeom));
}

// Takes a price in price steps, the unit of the row values, and interpolates between the two rows
// around it. With 110 at y 100 and 100 at y 160, a price of 105 lies 60 * 5 / 10 = 30 above the
// lower row, at 130.
int _TickData::PriceToY(double x) const {
    const int n = priceRowCount;
    if (n <= 0) return 0;
    int first = 0;
    if (priceRowsFalling) {
        // The first pair whose lower row is at or below the price; every pair above it lies wholly above.
        int low = 1, high = n;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (priceRows[middle].value <= x)
                high = middle;
            else
                low = middle + 1;
        }
        // If no row is at or below the price, low ends at n, the scan below does not run and the
        // price is placed near the last row.
        first = low - 1;
    }
    for (int i = first; i + 1 < n; ++i) {
        const AxisRow& a = priceRows[i];
        const AxisRow& b = priceRows[i + 1];
        if (!(a.value >= x && x >= b.value)) continue;
        int spacing = b.y1 - a.y1;
        double range = static_cast<double>(a.value) - b.value;
        // Two rows of equal value have no range to divide by; the price then takes the lower row.
        int d = range == 0 ? 0 : PixelOffset(spacing * (x - b.value) / range);
        // A price on the top row is drawn one pixel below it and, in the next line, one on the
        // bottom row two pixels above it. The returns after the loop place prices outside the rows
        // at the same heights.
        if (i == 0 && d == spacing) d = spacing - 1;
        if (i + 2 == n && d == 0) d = 2;
        return b.y1 - d;
    }
    if (x >= priceRows[0].value) return priceRows[0].y1 + 1;
    return priceRows[n - 1].y1 - 2;
}

int OpenInterestRowY(const AxisRow* rows, int n, int64_t v) {
    if (n <= 0) return 0;
    for (int i = 0; i + 1 < n; ++i) {
        int64_t upper = rows[i].secondValue, lower = rows[i + 1].secondValue;
        if (!(upper >= v && v >= lower)) continue;
        // 64 bits keep the product of pixels and open interest from overflowing.
        int64_t spacing = rows[i + 1].y1 - rows[i].y1;
        int64_t d = upper == lower ? 0 : spacing * (v - lower) / (upper - lower);
        // A value on the top row is placed one pixel below that row.
        return static_cast<int>(rows[i + 1].y1 - d + (i == 0 && d == spacing ? 1 : 0));
    }
    return rows[n - 1].y1;
}

double RowValueAtY(const AxisRow* rows, int n, int y) {
    for (int i = 0; i + 1 < n; ++i) {
        if (!(rows[i].y1 <= y && y <= rows[i + 1].y1)) continue;
        double lower = rows[i + 1].value;
        // Answering the lower row's own y first means that rows sharing one y never reach the
        // division below.
        if (y == rows[i + 1].y1) return lower;
        // The range is made whole and the division truncates. With 110 at y 100 and 100 at y 160,
        // y 140 gives 10 * 20 / 60 = 3 and so 103.
        int64_t range = PixelOffset(static_cast<double>(rows[i].value) - rows[i + 1].value);
        return lower + static_cast<double>(range * (rows[i + 1].y1 - y) / (rows[i + 1].y1 - rows[i].y1));
    }
    return -1;
}

int _TickData::OpenInterestToY(int64_t v) const {
    return OpenInterestRowY(volumeRows, volumeRowCount, v);
}

double _TickData::YToPrice(int y) const {
    return RowValueAtY(priceRows, priceRowCount, y);
}

int64_t _TickData::YToVolume(int y) const {
    double v = RowValueAtY(volumeRows, volumeRowCount, y);
    return v < 0 ? -1 : PixelOffset(v);
}

int _TickData::ExtremePrice(int base, bool highest) const {
    const int n = MainN();
    if (n == 0 || !mainPoints) return 0;
    auto better = [highest](double a, double b) { return highest ? std::max(a, b) : std::min(a, b); };
    double v = mainPoints[0].price;
    for (int i = 1; i < n; ++i) {
        // The change is a signed count of ten-thousandths of the base: 150 on a base of 3000 gives
        // 3045. A base of 0 leaves the change line out.
        v = better(v, mainPoints[i].price);
        // A stock index's change line takes part; a change of 0 puts the base itself in the range.
        if (base != 0) v = better(v, (1 + static_cast<int32_t>(mainPoints[i].indexCount1) / 10000.0) * base);
    }
    // Overlays take no part: they are fitted into the main line's range when the day is built.
    return PixelOffset(v);
}

int _TickData::GetHighestPrice(int base) const {
    return ExtremePrice(base, true);
}

int _TickData::GetLowestPrice(int base) const {
    return ExtremePrice(base, false);
}

double _TickData::GetMaxVolume() const {
    double v = 0;
    for (int i = 0; i < MainN(); ++i) v = std::max(v, double{mainPoints[i].volume});
    return v;
}

int _TickData::GetMaxOpenInterest() const {
    const int n = MainN();
    if (n == 0) return 0;
    uint32_t v = mainPoints[0].openInterest;
    for (int i = 1; i < n; ++i) v = std::max(v, uint32_t{mainPoints[i].openInterest});
    return static_cast<int>(v);
}

// Points with an open interest of 0 take part, so gaps not yet filled by FillOpenInterestGaps pull
// the minimum to 0.
int _TickData::GetMinOpenInterest() const {
    const int n = MainN();
    if (n == 0) return 0;
    uint32_t v = mainPoints[0].openInterest;
    for (int i = 1; i < n; ++i) v = std::min(v, uint32_t{mainPoints[i].openInterest});
    return static_cast<int>(v);
}

void _TickData::FillOpenInterestGaps() {
    // Going backwards carries one value over a whole run of gaps: 0, 0, 500 becomes 500 three
    // times. Zeros at the end of the day have no later value and stay.
    for (int i = MainN() - 2; i >= 0; --i)
        if (mainPoints[i].openInterest == 0 && mainPoints[i + 1].openInterest != 0) {
            mainPoints[i].openInterest = mainPoints[i + 1].openInterest;
            ++pointsStamp;
        }
}

int _TickData::FindIndexOverlay(const STKPTR& c) const {
    if (!GetNameItem(c)) return -1;
    TMarketData* market = GetMarket(c.market);
    // Only variety 0 of the two futures markets is paired with the index; other contracts get -1.
    if (c.variety != 0 ||
        (market->marketId != kMarketIdFinancialFutures && market->marketId != kMarketIdIndexFuturesSecond))
        return -1;
    uint8_t stockMarket = FindMarketByCode(kMarketIdShanghaiStocks);
    if (stockMarket == kNoMarket) return -1;
    const NAMEITEM* index = FindInstrument("000300", stockMarket);
    if (!index) return -1;
    // overlayCount is a public field, so the slot limit is checked as well before the array is
    // read.
    for (int s = 0; s < overlayCount && s < kTrendOverlaySlots; ++s) {
        const STKPTR& o = overlayContracts[s];
        if (o.market == stockMarket && o.index == index->ownIndex) return s;
    }
    return -1;
}

void _TickData::GetVolumeBand(int& top, int& bottom) const {
    // Above this ratio the day is shown without a volume pane, and -1 in both values says so.
    if (paneRatio > 0.9f) {
        top = bottom = -1;
        return;
    }
    top = volumePane.top + topMargin;
    bottom = volumePane.bottom - bottomMargin;
}

void _TickData::GetVolumePaneRect(RECT& r) const {
    r = volumePane;
    // Leaves out the strip at the bottom in which the time labels are placed.
    r.bottom -= bottomMargin;
}
