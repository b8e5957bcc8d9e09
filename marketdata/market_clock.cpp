// The market clock against the calendar and the time zones: the start-up clock, the trading day, and the open,
// session and weekend tests.
#include "core/current_packed_time.h"
#include "core/refer_mgr.h"
#include "core/workday_mgr.h"
#include "marketdata/market_data.h"

namespace {

// A calendar that lists every day as closed must not hold the start-up; a year and more is searched.
constexpr int kTradingDaySearchLimit = 400;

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
