// The simulator's rankings: which instruments a request covers, the records of a column, and replies cut into
// packets that each begin with the sort code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/info_rankings.h"

namespace {

using namespace quotesim;

// Built on the first call and then shared by the tests, which only read it.
const marketgen::SyntheticMarket& Market() {
    static const marketgen::SyntheticMarket market(20260105, 20260105);
    return market;
}

// Appends the value's raw bytes in the machine's own order. The type sets the width, so callers
// name it for literals: a plain 2 would be written as a four-byte int instead of a two-byte field.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Builds the nine-byte form for a block: code, a four-byte 1, market and selector. The selector is
// a variety index, or 0xFFFF for the whole market.
std::string BlockRequest(uint8_t code, uint16_t marketId, uint16_t which) {
    std::string r(1, char(code));
    Put<uint32_t>(r, 1);
    Put(r, marketId);
    Put(r, which);
    return r;
}

TEST(SimulatedRankings, ARequestCoversItsListAMarketOrOneVariety) {
    const marketgen::MarketDef* sf = Market().FindMarket(2100);
    ASSERT_NE(sf, nullptr);
    // The list form has a four-byte 0 after the code, then the pair count and a zero field; with
    // two four-byte pairs it is 9 + 8 = 17 bytes.
    std::string listed(1, '\4');
    Put<uint32_t>(listed, 0);
    Put<uint16_t>(listed, 2);
    Put<uint16_t>(listed, 0);
    for (uint16_t index : {uint16_t(7), uint16_t(2)}) {
        Put<uint16_t>(listed, 2100);
        Put(listed, index);
    }
    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
    // The reply keeps the order asked for, 7 before 2, rather than sorting by index.
    EXPECT_EQ(RankedInstruments(Market(), listed), (Pairs{{2100, 7}, {2100, 2}}));
    EXPECT_EQ(RankedInstruments(Market(), BlockRequest(4, 2100, 0xFFFF)).size(), sf->instruments.size());
    for (const auto& [id, index] : RankedInstruments(Market(), BlockRequest(4, 2100, 1)))
        EXPECT_EQ(sf->instruments[index].variety, 1) << index;
    EXPECT_TRUE(RankedInstruments(Market(), BlockRequest(4, 9999, 0xFFFF)).empty());
    EXPECT_TRUE(RankedInstruments(Market(), listed.substr(0, 5)).empty()) << "a body too short for its head";
}

TEST(SimulatedRankings, RecordsHaveTheirColumnsSizeAndStrengthBeginsWithTheReferences) {
    for (int code = 0; code < 40; ++code) {
        const std::string r = RankingRecord(Market(), uint8_t(code), 2100, 3);
        const int bytes = RankingRecordBytes(uint8_t(code));
        // A column size of 0 marks a code without records; otherwise four bytes of market and
        // index precede the column's own.
        EXPECT_EQ(r.size(), bytes ? size_t(4 + bytes) : 0u) << code;
    }
    const std::string data = RankingReplyData(Market(), BlockRequest(17, 2100, 0xFFFF));
    uint16_t ids[2];
    memcpy(&ids[0], data.data(), 2);
    // Records of this code take 12 bytes, so the second begins at offset 12 and the two references
    // fill the first 24.
    memcpy(&ids[1], data.data() + 12, 2);
    EXPECT_EQ(ids[0], 1000);
    EXPECT_EQ(ids[1], 1001);
    EXPECT_EQ(data.size(), 24 + 12 * Market().FindMarket(2100)->instruments.size());
    // The last argument is how many records to leave out, here five of eight bytes each.
    EXPECT_EQ(RankingReplyData(Market(), BlockRequest(4, 2100, 0xFFFF), 5).size(),
              8 * (Market().FindMarket(2100)->instruments.size() - 5))
        << "a short reply leaves the last records out";
}

TEST(SimulatedRankings, EveryPacketBeginsWithTheSortCode) {
    std::string data(20000, '\0');
    // Stepping by 7 makes neighbouring bytes differ, so a byte dropped or repeated at a packet's
    // edge shows in the joined data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    const std::vector<std::string> frames = RankingReplyFrames(25, data);
    ASSERT_EQ(frames.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameFields f = ParseHeader(frames[i].data());
        EXPECT_EQ(f.type, kRankingFrame);
        EXPECT_EQ(f.packetCount, 3);
        EXPECT_EQ(f.packetIndex, i);
        const std::string body = frames[i].substr(kHeaderSize);
        // The limit includes the sort code, which leaves one byte less for data in each packet.
        ASSERT_LE(body.size(), kMaxBody);
        EXPECT_EQ(body[0], 25);
        // Drops the repeated code, so what is joined must equal the data alone.
        joined += body.substr(1);
    }
    EXPECT_EQ(joined, data);
    EXPECT_EQ(RankingReplyFrames(4, "").size(), 1u) << "an empty reply still ends the request";
}

}  // namespace
