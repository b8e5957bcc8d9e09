// The quote board as its callers drive it: made from a saved cell, tabs changed, view commands, server rankings
// asked and their replies loaded, hidden codes, and contracts dropped onto it.
#include "board/report_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_rows.h"
#include "board/board_sorts.h"
#include "board/table_defs.h"
#include "controls/vexa_tab_set.h"
#include "marketdata/info_client.h"
#include "marketdata/quote_record.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/request_queue.h"
#include "report_fixture.h"
#include "win32/shlobj.h"

namespace {

using namespace vxtest;
using BoardConstruction = ReportTest;
using BoardTabs = ReportTest;
using BoardHiding = ReportTest;
using BoardRanking = ReportTest;
using BoardDrop = ReportTest;

// Codes of instruments 0 to 3 of market 0 in index order, the rows a copper board shows while it
// is unsorted and nothing is hidden.
const std::vector<std::string> kCopper = {"cu2405", "cu2406", "cu2407", "cu2409"};

// The block saved as current is a loaded one but not among the tabs given to Make, so the board
// must not show it. The saved contract, index 1, stays selected because the block shown instead
// holds it.
TEST_F(BoardConstruction, ASavedCurrentBlockNotListedOpensOnTheFirstListed) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    const int index = ListBlock("股指", 1, {0, 1});
    const int stray = ListBlock("其它", 2, {0});
    Make({copper, index}, stray, Contract(0, 1));
    EXPECT_EQ(board->attr.blockShown, copper);
    EXPECT_EQ(RowCodes(), kCopper);
    EXPECT_EQ(CurrentCode(), "cu2406");
}

// With 64 tabs taken the contract's block replaces the last one, in slot 63, and the count stays
// at 64. With room left it is appended, so the list grows from 1 to 2.
TEST_F(BoardConstruction, AContractInNoListedBlockBringsItsOwnBlockOverThe64th) {
    const int index = ListBlock("股指", 1, {0, 1});
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    std::vector<int> full(64, index);
    Make(full, index, Contract(0, 2), {0, 9}, false);
    EXPECT_EQ(board->attr.blockCount, 64);
    EXPECT_EQ(board->attr.blockIds[63], copper);
    EXPECT_EQ(board->attr.blockShown, copper);
    delete board;
    board = nullptr;
    Make({index}, index, Contract(0, 2), {0, 9}, false);
    EXPECT_EQ(board->attr.blockCount, 2);
    EXPECT_EQ(board->attr.blockIds[1], copper);
}

// A contract that no block holds is named the first loaded block: a board listing that block shows it and never
// gets a second tab of it, neither when opened on the contract nor when the contract is located.
TEST_F(BoardConstruction, AContractInNoBlockNeverListsTheFirstBlockTwice) {
    const int copper = ListBlock("铜", 0, {0, 1});
    const int index = ListBlock("股指", 1, {0, 1});
    Make({index, copper}, index, Contract(2, 0));
    EXPECT_EQ(board->attr.blockCount, 2);
    EXPECT_EQ(board->tabCount, 2);
    EXPECT_EQ(board->attr.blockShown, copper);
    // Moving to the other tab first gives LocateStock something to do: it has to come back to the
    // copper tab by selecting it, not by adding another.
    board->Tabs->TabIndex = 0;
    ASSERT_EQ(board->attr.blockShown, index);
    board->LocateStock(Contract(2, 0));
    EXPECT_EQ(board->tabCount, 2);
    EXPECT_EQ(board->attr.blockCount, 2);
    EXPECT_EQ(board->attr.blockShown, copper);
    EXPECT_EQ(board->Tabs->TabIndex, 1);
}

TEST_F(BoardConstruction, WithoutRowsAnErrorBoxAndABoardWithNone) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    // The rows and values are among the first blocks the board takes from the guarded heap.
    for (int nth = 1; nth < 40 && boxes.Count() == 0; ++nth) {
        // Each round builds a new board, since the failing allocation is counted from there. The
        // round that raises the box ends the loop and leaves its board in place for the checks
        // below.
        delete board;
        board = nullptr;
        // The fault ends with the round's scope, so the messages sent after the loop run with
        // allocation working again. That the rows stay at 0 there is due to the state the board
        // was left in.
        ScopedFault fault(VxFault::Allocation, nth);
        Make({copper}, copper, Contract(0, 0), {0, 9}, false);
    }
    // This also fails when all 39 rounds pass without a box, which would mean the rows' allocation
    // was not reached.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(boxes.Asked()[0].textGbk, kBoardNoMemoryText);
    // Showing and sorting both work on the rows, so each has to cope with a board that has none.
    SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    EXPECT_EQ(board->rowCount, 0);
    SendMessageA(board->GetHandle(), WM_BOARD_SORT, 9, 0);
    EXPECT_EQ(board->rowCount, 0);
}

