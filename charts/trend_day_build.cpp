// Building a trend day's geometry: the panes, the merged time axis of the contract and its overlays, the price
// rows, time ticks and labels, the points, the average or change line, the index bars and the volume pane.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charts/trend_day.h"
#include "charts/trend_day_view.h"
#include "core/guarded_heap.h"
#include "core/refer_mgr.h"
#include "core/window_messages.h"
#include "formula/chart_geometry.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/main_frame_handle.h"
#include "win32/win32.h"

namespace {

// In pixels. When the first two rows of a pane lie closer than this, the labels of the whole pane
// are hidden.
constexpr int kMinLabelledRowGap = 18;

int ScaleOf(const NAMEITEM* item) {
    return item && item->divisor ? static_cast<int>(item->divisor) : 1000;
}

int Height(const RECT& r) {
    return r.bottom - r.top;
}

// An existing table is kept whatever size is asked for, so a table must be requested with the same
// size each time or freed first, as BuildTimeAxis does. Failure is silent here; the callers show
// the message.
template <typename T>
bool EnsureTable(T*& table, int entries) {
    if (table) return true;
    table = static_cast<T*>(GuardedAlloc(static_cast<size_t>(entries) * sizeof(T)));
    return table != nullptr;
}

template <typename T>
void FreeTable(T*& table) {
    GuardedFree(table);
    // The null makes the next EnsureTable allocate again and keeps the destructor from freeing the
    // same memory twice.
    table = nullptr;
}

}  // namespace

bool _TickData::Build(const STKPTR& c, uint32_t displayProperty, float ratio, int halfRows) {
    paneRatio = ratio;
    if (mainPoints) snprintf(dateText, sizeof dateText, "%02d/%02d", date.month % 100, date.day % 100);
    // Must come before the panes are built: they write only as many rows, ticks and points as the
    // new day has, and entries of a longer day would remain behind them.
    ClearGeometry();
    timeLabelCount = priceRowCount = timeTickCount = volumeRowCount = 0;

    const int T = dayRect.top, B = dayRect.bottom, L = dayRect.left, R = dayRect.right;
    const int m0 = topMargin, m20 = bottomMargin;
    // The ratio divides the height left after the margins, and the price pane gets two top margins
    // on top. From 0 to 600 with margins of 20 and a ratio of 0.5, (600 - 40 - 20) * 0.5 + 40 puts
    // the border at 310.
    const int y0 = T + PixelOffset(static_cast<float>(B - T - 2 * m0 - m20) * ratio) + 2 * m0;
    pricePane = {L, T, R, y0};
    volumePane = {L, y0, R, B};
    // A pane fits when more than one pixel remains beside its margins.
    const bool priceFits = Height(pricePane) > 2 * m0 + 1;
    const bool volumeFits = Height(volumePane) > m0 + m20 + 1;
    if (ratio > 0.9f || (priceFits && volumeFits)) {
        // The price pane comes first because the volume bars and the open-interest line take their
        // x from the point geometry made there.
        if (!BuildPricePane(c, halfRows)) return false;
        return BuildVolumePane(c, displayProperty);
    }

    bool built;
    if (!priceFits) {
        pricePane = {L, T, R, pricePane.bottom};
        if (Height(volumePane) > 3 * m0 + m20 + 1) pricePane.bottom = 3 * m0 + 1;
        volumePane.top = pricePane.bottom;
        // The pane is still no taller than its margins, so the top margin is given up to leave
        // height for the rows.
        if (Height(pricePane) <= 2 * topMargin + 1) topMargin = 0;
        if (Height(volumePane) <= topMargin + bottomMargin + 1) bottomMargin = 0;
        built = BuildPricePane(c, halfRows);
        // Both panes read the same topMargin. It may be 0 for the price pane just built, and gets
        // its value back only if the volume pane has room for it. Moving this before
        // BuildPricePane would undo the smaller margin there.
        if (Height(volumePane) > m0 + bottomMargin + 1) topMargin = m0;
        if (built) built = BuildVolumePane(c, displayProperty);
    } else {
        volumePane.left = L;
        volumePane.right = R;
        volumePane.bottom = B;
        // With margins of 20, a price pane taller than 81 pixels gives up enough for a volume pane
        // of 61. A smaller one gives only 41, and the bottom margin is dropped so that the volume
        // rows still have height.
        if (Height(pricePane) > 4 * m0 + 1) {
            volumePane.top = B - (2 * m0 + m20 + 1);
        } else {
            volumePane.top = B - (m0 + m20 + 1);
            bottomMargin = 0;
        }
        pricePane.bottom = volumePane.top;
        if (Height(pricePane) <= 2 * topMargin + 1) topMargin = 0;
        built = BuildPricePane(c, halfRows);
        // Set only after the price pane is built, which still needed its own margin.
        if (Height(volumePane) <= m0 + m20 + 1) topMargin = 0;
        if (built) built = BuildVolumePane(c, displayProperty);
    }
    // BuildPricePane and BuildVolumePane assign the caption positions, so those of a pane that is
    // too small are moved to negative coordinates only after both have run.
    if (Height(pricePane) <= 2 * m0 + 1) captions[0].x = captions[0].y = captions[1].x = captions[1].y = -16;
    if (Height(volumePane) <= m0 + m20 + 1) captions[2].x = captions[2].y = -16;
    return built;
}

