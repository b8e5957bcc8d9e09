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

}  // namespace

void TMarketData::SetClockFromReference() {
    DateTimeParts t = ReferMgr().LocalToMarketParts(marketIndex, DateTimeParts(CurrentPackedTime));
    t.second = 0;
    if (HasNightSession()) {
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
            }
        }
    }
    TakeClock(t);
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
    if (!IsTradingDay(TradingDayOfNow())) return false;
    for (int v = 0; v < info.varietyCount; ++v)
        if (IsInVarietySession(v)) return true;
    return false;
}
