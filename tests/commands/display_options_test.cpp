// The display options' rules without the dialog: skins listed up to the first gap, the wheel mode's bits, zoom and
// integer settings read and clamped, status-bar rows parsed, written and labelled, the period map, the detail items
// by kind and their moves, and the checks of the default indicator lists.
#include "commands/display_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"

namespace {

// A user skin directory is filled with gaps and odd names, and the listing must walk the numbers
// from 0 and stop at the first one that yields no name.
TEST(DisplayOptionsRules, SkinsAreListedUpToTheFirstMissingAndLongNamesCutOnACharacter) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/skin/1/0/skin.ini", "[GENERAL]\nNAME=经典\n");
    // 30 ASCII bytes and one GBK character: 32 bytes, which must not end in half a character.
    tree.WriteFile("vexa/program/skin/1/1/skin.ini", "[GENERAL]\nNAME=" + std::string(30, 'a') + "蓝\n");
    // Number 2 does not exist, so the walk ends there and this skin stays unlisted although its
    // own file is complete.
    tree.WriteFile("vexa/program/skin/1/3/skin.ini", "[GENERAL]\nNAME=过了空缺\n");
    // An ini file without NAME counts as missing too, so the list for 0 is empty just as it is for
    // 7, which has no directory.
    tree.WriteFile("vexa/program/skin/0/0/skin.ini", "[GENERAL]\n");
    EXPECT_EQ(ListSkinNames(1), (std::vector<std::string>{"经典", std::string(30, 'a')}));
    EXPECT_TRUE(ListSkinNames(0).empty());
    EXPECT_TRUE(ListSkinNames(7).empty());
}

TEST(DisplayOptionsRules, WheelModeIsBitsSevenAndEightAndLeavesTheRest) {
    struct Case {
        uint32_t property;
        int mode;
    };
    // Bit 7 (0x80) means mode 1 and bit 8 (0x100) means mode 2, with bit 8 winning when both are
    // set. 0x7E7F has the fifteen low bits set except these two, so nothing else in the property
    // may leak into the mode.
    for (auto c : std::vector<Case>{{0, 0}, {0x80, 1}, {0x100, 2}, {0x180, 2}, {0x7E7F, 0}})
        EXPECT_EQ(WheelModeOfProperty(c.property), c.mode) << c.property;
    // Both mode bits are cleared before the new one is set: 0x4181 with mode 0 drops 0x180 and
    // leaves 0x4001, and the two cases below swap one bit for the other. The bits 0x4000 and
    // 0x0001 must survive each time.
    EXPECT_EQ(PropertyWithWheelMode(0x4181, 0), 0x4001u);
    EXPECT_EQ(PropertyWithWheelMode(0x4101, 1), 0x4081u);
    EXPECT_EQ(PropertyWithWheelMode(0x4081, 2), 0x4101u);
}

TEST(DisplayOptionsRules, ZoomTextsClampToTheUpDownsRange) {
    struct Case {
        const char* text;
        int zoom;
    };
    // The result stays within 0 to 100. Leading digits count, so "7x" gives 7, while text without
    // any gives 0. The last case does not fit in 32 bits and must end at the upper limit instead
    // of wrapping to some other number.
    for (auto c : std::vector<Case>{
             {"150", 100}, {"50", 50}, {"0", 0}, {"", 0}, {"-5", 0}, {"abc", 0}, {"7x", 7}, {"99999999999", 100}})
        EXPECT_EQ(ClampZoomText(c.text), c.zoom) << c.text;
}