bool _TickData::AddAxisTime(int minute, int hour) {
    const uint32_t m = static_cast<uint32_t>(minute), h = static_cast<uint32_t>(hour);
    // A time already on the axis is a success: overlays trading at the same minute share one
    // column.
    if (FindAxisTime(timeAxis, timeAxisCount, m, h) >= 0) return true;
    int at = FindAxisInsertPos(timeAxis, timeAxisCount, m, h);
    if (at > kMergedAxisLimit || timeAxisCount + 1 > kMergedAxisLimit) {
        // The times do not fit one day: the overlays go, and the main frame tells the user.
        if (owner) owner->RemoveOverlays();
        // Posted rather than sent, so the call returns at once and the build can unwind before the
        // message is handled.
        if (MainFrameHandle) PostMessageA(MainFrameHandle, WM_OVERLAY_ERROR, 0, 0);
        return false;
    }
    // BuildTimeAxis allocates at least one entry, so doubling the capacity makes room for the new
    // one.
    if (timeAxisCount == timeAxisCapacity) {
        int capacity = timeAxisCapacity * 2;
        auto* grown = static_cast<AxisTime*>(GuardedAlloc(static_cast<size_t>(capacity) * sizeof(AxisTime)));
        if (!grown) {
            // The axis is given up completely, with count and capacity at 0, so that the next
            // build allocates a new one instead of using a partial axis.
            FreeTable(timeAxis);
            timeAxisCount = timeAxisCapacity = 0;
            ShowChartMemoryError("内存不足，图形无法显示。  ", "错误");
            return false;
        }
        memcpy(grown, timeAxis, static_cast<size_t>(timeAxisCount) * sizeof(AxisTime));
        GuardedFree(timeAxis);
        timeAxis = grown;
        timeAxisCapacity = capacity;
    }
    // Moves the later entries up by one to keep the axis ascending, which both binary searches
    // depend on.
    memmove(timeAxis + at + 1, timeAxis + at, static_cast<size_t>(timeAxisCount - at) * sizeof(AxisTime));
    timeAxis[at] = {m, h};
    ++timeAxisCount;
    return true;
}

namespace {

// Marks a column not worked out yet; 0 would not do, since it can be a real x.
constexpr int kUnknownColumn = INT32_MIN;
constexpr int kClockHours = 48;  // a day shifted past midnight by a night session
// Tied to the hash in BuildPointGeometry: a shift by 54 leaves 10 bits of 64, an index from 0 to
// 1023. Both must change together.
constexpr int kPriceRowMemo = 1024;

}  // namespace

