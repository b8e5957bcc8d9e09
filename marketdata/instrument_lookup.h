// Instrument lookup by code across the market table, the extra (trading-system) codes of the futures markets, the
// mapping of a broker's contract code to its quote instrument under the configured matching rules, and the major
// stock index codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "marketdata/stkptr.h"

// The first entry of the market whose code equals code (letter case ignored); null when the market position is
// not below the count or nothing matches.
NAMEITEM* FindInstrument(const char* code, int market);
// Searches the markets from market upward; on a hit market becomes the hit's market.
NAMEITEM* FindInstrumentFrom(const char* code, int& market);
// Searches market, then, with searchOthers, every other market in position order; on a hit out and market take
// the hit's reference and market.
bool FindStkPtrByCode(const char* code, int& market, STKPTR& out, bool searchOthers);
NAMEITEM* FindInstrumentPreferMarket(const char* code, int& market, bool searchOthers);

// The instrument's 21-character trading code; null for a reference out of range or a market without extra codes.
const char* GetExtCode(const STKPTR& p);

// The quote entry of a trading-system contract code in one market, or null.
NAMEITEM* MapTradeCode(const char* tradeCode, int market);
// MapTradeCode over the markets (positions) in the order given, the first hit: the code's mapping is read once for
// all of them.
NAMEITEM* MapTradeCodeFirst(const char* tradeCode, const int* markets, size_t count);
// The first mapping found over the markets in position order.
NAMEITEM* MapTradeCodeAnyMarket(const char* tradeCode);
// Whether candidate matches code under any of the rules: 0 equal; 1 equal once the longer code drops the decade
// digit of its year-month; 2 equal once the longer keeps only the month of its year-month.
bool MatchCodeRules(const char* candidate, const char* code, const std::vector<int32_t>& rules);

bool IsMajorStockIndex(int market, const char* code);
