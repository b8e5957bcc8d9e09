// The info server's rankings: for each instrument asked (a listed request in the order listed, a whole market or
// one variety in instrument order) a record of its 4-byte id and the column's figures, drawn from the instrument's
// seeded day. The reply may be cut short on request, as a server does when its data run out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/quote_sim.h"

namespace quotesim {

constexpr uint8_t kRankingFrame = 101;

// One instrument's figures for the day, in its price scale: what every ranking record is made of.
struct RankingDay {
    int32_t prevClose = 0, open = 0, high = 0, low = 0, last = 0, bid = 0, ask = 0, average = 0;
    int32_t earlier = 0;  // the price a few minutes ago (the speed column's reference)
    int32_t openInterest = 0, prevOpenInterest = 0;
    double volume = 0, turnover = 0, currentVolume = 0, bidVolume = 0, askVolume = 0;
    double volumeBase = 0;  // the average volume the volume ratio compares with
    double historicalVolatility = 0, impliedVolatility = 0, moneyness = 0, delta = 0;
};
RankingDay RankingDayOf(const marketgen::SyntheticMarket& market, const marketgen::MarketDef& def, uint16_t index);
// The day as a server with a live feed reports it: the prices, volume and open interest the feed pushed; no deal
// (no prices, no volume) for an instrument it has not pushed yet. Without a live source, the seeded day.
RankingDay RankingDayOf(const marketgen::SyntheticMarket& market, const marketgen::MarketDef& def, uint16_t index,
                        const QuoteSim* live);

// Bytes of one record of the sort code after the 4-byte id; 0 for a code the server does not rank.
int RankingRecordBytes(uint8_t sortCode);
// The record of one instrument (id included); empty when the market or the instrument is unknown.
std::string RankingRecord(const marketgen::SyntheticMarket& market, uint8_t sortCode, uint16_t marketId, uint16_t index,
                          const QuoteSim* live = nullptr);
// The instruments a ranking request body covers, as (market id, instrument index) pairs.
std::vector<std::pair<uint16_t, uint16_t>> RankedInstruments(const marketgen::SyntheticMarket& market,
                                                             const std::string& request);
// The reply's data: the records of the instruments asked (code 17 after the two references of the stock
// markets), leaving the last recordsLeftOut of them out.
std::string RankingReplyData(const marketgen::SyntheticMarket& market, const std::string& request,
                             int recordsLeftOut = 0, const QuoteSim* live = nullptr);
// The frames of that reply: every packet begins with the sort code, since the client drops each packet's first
// byte.
std::vector<std::string> RankingReplyFrames(uint8_t sortCode, const std::string& data);

// Answers rankings on the info channel; with recordsLeftOut, every reply is that many records short.
void ServeRankings(QuoteSim& sim, int recordsLeftOut = 0);

// Replies spoiled on request, counted down as they go: the next `withheld` requests get no reply at all, the next
// `cutShort` replies lose their last byte, so their data is no whole number of records.
struct RankingFaults {
    std::atomic<int> withheld{0};
    std::atomic<int> cutShort{0};
};
// Answers rankings as above, spoiling replies while the faults (which must outlive the simulator's serving) ask.
void ServeRankings(QuoteSim& sim, RankingFaults* faults);

}  // namespace quotesim
