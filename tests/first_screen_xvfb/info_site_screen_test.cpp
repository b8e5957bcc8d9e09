// The information side of the whole program against the local web site as run.sh serves it: F10 on a future, F9 and
// 帮助 > 免责条款 show the site's texts in the program's own windows, and once the disclaimer is closed the board
// takes the keys again; with the server stopped, F10 and F9 say they could not fetch in place of the texts.
#ifdef VX_FIRST_SCREEN_TESTS

#include <map>
#include <string>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr int kHelpX = 428;
// 帮助's 免责条款(&N): after two items and a separator.
constexpr int kMenuBorder = 3, kMenuItem = 23, kSeparator = 9;
constexpr int kDisclaimerY = kMenuBorder + 2 * kMenuItem + kSeparator + kMenuItem / 2;
// Inside the cell, clear of its frame (the quote strip takes the right of the screen): the F10 text below its title
// tabs, the news page from the top.
constexpr int kCellLeft = 40, kCellRight = 1540, kCellBottom = 1040;
constexpr int kF10Top = 140, kNewsTop = 80;
// Two futures rows of the start board (the Shanghai exchange's), and its row-number column.
constexpr int kFirstRowY = 300, kSecondRowY = 600;
constexpr int kRowNumbersLeft = 30, kRowNumbersRight = 100, kBoardTop = 100, kBoardBottom = 700;

// The lines of text in the rectangle: runs of rows holding pixels other than its most common colour.
int TextLines(const Grab& g, int left, int top, int right, int bottom) {
    std::map<uint32_t, int> counts;
    for (int y = top; y < bottom; y += 3)
        for (int x = left; x < right; x += 3) ++counts[g.At(x, y)];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, background = colour;
    int lines = 0, run = 0;
    for (int y = top; y <= bottom; ++y) {
        bool inked = false;
        for (int x = left; y < bottom && x < right && !inked; ++x) inked = g.At(x, y) != background;
        if (inked) {
            ++run;
            continue;
        }
        lines += run >= 5;
        run = 0;
    }
    return lines;
}

class InfoSiteScreen : public ScreenSession {
  protected:
    // The text lines of the active cell once its page has come in and held still, within a bounded time.
    int CellLines(const std::string& name, int top, int atLeast) {
        Grab g, previous;
        int lines = 0;
        GrabUntil(
            name, g,
            [&](const Grab& s) {
                lines = TextLines(s, kCellLeft, top, kCellRight, kCellBottom);
                const bool still = previous.width != 0 && s.SameAs(previous, kCellLeft, top, kCellRight, kCellBottom);
                previous = s;
                return still && lines >= atLeast;
            },
            30);
        return lines;
    }
    // The board again after Esc: its title row in its colour.
    void BackToBoard(const std::string& name) {
        Key("Escape");
        const uint32_t title = SchemeColour(33);
        Grab g;
        ASSERT_TRUE(GrabUntil(
            name, g, [&](const Grab& s) { return s.Count(title, 30, 60, 1600, 120) > 5000; }, 30))
            << "Esc did not bring the board back";
    }
};

TEST_F(InfoSiteScreen, F10F9AndTheDisclaimerShowTheSitesTextsAndSayWhenTheServerIsGone) {
    std::string why;
    ASSERT_TRUE(ServeInfoSite(why)) << why;
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());

    // F10 on a future: its overview's lines, asked of the site.
    Click(200, kFirstRowY);
    Key("F10");
    EXPECT_GE(CellLines("f10_shown", kF10Top, 4), 4) << "no F10 text; the site answered:\n" << InfoSiteLog();
    EXPECT_NE(InfoSiteLog().find("type=txt"), std::string::npos) << InfoSiteLog();
    ASSERT_NO_FATAL_FAILURE(BackToBoard("f10_left"));

    // F9: the site's news page, its types and their items.
    Key("F9");
    EXPECT_GE(CellLines("news_shown", kNewsTop, 20), 20) << "no news page; the site answered:\n" << InfoSiteLog();
    ASSERT_NO_FATAL_FAILURE(BackToBoard("news_left"));

    // 帮助 > 免责条款: the notice's lines in its box; closed by Enter, the board takes the arrows again.
    Window help, notice;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    MoveTo(help.x + 40, help.y + kDisclaimerY);
    Click(help.x + 40, help.y + kDisclaimerY);
    ASSERT_TRUE(WaitForOther({frame.id, help.id}, 400, 300, notice)) << "no 免责条款 box";
    Grab shown;
    EXPECT_TRUE(GrabUntil(
        "disclaimer_shown", shown,
        [&](const Grab& s) {
            return TextLines(s, notice.x + 12, notice.y + 12, notice.x + notice.width - 24,
                             notice.y + notice.height - 50) >= 3;
        },
        30))
        << "no disclaimer text";
    ASSERT_TRUE(WaitForFocus(notice)) << "the 免责条款 box did not take the keyboard";
    Key("Return");
    ASSERT_TRUE(WindowGone(notice.id)) << "Enter left the 免责条款 box";
    Grab before, after;
    before.Load(GrabScreen("disclaimer_closed"));
    Key("Down");
    EXPECT_TRUE(GrabUntil(
        "disclaimer_row_moved", after,
        [&](const Grab& g) {
            return before.Differing(g, kRowNumbersLeft, kBoardTop, kRowNumbersRight, kBoardBottom) > 200;
        },
        20))
        << "Down did not move the board's current row after 免责条款 closed";

    // The server stopped: F10 on another future and F9 each say, on one line, that nothing could be had.
    site_.reset();
    Click(200, kSecondRowY);
    Key("F10");
    const int f10Failed = CellLines("f10_failed", kF10Top, 1);
    EXPECT_GE(f10Failed, 1) << "F10 said nothing";
    EXPECT_LE(f10Failed, 2) << "F10 showed text with no server";
    ASSERT_NO_FATAL_FAILURE(BackToBoard("f10_failed_left"));
    Key("F9");
    const int newsFailed = CellLines("news_failed", kNewsTop, 1);
    EXPECT_GE(newsFailed, 1) << "the news cell said nothing";
    EXPECT_LE(newsFailed, 2) << "the news cell showed a page with no server";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
