// Account 8001 of a test tree's user folder for a fixture's lifetime, one position line and one condition order: the
// set-up the stop, dialog and shortcut tests share.
#pragma once

#include <cstdio>
#include <cstring>

#include "core/user_path.h"
#include "marketdata/stkptr.h"
#include "trading/condition_orders.h"
#include "trading/trade_records.h"
#include "trading/trader_api.h"

namespace tradetest {

// The user folder beside the program folder, the library naming account 8001 (and, when given, a trading date);
// what it replaced comes back with the object. Declare it before the trading area it serves.
class Account8001 {
  public:
    explicit Account8001(bool tradeDate = false) {
        snprintf(saved_, sizeof saved_, "%s", UserPath);
        snprintf(UserPath, sizeof UserPath, "%s", "..\\..\\VexaUser\\");
        TraderApi = {};
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        if (tradeDate)
            TraderApi.GetTradeDate = [](char* day) {
                strcpy(day, "20240312");
                return 0;
            };
    }
    ~Account8001() {
        snprintf(UserPath, sizeof UserPath, "%s", saved_);
        TraderApi = {};
    }
    Account8001(const Account8001&) = delete;
    Account8001& operator=(const Account8001&) = delete;

  private:
    char saved_[sizeof UserPath] = {};
};

// A position line, all else zero.
inline InvestorPosition_Lite PositionLine(const char* code, char direction, int volume, uint8_t kind = 0,
                                          char hedge = '1', uint32_t stkptr = kInvalidStkPtr) {
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    snprintf(p.code, sizeof p.code, "%s", code);
    p.direction = direction;
    p.hedgeFlag = hedge;
    p.positionKind = kind;
    p.volume = volume;
    p.stkptr = stkptr;
    return p;
}

// A condition order, all else zero: one lot at the counter price, hedge '1', triggered on the first tick that meets
// the trigger.
inline ConditionOrder ConditionLine(const char* code, char direction, char offset, int8_t triggerKind, double trigger,
                                    uint32_t stkptr = kInvalidStkPtr) {
    ConditionOrder o;
    memset(&o, 0, sizeof o);
    snprintf(o.code, sizeof o.code, "%s", code);
    o.direction = direction;
    o.offsetFlag = offset;
    o.hedgeFlag = '1';
    o.consecutive = 1;
    o.triggerKind = triggerKind;
    o.priceKind = 1;
    o.volume = 1;
    o.trigger = trigger;
    o.stkptr = stkptr;
    return o;
}

}  // namespace tradetest
