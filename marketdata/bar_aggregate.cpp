// Grouping of bars into longer periods.
#include "marketdata/bar_aggregate.h"

#include <cstring>

#include "core/date_time_parts.h"
#include "core/packed_date_time.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

// The group's open and the volume split come from its first bar; time, close, open interest and settlement from
// its last; highs and lows widen it; volume and amount add up.
class GroupWriter {
  public:
    // Callers Add each bar and Flush at every boundary and once at the end. The target needs room
    // for one record per group. A group is written only after its bars have been read, so the
    // target may be the source array itself.
    explicit GroupWriter(BarRecord* target) : target_(target) {}
    bool IsOpen() const { return open_; }
    int Size() const { return size_; }
    int Written() const { return written_; }
    void Add(const BarRecord& bar) {
        if (!open_) {
            // The first bar is copied whole, so a field not touched below keeps that bar's value.
            // Highs 10, 12, 11 with volumes 5, 3, 2 end as high 12 and volume 10.
            current_ = bar;
            open_ = true;
            size_ = 1;
            return;
        }
        if (bar.high > current_.high) current_.high = bar.high;
        if (bar.low < current_.low) current_.low = bar.low;
        current_.volume += bar.volume;
        current_.amount += bar.amount;
        current_.time = bar.time;
        current_.close = bar.close;
        current_.openInterest = bar.openInterest;
        current_.settlement = bar.settlement;
        ++size_;
    }
    void Flush() {
        // Does nothing when no group is open, so the closing call after a loop needs no test, even
        // for empty input.
        if (!open_) return;
        target_[written_++] = current_;
        open_ = false;
        size_ = 0;
    }

  private:
    BarRecord* target_;
    BarRecord current_;
    bool open_ = false;
    int size_ = 0;
    int written_ = 0;
};

// The trading day of a bar: a night market's bars before its close minute, on the clock past midnight, belong to
// the session begun the evening before.
class TradingDayKey {
  public:
    // An unknown market keeps the defaults: no night session and no special Friday minute.
    explicit TradingDayKey(int market) {
        if (market >= 0 && market < MarketCount) {
            if (const TMarketData* m = GetMarket(market)) {
                fridayEx_ = m->GetFridayExMinute();
                night_ = m->HasNightSession() ? 1 : 0;
                close_ = m->info.closeMinute;
            }
        }
    }
    DateTimeParts Of(const BarRecord& bar) const {
        DateTimeParts out;
        DateTimeParts::ToExtendedHour(out, DateTimeParts(PackedDateTime::FromValue(bar.time)), fridayEx_, night_,
                                      close_);
        // The clock is needed to decide which day the bar belongs to, so it is cleared only after
        // the shift.
        out.ClearTime();
        return out;
    }

  private:
    int fridayEx_ = -1;
    int night_ = 0;
    int close_ = 0;
};

void Copy(const BarRecord* source, int count, BarRecord* target, int& targetCount) {
    // memmove, because source and target may overlap.
    memmove(target, source, static_cast<size_t>(count) * sizeof(BarRecord));
    targetCount = count;
}

void GroupWithinTradingDay(int g, const BarRecord* source, int count, BarRecord* target, int& targetCount, int market) {
    if (g < 1) g = 1;
    TradingDayKey key(market);
    GroupWriter writer(target);
    DateTimeParts day;
    for (int i = 0; i < count; ++i) {
        DateTimeParts barDay = key.Of(source[i]);
        // A group ends when it holds g bars or the trading day changes, whichever comes first.
        // With g = 3, five bars of one day and two of the next give groups of 3, 2 and 2. IsOpen
        // is tested first because day has no value before the first bar.
        if (writer.IsOpen() && (writer.Size() >= g || !barDay.IsSameDate(day))) writer.Flush();
        writer.Add(source[i]);
        day = barDay;
    }
    writer.Flush();
    targetCount = writer.Written();
}

// Minutes of one source bar of type 3 by the class of N: 60-minute, 5-minute or 1-minute bars.
int SourceBarsOfNMinutes(int n) {
    // 120 gives 2 hourly bars, 25 gives 5 five-minute bars and 7 gives 7 one-minute bars. LoadBars
    // picks the source file by the same divisibility tests in the same order; the two must agree
    // or the groups would span the wrong time.
    int g = n % 60 == 0 ? n / 60 : n % 5 == 0 ? n / 5 : n;
    return g < 1 ? 1 : g;
}

}  // namespace