bool _TickData::BuildTimeAxis(const STKPTR& c) {
    const NAMEITEM* item = GetNameItem(c);
    if (!item) return false;
    const SessionTimeline mainLine = SessionTimeline::Of(c);
    const int size = mainLine.totalMinutes + 1;
    // An axis that grew for overlays no longer has the size of the main contract's day and is
    // replaced. One of 241 entries that doubled to 482 is allocated anew at 241 on the next build.
    if (!timeAxis || timeAxisCapacity != size) {
        FreeTable(timeAxis);
        timeAxisCapacity = 0;
        if (!EnsureTable(timeAxis, size)) {
            timeAxisCount = 0;
            ShowChartMemoryError("内存不足，图形无法显示。  ", "错误");
            return false;
        }
        timeAxisCapacity = size;
    }
    timeAxisCount = size;
    nightShift = 0;

    TMarketData* mainMarket = GetMarket(c.market);
    // Set when the main contract or a loaded overlay trades in a market with a night session. Only
    // then do the markets without one need moving.
    bool dayShift = mainMarket->HasNightSession();
    for (int s = 0; s < overlayCount && s < kTrendOverlaySlots; ++s) {
        if (OverlayN(s) == 0 || !GetNameItem(overlayContracts[s])) continue;
        // Reached only if the main market has no night session itself; nightShift records that its
        // clocks moved by a day because of an overlay.
        if (GetMarket(overlayContracts[s].market)->HasNightSession() && !dayShift) {
            dayShift = true;
            nightShift = -1;
        }
    }
    // Puts markets without a night session on the extended clock: their 9:30 becomes 33:30, beside
    // the day sessions of a night market, which Of has already moved past 24:00.
    auto shifted = [dayShift](const TMarketData* market, int minute) {
        return dayShift && !market->HasNightSession() ? minute + 1440 : minute;
    };

    // The clocks already on the axis: an overlay of the same sessions adds nothing, found without a search.
    static thread_local std::vector<bool> onAxis;
    // The vector outlives the call to save allocations, so the marks of the former build must be
    // wiped here.
    onAxis.assign(kClockHours * 60, false);
    // Returns -1 for clocks outside the table; these take the slower way through the search in
    // AddAxisTime.
    auto key = [](int minute, int hour) {
        return minute >= 0 && hour >= 0 && hour < kClockHours ? hour * 60 + minute : -1;
    };
    // The main contract's labels ascend, so they fill the axis directly and the overlay times are
    // then inserted between them.
    for (int k = 0; k < size; ++k) {
        int minute = shifted(mainMarket, mainLine.LabelMinute(k));
        timeAxis[k] = {static_cast<uint32_t>(minute % 60), static_cast<uint32_t>(minute / 60)};
        if (const int at = key(minute % 60, minute / 60); at >= 0) onAxis[at] = true;
        // With overlays, BuildPointGeometry finds the column of a point by this clock, so it has
        // to be stored before that runs.
        if (k < MainN() && mainGeom) {
            mainGeom[k].hour = minute / 60;
            mainGeom[k].minute = minute % 60;
        }
    }
    for (int s = 0; s < overlayCount && s < kTrendOverlaySlots; ++s) {
        const int n = OverlayN(s);
        if (n == 0 || !GetNameItem(overlayContracts[s])) continue;
        const TMarketData* market = GetMarket(overlayContracts[s].market);
        const SessionTimeline line = SessionTimeline::Of(overlayContracts[s]);
        // Turns the overlay's local hour into the main market's. An overlay one zone ahead has a
        // shift of 1, so its 10:00 falls on 9:00.
        const int zoneShift = market->info.zoneHours - mainMarket->info.zoneHours;
        for (int k = 0; k <= line.totalMinutes; ++k) {
            int minute = shifted(market, line.LabelMinute(k));
            int hour = minute / 60 - zoneShift;
            // An hour pushed before midnight wraps to the end of the day; a negative one would
            // become a huge unsigned hour on the axis.
            if (hour < 0) hour += 24;
            if (k < n && overlayGeom[s]) {
                // Tells ClearGeometry that this table has to be wiped at the next build.
                overlayGeomWritten[s] = true;
                overlayGeom[s][k].hour = hour;
                overlayGeom[s][k].minute = minute % 60;
            }
            const int at = key(minute % 60, hour);
            if (at >= 0 && onAxis[at]) continue;
            // The axis is unusable after a failure, so the whole build ends.
            if (!AddAxisTime(minute % 60, hour)) return false;
            if (at >= 0) onAxis[at] = true;
        }
    }
    return true;
}

// Spreads the positions evenly between the side margins. With 480 pixels and 241 positions,
// position 120 lies 120 * 480 / 240 = 240 from the left margin.
int _TickData::PointX(int position, int axisCount) const {
    const int W = pricePane.right - pricePane.left - leftMargin - rightMargin;
    int x = (axisCount > 1 ? PixelOffset(static_cast<double>(position) * W / (axisCount - 1)) : 0) + pricePane.left +
            leftMargin;
    // The last position would fall on the margin itself and is held one pixel inside.
    return std::min(x, pricePane.right - rightMargin - 1);
}

