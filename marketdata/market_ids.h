// The market ids (a market definition's marketId) that rules of their own single out, and the position the
// lookup by id gives for an id with no market.
#pragma once

#include <cstdint>

constexpr int16_t kMarketIdShanghaiStocks = 1000;  // the home of the "000300" index
constexpr int16_t kMarketIdShenzhenStocks = 1001;
// The pair whose trading codes drop the decade digit of the year by default.
constexpr int16_t kMarketIdShortYearCodes = 2200;
constexpr int16_t kMarketIdShortYearCodesPair = 2201;
constexpr int16_t kMarketIdFinancialFutures = 2300;  // index and treasury futures
// Read with 2300 by the index-futures rules (21004) and the settlement price's decimals (2310 and 21004).
constexpr int16_t kMarketIdFinancialFuturesSecond = 2310;
constexpr int16_t kMarketIdIndexFuturesSecond = 21004;

// What FindMarketByCode gives for an id with no market.
constexpr uint8_t kNoMarket = 255;
