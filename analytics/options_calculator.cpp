// The option calculator: index lookups, record fields and the figures from current prices.
#include "analytics/options_calculator.h"

#include <cstdio>
#include <new>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "core/calc_center.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

// Answers questions about options from the option index and from current prices. Index lookups
// pass straight through to the option center of the registry, while record fields go through
// Record, which looks the option up anew on each call. The price figures build on one another: the
// underlying's price and the strike give the signed intrinsic value, from which intrinsic value,
// time value and moneyness follow. Leverage and premium rate combine prices with the record's
// exercise ratio. Option and underlying each have their own price divisor, so prices are converted
// before they are combined.
OptionsDataCenter* Index() {
    return static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
}

const OptionsData* Record(const STKPTR& option) {
    OptionsDataCenter* index = Index();
    return index ? index->FindOptionsData(option) : nullptr;
}

// Name tables store prices as integers over a divisor; a divisor of 0 reads as 1000, as everywhere else.
uint32_t DivisorOf(const NAMEITEM* item) {
    return item->divisor ? item->divisor : 1000u;
}

CommonCalculator* MakeOptionsCalculator() {
    // A failed allocation gives null here instead of throwing.
    return new (std::nothrow) OptionsCalculator;
}

// Reads one field of the option's record, picked by the function passed in. The output is written
// only after a record was found, so the caller's value survives a miss.
template <typename T, typename Field>
bool ReadField(const STKPTR& option, T& out, Field field) {
    const OptionsData* record = Record(option);
    if (!record) return false;
    out = field(*record);
    return true;
}

}  // namespace

void RegisterOptionsCalculator() {
    CalcCenter::SetFactory(kOptionsCalculator, MakeOptionsCalculator);
}

OptionsCalculator* GetOptionsCalculator() {
    RegisterOptionsCalculator();
    // The cast yields null both when the registry returns nothing and when it returns a calculator
    // of another class.
    return dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
}

std::vector<std::string> OptionsCalculator::GetProductsOfKind(int32_t kind) const {
    return Index()->GetProductsOfKind(kind);
}

std::vector<std::string> OptionsCalculator::GetProducts() const {
    return Index()->GetProducts();
}

std::vector<std::string> OptionsCalculator::GetSeriesOfProduct(const std::string& product) const {
    return Index()->GetSeriesOfProduct(product);
}

std::vector<STKPTR> OptionsCalculator::GetOptionsOfSeries(const std::string& product,
                                                          const std::string& seriesLabel) const {
    return Index()->GetOptionsOfSeries(product, seriesLabel);
}

NAMEITEM* OptionsCalculator::GetSeriesUnderlying(const std::string& product, const std::string& seriesLabel) const {
    return Index()->GetSeriesUnderlying(product, seriesLabel);
}

std::string OptionsCalculator::GetSeriesOfOption(const STKPTR& option) const {
    return Index()->GetSeriesOfOption(option);
}

std::vector<STKPTR> OptionsCalculator::GetOptionsOfUnderlying(const STKPTR& underlying) const {
    return Index()->GetOptionsOfUnderlying(underlying);
}

NAMEITEM* OptionsCalculator::GetUnderlyingNameItem(const STKPTR& option) const {
    return Index()->GetUnderlyingNameItem(option);
}

bool OptionsCalculator::IsOption(const STKPTR& contract) const {
    return Index()->IsOption(contract);
}

bool OptionsCalculator::IsUnderlying(const STKPTR& contract) const {
    return Index()->IsUnderlying(contract);
}

int32_t OptionsCalculator::GetCallPut(const STKPTR& option) const {
    const OptionsData* record = Record(option);
    // A call is negative and a put positive; 0 means an unknown side as well as a missing record.
    return record ? record->callPut : 0;
}

int32_t OptionsCalculator::GetStrikePrice(const STKPTR& option) const {
    const OptionsData* record = Record(option);
    return record ? record->strike : 0;
}

uint8_t OptionsCalculator::HasServerExpiry(const STKPTR& option) const {
    const OptionsData* record = Record(option);
    return record ? record->expiryPushed : 0;
}

bool OptionsCalculator::GetExpiryDate(const STKPTR& option, PackedDateTime& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.expiryDate; });
}

