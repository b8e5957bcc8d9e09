// The pass counter, the context of a pass, and the one conversion of formula values to integers.
#include "formula/eval_context.h"

#include <cstring>
#include <limits>

namespace {
int32_t evalSerial = 0;
uint64_t evalPass = 0;
}  // namespace

int32_t NextEvalSerial() {
    // Wraps from the largest value to 1, never to the 0 that a fresh state block may hold.
    evalSerial = evalSerial == std::numeric_limits<int32_t>::max() ? 1 : evalSerial + 1;
    return evalSerial;
}

uint64_t NextEvalPass() {
    return ++evalPass;
}

void ResetEvalSerialForTest() {
    evalSerial = 0;
}

IndexEvalContext MakeEvalContext(CVxIndex* index, const char* code, uint8_t periodKind, int32_t periodParam,
                                 NAMEITEM* contract, BarRecord* bars, uint32_t first, uint32_t count,
                                 uint32_t priceScale) {
    IndexEvalContext context;
    context.periodKind = periodKind;
    context.periodParam = periodParam;
    if (code) std::memcpy(context.code, code, strnlen(code, sizeof context.code));
    context.contract = contract;
    context.bars = bars;
    context.barCount = first + count;
    context.current = first;
    context.priceScale = priceScale;
    context.index = index;
    return context;
}
