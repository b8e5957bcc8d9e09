// Built-in functions that read the contract rather than its bars: its code and market, the data kind of the
// series, bond figures of bonds and treasury futures, and the last trading day, today's and at a past bar.
#include <cstdio>
#include <cstring>

#include "core/packed_date_time.h"
#include "formula/builtin_args.h"
#include "formula/builtin_procs.h"
#include "marketdata/base_price.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/contract_expiry.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/systime.h"

namespace {

// Treasury futures are the varieties of this kind.
constexpr uint8_t kTreasuryFutureKind = 'f';

bool IsTreasuryFuture(const NAMEITEM* contract) {
    const TMarketData* market = ContractMarket(contract);
    return market && market->GetVariety(contract)->kind == kTreasuryFutureKind;
}

// The contract's bond record, when it has one (a record with an empty code holds no bond).
const BondInfoRecord* BondOf(const NAMEITEM* contract) {
    const TMarketData* market = ContractMarket(contract);
    if (!market || !market->bondInfo || contract->ownIndex >= market->instrumentCount) return nullptr;
    const BondInfoRecord* bond = &market->bondInfo[contract->ownIndex];
    return bond->code[0] ? bond : nullptr;
}

double OwnScale(const NAMEITEM* contract) {
    return contract->divisor ? contract->divisor : 1000.0;
}

// The contract a text names: the context's own for an empty text, else the code looked up in the market at
// position 0 first and then in every other market. Null for no text or a code found nowhere.
const NAMEITEM* NamedContract(IndexEvalContext* context, CVxIndexFunctionParam* arg) {
    char text[8];
    if (!ArgText(arg, text)) return nullptr;
    if (!text[0]) return context->contract;
    int market = 0;
    return FindInstrumentPreferMarket(text, market, true);
}

// The contract's extra (trading-system) code; false in a market without them.
bool ExtraCode(const NAMEITEM* contract, char (&code)[22], TMarketData*& market) {
    market = ContractMarket(contract);
    if (!market || !market->extraCodes || contract->ownIndex >= market->instrumentCount) return false;
    std::memcpy(code, market->extraCodes[contract->ownIndex], 21);
    code[21] = 0;
    return true;
}

double Ymd(PackedDateTime t) {
    return t.year * 10000.0 + t.month * 100 + t.day;
}

PackedDateTime Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return PackedDateTime::Make(now.wYear, now.wMonth, now.wDay);
}

PackedDateTime DateOnly(PackedDateTime t) {
    return PackedDateTime::Make(t.year, t.month, t.day);
}

// Today's expiry of the contract: false when it has no extra code to read the contract month from.
bool CurrentExpiry(const NAMEITEM* contract, PackedDateTime& expiry) {
    char code[22];
    TMarketData* market;
    if (!ExtraCode(contract, code, market)) return false;
    GetContractExpiryDate(expiry, static_cast<uint16_t>(market->marketId), code, false);
    return true;
}

float FloatAt(const BondValueRecord& record, size_t offset) {
    float value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof value);
    return value;
}

int32_t IntAt(const BondValueRecord& record, size_t offset) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof value);
    return value;
}

double BondInfoValue(IndexEvalContext* context, const NAMEITEM* contract, int32_t i) {
    const BondInfoRecord* bond = BondOf(contract);
    if (!bond) return 0;
    // The price is always the current bar of the series being computed, also for another named contract.
    const BarRecord* bar = CurrentBar(context);
    const double base = bar ? GetBarBasePrice(*bar, contract) / OwnScale(contract) : 0;
    switch (i) {
        case 2:
            return bond->issueDate;
        case 3:
            return bond->valueDate;
        case 4:
            return bond->maturityDate;
        case 5:
            return bond->term;
        case 6:
            return bond->issuePrice;
        case 7:
            return bond->faceValue;
        case 8:
            return bond->couponRate;
        case 9:
            return bond->daysToMaturity;
        case 10:
            return bond->paymentKind;
        case 11:
            return bond->couponsPerYear;
        case 20:
            return base + bond->accruedInterest;
        case 21:
            return base;
        case 22:
            return TreasuryFutureYield(*bond, base) * 100;
        case 23:
        case 24: {
            double duration = 0;
            double convexity = 0;
            BondDurationConvexity(*bond, base, IsTreasuryFuture(contract), duration, convexity);
            return i == 23 ? duration : convexity;
        }
        case 25:
            return bond->parPrice;
        default:
            break;
    }
    const TMarketData* market = ContractMarket(contract);
    if (!market->bondValues) return 0;
    const BondValueRecord& values = market->bondValues[contract->ownIndex];
    if (i >= 33 && i <= 35) return FloatAt(values, 31 + 4 * static_cast<size_t>(i - 33));
    if (i >= 40 && i <= 43) return IntAt(values, 43 + 4 * static_cast<size_t>(i - 40)) * 0.000001;
    return 0;
}

