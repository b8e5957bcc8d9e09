// Quote table definitions: loading and saving the fifteen tables, the table that serves a block, and hidden codes.
#include "board/table_defs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board_fixture.h"
#include "core/config_manager.h"
#include "core/int_list.h"
#include "testing/harness.h"
#include "views/view_attr.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;
using TableDefs = BoardTables;
using TableIndex = BoardTables;
using HiddenCodeList = BoardTables;

// Checks how the quote tables are read from Setting.ini and written back, which table serves a
// block, and how hidden codes are kept under a block's name. The table tests put settings in place
// with Cfg, call LoadTableDefs and read the shared QuoteTableDefs; the load fills it once, so the
// settings must come first. The index tests hand a BlockRecord to QuoteTableIndex, and two of them
// follow the result into the loaded tables to check columns and widths. The hidden code tests add,
// look up and clear codes and check what is stored in HideCode.ini.
std::string Ids(int t) {
    return JoinIntList(QuoteTableDefs->id[t], QuoteTableDefs->count[t]);
}

TEST_F(TableDefs, WithoutKeysEveryTableHasTheSixteenDefaultColumns) {
    LoadTableDefs(nullptr);
    ASSERT_NE(QuoteTableDefs, nullptr);
    for (int t = 0; t < kQuoteTables; ++t) {
        EXPECT_EQ(QuoteTableDefs->count[t], 16);
        EXPECT_EQ(Ids(t), "0,9,1,3,6,10,11,7,24,8,4,5,12,13,21,2") << t;
        EXPECT_EQ(JoinIntList(QuoteTableDefs->width[t], 16), "8,8,8,8,8,8,8,8,8,8,8,8,8,8,8,8");
        EXPECT_EQ(QuoteTableDefs->fixed[t], 0);
        EXPECT_EQ(QuoteTableDefs->sortColumn[t], 0);
        EXPECT_EQ(QuoteTableDefs->id[t][16], -1) << "entries past the count stay unset";
    }
}

TEST_F(TableDefs, CountsAreClampedAndShortListsLeaveMinusOne) {
    std::string ids;
    for (int i = 0; i < 200; ++i) ids += std::to_string(i % 90) + ",";
    // Section TableDefN fills the table at index N - 1, so these three are read back at 0, 1 and
    // 2.
    Cfg("Setting.ini", "[TableDef1]\nCount=200\nId=" + ids +
                           "\n[TableDef2]\nCount=3\nId=5,,6\nColWidth=7\nFixedCol=9\n"
                           "[TableDef3]\nCount=4\nFixedCol=-2\nId=x,12abc, 7\n");
    LoadTableDefs(nullptr);
    EXPECT_EQ(QuoteTableDefs->count[0], 128);
    EXPECT_EQ(QuoteTableDefs->id[0][127], 127 % 90);
    EXPECT_EQ(QuoteTableDefs->count[1], 3);
    // The empty token between the commas is skipped, not read as 0: the list yields 5 and 6, and
    // the third of the three columns keeps -1.
    EXPECT_EQ(Ids(1), "5,6,-1");
    // A ColWidth list that is present but short leaves -1 in the rest; the default width of 8
    // appears where the key is absent.
    EXPECT_EQ(JoinIntList(QuoteTableDefs->width[1], 3), "7,-1,-1");
    EXPECT_EQ(QuoteTableDefs->fixed[1], 2) << "fixed columns stay below the count";
    EXPECT_EQ(QuoteTableDefs->fixed[2], 0);
    // Digits are read up to the first other character, and a leading space is passed over: x gives
    // 0, 12abc gives 12, and the missing fourth token leaves -1.
    EXPECT_EQ(Ids(2), "0,12,7,-1") << "a token without digits gives 0";
}

