// DataLogUnit: one quote update of the latency log, with the exchange's time of the update and the local time of
// its arrival, as HHMMSSmmm numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/wintypes.h"

// Wire sizes of the real-time quote records the latency log reads.
constexpr size_t kQuoteUpdate5Size = 87;
constexpr size_t kQuoteUpdate6Size = 151;

struct QuoteUpdate5 {
    const uint8_t* bytes;  // a whole record of kQuoteUpdate5Size bytes
};
struct QuoteUpdate6 {
    const uint8_t* bytes;  // a whole record of kQuoteUpdate6Size bytes
};

class DataLogUnit {
  public:
    DataLogUnit(const SYSTEMTIME& local, QuoteUpdate5 record);
    DataLogUnit(const SYSTEMTIME& local, QuoteUpdate6 record);
    ~DataLogUnit() = default;

    // "%02u, %02u, %02u, %03u, %04u, %04d, %02u, %02u, %02u, %03u\r\n": the local time, the two figures, then the
    // exchange time.
    std::string CsvLine() const;

    uint32_t exchangeTime;
    uint32_t localTime;
    uint32_t firstFigure;
    int32_t secondFigure;

  private:
    void Fill(const SYSTEMTIME& local, const uint8_t* record, size_t timeOffset);
};
