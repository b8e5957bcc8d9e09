// Construction, day step and ordering of CTime64; construction of CTime48.
#include "core/ctime64.h"

#include <cstring>

CTime64::CTime64() : subSecondLow(0), subSecondHigh(0), second(0), date(PackedDateTime::FromValue(0)) {}

CTime64::CTime64(int year, int month, int day)
    : subSecondLow(0), subSecondHigh(0), second(0), date(PackedDateTime::Make(year, month, day)) {}

CTime64::CTime64(const SYSTEMTIME& st)
    : subSecondLow(0),
      subSecondHigh(0),
      second(st.wSecond),
      date(PackedDateTime::Make(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute)) {}

void CTime64::NextDay() {
    // Only the exact last day rolls over: 28 February 2024 steps to the 29th, and the next call
    // gives 1 March. The time of day stays.
    if (static_cast<int>(date.day) == DaysInMonth(date.year, date.month)) {
        date.day = 1;
        if (date.month == 12) {
            date.month = 1;
            date.year = date.year + 1;
        } else {
            date.month = date.month + 1;
        }
    } else {
        date.day = date.day + 1;
    }
}

uint64_t CTime64::Value() const {
    uint32_t low;
    // The second fills the top six bits of this low word and the date the upper word, so
    // comparisons go by date first, then second.
    memcpy(&low, this, sizeof low);
    return (static_cast<uint64_t>(date.Value()) << 32) | low;
}

CTime48::CTime48() : secondWord(0), packedDate(0) {}

CTime48::CTime48(PackedDateTime t) : CTime48() {
    Assign(t);
}

void CTime48::Assign(PackedDateTime t) {
    // PackedDateTime carries no seconds, so Second() gives 0 after this.
    secondWord = 0;
    packedDate = t.Value();
}
