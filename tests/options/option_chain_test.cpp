// The T-board's row model: strikes from an option series, the change flash fields and the placing of the lists.
#include "options/option_chain.h"

#include <gtest/gtest.h>

#include "analytics/options_calculator.h"
#include "chain_fixture.h"

namespace {

using namespace vxtest;

TEST_F(Chain, RowsHoldBothSidesWithOrdersOverTheWholeList) {
    STKPTR current = Ref(1, "m1707-C-3100");
    ASSERT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
    ASSERT_EQ(chain.Rows.size(), 4u);
    // RowOrder holds strike prices, not row numbers, and a strike with one side only still has its
    // own row.
    EXPECT_EQ(chain.RowOrder, (std::vector<int>{Strike("m1707-C-3000"), Strike("m1707-C-3100"), Strike("m1707-P-3200"),
                                                Strike("m1707-C-3300")}));
    const TStlStk& first = *chain.GridRow(1);
    EXPECT_EQ(Side(first.Call), "m1707-C-3000");
    EXPECT_EQ(Side(first.Put), "m1707-P-3000");
    struct Case {
        const BLKSTKPTR& side;
        int order;
    };
    // position counts contracts rather than strikes, in one run over both sides: the 3000 call is
    // 0, the 3000 put is 1 and the 3100 call is 2.
    for (const Case& c : {Case{first.Call, 0}, Case{first.Put, 1}, Case{chain.GridRow(2)->Call, 2}})
        EXPECT_EQ(int{c.side.position}, c.order) << Side(c.side);
    const TStlStk& putOnly = *chain.GridRow(3);
    EXPECT_EQ(putOnly.CallPresent, 0);
    EXPECT_EQ(putOnly.PutPresent, 1);
    const BLKSTKPTR zero = {};
    // Compared byte for byte, so the spare bytes that carry the flash stamp and mask must be zero
    // as well.
    EXPECT_EQ(memcmp(&putOnly.Call, &zero, sizeof zero), 0) << "a missing side is all zero";
    EXPECT_EQ(CodeOf(GetNameItem(SideContract(chain.Underlying))), "m1707");
    EXPECT_EQ(current, Ref(1, "m1707-C-3100")) << "the option the view was opened on stays current";
}

TEST_F(Chain, FirstShowPlacesTheListsOnTheViewsContract) {
    struct Case {
        const char* opened;  // market 0 codes are neither option nor underlying
        int market;
        const char* expiry;
        const char* current;
    };
    // An option brings up its own series and stays current; an underlying brings up its series
    // with the lowest strike's call; a code that is neither falls back to the first series.
    for (const Case& c : std::vector<Case>{{"m1709-P-3000", 1, "豆粕1709", "m1709-P-3000"},
                                           {"m1709", 1, "豆粕1709", "m1709-C-3000"},
                                           {"000001", 0, "豆粕1707", "m1707-C-3000"}}) {
        STKPTR current = Ref(c.market, c.opened);
        // Fresh lists for each case, so that the choice left by the case before cannot lead this
        // one.
        ChainLists l;
        OptionChain::FillUnderlyings(Calculator(), l);
        ASSERT_TRUE(chain.BuildChain(Calculator(), 0, current, l)) << c.opened;
        EXPECT_EQ(l.underlyings[l.underlying], "豆粕") << c.opened;
        EXPECT_EQ(l.expiries[l.expiry], c.expiry) << c.opened;
        EXPECT_EQ(CodeOf(GetNameItem(current)), c.current) << c.opened;
    }
}

TEST_F(Chain, AnExpiryChangeNeverKeepsTheOldContract) {
    STKPTR current = Ref(1, "m1707-P-3000");
    ASSERT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
    lists.expiry = 1;
    // The new series lists a 3000 put as well, yet the current contract becomes its lowest
    // strike's call.
    ASSERT_TRUE(chain.BuildChain(Calculator(), 1, current, lists));
    EXPECT_EQ(CodeOf(GetNameItem(current)), "m1709-C-3000") << "the same strike in the new series is not kept";
    EXPECT_EQ(chain.ExpiryTag, 1);
}

TEST_F(Chain, TheLowestStrikesPutIsCurrentWhenItHasNoCall) {
    Contracts("dce", {{"m1707", "豆粕1707", 0, "m1707"},
                      {"m1707-P-2900", "", 1, "m1707-P-2900"},
                      {"m1707-C-3000", "", 1, "m1707-C-3000"}});
    // The constructor has already built the table from other contracts, so the table and the index
    // are made again before anything looks a code up.
    ASSERT_TRUE(Build());
    Index()->Init(nullptr);
    // A market 0 code forces the fallback; 2900 is the lowest strike and has only a put, which
    // wins over the 3000 call.
    STKPTR current = Ref(0, "000001");
    ChainLists l;
    OptionChain::FillUnderlyings(Calculator(), l);
    ASSERT_TRUE(chain.BuildChain(Calculator(), 0, current, l));
    EXPECT_EQ(CodeOf(GetNameItem(current)), "m1707-P-2900");
}

TEST_F(Chain, WithoutASelectionNothingIsRebuilt) {
    STKPTR current = Ref(1, "m1707-C-3000");
    // A first build gives the chain four rows, so the refused call below has something to leave
    // alone.
    ASSERT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
    ChainLists none;
    EXPECT_FALSE(chain.BuildChain(Calculator(), 1, current, none));
    EXPECT_EQ(chain.Rows.size(), 4u) << "the rows stay as they were";
}

TEST(ChainFlash, StampAndMaskLiveInTheRecordsSpareBytes) {
    BLKSTKPTR side = {};
    side.position = 7;
    // 64999 does not fit a signed 16-bit field, and 0x10001 has a bit above the low 16, so a
    // narrower field would fail here.
    SetFlash(side, 64999, 0x10001);
    EXPECT_EQ(FlashStampOf(side), 64999);
    EXPECT_EQ(ChangeMaskOf(side), 0x10001);
    SetChangeMask(side, 0);
    EXPECT_EQ(FlashStampOf(side), 64999);
    EXPECT_EQ(int{side.position}, 7);
}

}  // namespace

namespace {

TEST_F(Chain, ACodeReloadKeepsTheCurrentContractOnlyWhileItsSeriesListsIt) {
    STKPTR current = Ref(1, "m1707-P-3000");
    ASSERT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
    EXPECT_EQ(ContractAfterCodeReload(Calculator(), lists, current), current);
    // A contract from another series is replaced by the first call of the selected one.
    EXPECT_EQ(CodeOf(GetNameItem(ContractAfterCodeReload(Calculator(), lists, Ref(1, "m1709-C-3000")))),
              "m1707-C-3000");
    ChainLists gone = lists;
    gone.expiries[gone.expiry] = "豆粕1711";
    // An expiry that no series carries yields a contract with market 255 in place of a real market
    // number.
    EXPECT_EQ(ContractAfterCodeReload(Calculator(), gone, current).market, 255);
    EXPECT_EQ(ContractAfterCodeReload(Calculator(), ChainLists{}, current), current) << "no selection";
}

}  // namespace
