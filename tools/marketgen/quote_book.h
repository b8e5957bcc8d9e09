// The quote of an instrument at a second of the trading day: last price, five levels a side and the day's limits,
// the same for the same seed, instrument and second, so the broker stand-in fills at the prices a board shows.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "tools/marketgen/synthetic_market.h"

namespace marketgen {

struct BookSide {
    int32_t price = 0;  // in the instrument's price scale
    uint32_t volume = 0;
};

struct Book {
    int32_t last = 0, upper = 0, lower = 0;
    std::array<BookSide, 5> bids{}, asks{};
};

class QuoteBook {
  public:
    explicit QuoteBook(const SyntheticMarket& market) : market_(market) {}
    // second: seconds since midnight of the trading day; the walk takes one step a second from 09:00.
    Book At(uint16_t marketId, int instrument, int second);
    // The day's settlement price: the mean of the last price over every second of the day sessions (a night
    // session's seconds left out), on the nearest tick; 0 for an unknown instrument.
    int32_t Settlement(uint16_t marketId, int instrument) const;

  private:
    struct Walked {
        PriceWalk walk;
        int step;
    };
    const SyntheticMarket& market_;
    std::map<std::pair<uint16_t, int>, Walked> walks_;
};

}  // namespace marketgen
