// CReferMgr: the exchange time zones. It holds the list of reference zones the user may view all markets in
// (entry 0 shows each market in its own zone), the selected entry and the markets' daylight-saving rules, and
// converts times between a market's zone, zone 0 (the system clock's) and the selected reference zone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/date_time_parts.h"
#include "core/packed_date_time.h"

// A daylight-saving window: it applies to dates begin <= yyyymmdd < end and moves times only when bias is 60.
struct CDaylightInfo {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t bias = 0;

    void Read(const std::string& file, const std::string& section);
    bool Covers(int year, int month, int day) const;
};

class CReferInfo {
  public:
    int32_t zone = -24;  // hours from UTC; -24 means no zone, nothing is converted
    std::string name;
    CDaylightInfo rule;
};

class CReferMgr {
  public:
    CReferMgr();
    virtual ~CReferMgr() = default;

    // Rebuilds the list, the selection and the market rules from ..\cfg\TimeZone.ini, ..\cfg\daylight.ini and
    // the stored selection.
    void Load();
    void SetCurrent(int index);  // an index outside the list selects 0; stored at once
    int GetCurrent() const { return current_; }
    std::string GetName(int index) const;
    int GetCount() const { return static_cast<int>(entries_.size()); }

    PackedDateTime MarketToDisplay(uint8_t market, PackedDateTime t) const;
    PackedDateTime MarketToLocal(uint8_t market, PackedDateTime t) const;
    PackedDateTime LocalToMarket(uint8_t market, PackedDateTime t) const;
    PackedDateTime LocalToDisplay(PackedDateTime t) const;
    DateTimeParts MarketToDisplayParts(uint8_t market, const DateTimeParts& p) const;
    DateTimeParts DisplayToMarketParts(uint8_t market, const DateTimeParts& p) const;
    DateTimeParts LocalToMarketParts(uint8_t market, const DateTimeParts& p) const;
    int MarketHourToDisplay(uint8_t market, int hour) const;
    TickTime MarketTickToDisplay(uint8_t market, TickTime t) const;
    // Copies the market's zone name as Load found it (or "交易所") into buffer and returns the characters copied; 0 for
    // an out-of-range market. Without a buffer only the count of a two-byte copy is returned.
    int GetMarketZoneName(uint8_t market, char* buffer, int size) const;
    // The market's daylight rule, or null.
    const CDaylightInfo* GetMarketDaylight(uint8_t market) const;

  private:
    void SaveCurrent() const;
    int ReferZone() const { return entries_[current_].zone; }
    bool InRange(uint8_t market) const;

    int current_ = 0;
    std::vector<CReferInfo> entries_;
    std::map<std::string, CDaylightInfo> marketRules_;
    std::map<std::string, std::string> marketZoneNames_;  // by market folder, from the time-zone file
};

// The one time-zone manager of the process, created on first use.
CReferMgr& ReferMgr();
