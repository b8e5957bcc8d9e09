// Construction and minute, hour and day steps of CTime32.
#include "core/ctime32.h"

#include "core/packed_date_time.h"

CTime32::CTime32() {
    uint32_t zero = 0;
    memcpy(static_cast<void*>(this), &zero, sizeof zero);
}

CTime32::CTime32(const CTime32& other) {
    uint32_t v = other.Value();
    memcpy(static_cast<void*>(this), &v, sizeof v);
}

CTime32::CTime32(const SYSTEMTIME& st) : CTime32() {
    Assign(st);
}

void CTime32::Assign(const SYSTEMTIME& st) {
    second = st.wSecond;
    minute = st.wMinute;
    hour = st.wHour;
    day = st.wDay;
    month = st.wMonth;
    year = static_cast<uint32_t>(st.wYear - 2000);
}

void CTime32::DecMinute() {
    if (minute != 0) {
        minute = minute - 1;
        return;
    }
    DecHour();
    minute = 59;
}

void CTime32::DecHour() {
    if (hour != 0) {
        hour = hour - 1;
        return;
    }
    PrevDay();
    hour = 23;
}

void CTime32::PrevDay() {
    if (day > 1) {
        day = day - 1;
        return;
    }
    if (month == 1) {
        month = 12;
        day = 31;
        year = year - 1;
        return;
    }
    // Day 1 of month 0 or 13+ has no previous month to step into; it stays as it is.
    if (month < 2 || month > 12) return;
    month = month - 1;
    day = static_cast<uint32_t>(DaysInMonth(static_cast<int>(year) + 2000, static_cast<int>(month)));
}
