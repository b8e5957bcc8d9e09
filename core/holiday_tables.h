// The two older holiday lists (hldy.ini and hldyex.ini), reloaded at start-up and after the system files were
// downloaded. No calendar rule reads them; trading days come from CWorkdayMgr.
#pragma once

#include <cstdint>

extern int32_t LegacyHolidays[64];         // [JJR] 1..64 of ..\cfg\hldy.ini, up to the first 0
extern int32_t LegacyWeekendDays[128][2];  // [WKND] 1..127 of ..\cfg\hldyex.ini: {after the comma, before it}

void LoadHolidayTables();
