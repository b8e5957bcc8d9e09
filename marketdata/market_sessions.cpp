// The market clock as the server and pushed quotes move it, and the trading sessions of the varieties: clock
// minutes to positions on a variety's timeline and back.
#include "marketdata/market_data.h"

#include "win32/systime.h"

namespace {

constexpr int kExtendedDayHours = 48;

// Carries seconds into minutes and hours; an hour past the extended day starts the next calendar day.
void Normalize(DateTimeParts& t) {
    t.minute += t.second / 60;
    t.second %= 60;
    t.hour += t.minute / 60;
    t.minute %= 60;
    while (t.hour >= kExtendedDayHours) {
        t.hour -= 24;
        t.NextDay();
    }
}

// A minute of the day or of a session table on the market clock: a night market's clock counts the hours after
// midnight on from 24, into the morning's sessions, which the tables hold at their calendar times.
int ClockMinute(const TMarketData& m, int minute) {
    return m.HasNightSession() && minute < m.info.openMinute ? minute + 1440 : minute;
}

}  // namespace

void TMarketData::TakeClock(const DateTimeParts& time) {
    marketClock = time;
    currentMinute = static_cast<uint16_t>(time.hour * 60 + time.minute);
    UpdateSessionPositions();
}

void TMarketData::SetServerTime(const DateTimeParts& time) {
    clockBase = time;
    tickBase = GetTickCount();
    TakeClock(time);
}

void TMarketData::AdvanceClockTo(uint32_t hhmmss) {
    DateTimeParts candidate = clockBase;
    if (hhmmss != 0) {
        uint32_t hour = hhmmss / 10000, minute = hhmmss % 10000 / 100, second = hhmmss % 100;
        // A time the extended clock cannot show comes from a broken record.
        if (hour >= kExtendedDayHours || minute >= 60 || second >= 60) return;
        candidate.hour = static_cast<int32_t>(hour);
        candidate.minute = static_cast<int32_t>(minute);
        candidate.second = static_cast<int32_t>(second);
    } else {
        // The whole time since the server last set the clock, not only its seconds: a quiet spell of more than a
        // minute must not lose the minutes.
        uint32_t elapsedSeconds = (GetTickCount() - tickBase) / 1000;
        candidate.second += static_cast<int32_t>(elapsedSeconds % 60);
        candidate.minute += static_cast<int32_t>(elapsedSeconds / 60 % 60);
        candidate.hour += static_cast<int32_t>(elapsedSeconds / 3600 % 24);
        for (uint32_t days = elapsedSeconds / 86400; days > 0; --days) candidate.NextDay();
        Normalize(candidate);
    }
    if (candidate > marketClock) TakeClock(candidate);
}

int TMarketData::SessionMinutes(int variety) const {
    if (variety < 0 || variety >= info.varietyCount) return 0;
    const VARIETYINFO& v = info.varieties[variety];
    int total = 0;
    for (int s = 0; s < v.sessionCount; ++s) total += v.sessionEnd[s] - v.sessionStart[s];
    return total;
}

int TMarketData::MinuteToIndex(int minute, int variety) const {
    if (variety < 0 || variety >= info.varietyCount) return 0;
    const VARIETYINFO& v = info.varieties[variety];
    minute = ClockMinute(*this, minute);
    int p = 0;
    for (int s = 0; s < v.sessionCount; ++s) {
        int start = ClockMinute(*this, v.sessionStart[s]), end = start + v.sessionEnd[s] - v.sessionStart[s];
        if (start >= minute) break;
        if (minute < end) {
            p += minute - start;
            break;
        }
        // The first half of a break belongs to the session before it, the second half to the one after.
        if (s + 1 < v.sessionCount && minute < (end + ClockMinute(*this, v.sessionStart[s + 1])) / 2) {
            p += end - 1 - start;
            break;
        }
        p += end - start;
    }
    int total = v.totalMinutes;
    return p < total ? p : total - 1;
}

int TMarketData::IndexToMinute(int position, int variety) const {
    if (variety < 0 || variety >= info.varietyCount) return info.openMinute;
    const VARIETYINFO& v = info.varieties[variety];
    if (v.sessionCount == 0) return info.openMinute;
    int rest = position < v.totalMinutes ? position : v.totalMinutes - 1;
    for (int s = 0; s < v.sessionCount; ++s) {
        int length = v.sessionEnd[s] - v.sessionStart[s];
        if (rest < length) return v.sessionStart[s] + rest;
        rest -= length;
    }
    return v.sessionEnd[v.sessionCount - 1] - 1;
}

void TMarketData::UpdateSessionPositions() {
    for (int v = 0; v < info.varietyCount; ++v)
        info.varieties[v].currentPosition = static_cast<uint16_t>(MinuteToIndex(currentMinute, v));
}

bool TMarketData::IsInVarietySession(int variety) const {
    return IsInVarietySessionAt(variety, currentMinute);
}

bool TMarketData::IsInVarietySessionAt(int variety, int clockMinute) const {
    if (variety < 0 || variety >= info.varietyCount) return false;
    const VARIETYINFO& v = info.varieties[variety];
    const int minute = ClockMinute(*this, clockMinute);
    for (int s = 0; s < v.sessionCount; ++s) {
        const int start = ClockMinute(*this, v.sessionStart[s]);
        if (start <= minute && minute < start + v.sessionEnd[s] - v.sessionStart[s]) return true;
    }
    return false;
}

bool TMarketData::IsBeforeFirstSession(int variety) const {
    if (variety < 0 || variety >= info.varietyCount) return false;
    const VARIETYINFO& v = info.varieties[variety];
    return v.sessionCount > 0 && ClockMinute(*this, currentMinute) < ClockMinute(*this, v.sessionStart[0]);
}
