// View attributes and cell data: the defaults by kind, the page-file record of the attributes and the block names
// and contract texts resolved on reading.
#include "views/view_attr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "views_fixture.h"

namespace {

using namespace vxtest;

using ViewDefaults = ViewTables;
using AttrRecords = ViewTables;

// Checks how view attributes and cell data are filled from settings, and how they survive being
// stored and read back. The defaults tests write settings and list blocks first, then call
// InitViewAttr, because the values are taken from whatever is configured at that moment. The
// record tests store ids as names and contracts as text, disturb the block table or the stored
// numbers, and read again, so only the names and texts can lead back to the right entries. Ids
// copies the first n ids into a vector so that a whole list is compared at once.
std::vector<int> Ids(const uint16_t* ids, int n) {
    return std::vector<int>(ids, ids + n);
}

TEST_F(ViewDefaults, QuoteBoardWithoutAnyKnownBlockShowsBlockZeroAndTheSixteenColumns) {
    VIEW_ATTR_15 attr;
    ASSERT_EQ(InitViewAttr(ViewKind::QuoteBoard, attr), 1);
    EXPECT_EQ(attr.kind, ViewKind::QuoteBoard);
    EXPECT_EQ(attr.blockCount, 1);
    EXPECT_EQ(attr.blockIds[0], 0);
    EXPECT_EQ(attr.blockShown, 0);
    EXPECT_EQ(attr.contract.Get().ToInt(), 0u);
    EXPECT_EQ(attr.columnCount, 16);
    // Seventeen entries are compared for a count of 16, so the slot after the last column is
    // checked to be 0 too. Id 0 also leads the list, which means columnCount, not a zero, tells
    // where the columns end.
    EXPECT_EQ(std::vector<int>(attr.columnIds, attr.columnIds + 17),
              (std::vector<int>{0, 1, 6, 24, 25, 26, 28, 29, 7, 10, 59, 30, 3, 4, 5, 11, 0}));
    EXPECT_EQ(attr.fixedColumns, 0);
    EXPECT_EQ(attr.fontZoom, 1);
    EXPECT_EQ(attr.firstRow, -1);
}

TEST_F(ViewDefaults, SysBlocksWordsThatNameABlockOnlyTogetherFindIt) {
    int empty = ListBlock("xyz", 0, {});
    // Member 1 is listed before member 0, so taking the first member gives a different contract
    // from taking the lowest index.
    int both = ListBlock("abc def", 1, {1, 0});
    int metals = ListBlock("金属", 0, {2});
    ASSERT_GE(both, 0);
    // The names are separated by blanks, yet one name holds a blank itself. "abc" alone names no
    // block and is joined with "def", while "ab" finds nothing and leaves no id behind.
    Cfg("Setting.ini", "[Parameter]\r\nSysBlocks=ab xyz abc def 金属\r\n");
    VIEW_ATTR_15 chart;
    InitViewAttr(ViewKind::Trend, chart);
    // The empty block is passed over for the contract; the first member of the joined name is taken.
    EXPECT_EQ(chart.contract.Get(), Contract(1, 1));
    EXPECT_EQ(chart.blockShown, both);
    VIEW_ATTR_15 board;
    InitViewAttr(ViewKind::QuoteBoard, board);
    // The board keeps the empty block that the chart passed over, in the order of the setting.
    EXPECT_EQ(Ids(board.blockIds, board.blockCount), (std::vector<int>{empty, both, metals}));
}

TEST_F(ViewDefaults, CandlestickGraphsComeFromTheIndicatorsOfTheirPlacement) {
    // The number beside each name is its placement. As the checks below show, 0 goes into a
    // sub-chart slot, 1 cannot lead the main graph and 2 can.
    Indicators(
        {{"VOL", 0}, {"MACD", 0}, {"KDJ", 0}, {"RSI", 0}, {"WR", 0}, {"BIAS", 0}, {"CCI", 0}, {"MA", 1}, {"BOLL", 2}});
    Cfg("defui.ini", "[UI]\r\nMainGraph=MA,BOLL\r\nSubGraph=VOL, MA ,MACD,KDJ,NONE,RSI,WR,BIAS,CCI\r\nDefCycle=5\r\n");
    VIEW_ATTR_15 attr;
    ASSERT_EQ(InitViewAttr(ViewKind::KLine, attr), 1);
    // An overlay indicator cannot lead: the main graph is "K". Non-sub-chart names take no slot.
    EXPECT_STREQ(attr.graphNames[0], "K");
    // Slot 0 is the main graph, which leaves five. VOL, MACD, KDJ, RSI and WR fill slots 1 to 5,
    // and BIAS and CCI find no room.
    EXPECT_EQ(attr.graphCount, 6);
    std::vector<std::string> names;
    for (int i = 1; i < 6; ++i) names.push_back(attr.graphNames[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"VOL", "MACD", "KDJ", "RSI", "WR"}));
    EXPECT_EQ(attr.period, 5);
    EXPECT_EQ(attr.firstRow, 1);

