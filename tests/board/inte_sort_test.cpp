// The integrated ranking board: its layout from the board's size, the chain of ranking requests over a category
// block, the reply files turned into the nine cells (defaults of members without a record, both orders, names cut
// whole), the keys that move between cells, and the block switches it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "board/inte_sort.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/real_clnt.h"
#include "net/request_queue.h"
#include "tests/board/report_fixture.h"
#include "tests/shared/board_services_fake.h"
#include "vcl/menus.h"
#include "views/board_services.h"
#include "views/mv_main.h"

namespace {

using vxtest::MarketTree;

// Stands in for the board's text measuring, so the row height, and with it the row counts and
// click positions in these tests, does not depend on the fonts installed.
SIZE FixedRow(HDC, HFONT, const char*) {
    return SIZE{60, 16};  // row height 17
}

// Describes one stock market. A variety's position in the list is the number that NameTable
// entries and BlockMakeVariety refer to, so the order of the names matters.
vxtest::MarketSetup Stocks(int16_t id, const std::string& folder, std::vector<std::string> varieties) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = 0;
    m.folder = folder;
    m.capacity = 100;
    m.varieties.clear();
    for (const std::string& v : varieties) m.varieties.push_back({10, v, {{930, 1130}, {1300, 1500}}});
    return m;
}

