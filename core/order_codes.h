// The broker library's character codes for an order's direction, offset, hedge and price type and a position's
// direction, as its records and calls carry them. The terminal, its local link rows and the paper broker speak them
// from this one table.
#pragma once

// An order's or a trade's direction.
constexpr char kDirectionBuy = '0';
constexpr char kDirectionSell = '1';
// A position's direction.
constexpr char kPositionLong = '2';
constexpr char kPositionShort = '3';

constexpr char kOffsetOpen = '0';
constexpr char kOffsetClose = '1';
constexpr char kOffsetForceClose = '2';
constexpr char kOffsetCloseToday = '3';
constexpr char kOffsetCloseYesterday = '4';
constexpr char kOffsetLocalForceClose = '5';
constexpr char kOffsetCloseTodayFirst = '6';
constexpr char kOffsetAssignedClose = '7';

constexpr char kHedgeSpeculation = '1';
constexpr char kHedgeArbitrage = '2';
constexpr char kHedgeHedging = '3';

constexpr char kPriceMarket = '1';
constexpr char kPriceLimit = '2';
constexpr char kPriceBest = '3';