    Cfg("defui.ini", "[UI]\r\nMainGraph= BOLL ,MA\r\n");
    InitViewAttr(ViewKind::KLine, attr);
    // The blanks around BOLL are trimmed before the name is looked up.
    EXPECT_STREQ(attr.graphNames[0], "BOLL");
    EXPECT_EQ(attr.graphCount, 3);  // VOL,MACD by default
    // Without DefCycle in the file the period is 8, not the 5 left in attr by the first call.
    EXPECT_EQ(attr.period, 8);
}

TEST_F(ViewDefaults, KindsWithoutDefaultsKeepOnlyKindContractBlockAndBits) {
    Cfg("defui.ini", "[UI]\r\nProperty=4660\r\n[News]\r\nWebURL1=http://127.0.0.1/news\r\n");
    struct Case {
        ViewKind kind;
        int result;
        bool keepsUrl;
    };
    for (Case c : std::vector<Case>{{ViewKind::OptionTBoard, 0, false},
                                    {ViewKind::Blank, 0, false},
                                    {ViewKind::News, 1, true},
                                    {ViewKind::ExchangeInfo, 1, true},
                                    {ViewKind::F10Text, 1, false}}) {
        VIEW_ATTR_15 attr;
        // The constructor already loads the address from the settings, so InitViewAttr has to
        // clear it for kinds that do not keep it.
        EXPECT_STREQ(attr.url, "http://127.0.0.1/news");
        // A leftover value, to show that InitViewAttr resets the field even for kinds where it
        // returns 0.
        attr.columnCount = 9;
        EXPECT_EQ(InitViewAttr(c.kind, attr), c.result) << int(c.kind);
        EXPECT_EQ(attr.property, 4660u);
        EXPECT_EQ(attr.columnCount, 0);
        EXPECT_EQ(attr.url[0] != 0, c.keepsUrl) << int(c.kind);
    }
    VIEW_ATTR_15 rank;
    InitViewAttr(ViewKind::RankBoard, rank);
    EXPECT_EQ(rank.blockCount, 1);
    EXPECT_EQ(rank.blockIds[0], 11);
}