// Gives a value's bytes as they lie in memory. Joining the fields one by one builds reply records
// without padding: an int32_t and a double make 12 bytes, where a plain struct would usually take
// 16.
template <typename T>
std::string Bytes(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Sets up two markets, their category blocks and a page to hold the board, but no board: a test
// picks its block and size through Make. Reply plays the server by handing over a result file, and
// Asked shows what the board requested. Much of the state is global (blocks, paths, rights,
// request queue), so the constructor resets what it uses and the destructor puts it back for the
// next test.
class RankingBoard : public ::testing::Test {
  protected:
    RankingBoard() : tree({Stocks(1000, "sh", {"SHSE2", "SHSE3"}), Stocks(1001, "sz", {"SZSE2"})}), services(&host) {
        // 900901 is of variety 1, the others of variety 0, so block shA has three members and shB
        // one. The long name of 601318 is there for the name cutting.
        tree.NameTable("sh", {{"600000", "浦发银行"},
                              {"600519", "贵州茅台"},
                              {"601318", "中国平安保险集团股份有限"},
                              {"900901", "云赛B股", 1}});
        tree.NameTable("sz", {{"000001", "平安银行"}});
        EXPECT_TRUE(tree.Init());
        strcpy(savedUserPath, UserPath);
        // Leads to the VexaUser folder of the test tree, where Reply writes its files.
        strcpy(UserPath, "..\\..\\VexaUser\\");
        BlockClearAll(true);
        shA = BlockMakeVariety("沪A", 0, 0);
        shB = BlockMakeVariety("沪B", 0, 1);
        szA = BlockMakeVariety("深A", 1, 0);
        EXPECT_TRUE(SetPrivateTempFolder());
        InteSortMeasure = FixedRow;
        SetViewServices(&services);
        host.SetBounds(0, 0, 900, 700);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        TheRequestQueue.Reset();
    }
    // An info client, and the rights of market 1000 its login granted.
    void Online() {
        SetInfoClient(new TNormalClnt);
        // Cleared first, so that market 1000 is the only one with rights.
        memset(MarketRightTable, 0, sizeof MarketRightTable);
        MarketRightTable[0] = {1000, 0xFFFFFFFFu};
    }
    ~RankingBoard() override {
        // The board goes before the page it was created on, and both go while the view services
        // are still set.
        delete board;
        delete page;
        SetViewServices(nullptr);
        TheRequestQueue.Reset();
        DestroyInfoClient();
        memset(MarketRightTable, 0, sizeof MarketRightTable);
        TempFolder[0] = '\0';
        BlockClearAll(true);
        strcpy(UserPath, savedUserPath);
    }
    // Creates the board on one block, sizes it, then sends the first show, so the layout already
    // has its final size at that moment. SendMessageA returns after the board has handled it, so a
    // request made on first show can be read at once. The fixture keeps one board: a test that
    // makes another must delete the old one first.
    TInteSort* Make(int block, int width = 600, int height = 600) {
        VIEW_ATTR_15 saved;
        InitViewAttr(ViewKind::RankBoard, saved);
        saved.blockIds[0] = uint16_t(block);
        saved.blockCount = 1;
        board = new TInteSort(page, &saved, &cellData, &history, nullptr);
        board->SetBounds(0, 0, width, height);
        SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        return board;
    }
    // Delivers one ranking result: the message names the file by its number, 41, and gives the
    // type. The file must be gone afterwards, even when it is empty or its type is one the board
    // ignores.
    void Reply(int type, const std::string& records) {
        tree.Tree().WriteFile("VexaUser/temp/41.tmp", records);
        SendMessageA(board->GetHandle(), WM_SORT_RESULT, 41, type);
        EXPECT_FALSE(tree.Tree().Exists("VexaUser/temp/41.tmp"));
    }
    // The ranking types asked for, in order, and the queue emptied.
    std::vector<std::pair<int, int>> Asked() {
        std::vector<std::pair<int, int>> out;
        // Counts the sent and the waiting requests, as the client may already have taken the
        // first. Requests of other kinds are left out of the result but cleared with the rest.
        const int n = TheRequestQueue.InFlight() + TheRequestQueue.Waiting();
        for (int i = 0; i < n; ++i) {
            const RequestRecord& r = TheRequestQueue.Slot(i);
            if (r.Kind == kRequestRanking) out.push_back({int(r.RequestId), int(r.Param)});
        }
        TheRequestQueue.Reset();
        return out;
    }
    // Lists a cell's rows from the top, as instrument codes or as values with three decimals, so
    // that order and figures can be compared as plain strings.
    std::vector<std::string> Cell(int i, bool values = false) {
        std::vector<std::string> out;
        for (int k = 0; k < board->cells[i]->RowCount(); ++k) {
            const ISCI row = board->cells[i]->rows.GetAt(k);
            char text[64];
            snprintf(text, sizeof text, "%.3f", row.value);
            out.push_back(values ? std::string(text) : std::string(GetNameItem(row.stock.Get())->code));
        }
        return out;
    }
    // Returns the live quote, so a test can change what the board will read next.
    QuoteRecord& Quote(int market, int index) { return GetMarket(market)->quotes[index]; }

    MarketTree tree;
    vxtest::BoardHost host;
    vxtest::RecordingViewServices services;
    MVCDATA_16 cellData{};
    EArray<VIEW_ATTR_15> history{20};
    TMultiViewMain* page = nullptr;
    TInteSort* board = nullptr;
    int shA = -1, shB = -1, szA = -1;
    char savedUserPath[260];
};

TEST_F(RankingBoard, FontAndRowsFollowTheBoardSize) {
    struct Case {
        int width, height, font, rows;
    };
    // The font follows the width: 600 gives 15 at both heights. The rows follow the height: 600 /
    // 3 = 200 holds eleven rows of 17, one of them the title band, which leaves 10. At 50 a cell
    // is 16 high, less than one row, and the count is 0, not negative.
    const Case cases[] = {{600, 600, 15, 10}, {700, 600, 17, 10}, {1300, 600, 25, 10}, {600, 50, 15, 0}};
    for (const Case& c : cases) {
        // Null the first time round, which delete accepts; later it frees the board that Make is
        // about to replace.
        delete board;
        Make(shA, c.width, c.height);
        EXPECT_EQ(board->fontHeight, c.font) << c.width;
        EXPECT_EQ(board->metrics.rowHeight, 17);
        EXPECT_EQ(board->metrics.rowsPerCell, c.rows) << c.height;
        RECT r;
        GetWindowRect(board->cells[5]->hwnd, &r);
        POINT at{r.left, r.top};
        ScreenToClient(board->GetHandle(), &at);
        // Cell 5 is the last column of the middle row. The width is divided before it is doubled,
        // so the columns start at whole multiples of one cell width: 700 gives 233 and 466.
        EXPECT_EQ(at.x, (c.width / 3) * 2);
        EXPECT_EQ(at.y, c.height / 3);
    }
}

TEST_F(RankingBoard, ARoundAsksTheSixTypesInTheirChainAndStops) {
    Online();
    Make(shA);
    EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{1, 11}}));
    // Each pair is a type and its request parameter. The order is 1, 6, 2, 3, 4, 5, not numeric,
    // and a reply must bring exactly one new request; the empty files show that the chain does not
    // depend on records.
    const std::pair<int, int> chain[] = {{6, 21}, {2, 20}, {3, 12}, {4, 13}, {5, 8}};
    int type = 1;
    for (const auto& next : chain) {
        Reply(type, "");
        EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{next})) << "after " << type;
        type = next.first;
    }
    Reply(5, "");
    EXPECT_TRUE(Asked().empty());
    // A growth past 20 rows a cell starts a round; without market rights nothing is asked.
    board->SetBounds(0, 0, 600, 1300);
    EXPECT_EQ(Asked().size(), 1u);
    // With the rights gone, even a rerank command must leave the queue empty.
    memset(MarketRightTable, 0, sizeof MarketRightTable);
    board->ViewCommand(ViewCommand::Periodic, STKPTR(uint32_t(0)), int32_t(PeriodicTask::Rerank), 0);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(RankingBoard, BlockSwitchesOnlyToAnotherCategory) {
    Online();
    const int list = BlockMakeList("自选", nullptr, 0);
    Make(shA);
    // Throws away the request of the first show, so that the checks below see only what a switch
    // causes.
    Asked();
    // Neither the block already shown nor a hand-made list may start a round or replace the block.
    for (int id : {shA, list}) {
        board->ViewCommand(ViewCommand::ShowContract, STKPTR(uint32_t(0)), id, 0);
        EXPECT_TRUE(Asked().empty()) << id;
        EXPECT_EQ(board->BlockId(), shA);
    }
    board->ViewCommand(ViewCommand::ShowContract, STKPTR(uint32_t(0)), shB, 0);
    EXPECT_EQ(board->BlockId(), shB);
    EXPECT_EQ(board->memberCount, 1);
    EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{1, 11}}));
}

