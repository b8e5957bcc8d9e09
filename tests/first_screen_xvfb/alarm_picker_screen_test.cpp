// A price alarm added end to end: 工具 > 行情预警 > 预警设置 from the menu bar, the alarm switch turned on at its
// question, 添加 in the list opens the contract picker; a contract's code typed there opens the keyboard wizard, and
// Enter in it picks that contract: the picker closes, the alarm editor comes up, and the alarm saved for the typed
// contract.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <string>
#include <thread>

#include "screen_session.h"
#include "tools/marketgen/exchange_blocks.h"

namespace {

using namespace screen;

constexpr int kToolsX = 379;
// Drop-down rows: a 3-pixel border, items of 23 pixels.
constexpr int kMenuBorder = 3, kMenuItem = 23;
// 工具's 行情预警(&W), the eighth item; its 预警设置(&S), the second.
constexpr int kAlarmMenuItem = 7, kAlarmListItem = 1;
// The alarm list's 添加, the first button of the toolbar under its menu bar.
constexpr int kAddX = 30, kAddY = 20 + 13;
// The alarm editor's 价格上限 box and 确定.
constexpr int kUpperBoxX = 12 + 8, kUpperBoxY = 44 + 10, kEditorOkX = 132 + 37, kEditorOkY = 234 + 12;

int ItemY(const Window& menu, int item) {
    return menu.y + kMenuBorder + item * kMenuItem + kMenuItem / 2;
}

class AlarmPickerScreen : public ScreenSession {
  protected:
    // A sub-menu opened right of the drop-down.
    bool WaitForSubMenu(const Window& frame, const Window& menu, Window& sub) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            for (const Window& w : VisibleWindows(program_))
                if (w.id != frame.id && w.id != menu.id && w.x >= menu.x + menu.width - 8 && w.width < 400) {
                    sub = w;
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

TEST_F(AlarmPickerScreen, ACodeTypedIntoTheAlarmPickerAndEnterInTheWizardPickTheContract) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    // A contract of the first exchange's block, by its whole code.
    const auto served = marketgen::ExchangeBlocks(sim_.Market());
    const auto& members = served.at(0).blocks.at(0).members;
    ASSERT_GE(members.size(), 3u);
    const std::string code = members[2].code;

    // 工具 > 行情预警 > 预警设置, and 是 to the switch's question.
    Window tools, alarms, question, list;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(frame, kToolsX, tools));
    MoveTo(tools.x + 40, ItemY(tools, kAlarmMenuItem));
    Click(tools.x + 40, ItemY(tools, kAlarmMenuItem));
    ASSERT_TRUE(WaitForSubMenu(frame, tools, alarms)) << "no 行情预警 sub-menu";
    MoveTo(alarms.x + 40, ItemY(alarms, kAlarmListItem));
    Click(alarms.x + 40, ItemY(alarms, kAlarmListItem));
    // The switch's question when alarms are off, 是 clicked; then the list.
    ASSERT_TRUE(WaitForOther({frame.id, tools.id, alarms.id}, 150, 60, question)) << "no question, no alarm list";
    if (question.width < 500) {
        GrabScreen("alarm_question");
        Click(question.x + question.width / 4, question.y + question.height - 24);
        ASSERT_TRUE(WaitForOther({frame.id, tools.id, alarms.id, question.id}, 500, 250, list)) << "no alarm list";
    } else {
        list = question;
    }
    // 添加: the contract picker.
    GrabScreen("alarm_list");
    Click(list.x + kAddX, list.y + kAddY);
    Window picker;
    ASSERT_TRUE(WaitForOther({frame.id, list.id}, 550, 300, picker)) << "no contract picker";
    ASSERT_TRUE(WaitForFocus(picker)) << "the picker never had the keyboard";

    // The code's first character opens the wizard, the rest is typed into it once it shows; Enter once it lists
    // a hit.
    Type(code.substr(0, 1));
    Window wizard;
    ASSERT_TRUE(WaitForOther({frame.id, list.id, picker.id}, 100, 100, wizard)) << "no keyboard wizard";
    Type(code.substr(1));
    Grab listed;
    ASSERT_TRUE(GrabUntil(
        "alarm_wizard", listed,
        [&](const Grab& s) {
            const int grey = s.Count(0x808080, wizard.x, wizard.y + 20, wizard.x + wizard.width, wizard.y + 40);
            return grey > wizard.width;
        },
        30))
        << "the wizard listed no hit for " << code;
    Key("Return");
    const bool pickerGone = WindowGone(picker.id);
    GrabScreen("alarm_after_enter");
    ASSERT_TRUE(pickerGone) << "Enter in the wizard did not pick the contract";

    // The editor for the picked contract: an upper price limit, 确定; the alarm saved names the typed code.
    Window editor;
    ASSERT_TRUE(WaitForOther({frame.id, list.id}, 250, 200, editor)) << "no alarm editor";
    ASSERT_TRUE(WaitForFocus(editor));
    Click(editor.x + kUpperBoxX, editor.y + kUpperBoxY);
    Type("99999");
    GrabScreen("alarm_editor");
    Click(editor.x + kEditorOkX, editor.y + kEditorOkY);
    ASSERT_TRUE(WindowGone(editor.id)) << "the editor stayed";
    std::string saved;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (saved.find(code) == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        saved = ReadPath(tree_.User() + "/ALARM.SET");
    }
    EXPECT_NE(saved.find(code), std::string::npos) << "the saved alarms do not name " << code;
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
