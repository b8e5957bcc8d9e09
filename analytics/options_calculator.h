// The option calculator (calculator type 1): the door through which the screens read the option index, the
// figures that depend on current prices (intrinsic and time value, leverage, premium rate, moneyness), the short
// label of an option, and the rules that find an option's underlying from its trading code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/common_calculator.h"
#include "core/packed_date_time.h"
#include "marketdata/stkptr.h"

class OptionsCalculator : public CommonCalculator {
  public:
    OptionsCalculator() = default;
    ~OptionsCalculator() override = default;

    // Index lookups, as the option index answers them.
    std::vector<std::string> GetProductsOfKind(int32_t kind) const;
    std::vector<std::string> GetProducts() const;
    std::vector<std::string> GetSeriesOfProduct(const std::string& product) const;
    std::vector<STKPTR> GetOptionsOfSeries(const std::string& product, const std::string& seriesLabel) const;
    NAMEITEM* GetSeriesUnderlying(const std::string& product, const std::string& seriesLabel) const;
    std::string GetSeriesOfOption(const STKPTR& option) const;
    std::vector<STKPTR> GetOptionsOfUnderlying(const STKPTR& underlying) const;
    NAMEITEM* GetUnderlyingNameItem(const STKPTR& option) const;
    bool IsOption(const STKPTR& contract) const;
    bool IsUnderlying(const STKPTR& contract) const;

    // Record fields; 0 or false without a record.
    int32_t GetCallPut(const STKPTR& option) const;
    int32_t GetStrikePrice(const STKPTR& option) const;
    uint8_t HasServerExpiry(const STKPTR& option) const;
    bool GetExpiryDate(const STKPTR& option, PackedDateTime& out) const;
    bool GetExerciseStartDate(const STKPTR& option, PackedDateTime& out) const;
    bool GetExerciseEndDate(const STKPTR& option, PackedDateTime& out) const;
    bool GetExerciseStyle(const STKPTR& option, int32_t& out) const;
    bool GetExerciseRatio(const STKPTR& option, int32_t& out) const;
    bool GetHistoricalVolatility(const STKPTR& option, double& out) const;
    bool GetImpliedVolatility(const STKPTR& option, double& out) const;
    bool GetDelta(const STKPTR& option, double& out) const;
    bool GetGamma(const STKPTR& option, double& out) const;
    bool GetRho(const STKPTR& option, double& out) const;
    bool GetTheta(const STKPTR& option, double& out) const;
    bool GetVega(const STKPTR& option, double& out) const;

    // Figures from current prices; false (out untouched) when unavailable.
    bool GetSignedIntrinsicValue(const STKPTR& option, double& out) const;
    bool GetIntrinsicValue(const STKPTR& option, double& out) const;
    bool GetTimeValue(const STKPTR& option, double& out) const;
    bool GetLeverage(const STKPTR& option, double& out) const;
    bool GetRealLeverage(const STKPTR& option, double& out) const;
    bool GetPremiumRate(const STKPTR& option, double& out) const;
    bool GetMoneyness(const STKPTR& option, int32_t& out) const;
    bool GetSeriesExpiryDate(const std::string& product, const std::string& seriesLabel, PackedDateTime& out) const;
    // "C3300", "P2800", or the month and side of an index option ("05C3300"); empty when there is nothing to say.
    std::string FormatShortCode(const STKPTR& option) const;
    // Whether some variety of the market with that id is a futures or index option.
    bool MarketHasOptions(int16_t marketId) const;

    // Code forms of the exchanges: the parts [underlying code, side, strike text], or empty.
    std::vector<std::string> SplitSideFirstCode(const STKPTR& option) const;
    std::vector<std::string> SplitDashedCode(const STKPTR& option) const;
    std::vector<std::string> SplitSideInfixCode(const STKPTR& option) const;
    // Every "-"-part of an index option's code, or empty.
    std::vector<std::string> SplitIndexOptionCode(const STKPTR& option) const;
    NAMEITEM* FindUnderlyingSideFirst(const STKPTR& option) const;
    NAMEITEM* FindUnderlyingDashed(const STKPTR& option) const;
    NAMEITEM* FindUnderlyingSideInfix(const STKPTR& option) const;
    NAMEITEM* FindIndexOptionUnderlying(const STKPTR& option) const;

  private:
    bool UnderlyingPrice(const STKPTR& option, double& price) const;
};

// While one lives on a thread, the code forms remember the mapping of each trading code in each market, so a
// rebuild of the option index maps an underlying's code once rather than once per option and rule (every mapping
// reads the code-mapping settings and scans the market).
class TradeCodeMemo {
  public:
    TradeCodeMemo();
    ~TradeCodeMemo();
    TradeCodeMemo(const TradeCodeMemo&) = delete;
    TradeCodeMemo& operator=(const TradeCodeMemo&) = delete;

    // MapTradeCode, answered from the thread's memo when one lives.
    static NAMEITEM* Map(const std::string& tradeCode, int market);

  private:
    struct Entries;
    Entries* entries_;
    TradeCodeMemo* previous_;
};

// Makes the calculator registry hand out this calculator for type 1; run at start-up, before the first request.
void RegisterOptionsCalculator();
// The registered option calculator (registering it when that was not done yet); null when it cannot be made.
OptionsCalculator* GetOptionsCalculator();