bool _TickData::BuildPricePane(const STKPTR& c, int halfRows) {
    const NAMEITEM* item = GetNameItem(c);
    if (!item) return false;
    decimals = item->decimals;
    priceScale = ScaleOf(item);
    const int s = GetPriceStep(c);
    if (s <= 0) return false;
    // The tables must exist before BuildTimeAxis, which stores the clock of each point in them.
    bool tables = EnsureTable(mainGeom, kTrendGeomEntries);
    for (int k = 0; k < kTrendOverlaySlots && tables; ++k) tables = EnsureTable(overlayGeom[k], kTrendGeomEntries);
    if (!tables) {
        ShowChartMemoryError("内存不足，图形无法显示。", "错误");
        return false;
    }

    int axisCount;
    if (hasOverlays && overlayCount > 0) {
        if (!BuildTimeAxis(c)) return false;
        axisCount = timeAxisCount;
    } else {
        // One position for each trading minute and one more for the opening point. Without
        // overlays a point's index is its position.
        axisCount = SessionTimeline::Of(c).totalMinutes + 1;
    }

    const int m = topMargin;
    captions[0].x = dayRect.left + 2;
    captions[0].y = dayRect.top + 2;
    captions[1].x = pricePane.left + leftMargin + 2;
    captions[1].y = dayRect.top + m + 4;
    // The frame lines reach one pixel past the pane on both sides.
    const int lineLeft = pricePane.left - 1, lineRight = pricePane.right + 1;
    topFrameLine[0] = lineLeft, topFrameLine[1] = pricePane.top + m;
    topFrameLine[2] = lineRight, topFrameLine[3] = pricePane.top + m;
    bottomFrameLine[0] = lineLeft, bottomFrameLine[1] = pricePane.bottom;
    bottomFrameLine[2] = lineRight, bottomFrameLine[3] = pricePane.bottom;
    separatorY = paneRatio > 0.9f ? -10 : pricePane.bottom;

    const int H = pricePane.bottom - pricePane.top - 2 * m;
    // Unless the caller asks for a number, each 60 pixels give two rows, with one more for the
    // base: 270 pixels give 9. Below 60 pixels there are 3.
    int n = halfRows != 0 ? 2 * halfRows + 1 : (H / 60 > 0 ? 2 * (H / 60) + 1 : 3);
    // The upper limit is the odd size of the row array, so even a cut count keeps a middle row for
    // the base.
    n = std::clamp(n, 1, kAxisRowSlots);
    const int u = n / 2;
    const int b = basePrice, P = highestPrice, Q = lowestPrice, r = rowStep;
    // Cut to whole steps. The base row shows this value, and the percentages are measured from it.
    const int baseSteps = b / s;
    for (int i = 0; i < n; ++i) {
        AxisRow& row = priceRows[i];
        row.x1 = pricePane.left + leftMargin;
        row.x2 = pricePane.right - rightMargin;
        // The rows start two top margins down and H is the height without them, so the last row
        // falls on the bottom of the pane. A single row has no distance to divide.
        row.y1 = row.y2 =
            n > 1 ? pricePane.top + 2 * m + static_cast<int>(static_cast<int64_t>(H) * i / (n - 1)) : pricePane.top;
        double value;
        if (i == u) {
            row.kind = 2;
            value = baseSteps;
        } else if (i < u) {
            row.kind = 1;
            // With no row step the rows share out the distance to the highest price: base 10000,
            // highest 10400, step 10 and 4 rows above put the second row from the base at 10200 /
            // 10 = 1020. Otherwise each row lies rowStep above the next.
            value = r == 0 ? (b + static_cast<double>(PixelOffset((static_cast<double>(P) - b) * (u - i) / u))) / s
                           : static_cast<double>(b) / s + static_cast<double>(r) * (u - i);
        } else {
            row.kind = 3;
            // The same division towards the lowest price: base 10000, lowest 9800, step 10 and 4
            // rows below put the second row under the base at 1000 - 10 = 990.
            value = r == 0 ? static_cast<double>(b) / s - PixelOffset((static_cast<double>(b) - Q) * (i - u) / u / s)
                           : static_cast<double>(baseSteps) - static_cast<double>(i - u) * r;
        }
        row.value = static_cast<float>(value);
        // A base below one step would divide by zero: such a row shows no change.
        row.percent = b != 0 && baseSteps != 0 ? static_cast<float>((value - baseSteps) * 100 / baseSteps) : 0.0f;
        row.secondValue = 0;
        row.visible = 1;
    }
    priceRowCount = n;
    priceRowsFalling = true;
    // A base outside the range of highest and lowest can make the values rise downwards. PriceToY
    // then scans all pairs, since halving needs falling values.
    for (int i = 0; i + 1 < n; ++i) priceRowsFalling = priceRowsFalling && priceRows[i].value >= priceRows[i + 1].value;
    if (n > 1 && priceRows[1].y1 - priceRows[0].y1 < kMinLabelledRowGap)
        for (int i = 0; i < n; ++i) priceRows[i].visible = 0;

    // The order matters: without overlays the ticks step stores the clock of each point, and the
    // average line takes its x from the point geometry.
    BuildTimeTicks(c, axisCount);
    BuildPointGeometry(s, axisCount);
    return BuildAverageLine(c, s);
}

