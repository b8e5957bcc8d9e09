// The calculator registry, the missing-value marker, the text splitter and the product prefix.
#include "core/calc_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common_calculator.h"

namespace {

// Adds nothing to its base. Its type is what counts: dynamic_cast can tell by it that the object
// came from the registered factory.
class OptionsStandIn : public CommonCalculator {};

// Asking twice for the same type gives the same pointer, and type 0 is the common calculator. The
// numbers 3 and -1 yield null.
TEST(CalcCenter, OneCalculatorPerTypeUntilCleared) {
    CalcCenter* center = CalcCenter::Instance();
    CommonCalculator* common = center->GetCalculator(kCommonCalculator);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(center->GetCalculator(0), common);
    EXPECT_EQ(center->GetCalculator(3), nullptr);
    EXPECT_EQ(center->GetCalculator(-1), nullptr);
    CommonCalculator* arbitrage = center->GetCalculator(kArbitrageCalculator);
    EXPECT_NE(dynamic_cast<ArbitrageCalculator*>(arbitrage), nullptr);
    center->Clear();
    EXPECT_NE(center->GetCalculator(0), nullptr);  // a new one
    CalcCenter::FreeInstance();
    EXPECT_NE(CalcCenter::Instance(), nullptr);
    // Frees the instance made by the line above, so the next test starts with a new registry.
    CalcCenter::FreeInstance();
}

// Null is expected before a factory is set, so this test depends on no other having left one
// registered.
TEST(CalcCenter, OptionsCalculatorComesFromItsRegisteredFactory) {
    EXPECT_EQ(CalcCenter::Instance()->GetCalculator(kOptionsCalculator), nullptr);
    // The cast makes the lambda's return type CommonCalculator*, as the factory has to return the
    // base pointer.
    CalcCenter::SetFactory(kOptionsCalculator, [] { return static_cast<CommonCalculator*>(new OptionsStandIn); });
    CommonCalculator* options = CalcCenter::Instance()->GetCalculator(kOptionsCalculator);
    EXPECT_NE(dynamic_cast<OptionsStandIn*>(options), nullptr);
    // The same pointer again shows that the object made by the factory was kept and not built a
    // second time.
    EXPECT_EQ(CalcCenter::Instance()->GetCalculator(kOptionsCalculator), options);
    // A factory that fails stores nothing, so the next request tries again.
    CalcCenter::Instance()->Clear();
    CalcCenter::SetFactory(kOptionsCalculator, [] { return static_cast<CommonCalculator*>(nullptr); });
    EXPECT_EQ(CalcCenter::Instance()->GetCalculator(kOptionsCalculator), nullptr);
    // The factory is set through a static call and not on an instance, so it is taken out here
    // explicitly before the instance is freed.
    CalcCenter::SetFactory(kOptionsCalculator, nullptr);
    CalcCenter::FreeInstance();
}

// Just the marker becomes 0. The largest 32-bit value and -1 come back unchanged, so neither may
// be used as a sign for a missing value.
TEST(CommonCalculator, ValueOrZero) {
    CommonCalculator calc;
    EXPECT_EQ(calc.ValueOrZero(InvalidQuoteValue), 0);
    for (int32_t v : {0x7FFFFFFF, -1, 0, 12345}) EXPECT_EQ(calc.ValueOrZero(v), v);
}

TEST(CommonCalculator, SplitStringCases) {
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> items;
        bool closed;
    };
    // Empty items are dropped, even quoted ones, and blanks are kept. Each character of the
    // delimiter string separates on its own. Quotes of either kind protect delimiters and the
    // other kind; a backslash escapes a quote but stays as text before another character. An open
    // quote at the end still yields its item, with false as the result.
    for (const auto& c : std::vector<Case>{
             {"a,b", ",", {"a", "b"}, true},
             {",a,,b,", ",", {"a", "b"}, true},
             {"a;b,c", ",;", {"a", "b", "c"}, true},
             {"\"x,y\",z", ",", {"x,y", "z"}, true},
             {"'it\\'s',q", ",", {"it's", "q"}, true},
             {"a\\b", ",", {"a\\b"}, true},
             {"\\\"a", ",", {"\"a"}, true},
             {"\"abc", ",", {"abc"}, false},
             {"a,\"\",b", ",", {"a", "b"}, true},
             {"a,b", "", {"a,b"}, true},
             {" a , b ", ",", {" a ", " b "}, true},
             {"\"x'y\"", ",", {"x'y"}, true},
             {"", ",", {}, true},
         }) {
        // The vector starts with an entry, which must survive: SplitString appends to the output
        // and does not clear it.
        std::vector<std::string> out{"kept"};
        EXPECT_EQ(CommonCalculator().SplitString(c.text, c.delimiters, out), c.closed) << c.text;
        std::vector<std::string> want{"kept"};
        want.insert(want.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(out, want) << c.text;
    }
}

// The prefix is the run of letters at the start, ended by a digit or a blank: "IF2406-C-3500"
// gives "IF". A code without leading letters succeeds with an empty prefix; an empty code alone
// returns false.
TEST(CommonCalculator, GetProductPrefix) {
    struct Case {
        const char* code;
        bool result;
        std::string prefix;
    };
    for (const auto& c : std::vector<Case>{{"IF2406-C-3500", true, "IF"},
                                           {"m2409", true, "m"},
                                           {"600000", true, ""},
                                           {"", false, ""},
                                           {"SR 409", true, "SR"},
                                           {"白糖", true, ""}}) {
        // The old content has to be replaced in each case, including the failing one, where the
        // prefix comes back empty.
        std::string out = "old";
        EXPECT_EQ(CommonCalculator().GetProductPrefix(c.code, out), c.result) << c.code;
        EXPECT_EQ(out, c.prefix) << c.code;
    }
}

}  // namespace
