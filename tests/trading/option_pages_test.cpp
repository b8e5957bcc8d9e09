// The trading options pages' rules without the form: the settings file 确定 writes, per-contract defaults by key
// group, the contract shortcuts and the order-action keys.
#include "trading/option_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/profile.h"

namespace {

// Checks the option pages' rules as plain functions working on arrays and a temporary ini file.
// The storing functions change the contract array and the file together and report whether
// anything was stored, so the tests read both back. With grouping on, a row stands for a variety
// such as cu and covers all its contracts; with grouping off, it stands for one full code such as
// ru1905. Rows are named by the index of the group's first contract, so the order in which
// contracts are added matters.
CContractInfo Contract(const char* code) {
    CContractInfo c;
    memset(&c, 0, sizeof c);
    strcpy(c.code, code);
    c.DefVol = 1;
    return c;
}

std::string Read(const std::string& file, const char* section, const char* key) {
    char value[64] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return value;
}

// The tree is a member, so each test gets its own and finds no settings file from another.
class OptionPages : public ::testing::Test {
  protected:
    std::string File() const { return tree_.Root() + "/Consign.ini"; }
    vxtest::RuntimeTree tree_;
};

TEST_F(OptionPages, TheSettingsAreWrittenWithTheirSectionsAndFormats) {
    TradingSettings s;
    s.ExpressOrder = true;
    s.TimeOut = 8;
    s.StopLPrice = 2;
    // Longer than what is stored: 259 of the 300 characters arrive. The buffer used for reading
    // has 400 bytes, so the cut happens when writing.
    s.DealSound = std::string(300, 'a');
    s.FloatUIAutoHide = false;
    WriteTradingOptions(s, File(), false);
    EXPECT_EQ(Read(File(), "Config", "ExpressOrder"), "1");
    EXPECT_EQ(Read(File(), "Script", "ExpressOrder"), "<none>");
    EXPECT_EQ(Read(File(), "Script", "TimeOut"), "8");
    EXPECT_EQ(Read(File(), "Script", "StopLPrice"), "2");
    EXPECT_EQ(Read(File(), "Script", "FloatUIAutoHide"), "0");
    EXPECT_EQ(Read(File(), "Script", "PriceOffsetReInOrder"), "0");
    EXPECT_EQ(Read(File(), "Script", "FocusInputOrder"), "<none>") << "only while its edit shows";
    char sound[400] = {};
    GetPrivateProfileStringA("Script", "DealSound", "", sound, sizeof sound, File().c_str());
    EXPECT_EQ(strlen(sound), 259u);
    // The second write, with the flag set, adds the key that the first one left out; the 3 is the
    // setting's default, as the test never assigns it.
    WriteTradingOptions(s, File(), true);
    EXPECT_EQ(Read(File(), "Script", "FocusInputOrder"), "3");
}

TEST_F(OptionPages, EditValuesAreClampedNeverRefused) {
    struct Case {
        const char* text;
        int min, max, value;
    };
    // Text without a number ends at the lower limit: "abc" gives 1 and the empty text 0. "-7"
    // passes because that range starts below zero.
    for (const Case& c : std::vector<Case>{
             {"0", 1, 6, 1}, {"99", 1, 6, 6}, {"abc", 1, 6, 1}, {"", 0, 32767, 0}, {"-7", -10000, 32767, -7}})
        EXPECT_EQ(ClampedEditValue(c.text, c.min, c.max), c.value) << c.text;
}

TEST_F(OptionPages, AKeyGroupStoresEveryContractAndLogsOnlyAGroupOfMany) {
    EArray<CContractInfo> contracts;
    for (const char* code : {"cu1905", "cu1906", "ru1905"}) contracts.Add(Contract(code));
    // The result holds the index of each group's first contract: cu1906 joins cu1905 at 0, and
    // ru1905 starts a group at 2. Without grouping each contract is a group of its own.
    EXPECT_EQ(ContractKeyGroups(contracts, true), (std::vector<int>{0, 2}));
    EXPECT_EQ(ContractKeyGroups(contracts, false), (std::vector<int>{0, 1, 2}));

    std::vector<std::string> logged;
    auto log = [&](const std::string& t) { logged.push_back(t); };
    // Index 0 names the cu group and the next 0 the buying side; then come stop, profit and trail.
    // They end up in both cu contracts and in one line of the file, "5,10,3".
    EXPECT_EQ(StoreAutoStop(contracts, true, 0, 0, 5, 10, 3, File(), log), AutoStopStore::Stored);
    EXPECT_EQ(contracts.GetItems()[1].buyStopTicks, 5u);
    EXPECT_EQ(contracts.GetItems()[1].buyTrailTicks, 3u);
    EXPECT_EQ(contracts.GetItems()[2].buyStopTicks, 0u);
    EXPECT_EQ(Read(File(), "AutoBuyStop", "cu"), "5,10,3");
    EXPECT_EQ(logged, std::vector<std::string>{"cu|2|5|10|3"});
    EXPECT_EQ(AutoStopLineText(contracts.GetItems()[0], true, 0), " cu    买  : 损   5     盈  10     浮   3");
    EXPECT_EQ(StoreAutoStop(contracts, true, 0, 0, 5, 10, 3, File(), log), AutoStopStore::Unchanged);
    // A trail of 5 with a stop of 0 is refused before anything is written, hence no AutoSellStop
    // entry for ru.
    EXPECT_EQ(StoreAutoStop(contracts, true, 2, 1, 0, 0, 5, File(), log), AutoStopStore::TrailWithoutStop);
    EXPECT_EQ(Read(File(), "AutoSellStop", "ru"), "<none>");

    logged.clear();
    // Without grouping the file key is the full code, ru1905, not ru.
    EXPECT_EQ(StoreAutoStop(contracts, false, 2, 1, 4, 0, 0, File(), log), AutoStopStore::Stored);
    EXPECT_EQ(Read(File(), "AutoSellStop", "ru1905"), "4,0,0");
    EXPECT_TRUE(logged.empty()) << "a group of one contract is not logged";
    EXPECT_EQ(AutoStopLineText(contracts.GetItems()[2], false, 1), " ru1905      卖: 损   4     盈   0     浮   0");

    // Resetting page 3 writes zeros for both sides of each group, even for ru, which had no entry
    // under that key, instead of removing the lines.
    ResetContractDefaults(contracts, true, 3, File());
    EXPECT_EQ(contracts.GetItems()[0].buyStopTicks, 0u);
    EXPECT_EQ(Read(File(), "AutoBuyStop", "cu"), "0,0,0");
    EXPECT_EQ(Read(File(), "AutoSellStop", "ru"), "0,0,0");
}

TEST_F(OptionPages, DefaultVolumesAndHedgeByGroup) {
    EArray<CContractInfo> contracts;
    for (const char* code : {"IF2406", "IF2409", "cu2405"}) contracts.Add(Contract(code));
    // Page 5 is the closing volume. Stored for the contract at index 0, it also reaches IF2409 at
    // index 1 and goes to the file once, under IF.
    EXPECT_TRUE(StoreContractDefault(contracts, true, 0, 5, 3, File()));
    EXPECT_FALSE(StoreContractDefault(contracts, true, 0, 5, 3, File())) << "unchanged";
    EXPECT_EQ(contracts.GetItems()[1].DefCloseVol, 3);
    EXPECT_EQ(Read(File(), "DefCloseVol", "IF"), "3");
    EXPECT_EQ(DefaultLineText(contracts.GetItems()[0], true, 5), "IF : 3");
    // On page 6 the value is the position in the list of hedge choices, so 2 means the third, 套利.
    EXPECT_TRUE(StoreContractDefault(contracts, true, 0, 6, 2, File()));
    EXPECT_EQ(DefaultLineText(contracts.GetItems()[1], true, 6), "IF : 套利");
    EXPECT_EQ(HedgeChoices("if"), (std::vector<std::string>{"投机", "保值", "套利"}));
    EXPECT_EQ(HedgeChoices("cu"), (std::vector<std::string>{"投机", "保值"}));
    // The reset writes the volume 1 although the contracts already hold it, whereas
    // StoreContractDefault leaves an unchanged value alone.
    ResetContractDefaults(contracts, true, 4, File());
    EXPECT_EQ(Read(File(), "DefVol", "cu"), "1");
}

TEST_F(OptionPages, ContractShortcutsChangeOrAddAndRefuseWhatWouldSplit) {
    EArray<ShortContractName> shortcuts;
    EXPECT_EQ(StoreContractShortcut(shortcuts, "cu", "cu2405"), ShortcutStore::Added);
    // The lookup ignores case, which is why the next store changes the entry instead of adding CU
    // beside cu.
    EXPECT_EQ(FindContractShortcut(shortcuts, "CU"), 0);
    EXPECT_EQ(StoreContractShortcut(shortcuts, "CU", "cu2406"), ShortcutStore::Changed);
    EXPECT_EQ(shortcuts.GetCount(), 1);
    EXPECT_STREQ(shortcuts.GetItems()[0].code, "cu2406");
    // Texts that are too long are cut and not refused: the shortcut to 7 characters, the code to
    // 31.
    EXPECT_EQ(StoreContractShortcut(shortcuts, "abcdefghij", std::string(40, 'x').c_str()), ShortcutStore::Added);
    EXPECT_STREQ(shortcuts.GetItems()[1].shortcut, "abcdefg");
    EXPECT_EQ(strlen(shortcuts.GetItems()[1].code), 31u);
    struct Case {
        const char *shortcut, *code, *refusal;
    };
    // The pair is kept in the file as shortcut, comma, code, so a comma inside the shortcut would
    // divide the line at the wrong place. The tab shows that the code is checked for control
    // characters too. A null refusal means the pair is accepted.
    for (const Case& c : std::vector<Case>{{"", "cu2405", "请输入快捷键。  "},
                                           {"cu", "", "请输入被代表的字符串。  "},
                                           {"c,u", "cu2405", "快捷键中不能含有逗号或控制字符。  "},
                                           {"cu", "cu\t2405", "快捷键中不能含有逗号或控制字符。  "},
                                           {"cu", "cu2405", nullptr}}) {
        const char* refusal = ContractShortcutRefusal(c.shortcut, c.code);
        // Both sides turn null into an empty text, because a std::string must not be built from a
        // null pointer.
        EXPECT_EQ(refusal ? std::string(refusal) : "", c.refusal ? std::string(c.refusal) : "") << c.shortcut;
    }
}

TEST_F(OptionPages, OneLetterOrDigitPerKeyTheLastTypedWins) {
    struct Case {
        const char* text;
        char remembered, key;
        bool refused;
    };
    // The character that differs from the remembered key is the new one, wherever the caret stood:
    // with A remembered, both "bA" and "Ab" give B. A refused character and an empty text leave A
    // in place, but only the first counts as refused.
    for (const Case& c : std::vector<Case>{{"a", 0, 'A', false},
                                           {"bA", 'A', 'B', false},
                                           {"Ab", 'A', 'B', false},
                                           {"-", 'A', 'A', true},
                                           {"A-", 'A', 'A', true},
                                           {"7", 0, '7', false},
                                           {"", 'A', 'A', false}}) {
        const KeyTake t = TakeOrderKey(c.text, c.remembered);
        EXPECT_EQ(t.key, c.key) << c.text;
        EXPECT_EQ(t.refused, c.refused) << c.text;
    }
}

TEST_F(OptionPages, KeyConflictsWithinEachGroup) {
    struct Case {
        std::vector<std::pair<int, char>> keys;
        int id;
        const char* conflict;
    };
    // The keys 0 and 1 are compared with each other, 2 to 4 among themselves, and 5 and 14 fall
    // into a third group. That is why 14 may share Q with 0 but not with 5. In the middle group
    // the message names the other key, so checking 2 against 4 speaks of 转今.
    const std::vector<Case> cases = {
        {{{0, '1'}, {1, '1'}}, 1, "买入、卖出快捷键冲突。  "},
        {{{0, '1'}, {2, '1'}}, 2, nullptr},  // a buy key may equal an open key
        {{{2, 'K'}, {3, 'K'}}, 3, "指定的快捷键与开仓快捷键有冲突。  "},
        {{{3, 'K'}, {4, 'K'}}, 4, "指定的快捷键与转让快捷键有冲突。  "},
        {{{4, 'K'}, {2, 'K'}}, 2, "指定的快捷键与转今快捷键有冲突。  "},
        {{{5, 'Q'}, {14, 'Q'}}, 14, "指定的快捷键与其它快捷键冲突，请重新指定。  "},
        {{{0, 'Q'}, {14, 'Q'}}, 14, nullptr},
    };
    for (const Case& c : cases) {
        // Zero stands for no key. The many empty entries are equal to each other and must not
        // count as a conflict.
        char keys[kOrderActionKeys] = {};
        for (auto [id, k] : c.keys) keys[id] = k;
        const char* conflict = OrderKeyConflict(keys, c.id);
        EXPECT_EQ(conflict ? std::string(conflict) : "", c.conflict ? std::string(c.conflict) : "") << c.id;
    }
    // The condition reads from left to right: 9 to 11 give 1 whatever is passed in, 5 to 8 hand
    // the given 7 through, and the remaining ids give 0.
    for (int id = 0; id < kOrderActionKeys; ++id)
        EXPECT_EQ(OrderKeyParameter(id, 7), id >= 9 && id <= 11 ? 1 : id >= 5 && id <= 8 ? 7 : 0) << id;
}

}  // namespace