// Showing a block that has no tab adds one and selects it, as long as fewer than 64 are open. At
// 64 the command shows a box and the tabs stay as they are.
TEST_F(BoardTabs, AViewCommandShowsABlockOrRefusesThe65th) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    const int index = ListBlock("股指", 1, {0, 1});
    Make({copper}, copper, Contract(0, 0));
    board->ViewCommand(ViewCommand::ShowContract, Contract(0, 0), index, 0);
    EXPECT_EQ(board->tabCount, 2);
    EXPECT_EQ(board->Tabs->TabIndex, 1);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"IF2401", "T2403"}));

    // The 64 blocks need different names but may share a member. They fill the board exactly to
    // its limit, so the index block would be the 65th.
    std::vector<int> many;
    for (int i = 0; i < 64; ++i) many.push_back(ListBlock(("块" + std::to_string(i)).c_str(), 0, {0}));
    delete board;
    board = nullptr;
    Make(many, many[0], Contract(0, 0));
    ASSERT_EQ(board->tabCount, 64);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_EQ(board->ViewCommand(ViewCommand::ShowContract, Contract(0, 0), index, 0), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    // Only the icon bit is tested, as the type also carries the button flags.
    EXPECT_TRUE(boxes.Asked()[0].type & MB_ICONINFORMATION);
}

TEST_F(BoardTabs, AQuoteUpdateMarksOnlyItsRow) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 0));
    // A counter other than 0 tells a stamped row from the untouched ones, whose stamp is 0.
    board->flashCounter = 41;
    // 0x81 is bit 0, the last price, together with bit 7, the volume. The row keeps the mask as
    // sent and takes the current counter, 41, as its stamp.
    board->ViewCommand(ViewCommand::QuoteChanged, Contract(0, 2), 0, 0x81);
    for (int i = 0; i < board->rowCount; ++i) {
        EXPECT_EQ(RowMask(board->rows[i]), i == 2 ? 0x81u : 0u) << i;
        EXPECT_EQ(RowStamp(board->rows[i]), i == 2 ? 41 : 0) << i;
    }
    board->ViewCommand(ViewCommand::QuoteChanged, Contract(0, 2), 0, 0);
    EXPECT_EQ(RowMask(board->rows[2]), 0x81u) << "a mask of 0 keeps the last one";
}

// Hiding works on the selected row: cu2406 goes and the selection falls to cu2407, which moves up
// into its place. The code is recorded under the block's name, so the hiding outlasts the rows and
// holds on the next load until the list is cleared.
TEST_F(BoardHiding, HideRecordsTheCodeAndShowAgainBringsEveryMemberBack) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 1));
    const int before = host.subscriptionUpdates;
    board->H1->Click();
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2405", "cu2407", "cu2409"}));
    EXPECT_EQ(CurrentCode(), "cu2407");
    EXPECT_TRUE(IsHiddenCode("铜", "cu2406"));
    // The update comes in through the message loop, so messages are pumped until the host has
    // counted one more than before the hide.
    PumpUntil([&] { return host.subscriptionUpdates > before; });
    bool allow = true;
    // Calling the tab handler for the tab already shown loads the block again from its members,
    // which still number four.
    board->TabsChange(board->Tabs, 0, allow);
    EXPECT_EQ(board->rowCount, 3) << "a hidden code stays out when the block is loaded again";
    board->W1->Click();
    EXPECT_EQ(RowCodes(), kCopper);
    EXPECT_EQ(HiddenCodes("铜"), "");
}

TEST_F(BoardHiding, AUserBlockNeverHides) {
    // The same click that hides a row on a system block must leave both the rows and the list of
    // hidden codes alone here.
    const int mine = UserBlock("自选", {Contract(0, 0), Contract(0, 1)});
    Make({mine}, mine, Contract(0, 0));
    board->H1->Click();
    EXPECT_EQ(board->rowCount, 2);
    EXPECT_FALSE(IsHiddenCode("自选", "cu2405"));
}

