// The pass counter and the one conversion of formula values to integers.
#include "formula/eval_context.h"

#include <limits>

namespace {
int32_t evalSerial = 0;
uint64_t evalPass = 0;
}

int32_t NextEvalSerial()
{
    // Wraps from the largest value to 1, never to the 0 that a fresh state block may hold.
    evalSerial = evalSerial == std::numeric_limits<int32_t>::max() ? 1 : evalSerial + 1;
    return evalSerial;
}

uint64_t NextEvalPass()
{
    return ++evalPass;
}

void ResetEvalSerialForTest()
{
    evalSerial = 0;
}