void _TickData::BuildTimeTicks(const STKPTR& c, int axisCount) {
    const int m = topMargin;
    const bool overlays = hasOverlays && overlayCount > 0 && timeAxis;
    const SessionTimeline line = SessionTimeline::Of(c);
    const int N = axisCount;
    // The display zone moves every hour of the day by the same amount (its daylight rule is the trading day's),
    // so the shift is asked for once: asking reads the calendar each time.
    const int displayShift = ReferMgr().MarketHourToDisplay(c.market, 0);
    auto addTick = [&](int position, int hour, int minute) {
        // Ticks beyond the array are dropped. Labels are added together with ticks, so this check
        // covers both arrays.
        if (timeTickCount >= kTimeTickSlots) return;
        TimeTick& tick = timeTicks[timeTickCount];
        const int W = pricePane.right - pricePane.left - leftMargin - rightMargin;
        tick.x1 = tick.x2 =
            (N > 1 ? PixelOffset(static_cast<double>(position) * W / (N - 1)) : 0) + pricePane.left + leftMargin;
        // On the only or the first day the first tick starts at the upper frame line; the other
        // ticks start at the top price row.
        tick.y1 =
            timeTickCount == 0 && (dayPosition == 1 || dayPosition == 2) ? pricePane.top + m : pricePane.top + 2 * m;
        tick.y2 = pricePane.bottom;
        // The clock in hundredths of an hour: 9:30 gives 950.
        tick.clock = minute * 100 / 60 + hour * 100;
        tick.visible = 1;
        TimeLabel& label = timeLabels[timeLabelCount];
        // The second remainder is for negative sums: hour 2 with a shift of -5 gives -3 and then
        // 21. Hours past midnight on the extended clock come back as well, 33 as 9.
        const int shown = ((hour + displayShift) % 24 + 24) % 24;
        snprintf(label.text, sizeof label.text, "%02d:%02d", shown, minute % 60);
        label.x = tick.x1 - labelWidth / 2;
        label.y = volumePane.bottom - bottomMargin + 2;
        label.minute = minute;
        label.visible = 0;
        ++timeTickCount;
        ++timeLabelCount;
    };

    if (overlays) {
        // Ticks stand on the full and half hours and at both ends of the merged axis.
        for (int j = 0; j < N; ++j)
            if (j == 0 || j == N - 1 || timeAxis[j].minute == 0 || timeAxis[j].minute == 30)
                addTick(j, static_cast<int>(timeAxis[j].hour), static_cast<int>(timeAxis[j].minute));
    } else {
        for (int j = 0; j < N; ++j) {
            int M = line.PositionMinute(j);
            int at = j;
            // Inner minutes are marked at their end, one position on: with an opening at 9:30, j =
            // 29 gives 10:00 at position 30. Position N - 2 is left out because its end is the
            // close, which N - 1 already marks; otherwise two ticks would stand there.
            if (j != 0 && j != N - 2) {
                ++M;
                if (j != N - 1) at = j + 1;
            }
            if (M % 30 == 0 || j == 0 || j == N - 1) addTick(at, M / 60, M % 60);
        }
        // Each point is labelled with the end of its minute, the first after a break with the close before it.
        for (int k = 0; k < MainN() && k < kTrendGeomEntries && mainGeom; ++k) {
            int minute = line.LabelMinute(k);
            mainGeom[k].hour = minute / 60;
            mainGeom[k].minute = minute % 60;
        }
    }
    if (timeTickCount == 0) return;
    // The first tick and its label move one pixel to the left.
    --timeTicks[0].x1;
    --timeTicks[0].x2;
    --timeLabels[0].x;

    // Looks for the smallest stride at which the labels shown do not touch. Ticks 30 pixels apart
    // with labels 40 wide need 45, so every second label is shown. If no stride fits, k ends at
    // the tick count and only the first label remains.
    int k = 1;
    for (; k < timeTickCount; ++k) {
        bool fits = true;
        for (int i = k; i < timeTickCount && fits; i += k)
            fits = timeTicks[i].x1 - timeTicks[i - k].x1 >= labelWidth + 5;
        if (fits) break;
    }
    // Keeps the labels on the minute of the first one. With half-hour ticks from 9:30 a stride of
    // 3 lands on 11:00 and is lengthened to 4, which lands on 11:30.
    if (k != 1 && k < timeTickCount && timeLabels[k].minute % 60 != timeLabels[0].minute % 60) ++k;
    for (int i = 0; i < timeLabelCount; ++i) timeLabels[i].visible = i % k == 0 ? 1 : 0;
    // The last tick of the only or last day also reaches up to the frame line. It can be set only
    // now that the last tick is known.
    if (dayPosition == 1 || dayPosition == 3) timeTicks[timeTickCount - 1].y1 = pricePane.top + m;
}

