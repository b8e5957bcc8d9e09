// The exchanges' option code forms and the underlyings they name.
#include <gtest/gtest.h>

#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;
using Parts = std::vector<std::string>;

class CodeForms : public OptionTable {
  protected:
    CodeForms() { EXPECT_TRUE(Build()); }
};

enum Form { kSideFirst, kDashed, kSideInfix, kIndex };

Parts Split(Form form, const STKPTR& p) {
    OptionsCalculator* c = GetOptionsCalculator();
    switch (form) {
        case kSideFirst:
            return c->SplitSideFirstCode(p);
        case kDashed:
            return c->SplitDashedCode(p);
        case kSideInfix:
            return c->SplitSideInfixCode(p);
        default:
            return c->SplitIndexOptionCode(p);
    }
}

NAMEITEM* Underlying(Form form, const STKPTR& p) {
    OptionsCalculator* c = GetOptionsCalculator();
    switch (form) {
        case kSideFirst:
            return c->FindUnderlyingSideFirst(p);
        case kDashed:
            return c->FindUnderlyingDashed(p);
        case kSideInfix:
            return c->FindUnderlyingSideInfix(p);
        default:
            return c->FindIndexOptionUnderlying(p);
    }
}

TEST_F(CodeForms, EachFormSplitsItsCodesAndFindsTheUnderlying) {
    struct Case {
        Form form;
        int market;
        const char* code;
        Parts parts;
        int underlyingMarket;
        const char* underlying;
    };
    for (const auto& c : std::vector<Case>{
             {kSideFirst, 2, "C2800SR707", {"SR707", "C", "2800"}, 2, "SR1707"},
             {kSideFirst, 2, "p2800SR707", {"SR707", "P", "2800"}, 2, "SR1707"},
             {kSideFirst, 2, "C28SR707", {"SR707", "C", "28"}, 2, "SR1707"},
             {kDashed, 3, "m1707-P-2700", {"m1707", "P", "2700"}, 3, "m1707"},
             {kDashed, 3, "m1707--C--2600", {"m1707", "C", "2600"}, 3, "m1707"},  // a doubled "-" is one
             {kSideInfix, 4, "SR707C6000", {"SR707", "C", "6000"}, 4, "SR1707"},
             {kSideInfix, 4, "SR707c", {"SR707", "c", "6000"}, 4, "SR1707"},  // trading code SR707c6000
             {kSideInfix, 4, "CU1712P47000", {"CU1712", "P", "47000"}, 4, "CU1712"},
             {kIndex, 5, "IO1705-C-3300", {"IO1705", "C", "3300"}, 0, "000300"},
             {kIndex, 5, "HO1705-C-2500", {"HO1705", "C", "2500"}, 0, "000016"},
             {kIndex, 5, "io1706-c-3400", {"io1706", "c", "3400"}, 0, "000300"},
         }) {
        STKPTR option = Ref(c.market, c.code);
        EXPECT_EQ(Split(c.form, option), c.parts) << c.code;
        NAMEITEM* u = Underlying(c.form, option);
        ASSERT_NE(u, nullptr) << c.code;
        EXPECT_EQ(+u->market, c.underlyingMarket) << c.code;
        EXPECT_STREQ(u->code, c.underlying) << c.code;
    }
}

