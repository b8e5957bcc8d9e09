// Latency records of quote updates and their CSV lines.
#include "core/data_log_unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks how a raw quote update and a local clock reading turn into two packed times, two figures
// and a CSV line. PutU32 places 32-bit values at byte offsets of a zeroed record, and Local builds
// the clock reading. The tests construct a DataLogUnit from both and compare its fields and text.
void PutU32(std::vector<uint8_t>& record, size_t offset, uint32_t v) {
    memcpy(&record[offset], &v, 4);
}

SYSTEMTIME Local(int h, int m, int s, int ms) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 12;
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(m);
    t.wSecond = static_cast<WORD>(s);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

TEST(DataLogUnit, Type5UpdateGivesExchangeAndLocalTimes) {
    std::vector<uint8_t> record(kQuoteUpdate5Size, 0);
    PutU32(record, 71, 3812);
    PutU32(record, 75, static_cast<uint32_t>(-7));
    PutU32(record, 79, 93015);
    PutU32(record, 83, 250);
    DataLogUnit unit(Local(9, 30, 16, 5), QuoteUpdate5{record.data()});
    // Time and milliseconds join as decimal digits: 93015 * 1000 + 250 gives 93015250.
    EXPECT_EQ(unit.exchangeTime, 93015250u);
    EXPECT_EQ(unit.localTime, 93016005u);
    EXPECT_EQ(unit.firstFigure, 3812u);
    EXPECT_EQ(unit.secondFigure, -7);
    // The figures are padded to four characters with the sign counted, so -7 prints as -007.
    EXPECT_EQ(unit.CsvLine(), "09, 30, 16, 005, 3812, -007, 09, 30, 15, 250\r\n");
}

TEST(DataLogUnit, Type6UpdateReadsItsTimeFurtherOn) {
    std::vector<uint8_t> record(kQuoteUpdate6Size, 0);
    PutU32(record, 71, 12);
    PutU32(record, 75, 34);
    PutU32(record, 79, 111111);  // a type-5 time slot, not read here
    PutU32(record, 111, 211500);
    PutU32(record, 115, 9);
    DataLogUnit unit(Local(21, 15, 0, 999), QuoteUpdate6{record.data()});
    // The time comes from offset 111 and the milliseconds from 115: 211500 * 1000 + 9.
    EXPECT_EQ(unit.exchangeTime, 211500009u);
    EXPECT_EQ(unit.CsvLine(), "21, 15, 00, 999, 0012, 0034, 21, 15, 00, 009\r\n");
}

}  // namespace