TEST_F(RankingBoard, RepliesFillTheirCellsAndMembersWithoutARecordKeepTheirDefaults) {
    Make(shA);
    ASSERT_EQ(board->memberCount, 3);
    // Type 1: last and reference prices; 601318 has no record.
    Reply(1, Bytes<int32_t>(0) + Bytes<int32_t>(11000) + Bytes<int32_t>(10000) + Bytes<int32_t>(0) +
                 Bytes<int32_t>(9000) + Bytes<int32_t>(10000));
    EXPECT_EQ(Cell(0), (std::vector<std::string>{"600000", "600519", "601318"}));
    EXPECT_EQ(Cell(3), (std::vector<std::string>{"600519", "600000", "601318"}));
    EXPECT_EQ(Cell(3, true)[0], "-10.000");
    // The default has opposite signs in the two cells, so a member without a record comes last
    // whether the cell ranks downwards or upwards.
    EXPECT_EQ(board->cells[0]->rows.GetAt(2).value, -kNoRankValue);
    EXPECT_EQ(board->cells[3]->rows.GetAt(2).value, kNoRankValue);
    const int32_t filled = Quote(0, 0).last;
    EXPECT_EQ(filled, 11000) << "the reply fills an empty quote";
    const uint32_t flags = board->cells[0]->rows.GetAt(0).flags;
    EXPECT_EQ(flags, 0x22u);
    // Types 2 and 4 with no records at all: 0 and 1.
    Reply(2, "");
    Reply(4, "");
    EXPECT_EQ(Cell(2, true), (std::vector<std::string>{"0.000", "0.000", "0.000"}));
    EXPECT_EQ(Cell(7, true), (std::vector<std::string>{"1.000", "1.000", "1.000"}));
    // Type 5: turnover in ten thousands; a type outside 1..6 changes nothing.
    Reply(5, Bytes<int32_t>(0) + Bytes<double>(2e4) + Bytes<int32_t>(0) + Bytes<double>(9e4));
    EXPECT_EQ(Cell(8), (std::vector<std::string>{"600519", "600000", "601318"}));
    // 90000 is shown as 9.000 and puts 600519 ahead of 600000 with its 2.000.
    EXPECT_EQ(Cell(8, true)[0], "9.000");
    // Taken for amounts, this record would put 100000.000 at the top of cell 8.
    Reply(9, Bytes<int32_t>(0) + Bytes<double>(1e9));
    EXPECT_EQ(Cell(8, true)[0], "9.000");
    // Names are cut at 20 bytes without halving a character.
    EXPECT_STREQ(board->cells[0]->rows.GetAt(2).name, "中国平安保险集团股份");
}

