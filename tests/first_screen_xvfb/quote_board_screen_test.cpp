// The start page end to end: after the login the page's quote board shows the first futures exchange block, its
// title row and its rows in the colour scheme's colours, its prices move with the feed and flash as they change; a
// code of another block typed over the board opens the keyboard wizard at the main window's bottom right with the hit
// as its current row, and Enter shows that instrument in a chart in the board's place.
#ifdef VX_FIRST_SCREEN_TESTS

#include "screen_session.h"
#include "tools/marketgen/exchange_blocks.h"

namespace {

using namespace screen;

// The board fills the page from the left; this column holds no text in any row (left of the row numbers).
constexpr int kProbeX = 40;
constexpr int kPageBottom = 1040, kPageRight = 1640;

// The rows of the board in the even-row colour down the probe column from the first data row: every second row of
// a block's contracts, none below the last.
int EvenRows(const Grab& g, const BoardRows& board, uint32_t evenRow) {
    int rows = 0;
    for (int y = board.Row(1); y < kPageBottom;) {
        int end = y;
        while (end < kPageBottom && g.At(kProbeX, end) == g.At(kProbeX, y)) ++end;
        if (g.At(kProbeX, y) == evenRow && end - y >= board.rowHeight - 2) ++rows;
        y = end;
    }
    return rows;
}

class QuoteBoardScreen : public ScreenSession {};

TEST_F(QuoteBoardScreen, TheStartBoardFollowsTheFeedAndTheWizardOpensATypedInstrument) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    const uint32_t title = SchemeColour(33), evenRow = SchemeColour(62), oddRow = SchemeColour(16);
    const uint32_t flash = SchemeColour(24);
    ASSERT_NE(evenRow, oddRow);

    // Rows 2 and 3 in the two row colours below the title row (row 1 may be the current row).
    BoardRows board;
    auto boardShown = [&](const Grab& g) {
        return FindBoard(g, title, board) && board.Row(4) < kPageBottom &&
               g.At(kProbeX, board.Row(2) + board.rowHeight / 2) == evenRow &&
               g.At(kProbeX, board.Row(3) + board.rowHeight / 2) == oddRow;
    };
    Grab first;
    ASSERT_TRUE(GrabUntil("board_1", first, boardShown, 60))
        << std::hex << "no title row in " << title << " over rows in " << evenRow << " and " << oddRow;
    const int rowsTop = board.Row(1), rowsBottom = board.Row(4);

    // The block shown is the first exchange block the simulator serves, the start page's first: as many rows as it
    // has futures (the index block the board showed before has a handful).
    const auto served = marketgen::ExchangeBlocks(sim_.Market());
    const auto& firstBlock = served.at(0).blocks.at(0);
    ASSERT_EQ(firstBlock.name, "上海期货交易所");
    const int contracts = int(firstBlock.members.size());
    ASSERT_LT(board.Row(contracts + 2), kPageBottom) << "the block's rows do not fit the page";
    EXPECT_EQ(EvenRows(first, board, evenRow), contracts / 2) << "the board does not list the block's futures";

    // The feed moves the prices, and a changed cell flashes in the flash colour, which goes again.
    Grab second;
    EXPECT_TRUE(GrabUntil(
        "board_2", second, [&](const Grab& g) { return !first.SameAs(g, 0, rowsTop, kPageRight, rowsBottom); }, 30))
        << "the board's rows did not change with the feed";
    std::vector<std::pair<int, int>> flashed;
    Grab lit;
    ASSERT_TRUE(GrabUntil(
        "board_flash", lit,
        [&](const Grab& g) {
            flashed.clear();
            for (int y = rowsTop; y < rowsBottom; y += 3)
                for (int x = kProbeX; x < kPageRight; x += 3)
                    if (g.At(x, y) == flash) flashed.emplace_back(x, y);
            return flashed.size() > 20;
        },
        30))
        << "no cell flashed in " << std::hex << flash;
    Grab later;
    EXPECT_TRUE(GrabUntil(
        "board_flash_gone", later,
        [&](const Grab& g) {
            for (auto [x, y] : flashed)
                if (g.At(x, y) != flash) return true;
            return false;
        },
        30))
        << "the flash never went";

    // A futures code of a block the board does not show: the wizard at the main window's bottom right, its hit
    // the current row (grey) right under the edit.
    // The first character opens the wizard; the rest is typed into it once it shows, as a user sees it come.
    Click(kProbeX, board.Row(2) + board.rowHeight / 2);
    Type("m");
    Window wizard;
    ASSERT_TRUE(WaitForPopup(frame, 600, 400, wizard, 30)) << "no keyboard wizard";
    Type("27");
    EXPECT_EQ(wizard.x, frame.x + frame.width - wizard.width - 3);
    EXPECT_EQ(wizard.y, frame.y + frame.height - wizard.height - 19);
    Grab listed;
    const int gx = wizard.x, gy = wizard.y;
    EXPECT_TRUE(GrabUntil(
        "wizard", listed,
        [&](const Grab& g) {
            // The first list row (under the edit of about 20 pixels) is grey across, the next is not.
            return g.Count(0x808080, gx, gy + 20, gx + wizard.width, gy + 40) > wizard.width &&
                   g.Count(0x808080, gx, gy + 45, gx + wizard.width, gy + 60) == 0;
        },
        20))
        << "the wizard's first hit is not its grey current row";

    // Enter: the wizard goes and the instrument is shown in the board's cell, which then holds no board.
    Key("Return");
    Grab shown;
    EXPECT_TRUE(GrabUntil(
        "instrument_shown", shown,
        [&](const Grab& g) {
            BoardRows none;
            return VisibleWindows(program_).size() == 1 && !FindBoard(g, title, none);
        },
        30))
        << "Enter did not show the instrument in the board's place";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