void _TickData::BuildPointGeometry(int s, int axisCount) {
    const bool overlays = hasOverlays && overlayCount > 0 && timeAxis;
    // The main line and every overlay ask for the same minutes and prices again and again (a ten-day chart with
    // seven overlays has over 100,000 points): each column and row is worked out once a build.
    static thread_local std::vector<int> columns;
    // Columns depend on the width and axis of this build, so none may be carried over from the day
    // built before.
    columns.assign(kClockHours * 60, kUnknownColumn);
    auto columnOf = [&](int minute, int hour) {
        auto find = [&] {
            const int position =
                FindAxisTime(timeAxis, timeAxisCount, static_cast<uint32_t>(minute), static_cast<uint32_t>(hour));
            // A time missing from the axis is drawn at its first position.
            return PointX(std::max(position, 0), axisCount);
        };
        // Clocks outside the table are looked up each time instead of being remembered.
        if (minute < 0 || minute >= 60 || hour < 0 || hour >= kClockHours) return find();
        int& x = columns[hour * 60 + minute];
        if (x == kUnknownColumn) x = find();
        return x;
    };
    struct Row {
        uint64_t price;
        int y;
        bool known;
    };
    static thread_local std::vector<Row> rows;
    rows.assign(kPriceRowMemo, Row{0, 0, false});
    auto rowOf = [&](double price) {
        uint64_t bits = 0;
        memcpy(&bits, &price, sizeof bits);
        // The bits of the price pick one of the 1024 entries. Two prices may share an entry; the
        // full bits are compared in the next line, so a clash costs a new calculation and never
        // gives a wrong row.
        Row& r = rows[(bits * 0x9E3779B97F4A7C15ull) >> 54];
        if (!r.known || r.price != bits) r = Row{bits, PriceToY(price), true};
        return r.y;
    };
    static_assert(kPriceRowMemo == 1 << 10);

    const int n = std::min(MainN(), kTrendGeomEntries);
    for (int i = 0; i < n; ++i) {
        const TrendPoint& p = mainPoints[i];
        TrendPointGeom& g = mainGeom[i];
        // Rounds to the nearest price step: with a step of 10, a price of 12346 becomes (5 +
        // 12346) / 10 = 1235.
        int rounded = static_cast<int>((static_cast<int64_t>(s) * 5 / 10 + p.price) / s);
        g.y = rowOf(rounded);
        // With overlays the position depends on the clock, as the merged axis may have more
        // minutes than the main contract.
        g.x = overlays ? columnOf(g.minute, g.hour) : PointX(i, axisCount);
        g.price = static_cast<float>(static_cast<double>(p.price) / priceScale);
        g.rawPrice = p.price;
        g.volume = p.volume;
        g.openInterest = p.openInterest;
        g.amount = p.amount;
    }
    if (!overlays) return;
    for (int slot = 0; slot < overlayCount && slot < kTrendOverlaySlots; ++slot) {
        const NAMEITEM* item = GetNameItem(overlayContracts[slot]);
        const int m = std::min(OverlayN(slot), kTrendGeomEntries);
        if (!item || m == 0) continue;
        const int scale = ScaleOf(item);
        overlayGeomWritten[slot] = true;
        // An overlay keeps the main line's scale: its own range is fitted into the main line's, so a contract of
        // another price level neither widens the axis nor leaves the pane.
        double low = overlayPoints[slot][0].price, high = low;
        for (int i = 1; i < m; ++i) {
            low = std::min(low, double(overlayPoints[slot][i].price));
            high = std::max(high, double(overlayPoints[slot][i].price));
        }
        // The larger of the two keeps the range from turning negative when the highest price is
        // below the lowest.
        const double mainLow = lowestPrice, mainHigh = std::max(highestPrice, lowestPrice);
        for (int i = 0; i < m; ++i) {
            const TrendPoint& p = overlayPoints[slot][i];
            TrendPointGeom& g = overlayGeom[slot][i];
            // An overlay from 2000 to 3000 in a main range from 10000 to 11000 places 2500 at
            // 10500. One whose price never moves has no range to divide by and lies in the middle.
            const double inMain =
                high > low ? mainLow + (p.price - low) * (mainHigh - mainLow) / (high - low) : (mainLow + mainHigh) / 2;
            g.y = rowOf((inMain + s * 0.5) / s);
            g.x = columnOf(g.minute, g.hour);
            // This stays the overlay's own price, so it cannot be read off the price rows at the
            // point's y.
            g.price = static_cast<float>(static_cast<double>(p.price) / scale);
            g.rawPrice =
                static_cast<int>(std::clamp<int64_t>(int64_t{p.price} / scale * priceScale, INT32_MIN, INT32_MAX));
            g.volume = p.volume;
            g.openInterest = p.openInterest;
            g.amount = p.amount;
        }
    }
}

