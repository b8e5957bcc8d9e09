// The diagnostic logs of the real-time quote handlers: the text log of the client's log code and the latency log of
// the test instrument, which the server stamps with its own time; the latter only under "/latency".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/data_log_unit.h"

class TRealDataClnt;

// Kind 5 and 6 measurements in arrival order; only grows until cleared. The GUI thread's, as are the switches.
extern std::vector<DataLogUnit> LatencyLog;

// Per quote record kind 1..6 (index kind - 1): -1 not yet known, 0 off, 1 on. Decided at the kind's first record of
// the test instrument and never read again.
extern int LatencySwitch[6];

// The text-log step and the latency step for one quote record of kind 1..6 whose instrument the client found in
// market marketIndex; body is the record after its header, length its bytes. The three settings are the client's
// [Log] "Code", "TestMarket" and "TestCode". A record shorter than its kind's layout is not read.
void LogQuoteRecord(const char* logCode, int16_t testMarket, const char* testCode, int kind, const uint8_t* body,
                    size_t length, int marketIndex);

// Whether a quote record of the market goes to either log: a text log is set (its code is matched in the record), or
// the market is the latency log's test market. Most records go to neither and are not read; the quote handler asks
// before it calls its logging hook.
inline bool QuoteLogsTake(const char* logCode, int16_t testMarket, int16_t marketId) {
    return (logCode && *logCode) || marketId == testMarket;
}

// The same for a whole record of the client's quote handler, with the client's settings; the handler's logging hook.
void LogRealtimeQuote(const TRealDataClnt& client, int kind, const char* body, const char* code, int marketIndex);

// Empties LatencyLog (its capacity stays).
void ClearLatencyLog();
// Writes LatencyLog as today's ".\LtYYYYMMDD.csv", replacing the file; the log is left as it is.
void WriteLatencyCsv();
