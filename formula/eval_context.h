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
};

// The program-wide pass counter: every pass takes the next value, so two passes never share one.
// Evaluation runs on the main thread only; the counter and the state lists have no lock.
int32_t NextEvalSerial();
// Test hook: puts the counter back to its start.
void ResetEvalSerialForTest();

// Every formula value that becomes an integer goes through here: truncation toward zero, NaN gives 0 and values
// beyond the 32-bit range stop at its ends (a plain cast is undefined for them).
inline int32_t FormulaToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
