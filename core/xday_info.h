// CXDayInfo: the listed days (holidays or extra workdays) of one market and one year, read from one section of a
// calendar file: keys "01".."12", each a comma list of days of that month.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/date_time_parts.h"

class CXDayInfo {
  public:
    virtual ~CXDayInfo() = default;

    void Load(const std::string& file, const std::string& section);
    bool HasDay(const DateTimeParts& date) const;
    size_t Count() const { return days_.size(); }

  private:
    std::map<std::string, int32_t> days_;  // "MMDD" -> day
};
