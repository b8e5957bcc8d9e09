// The first screen end to end: the program laid into a fresh tree as run.sh lays it, against the simulator on free
// ports with a test account, logged in through the login form with keys and a click injected by xdotool; the main
// window then covers the screen with the skin's menu bar and status background and the quote strip's framed cards,
// and its menu bar and toolbar stay as they are while the feed moves the cards. VX_GRAB_DIR keeps the grabs as PNG
// files.
#ifdef VX_FIRST_SCREEN_TESTS

#include "screen_session.h"

namespace {

using namespace screen;

using FirstScreen = ScreenSession;

TEST_F(FirstScreen, LoggingInShowsTheSkinnedMainWindowWhoseStripFollowsTheFeed) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    EXPECT_LE(frame.x, 0);
    EXPECT_LE(frame.y, 0);

    // Skin 1/1 of the shipped defaults: the menu bar as high as its left picture, the toolbar on top below it, the
    // status bar at the bottom as high as the skin says; the strip on the right between them.
    const std::string skin = tree_.Program() + "/skin/1/1";
    int pictureWidth = 0, menuBottom = 0, rightWidth = 0, rightHeight = 0;
    ASSERT_TRUE(BitmapSize(skin + "/lefttop.bmp", pictureWidth, menuBottom));
    ASSERT_TRUE(BitmapSize(skin + "/rightbottom.bmp", rightWidth, rightHeight));
    const int toolBottom = menuBottom + atoi(IniValue(skin + "/skin.ini", "UI", "ToolBarHeight").c_str());
    const int statusTop = 1080 - atoi(IniValue(skin + "/skin.ini", "UI", "StatusBarHeight").c_str());
    ASSERT_GT(toolBottom, menuBottom);
    ASSERT_LT(statusTop, 1080);
    // The status background's two ends are the skin's bottom pictures, under the quote rows and the clock.
    uint32_t menuColour = 0, statusLeft = 0, statusRight = 0;
    ASSERT_TRUE(BitmapPixel(skin + "/lefttop.bmp", 4, 4, menuColour));
    ASSERT_TRUE(BitmapPixel(skin + "/leftbottom.bmp", 2, 1, statusLeft));
    ASSERT_TRUE(BitmapPixel(skin + "/rightbottom.bmp", rightWidth - 2, 1, statusRight));
    auto skinned = [&](const Grab& g) {
        return g.width == 1920 && g.height == 1080 && g.At(4, 4) == menuColour &&
               g.At(2, statusTop + 1) == statusLeft && g.At(1920 - 2, statusTop + 1) == statusRight;
    };
    // The strip's cards on the right edge of the screen from the toolbar down to the status bar, each framed in
    // the colour scheme's card frame colour.
    const int stripLeft = 1920 - 120;
    const std::string theme = IniValue(tree_.Cfg() + "/Setting.ini", "Parameter", "LastTheme");
    const std::string frameText =
        IniValue(tree_.Cfg() + "/clrfont.ini", "Color" + (theme.empty() ? std::string("0") : theme), "COLOR32");
    ASSERT_FALSE(frameText.empty());
    const uint32_t cardFrame = uint32_t(strtoul(frameText.c_str(), nullptr, 0));
    auto cardsShown = [&](const Grab& g) { return g.Count(cardFrame, stripLeft, toolBottom, 1920, statusTop) > 100; };
    auto stripMoved = [&](const Grab& a, const Grab& b) {
        return !a.SameAs(b, stripLeft, toolBottom, 1920, statusTop);
    };

    Grab first, second;
    ASSERT_TRUE(GrabUntil(
        "first_screen_1", first, [&](const Grab& g) { return skinned(g) && cardsShown(g); }, 60))
        << std::hex << "the menu and status bars in the skin's pixels and the strip's framed cards never showed: menu "
        << first.At(4, 4) << " for " << menuColour << ", status " << first.At(2, statusTop + 1) << " for " << statusLeft
        << " and " << first.At(1920 - 2, statusTop + 1) << " for " << statusRight;
    // Every button of the toolbar shows its own picture: the view and period buttons from 报价 (the strip's 17th)
    // to 240分钟 as well, left to right.
    constexpr int kQuoteBoardImage = 16, kViewButtons = 17;
    int lastX = -1;
    for (int image = kQuoteBoardImage; image < kQuoteBoardImage + kViewButtons; ++image) {
        int x = 0, y = 0;
        EXPECT_TRUE(FindToolButton(first, image, x, y)) << "image " << image;
        EXPECT_GT(x, lastX) << "image " << image;
        lastX = x;
    }
    ASSERT_TRUE(GrabUntil(
        "first_screen_2", second, [&](const Grab& g) { return stripMoved(first, g); }, 60))
        << "the quote strip did not change with the feed";
    EXPECT_TRUE(skinned(second));
    EXPECT_TRUE(first.SameAs(second, 0, 0, 1920, menuBottom)) << "the menu bar changed";
    EXPECT_TRUE(first.SameAs(second, 0, menuBottom, 1920, toolBottom)) << "the toolbar changed";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