// A ranking request is queued on the info client: its column, and its list or block id.
class BoardRequests : public ReportTest {
  protected:
    BoardRequests() {
        TheRequestQueue.Reset();
        // This client is not connected to a server here, so a request stays in the queue where a
        // test can read it. DestroyInfoClient disposes of it in the destructor.
        SetInfoClient(new TNormalClnt);
    }
    ~BoardRequests() override {
        TheRequestQueue.Reset();
        DestroyInfoClient();
    }
    // Returns null when nothing is queued or when the first slot holds another kind of request.
    // The pointer leads into the queue itself, so its fields have to be read before the next
    // Reset.
    const RequestRecord* LastRanking() {
        // Reset before each request, so a queued one sits in the first slot.
        if (TheRequestQueue.InFlight() + TheRequestQueue.Waiting() == 0) return nullptr;
        const RequestRecord* r = &TheRequestQueue.Slot(0);
        return r->Kind == kRequestRanking ? r : nullptr;
    }
};

TEST_F(BoardRequests, AListedBlockSendsItsFirst320MembersOthersTheirId) {
    const int mine = UserBlock("自选");
    // The record is changed in place, before Make, so the board loads the enlarged block. The 500
    // members repeat the four copper contracts, and only their number matters.
    BlockRecord* user = BlockFindById(int16_t(mine));
    for (int i = 0; i < 500; ++i) {
        user->members[i] = {};
        user->members[i].market = 0;
        user->members[i].index = int16_t(i % 4);
        user->members[i].position = int16_t(i);
    }
    user->memberCount = 500;
    Make({mine}, mine, Contract(0, 0));
    // Drops whatever making the board has queued, so that the first slot can only hold the sort's
    // request.
    TheRequestQueue.Reset();
    SendMessageA(board->GetHandle(), WM_BOARD_SORT, 6, 0);
    const RequestRecord* r = LastRanking();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Param, 6);
    // For a listed block Count is the number of members sent: 500 are held and 320 go out.
    EXPECT_EQ(r->Count, 320);
    // The sequence number travels as the request's id. The board compares it when a reply arrives
    // and ignores one that belongs to an earlier request.
    EXPECT_EQ(int32_t(r->RequestId), board->rankingSequence);
    EXPECT_EQ(int32_t(r->Requester), board->requestBase);

    // For a whole market Count carries the block's id instead of a number of members, and Value2
    // is 0.
    const int market = BlockMakeMarket("上期所", 0);
    board->ViewCommand(ViewCommand::ShowContract, Contract(0, 0), market, 0);
    TheRequestQueue.Reset();
    SendMessageA(board->GetHandle(), WM_BOARD_SORT, 11, 0);
    r = LastRanking();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Count, market);
    EXPECT_EQ(r->Value2, 0u);
}

// Several columns share one ranking: 22 is asked as 7, and 23, 54, 55, 56 and 58 are asked as 10.
// Columns 15 and 87 go out under their own ids, and column 9 sends nothing.
TEST_F(BoardRequests, ColumnsAskedUnderAnotherId) {
    const int market = BlockMakeMarket("上期所", 0);
    Make({market}, market, Contract(0, 0));
    for (auto [column, asked] : std::vector<std::pair<int, int>>{
             {22, 7}, {23, 10}, {54, 10}, {55, 10}, {56, 10}, {58, 10}, {15, 15}, {87, 87}}) {
        TheRequestQueue.Reset();
        SendMessageA(board->GetHandle(), WM_BOARD_SORT, WPARAM(column), 0);
        const RequestRecord* r = LastRanking();
        ASSERT_NE(r, nullptr) << column;
        EXPECT_EQ(r->Param, asked) << column;
    }
    TheRequestQueue.Reset();
    SendMessageA(board->GetHandle(), WM_BOARD_SORT, 9, 0);
    EXPECT_EQ(LastRanking(), nullptr) << "codes sort on the client";
}

}  // namespace

