// The keyboard wizard's search over commands, indicators, pages and instruments: the order of the instrument part
// (exact hits, completed stock codes, the rest as found), futures codes typed without their decade, pinyin
// initials anywhere in a name, the second-level initials table, and the two caps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/smart_kb_search.h"
#include "core/hot_keys.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/board/board_fixture.h"
#include "views/page_list.h"

namespace {

using vxtest::BoardMarket;
using vxtest::MarketTree;

class WizardSearch : public ::testing::Test {
  protected:
    WizardSearch()
        : tree(
              {BoardMarket(3100, 1, "shfe", {1}), BoardMarket(1000, 0, "sh", {10}), BoardMarket(1001, 0, "sz", {10})}) {
        tree.NameTable("shfe", {{"cu2105C60000", "沪铜2105购60000"}, {"cu2105", "沪铜2105"}, {"cu2106", "沪铜2106"}});
        tree.NameTable("sh", {{"600519", "贵州茅台"}, {"601318", "中国平安"}, {"600036", "大中国银行"}});
        tree.NameTable("sz", {{"000519", "中兵红箭"}, {"600777", "新潮能源"}, {"000001", "平安银行"}});
        EXPECT_TRUE(tree.Init());
        for (int i = 0; i < 3; ++i) strcpy(GetMarket(0)->extraCodes[i], GetMarket(0)->nameTable[i].code);
        memcpy(savedKeys, HotKeyTable, sizeof savedKeys);
        memset(HotKeyTable, 0, sizeof HotKeyTable);
        savedPages = PageCount;
    }
    ~WizardSearch() override {
        memcpy(HotKeyTable, savedKeys, sizeof savedKeys);
        PageCount = savedPages;
        CVxIndexManager::Instance()->Clear();
    }
    // The codes of the instrument part, in order.
    std::vector<std::string> Codes(const char* text, int year = 2025) {
        search.Search(text, year);
        std::vector<std::string> out;
        for (int i = 0; i < search.resultCount; ++i)
            if (search.results[i].kind == kSmartKbInstrument)
                out.push_back(search.matches[search.results[i].index].code);
        return out;
    }

    MarketTree tree;
    SmartKbSearch search;
    HotKeyEntry savedKeys[kHotKeySlots];
    int32_t savedPages = 0;
};

using CodeList = std::vector<std::string>;

TEST_F(WizardSearch, InstrumentsComeInTheirOrderOfPrecedence) {
    struct Case {
        const char* text;
        int year;
        CodeList codes;
    };
    const Case cases[] = {
        {"519", 2025, {"600519", "000519"}},           // both completions, market 1000 first
        {"777", 2025, {"600777"}},                     // absent from 1000, taken from 1001
        {"cu2105", 2025, {"cu2105", "cu2105C60000"}},  // the exact code first
        {"cu105", 2021, {"cu2105C60000", "cu2105"}},   // the decade of the year completes the trading code
        {"cu105", 2031, {}},
        {"ZGPA", 2025, {"601318"}},  // four initials
        {"z.pa", 2025, {"601318"}},  // a point for any character
        {"GPA", 2025, {"601318"}},   // anywhere in the name
        {"ZGY", 2025, {"600036"}},
        {"中国", 2025, {"601318"}},  // a Chinese text only from the start, never by initials
        {"PAY", 2025, {"000001"}},
        {"60", 2025, {"600519", "601318", "600036", "600777"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Codes(c.text, c.year), c.codes) << c.text << " in " << c.year;
}

TEST_F(WizardSearch, CommandsIndicatorsAndPagesComeBeforeInstruments) {
    auto key = [](int index, uint32_t flags, const char* keys) {
        HotKeyTable[index].number = uint16_t(index + 1);
        HotKeyTable[index].flags = flags;
        strcpy(HotKeyTable[index].keys, keys);
    };
    key(5, kHotKeyEnter, "60");
    key(81, kHotKeyEnter, "6");  // searched second, after entry 0
    key(0, kHotKeyEnter, "61");
    key(7, kHotKeyEnter | kHotKeyCtrl, "6");  // not a typed command
    key(9, kHotKeyEnter, "70");
    CVxIndexGroup* group = new CVxIndexGroup;
    for (const char* name : {"MACD", "6MA", "KDJ"}) {
        CVxIndex* index = new CVxIndex;
        strcpy(index->name, name);
        group->AddIndex(index);
    }
    CVxIndexManager::Instance()->AddGroup(group);
    PageCount = 12;

    ASSERT_TRUE(search.Search("6", 2025));
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < search.resultCount && search.results[i].kind != kSmartKbInstrument; ++i)
        got.push_back({search.results[i].kind, search.results[i].index});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {0, 81}, {0, 5}, {2, 1}}));

    search.Search(".1", 2025);
    got.clear();
    for (int i = 0; i < search.resultCount; ++i) got.push_back({search.results[i].kind, search.results[i].index});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{3, 1}, {3, 10}, {3, 11}}));
    EXPECT_FALSE(search.Search("", 2025));
    EXPECT_EQ(search.resultCount, 0);
}

TEST(WizardPinyin, SecondLevelCharactersCountForTheirLetterOnlyOnceLoaded) {
    PinyinLevel2 level2;
    const char* name = "\xD8\xA1\xD8\xA2";  // two characters past the first level
    EXPECT_FALSE(MatchPinyin(&level2, name, "MN", 2));
    // Pairs below 0xA0 are skipped; a row keeps 16 characters.
    std::string m = "ab\xD8\xA1";
    for (int i = 0; i < 16; ++i) m += "\xB0\xA1";
    m += "\xD8\xA2";
    level2.Take('M' - 'A', m.c_str());
    level2.Take('N' - 'A', "\xD8\xA2");
    EXPECT_TRUE(level2.loaded);
    EXPECT_EQ(level2.counts['M' - 'A'], 16);
    EXPECT_TRUE(MatchPinyin(&level2, name, "MN", 2));
    EXPECT_FALSE(MatchPinyin(&level2, name, "MM", 2)) << "the 17th character of a row is not kept";
    // Full-width letters answer for their own letter; digits and signs only for themselves.
    EXPECT_TRUE(MatchPinyin(nullptr,
                            "\xA3\xC1\xA3\xC2"
                            "50",
                            "AB5", 3));
    EXPECT_FALSE(MatchPinyin(nullptr,
                             "\xA3\xC1\xA3\xC2"
                             "50",
                             "AB6", 3));
    EXPECT_FALSE(MatchPinyin(nullptr, "沪铜2105", "2105", 4)) << "no letter";
}

TEST_F(WizardSearch, TheListsStopAtTheirCaps) {
    std::vector<vxtest::InstrumentSetup> many;
    for (int i = 0; i < 600; ++i) many.push_back({"X" + std::to_string(1000 + i), "商品"});
    tree.NameTable("sz", many);
    ASSERT_TRUE(tree.Init());
    CVxIndexGroup* group = new CVxIndexGroup;
    for (int i = 0; i < 600; ++i) {
        CVxIndex* index = new CVxIndex;
        snprintf(index->name, sizeof index->name, "X%d", i);
        group->AddIndex(index);
    }
    CVxIndexManager::Instance()->AddGroup(group);
    ASSERT_TRUE(search.Search("X", 2025));
    EXPECT_EQ(search.matchCount, kSmartKbMatches);
    EXPECT_EQ(search.resultCount, kSmartKbResults);
    EXPECT_EQ(search.results[kSmartKbResults - 1].kind, kSmartKbInstrument);
    EXPECT_EQ(search.results[kSmartKbResults - 1].index, kSmartKbResults - 600 - 1);
}

}  // namespace
