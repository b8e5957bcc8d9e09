// Two small dialogs of the whole program used by hand: 屏幕截图(&B) from the menu bar frames a region of the quote
// strip, its right edge dragged, a double click and a typed name save exactly the pixels the frozen screen showed
// there; 关于(&A) shows its box, and once it is closed the arrow keys move the board's current row again.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr int kMenuBarY = 12;
constexpr int kSystemX = 67, kHelpX = 428;
// Drop-down rows: a 3-pixel border, items of 23 pixels, separators of 9.
constexpr int kMenuBorder = 3, kMenuItem = 23, kSeparator = 9;
// 系统's 屏幕截图(&B), the fourth item; 帮助's 关于(&A), after five items and two separators.
constexpr int kCaptureY = kMenuBorder + 3 * kMenuItem + kMenuItem / 2;
constexpr int kAboutY = kMenuBorder + 5 * kMenuItem + 2 * kSeparator + kMenuItem / 2;
// The framed region over the quote strip, and where its right edge is dragged to.
constexpr int kFrameLeft = 1815, kFrameTop = 150, kFrameRight = 1880, kFrameBottom = 330, kDraggedRight = 1905;
// The board's row-number column, where only the current row's bar changes.
constexpr int kRowNumbersLeft = 30, kRowNumbersRight = 100, kBoardTop = 100, kBoardBottom = 700;

class SmallDialogsScreen : public ScreenSession {
  protected:
};

TEST_F(SmallDialogsScreen, TheCaptureSavesTheFramedPixelsAndTheAboutBoxGivesTheKeysBack) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());

    // 系统 > 屏幕截图(&B): the frozen screen over everything.
    Window system, capture;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kSystemX, system));
    MoveTo(system.x + 40, system.y + kCaptureY);
    Grab menuOpen;
    ASSERT_TRUE(menuOpen.Load(GrabScreen("capture_menu_open")));
    Click(system.x + 40, system.y + kCaptureY);
    ASSERT_TRUE(WaitForOther({frame.id}, 1900, 1000, capture)) << "no capture over the screen";
    Grab frozen;
    frozen.Load(GrabScreen("capture_frozen"));
    // The menu that ran the command is not in the copy: what lay under it shows there instead.
    const int menuPixels = system.width * system.height;
    ASSERT_GT(menuPixels, 0);
    EXPECT_GT(frozen.Differing(menuOpen, system.x, system.y, system.x + system.width, system.y + system.height),
              menuPixels / 2)
        << "the frozen screen still shows the menu that opened it";

    // A frame dragged over the strip, its right edge dragged further, a double click inside, a name typed.
    Drag(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
    Drag(kFrameRight, (kFrameTop + kFrameBottom) / 2, kDraggedRight, (kFrameTop + kFrameBottom) / 2);
    GrabScreen("capture_framed");
    DoubleClick((kFrameLeft + kDraggedRight) / 2, (kFrameTop + kFrameBottom) / 2);
    Window save;
    ASSERT_TRUE(WaitForOther({frame.id, capture.id}, 200, 150, save)) << "no save dialog";
    ASSERT_TRUE(WaitForFocus(save)) << "the save dialog did not take the keyboard";
    Type("shot");
    Key("Return");

    // The file in the program's folder, in the first type offered, holds the framed pixels of the frozen screen.
    std::string saved;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (saved.empty() && std::chrono::steady_clock::now() < until) {
        for (const char* name : {"shot.png", "shot.jpg", "shot.bmp", "shot.gif"})
            if (std::filesystem::exists(tree_.Program() + "/" + name)) saved = tree_.Program() + "/" + name;
        if (saved.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(saved.empty()) << "nothing saved in " << tree_.Program();
    ASSERT_TRUE(WindowGone(capture.id)) << "the capture stayed after saving";
    const std::string ppm = tree_.Root() + "/shot.ppm";
    Shell("convert " + Quote(saved) + " -depth 8 " + Quote(ppm));
    Grab shot;
    ASSERT_TRUE(shot.Load(ppm)) << saved;
    EXPECT_EQ(shot.width, kDraggedRight - kFrameLeft - 1) << saved;
    EXPECT_EQ(shot.height, kFrameBottom - kFrameTop - 1) << saved;
    int differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            differing += shot.At(x, y) != frozen.At(kFrameLeft + 1 + x, kFrameTop + 1 + y);
    EXPECT_EQ(differing, 0) << "of " << shot.width * shot.height << " pixels in " << saved;

    // 帮助 > 关于(&A): its box; closed, the board takes the arrow keys again.
    Click(900, 400);
    Window help, about;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    MoveTo(help.x + 40, help.y + kAboutY);
    Click(help.x + 40, help.y + kAboutY);
    ASSERT_TRUE(WaitForOther({frame.id, help.id}, 300, 200, about)) << "no 关于 box";
    GrabScreen("about_box");
    Key("Escape");
    ASSERT_TRUE(WindowGone(about.id)) << "Esc left the 关于 box";
    Grab before, after;
    before.Load(GrabScreen("about_closed"));
    Key("Down");
    EXPECT_TRUE(GrabUntil(
        "about_row_moved", after,
        [&](const Grab& g) {
            return before.Differing(g, kRowNumbersLeft, kBoardTop, kRowNumbersRight, kBoardBottom) > 200;
        },
        20))
        << "Down did not move the board's current row after 关于 closed";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
