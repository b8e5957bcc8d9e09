// The record every built-in function procedure receives: which series is computed and which bar is current.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

struct NAMEITEM;
struct BarRecord;
class CVxIndex;

struct IndexEvalContext {
    uint8_t periodKind = 0;
    int32_t periodParam = 0;
    char code[32] = {};
    NAMEITEM* contract = nullptr;
    BarRecord* bars = nullptr;
    uint32_t barCount = 0;
    uint32_t current = 0;
    uint32_t priceScale = 0;
    CVxIndex* index = nullptr;
    int32_t serial = 0;
    // A line's pass over its bars sets these: the pass, the line's pass before it, and the first bar the pass
    // computes (the bars below it are final, kept from before). Zero elsewhere, where nothing carries over.
    uint64_t pass = 0;
    uint64_t previousPass = 0;
    uint32_t settledBars = 0;
};

// The context of one pass over bars first .. first + count - 1 of a contract's series, at its first bar.
IndexEvalContext MakeEvalContext(CVxIndex* index, const char* code, uint8_t periodKind, int32_t periodParam,
                                 NAMEITEM* contract, BarRecord* bars, uint32_t first, uint32_t count,
                                 uint32_t priceScale);

// The program-wide pass counter: every pass takes the next value, so two passes never share one.
// Evaluation runs on the main thread only; the counter and the state lists have no lock.
int32_t NextEvalSerial();
// The program-wide count of line passes, never reset: a pass number is never given twice.
uint64_t NextEvalPass();
// Test hook: puts the counter back to its start.
void ResetEvalSerialForTest();

// Every formula value that becomes an integer goes through here: truncation toward zero, NaN gives 0 and values
// beyond the 32-bit range stop at its ends (a plain cast is undefined for them).
inline int32_t FormulaToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
