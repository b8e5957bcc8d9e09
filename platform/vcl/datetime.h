// TDateTime: a date and time as days since 30 December 1899 with the time of day as the fraction, and the
// SysUtils calls that build and take it apart in local time.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

class TDateTime {
  public:
    TDateTime() = default;
    TDateTime(double value) : value_(value) {}  // NOLINT: the VCL converts freely
    operator double() const { return value_; }
    TDateTime& operator+=(double days) {
        value_ += days;
        return *this;
    }
    TDateTime& operator-=(double days) {
        value_ -= days;
        return *this;
    }
    double Val() const { return value_; }

  private:
    double value_ = 0;
};

// False (and value 0) for a date or time that does not exist.
bool TryEncodeDate(WORD year, WORD month, WORD day, TDateTime& value);
bool TryEncodeTime(WORD hour, WORD minute, WORD second, WORD msec, TDateTime& value);
TDateTime EncodeDate(WORD year, WORD month, WORD day);
TDateTime EncodeTime(WORD hour, WORD minute, WORD second, WORD msec);
void DecodeDate(TDateTime value, WORD& year, WORD& month, WORD& day);
void DecodeTime(TDateTime value, WORD& hour, WORD& minute, WORD& second, WORD& msec);
int DaysInAMonth(WORD year, WORD month);
// The local clock (GetLocalTime): today at midnight, the time of day, both.
TDateTime Date();
TDateTime Time();
TDateTime Now();