bool OptionsCalculator::GetExerciseStartDate(const STKPTR& option, PackedDateTime& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.exerciseStart; });
}

bool OptionsCalculator::GetExerciseEndDate(const STKPTR& option, PackedDateTime& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.exerciseEnd; });
}

bool OptionsCalculator::GetExerciseStyle(const STKPTR& option, int32_t& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.exerciseStyle; });
}

bool OptionsCalculator::GetExerciseRatio(const STKPTR& option, int32_t& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.exerciseRatio; });
}

bool OptionsCalculator::GetHistoricalVolatility(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.historicalVolatility; });
}

bool OptionsCalculator::GetImpliedVolatility(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.impliedVolatility; });
}

bool OptionsCalculator::GetDelta(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.delta; });
}

bool OptionsCalculator::GetGamma(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.gamma; });
}

bool OptionsCalculator::GetRho(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.rho; });
}

bool OptionsCalculator::GetTheta(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.theta; });
}

bool OptionsCalculator::GetVega(const STKPTR& option, double& out) const {
    return ReadField(option, out, [](const OptionsData& r) { return r.vega; });
}

// S: the underlying's last price in its own scale; a price of exactly 0 counts as missing.
bool OptionsCalculator::UnderlyingPrice(const STKPTR& option, double& price) const {
    const NAMEITEM* underlying = GetUnderlyingNameItem(option);
    if (!underlying) return false;
    int32_t last = GetLastPrice(underlying);
    if (last == 0) return false;
    // The conversion to double comes before the division and keeps the fraction: 2805500 over 1000
    // is 2805.5.
    price = static_cast<double>(last) / DivisorOf(underlying);
    return true;
}

bool OptionsCalculator::GetSignedIntrinsicValue(const STKPTR& option, double& out) const {
    double s;
    if (!UnderlyingPrice(option, s)) return false;
    int32_t strike = GetStrikePrice(option);
    // GetStrikePrice returns 0 without a record, so this test covers a missing record as well as a
    // missing strike.
    if (strike == 0) return false;
    const NAMEITEM* item = GetNameItem(option);
    if (!item) return false;
    // The strike is held in the option's own price scale, so it is divided by the option's divisor
    // and not by the underlying's.
    double k = static_cast<double>(strike) / DivisorOf(item);
    int32_t side = GetCallPut(option);
    if (side == 0) return false;
    // Positive means in the money for either side: with s = 2750 and k = 2700 a call gives 50 and
    // a put gives -50.
    out = side < 0 ? s - k : k - s;
    return true;
}

bool OptionsCalculator::GetIntrinsicValue(const STKPTR& option, double& out) const {
    double value;
    if (!GetSignedIntrinsicValue(option, value)) return false;
    out = value < 0 ? 0 : value;
    return true;
}

bool OptionsCalculator::GetTimeValue(const STKPTR& option, double& out) const {
    double intrinsic;
    if (!GetIntrinsicValue(option, intrinsic)) return false;
    const NAMEITEM* item = GetNameItem(option);
    if (!item) return false;
    int32_t last = GetLastPrice(item);
    if (last == 0) return false;
    // What the option costs beyond its intrinsic value: a price of 62.5 with an intrinsic value of
    // 50 leaves 12.5. An option trading below its intrinsic value would come out negative and is
    // reported as 0.
    double value = static_cast<double>(last) / DivisorOf(item) - intrinsic;
    out = value < 0 ? 0 : value;
    return true;
}

bool OptionsCalculator::GetLeverage(const STKPTR& option, double& out) const {
    double s;
    if (!UnderlyingPrice(option, s)) return false;
    const OptionsData* record = Record(option);
    // The ratio is a divisor further down, so a record with ratio 0 has no leverage.
    if (!record || record->exerciseRatio == 0) return false;
    const NAMEITEM* item = GetNameItem(option);
    if (!item) return false;
    int32_t last = GetLastPrice(item);
    if (last == 0) return false;
    double p = static_cast<double>(last) / DivisorOf(item);
    // The underlying's price over the option's price times the ratio: s = 2750, p = 50 and ratio 1
    // give 55, while ratio 10 gives 5.5.
    out = s / (p * record->exerciseRatio);
    return true;
}

