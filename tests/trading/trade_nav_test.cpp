// The trading navigation: index shift, the items, what each selection does, the pages, the addresses opened and the
// programs' command lines, and the options dialog's aftermath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trading/trade_nav.h"

namespace {

// Navigation index 8 is the funds transfer, 9 the statistics, and the extra items begin at 10. A
// hidden item takes no place in the control, so the control's index 8 means 9 without the transfer
// and 10 when both are hidden, while index 7 stays as it is.
TEST(TradeNavigation, HiddenItemsShiftTheIndexesAfterThem) {
    struct Case {
        bool transfer, statistics;
        int control, nav;
    };
    for (Case c : std::vector<Case>{{true, true, 9, 9},
                                    {false, true, 7, 7},
                                    {false, true, 8, 9},  // the ninth item is "交易统计"
                                    {true, false, 8, 8},
                                    {true, false, 9, 10},
                                    {false, false, 7, 7},
                                    {false, false, 8, 10}})  // the ninth item is the first extra item
        EXPECT_EQ(NavigationIndexOf(c.control, {c.transfer, c.statistics}), c.nav)
            << c.transfer << c.statistics << " " << c.control;
}

TEST(TradeNavigation, TreeListsTheShownItemsThenTheExtraOnes) {
    // Eight fixed items and two extra ones make ten: the empty third entry ends the list, so
    // "unused" is never reached. An extra item shows just the part before its colon.
    auto texts = NavigationTreeTexts({false, false}, "", {"网上开户:http://a.example/x", "公告", "", "unused"});
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[7], "帮助及说明");
    EXPECT_EQ(texts[8], "网上开户");
    EXPECT_EQ(texts[9], "公告");
    // With both items shown, the transfer entry at 8 takes its text from the second argument and
    // the statistics follow at 9.
    texts = NavigationTreeTexts({true, true}, "银证转账", {});
    EXPECT_EQ(texts[8], "银证转账");
    EXPECT_EQ(texts[9], "交易统计");
}

TEST(TradeNavigation, TreeItemValueSplitsAtTheFirstColon) {
    struct Case {
        const char* value;
        const char* text;
        const char* rest;
    };
    // Later colons stay in the rest, so an address with a port survives whole. Without a colon the
    // entire value is the text, and a leading colon leaves the text empty.
    for (Case c : std::vector<Case>{{"开户:http://h:8080/a", "开户", "http://h:8080/a"},
                                    {"开户", "开户", ""},
                                    {":x", "", "x"},
                                    {"", "", ""}}) {
        TreeItemValue v = SplitTreeItem(c.value);
        EXPECT_EQ(v.text, c.text) << c.value;
        EXPECT_EQ(v.rest, c.rest) << c.value;
    }
}

TEST(TradeNavigation, SelectionStepsFollowRightsAndSettings) {
    using S = NavigationStep;
    NavigationSettings plain;
    NavigationSettings noRight;
    noRight.conditionRight = false;
    NavigationSettings password;
    // Both flags are set on purpose: item 8 must ask for the funds password before the transfer
    // program is considered.
    password.fundsPassword = true;
    password.fundsTransfer = true;
    NavigationSettings program;
    // Also given a bank address, to show that the transfer program wins over the web page; the
    // settings after this one have the address alone.
    program.fundsTransfer = true;
    program.bankWeb = "https://bank.example";
    NavigationSettings web;
    web.bankWeb = "https://bank.example";
    NavigationSettings gnnt;
    gnnt.tradeSystem = "GNNT";
    struct Case {
        int nav;
        // A reference, so the settings objects above must outlive the table; they do, being locals
        // of the same test.
        const NavigationSettings& settings;
        S step;
        bool allows;
    };
    for (const Case& c : std::vector<Case>{{0, plain, S::Allow, true},
                                           {4, plain, S::Allow, true},
                                           {4, noRight, S::NoRight, false},
                                           {6, plain, S::Options, false},
                                           {8, password, S::FundsPassword, false},
                                           {8, program, S::FundsProgram, true},
                                           {8, web, S::BankWeb, false},
                                           {8, plain, S::Allow, true},
                                           {9, plain, S::Statistics, false},
                                           {10, gnnt, S::WebProgram, false},
                                           {10, plain, S::Refuse, false}}) {
        EXPECT_EQ(NavigationStepOf(c.nav, c.settings), c.step) << c.nav;
        // Of the steps in the table, Allow and FundsProgram let the selection go ahead; the others
        // leave it where it was.
        EXPECT_EQ(NavigationAllows(NavigationStepOf(c.nav, c.settings)), c.allows) << c.nav;
    }
}

TEST(TradeNavigation, ItemsOpenTheirPages) {
    struct Case {
        int nav;
        bool fundsTransfer;
        int page;
    };
    // Here -1 stands for an item that opens no page. Item 8 opens page 17 until the funds transfer
    // setting is on, and then has none.
    const std::vector<Case> cases{{0, false, 12}, {1, false, 13}, {2, false, 14}, {3, false, 15},
                                  {4, false, 22}, {5, false, 16}, {6, false, -1}, {7, false, 19},
                                  {8, false, 17}, {8, true, -1},  {9, false, -1}, {11, false, -1}};
    for (Case c : cases) {
        const std::optional<TradingPage> page = TradePageOf(c.nav, c.fundsTransfer);
        EXPECT_EQ(page ? int(*page) : -1, c.page) << c.nav;
    }
}

TEST(TradeNavigation, WebProgramNeverSeesThePasswordOnItsCommandLine) {
    // Each value follows its switch without a space, so "L1" after -L reads -LL1 and the number 3
    // is written as 03.
    EXPECT_EQ(WebPostCommandLine({"L1", "http://a"}, "8001", -1, 3), "webpost.exe -LL1 -Ahttp://a -U8001 -M-1 -I03");
    EXPECT_EQ(FundFlowCommandLine(4660, "8001"), "fundflow.exe -H4660-U8001");
}

TEST(TradeNavigation, OptionsAftermathFollowsWhatTheDialogChanged) {
    // The first two values are the panel mode before and after the dialog. Going from 0 to 1
    // copies to panel B and warns about keyboard orders; the way back, below, copies to panel A
    // without the warning.
    OptionsAftermath a = OptionsAftermathOf({0, 1, false, false, true, true});
    EXPECT_TRUE(a.copyToPanelB && a.relayout && a.warnKeyboardOrders && a.keyboardOrdersChanged);
    EXPECT_FALSE(a.copyToPanelA || a.refloat || a.setQuickDeal);

    a = OptionsAftermathOf({1, 0, false, false, true, true});
    EXPECT_TRUE(a.copyToPanelA && a.relayout && a.keyboardOrdersChanged);
    EXPECT_FALSE(a.warnKeyboardOrders);

    // The mode stays at 2, so nothing is laid out again; the change from false to true in the next
    // pair causes the refloat and sets the quick deal window too.
    a = OptionsAftermathOf({2, 2, false, true, true, true});
    EXPECT_FALSE(a.relayout || a.keyboardOrdersChanged);
    EXPECT_TRUE(a.refloat && a.setQuickDeal && a.quickDealShown);

    // Now the last pair changes, from true to false: the quick deal window is set again, this time
    // hidden, and nothing floats anew.
    a = OptionsAftermathOf({0, 2, true, true, true, false});
    EXPECT_FALSE(a.relayout || a.refloat);  // 0 -> 2 copies nothing
    EXPECT_TRUE(a.setQuickDeal);
    EXPECT_FALSE(a.quickDealShown);
}

}  // namespace