// Prices from the reply file at the ends of their range: each ranking takes the change after widening them.
TEST_F(RankingBoard, PricesAtTheEndsOfTheirRangeRankByTheirWidenedChange) {
    Make(shA);
    struct Case {
        int type, cell;
        int32_t a, b, c;
    };
    // The differences do not fit 32 bits, some by just one: INT32_MAX minus -1 is 2147483648, and
    // -2 minus INT32_MAX is -2147483649. Subtracting before widening would turn the sign of the
    // change. The field c is used by type 3 alone.
    const Case cases[] = {
        {1, 0, INT32_MAX, INT32_MIN + 1, 0},
        {1, 0, INT32_MIN, INT32_MAX, 0},
        {1, 0, INT32_MAX, -1, 0},
        {6, 1, -2, INT32_MAX, 0},
        {6, 1, INT32_MAX, INT32_MIN, 0},
        {3, 6, INT32_MAX, INT32_MIN, 1},
        {3, 6, INT32_MIN, INT32_MAX, -7},
    };
    // Finds the value by code rather than by row, because the place of 600000 changes with the
    // sign of its change.
    auto valueOf = [&](int cell) {
        for (int k = 0; k < board->cells[cell]->RowCount(); ++k) {
            const ISCI row = board->cells[cell]->rows.GetAt(k);
            if (strcmp(GetNameItem(row.stock.Get())->code, "600000") == 0) return row.value;
        }
        return kNoRankValue;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.a) + " from " + std::to_string(c.b));
        // A reply fills a quote that is empty, so the prices of the previous case must go first;
        // otherwise cell 3 would still rank by them.
        Quote(0, 0).last = 0;
        Quote(0, 0).prevSettlement = 0;
        // Type 3 records have a fourth field, the price the difference is divided by; the other
        // two types divide by their second price.
        Reply(c.type, Bytes<int32_t>(0) + Bytes(c.a) + Bytes(c.b) + (c.type == 3 ? Bytes(c.c) : ""));
        const double expected = (double(c.a) - double(c.b)) * 100 / (c.type == 3 ? c.c : c.b);
        EXPECT_DOUBLE_EQ(valueOf(c.cell), expected);
        // The advance list ranks the quotes the reply filled in.
        if (c.type == 1) {
            EXPECT_DOUBLE_EQ(valueOf(3), expected);
        }
    }
}

TEST_F(RankingBoard, AnEmptyOrMissingBlockReadsNothingButTheCellsExist) {
    const int empty = BlockMakeList("空", nullptr, 0);
    Make(empty);
    for (InteSortChild* cell : board->cells) ASSERT_NE(cell, nullptr);
    Reply(1, Bytes<int32_t>(0) + Bytes<int32_t>(11000) + Bytes<int32_t>(10000));
    EXPECT_EQ(board->cells[0]->RowCount(), 0);
    delete board;
    // No block has this number. The board must still create its nine cells and ignore the record,
    // as it does for the empty list.
    Make(4000);
    for (InteSortChild* cell : board->cells) ASSERT_NE(cell, nullptr);
    Reply(1, Bytes<int32_t>(0) + Bytes<int32_t>(11000) + Bytes<int32_t>(10000));
    EXPECT_EQ(board->cells[0]->RowCount(), 0);
}