TEST_F(CodeForms, CodesOutsideTheFormGiveNothing) {
    struct Case {
        Form form;
        int market;
        const char* code;
        bool indexParts;  // the index form still splits a code whose underlying it cannot take
    };
    for (const auto& c : std::vector<Case>{
             {kSideFirst, 3, "m1707-P-2700", false},  // no side letter first
             {kSideFirst, 4, "CU1712P47000", false},  // splits to "P47000", which no market 2000/2001 maps
             {kSideFirst, 2, "SR1707", false},
             {kDashed, 3, "m1707-P", false},
             {kDashed, 2, "C2800SR707", false},
             {kDashed, 4, "SR707C6000", false},
             {kSideInfix, 2, "C2800SR707", false},
             {kSideInfix, 3, "m1707-C-2800", false},
             {kSideInfix, 5, "IO1705-C-3300", false},
             {kIndex, 5, "IOX-C-3300", false},
             {kIndex, 5, "IF1705", false},
             {kIndex, 5, "IO1705", true},  // one part: split, but no underlying
         }) {
        STKPTR option = Ref(c.market, c.code);
        EXPECT_EQ(Split(c.form, option).empty(), !c.indexParts) << c.code;
        EXPECT_EQ(Underlying(c.form, option), nullptr) << c.code;
    }
    // A reference that leads nowhere has no trading code at all.
    STKPTR nowhere(9, 0, 0);
    for (Form form : {kSideFirst, kDashed, kSideInfix, kIndex}) {
        EXPECT_TRUE(Split(form, nowhere).empty());
        EXPECT_EQ(Underlying(form, nowhere), nullptr);
    }
}

// The scan limits of the two letter forms, on trading codes written into a market for the purpose.
class CodeFormLimits : public OptionTable {
  protected:
    CodeFormLimits() {
        Contracts("shfe", {{"SR1707", "沪糖1707", 0, "SR707"},
                           {"a", "", 1, "C2SR707"},
                           {"b", "", 1, "X2800SR707"},
                           {"c", "", 1, "C2800"},
                           {"d", "", 1, "C2800S"}});
        Contracts("czce", {{"SR1707", "白糖1707", 0, "SR707"},
                           {"e", "", 1, "S1C6000"},
                           {"f", "", 1, "SR707C60"},
                           {"g", "", 1, "SR707C6"},
                           {"h", "", 1, "SR7C60"}});
        EXPECT_TRUE(Build());
    }
};

TEST_F(CodeFormLimits, DigitsAndSideLettersMustSitWithinTheScannedRange) {
    struct Case {
        Form form;
        int market;
        const char* code;
        Parts parts;
    };
    for (const auto& c : std::vector<Case>{
             {kSideFirst, 2, "a", {}},  // digits ending at position 1
             {kSideFirst, 2, "b", {}},  // no side letter
             {kSideFirst, 2, "c", {}},  // no letter after the digits
             {kSideFirst, 2, "d", {}},  // the letter after the digits is the last character
             {kSideInfix, 4, "e", {}},  // side letter at position 2 after one letter and a digit: "S1"
             {kSideInfix, 4, "f", {"SR707", "C", "60"}},
             {kSideInfix, 4, "g", {}},  // only side letter among the last two characters
             {kSideInfix, 4, "h", {}},  // "SR7" maps nothing
         })
        EXPECT_EQ(Split(c.form, Ref(c.market, c.code)), c.parts) << c.code;
}

// An underlying that only the second market of a pair holds is found there.
class SecondMarketOfPair : public OptionTable {
  protected:
    SecondMarketOfPair()
        : OptionTable({OptionMarket(1000, 0, "sse", {{1, "ZS", {{900, 1500}}}}),
                       OptionMarket(2100, 1, "dce", {{100, "M", {{900, 1500}}}, {110, "MO", {{900, 1500}}}}),
                       OptionMarket(2101, 1, "dce2", {{100, "M", {{900, 1500}}}})}) {
        Contracts("dce", {{"m1707", "豆粕1707", 0, "m1707"}, {"y1707-C-100", "", 1, "y1707-C-100"}});
        Contracts("dce2", {{"y1707", "豆油1707", 0, "y1707"}});
        EXPECT_TRUE(Build());
    }
};

TEST_F(SecondMarketOfPair, UnderlyingComesFromTheSecondMarket) {
    NAMEITEM* u = GetOptionsCalculator()->FindUnderlyingDashed(Ref(1, "y1707-C-100"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(+u->market, 2);
    EXPECT_STREQ(u->code, "y1707");
}

}  // namespace
