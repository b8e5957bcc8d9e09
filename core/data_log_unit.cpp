// Latency records from the real-time quote updates.
#include "core/data_log_unit.h"

#include <cstdio>
#include <cstring>

#include "core/field_at.h"

// Turns a raw quote record and its local arrival time into four numbers and prints them as one CSV
// line. Both constructors go through Fill and differ only in where the exchange time lies, byte 79
// or byte 111; CsvLine splits the packed times again by division and remainder.
DataLogUnit::DataLogUnit(const SYSTEMTIME& local, QuoteUpdate5 record) {
    Fill(local, record.bytes, 79);
}

DataLogUnit::DataLogUnit(const SYSTEMTIME& local, QuoteUpdate6 record) {
    Fill(local, record.bytes, 111);
}

void DataLogUnit::Fill(const SYSTEMTIME& local, const uint8_t* record, size_t timeOffset) {
    // Words of 93015 and 250 give 93015250, which CsvLine prints as 09, 30, 15, 250.
    exchangeTime = FieldAt<uint32_t>(record + timeOffset) * 1000 + FieldAt<uint32_t>(record + timeOffset + 4);
    localTime = local.wHour * 10000000u + local.wMinute * 100000u + local.wSecond * 1000u + local.wMilliseconds;
    firstFigure = FieldAt<uint32_t>(record + 71);
    secondFigure = static_cast<int32_t>(FieldAt<uint32_t>(record + 75));
}

std::string DataLogUnit::CsvLine() const {
    char line[128];
    snprintf(line, sizeof line, "%02u, %02u, %02u, %03u, %04u, %04d, %02u, %02u, %02u, %03u\r\n", localTime / 10000000,
             localTime % 10000000 / 100000, localTime % 100000 / 1000, localTime % 1000, firstFigure, secondFigure,
             exchangeTime / 10000000, exchangeTime % 10000000 / 100000, exchangeTime % 100000 / 1000,
             exchangeTime % 1000);
    return line;
}
