// The T-board's selection: the side a grid stands for, scrolling a row into view, the band of a repainted row and
// the step list of the board's contracts.
#include "options/tboard_selection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chain_fixture.h"
#include "views/contract_step_list.h"

namespace {

using namespace vxtest;

// Checks which row, side and contract the T-board selects, and where a row lies on the screen. The
// fixture builds one chain of four strikes, some with a call or a put missing, and the tests ask
// it for a side, a step list or the row to select after a sort. Rows count from 1 in the order of
// RowOrder, so a test that reverses that order changes what each row number means. The row band
// tests work on plain heights and need no chain.
class Selection : public Chain {
  protected:
    Selection() {
        STKPTR current = Ref(1, "m1707-C-3000");
        EXPECT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
    }
    std::string Code(const STKPTR& p) { return CodeOf(GetNameItem(p)); }
};

TEST_F(Selection, AGridChoosesItsOwnSideOrTheOtherWhenTheRowLacksIt) {
    struct Case {
        int grid, row;
        const char* chosen;
        int side;
    };
    // Rows: 3000 both sides, 3100 call only, 3200 put only, 3300 call only.
    for (const Case& c : std::vector<Case>{{kCallSide, 1, "m1707-C-3000", kCallSide},
                                           {kPutSide, 1, "m1707-P-3000", kPutSide},
                                           {kCallSide, 3, "m1707-P-3200", kPutSide},
                                           {kPutSide, 4, "m1707-C-3300", kCallSide}}) {
        STKPTR chosen;
        int side = -1;
        // The side comes back along with the contract, since it may differ from the grid asked:
        // row 3 has no call, so the calls grid gets the 3200 put and the put side.
        ASSERT_TRUE(SelectSide(chain, c.grid, c.row, 1, chosen, side)) << c.row;
        EXPECT_EQ(Code(chosen), c.chosen);
        EXPECT_EQ(side, c.side) << c.chosen;
    }
    // Set beforehand to a contract that is not an option, so that the last check shows a refused
    // choice leaves it alone.
    STKPTR chosen = Ref(1, "m1707");
    int side = -1;
    // Row 0 is the title and row 5 lies past the four strikes.
    for (int row : {0, 5, -1}) EXPECT_FALSE(SelectSide(chain, kCallSide, row, 1, chosen, side)) << row;
    EXPECT_FALSE(SelectSide(chain, kCallSide, 1, 9, chosen, side)) << "the reference row is checked too";
    EXPECT_EQ(Code(chosen), "m1707");
}

TEST_F(Selection, AStrikeClickKeepsThePutSide) {
    // The current contract decides: a put keeps the put side, a call the call side.
    EXPECT_EQ(StrikeClickSide(chain, Ref(1, "m1707-P-3000"), 1), kPutSide);
    EXPECT_EQ(StrikeClickSide(chain, Ref(1, "m1707-C-3000"), 1), kCallSide);
    EXPECT_EQ(StrikeClickSide(chain, Ref(1, "m1707-P-3000"), -1), kCallSide) << "no previous row";
}

TEST_F(Selection, TheStepListHoldsEachRowsCallThenPutInDisplayOrder) {
    std::reverse(chain.RowOrder.begin(), chain.RowOrder.end());
    int32_t index = -1;
    // The index counts contracts from 0, not rows: the 3000 put stands in row 4 and is the fifth
    // contract, hence 4.
    const uint32_t id = GetContractList(chain, Ref(1, "m1707-P-3000"), index);
    ContractStepList* list = FindContractStepList(id);
    ASSERT_NE(list, nullptr);
    std::vector<STKPTR> items(list->Items, list->Items + list->Count);
    EXPECT_EQ(Codes(items), (std::vector<std::string>{"m1707-C-3300", "m1707-P-3200", "m1707-C-3100", "m1707-C-3000",
                                                      "m1707-P-3000"}));
    // A new list comes without a reference, so the test takes one and releases it again to balance
    // the count.
    EXPECT_EQ(list->RefCount, 0);
    EXPECT_EQ(index, 4);
    AddStepListRef(id);
    ReleaseStepList(id);
    const uint32_t other = GetContractList(chain, Ref(1, "m1709-C-3000"), index);
    EXPECT_EQ(index, 0) << "a contract not on the board";
    AddStepListRef(other);
    ReleaseStepList(other);
}

TEST(RowBands, RowsBelowTheTallFocusRowMoveDown) {
    struct Case {
        int row, top, focus;
        RowBand band;
    };
    // Default height 20, the focus row 1.5 times as high, one title row.
    for (const Case& c : std::vector<Case>{{3, 1, 3, {60, 30}},
                                           {4, 1, 3, {90, 20}},
                                           {2, 1, 3, {40, 20}},
                                           {4, 2, 1, {60, 20}},  // the focus row scrolled away
                                           {4, 2, -1, {60, 20}}}) {
        // Row 3 starts below the title and two plain rows, 3 x 20 = 60, and is 20 x 1.5 = 30 high,
        // so row 4 starts at 90. With top row 2 and the focus on row 1 the extra 10 pixels are not
        // added, and row 4 starts at 60.
        const RowBand band = RowRectangle(c.row, 1, c.top, 20, 1.5, c.focus);
        EXPECT_EQ(band.top, c.band.top) << c.row << " " << c.focus;
        EXPECT_EQ(band.height, c.band.height) << c.row << " " << c.focus;
    }
}

TEST(RowBands, ARowBelowTheViewBecomesTheLastVisibleOne) {
    const std::vector<int> heights = {20, 20, 30, 20, 20, 20, 20};
    // Counting back from row 6, rows 6, 5 and 4 fill the 60 pixels exactly and row 3 would make
    // 80. The title's height is not part of the 60.
    EXPECT_EQ(TopRowShowing(6, 1, heights, 60), 4);
    EXPECT_EQ(TopRowShowing(2, 1, heights, 60), 1) << "already in view";
    EXPECT_EQ(TopRowShowing(1, 3, heights, 60), 1) << "above the view: it becomes the top row";
}

}  // namespace