TEST(DisplayOptionsRules, AnIntegerSettingThatIsNoNumberReadsAsItsDefault) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    // Blanks around a number are accepted and a sign is kept, but trailing text spoils the whole
    // value: "3x" falls back to the default 1, where the zoom text rule above would have taken the
    // 3.
    tree.WriteFile("VexaUser/defui.ini", "[UI]\nBSZoom1=abc\nBSZoom2= 12 \nProperty=-1\nSkin=3x\n");
    EXPECT_EQ(ReadIntSetting(CFG_DEFUI, "UI", "BSZoom1", 6, false), 6);
    EXPECT_EQ(ReadIntSetting(CFG_DEFUI, "UI", "BSZoom2", 0, false), 12);
    EXPECT_EQ(ReadIntSetting(CFG_DEFUI, "UI", "Property", 0, false), -1);
    EXPECT_EQ(ReadIntSetting(CFG_DEFUI, "UI", "Skin", 1, false), 1);
    // With the last argument true, the 12 stored in the file is not what comes back; the result is
    // the 0 passed in.
    EXPECT_EQ(ReadIntSetting(CFG_DEFUI, "UI", "BSZoom2", 0, true), 0);
}

TEST(DisplayOptionsRules, StatusBarEntriesAreReadableOnlyWithFourPieces) {
    // The pieces are label, market, code and column in that order. The code stays text, which
    // preserves its leading zeros.
    const StatusBarEntry entry = ParseStatusBarEntry("沪,1000,000001,2");
    EXPECT_TRUE(entry.readable);
    EXPECT_EQ(entry.label, "沪");
    EXPECT_EQ(entry.marketId, 1000);
    EXPECT_EQ(entry.code, "000001");
    EXPECT_EQ(entry.column, 2);
    // Three, five, one and no filled pieces all fail. The five-piece row shows what a comma inside
    // a label does: it shifts all that follows, which is why labels are stripped of commas before
    // they are stored.
    for (const char* text : {"沪,1000,000001", "a,b,1000,000001,2", "", "沪"})
        EXPECT_FALSE(ParseStatusBarEntry(text).readable) << text;
    // Empty pieces still count, so this row splits into four and is readable with neither label
    // nor column.
    EXPECT_TRUE(ParseStatusBarEntry(",1000,000001,").readable);
    EXPECT_EQ(FormatStatusBarEntry("深", 1001, "399001", -1), "深,1001,399001,-1");
}

TEST(DisplayOptionsRules, LabelsKeepFourBytesOnACharacterAndNoComma) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The limit is in bytes and a Chinese character takes two. "abc上" would need five, so the
    // character is dropped whole and "abc" remains, while "ab上" fills the four exactly. Commas are
    // removed, not replaced, so a label of commas alone becomes empty.
    for (auto c : std::vector<Case>{
             {"上证指数", "上证"}, {"abc上", "abc"}, {"ab上", "ab上"}, {"a,b", "ab"}, {",,,", ""}, {"300", "300"}})
        EXPECT_EQ(CleanStatusBarLabel(c.typed, 4), c.kept) << c.typed;
}

TEST(DisplayOptionsRules, DefaultPeriodItemsMapToPeriodCodes) {
    // Position in this array is the list index and the value is the stored code. The codes are
    // neither sorted nor contiguous, so a new list item must be added to both directions of the
    // mapping.
    const int codes[12] = {8, 9, 10, 11, 1, 2, 4, 5, 6, 7, 13, 14};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(CycleCodeOfIndex(i), codes[i]) << i;
        EXPECT_EQ(CycleIndexOfCode(codes[i]), i) << codes[i];
    }
    // Codes absent from the table select the first item, and an index of -1 likewise yields that
    // item's code, 8.
    for (int code : {0, 3, 12, 99, -1}) EXPECT_EQ(CycleIndexOfCode(code), 0) << code;
    EXPECT_EQ(CycleCodeOfIndex(-1), 8);
    EXPECT_STREQ(kDefCycleItems[0], "日线");
    EXPECT_STREQ(kDefCycleItems[11], "240分钟");
}

