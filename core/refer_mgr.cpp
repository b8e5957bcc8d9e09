// Loading the reference zones and daylight rules, and the zone conversions of CReferMgr.
#include "core/refer_mgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/config_manager.h"
#include "core/folder_key.h"
#include "core/market_figures.h"
#include "core/workday_mgr.h"
#include "win32/profile.h"

namespace {

// Shifts times between market zones, zone 0 and a selected reference zone. Load reads the zone
// list and the daylight rules from two profile files; the conversions then take a market's zone
// hours and rule and pass them to one of three shift helpers, for packed times, separate parts or
// a bare hour. Each helper applies the daylight hour first and the zone difference second. The
// hour comes off when leaving a market's time and goes on when entering it. entries_ must hold
// entry 0 and current_ must be a valid index, because the conversions read the selected entry
// unchecked.
const char kTimeZoneFile[] = "..\\cfg\\TimeZone.ini";
const char kDaylightFile[] = "..\\cfg\\daylight.ini";
// As either zone of a conversion, this returns the time unchanged, without even the daylight step.
const int kNoZone = -24;
const char kExchangeZoneName[] = "交易所";

// Decides for all three helpers: a null rule, a bias other than 60 or a date outside the window
// means no shift.
bool ShiftsBy(const CDaylightInfo* rule, int year, int month, int day) {
    return rule != nullptr && rule->bias == 60 && rule->Covers(year, month, day);
}

// One hour forward or back inside the rule's window, on a valid minute time only.
void ApplyDaylight(PackedDateTime& t, bool forward, const CDaylightInfo* rule) {
    if (!ShiftsBy(rule, t.year, t.month, t.day)) return;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59) return;
    if (forward) {
        if (t.hour == 23) {
            NextDay(t);
            t.hour = 0;
        } else {
            t.hour = t.hour + 1;
        }
    } else {
        // Hour 0 is taken apart because the date must move too: 00:30 becomes 23:30 of the day
        // before.
        if (t.hour == 0) {
            PrevDay(t);
            t.hour = 23;
        } else {
            t.hour = t.hour - 1;
        }
    }
}

void ApplyDaylightToParts(DateTimeParts& p, bool forward, const CDaylightInfo* rule) {
    if (!ShiftsBy(rule, p.year, p.month, p.day)) return;
    // A time refused here stays as it was, and ShiftParts still adds the zone difference to it.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59) return;
    if (forward)
        p.IncHour();
    else
        p.DecHour();
}

// The date only decides whether the rule applies; the hour wraps within the day, so 23 forward
// gives 0.
int ApplyDaylightToHour(int hour, bool forward, const CDaylightInfo* rule, const DateTimeParts& date) {
    if (!ShiftsBy(rule, date.year, date.month, date.day)) return hour;
    hour += forward ? 1 : -1;
    if (hour > 23) hour -= 24;
    if (hour < 0) hour += 24;
    return hour;
}

PackedDateTime ShiftPackedTime(PackedDateTime t, int from, int to, bool forward, const CDaylightInfo* rule) {
    if (from == kNoZone || to == kNoZone) return t;
    ApplyDaylight(t, forward, rule);
    // Worked out as a signed int so that a result below zero shows: 3 o'clock from zone 8 to zone
    // 0 gives -5, which becomes 19 on the day before. One correction moves the date by a single
    // day, so the hour should arrive within 0..23.
    int h = static_cast<int>(t.hour) + to - from;
    if (h > 23) {
        NextDay(t);
        h -= 24;
    } else if (h < 0) {
        PrevDay(t);
        h += 24;
    }
    t.hour = static_cast<uint32_t>(h);
    return t;
}

DateTimeParts ShiftParts(DateTimeParts p, int from, int to, bool forward, const CDaylightInfo* rule) {
    if (from == kNoZone || to == kNoZone) return p;
    ApplyDaylightToParts(p, forward, rule);
    int h = p.hour + to - from;
    if (h > 23) {
        p.NextDay();
        h -= 24;
    } else if (h < 0) {
        p.PrevDay();
        h += 24;
    }
    p.hour = h;
    return p;
}

// The same two steps without a date to carry: hour 2 from zone 8 to zone -5 gives -11 and returns
// 13.
int ShiftHour(int hour, int from, int to, bool forward, const CDaylightInfo* rule, const DateTimeParts& date) {
    if (from == kNoZone || to == kNoZone) return hour;
    hour = ApplyDaylightToHour(hour, forward, rule, date);
    int h = to + hour - from;
    if (h > 23) h -= 24;
    if (h < 0) h += 24;
    return h;
}

}  // namespace

