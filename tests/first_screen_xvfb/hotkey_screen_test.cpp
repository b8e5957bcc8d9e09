// The user's own keys end to end: 热键定义(&H) opened from the menu bar, a key typed into 全屏's row, OK; the key is
// stored, turns full screen on and off (the check of 全屏显示 in 系统 > 视图), and the old key no longer does;
// 快捷键(&K) shows the key help window above the frame, its 确定 gives the board the keys back, and a second use
// removes it.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <string>
#include <thread>

#include "screen_session.h"

namespace {

using namespace screen;

// The menu bar's titles (the default skin's bar across the top of the screen).
constexpr int kMenuBarY = 12;
constexpr int kSystemX = 67, kToolsX = 379, kHelpX = 428;
// The layer's drop-downs: a 3-pixel border, then items of 23 pixels.
constexpr int kMenuBorder = 3, kMenuItem = 23;
// Places in the drop-downs: 工具's 热键定义(&H), 帮助's 快捷键(&K), 系统's 视图(&V) and its first item 全屏显示.
constexpr int kHotKeyItem = 4, kKeyHelpItem = 1, kViewItem = 2, kFullScreenItem = 0;
// 全屏's row in the dialog's grid, and the entry it stores.
constexpr int kFullScreenRow = 61;
constexpr const char* kFullScreenEntry = "h59";
// The dialog's grid and its OK button inside the dialog.
constexpr int kKeyCellX = 14 + 100 + 40, kFirstRowY = 34 + 9;
constexpr int kOkX = 268 + 37, kOkY = 414 + 12;
// The help window's 确定 from its bottom right corner, and the board's row-number column, where only the current
// row's bar changes.
constexpr int kHelpOkFromRight = 45, kHelpOkFromBottom = 20;
constexpr int kRowNumbersLeft = 30, kRowNumbersRight = 100, kBoardTop = 100, kBoardBottom = 700;

int ItemY(const Window& menu, int item) {
    return menu.y + kMenuBorder + item * kMenuItem + kMenuItem / 2;
}

class HotKeyScreen : public ScreenSession {
  protected:
    // Whether 全屏显示 shows its check: its row's left strip against the same strip in an unchecked grab.
    bool FullScreenChecked(const Window& frame, const Grab& unchecked, const std::string& name) {
        Window system, view;
        OpenMenu(frame, kSystemX, system);
        MoveTo(system.x + 40, ItemY(system, kViewItem));
        Click(system.x + 40, ItemY(system, kViewItem));
        bool opened = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!opened && std::chrono::steady_clock::now() < until) {
            for (const Window& w : VisibleWindows(program_))
                if (w.id != frame.id && w.x >= system.x + system.width - 8 && w.width < 500) {
                    view = w;
                    opened = true;
                }
            if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(opened) << "no 视图 sub-menu";
        Grab g;
        g.Load(GrabScreen(name));
        const int y = ItemY(view, kFullScreenItem);
        const bool checked = opened && g.Differing(unchecked, view.x + 2, y - 8, view.x + 22, y + 8) > 10;
        Key("Escape");
        Key("Escape");
        return checked;
    }
    // A grab of the 视图 sub-menu with nothing checked, for FullScreenChecked.
    Grab UncheckedView(const Window& frame) {
        Grab g;
        Window system;
        OpenMenu(frame, kSystemX, system);
        MoveTo(system.x + 40, ItemY(system, kViewItem));
        Click(system.x + 40, ItemY(system, kViewItem));
        GrabUntil(
            "hk_view_unchecked", g,
            [&](const Grab&) {
                for (const Window& w : VisibleWindows(program_))
                    if (w.id != frame.id && w.x >= system.x + system.width - 8 && w.width < 500) return true;
                return false;
            },
            20);
        Key("Escape");
        Key("Escape");
        return g;
    }
};

TEST_F(HotKeyScreen, AKeyTypedIntoItsRowIsStoredAndRunsFullScreenAndTheKeyHelpWindowComesAndGoes) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    const Grab unchecked = UncheckedView(frame);

