// CWorkdayMgr: the trading calendar. Per market (by its folder name) and year it knows the holidays and the
// weekend days that trade, and per market the FridayEx minute of a Friday night session; from them it answers
// whether a date trades and which trading date a calendar date of a night market belongs to.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/date_time_parts.h"
#include "core/xday_info.h"

class CWorkdayMgr {
  public:
    virtual ~CWorkdayMgr() = default;

    // Replaces all three tables from the files (normally ..\cfg\holiday.ini, exwkday.ini and FridayEx.ini).
    void Load(const std::string& holidayFile, const std::string& exWorkdayFile, const std::string& fridayExFile);

    bool IsHoliday(uint8_t market, const DateTimeParts& date) const;
    bool IsExtraWorkday(uint8_t market, const DateTimeParts& date) const;
    bool IsTradingDay(uint8_t market, const DateTimeParts& date) const;
    DateTimeParts TradingDateOf(uint8_t market, const DateTimeParts& date) const;
    DateTimeParts SessionOpenDateOf(uint8_t market, const DateTimeParts& date) const;
    // The extended minute at which a Friday night session ends; -1 when the market has none, 0 for a market
    // index not below the market count.
    int GetFridayExMinute(uint8_t market) const;

  private:
    using DayTables = std::map<std::string, CXDayInfo>;

    static void LoadDayFile(const std::string& file, DayTables& tables);
    void LoadFridayEx(const std::string& file);
    bool IsListed(const DayTables& tables, uint8_t market, const DateTimeParts& date) const;
    // Whether the market's trading date is its session's opening date (the [MktID] OpenDayAsTradeDay list).
    static bool OpensOnTradeDay(int marketId);

    DayTables holidays_;
    DayTables extraWorkdays_;
    std::map<std::string, int32_t> fridayEx_;
};

// The one calendar of the process, created on first use.
CWorkdayMgr& WorkdayMgr();