// Null tables are how the getters report that the day has no average line and no index bars.
void _TickData::FreeLineTables() {
    FreeTable(averageLine);
    FreeTable(indexBars);
}

bool _TickData::BuildAverageLine(const STKPTR& c, int s) {
    if (!EnsureTable(averageLine, kTrendGeomEntries)) {
        ShowChartMemoryError("内存不足，图形无法显示。", "错误");
        return false;
    }
    if (!EnsureTable(indexBars, kTrendGeomEntries + 1)) {
        ShowChartMemoryError("内存不足, 图形无法显示。", "错误");
        return false;
    }
    const NAMEITEM* item = GetNameItem(c);
    TMarketData* market = GetMarket(c.market);
    const VARIETYINFO* variety = market->GetVariety(item);
    const int kind = variety ? variety->kind : -1;
    const bool majorIndex = IsMajorStockIndex(c.market, item->code);
    // These varieties have no line. The result is still true, since a false would end the build
    // before the volume pane.
    if (kind == 205 || (kind == 10 && !majorIndex) || market->IsStockOptionVariety(item->variety)) {
        FreeLineTables();
        return true;
    }
    const int n = std::min(MainN(), kTrendGeomEntries);
    if (n == 0) {
        FreeLineTables();
        return true;
    }
    const int b = basePrice, P = highestPrice, Q = lowestPrice;
    const int rightLimit = pricePane.right - rightMargin - 1;
    auto indexBar = [&](int entry, const TrendPoint& p, int x) {
        // A difference of 300 between the two counts moves the bar by the whole price range. With
        // a base of 3000, a range of 100 and counts of 180 and 120, the value is 3000 + 100 * 60 /
        // 300 = 3020.
        double value = b + (static_cast<double>(P) - Q) * (p.indexCount2 - p.indexCount3) / 300;
        indexBars[entry].value = static_cast<float>(value);
        indexBars[entry].y = PriceToY(value / s);
        indexBars[entry].x = std::min(x, rightLimit);
    };
    // Entry 0 keeps the y of the base price, and the bar of point i is stored at i + 1.
    indexBars[0].y = PriceToY(b / s);

    if (majorIndex) {
        int previousClose = market->quotes ? market->quotes[c.index].prevClose : 0;
        // A past day is measured from its own stored base price when it has one, since the quote
        // holds the current previous close.
        if (historyDay && historyBasePrice) previousClose = historyBasePrice;
        for (int i = 0; i < n; ++i) {
            // The change is in ten-thousandths: 150 on a previous close of 3000 gives 3045.
            double value = (1 + static_cast<int32_t>(mainPoints[i].indexCount1) / 10000.0) * previousClose;
            averageLine[i] = {std::min(mainGeom[i].x, rightLimit), PriceToY(value / s), static_cast<float>(value)};
            indexBar(i + 1, mainPoints[i], mainGeom[i].x);
        }
        return true;
    }
    int indexSlot = FindIndexOverlay(c);
    // The contract has no counts of its own to show here, so the bars come from the overlaid
    // index, at that overlay's columns.
    if (indexSlot >= 0) {
        const int m = std::min(OverlayN(indexSlot), kTrendGeomEntries);
        for (int j = 0; j < m; ++j) indexBar(j + 1, overlayPoints[indexSlot][j], overlayGeom[indexSlot][j].x);
    }
    const bool serverFirst = owner && owner->ServerAverageFirst();
    const int mode = owner ? owner->GetAveragePriceMode(this, c.market) : 0;
    // A contract unit of 0 in the name table counts as 1, so the average never divides by zero.
    const double unit = item->multiplier ? item->multiplier : 1;
    const double scale = priceScale;
    // Running sums over the day. They need minute increments in the points; cumulative totals
    // would be counted again at each point.
    double S = 0, V = 0;
    for (int i = 0; i < n; ++i) {
        const TrendPoint& p = mainPoints[i];
        double average;
        if (serverFirst) {
            average = p.averagePrice;
        } else {
            // Mode 1 weighs by the recorded amount, mode 2 rebuilds the amount from price and
            // volume, and the other modes take the plain mean of the prices, each point counting
            // once.
            if (mode == 1) {
                S += p.amount;
                V += p.volume;
            } else if (mode == 2) {
                S += p.price * p.volume * unit / scale;
                V += p.volume;
            } else {
                S += p.price * unit / scale;
                V += 1;
            }
            // Brings the sum back to the stored price unit: amount 500000, volume 20, unit 10 and
            // scale 1000 give 2500000, which is 2500. Until something has traded the point's own
            // price stands in.
            average = V > 0 ? scale * S / (V * unit) : p.price;
        }
        averageLine[i] = {std::min(mainGeom[i].x, rightLimit), PriceToY(average / s), static_cast<float>(average)};
    }
    return true;
}

