#pragma once
// The broker's records the trading benchmarks feed the terminal: contracts named c0000, c0001, … on one exchange.
#include <cstdio>
#include <cstring>
#include <string>

#include "trading/trade_records.h"

namespace bench {

inline std::string ContractCode(int i) {
    char code[16];
    snprintf(code, sizeof code, "c%04d", i);
    return code;
}

// A tradable contract of multiple 10 and tick 1.
inline CVexaInstrumentField InstrumentField(int i, const char* exchange = "SHFE") {
    CVexaInstrumentField r;
    memset(&r, 0, sizeof r);
    snprintf(r.code, sizeof r.code, "%s", ContractCode(i).c_str());
    snprintf(r.exchangeId, sizeof r.exchangeId, "%s", exchange);
    r.contractMultiple = 10;
    r.priceTick = 1;
    r.tradable = 1;
    return r;
}

}  // namespace bench
