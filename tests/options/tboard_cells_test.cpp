// What a T-board quote cell shows: the moneyness and selected-row fills, the figures of the price columns with their
// zero rules, the price-limit highlight over the change flash, the flash styles and the amounts by size.
#include "options/tboard_cells.h"

#include <gtest/gtest.h>

#include "chain_fixture.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"

namespace {

using namespace vxtest;

class CellLook : public Chain {
  protected:
    // The chain is built around the 3000 call before any cell is looked at; the tests then change
    // quotes and cell state on top of it.
    CellLook() {
        STKPTR current = Ref(1, "m1707-C-3000");
        EXPECT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
    }
    static QuoteRecord& Quote(const STKPTR& p) { return GetMarket(p.market)->quotes[p.index]; }
    // The record starts zeroed, so it carries no change bits of its own; a flash appears only when
    // Look or a test sets one.
    BLKSTKPTR Record(const char* code) {
        BLKSTKPTR r{};
        SetSideContract(r, Ref(1, code));
        return r;
    }
    // Builds a fresh record for each call. If the fixture's mask is not zero, the flash starts at
    // the current tick, so the cell is seen at the flash's beginning. The mask stays set for later
    // calls until a test changes it.
    TBoardCellLook Look(int id, const char* code, TBoardCellState s = {}) {
        BLKSTKPTR r = Record(code);
        if (mask) SetFlash(r, flash.FlashTick, mask);
        return SideCellLook(id, r, flash, s);
    }
    TBoardFlash flash;
    int32_t mask = 0;
};

TEST_F(CellLook, TheFillFollowsTheMoneynessOfTheCellsOption) {
    struct Case {
        // The strike is compared with the price in thousandths: for the 3000 call, 3050 is in the
        // money (64) and 3000 at the money (65). The 3000 put and the 3100 call at 3050 are out of
        // the money (66); without a price the fill is the plain 16.
        int32_t underlying;  // raw, 0: no price
        const char* code;
        int fill;
    };
    for (const Case& c :
         {Case{3050000, "m1707-C-3000", 64}, Case{3050000, "m1707-P-3000", 66}, Case{3000000, "m1707-C-3000", 65},
          Case{3050000, "m1707-C-3100", 66}, Case{0, "m1707-C-3000", 16}}) {
        SetLast(Ref(1, "m1707"), c.underlying);
        EXPECT_EQ(Look(6, c.code).fill, c.fill) << c.underlying << " " << c.code;
    }
}

TEST_F(CellLook, TheSelectedRowIsTintedOnlyInTheCellOfTheCurrentContract) {
    SetLast(Ref(1, "m1707"), 3050000);
    TBoardCellState s;
    s.focusRow = true;
    // Style 1 replaces the moneyness fill with 63 in both rounds, while the tint of 50 comes only
    // when the cell's contract is the current one.
    s.rowStyle = 1;
    for (bool current : {true, false}) {
        s.current = current;
        const TBoardCellLook look = Look(6, "m1707-C-3000", s);
        EXPECT_EQ(look.fill, 63);
        EXPECT_EQ(look.tint, current ? 50 : 0);
    }
    s.rowStyle = 2;
    EXPECT_EQ(Look(6, "m1707-C-3000", s).fill, 64) << "a frame alone leaves the fill";
}

TEST_F(CellLook, PriceColumnsShowTheirZerosAsTheColumnSays) {
    const STKPTR call = Ref(1, "m1707-C-3000");
    // Clears what the record held, so the last price is 0 and only the two reference prices below
    // are known.
    Quote(call) = QuoteRecord{};
    Quote(call).prevSettlement = 100000;
    Quote(call).prevClose = 100000;
    struct Case {
        int id;
        const char* text;
    };
    // The expected zero follows the contract's decimals, for example 0.00 with two. With none this
    // string would end in a bare point, so the check below uses 0 instead.
    const std::string zero = std::string("0.") + std::string(size_t(GetNameItem(call)->decimals), '0');
    EXPECT_EQ(Look(6, "m1707-C-3000").text, "---") << "no last price";
    EXPECT_EQ(Look(25, "m1707-C-3000").text, "---");
    // At a last price equal to the reference of 100 the change is a true zero and is shown as a
    // number; the dashes are kept for a missing price.
    Quote(call).last = 100000;
    EXPECT_EQ(Look(10, "m1707-C-3000").text, GetNameItem(call)->decimals ? zero : "0") << "an unchanged price";
    EXPECT_EQ(Look(11, "m1707-C-3000").text, "0.00");
    EXPECT_EQ(Look(6, "m1707-C-3000").color, 19);
    // 120 against a reference of 100 is a rise of 20 %, and the colour moves from 19, unchanged,
    // to 20.
    Quote(call).last = 120000;
    EXPECT_EQ(Look(6, "m1707-C-3000").color, 20);
    EXPECT_EQ(Look(11, "m1707-C-3000").text, "20.00");
    EXPECT_EQ(Look(44, "m1707-C-3000").text, "---") << "a column the T-board has no figure for";
}

TEST_F(CellLook, ALimitPriceStandsOutAndDoesNotFlash) {
    const STKPTR call = Ref(1, "m1707-C-3000");
    Quote(call) = QuoteRecord{};
    Quote(call).prevSettlement = Quote(call).prevClose = 100000;
    // The last price and the high are both at the upper limit of 110, while the low stays 0 and so
    // meets neither limit. That is why column 5 keeps its plain look among the cases below.
    Quote(call).last = Quote(call).high = Quote(call).limitUp = 110000;
    Quote(call).limitDown = 90000;
    mask = 0x01;
    TBoardCellState s;
    // Style 4 switches the limit highlight on. The last price's change bit is set at the same
    // time, so fill 20 instead of the flash's 24 shows which of the two wins.
    s.rowStyle = 4;
    struct Case {
        int id;
        int fill, color;
    };
    for (const Case& c : {Case{6, 20, 41}, Case{4, 20, 41}, Case{5, 16, 19}}) {
        const TBoardCellLook look = Look(c.id, "m1707-C-3000", s);
        EXPECT_EQ(look.fill, c.fill) << c.id;
        EXPECT_EQ(look.color, c.color) << c.id;
    }
    s.rowStyle = 0;
    EXPECT_EQ(Look(6, "m1707-C-3000", s).fill, 24) << "without the highlight the last price flashes";
}

TEST_F(CellLook, AFlashFillsTheLastPriceAndCurrentVolumeAndColoursTheRest) {
    const STKPTR call = Ref(1, "m1707-C-3000");
    Quote(call) = QuoteRecord{};
    Quote(call).prevSettlement = Quote(call).prevClose = 100000;
    Quote(call).last = 105000;
    Quote(call).bid[0].price = 104000;
    Quote(call).bid[0].volume = 5;
    Quote(call).currentVolume = 3;
    Quote(call).totalVolume = 30;
    struct Case {
        // The same change on column 25 is shown in two ways: normally the fill stays 16 and the
        // text turns 37, with the inverted display the cell is filled with 24 and the text is 41.
        // The last case has no change bit and shows the colour of a rise, since 104 is above 100.
        int invert;
        int id;
        int32_t bits;
        int fill, color;
    };
    for (const Case& c : {Case{0, 25, 0x08, 16, 37}, Case{1, 25, 0x08, 24, 41}, Case{0, 6, 0x01, 24, 41},
                          Case{0, 24, 0x02, 24, 41}, Case{0, 7, 0x80, 16, 38}, Case{0, 25, 0, 16, 20}}) {
        // Look reads the fixture's mask, so it has to be set before the call; a mask of 0 starts
        // no flash.
        mask = c.bits;
        TBoardCellState s;
        s.invertDisplay = c.invert;
        const TBoardCellLook look = Look(c.id, "m1707-C-3000", s);
        EXPECT_EQ(look.fill, c.fill) << c.id << " invert " << c.invert;
        EXPECT_EQ(look.color, c.color) << c.id << " invert " << c.invert;
    }
    // Sixteen ticks on, the flash is over and its bits are cleared.
    BLKSTKPTR r = Record("m1707-C-3000");
    SetFlash(r, 0, 0x01);
    for (int i = 0; i < 16; ++i) flash.Tick();
    // Tick is not given the record, so its bits can only be cleared when the cell's look is worked
    // out. The mask check must therefore come after this call.
    EXPECT_EQ(SideCellLook(6, r, flash, {}).fill, 16);
    EXPECT_EQ(ChangeMaskOf(r), 0);
}

TEST(LargeAmounts, ShowTheirSizeInWanAndYi) {
    struct Case {
        double v;
        const char* text;
    };
    // The unit follows the size without the sign: 123456789 / 10^8 = 1.23, 98765 / 10^4 = 9.88
    // after rounding, and -20000 becomes -2.00. Below ten thousand the number is written out with
    // two decimals.
    for (const Case& c : {Case{123456789, "1.23亿"}, Case{98765, "9.88万"}, Case{9999, "9999.00"},
                          Case{1.5e12, "1.50万亿"}, Case{-20000, "-2.00万"}})
        EXPECT_EQ(LargeAmountText(c.v), c.text) << c.v;
}

}  // namespace

