// The main window's switches as a user flips them in the running program: the toolbar hidden from its popup menu
// stays hidden when the program starts again on the same tree; 显示风格 steps through three colour schemes and
// comes back to the first.
#ifdef VX_FIRST_SCREEN_TESTS

#include <filesystem>
#include <fstream>
#include <string>

#include "screen_session.h"

namespace {

using namespace screen;

using MenuSwitchesOnScreen = ScreenSession;

constexpr int kTradeButtonImage = 14;  // 交易 in the skin's toolbar strip
constexpr int kSchemeButtonImage = 9;  // 显示风格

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

TEST_F(MenuSwitchesOnScreen, ThreePressesOfTheSchemeButtonComeBackToTheFirstScheme) {
    // A third scheme: the second's colours and fonts with another card frame colour.
    const std::string file = tree_.Cfg() + "/clrfont.ini";
    const std::string text = ReadPath(file);
    const size_t colour1 = text.find("[Color1]"), font1 = text.find("[Font1]");
    ASSERT_NE(colour1, std::string::npos);
    ASSERT_NE(font1, std::string::npos);
    std::string third = text.substr(colour1, font1 - colour1) + text.substr(font1);
    third.replace(third.find("[Color1]"), 8, "[Color2]");
    third.replace(third.find("[Font1]"), 7, "[Font2]");
    const size_t name = third.find("Name=");
    third.replace(name, third.find('\n', name) - name, "Name=Third");
    const size_t frameKey = third.find("COLOR32=");
    ASSERT_NE(frameKey, std::string::npos);
    third.replace(frameKey, third.find('\n', frameKey) - frameKey, "COLOR32=65280");
    std::ofstream(file, std::ios::app) << "\r\n" << third;
    auto frameColour = [&](int scheme) {
        return uint32_t(strtoul(IniValue(file, "Color" + std::to_string(scheme), "COLOR32").c_str(), nullptr, 0)) &
               0xFFFFFF;
    };
    ASSERT_EQ(frameColour(2), 65280u);
    ASSERT_NE(frameColour(0), frameColour(1));

    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    auto cardsIn = [&](int scheme) {
        return [&, scheme](const Grab& g) {
            return g.Count(frameColour(scheme), kScreenWidth - 120, 100, kScreenWidth, 600) > 100;
        };
    };
    Grab shown;
    ASSERT_TRUE(GrabUntil("scheme_0", shown, cardsIn(0), 60)) << "the strip's cards are not in the first scheme";
    int x = 0, y = 0;
    ASSERT_TRUE(FindToolButton(shown, kSchemeButtonImage, x, y)) << "no 显示风格 button on the toolbar";
    for (int press = 1; press <= 3; ++press) {
        Click(x, y);
        const int scheme = press % 3;
        Grab g;
        ASSERT_TRUE(GrabUntil("scheme_press_" + std::to_string(press), g, cardsIn(scheme), 30))
            << "press " << press << " did not show scheme " << scheme;
    }
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