bool OptionsCalculator::GetRealLeverage(const STKPTR& option, double& out) const {
    double leverage, delta;
    if (!GetLeverage(option, leverage) || !GetDelta(option, delta)) return false;
    // Leverage scaled by the record's delta: 55 with a delta of 0.5 gives 27.5. A delta of 0 is a
    // valid result of 0, not a failure.
    out = leverage * delta;
    return true;
}

bool OptionsCalculator::GetPremiumRate(const STKPTR& option, double& out) const {
    double s;
    if (!UnderlyingPrice(option, s)) return false;
    const OptionsData* record = Record(option);
    if (!record || record->strike == 0) return false;
    const NAMEITEM* item = GetNameItem(option);
    if (!item) return false;
    double k = static_cast<double>(record->strike) / DivisorOf(item);
    int32_t ratio = record->exerciseRatio;
    if (ratio == 0) return false;
    int32_t last = GetLastPrice(item);
    if (last == 0) return false;
    double p = static_cast<double>(last) / DivisorOf(item);
    // The percentage the underlying must move for the holder to break even, with the option price
    // divided by the ratio. For s = 2750, k = 2700 and ratio 1, a call at 77.5 breaks even at
    // 2777.5, which is 1 percent up; a put at 5 breaks even at 2695, which is 2 percent down.
    if (record->callPut < 0)
        out = ((k + p / ratio) / s - 1) * 100;
    else if (record->callPut > 0)
        out = (1 - (k - p / ratio) / s) * 100;
    else
        return false;
    return true;
}

bool OptionsCalculator::GetMoneyness(const STKPTR& option, int32_t& out) const {
    double value;
    if (!GetSignedIntrinsicValue(option, value)) return false;
    // 1 is in the money, 0 at the money and -1 out of it. The signed value is needed because the
    // clamped one is 0 for the last two alike.
    out = value > 0 ? 1 : value == 0 ? 0 : -1;
    return true;
}

bool OptionsCalculator::GetSeriesExpiryDate(const std::string& product, const std::string& seriesLabel,
                                            PackedDateTime& out) const {
    std::vector<STKPTR> options = GetOptionsOfSeries(product, seriesLabel);
    if (options.empty()) return false;
    // The first option serves when none has a server expiry. The pointer refers to an element of
    // the local vector, so the loop variable must stay a reference and the vector must not change
    // until the date is read.
    const STKPTR* chosen = &options.front();
    for (const STKPTR& option : options) {
        if (HasServerExpiry(option)) {
            chosen = &option;
            break;
        }
    }
    return GetExpiryDate(*chosen, out);
}

std::string OptionsCalculator::FormatShortCode(const STKPTR& option) const {
    const OptionsData* record = Record(option);
    const NAMEITEM* item = GetNameItem(option);
    // Without a known side there is no letter to print, so the label stays empty.
    if (!record || !item || record->callPut == 0) return std::string();
    // Integer division drops a fractional strike from the label: 2750500 over 1000 is shown as
    // 2750.
    unsigned k = static_cast<uint32_t>(record->strike) / DivisorOf(item);
    const char* side = record->callPut < 0 ? "C" : "P";
    char text[64];
    if (record->kind == kIndexOption) {
        std::string head = record->codeHead.Get();
        // Keeps the last two characters of the head, "05" from "IO1705"; a head of two characters
        // or fewer is used whole.
        std::string prefix = head.size() > 2 ? head.substr(head.size() - 2) : head;
        snprintf(text, sizeof text, "%s%s%d", prefix.c_str(), side, static_cast<int>(k));
    } else {
        snprintf(text, sizeof text, "%s%d", side, static_cast<int>(k));
    }
    return text;
}

bool OptionsCalculator::MarketHasOptions(int16_t marketId) const {
    const TMarketData* market = GetMarketByCode(marketId);
    if (!market) return false;
    // The stored count is capped at kMaxVarieties, so the loop never goes beyond that many entries
    // whatever the market states.
    int count = market->info.varietyCount < kMaxVarieties ? market->info.varietyCount : kMaxVarieties;
    for (int v = 0; v < count; ++v) {
        uint8_t kind = market->info.varieties[v].kind;
        if (kind == kFuturesOption || kind == kIndexOption) return true;
    }
    return false;
}
