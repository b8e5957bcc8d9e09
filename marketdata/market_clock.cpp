// The market clock against the calendar and the time zones: the start-up clock, the trading day, and the open,
// session and weekend tests.
#include "core/current_packed_time.h"
#include "core/refer_mgr.h"
#include "core/workday_mgr.h"
#include "marketdata/market_clock.h"
#include "marketdata/market_data.h"
#include "win32/systime.h"

namespace {

// A calendar that lists every day as closed must not hold the start-up; a year and more is searched.
constexpr int kTradingDaySearchLimit = 400;
constexpr int64_t kDaySeconds = 86400;

// Seconds since 1970-01-01 of a clock whose hours may run past 24 (a night market's trading day).
int64_t ClockSeconds(const DateTimeParts& t) {
    // Days from the civil date (proleptic Gregorian).
    const int64_t y = int64_t(t.year) - (t.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (int64_t(t.month) + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + t.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = era * 146097 + doe - 719468;
    return days * kDaySeconds + int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
}

// The calendar time of seconds since 1970-01-01.
DateTimeParts CalendarOfSeconds(int64_t seconds) {
    int64_t days = seconds / kDaySeconds, rest = seconds % kDaySeconds;
    if (rest < 0) {
        rest += kDaySeconds;
        --days;
    }
    // Civil date from days (proleptic Gregorian).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return DateTimeParts(year, month, day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
}

}  // namespace

// The day's clock as a night market counts it, from its calendar time.
DateTimeParts TMarketData::ExtendedClockOf(DateTimeParts t) const {
    if (!HasNightSession()) return t;
    // Small hours and the afternoon belong to the trading day begun the evening before.
    int minute = t.hour * 60 + t.minute;
    int extended = minute + 1440;
    if (!IsWithinMarketHours(minute) && (IsWithinMarketHours(extended) || extended >= info.closeMinute)) {
        t.hour += 24;
        t.PrevDay();
    }
    int fridayEx = GetFridayExMinute();
    if (fridayEx >= 0) {
        // Over the weekend the clock stays at the end of Friday's night session.
        int weekday = t.DayOfWeek();
        bool toFridayEnd = false;
        if (weekday == 0) {
            t.PrevDay();
            t.PrevDay();
            toFridayEnd = t.hour * 60 + t.minute < fridayEx;
        } else if (weekday == 6) {
            t.PrevDay();
            toFridayEnd = true;
        } else if (weekday == 5) {
            toFridayEnd = t.hour * 60 + t.minute >= fridayEx;
        }
        if (toFridayEnd) {
            t.hour = fridayEx / 60;
            t.minute = fridayEx % 60;
            t.second = 0;
        }
    }
    return t;
}

void TMarketData::SetClockFromReference() {
    DateTimeParts t = ReferMgr().LocalToMarketParts(marketIndex, DateTimeParts(CurrentPackedTime));
    t.second = 0;
    TakeClock(ExtendedClockOf(t));
}

DateTimeParts TMarketData::ClockNow() const {
    // Before the server has set the clock there is only the start-up clock.
    if (clockBase.year == 0) return marketClock;
    // The clock the server set last, moved on by the ticks since: a feed quiet after the close moves it no more.
    DateTimeParts base;
    DateTimeParts::NormalizeExtendedHour(base, clockBase, GetFridayExMinute());
    const int64_t passed = int64_t(GetTickCount() - tickBase) / 1000;
    const DateTimeParts calendar = CalendarOfSeconds(ClockSeconds(base) + passed);
    const DateTimeParts now = ExtendedClockOf(calendar);
    return now > marketClock ? now : marketClock;
}

bool AcceptsPushedClock(const TMarketData& market, const DateTimeParts& time) {
    // Until the server has set the clock once, it holds only the local guess: the first clock is taken.
    if (market.clockBase.year == 0) return true;
    const int64_t next = ClockSeconds(time);
    if (next < ClockSeconds(market.marketClock)) return false;
    // A day beyond what has passed here since the server last set the clock: a quiet weekend still moves on,
    // a record a year out does not.
    const int64_t passed = int64_t(GetTickCount() - market.tickBase) / 1000;
    return next - ClockSeconds(market.clockBase) <= passed + kDaySeconds;
}

void TMarketData::ComputeTradeDate() {
    DateTimeParts date = marketClock;
    date.ClearTime();
    if (currentMinute < info.openMinute) date.PrevDay();
    for (int step = 0; step < kTradingDaySearchLimit && !IsTradingDay(TradingDayOf(date)); ++step) date.PrevDay();
    sessionDate = date;
}

DateTimeParts TMarketData::TradingDayOfNow() const {
    return WorkdayMgr().TradingDateOf(marketIndex, marketClock);
}

DateTimeParts TMarketData::TradingDayOfTradeDate() const {
    return WorkdayMgr().TradingDateOf(marketIndex, sessionDate);
}

DateTimeParts TMarketData::TradingDayOf(const DateTimeParts& date) const {
    return WorkdayMgr().TradingDateOf(marketIndex, date);
}

DateTimeParts TMarketData::PrevTradingDayOf(const DateTimeParts& date) const {
    return WorkdayMgr().SessionOpenDateOf(marketIndex, date);
}

bool TMarketData::IsTradingDay(const DateTimeParts& date) const {
    return WorkdayMgr().IsTradingDay(marketIndex, date);
}

int TMarketData::GetFridayExMinute() const {
    return WorkdayMgr().GetFridayExMinute(marketIndex);
}

bool TMarketData::IsWeekendBreak(const DateTimeParts& time) const {
    if (!HasNightSession()) return false;
    int fridayEx = GetFridayExMinute();
    if (fridayEx < 0) return false;
    int weekday = time.DayOfWeek();
    return weekday == 6 || (weekday == 0 && time.hour * 60 + time.minute < fridayEx);
}

bool TMarketData::IsOpenNow() const {
    return IsTradingDay(TradingDayOfNow()) && IsWithinMarketHours(currentMinute);
}

bool TMarketData::IsInSession() const {
    const DateTimeParts now = ClockNow();
    if (!IsTradingDay(TradingDayOf(now))) return false;
    const int minute = now.hour * 60 + now.minute;
    for (int v = 0; v < info.varietyCount; ++v)
        if (IsInVarietySessionAt(v, minute)) return true;
    return false;
}