// The last trading day of the contract month the code names, as it stood at a past bar: continuous contracts
// carry only the month, and the year is the bar's, or the next once the bar is past that month's last day.
bool HistoricalExpiryDate(const NAMEITEM* contract, PackedDateTime barTime, PackedDateTime& expiry) {
    char code[22];
    TMarketData* market;
    if (!ExtraCode(contract, code, market)) return false;
    const uint16_t marketId = static_cast<uint16_t>(market->marketId);
    PackedDateTime own;
    GetContractExpiryDate(own, marketId, code, false);
    const uint32_t lastDay = own.day;
    const size_t length = std::strlen(code);
    if (length < 4) return false;
    const char m1 = code[length - 2];
    const char m2 = code[length - 1];
    if (m1 < '0' || m1 > '9' || m2 < '0' || m2 > '9') return false;
    const uint32_t month = (m1 - '0') * 10u + (m2 - '0');
    size_t digit = 0;
    while (digit < 3 && !(code[digit] >= '0' && code[digit] <= '9')) ++digit;
    if (digit != 1 && digit != 2) return false;
    uint32_t year = barTime.year;
    if (year < 2000) return false;
    if (barTime.month > month || (barTime.month == month && barTime.day > lastDay)) ++year;
    char built[16];
    std::snprintf(built, sizeof built, "%.*s%02u%c%c", static_cast<int>(digit), code, (year - 2000) % 100, m1, m2);
    GetContractExpiryDate(expiry, marketId, built, false);
    return expiry.Value() != 0;
}

}  // namespace

TMarketData* ContractMarket(const NAMEITEM* contract) {
    if (!contract || contract->market >= MarketCount) return nullptr;
    return GetMarket(contract->market);
}

// The text matches a code that starts with it, exactly, and goes on with nothing or a digit: 'CU' is CU and
// CU1009, not CUX1.
double ProcISCONTRACT(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    char text[8];
    if (!ArgText(args, text)) return 0;
    const size_t n = std::strlen(text);
    if (std::strncmp(context->code, text, n) != 0) return 0;
    const char next = context->code[n];
    return next == 0 || (next >= '0' && next <= '9');
}

double ProcSTKTYPE(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const NAMEITEM* contract = context->contract;
    if (!contract) return 0;
    switch (contract->market) {
        case 0:
        case 1:
            return contract->variety == 0 ? 0 : 1;
        case 3:
            return 7;
        case 4:
            return 6;
        default:
            return 5;
    }
}

double ProcDATAPERIOD(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const int32_t p = context->periodParam;
    switch (context->periodKind) {
        case 6:
            switch (p) {
                case 1:
                    return 1;
                case 5:
                    return 2;
                case 15:
                    return 3;
                case 30:
                    return 4;
                case 60:
                    return 5;
                default:
                    return 11;
            }
        case 7:
            return p == 1 ? 6 : 10;
        case 8:
            return 7;
        case 9:
            return 8;
        case 10:
            return 10;
        case 11:
            return 9;
        case 5:
            switch (p) {
                case 1:
                    return 13;
                case 5:
                    return 14;
                case 15:
                    return 15;
                case 30:
                    return 16;
                default:
                    return 17;
            }
        case 3:
            return 12;
        case 1:
            return 0;
        default:
            return 50;
    }
}

double ProcBONDYIELD(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const NAMEITEM* contract = context->contract;
    const BarRecord* bar = CurrentBar(context);
    if (!contract || !bar) return 0;
    const double price = bar->close / OwnScale(contract);
    const BondInfoRecord* bond = BondOf(contract);
    // A treasury future's yield is its notional bond's, whatever its own record holds.
    if (IsTreasuryFuture(contract)) {
        static const BondInfoRecord kNoBond{};
        return TreasuryFutureYield(bond ? *bond : kNoBond, price) * 100;
    }
    return bond ? BondYieldToMaturity(*bond, price) * 100 : 0;
}

double ProcBONDSINFO(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const int32_t i = FormulaToInt(ArgValue(context, args));
    return context->contract ? BondInfoValue(context, context->contract, i) : 0;
}

double ProcBONDSINFO2(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const int32_t i = FormulaToInt(ArgValue(context, NthArg(args, 1)));
    const NAMEITEM* contract = NamedContract(context, args);
    return contract ? BondInfoValue(context, contract, i) : 0;
}

double ProcDAYSTOEXPIRED(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const NAMEITEM* contract = NamedContract(context, args);
    if (!contract) return 0;
    if (const BondInfoRecord* bond = BondOf(contract); bond && !IsTreasuryFuture(contract)) return bond->daysToMaturity;
    PackedDateTime expiry;
    // A code without a readable contract month has no last trading day to count to.
    if (!CurrentExpiry(contract, expiry) || expiry.Value() == 0) return 0;
    // The last trading day itself counts.
    return DaysBetween(Today(), expiry) + 1;
}

double ProcEXPIREDATE(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const NAMEITEM* contract = NamedContract(context, args);
    if (!contract) return 0;
    if (const BondInfoRecord* bond = BondOf(contract); bond && !IsTreasuryFuture(contract)) return bond->maturityDate;
    PackedDateTime expiry;
    if (!CurrentExpiry(contract, expiry) || expiry.Value() == 0) return 0;
    return Ymd(expiry);
}

double ProcHISEXPDATE(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const BarRecord* bar = CurrentBar(context);
    PackedDateTime expiry;
    if (!context->contract || !bar ||
        !HistoricalExpiryDate(context->contract, PackedDateTime::FromValue(bar->time), expiry))
        return 0;
    return Ymd(expiry);
}

double ProcHISEXPDAYS(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const BarRecord* bar = CurrentBar(context);
    PackedDateTime expiry;
    if (!context->contract || !bar) return 0;
    const PackedDateTime barTime = PackedDateTime::FromValue(bar->time);
    if (!HistoricalExpiryDate(context->contract, barTime, expiry)) return 0;
    return DaysBetween(DateOnly(barTime), expiry) + 1;
}