void CDaylightInfo::Read(const std::string& file, const std::string& section) {
    begin = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "begin", 0, file.c_str()));
    end = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "end", 0, file.c_str()));
    bias = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "bias", 0, file.c_str()));
}

// With begin 20240310 and end 20241103, November 2 is covered and November 3 is not. The default
// window of 0 to 0 covers no real date.
bool CDaylightInfo::Covers(int year, int month, int day) const {
    int64_t d = static_cast<int64_t>(year) * 10000 + month * 100 + day;
    return begin <= d && d < end;
}

CReferMgr& ReferMgr() {
    // Never deleted, so callers that run during process exit still find it.
    static CReferMgr* manager = new CReferMgr;
    return *manager;
}

// Entry 0 is there from the start, so the conversions have a selected entry even before Load.
CReferMgr::CReferMgr() {
    CReferInfo exchange;
    exchange.name = "交易所";
    entries_.push_back(exchange);
}

// The order matters: entry 0 goes in first, the list follows, and only then can the stored
// selection be checked against the new count.
void CReferMgr::Load() {
    int total = static_cast<int>(GetPrivateProfileIntA("Parameter", "TotalNum", 0, kTimeZoneFile));
    entries_.clear();
    CReferInfo exchange;
    exchange.name = "交易所";
    entries_.push_back(exchange);
    // A count from the file is bounded by the sections the file holds, so a wild TotalNum cannot spin.
    std::vector<std::string> sections;
    ConfigureMgr::Instance()->ReadSectionNames(kTimeZoneFile, sections);
    total = std::min(total, static_cast<int>(sections.size()));
    // Market zone names are read here once: the deal lists' headers ask for them in every paint.
    marketZoneNames_.clear();
    // All sections go in, not just those of markets; GetMarketZoneName later picks by folder name.
    // A section without a Name stores the default text.
    for (const std::string& section : sections) {
        char name[1024] = "";
        GetPrivateProfileStringA(section.c_str(), "Name", kExchangeZoneName, name, sizeof name, kTimeZoneFile);
        marketZoneNames_.emplace(section, name);
    }
    // A negative TotalNum passes the minimum above and simply gives no turn here.
    for (int i = 1; i <= total; ++i) {
        char section[32];
        snprintf(section, sizeof section, "Refer%d", i);
        CReferInfo info;
        info.zone = static_cast<int32_t>(GetPrivateProfileIntA(section, "TimeZone", 0, kTimeZoneFile));
        char name[32] = "";
        GetPrivateProfileStringA(section, "Name", "", name, sizeof name, kTimeZoneFile);
        // A nameless section takes no place in the list, so an index is not always the section
        // number: if Refer2 has no name, Refer3 becomes entry 2.
        if (name[0] == '\0') continue;
        info.name = name;
        // This rule belongs to the reference zone and serves LocalToDisplay; conversions for a
        // market use marketRules_ instead.
        info.rule.Read(kTimeZoneFile, section);
        entries_.push_back(info);
    }
    current_ = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "TimeZone", 0, false);
    // The list may be shorter than when the selection was stored, and current_ indexes entries_
    // without further tests.
    if (current_ < 0 || current_ >= GetCount()) current_ = 0;

    marketRules_.clear();
    ConfigureMgr::Instance()->ReadSectionNames(kDaylightFile, sections);
    for (const std::string& section : sections) {
        CDaylightInfo rule;
        rule.Read(kDaylightFile, section);
        marketRules_[section] = rule;
    }
}

void CReferMgr::SetCurrent(int index) {
    current_ = (index >= 0 && index < GetCount()) ? index : 0;
    SaveCurrent();
}

void CReferMgr::SaveCurrent() const {
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING_TABLES, "Parameter", "TimeZone", current_);
}

std::string CReferMgr::GetName(int index) const {
    // Falls back to entry 0, which both the constructor and Load put in place.
    if (index < 0 || index >= GetCount()) index = 0;
    return entries_[index].name;
}

// The conversions ask this before any lookup by market, and most hand the time back unchanged when
// it fails.
bool CReferMgr::InRange(uint8_t market) const {
    return market < RegisteredMarketCount();
}

const CDaylightInfo* CReferMgr::GetMarketDaylight(uint8_t market) const {
    if (!InRange(market)) return nullptr;
    auto it = FindFolderKey(marketRules_, GetMarketFigures()->FolderName(market));
    // Null is an ordinary result: the shift helpers then leave out the daylight hour.
    return it != marketRules_.end() ? &it->second : nullptr;
}

// For a market in zone -5 under daylight time, 10:00 first becomes 9:00; a reference zone of 8
// then makes it 9 + 8 + 5 = 22:00.
PackedDateTime CReferMgr::MarketToDisplay(uint8_t market, PackedDateTime t) const {
    if (!InRange(market)) return t;
    return ShiftPackedTime(t, GetMarketFigures()->ZoneHours(market), ReferZone(), false, GetMarketDaylight(market));
}