TEST_F(TableDefs, ACountOfZeroCopiesTheFirstBoardsColumnsAndSavesThem) {
    // The count of 0 is what asks for the copy, so the ids 1,2,3 beside it are not used.
    Cfg("Setting.ini", "[TableDef4]\nCount=0\nId=1,2,3\n");
    MVCDATA_16 cell;
    cell.columnCount = 3;
    cell.columnIds[0] = 9, cell.columnIds[1] = 6, cell.columnIds[2] = 59;
    cell.fixedColumns = 1;
    LoadTableDefs(&cell);
    EXPECT_EQ(QuoteTableDefs->count[3], 3);
    EXPECT_EQ(Ids(3), "9,6,59");
    EXPECT_EQ(JoinIntList(QuoteTableDefs->width[3], 3), "8,8,8");
    EXPECT_EQ(QuoteTableDefs->fixed[3], 1);

    // A second board does not reload them.
    MVCDATA_16 other;
    other.columnCount = 1;
    LoadTableDefs(&other);
    EXPECT_EQ(QuoteTableDefs->count[3], 3);

    SaveTableDefs();
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // No count can be -5, so a key that was not written cannot pass for a saved one.
    EXPECT_EQ(settings->GetInt(CFG_SETTING_TABLES, "TableDef4", "Count", -5), 3);
    EXPECT_EQ(settings->GetString(CFG_SETTING_TABLES, "TableDef4", "Id", ""), "9,6,59");
    EXPECT_EQ(settings->GetString(CFG_SETTING_TABLES, "TableDef4", "ColWidth", ""), "8,8,8");
    EXPECT_EQ(settings->GetString(CFG_SETTING_TABLES, "TableDef15", "ver", ""), "1");
}

TEST_F(TableDefs, SavingNinetyColumnsWritesExactlyNinetyIdsAndWidths) {
    LoadTableDefs(nullptr);
    QuoteTableDefs->count[6] = 90;
    // All 128 entries are filled, past the count of 90, so a save going by the array's size would
    // show in the comma counts below.
    for (int j = 0; j < 128; ++j) QuoteTableDefs->id[6][j] = j, QuoteTableDefs->width[6][j] = 5;
    SaveTableDefs();
    ConfigureMgr* settings = ConfigureMgr::Instance();
    const std::string ids = settings->GetString(CFG_SETTING_TABLES, "TableDef7", "Id", "");
    const std::string widths = settings->GetString(CFG_SETTING_TABLES, "TableDef7", "ColWidth", "");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), 89);
    EXPECT_EQ(ids.substr(ids.size() - 3), ",89");
    EXPECT_EQ(std::count(widths.begin(), widths.end(), ','), 89);
}

// Builds a block for QuoteTableIndex. The braces zero the rest of the record, and the group id of
// 300 is what the group test further down matches its BlockGroupRecord against.
BlockRecord Block(uint8_t kind, uint16_t market, uint8_t variety, const char* name = "板块") {
    BlockRecord b{};
    CopyBlockName(b.name, name);
    b.kind = kind;
    b.market = market;
    b.variety = variety;
    b.groupId = 300;
    return b;
}

// Rows that differ in one field show which rule comes first: in market 0, variety 1 gives table 14
// for kind 1 but 6 for kind 5, so kind 5 is decided before the variety. The name must match whole,
// as 沪深300 gives 10 and 沪深300A gives 1.
TEST_F(TableIndex, RulesInOrder) {
    struct Case {
        BlockRecord block;
        int table;
        const char* what;
    } cases[] = {
        {Block(3, 2, 0), 6, "block kind 3"},
        {Block(5, 0, 1), 6, "a user block, even over an option variety"},
        {Block(1, 0, 1), 14, "futures option in a market of kind 1"},
        {Block(1, 0, 2), 12, "variety kind 102"},
        {Block(0, 2, 0, "沪深300"), 10, "沪深300 in a kind-0 market"},
        {Block(0, 2, 0, "沪深300A"), 1, "a name only beginning so"},
        {Block(1, 2, 1), 0, "variety 100 in a kind-0 market goes by rule 9"},
        {Block(1, 2, 2), 2, "variety 201"},
        {Block(1, 2, 3), 14, "fund options on a stock exchange"},
        {Block(0, 1, 0), 9, "market 2300"},
        {Block(0, 3, 0), 9, "market 21004"},
        {Block(0, 0, 0), 0, "another futures market"},
        {Block(1, 4, 0), 5, "kind 4, variety 130"},
        {Block(1, 4, 1), 11, "kind 4, another variety"},
        {Block(0, 90, 0), 6, "no such market"},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteTableIndex(&c.block), c.table) << c.what;
}

