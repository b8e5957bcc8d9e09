// CTime64: an 8-byte time (second and a PackedDateTime) ordered as a 64-bit integer, used for file-date arithmetic;
// CTime48: its upper six bytes, the from and to times of a history-bar request.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"
#include "win32/wintypes.h"

class CTime64 {
  public:
    uint32_t subSecondLow : 16;   // every constructor writes 0
    uint32_t subSecondHigh : 10;  // every constructor writes 0
    uint32_t second : 6;
    PackedDateTime date;

    CTime64();
    CTime64(int year, int month, int day);
    CTime64(const SYSTEMTIME& st);

    void NextDay();

    uint64_t Value() const;
    bool operator==(const CTime64& o) const { return Value() == o.Value(); }
    bool operator!=(const CTime64& o) const { return Value() != o.Value(); }
    bool operator<(const CTime64& o) const { return Value() < o.Value(); }
    bool operator>(const CTime64& o) const { return Value() > o.Value(); }
    bool operator<=(const CTime64& o) const { return Value() <= o.Value(); }
    bool operator>=(const CTime64& o) const { return Value() >= o.Value(); }
};
static_assert(sizeof(CTime64) == 8);

#pragma pack(push, 1)
struct CTime48 {
    uint16_t secondWord;  // sub-second bits 0-9, second bits 10-15
    uint32_t packedDate;  // a PackedDateTime, little-endian

    CTime48();
    CTime48(PackedDateTime t);
    void Assign(PackedDateTime t);
    int Second() const { return secondWord >> 10; }
    PackedDateTime Date() const { return PackedDateTime::FromValue(packedDate); }
};
#pragma pack(pop)
static_assert(sizeof(CTime48) == 6);