bool _TickData::BuildVolumePane(const STKPTR& c, uint32_t displayProperty) {
    volumeRowCount = 0;
    const int m = topMargin, m2 = bottomMargin;
    const int E = volumePane.bottom - volumePane.top - m - m2;
    // A pane without height is not an error; it simply gets no rows.
    if (E <= 0) return true;
    captions[2].x = pricePane.left + leftMargin + 2;
    captions[2].y = volumePane.top + 4;
    // The number of gaps between rows, from 2 to 60 and even in each case, so half of it is a
    // whole number and the rows, one more, fit the array. A height of 250 gives 8.
    const int c2 = std::min(E / 60 > 0 ? 2 * (E / 60) : 2, kAxisRowSlots - 1);
    const double V = highestVolume;
    for (int i = 0; i <= c2; ++i) {
        AxisRow& row = volumeRows[i];
        const bool last = i == c2;
        // The last row closes the pane and runs over its full width, margins included.
        row.x1 = last ? pricePane.left : volumePane.left + leftMargin;
        row.x2 = last ? pricePane.right : pricePane.right - rightMargin;
        row.y1 = row.y2 = volumePane.top + m + static_cast<int>(static_cast<int64_t>(E) * i / c2);
        row.percent = 100 - 100.0f / c2 * i;
        // With no volume at all the rows count down to 0, as 2, 1, 0 for two gaps, so their values
        // still fall.
        row.value = static_cast<float>(V != 0 ? V - V / c2 * i : c2 - i);
        row.secondValue = 0;
        row.kind = 0;
        row.visible = 1;
    }
    // Set before the open-interest line is made, because OpenInterestToY reads this count and the
    // labels of the rows.
    volumeRowCount = c2 + 1;

    const NAMEITEM* item = GetNameItem(c);
    const TMarketData* market = item ? GetMarket(c.market) : nullptr;
    const bool openInterest = market && (market->info.kind == kMarketFutures || market->info.kind == kMarketSpot) &&
                              !market->IsIndexVariety(item->variety);
    if (openInterest) {
        // With 8 gaps the labels take rows 0 to 4, or 0 to 8 with the property set; rows below
        // them keep 0. From 1000 to 1400 over 4 gaps they read 1400, 1300, 1200, 1100, 1000.
        const int l = displayProperty & kPropertyFullOpenInterestAxis ? c2 : c2 / 2;
        for (int i = 0; i <= l && l > 0; ++i)
            volumeRows[i].secondValue = static_cast<int>(
                lowestOpenInterest + (int64_t{highestOpenInterest} - lowestOpenInterest) * (l - i) / l);
    }
    if (volumeRows[1].y1 - volumeRows[0].y1 < kMinLabelledRowGap)
        for (int i = 0; i < volumeRowCount; ++i) volumeRows[i].visible = 0;

    const int n = std::min(MainN(), kTrendGeomEntries);
    if (!EnsureTable(volumeBars, kTrendGeomEntries)) {
        ShowChartMemoryError("内存不足，图形无法显示。", "错误");
        return false;
    }
    // Pixels for one unit of volume. The highest bar stays two pixels short of the top row: with a
    // height of 250 and a highest volume of 500, it is 248 tall. Without volume the bars have no
    // height.
    const double k = V != 0 && E >= 3 ? (E - 2) / V : 0;
    for (int i = 0; i < n; ++i) {
        volumeBars[i].x = mainGeom ? mainGeom[i].x : 0;
        volumeBars[i].y = PixelOffset(volumePane.bottom - m2 - mainPoints[i].volume * k);
        volumeBars[i].value = static_cast<float>(mainPoints[i].volume);
    }
    if (!openInterest) return true;
    if (!EnsureTable(openInterestLine, kTrendGeomEntries)) {
        ShowChartMemoryError("内存不足，图形无法显示。", "错误");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        int x = mainGeom ? mainGeom[i].x : 0;
        // A point at or beyond the right margin is brought back to the last column inside it.
        if (x >= pricePane.right - rightMargin) x = volumePane.right - rightMargin - 1;
        openInterestLine[i] = {x, OpenInterestToY(mainPoints[i].openInterest),
                               static_cast<float>(mainPoints[i].openInterest)};
    }
    return true;
}
