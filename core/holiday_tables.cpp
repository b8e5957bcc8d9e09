// Loading the two older holiday lists.
#include "core/holiday_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/profile.h"

// Reads numbered keys of two ini files into two fixed arrays. Each array is zeroed before its
// loop, so a reload leaves no row of a longer earlier list behind.
int32_t LegacyHolidays[64];
int32_t LegacyWeekendDays[128][2];

void LoadHolidayTables() {
    memset(LegacyHolidays, 0, sizeof LegacyHolidays);
    for (unsigned i = 1; i <= 64; ++i) {
        char key[16];
        snprintf(key, sizeof key, "%u", i);
        int32_t day = static_cast<int32_t>(GetPrivateProfileIntA("JJR", key, 0, "..\\cfg\\hldy.ini"));
        LegacyHolidays[i - 1] = day;
        if (day == 0) break;
    }

    memset(LegacyWeekendDays, 0, sizeof LegacyWeekendDays);
    // Only 127 of the 128 rows are filled, so the last one stays zero.
    for (unsigned i = 1; i <= 127; ++i) {
        char key[16];
        snprintf(key, sizeof key, "%u", i);
        char value[16] = "";
        GetPrivateProfileStringA("WKND", key, "", value, sizeof value, "..\\cfg\\hldyex.ini");
        char* comma = strchr(value, ',');
        if (value[0] == '\0' || comma == nullptr) break;
        *comma = '\0';
        // The pair is stored reversed: "20,7" gives {7, 20}.
        LegacyWeekendDays[i - 1][0] = static_cast<int32_t>(atol(comma + 1));
        LegacyWeekendDays[i - 1][1] = static_cast<int32_t>(atol(value));
    }
}
