// Calendar arithmetic the clock parts of the layer share.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

namespace vxcalendar {

// A whole calendar date and time Win32 accepts (the day checked against its month, leap years included).
bool ValidSystemTime(const SYSTEMTIME* st);

// Seconds since 1970 of a calendar time read as UTC.
int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace vxcalendar