void AggregateBars(int type, int n, const BarRecord* source, int count, BarRecord* target, int& targetCount, int market,
                   int& complete) {
    // Set before the argument check, so it is 1 even when nothing is produced. Only the groups of
    // N bars at the end can clear it.
    complete = 1;
    targetCount = 0;
    if (!source || !target || count <= 0) return;
    switch (type) {
        // The source bars already have the wanted period.
        case 0:
        case kBars1Min:
        case kBars5Min:
        case kBars60Min:
        case kBarsDay:
            Copy(source, count, target, targetCount);
            return;
        case kBarsNMin:
            if (n == 1 || n == 5 || n == 60) return Copy(source, count, target, targetCount);
            return GroupWithinTradingDay(SourceBarsOfNMinutes(n), source, count, target, targetCount, market);
        // Both periods are three source bars long: 3 minutes from one-minute bars, 15 from
        // five-minute bars. The half hour below is likewise six five-minute bars, and 120 and 240
        // minutes are two and four hourly ones.
        case kBars3Min:
        case kBars15Min:
            return GroupWithinTradingDay(3, source, count, target, targetCount, market);
        case kBars30Min:
            return GroupWithinTradingDay(6, source, count, target, targetCount, market);
        case kBars120Min:
            return GroupWithinTradingDay(2, source, count, target, targetCount, market);
        case kBars240Min:
            return GroupWithinTradingDay(4, source, count, target, targetCount, market);
        case kBarsWeek:
        case kBarsMonth:
        case kBarsQuarter: {
            auto same = type == kBarsWeek    ? PackedDateTime::IsSameWeek
                        : type == kBarsMonth ? PackedDateTime::IsSameMonth
                                             : PackedDateTime::IsSameQuarter;
            GroupWriter writer(target);
            for (int i = 0; i < count; ++i) {
                // Only neighbouring bars are compared, so the source must be in time order. The
                // last group is written even if its week, month or quarter is still running, and
                // complete stays 1.
                if (i > 0 &&
                    !same(PackedDateTime::FromValue(source[i - 1].time), PackedDateTime::FromValue(source[i].time)))
                    writer.Flush();
                writer.Add(source[i]);
            }
            writer.Flush();
            targetCount = writer.Written();
            return;
        }
        default:
            break;
    }
    if (type == kBarsNDays && n == 1) return Copy(source, count, target, targetCount);
    // Every N bars, whatever their dates: N days, and any other type.
    if (n < 1) n = 1;
    GroupWriter writer(target);
    for (int i = 0; i < count; ++i) {
        // Groups are counted from the first bar given, so a different starting bar shifts every
        // boundary. Ten bars with n = 4 give groups of 4, 4 and 2, and the short last one sets
        // complete to 0.
        if (writer.Size() >= n) writer.Flush();
        writer.Add(source[i]);
    }
    if (count % n != 0) complete = 0;
    writer.Flush();
    targetCount = writer.Written();
}

void MergeMinuteBars(int type, int n, const BarRecord* bars, int count, BarRecord* target, int& targetCount,
                     int market) {
    targetCount = 0;
    if (!bars || !target || count <= 0) return;
    if (type == kBars1Min || (type == kBarsNMin && n == 1)) return Copy(bars, count, target, targetCount);
    // The source is always one-minute bars here, so g is the period in minutes, unlike the counts
    // in AggregateBars. Types not listed keep 1, which makes each bar its own group.
    int g = 1;
    switch (type) {
        case kBars3Min:
            g = 3;
            break;
        case kBarsNMin:
            g = n;
            break;
        case kBars5Min:
            g = 5;
            break;
        case kBars15Min:
            g = 15;
            break;
        case kBars30Min:
            g = 30;
            break;
        case kBars60Min:
            g = 60;
            break;
        case kBars120Min:
            g = 120;
            break;
        case kBars240Min:
            g = 240;
            break;
        default:
            break;
    }
    GroupWithinTradingDay(g, bars, count, target, targetCount, market);
}