namespace {

using namespace vxtest;

class HeaderBand : public CellLook {
  protected:
    std::vector<std::string> Labels(const STKPTR& p) {
        std::vector<std::string> out;
        // A date value of 0 means that no expiry is known; it changes the first item's value but
        // not its label, so the labels can be compared without one.
        for (const TBoardHeaderItem& item : HeaderItems(p, PackedDateTime::FromValue(0))) out.push_back(item.label);
        return out;
    }
};

TEST_F(HeaderBand, TheIndexShowsItsAmountAndOtherUnderlyingsVolumeAndOpenInterest) {
    const STKPTR index = Ref(0, "000300"), future = Ref(1, "m1707");
    SetLast(index, 3500000, 3400000);
    SetLast(future, 3000000, 2900000);
    Quote(future).prevSettlement = 2900000;
    EXPECT_EQ(Labels(index),
              (std::vector<std::string>{"到期日: ", "代码: ", "最新: ", "涨跌: ", "幅度%: ", "成交金额: "}));
    EXPECT_EQ(Labels(future),
              (std::vector<std::string>{"到期日: ", "代码: ", "最新: ", "涨跌: ", "幅度%: ", "成交量: ", "持仓量: "}));
    // The amount is the last item of the index's header, so back() reaches it, and it is written
    // in the short form for large amounts.
    Quote(index).amount = 123456789;
    EXPECT_EQ(HeaderItems(index, PackedDateTime::FromValue(0)).back().value, "1.23亿");
}

TEST_F(HeaderBand, BeforeTheFirstTradeTheReferencePriceStandsInForTheLast) {
    struct Case {
        int market;
        const char* code;
        const char* label;
    };
    for (const Case& c : {Case{1, "m1707", "昨结: "}, Case{0, "000300", "昨收: "}}) {
        const STKPTR p = Ref(c.market, c.code);
        SetLast(p, 0, 3000000);
        // The previous settlement is filled for the index too, yet its label names the previous
        // close. The choice thus depends on the kind of underlying and not on which field has a
        // value.
        Quote(p).prevSettlement = 3000000;
        // Item 2 is the place that holds 最新 once there is a last price; the items before it are
        // the expiry and the code.
        EXPECT_EQ(Labels(p)[2], c.label) << c.code;
    }
}

TEST_F(HeaderBand, TheExpiryIsTheShownSeriesDate) {
    const STKPTR future = Ref(1, "m1707");
    SetLast(future, 3000000, 2900000);
    // The expiry comes from the date passed in and not from the contract, so the same future shows
    // a date here and dashes on the next line.
    EXPECT_EQ(HeaderItems(future, PackedDateTime::Make(2017, 6, 7)).front().value, "20170607");
    EXPECT_EQ(HeaderItems(future, PackedDateTime::FromValue(0)).front().value, "---");
    EXPECT_EQ(HeaderItems(future, PackedDateTime::FromValue(0))[1].value, "m1707");
}

}  // namespace
