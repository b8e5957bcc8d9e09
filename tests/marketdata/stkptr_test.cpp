// Instrument references against a loaded market table.
#include "marketdata/stkptr.h"

#include <gtest/gtest.h>

#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Varieties alternate with the index, so even entries belong to variety 0 and odd ones to variety
// 1. The tests can tell a looked-up variety from the one they pass in.
std::vector<InstrumentSetup> Instruments(int n) {
    std::vector<InstrumentSetup> items;
    for (int i = 0; i < n; ++i) items.push_back({"C" + std::to_string(i), "N", static_cast<uint8_t>(i % 2)});
    return items;
}

class References : public ::testing::Test {
  protected:
    // Market 3 gets the requested number of instruments and market 1 gets three; markets 0 and 2
    // have no name table and serve as the empty case.
    void Build(int count) {
        std::vector<MarketSetup> setups(4);
        for (int i = 0; i < 4; ++i) {
            setups[i].id = static_cast<int16_t>(2000 + i);
            setups[i].folder = "m" + std::to_string(i);
            setups[i].varieties = {{100, "A", {{900, 1500}}}, {100, "B", {{900, 1500}}}};
        }
        // The old tree must be gone before the new one is made. Assignment alone would build the
        // new tree first and run the old destructor after it, on market data that both share.
        tree.reset();
        tree = std::make_unique<MarketTree>(setups);
        tree->NameTable("m3", Instruments(count));
        tree->NameTable("m1", Instruments(3));
        ASSERT_TRUE(tree->Init());
    }
    std::unique_ptr<MarketTree> tree;
};

// The variety argument 7 is ignored and the entry's own variety is used. Where the table has no
// such entry, the variety becomes 255, which marks the reference as invalid.
TEST_F(References, VarietyComesFromTheTableNotFromTheSource) {
    Build(10);
    EXPECT_EQ(+STKPTR(3, 7, 12).variety, 255);  // market 3 has 10 instruments
    Build(13);
    STKPTR p(3, 7, 12);
    EXPECT_EQ(+p.variety, 0);  // entry 12's variety
    EXPECT_EQ(+STKPTR(3, 7, 11).variety, 1);
    EXPECT_EQ(+STKPTR(4, 0, 0).variety, 255);  // no such market
    // The packed form ignores its variety byte the same way.
    STKPTR packed(3u | (7u << 8) | (12u << 16));
    EXPECT_EQ(packed, p);
    EXPECT_EQ(STKPTR(p).ToInt(), p.ToInt());
    // Market is in the low byte, variety in the next and index in the upper 16 bits: 0x000C0703
    // goes in and 0x000C0003 comes out.
    EXPECT_EQ(p.ToInt(), 3u | (0u << 8) | (12u << 16));
}

TEST_F(References, CopyAfterAShorterNameTableTurnsInvalid) {
    Build(13);
    STKPTR p(3, 0, 12);
    ASSERT_NE(p.variety, 255);
    // Valid indexes now end at 4, so index 12 has lost its entry.
    GetMarket(3)->instrumentCount = 5;  // downloaded again, shorter
    STKPTR copy(p);
    EXPECT_EQ(+copy.variety, 255);
    EXPECT_EQ(+copy.market, 3);
    EXPECT_EQ(+copy.index, 12);
    // The target starts out valid, so the 255 can only come from the assignment, which looks the
    // variety up again just as copying does.
    STKPTR assigned(3, 0, 0);
    assigned = p;
    EXPECT_EQ(+assigned.variety, 255);
    EXPECT_EQ(GetNameItem(p), nullptr);
}

// Each loaded item carries its market and position, which is what lets a reference be rebuilt from
// a bare item pointer.
TEST_F(References, NameItemsAndTheirOwnPositions) {
    Build(13);
    NAMEITEM* item = GetNameItem(STKPTR(3, 0, 4));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->code, "C4");
    EXPECT_EQ(+item->market, 3);
    EXPECT_EQ(+item->ownIndex, 4);
    STKPTR fromItem(item);
    EXPECT_EQ(fromItem, STKPTR(3, 0, 4));
    EXPECT_EQ(GetNameItem(STKPTR(0, 0, 0)), nullptr);  // market 0 has no name table
    EXPECT_EQ(GetNameItem(STKPTR(9, 0, 0)), nullptr);
}

TEST_F(References, NextAndPreviousWrapWithinTheMarket) {
    Build(13);
    TMarketData* m3 = GetMarket(3);
    EXPECT_EQ(+NextInstrument(m3, STKPTR(3, 0, 12)).index, 0);
    EXPECT_EQ(+NextInstrument(m3, STKPTR(3, 0, 4)).index, 5);
    EXPECT_EQ(+PrevInstrument(m3, STKPTR(3, 0, 0)).index, 12);
    EXPECT_EQ(+PrevInstrument(m3, STKPTR(3, 0, 5)).index, 4);
    // Another market's reference, or an empty market, comes back unchanged.
    EXPECT_EQ(NextInstrument(m3, STKPTR(1, 0, 2)), STKPTR(1, 0, 2));
    // With no instruments there is no last index to wrap to, so both directions keep index 0.
    EXPECT_EQ(+NextInstrument(GetMarket(0), STKPTR(0, 0, 0)).index, 0);
    EXPECT_EQ(+PrevInstrument(GetMarket(0), STKPTR(0, 0, 0)).index, 0);
}

// This test builds its own tree and leaves the fixture's empty, so two trees never share the
// market table. The index 300 is 0x012C and needs both bytes: 0x2C comes first, then 0x01.
TEST_F(References, StkmsDropsTheVariety) {
    std::vector<MarketSetup> setups(6);
    for (int i = 0; i < 6; ++i) setups[i].folder = "m" + std::to_string(i), setups[i].capacity = 400;
    MarketTree t(setups);
    t.NameTable("m5", Instruments(301));
    ASSERT_TRUE(t.Init());
    STKMS ms(STKPTR(5, 0, 300));
    unsigned char bytes[4];
    memcpy(bytes, &ms, 4);
    EXPECT_EQ(bytes[0], 0x05);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x2C);
    EXPECT_EQ(bytes[3], 0x01);
}

}  // namespace