    // 工具 > 热键定义(&H): the dialog; 全屏's row reached by keys, its key replaced by typing.
    Window tools, dialog;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kToolsX, tools));
    MoveTo(tools.x + 40, ItemY(tools, kHotKeyItem));
    Click(tools.x + 40, ItemY(tools, kHotKeyItem));
    ASSERT_TRUE(WaitForPopup(frame, 480, 500, dialog, 20, 400, 400)) << "no 设置快捷键 dialog";
    // Keys reach the grid only once the dialog is drawn and still: two grabs alike, the grid's first cell no longer
    // one colour.
    const int right = dialog.x + dialog.width - 1, bottom = dialog.y + dialog.height - 1;
    Grab previous, shown;
    ASSERT_TRUE(GrabUntil(
        "hk_dialog", shown,
        [&](const Grab& g) {
            const bool still = previous.width != 0 && g.SameAs(previous, dialog.x, dialog.y, right, bottom);
            previous = g;
            const uint32_t corner = g.At(dialog.x + kKeyCellX - 30, dialog.y + kFirstRowY - 6);
            return still && g.Count(corner, dialog.x + kKeyCellX - 30, dialog.y + kFirstRowY - 6,
                                    dialog.x + kKeyCellX + 30, dialog.y + kFirstRowY + 6) < 61 * 13;
        },
        20))
        << "the dialog was never drawn whole";
    Click(dialog.x + kKeyCellX, dialog.y + kFirstRowY);
    for (int i = 0; i < kFullScreenRow; ++i) Key("Down");
    // The row's cell shows its old key until the typing replaces it: the grid scrolled, wait for it to settle.
    Grab before;
    previous = Grab{};
    ASSERT_TRUE(GrabUntil(
        "hk_dialog_row", before,
        [&](const Grab& g) {
            const bool still = previous.width != 0 && g.SameAs(previous, dialog.x, dialog.y, right, bottom);
            previous = g;
            return still && !g.SameAs(shown, dialog.x, dialog.y, right, bottom);
        },
        20))
        << "the Down keys never moved the grid";
    Key("ctrl+a");
    Type("ctrl+shift+p");
    Grab typed;
    EXPECT_TRUE(GrabUntil(
        "hk_dialog_typed", typed, [&](const Grab& g) { return !g.SameAs(before, dialog.x, dialog.y, right, bottom); },
        20))
        << "the typing never showed in the grid";
    Click(dialog.x + kOkX, dialog.y + kOkY);

    // OK stores the key in its normal form.
    const std::string stored = tree_.User() + "/HotKey.ini";
    std::string value;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((value = IniValue(stored, "HotKey", kFullScreenEntry)) != "CTRL+SHIFT+P" &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(value, "CTRL+SHIFT+P") << "HotKey.ini holds " << ReadPath(stored);

    // The old key first, then the new: had Ctrl+P still worked, the two would cancel out.
    Click(900, 500);
    Key("ctrl+p");
    Key("ctrl+shift+p");
    EXPECT_TRUE(FullScreenChecked(frame, unchecked, "hk_full_on")) << "the new key did not turn full screen on";
    Click(900, 500);
    Key("ctrl+shift+p");
    EXPECT_FALSE(FullScreenChecked(frame, unchecked, "hk_full_off")) << "the new key did not turn full screen off";

    // 帮助 > 快捷键(&K): the help window over the frame; a second use removes it.
    Window help, keys;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    MoveTo(help.x + 40, ItemY(help, kKeyHelpItem));
    Click(help.x + 40, ItemY(help, kKeyHelpItem));
    ASSERT_TRUE(WaitForPopup(frame, 1000, 1000, keys, 20, 200, 200)) << "no 快捷键说明 window";
    GrabScreen("hk_key_help");
    // Its 确定 hides it, and the board takes the arrow keys again.
    Click(keys.x + keys.width - kHelpOkFromRight, keys.y + keys.height - kHelpOkFromBottom);
    ASSERT_TRUE(WindowGone(keys.id)) << "确定 left the help window";
    Grab closed, moved;
    closed.Load(GrabScreen("hk_key_help_closed"));
    Key("Down");
    EXPECT_TRUE(GrabUntil(
        "hk_key_help_row_moved", moved,
        [&](const Grab& g) {
            return closed.Differing(g, kRowNumbersLeft, kBoardTop, kRowNumbersRight, kBoardBottom) > 200;
        },
        20))
        << "Down did not move the board's current row after the help window's 确定";
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    MoveTo(help.x + 40, ItemY(help, kKeyHelpItem));
    Click(help.x + 40, ItemY(help, kKeyHelpItem));
    ASSERT_TRUE(WaitForPopup(frame, 1000, 1000, keys, 20, 200, 200)) << "no 快捷键说明 window the second time";
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kHelpX, help));
    MoveTo(help.x + 40, ItemY(help, kKeyHelpItem));
    Click(help.x + 40, ItemY(help, kKeyHelpItem));
    bool gone = false;
    const auto closeBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gone && std::chrono::steady_clock::now() < closeBy) {
        gone = true;
        for (const Window& w : VisibleWindows(program_)) gone = gone && w.id != keys.id;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(gone) << "the second 快捷键(&K) left the help window";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