namespace {

// Ranking replies reach the board as files, so these tests work in a temp folder of their own and
// forget it again at the end.
class BoardReplies : public ReportTest {
  protected:
    BoardReplies() { EXPECT_TRUE(SetPrivateTempFolder()); }
    ~BoardReplies() override { TempFolder[0] = '\0'; }
};

TEST_F(BoardReplies, MissingValuesSinkLastBothWaysAndAShortFileLeavesTheRestMissing) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 0));
    // Last prices (÷ 1000): cu2405 none (0), cu2406 3.0, cu2407 5.0; cu2409 past the end of the file.
    const std::string records = Id(Contract(0, 0)) + Bytes<int32_t>(0) + Id(Contract(0, 1)) + Bytes<int32_t>(3000) +
                                Id(Contract(0, 2)) + Bytes<int32_t>(5000);
    // Descending gives 5.0, 3.0 and then the two without a value. A price of 0 counts as missing,
    // just like a contract the file does not mention.
    Reply(6, records, true);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2407", "cu2406", "cu2405", "cu2409"}));
    EXPECT_EQ(board->values[0], 5.0);
    EXPECT_EQ(board->values[3], MissingValue(true));
    EXPECT_EQ(CurrentCode(), "cu2407") << "a sort from a command starts at the first row";
    // Ascending turns only the two real prices round. The marker for a missing value depends on
    // the direction, which is what keeps those rows at the end both ways.
    Reply(6, records, false);
    EXPECT_EQ(RowCodes()[0], "cu2406");
    EXPECT_EQ(RowCodes()[1], "cu2407");
    EXPECT_EQ(board->values[2], MissingValue(false));
}

TEST_F(BoardReplies, OneTableOfColumnsOverTheirRecords) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 0));
    struct Case {
        int column;
        std::string record;  // after the id, for cu2405
        double value;
    };
    // Prices come in thousandths, so 2500 reads 2.5, while column 59 is taken as sent. Column 10
    // is (3500 - 3000) / 1000 = 0.5 and column 11 is (3300 - 3000) x 100 / 3000 = 10. Column 12
    // divides the same range by the third figure: 300 x 100 / 1500 = 20. Column 20 is (30 - 10) x
    // 100 / (30 + 10) = 50, and column 30 is the plain difference, 20.
    const Case cases[] = {
        {2, Bytes<int32_t>(2500), 2.5},
        {59, Bytes<int32_t>(-7), -7},
        {8, Bytes<double>(1.5e9), 1.5e9},
        {7, Bytes<double>(250.0), 250.0},
        {10, Bytes<int32_t>(3500) + Bytes<int32_t>(3000), 0.5},
        {11, Bytes<int32_t>(3300) + Bytes<int32_t>(3000), 10.0},
        {12, Bytes<int32_t>(3300) + Bytes<int32_t>(3000) + Bytes<int32_t>(1500), 20.0},
        {20, Bytes<double>(30.0) + Bytes<double>(10.0), 50.0},
        {30, Bytes<int32_t>(120) + Bytes<int32_t>(100), 20.0},
        {14, Bytes<int32_t>(3300) + Bytes<int32_t>(3000), 0.0},
    };
    for (const Case& c : cases) {
        // Column 14 begins with the two reference records of the stock markets.
        std::string records = c.column == 14 ? std::string(24, '\0') : std::string();
        records += Id(Contract(0, 0)) + c.record;
        Reply(c.column, records);
        // Only cu2405 has a record, so cu2406 is missing and sinks below it, even in the case
        // where the value is -7.
        EXPECT_EQ(RowCodes()[0], "cu2405") << c.column;
        EXPECT_DOUBLE_EQ(board->values[0], c.value) << c.column;
    }
}

TEST_F(BoardReplies, SpeedIsStoredForTheRecordsOwnContractEvenOutOfView) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 0));
    std::string records;
    // A record is 12 bytes, a 4-byte id and two prices, and each gives a speed of (1100 - 1000) x
    // 100 / 1000 = 10.
    for (int i = 0; i < 4; ++i) records += Id(Contract(0, uint16_t(i))) + Bytes<int32_t>(1100) + Bytes<int32_t>(1000);
    // A record naming an instrument past the market's end is only a row value.
    uint16_t beyond = 9999;
    // The fourth record starts at byte 36, and its 16-bit index follows the market and variety
    // bytes, at 38. The index 3 becomes 9999, so quote 3 must keep its 0.
    records.replace(4 * 12 - 12 + 2, 2, Bytes(beyond));
    Reply(21, records);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(GetMarket(0)->quotes[i].fastChange, 10.0f) << i;
    EXPECT_FLOAT_EQ(GetMarket(0)->quotes[3].fastChange, 0.0f);
    EXPECT_DOUBLE_EQ(board->values[3], 10.0);
}

