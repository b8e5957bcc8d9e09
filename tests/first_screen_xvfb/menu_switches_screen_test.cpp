// The main window's switches as a user flips them in the running program: the toolbar hidden from its popup menu
// stays hidden when the program starts again on the same tree.
#ifdef VX_FIRST_SCREEN_TESTS

#include <filesystem>

#include "screen_session.h"

namespace {

using namespace screen;

using MenuSwitchesOnScreen = ScreenSession;

constexpr int kTradeButtonImage = 14;  // 交易 in the skin's toolbar strip

// Whether a settings file of the tree holds the line.
bool SettingWritten(const std::string& root, const std::string& line) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename() == "Setting.ini" &&
            ReadPath(entry.path().string()).find(line) != std::string::npos)
            return true;
    return false;
}

TEST_F(MenuSwitchesOnScreen, TheToolbarHiddenFromItsPopupStaysHiddenAfterARestart) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    Grab shown;
    int x = 0, y = 0;
    ASSERT_TRUE(GrabUntil(
        "toolbar_shown", shown, [&](const Grab& g) { return FindToolButton(g, kTradeButtonImage, x, y); }, 60))
        << "no toolbar at start-up";

    // A right click on the toolbar beside its buttons; 工具栏(&T) is the popup's second row.
    Click(kScreenWidth / 2, y, 3);
    Window popup;
    ASSERT_TRUE(WaitForPopup(frame, 400, 300, popup, 30)) << "no popup menu over the toolbar";
    Click(popup.x + 30, popup.y + 3 + 23 + 11);
    Grab hidden;
    auto noToolbar = [&](const Grab& g) {
        int bx = 0, by = 0;
        return !FindToolButton(g, kTradeButtonImage, bx, by);
    };
    ASSERT_TRUE(GrabUntil("toolbar_hidden", hidden, noToolbar, 30)) << "工具栏 did not hide the toolbar";
    EXPECT_TRUE(SettingWritten(tree_.Root(), "ToolBar=0"));

    ASSERT_TRUE(StopProgram());
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    // Once the strip shows quotes the window is whole; the toolbar is still missing.
    Grab again;
    ASSERT_TRUE(GrabUntil(
        "toolbar_after_restart", again,
        [&](const Grab& g) { return g.Count(SchemeColour(31), kScreenWidth - 120, 100, kScreenWidth, 600) > 100; },
        60));
    EXPECT_TRUE(noToolbar(again)) << "the toolbar came back after the restart";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
