// Loading the calendar files and the trading-day and trading-date rules of CWorkdayMgr.
#include "core/workday_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/config_manager.h"
#include "core/folder_key.h"
#include "core/market_figures.h"
#include "win32/profile.h"

// Keeps calendar tables read from ini files and answers date questions from them. Load fills the
// tables, and until it has run no holiday, extra workday or Friday extension is known. Day lookups
// go by market folder and year, the Friday extension by folder alone. The two date conversions
// step in opposite directions between a night session's opening day and its trading date, using
// the market's closing minute, the Friday extension and a list in the user settings.
CWorkdayMgr& WorkdayMgr() {
    // Allocated once and never deleted, so the reference stays valid even while other statics are
    // destroyed at exit.
    static CWorkdayMgr* manager = new CWorkdayMgr;
    return *manager;
}

void CWorkdayMgr::Load(const std::string& holidayFile, const std::string& exWorkdayFile,
                       const std::string& fridayExFile) {
    LoadDayFile(holidayFile, holidays_);
    LoadDayFile(exWorkdayFile, extraWorkdays_);
    LoadFridayEx(fridayExFile);
}

void CWorkdayMgr::LoadDayFile(const std::string& file, DayTables& tables) {
    tables.clear();
    std::vector<std::string> sections;
    ConfigureMgr::Instance()->ReadSectionNames(file, sections);
    for (const std::string& section : sections) {
        CXDayInfo days;
        days.Load(file, section);
        tables[section] = days;
    }
}

void CWorkdayMgr::LoadFridayEx(const std::string& file) {
    fridayEx_.clear();
    std::vector<std::string> sections;
    ConfigureMgr::Instance()->ReadSectionNames(file, sections);
    for (const std::string& section : sections) {
        int flag = static_cast<int>(GetPrivateProfileIntA(section.c_str(), "Flag", 0, file.c_str()));
        // A section with no Flag, a zero Flag or no usable Value stays out of the table, so
        // GetFridayExMinute answers -1 for it.
        if (flag == 0) continue;
        int value = static_cast<int>(GetPrivateProfileIntA(section.c_str(), "Value", -1, file.c_str()));
        if (value < 0) continue;
        // Value is read as HHMM on the following day and counted in minutes from Friday's midnight
        // start: 230 gives 1440 + 2 × 60 + 30 = 1590.
        fridayEx_[section] = 1440 + (value / 100) * 60 + value % 100;
    }
}

bool CWorkdayMgr::IsListed(const DayTables& tables, uint8_t market, const DateTimeParts& date) const {
    if (market >= RegisteredMarketCount()) return false;
    char key[64];
    // Must match the section names that LoadDayFile stored: folder name, hyphen, four-digit year.
    snprintf(key, sizeof key, "%s-%04d", GetMarketFigures()->FolderName(market).c_str(), date.year);
    auto it = FindFolderKey(tables, key);
    return it != tables.end() && it->second.HasDay(date);
}

bool CWorkdayMgr::IsHoliday(uint8_t market, const DateTimeParts& date) const {
    return IsListed(holidays_, market, date);
}

bool CWorkdayMgr::IsExtraWorkday(uint8_t market, const DateTimeParts& date) const {
    return IsListed(extraWorkdays_, market, date);
}

// The order decides conflicts: a date listed in both tables is a holiday, and the weekend rule
// applies only to dates in neither.
bool CWorkdayMgr::IsTradingDay(uint8_t market, const DateTimeParts& date) const {
    if (IsHoliday(market, date)) return false;
    if (IsExtraWorkday(market, date)) return true;
    return !date.IsWeekend();
}

int CWorkdayMgr::GetFridayExMinute(uint8_t market) const {
    if (market >= RegisteredMarketCount()) return 0;
    auto it = FindFolderKey(fridayEx_, GetMarketFigures()->FolderName(market));
    return it != fridayEx_.end() ? it->second : -1;
}

bool CWorkdayMgr::OpensOnTradeDay(int marketId) {
    // Read on every call, uncached, so an edit of the file counts at the next call.
    char value[256] = "";
    GetPrivateProfileStringA("MktID", "OpenDayAsTradeDay", "", value, sizeof value, "..\\cfg\\usersetting.ini");
    // The list is compared by whole ids: id 200 must not be found inside 2000.
    const char* p = value;
    while (*p != '\0') {
        // A minus sign counts only before a digit; otherwise strtol would consume nothing and the
        // loop would never advance.
        if ((*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9')) {
            char* end = nullptr;
            long id = strtol(p, &end, 10);
            if (id == marketId) return true;
            p = end;
        } else {
            ++p;
        }
    }
    return false;
}

DateTimeParts CWorkdayMgr::TradingDateOf(uint8_t market, const DateTimeParts& date) const {
    if (market >= RegisteredMarketCount()) return date;
    DateTimeParts result = date;
    result.ClearTime();
    MarketFigures* figures = GetMarketFigures();
    // A close before minute 1440 means the session does not pass midnight, so the calendar date is
    // already the trading date.
    if (figures->CloseMinute(market) < 1440) return result;
    // A night session opens in the evening before its trading date, unless the market counts the opening day.
    if (!OpensOnTradeDay(figures->MarketId(market))) result.NextDay();
    // The weekday comes from the date passed in, not from the stepped result. With the step above
    // taken, Friday becomes Saturday and two more days reach Monday; Saturday becomes Sunday and
    // one more reaches Monday. Holidays are not consulted.
    if (GetFridayExMinute(market) >= 0) {
        int weekday = date.DayOfWeek();
        if (weekday == 5) {
            result.NextDay();
            result.NextDay();
        } else if (weekday == 6) {
            result.NextDay();
        }
    }
    return result;
}

DateTimeParts CWorkdayMgr::SessionOpenDateOf(uint8_t market, const DateTimeParts& date) const {
    if (market >= RegisteredMarketCount()) return date;
    DateTimeParts result = date;
    result.ClearTime();
    MarketFigures* figures = GetMarketFigures();
    if (figures->CloseMinute(market) < 1440) return result;
    if (!OpensOnTradeDay(figures->MarketId(market))) result.PrevDay();
    // The mirror of TradingDateOf: with the step back above taken, Monday becomes Sunday and two
    // more days reach Friday; Sunday becomes Saturday and one more reaches Friday.
    if (GetFridayExMinute(market) >= 0) {
        int weekday = date.DayOfWeek();
        if (weekday == 1) {
            result.PrevDay();
            result.PrevDay();
        } else if (weekday == 0) {
            result.PrevDay();
        }
    }
    return result;
}
