// Chart periods of the candlestick chart.
#include "charts/tech_period.h"

namespace {

constexpr BaseFile kMinute1{"min1", "m12"};
constexpr BaseFile kMinute5{"min5", "mi2"};
constexpr BaseFile kMinute60{"min60", "hr2"};
constexpr BaseFile kDayFile{"day", "da2"};

// Indexed by period code, so the order must follow the codes: code 8 gives Cycle1 and code 12
// Cycle5. Code 0 has no button.
const char* const kButtons[kPeriodCount] = {nullptr,  "Cycle6",  "Cycle7",  "Cycle12", "Cycle8",
                                            "Cycle9", "Cycle10", "Cycle11", "Cycle1",  "Cycle2",
                                            "Cycle3", "Cycle4",  "Cycle5",  "Cycle13", "Cycle14"};

struct LastReload {
    uint8_t market = 255;
    uint16_t index = 0xFFFF;
    bool any = false;
    uint32_t ticks = 0;
};
LastReload lastReload;

}  // namespace

BaseFile PeriodBaseFile(int code, int n) {
    switch (code) {
        case 3:
            // Takes the coarsest file whose bars divide n evenly: 120 uses the 60-minute file, 15
            // the 5-minute one, and 7, zero or a negative n the one-minute one.
            return n > 0 && n % 60 == 0 ? kMinute60 : n > 0 && n % 5 == 0 ? kMinute5 : kMinute1;
        case 4:
        case 5:
        case 6:
            return kMinute5;
        case 7:
        case 13:
        case 14:
            return kMinute60;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            return kDayFile;
        default:
            return kMinute1;
    }
}

const char* PeriodToolButton(int code) {
    return code >= 0 && code < kPeriodCount ? kButtons[code] : nullptr;
}

bool TakeForcedReload(const STKPTR& contract, uint32_t nowTicks) {
    // The unsigned difference stays right when the tick counter wraps. A refused call leaves ticks
    // alone, so the wait runs from the last reload taken. Only that one contract is remembered, so
    // a different contract is taken at once.
    if (lastReload.any && lastReload.market == contract.market && lastReload.index == contract.index &&
        nowTicks - lastReload.ticks < 2000)
        return false;
    lastReload.any = true;
    lastReload.market = contract.market;
    lastReload.index = contract.index;
    lastReload.ticks = nowTicks;
    return true;
}

void ResetForcedReload() {
    lastReload = LastReload{};
}