namespace {

// Causes 1 and 2 go to row 1 on the side passed in, or the other one if that is missing. Causes 0
// and 3 follow the current contract to its row and take the side from it, not from the argument;
// if it is not on the board, cause 3 falls back to row 1.
TEST_F(Selection, AfterASortTheCauseDecidesTheRow) {
    std::reverse(chain.RowOrder.begin(), chain.RowOrder.end());  // 3300 call only, 3200 put only, 3100, 3000
    struct Case {
        int cause, side;
        const char* current;
        int row, grid;
        bool scroll;
    };
    for (const Case& c : std::vector<Case>{
             {2, kPutSide, "m1707-P-3000", 1, kCallSide, true},  // row 1 has no put
             {1, kCallSide, "m1707-P-3000", 1, kCallSide, true},
             {0, kCallSide, "m1707-P-3000", 4, kPutSide, true},
             {3, kCallSide, "m1707-P-3200", 2, kPutSide, false},  // the periodic re-sort keeps the scroll
             {3, kCallSide, "m1709-C-3000", 1, kCallSide, false},
         }) {
        const RowChoice choice = ReselectAfterSort(chain, c.cause, c.side, Ref(1, c.current));
        EXPECT_EQ(choice.row, c.row) << c.cause << " " << c.current;
        EXPECT_EQ(choice.grid, c.grid) << c.cause << " " << c.current;
        EXPECT_EQ(choice.scroll, c.scroll) << c.cause << " " << c.current;
    }
    std::swap(chain.RowOrder[0], chain.RowOrder[1]);  // row 1 is now the put-only 3200
    EXPECT_EQ(ReselectAfterSort(chain, 2, kCallSide, Ref(1, "m1707")).grid, kPutSide) << "row 1 has no call";
    // An empty chain has no row to select, which row 0 expresses.
    EXPECT_EQ(ReselectAfterSort(OptionChain{}, 2, kCallSide, Ref(1, "m1707")).row, 0);
}

}  // namespace
