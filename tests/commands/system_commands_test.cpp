// The rules of the system and tools menus: the captions of "系统", the colour scheme cycle, the page cycle and the
// alarm switch question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/system_commands.h"
#include "core/hot_keys.h"
#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"
#include "win32/winuser.h"

namespace {

TEST(SystemMenu, TheConnectionAndZoomItemsFollowTheClientsAndThePage) {
    // The disconnect caption needs both arguments true; either one false gives the connect
    // caption.
    EXPECT_STREQ(ConnectItemCaption(true, true), "断开连接(&D)");
    EXPECT_STREQ(ConnectItemCaption(true, false), "连接主站(&C)");
    EXPECT_STREQ(ConnectItemCaption(false, true), "连接主站(&C)");
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    // The captions end with a key name, so the hot keys are loaded first, after the fresh user
    // path is in place.
    LoadHotKeys();
    EXPECT_EQ(ZoomItemCaption(true), "窗口还原      F7");
    EXPECT_EQ(ZoomItemCaption(false), "窗口放大      F7");
}

TEST(SchemeCycle, TheButtonStepsThroughTheSchemesAndBackToTheFirst) {
    struct Case {
        // In order: the scheme in use, the highest scheme index, how many schemes are offered, and
        // the expected result.
        int current, highest, offered, next;
    };
    // Below the highest index the scheme goes up by one; at it or beyond, as with 2 or 7 against
    // 2, it returns to 0. With one scheme or none offered there is nothing to step to and the
    // result is -1.
    for (const Case& c : std::vector<Case>{{0, 2, 3, 1},
                                           {1, 2, 3, 2},
                                           {2, 2, 3, 0},
                                           {7, 2, 3, 0},  // a scheme no longer offered
                                           {0, 0, 1, -1},
                                           {0, -1, 0, -1}})
        EXPECT_EQ(NextColorScheme(c.current, c.highest, c.offered), c.next)
            << c.current << " of " << c.offered << " up to " << c.highest;
}

TEST(PageCycle, TheNextPageFollowsTheListAndWrapsAroundWithoutRegardToCase) {
    const std::vector<std::string> pages = {"..\\cfg\\vxpage01.ppg", "..\\cfg\\vxpage02.ppg", "User\\Mine.ppg"};
    struct Case {
        const char* current;
        bool back;
        int next;
    };
    // Forward from the last page gives 0 and back from the first gives 2, the last index. A page
    // that is not in the list, or an empty name, starts at the end the direction comes from: 0
    // going forward, 2 going back.
    for (const Case& c : std::vector<Case>{{"..\\cfg\\vxpage01.ppg", false, 1},
                                           {"..\\CFG\\VXPAGE02.PPG", false, 2},
                                           {"user\\mine.ppg", false, 0},
                                           {"user\\mine.ppg", true, 1},
                                           {"..\\cfg\\vxpage01.ppg", true, 2},
                                           {"Other.ppg", false, 0},
                                           {"Other.ppg", true, 2},
                                           {"", false, 0},
                                           {"", true, 2}})
        EXPECT_EQ(NextPagePosition(pages, c.current, c.back), c.next) << c.current << (c.back ? " back" : "");
    // An empty list has no position to give.
    EXPECT_EQ(NextPagePosition({}, "", false), -1);
}

TEST(AlarmSwitch, WithTheAlarmsOffTheUserIsAskedAndNoLeavesThemOff) {
    // With the alarms already on the result is true at once, before any answer has been queued.
    EXPECT_TRUE(AskAlarmsOn(nullptr, true));
    vxtest::MessageBoxes boxes;
    // The answers are used in order, No for the first question and Yes for the second.
    boxes.Answer(IDNO).Answer(IDYES);
    EXPECT_FALSE(AskAlarmsOn(nullptr, false));
    EXPECT_TRUE(AskAlarmsOn(nullptr, false));
    ASSERT_EQ(boxes.Count(), 2u);
    const VxMessageBoxRequest box = boxes.Asked()[0];
    EXPECT_EQ(box.textGbk, "预警功能已禁用。要启用吗?  ");
    EXPECT_EQ(box.captionGbk, "确认");
    // The mask leaves out the other style bits, such as an icon, so they may differ.
    EXPECT_EQ(box.type & (MB_YESNO | MB_TOPMOST), UINT(MB_YESNO | MB_TOPMOST));
}

}  // namespace
