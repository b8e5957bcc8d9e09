// The information side of the whole program against the local web site as run.sh serves it: F10 on the board's
// contract fetches its titles and text, F9 shows the news page of the server the login's search chose, and
// 帮助 › 免责条款 shows the notice.
#ifdef VX_FIRST_SCREEN_TESTS

#include <string>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr int kHelpX = 428;
// 帮助's drop-down: a 3-pixel border, items of 23 pixels, separators of 9; 免责条款 follows 使用说明, 快捷键 and a
// separator.
constexpr int kMenuBorder = 3, kMenuItem = 23, kSeparator = 9;
constexpr int kDisclaimerY = kMenuBorder + 2 * kMenuItem + kSeparator + kMenuItem / 2;
// The page below the menu bar and the toolbar.
constexpr int kPageLeft = 0, kPageTop = 100, kPageRight = 1900, kPageBottom = 700;

class InfoSiteScreen : public ScreenSession {
  protected:
    // Lines of nginx's log naming the text, answered with 200.
    int Answered(const std::string& text) const {
        int n = 0;
        const std::string log = InfoSiteLog();
        for (size_t start = 0; start < log.size();) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            if (line.find(text) != std::string::npos && line.find("\" 200 ") != std::string::npos) ++n;
            start = end + 1;
        }
        return n;
    }
};

TEST_F(InfoSiteScreen, F10F9AndTheDisclaimerShowWhatTheLocalServerServes) {
    std::string why;
    ASSERT_TRUE(ServeInfoSite(why)) << why;
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());

    // F10 on the board's current contract: its title index and its first title's text come from the server, and
    // the view shows them.
    Grab board, f10;
    board.Load(GrabScreen("board"));
    Key("F10");
    EXPECT_TRUE(GrabUntil(
        "f10", f10,
        [&](const Grab& g) {
            return Answered("type=idx") > 0 && Answered("type=txt") > 0 &&
                   board.Differing(g, kPageLeft, kPageTop, kPageRight, kPageBottom) > 20000;
        },
        60))
        << "F10 fetched and showed no pages; nginx answered:\n"
        << InfoSiteLog() << "\nthe program said:\n"
        << ProgramLog();
    Key("Escape");

    // F9: the news page of the server the login's search chose, a white page with the day's items.
    Grab news;
    Key("F9");
    EXPECT_TRUE(GrabUntil(
        "news", news,
        [&](const Grab& g) {
            return Answered("GET / ") > 0 && g.Count(0xFFFFFF, kPageLeft, kPageTop, kPageRight, kPageBottom) > 200000;
        },
        60))
        << "F9 showed no news page; nginx answered:\n"
        << InfoSiteLog();
    Key("Escape");

    // 帮助 › 免责条款: the notice, several lines of text in its box.
    Click(900, 400);
    Window help, notice;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    MoveTo(help.x + 40, help.y + kDisclaimerY);
    Click(help.x + 40, help.y + kDisclaimerY);
    ASSERT_TRUE(WaitForOther({frame.id, help.id}, 400, 300, notice)) << "no notice box";
    Grab box;
    box.Load(GrabScreen("disclaimer"));
    int textRows = 0;
    for (int y = notice.y + 10; y < notice.y + 320; ++y) {
        int dark = 0;
        for (int x = notice.x + 10; x < notice.x + 500; ++x) dark += (box.At(x, y) & 0xFF) < 0x60;
        textRows += dark > 3;
    }
    EXPECT_GT(textRows, 30) << "the notice box shows no text";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