TEST_F(RankingBoard, ArrowsMoveBetweenCellsAndWrapAround) {
    Make(shA);
    // Gives cell 2 its three rows; the cells of other types stay empty, yet the arrows can still
    // stop on them.
    Reply(2, "");
    // A click on the first data row of the top left cell (row height 17: the title band, then rows).
    vxtest::Click(board->cells[0]->hwnd, 30, 17 + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->activeCell == 0 && board->cells[0]->selected == 0; }));
    const int cellOf2 = 2;
    // 17 * 2 + 5 = 39 lies in the third band of the cell; without the title that is row 1.
    vxtest::Click(board->cells[cellOf2]->hwnd, 30, 17 * 2 + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->activeCell == 2; }));
    EXPECT_EQ(board->cells[2]->selected, 1);
    EXPECT_EQ(board->cells[0]->selected, -1) << "the other cell lets its row go";
    // The keys go to the board as the active cell of its page (the click leaves the focus with the host here).
    ::SetFocus(board->GetHandle());
    struct Step {
        WORD key;
        int cell, row;
    };
    // The steps run on from row 1 of cell 2, each starting where the last one ended. Rows count to
    // 9, the tenth that fits a cell, whether or not a member is listed there.
    const Step steps[] = {
        {VK_RIGHT, 0, 1},                                // the last column wraps to the first of the same row
        {VK_LEFT, 2, 1},  {VK_UP, 2, 0}, {VK_UP, 8, 9},  // row 0 of the top row: the bottom row's last row
        {VK_DOWN, 2, 0},                                 // past the last row: the top row again
        {VK_DOWN, 2, 1},
    };
    for (const Step& s : steps) {
        vxtest::PressKey(board->GetHandle(), s.key);
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            return board->activeCell == s.cell && board->cells[s.cell]->selected == s.row;
        })) << "key "
            << s.key << " gave cell " << board->activeCell << " row " << board->cells[board->activeCell]->selected;
    }
    // The selection moved through four cells' worth of steps and must have left nothing behind:
    // one row in one cell is selected at a time.
    for (int i = 0; i < 9; ++i)
        if (i != 2) {
            EXPECT_EQ(board->cells[i]->selected, -1) << i;
        }
}

TEST_F(RankingBoard, ADoubleClickOnARowOpensItsChartAndEnterOnARowPastTheListNothing) {
    Make(shA);
    Reply(2, "");
    MSG m;
    // Removes earlier events, so the one found after the double click was caused by it.
    while (PeekMessageA(&m, host.GetHandle(), WM_QUOTE_EVENT, WM_QUOTE_EVENT, PM_REMOVE)) {
    }
    vxtest::DoubleClick(board->cells[2]->hwnd, 30, 17 * 2 + 5);
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] { return PeekMessageA(&m, host.GetHandle(), WM_QUOTE_EVENT, WM_QUOTE_EVENT, PM_REMOVE) != 0; }));
    const VIEW_ATTR_15* chart = reinterpret_cast<const VIEW_ATTR_15*>(m.lParam);
    EXPECT_EQ(chart->kind, ViewKind::Trend);
    EXPECT_EQ(chart->contract.Get(), board->cells[2]->rows.GetAt(1).stock.Get());
    // The chart also takes over the board's block, not just the instrument.
    EXPECT_EQ(chart->blockShown, shA);
    // The fifth row of a cell of three rows.
    vxtest::Click(board->cells[0]->hwnd, 30, 17 * 5 + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->activeCell == 0 && board->cells[0]->selected == 4; }));
    ::SetFocus(board->GetHandle());
    // Noted before Enter, because the window may handle an event while the queue is drained; the
    // queue and this count together catch both outcomes.
    const int handled = host.quoteEvents;
    vxtest::PressKey(board->GetHandle(), VK_RETURN);
    vxtest::Drain(board->GetHandle());
    // A chart asked for is either still queued or handled by the window by now.
    EXPECT_FALSE(PeekMessageA(&m, host.GetHandle(), WM_QUOTE_EVENT, WM_QUOTE_EVENT, PM_REMOVE));
    EXPECT_EQ(host.quoteEvents, handled);
}

}  // namespace

namespace {

TEST_F(RankingBoard, ARightClickOnACellOffersTheLinkItemCheckedAsTheBoardFollows) {
    vxtest::RecordingBoardServices link;
    SetQuoteBoardServices(&link);
    Make(shA);
    board->linked = 1;
    vxtest::PopupMenus menus;
    // The function is asked for the item's check mark, which must match the link state before the
    // choice is made.
    menus.Choose(board->NISS1->GetCommand(), [&] { return board->NISS1->Checked; });
    vxtest::Click(board->cells[4]->hwnd, 30, 30, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->linked == 0; }));
    EXPECT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(link.linkChecksCleared, 1) << "the main window's link item unchecked";

    // The link is off now, so the item must show unchecked; choosing it turns the link on again.
    menus.Choose(board->NISS1->GetCommand(), [&] { return !board->NISS1->Checked; });
    vxtest::Click(board->cells[0]->hwnd, 30, 30, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->linked == 1; }));
    EXPECT_EQ(link.linkChecksCleared, 1) << "turning the link on leaves the main window's item alone";
    SetQuoteBoardServices(nullptr);
}

}  // namespace