TEST_F(BoardReplies, AStaleSequenceOrAColumnWithoutARuleChangesNothing) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 0));
    const std::string records = Id(Contract(0, 3)) + Bytes<int32_t>(9000);
    // Column 6 has a rule and the record is well formed, so the old sequence number alone must
    // stop it. Otherwise cu2409 would move to the top with 9.0.
    Reply(6, records, true, board->rankingSequence - 1);
    EXPECT_EQ(RowCodes(), kCopper);
    // Here the sequence is the current one, and it is the column that has no rule for its records.
    Reply(15, records);
    EXPECT_EQ(RowCodes(), kCopper);
}

TEST_F(BoardReplies, HiddenCodesStayOutOfARanking) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    // The code is hidden before the board is made, so cu2406 is out of the rows from the start.
    // Its record with 2.0 is still in the reply and must not bring it back.
    AddHiddenCode("铜", "cu2406");
    Make({copper}, copper, Contract(0, 0));
    std::string records;
    for (int i = 0; i < 4; ++i) records += Id(Contract(0, uint16_t(i))) + Bytes<int32_t>(1000 * (i + 1));
    Reply(6, records);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2409", "cu2407", "cu2405"}));
}

// Drops hand a contract over through "<application data>\<n>.txt": market folder, NUL, code, NUL.
class BoardDrops : public ReportTest {
  protected:
    std::string DropFile(int n) {
        char folder[260] = {};
        SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE);
        return std::string(folder) + "\\" + std::to_string(n) + ".txt";
    }
    // Writes the drop file, sends the board its number with the drop point, and returns the
    // answer: 0 when the contract was taken, -1 when it was refused. dataRow counts from 0 without
    // the title row, and a negative one drops below the rows.
    int Drop(const std::string& bytes, int dataRow) {
        const std::string path = DropFile(31);
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        // The file was opened without sharing, so it has to be closed before the board can read
        // and delete it.
        CloseHandle(f);
        // The middle of the row's first cell, or far below the rows.
        POINT at{10, 3000};
        if (dataRow >= 0) {
            const TRect cellRect = board->DrawGrid1->CellRect(0, dataRow + 1);
            at = POINT{cellRect.left + 5, (cellRect.top + cellRect.bottom) / 2};
        }
        // The message carries the point in screen coordinates, while CellRect gives it relative to
        // the grid.
        ClientToScreen(board->DrawGrid1->GetHandle(), &at);
        const int result =
            int(SendMessageA(board->GetHandle(), WM_DROP_STOCK, 31, MAKELPARAM(uint16_t(at.x), uint16_t(at.y))));
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the drop file goes in every case";
        return result;
    }
    // Each NUL is added as a string of one character, because a NUL inside a literal would cut the
    // text short there. "shfe" with "cu2409" makes 12 bytes.
    static std::string Text(const std::string& folder, const std::string& code) {
        return folder + std::string(1, '\0') + code + std::string(1, '\0');
    }
    // Reads the codes from the block itself in stored order, which can differ from the order of
    // the rows on a sorted or reversed board.
    std::vector<std::string> Members(int id) {
        std::vector<std::string> out;
        const BlockRecord* b = BlockFindById(int16_t(id));
        for (int i = 0; i < b->memberCount; ++i)
            out.push_back(
                GetNameItem(STKPTR(uint8_t(b->members[i].market), b->members[i].variety, uint16_t(b->members[i].index)))
                    ->code);
        return out;
    }
};

TEST_F(BoardDrops, ASystemBlockOrABadFileRefusesWithoutAMessage) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 0));
    EXPECT_EQ(Drop(Text("shfe", "cu2409"), 0), -1);
    EXPECT_EQ(board->rowCount, 2);
    const int mine = UserBlock("自选", {Contract(0, 0)});
    board->ViewCommand(ViewCommand::ShowContract, Contract(0, 0), mine, 0);
    // The length of 11 keeps the NUL between the parts and leaves out the one after the code.
    EXPECT_EQ(Drop(std::string("shfe\0cu2409", 11), 0), -1) << "the code must end inside the file";
    EXPECT_EQ(Drop(Text("nowhere", "cu2409"), 0), -1);
    EXPECT_EQ(Members(mine), (std::vector<std::string>{"cu2405"}));
}

