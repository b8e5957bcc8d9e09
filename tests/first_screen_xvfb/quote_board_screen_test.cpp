// The start page end to end: after the login the page's quote board shows its title row and its rows in the colour
// scheme's colours, its prices move with the feed and flash as they change; a code typed over the board opens the
// keyboard wizard at the main window's bottom right with the hit as its current row, and Enter shows that instrument
// in a chart in the board's place.
#ifdef VX_FIRST_SCREEN_TESTS

#include "screen_session.h"

namespace {

using namespace screen;

// The board fills the page from the left; this column holds no text in any row (left of the row numbers).
constexpr int kProbeX = 40;
constexpr int kPageTop = 60, kPageBottom = 1040, kPageRight = 1640;

struct BoardRows {
    int titleTop = -1, rowHeight = 0;
    int Row(int n) const { return titleTop + n * rowHeight; }  // top of row n, the title being row 0
};

// The runs of one colour down the probe column; the title row is the first run in the title colour that is followed
// by a run in another row colour of the same height.
bool FindBoard(const Grab& g, uint32_t title, BoardRows& board) {
    int y = kPageTop;
    while (y < kPageBottom) {
        int end = y;
        while (end < kPageBottom && g.At(kProbeX, end) == g.At(kProbeX, y)) ++end;
        if (g.At(kProbeX, y) == title && end - y >= 14 && end - y <= 40) {
            board.titleTop = y;
            board.rowHeight = end - y;
            return true;
        }
        y = end;
    }
    return false;
}

class QuoteBoardScreen : public ScreenSession {};

TEST_F(QuoteBoardScreen, TheStartBoardFollowsTheFeedAndTheWizardOpensATypedInstrument) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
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

    // A futures code, of a block the board does not show: the wizard at the main window's bottom right, its hit
    // the current row (grey) right under the edit.
    Click(kProbeX, board.Row(2) + board.rowHeight / 2);
    Type("cu");
    Window wizard;
    ASSERT_TRUE(WaitForPopup(frame, 600, 400, wizard, 30)) << "no keyboard wizard";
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
