// The detail kind of an instrument from its variety's and its market's kinds.
#include "marketdata/detail_kind.h"

#include <gtest/gtest.h>

#include "tests/shared/table_fixture.h"

namespace {

// Each market lists its variety kinds, and an instrument picks one by position. The table shows
// that some variety kinds settle the answer alone (202 gives 7 and 102 gives 8), while kinds 1 and
// 3 leave it to the market's kind.
TEST(DetailKind, VarietyKindFirstThenMarketKind) {
    using vxtest::MarketSetup;
    auto market = [](int16_t id, uint8_t kind, const char* folder, std::vector<uint8_t> varietyKinds) {
        MarketSetup m;
        m.id = id;
        m.kind = kind;
        m.folder = folder;
        // Whatever varieties a fresh setup holds are dropped, so that a variety's position is its
        // place in varietyKinds.
        m.varieties.clear();
        for (uint8_t k : varietyKinds) m.varieties.push_back({k, "V", {{900, 1500}}});
        return m;
    };
    vxtest::MarketTree tree({market(1000, 6, "hk", {202, 1}), market(1001, 0, "sh", {100, 201, 3}),
                             market(1002, 2, "fx", {1}), market(1003, 3, "gi", {102, 204}), market(1004, 4, "ff", {1}),
                             market(1005, 1, "fu", {1})});
    // One instrument per variety, the instrument's position equal to its variety's.
    for (auto [folder, count] :
         std::vector<std::pair<const char*, int>>{{"hk", 2}, {"sh", 3}, {"fx", 1}, {"gi", 2}, {"ff", 1}, {"fu", 1}}) {
        std::vector<vxtest::InstrumentSetup> items;
        // The last field is the variety's position; the counts above must match the lengths of the
        // kind lists given to the tree.
        for (int v = 0; v < count; ++v) items.push_back({"C" + std::to_string(v), "N", static_cast<uint8_t>(v)});
        tree.NameTable(folder, items);
    }
    ASSERT_TRUE(tree.Init());
    struct Case {
        uint8_t market;
        uint16_t instrument;
        int kind;
    };
    // Market 0 has kind 6 and varieties {202, 1}: instrument 0 gets 7 from 202, instrument 1 gets
    // 4 from the market. An unknown market, 99, gives 0.
    for (Case c : std::vector<Case>{{0, 0, 7},
                                    {0, 1, 4},
                                    {1, 0, 0},
                                    {1, 1, 2},
                                    {1, 2, 1},
                                    {2, 0, 2},
                                    {3, 0, 8},
                                    {3, 1, 6},
                                    {4, 0, 5},
                                    {5, 0, 0},
                                    {1, 9, 1},  // no such instrument: no variety kind
                                    {99, 0, 0}})
        EXPECT_EQ(GetDetailKind(STKPTR(c.market, 0, c.instrument)), c.kind) << int(c.market) << "/" << c.instrument;
}

}  // namespace
