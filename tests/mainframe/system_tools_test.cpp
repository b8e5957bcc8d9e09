// The system and tools commands on the frame: the toolbar and status bar from the menu and from the popup with
// their settings kept over a restart, the colour scheme items and button, the page cycle, and the alarm switch
// asked for before the alarm windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "info/alarm_list_form.h"
#include "info/alarm_window.h"
#include "info/alarm_windows.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/toolbar.h"
#include "win32/winuser.h"

namespace {

class SystemTools : public paneltest::FrameWithPanels {
  protected:
    // A missing key reads as -1, which keeps it apart from a stored 0 or 1.
    int Setting(const char* key) { return ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", key, -1); }
    // Closes the frame and builds another over the same settings, so what still holds afterwards
    // cannot come from the old frame's controls. frame_ points to a new object from here on.
    void Restart() {
        CloseTestFrame(frame_, true);
        Make();
    }
};

// N5 and MenuItem100 are two items for one state, as are N6 and MenuItem103: a click on either
// flips both checks, the control's visibility and the stored value.
TEST_F(SystemTools, TheToolbarAndStatusBarKeepOneCheckInBothMenusAndStayAsLeftAfterARestart) {
    Make();
    ASSERT_TRUE(frame_->MenuItem100->Checked);
    ASSERT_TRUE(frame_->N5->Checked);
    frame_->N5->Click();  // the popup's item
    EXPECT_FALSE(frame_->MenuItem100->Checked);
    EXPECT_FALSE(frame_->N5->Checked);
    EXPECT_FALSE(frame_->ToolBar1->Visible);
    EXPECT_EQ(Setting("ToolBar"), 0);
    frame_->MenuItem100->Click();
    EXPECT_TRUE(frame_->N5->Checked);
    EXPECT_TRUE(frame_->ToolBar1->Visible);
    EXPECT_EQ(Setting("ToolBar"), 1);
    // Left hidden, like the status bar below: both start out visible, so a restart that ignored
    // the settings would show them and fail the test.
    frame_->N5->Click();

    frame_->MenuItem103->Click();
    EXPECT_FALSE(frame_->N6->Checked);
    EXPECT_FALSE(frame_->StatusBar->Visible);
    EXPECT_EQ(Setting("StatusBar"), 0);
    frame_->N6->Click();
    EXPECT_TRUE(frame_->MenuItem103->Checked);
    EXPECT_TRUE(frame_->StatusBar->Visible);
    EXPECT_EQ(frame_->StatusBar->Align, alBottom);
    frame_->N6->Click();

    Restart();
    EXPECT_FALSE(frame_->ToolBar1->Visible);
    EXPECT_FALSE(frame_->MenuItem100->Checked);
    EXPECT_FALSE(frame_->N5->Checked);
    EXPECT_FALSE(frame_->StatusBar->Visible);
    EXPECT_FALSE(frame_->N6->Checked);
}

TEST_F(SystemTools, TheSystemMenuOffersToConnectAndToZoomWithoutClientsOrAZoomedCell) {
    // Loaded before the frame is used, because the zoom caption ends with its key, F7.
    LoadHotKeys();
    Make();
    frame_->N1->Click();
    EXPECT_EQ(std::string(AnsiString(frame_->C1->Caption).c_str()), "连接主站(&C)");
    EXPECT_EQ(std::string(AnsiString(frame_->N54->Caption).c_str()), "窗口放大      F7");
}

TEST_F(SystemTools, TheSchemeButtonCyclesThroughThreeSchemesAndTheCurrentItemChangesNothing) {
    ConfigureMgr* config = ConfigureMgr::Instance();
    config->WriteString(CFG_CLRFONT, "Color2", "Name", "第三");
    config->WriteInt(CFG_CLRFONT, "Color2", "COLOR17", 0x123456);
    config->WriteInt(CFG_CLRFONT, "Color0", "COLOR17", 0x0000FF);
    config->WriteInt(CFG_CLRFONT, "Color1", "COLOR17", 0x00FF00);
    LastTheme = 0;
    Make();
    vxtest::WatchedSubscription subscription;
    ASSERT_EQ(frame_->N33->Count, 3);
    // The button steps from the current scheme and wraps: 0 to 1, 1 to 2, 2 back to 0. The grid
    // takes its colour from COLOR17 of the chosen scheme.
    const std::vector<std::pair<int, TColor>> steps = {{1, 0x00FF00}, {2, 0x123456}, {0, 0x0000FF}};
    for (const auto& [scheme, colour] : steps) {
        subscription.Mark(*frame_, false);
        frame_->ToolButton15->Click();
        EXPECT_EQ(LastTheme, scheme);
        EXPECT_TRUE(frame_->N33->Items[scheme]->Checked) << scheme;
        EXPECT_EQ(frame_->DrawGrid1->Color, colour) << scheme;
        EXPECT_TRUE(subscription.Sent()) << "the whole subscription again";
    }
    subscription.Mark(*frame_, true);
    // The loop ended on scheme 0, so this item is the current one and must cause no traffic.
    frame_->N33->Items[0]->Click();
    EXPECT_FALSE(subscription.Sent()) << "the current scheme again";
    frame_->N33->Items[2]->Click();
    EXPECT_EQ(LastTheme, 2);
    EXPECT_EQ(frame_->DrawGrid1->Color, TColor(0x123456));
    // LastTheme is global and would carry scheme 2 into the next test.
    LastTheme = 0;
}

TEST_F(SystemTools, ThePageCycleOpensTheNextPageOfTheListOrTheFirstFromAPageNotInIt) {
    side_.pages = {{"一", "..\\cfg\\vxpage01.ppg"}, {"二", "..\\cfg\\vxpage02.ppg"}};
    Make();
    // A page outside the list starts the cycle at entry 0.
    page_.name = "User\\Other.ppg";
    frame_->ToolButton23->Click();
    EXPECT_EQ(side_.chosen, 0);
    ASSERT_FALSE(page_.opened.empty());
    EXPECT_EQ(page_.opened.back().substr(0, page_.opened.back().find('|')), "..\\cfg\\vxpage01.ppg");
    // The name matches the first entry in spite of its capitals, so the comparison ignores case
    // and the cycle moves on to entry 1. Command 61 has the same effect as the button.
    page_.name = "..\\CFG\\VXPAGE01.PPG";
    frame_->Command->Execute(61);  // 页面循环
    EXPECT_EQ(side_.chosen, 1);
    EXPECT_EQ(page_.opened.back().substr(0, page_.opened.back().find('|')), "..\\cfg\\vxpage02.ppg");
}

TEST_F(SystemTools, AnAlarmWindowWithTheAlarmsOffAsksFirstAndOpensWhateverTheAnswer) {
    Make();
    ASSERT_NE(frame_->AlarmForms, nullptr);
    frame_->O1->Checked = false;
    vxtest::MessageBoxes boxes;
    // Answers are used up in order: No for S1, No for ToolButton19, Yes for L1. The windows open
    // each time, and the Yes alone turns the switch O1 on.
    boxes.Answer(IDNO).Answer(IDNO).Answer(IDYES);
    frame_->S1->Click();
    EXPECT_FALSE(frame_->O1->Checked);
    ASSERT_NE(frame_->AlarmForms->ListForm(), nullptr);
    EXPECT_TRUE(frame_->AlarmForms->ListForm()->Visible);
    frame_->ToolButton19->Click();  // the toolbar's 预警设置 opens the same window
    EXPECT_FALSE(frame_->O1->Checked);
    frame_->L1->Click();
    EXPECT_TRUE(frame_->O1->Checked);
    ASSERT_NE(frame_->AlarmForms->TriggeredForm(), nullptr);
    EXPECT_TRUE(frame_->AlarmForms->TriggeredForm()->Visible);
    EXPECT_EQ(boxes.Count(), 3u);
    frame_->Command->Execute(81);  // 预警设置, the switch now on: no question
    EXPECT_EQ(boxes.Count(), 3u);
    frame_->O1->Click();
    EXPECT_FALSE(frame_->O1->Checked);
    frame_->AlarmForms->HideAll();
}

}  // namespace