TEST(DisplayOptionsRules, DetailItemNamesFollowTheKind) {
    struct Case {
        int id, kind;
        const char* name;
    };
    // The same id can carry another name under another kind: id 11 is named one way for kinds 0, 5
    // and 8, differently for 6 and differently again for 1. Both the id and the kind are therefore
    // needed for a lookup.
    for (auto c : std::vector<Case>{{1, 0, "最新"},
                                    {1, 6, "现价"},
                                    {2, 0, "结算"},
                                    {2, 1, "均价"},
                                    {4, 6, "前均"},
                                    {7, 6, "成交量"},
                                    {9, 6, "现量"},
                                    {11, 0, "持仓"},
                                    {11, 5, "持仓"},
                                    {11, 8, "持仓"},
                                    {11, 6, "订货量"},
                                    {11, 1, "金额"},
                                    {12, 8, "仓差"},
                                    {12, 6, "订货差"},
                                    {12, 3, "量比"},
                                    {51, 7, "±BP"},
                                    {52, 0, "金额"}})
        EXPECT_STREQ(DetailItemName(c.id, c.kind), c.name) << c.id << " kind " << c.kind;
    // The ids have holes, and an id in one gives a null pointer, which callers must test before
    // using the name.
    for (int id : {0, 22, 26, 32, 41, 53, 255}) EXPECT_EQ(DetailItemName(id, 0), nullptr) << id;
    // Each id in the order table needs a name, or a list built from it would have a row without
    // text. The unary plus prints the id as a number instead of a character.
    for (uint8_t id : kDetailItemOrder) EXPECT_NE(DetailItemName(id, 0), nullptr) << +id;
}

TEST(DisplayOptionsRules, DetailListShowsTheRowTickedThenTheRestAndDropsUnknownIds) {
    // The saved row holds two unknown ids, 200 and 99, and a second 12. After these are dropped,
    // 12, 1 and 52 remain in their saved order; the zeros that fill the array add no rows.
    uint8_t row[128] = {12, 1, 200, 99, 12, 52};
    const std::vector<DetailRow> list = BuildDetailList(row, 6);
    ASSERT_EQ(list.size(), size_t(kDetailItemIds));
    EXPECT_EQ(list[0].id, 12);
    EXPECT_EQ(list[1].id, 1);
    EXPECT_EQ(list[2].id, 52);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(list[i].ticked) << i;
    // The unticked rest follows in table order without the ids already shown: 1 is taken, so 2
    // comes first, and 52 is taken, so 51 comes last.
    EXPECT_EQ(list[3].id, 2);
    EXPECT_FALSE(list[3].ticked);
    EXPECT_EQ(list.back().id, 51);

    uint8_t saved[128];
    // The filler is neither zero nor an expected id, so the loop below proves that the function
    // itself clears the bytes after the last ticked id.
    memset(saved, 0xEE, sizeof saved);
    TickedDetailIds(list, saved);
    EXPECT_EQ(saved[0], 12);
    EXPECT_EQ(saved[1], 1);
    EXPECT_EQ(saved[2], 52);
    for (int i = 3; i < 128; ++i) ASSERT_EQ(saved[i], 0) << i;

    // A full row of 128 ids: every one kept, the list no longer than the ids in use.
    uint8_t full[128];
    // The table is repeated until the array is full, leaving no zero to end the row, so reading
    // has to stop at the array's size and repeated ids must be skipped.
    for (int i = 0; i < 128; ++i) full[i] = kDetailItemOrder[i % kDetailItemIds];
    EXPECT_EQ(BuildDetailList(full, 0).size(), size_t(kDetailItemIds));
}