PackedDateTime CReferMgr::MarketToLocal(uint8_t market, PackedDateTime t) const {
    if (!InRange(market)) return t;
    return ShiftPackedTime(t, GetMarketFigures()->ZoneHours(market), 0, false, GetMarketDaylight(market));
}

// The reverse of MarketToLocal: 14:00 in zone 0 becomes 15:00 by the rule and then 10:00 for a
// market in zone -5. The rule's window is tested with the date passed in, before the zone shift.
PackedDateTime CReferMgr::LocalToMarket(uint8_t market, PackedDateTime t) const {
    if (!InRange(market)) return t;
    return ShiftPackedTime(t, 0, GetMarketFigures()->ZoneHours(market), true, GetMarketDaylight(market));
}

// No market is involved, so the selected entry's own rule applies.
PackedDateTime CReferMgr::LocalToDisplay(PackedDateTime t) const {
    return ShiftPackedTime(t, 0, ReferZone(), true, &entries_[current_].rule);
}

DateTimeParts CReferMgr::MarketToDisplayParts(uint8_t market, const DateTimeParts& p) const {
    DateTimeParts normal;
    if (!InRange(market)) {
        // An unregistered market is still normalised, with the Friday minute of market 0, or -1
        // when no market is registered.
        int fx = RegisteredMarketCount() > 0 ? WorkdayMgr().GetFridayExMinute(0) : -1;
        DateTimeParts::NormalizeExtendedHour(normal, p, fx);
        return normal;
    }
    // Normalising comes first because the daylight step skips hours outside 0..23 and the zone
    // step carries one day at most.
    DateTimeParts::NormalizeExtendedHour(normal, p, WorkdayMgr().GetFridayExMinute(market));
    return ShiftParts(normal, GetMarketFigures()->ZoneHours(market), ReferZone(), false, GetMarketDaylight(market));
}

// The daylight window is tested with the normalised display date, not with the market date that
// results.
DateTimeParts CReferMgr::DisplayToMarketParts(uint8_t market, const DateTimeParts& p) const {
    if (!InRange(market)) return p;
    DateTimeParts normal;
    DateTimeParts::NormalizeExtendedHour(normal, p, WorkdayMgr().GetFridayExMinute(market));
    return ShiftParts(normal, ReferZone(), GetMarketFigures()->ZoneHours(market), true, GetMarketDaylight(market));
}

DateTimeParts CReferMgr::LocalToMarketParts(uint8_t market, const DateTimeParts& p) const {
    if (!InRange(market)) return p;
    DateTimeParts normal;
    DateTimeParts::NormalizeExtendedHour(normal, p, WorkdayMgr().GetFridayExMinute(market));
    return ShiftParts(normal, 0, GetMarketFigures()->ZoneHours(market), true, GetMarketDaylight(market));
}

// A bare hour has no date, so the market's current trading day decides on daylight time, even for
// an hour taken from an older day.
int CReferMgr::MarketHourToDisplay(uint8_t market, int hour) const {
    if (!InRange(market)) return hour;
    MarketFigures* figures = GetMarketFigures();
    return ShiftHour(hour, figures->ZoneHours(market), ReferZone(), false, GetMarketDaylight(market),
                     figures->TradingDayOfNow(market));
}

TickTime CReferMgr::MarketTickToDisplay(uint8_t market, TickTime t) const {
    while (t.hour > 23) t.hour = t.hour - 24;
    // The hour is already below 24 here, for an unregistered market too; ShiftHour corrects by one
    // day only and relies on that.
    if (!InRange(market)) return t;
    MarketFigures* figures = GetMarketFigures();
    t.hour = static_cast<uint32_t>(ShiftHour(t.hour, figures->ZoneHours(market), ReferZone(), false,
                                             GetMarketDaylight(market), figures->TradingDayOfNow(market)));
    return t;
}

int CReferMgr::GetMarketZoneName(uint8_t market, char* buffer, int size) const {
    if (!InRange(market)) return 0;
    char internal[2];
    if (buffer == nullptr) {
        buffer = internal;
        size = sizeof internal;
    }
    // A size of 0 must stop here, as size - 1 would wrap to a huge length below.
    if (size <= 0) return 0;
    auto it = FindFolderKey(marketZoneNames_, GetMarketFigures()->FolderName(market));
    // The view points into the map's string or the constant, so nothing is copied before the
    // memcpy.
    const std::string_view name = it != marketZoneNames_.end() ? std::string_view(it->second) : kExchangeZoneName;
    const size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
    memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