TEST_F(BoardDrops, AHeldContractMovesOnAnUnsortedBoardAndIsOnlySelectedOnASortedOne) {
    const int mine = UserBlock("自选", {Contract(0, 0), Contract(0, 1), Contract(0, 2)});
    Make({mine}, mine, Contract(0, 0));
    // cu2407 is the third member. Dropped on the first row it moves in front of cu2405, and the
    // block still has three members.
    EXPECT_EQ(Drop(Text("shfe", "cu2407"), 0), 0);
    EXPECT_EQ(Members(mine), (std::vector<std::string>{"cu2407", "cu2405", "cu2406"}));
    EXPECT_EQ(RowCodes(), Members(mine));
    EXPECT_EQ(CurrentCode(), "cu2407");

    // Sorting by code reorders the rows only. The block keeps cu2407 first, so a row no longer
    // tells a position in the block.
    SendMessageA(board->GetHandle(), WM_BOARD_SORT, 9, 0);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2405", "cu2406", "cu2407"}));
    EXPECT_EQ(Drop(Text("shfe", "cu2406"), 2), 0);
    EXPECT_EQ(Members(mine), (std::vector<std::string>{"cu2407", "cu2405", "cu2406"})) << "not moved";
    EXPECT_EQ(CurrentCode(), "cu2406");
    // Grid row 2 is cu2406's own row, counting the title as row 0. The drop was made one row
    // lower, on cu2407.
    EXPECT_EQ(board->DrawGrid1->Row, 2);
}

TEST_F(BoardDrops, BelowTheLastRowAppendsOrInsertsFirstWhenReversed) {
    const int mine = UserBlock("自选", {Contract(0, 0)});
    Make({mine}, mine, Contract(0, 0));
    EXPECT_EQ(Drop(Text("shfe", "cu2406"), -1), 0);
    EXPECT_EQ(Members(mine), (std::vector<std::string>{"cu2405", "cu2406"}));
    // With the block shown in reverse, the place below the last row is the front of the block.
    // IF2401 therefore becomes the first member and still appears last on the board.
    board->sortDescending = 0;
    EXPECT_EQ(Drop(Text("dce", "IF2401"), -1), -1) << "no market of that folder";
    EXPECT_EQ(Drop(Text("cffex", "IF2401"), -1), 0);
    EXPECT_EQ(Members(mine), (std::vector<std::string>{"IF2401", "cu2405", "cu2406"}));
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2406", "cu2405", "IF2401"})) << "shown in reverse";
}

TEST_F(BoardDrops, AFullUserBlockSaysSo) {
    const int mine = UserBlock("自选", {Contract(0, 0)});
    BlockRecord* user = BlockFindById(int16_t(mine));
    // Fills the block to its limit with copies of its one member, numbered by position. cu2406 is
    // not among them, so dropping it would need a new place.
    for (int i = 1; i < kMaxBlockMembers; ++i)
        user->members[i] = user->members[0], user->members[i].position = int16_t(i);
    user->memberCount = kMaxBlockMembers;
    Make({mine}, mine, Contract(0, 0));
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    // Unlike a system block or a bad file, a full block is refused with a message.
    EXPECT_EQ(Drop(Text("shfe", "cu2406"), 0), -1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "自选品种数量太多，请加至其它自选板块。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
}

}  // namespace

namespace {

TEST_F(BoardDrop, TheGridTakesDropsFromTheFirstShow) {
    // OLE must be initialised on the thread before a window can be registered for drops, and each
    // successful call needs its OleUninitialize.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 0), {0, 9, 6}, false);
    HWND grid = board->DrawGrid1->GetHandle();
    // Revoking serves as a probe: it reports DRAGDROP_E_NOTREGISTERED as long as the grid has no
    // target.
    EXPECT_EQ(RevokeDragDrop(grid), DRAGDROP_E_NOTREGISTERED) << "nothing before the first show";
    SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    ASSERT_NE(board->dropTarget, nullptr);
    IDropTarget* first = board->dropTarget;
    SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    EXPECT_EQ(board->dropTarget, first) << "one target for the board's life";
    // Success proves the registration and also ends it, so the grid takes no more drops from here
    // on.
    EXPECT_EQ(RevokeDragDrop(grid), S_OK) << "registered for the grid";
    // The board's own reference is given up while OLE is still running, and the pointer is cleared
    // so that nothing uses the target afterwards.
    board->dropTarget->Release();
    board->dropTarget = nullptr;
    OleUninitialize();
}

}  // namespace