TEST_F(AttrRecords, BoardRecordKeepsKnownBlocksByNameAndItsContractByText) {
    int a = ListBlock("甲", 0, {0});
    int b = ListBlock("乙", 0, {1});
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::QuoteBoard, attr);
    attr.blockCount = 2;
    attr.blockIds[0] = static_cast<uint16_t>(a);
    attr.blockIds[1] = static_cast<uint16_t>(b);
    attr.contract.Set(Contract(0, 1));
    VIEW_ATTR_FILE_VERSION_15 record;
    EXPECT_EQ(VIEW_ATTR_FILE_VERSION_15::FromAttr(record, attr), 11);
    EXPECT_STREQ(record.contractText, "shfe cu2406");
    EXPECT_STREQ(record.blockNames[1], "乙");

    // New block ids and a new code table: the names and the text find them again; an unknown name is dropped.
    BlockClearAll(true);
    int b2 = ListBlock("乙", 0, {1});
    // Spoils the stored index, so Contract(0, 1) can come back only through the text "shfe
    // cu2406".
    record.attr.contract.index = 7;
    VIEW_ATTR_15 read;
    ReadAttrFileRecord15(read, record);
    // Only the second block is listed again, so the list shrinks from two ids to one instead of
    // keeping a gap.
    EXPECT_EQ(Ids(read.blockIds, read.blockCount), (std::vector<int>{b2}));
    EXPECT_EQ(read.contract.Get(), Contract(0, 1));

    BlockClearAll(true);
    ReadAttrFileRecord15(read, record);
    // With no name left to find, the list falls back to the single block 0, as in the defaults.
    EXPECT_EQ(Ids(read.blockIds, read.blockCount), (std::vector<int>{0}));
}

TEST_F(AttrRecords, UnreadableContractTextKeepsTheStoredContract) {
    VIEW_ATTR_FILE_VERSION_15 record;
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::Trend, attr);
    attr.contract.Set(Contract(1, 1));
    VIEW_ATTR_FILE_VERSION_15::FromAttr(record, attr);
    // The texts fail in different ways: a market without a code, an unknown code in a known
    // market, and an unknown market.
    for (const char* text : {"dce", "dce nosuch", "nomarket m2405", ""}) {
        memset(record.contractText, 0, sizeof record.contractText);
        strcpy(record.contractText, text);
        VIEW_ATTR_15 read;
        ReadAttrFileRecord15(read, record);
        EXPECT_EQ(read.contract.Get(), Contract(1, 1)) << text;
    }
}

TEST_F(AttrRecords, FieldsOutsideTheirArraysAreClampedAndTextsTerminated) {
    VIEW_ATTR_FILE_VERSION_15 record;
    // Fills every count with a value far above its array size and leaves no text with a
    // terminator.
    memset(static_cast<void*>(&record), 0x7F, sizeof record);
    record.attr.kind = ViewKind::KLine;
    VIEW_ATTR_15 read;
    ReadAttrFileRecord15(read, record);
    // Each limit is the largest count the reader lets through, so later loops over the arrays stay
    // inside them.
    EXPECT_EQ(read.columnCount, 128);
    EXPECT_EQ(read.blockCount, 64);
    EXPECT_EQ(read.graphCount, 6);
    EXPECT_EQ(read.fontZoom, 10);
    // A name keeps 15 characters and the address 127, each giving up its last byte to the
    // terminator.
    EXPECT_EQ(strlen(read.graphNames[5]), 15u);
    EXPECT_EQ(strlen(read.url), 127u);
}

TEST_F(AttrRecords, StepListWordsLieAtBytes276To283) {
    VIEW_ATTR_15 attr;
    attr.SetStepList(0x11223344u, 7);
    uint8_t bytes[sizeof attr];
    memcpy(bytes, &attr, sizeof attr);
    // The words are stored low byte first: 0x11223344 puts 0x44 at 276 and 0x11 at 279, and index
    // 7 puts 7 at 280 and 0 at 283. A change to the layout would break pages already stored.
    EXPECT_EQ((std::vector<int>{bytes[276], bytes[279], bytes[280], bytes[283]}), (std::vector<int>{0x44, 0x11, 7, 0}));
    EXPECT_EQ(attr.StepListId(), 0x11223344u);
    EXPECT_EQ(attr.StepIndex(), 7);
    // Writing the step list must leave this block id untouched.
    EXPECT_EQ(attr.blockIds[59], 0);
}

