// The columns the info server ranks: the bytes of one reply record of each and how it becomes a row value.
#pragma once

#include <cstdint>

#include "views/quote_fields.h"

// How a ranking reply record of a column becomes a row value.
enum class RankingReading : uint8_t {
    Price,             // a price in the contract's units
    TaxedPrice,        // a price with the custom column's tax rate
    Whole,             // a whole number as sent
    Amount,            // an amount as sent
    Volume,            // hands from the volume unit
    OptionFigure,      // a figure of a contract with option data
    Change,            // price against its reference
    ChangePercent,     // per cent against the reference
    RelativeStrength,  // per cent against the market's index
    FastChange,        // per cent, also kept on the quote
    InterestChange,    // open interest change in futures markets
    Amplitude,         // the day's range against the reference
    VolumeRatio,       // volume against the average minute volume
    OrderRatio,        // bid against ask volume
    BondPrice,         // yield, dirty price and basis points of a bond or treasury future
    TreasuryFigure,    // net basis and carry yield of a treasury future
    OptionCalculation  // time value, leverages and premium from the options calculator
};

// Every column the info server ranks, with the bytes of its reply record (its 4-byte contract id included).
struct RankingColumn {
    QuoteColumnId id;
    uint8_t recordSize;
    RankingReading reading;
};
// The column's entry; null for a column the server does not rank.
const RankingColumn* FindRankingColumn(int column);
// Bytes of one reply record of the column, its 4-byte contract id included; 0 for a column the server does not rank.
int RankingRecordSize(int column);
