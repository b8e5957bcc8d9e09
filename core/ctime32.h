// CTime32: the 32-bit time stamp of orders and triggers (second to year, the year counted from 2000 in 6 bits).
#pragma once

#include <cstdint>
#include <cstring>

#include "win32/wintypes.h"

class CTime32 {
  public:
    uint32_t second : 6;
    uint32_t minute : 6;
    uint32_t hour : 5;
    uint32_t day : 5;
    uint32_t month : 4;
    uint32_t year : 6;  // year minus 2000

    CTime32();
    CTime32(const CTime32& other);
    CTime32(const SYSTEMTIME& st);
    CTime32& operator=(const CTime32& other) = default;

    void Assign(const SYSTEMTIME& st);
    void DecMinute();
    void DecHour();
    void PrevDay();

    uint32_t Value() const {
        uint32_t v;
        memcpy(&v, this, sizeof v);
        return v;
    }
};
static_assert(sizeof(CTime32) == 4);