TEST_F(AttrRecords, CellDataDefaultsMarkEveryListEmpty) {
    Cfg("defui.ini", "[UI]\r\nProperty=96\r\n");
    MVCDATA_16 data;
    EXPECT_TRUE(data.overlayContracts[0].EndsList());
    // Lists do not share one empty value: the first reference line and the overlay parameters are
    // filled with 0xFF, the second line and the graph parameters with 0.
    EXPECT_EQ(data.refLines[5][0].value[7], 0xFF);
    EXPECT_EQ(data.refLines[5][1].value[7], 0x00);
    EXPECT_EQ(data.overlayParams[7][7], 0xFF);
    EXPECT_EQ(data.graphParams[0][8], 0x00);
    EXPECT_EQ(data.property, 96u);
    EXPECT_EQ(data.blockCount, 0);
}

TEST_F(AttrRecords, OverlayTextsResolveUntilTheFirstThatDoesNot) {
    MVCDATA_16 data;
    data.overlayContracts[0].Set(Contract(0, 2));
    data.overlayContracts[1].Set(Contract(1, 0));
    data.overlayContracts[2].SetNone();
    data.StoreOverlayTexts();
    EXPECT_STREQ(data.overlayTexts[0], "shfe cu2407");
    EXPECT_STREQ(data.overlayTexts[1], "dce m2405");
    EXPECT_STREQ(data.overlayTexts[2], "");
    strcpy(data.overlayTexts[1], "dce gone");
    // This text is valid but stands behind one that fails, so it must not extend the list.
    strcpy(data.overlayTexts[2], "shfe cu2405");
    data.ResolveOverlayTexts();
    EXPECT_EQ(data.overlayContracts[0].Get(), Contract(0, 2));
    const ContractRef& end = data.overlayContracts[1];
    // The first text that fails turns its own entry into the end mark, 255, 255 and 0xFFFF, in
    // place of the contract stored there.
    EXPECT_EQ((std::vector<int>{end.market, end.variety, end.index}), (std::vector<int>{255, 255, 0xFFFF}));
}

TEST_F(AttrRecords, BlockNamesOfTheCellDataFollowTheirIds) {
    int a = ListBlock("甲", 0, {0});
    MVCDATA_16 data;
    data.blockCount = 2;
    // No block has this id, so its name is stored empty and resolving drops the entry: the count
    // goes from 2 to 1 and the second block moves to the front.
    data.blockIds[0] = 999;
    data.blockIds[1] = static_cast<uint16_t>(a);
    data.StoreBlockNames();
    EXPECT_STREQ(data.blockNames[0], "");
    EXPECT_STREQ(data.blockNames[1], "甲");
    BlockClearAll(true);
    // Listed first so that the wanted block need not get its old id back.
    ListBlock("丙", 0, {0});
    int a2 = ListBlock("甲", 0, {0});
    data.ResolveBlockNames();
    EXPECT_EQ(Ids(data.blockIds, data.blockCount), (std::vector<int>{a2}));
}

// A block name of 16 bytes fills its slot without a terminator and finds its block again after a load's checks.
TEST_F(AttrRecords, ASixteenByteBlockNameGoesThroughThePageWhole) {
    const char* sixteen = "一二三四五六七八";
    // A block named by the first seven characters is the trap: a name cut short by even one
    // character would find this one instead.
    ListBlock("一二三四五六七", 0, {1});
    int whole = ListBlock(sixteen, 0, {0});
    MVCDATA_16 data;
    data.blockCount = 1;
    data.blockIds[0] = static_cast<uint16_t>(whole);
    data.StoreBlockNames();
    // The length is given because the full slot has no terminator; reading it as a C string would
    // run into the bytes behind it.
    EXPECT_EQ(std::string(data.blockNames[0], sizeof data.blockNames[0]), sixteen);
    BlockClearAll(true);
    ListBlock("一二三四五六七", 0, {1});
    int again = ListBlock(sixteen, 0, {0});
    // The checks run before the names are resolved, as on a load, and must not overwrite the
    // sixteenth byte with a terminator.
    ClampCellData(data);
    data.ResolveBlockNames();
    EXPECT_EQ(Ids(data.blockIds, data.blockCount), (std::vector<int>{again}));
}

}  // namespace
