// The two older holiday lists (hldy.ini and hldyex.ini), reloaded at start-up and after the system files were
// downloaded. No calendar rule reads them; trading days come from CWorkdayMgr.
#pragma once

#include <cstdint>

// Loaded at start-up on the GUI thread before any worker starts; read-only afterwards.
extern int32_t LegacyHolidays[64];         // [JJR] 1..64 of ..\cfg\hldy.ini, up to the first 0
extern int32_t LegacyWeekendDays[128][2];  // [WKND] 1..127 of ..\cfg\hldyex.ini: {after the comma, before it}

void LoadHolidayTables();