// The settings the program ships: a futures block (of any futures market, option or treasury variety) shows its
// book, open interest, its change and settlement, and no column that never has a value for a futures contract.
TEST_F(TableIndex, TheShippedTablesGiveFuturesBlocksTheFuturesColumns) {
    std::ifstream in(ProjectRoot() + "/dist/cfg/Setting.ini", std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    // A file that could not be opened leaves the stream empty, and the load would then give the
    // built-in columns instead of the shipped ones.
    ASSERT_FALSE(shipped.str().empty());
    Cfg("Setting.ini", shipped.str());
    LoadTableDefs(nullptr);
    struct Case {
        BlockRecord block;
        const char* what;
    } futures[] = {
        {Block(0, 0, 0), "a commodity exchange"}, {Block(0, 1, 0), "the financial futures exchange"},
        {Block(1, 0, 2), "treasury futures"},     {Block(1, 0, 1), "futures options"},
        {Block(1, 4, 1), "foreign futures"},
    };
    // 买价, 卖价, 买量, 卖量, 持仓量, 仓差, 结算价, 昨结, 最新, 涨跌
    const int wanted[] = {25, 26, 28, 29, 59, 30, 27, 2, 6, 10};
    // By the rules tested above these blocks go to tables 0, 9, 12, 14 and 11, so five different
    // sections of the file are checked.
    for (const Case& c : futures) {
        const int t = QuoteTableIndex(&c.block);
        const int32_t* ids = QuoteTableDefs->id[t];
        const int32_t* end = ids + QuoteTableDefs->count[t];
        for (int id : wanted) EXPECT_NE(std::find(ids, end, id), end) << c.what << " lacks column " << id;
        EXPECT_EQ(std::find(ids, end, 13), end) << c.what << ": 量比 has no value for futures";
        // Besides a zero width this catches the -1 that a ColWidth list shorter than the count
        // leaves.
        for (int j = 0; j < QuoteTableDefs->count[t]; ++j) EXPECT_GT(QuoteTableDefs->width[t][j], 0) << c.what << j;
    }
}

// A user block may hold options, as the futures option boards do: their code and name columns are wide enough for
// the exchanges' option codes and names (8 and 16 showed "***" in their place). A name needs its bytes and a few
// more, as its digits are wider than half a character in the name font.
TEST_F(TableIndex, TheShippedTablesGiveBlocksThatHoldOptionsRoomForTheirCodes) {
    std::ifstream in(ProjectRoot() + "/dist/cfg/Setting.ini", std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    ASSERT_FALSE(shipped.str().empty());
    Cfg("Setting.ini", shipped.str());
    LoadTableDefs(nullptr);
    // A column's place in the id array is also its place in the width array. A column the table
    // lacks gives -1, which fails the comparisons below instead of reading past the list.
    auto width = [](const BlockRecord& block, int column) {
        const int t = QuoteTableIndex(&block);
        const int32_t* ids = QuoteTableDefs->id[t];
        const int32_t* end = ids + QuoteTableDefs->count[t];
        const int32_t* at = std::find(ids, end, column);
        return at == end ? -1 : QuoteTableDefs->width[t][at - ids];
    };
    const BlockRecord user = Block(5, 0, 1), options = Block(1, 0, 1);
    for (const char* code : {"cu2601-C-72000", "IO2601-C-3800", "m2601C3100", "C6200SR2601", "10000001"}) {
        EXPECT_GE(width(user, 9), int(strlen(code))) << "a user block: " << code;
        EXPECT_GE(width(options, 9), int(strlen(code))) << "futures options: " << code;
    }
    // In GBK the longest of these names takes 18 bytes (4 + 3 + 2 + 9), so with the 4 added column
    // 1 needs a width of at least 22.
    for (const char* name : {"沪铜2601购63000", "沪深300购2601-4000", "沪深300沽2601-4050"}) {
        EXPECT_GE(width(user, 1), int(strlen(name)) + 4) << "a user block";
        EXPECT_GE(width(options, 1), int(strlen(name)) + 4) << "futures options";
    }
    // Fund options, on a stock exchange's board: their names as the simulated exchanges give them.
    const BlockRecord fundOptions = Block(1, 2, 3);
    EXPECT_GE(width(fundOptions, 9), int(strlen("10000001")));
    for (const char* name : {"50购12-2800", "300沽01-3950"}) EXPECT_GE(width(fundOptions, 1), int(strlen(name)) + 4);
}

TEST_F(TableIndex, TheGroupOfMarketIndexFourGoesToThirteen) {
    BlockGroupRecord& group = BlockGroups[0];
    memset(&group, 0, sizeof group);
    group.kind = kGroupBlockType;
    group.type = 4;
    group.groupId = 300;
    BlockGroupCount = 1;
    BlockRecord member = Block(2, 4, 0);
    EXPECT_EQ(QuoteTableIndex(&member), 13);
    // No group carries 301, so the block falls back to table 5, the one its market and variety
    // gave in the rules above.
    member.groupId = 301;
    EXPECT_EQ(QuoteTableIndex(&member), 5);
}

TEST_F(HiddenCodeList, ATailOfAHiddenCodeIsItsOwnToken) {
    EXPECT_TRUE(AddHiddenCode("中金所", "IF2401"));
    // F2401 is part of the stored text IF2401, so a plain substring search would call it hidden;
    // codes have to be compared whole, between commas.
    EXPECT_FALSE(IsHiddenCode("中金所", "F2401"));
    EXPECT_TRUE(AddHiddenCode("中金所", "F2401"));
    EXPECT_TRUE(IsHiddenCode("中金所", "IF2401"));
    EXPECT_TRUE(IsHiddenCode("中金所", "F2401"));
    EXPECT_FALSE(AddHiddenCode("中金所", "F2401")) << "a code is recorded once";
    EXPECT_EQ(HiddenCodes("中金所"), "IF2401,F2401");
    ClearHiddenCodes("中金所");
    EXPECT_FALSE(IsHiddenCode("中金所", "IF2401"));
    EXPECT_NE(UserFile("HideCode.ini").find("中金所="), std::string::npos) << "the key stays, empty";
}

TEST_F(HiddenCodeList, AListThatWouldReach4096RecordsNothing) {
    std::string list(4088, 'A');
    // Written straight to the file as one token to set the length exactly: B12 and its comma make
    // 4092, C1 makes 4095, and D would make 4097.
    WritePrivateProfileStringA("Hide", "长", list.c_str(), HideCodeFile().c_str());
    EXPECT_TRUE(AddHiddenCode("长", "B12"));
    EXPECT_TRUE(AddHiddenCode("长", "C1")) << "4092 + 2 + 1 stays below 4096";
    EXPECT_EQ(HiddenCodes("长").size(), 4095u);
    EXPECT_FALSE(AddHiddenCode("长", "D")) << "4095 + 1 + 1 would reach it";
    EXPECT_EQ(HiddenCodes("长").size(), 4095u);
}

TEST_F(HiddenCodeList, ADownloadedBlockNameCannotReachAnotherKeyOrSection) {
    EXPECT_EQ(HideCodeKey("a=b[c];\n]"), "a_b_c____");
    // 0x5B and 0x5D are [ and ] on their own, but here they are second bytes of two-byte
    // characters. Replacing them would garble the name, so the key must be walked by character,
    // not by byte.
    EXPECT_EQ(HideCodeKey("\xB0\x5B\xB0\x5D"), "\xB0\x5B\xB0\x5D") << "GBK trail bytes stay";
    EXPECT_TRUE(AddHiddenCode("x]\n[Other", "cu2405"));
    const std::string file = UserFile("HideCode.ini");
    EXPECT_EQ(file.find("[Other"), std::string::npos);
    // The lookup puts the name through the same replacement, so the raw name still finds the list
    // kept under x___Other.
    EXPECT_TRUE(IsHiddenCode("x]\n[Other", "cu2405"));
}

}  // namespace