TEST(DisplayOptionsRules, SelectedRunsMoveOnePlaceAndStopAtTheEnds) {
    // Six rows with ids 1 to 6, all unticked; the selected positions count from 0, so position 2
    // is id 3.
    auto make = [](std::vector<int> selected) {
        std::vector<DetailRow> list;
        for (uint8_t id = 1; id <= 6; ++id) list.push_back({id, false, false});
        for (int i : selected) list[i].selected = true;
        return list;
    };
    // One digit per row makes the order readable as text, which works only while ids stay below
    // 10.
    auto ids = [](const std::vector<DetailRow>& list) {
        std::string s;
        for (const DetailRow& r : list) s += char('0' + r.id);
        return s;
    };
    struct Case {
        std::vector<int> selected;
        const char* up;
        const char* down;
    };
    // Selected rows 2 and 3 move as a block: ids 3 and 4 pass 2 upwards, or 5 downwards. A block
    // already at the edge stays put, and its rows must not swap among themselves: with 0 and 1
    // selected, moving up changes nothing. In the second case id 1 is held at the top while id 4
    // still moves.
    for (const Case& c : std::vector<Case>{{{2, 3}, "134256", "125346"},
                                           {{0, 3}, "124356", "213546"},
                                           {{0, 1}, "123456", "312456"},
                                           {{5}, "123465", "123456"},
                                           {{}, "123456", "123456"}}) {
        std::vector<DetailRow> up = make(c.selected), down = make(c.selected);
        MoveSelectedUp(up);
        MoveSelectedDown(down);
        EXPECT_EQ(ids(up), c.up);
        EXPECT_EQ(ids(down), c.down);
    }
}

TEST(DisplayOptionsRules, IndicatorListsAreCheckedNameByNameInOrder) {
    // The numbers are placements: 2 may lead the main graph, 1 may be laid over it and 0 belongs
    // in a sub graph. The lookup answers -1 for a name not in the map.
    const std::map<std::string, int> store = {
        {"K", 2}, {"BAR", 2}, {"MA", 1}, {"BOLL", 1}, {"VOL", 0}, {"MACD", 0}, {"ABCDEFGHIJKLMNO", 2}};
    std::vector<std::string> asked;
    const IndicatorPlacement lookup = [&](const char* name) {
        asked.push_back(name);
        auto it = store.find(name);
        return it == store.end() ? -1 : it->second;
    };
    struct Case {
        const char* text;
        const char* main;
        const char* sub;
    };
    // Checking stops at the first bad name, so "K,MA" as a sub list reports K alone. The main list
    // needs a first name, but an empty sub list is fine. Blanks around names are trimmed, and
    // empty pieces are skipped in a sub list.
    for (auto c : std::vector<Case>{
             {"K,MA", "", "K 不是副图指标。  "},
             {"K,MA,", "", "K 不是副图指标。  "},
             {"", "主图指标不能为空。  ", ""},
             {" ,MA", "主图指标不能为空。  ", "MA 不是副图指标。  "},
             {"ZZ", "主图指标 ZZ 不存在。  ", "副图指标 ZZ 不存在。  "},
             {"MA", "MA 不是主图指标。  ", "MA 不是副图指标。  "},
             {"K,VOL", "VOL 不是主图叠加指标。  ", "K 不是副图指标。  "},
             {"BAR, QQ ,MA", "主图叠加指标 QQ 不存在。  ", "BAR 不是副图指标。  "},
             {"VOL,MACD", "VOL 不是主图指标。  ", ""},
             {"VOL,,MACD,", "VOL 不是主图指标。  ", ""},
             {"ABCDEFGHIJKLMNOPQRST,MA", "", "ABCDEFGHIJKLMNO 不是副图指标。  "},
         }) {
        EXPECT_EQ(CheckMainGraphList(c.text, lookup), c.main) << c.text;
        EXPECT_EQ(CheckSubGraphList(c.text, lookup), c.sub) << c.text;
    }
    // The loop above filled the record, so it is emptied first. The name must be cut to 15 bytes
    // before the lookup, not merely in the message.
    asked.clear();
    CheckMainGraphList("ABCDEFGHIJKLMNOPQRST", lookup);
    EXPECT_EQ(asked, std::vector<std::string>{"ABCDEFGHIJKLMNO"});
}

}  // namespace
