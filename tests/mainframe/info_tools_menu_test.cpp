// The information, tools and web-link commands on the frame: the grid lines over the page's boards, "工具" as it
// opens, quote cycling from the item and its hot key, the test tools' switches and records, the disclaimer, the
// web links (the direct address of the built "掌上财富" item too), the information panel's links, 网上开户 and the
// re-login watchdog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/config_manager.h"
#include "core/time_recorder.h"
#include "formula/input_text_dlg.h"
#include "info/sys_msg_dlg.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_agent.h"
#include "net/login_threads.h"
#include "tests/formula/form_input.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "tests/shared/recording_opener.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/timer.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// The page's boards repainted, in the order asked.
class GridPage : public paneltest::FakePage {
  public:
    std::vector<int> repainted;
    void BoardRefreshGrid(int cell) override { repainted.push_back(cell); }
};

class InfoToolsMenu : public paneltest::FrameWithPanels {
  protected:
    // The cycling test installs a responder that holds references to its own locals. Putting the
    // default back here keeps a later form from calling it after those locals are gone.
    ~InfoToolsMenu() override { vxtest::InstallDefaultModalFormResponder(); }
    RecordingOpener opener_{tree_.Root() + "/opener"};
};

// Cells 0 and 2 hold boards and cell 1 a trend chart, so one click must ask for the repaints {2,
// 0}: from the last cell down, with the chart skipped.
TEST_F(InfoToolsMenu, GridLinesAreWrittenAndEveryBoardRepaintsFromTheLastCell) {
    Make();
    GridPage page;
    page.kinds = {ViewKind::QuoteBoard, ViewKind::Trend, ViewKind::QuoteBoard};
    frame_->Page = &page;
    const bool before = frame_->N51->Checked;
    frame_->N51->Click();
    EXPECT_EQ(frame_->N51->Checked, !before);
    // The stored value is the new state of the check: 0 if the item was checked before the click,
    // 1 if it was not. The -1 default would expose a key that was not written.
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "ReportGridding", -1), before ? 0 : 1);
    EXPECT_EQ(page.repainted, (std::vector<int>{2, 0}));
    frame_->N51->Click();
    EXPECT_EQ(frame_->N51->Checked, before);
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "ReportGridding", -1), before ? 1 : 0);
    // The local page dies at the end of the test while the frame lives on, so the frame must point
    // at the fixture's page again.
    frame_->Page = &page_;
}

TEST_F(InfoToolsMenu, TheToolsMenuOffersTheBoardColumnsOnlyOverABoard) {
    Make();
    struct Case {
        std::vector<ViewKind> kinds;
        int active;
        bool shown;
    };
    // What counts is the active cell's kind, not whether the page has a board somewhere. In the
    // second case the board is in cell 1 while cell 0 is active, and in the third no cell is
    // active (-1), so the item is hidden in both.
    for (const Case& c : std::vector<Case>{{{ViewKind::QuoteBoard}, 0, true},
                                           {{ViewKind::Trend, ViewKind::QuoteBoard}, 0, false},
                                           {{ViewKind::QuoteBoard}, -1, false},
                                           {{ViewKind::KLine}, 0, false}}) {
        page_.kinds = c.kinds;
        page_.active = c.active;
        // The visibility is worked out when the parent item is clicked, so the page must be set up
        // before this.
        frame_->MenuItem143->Click();
        EXPECT_EQ(frame_->MenuItem145->Visible, c.shown) << c.active;
    }
}

TEST_F(InfoToolsMenu, CyclingStartsFromTheItemOrItsKeyAndStopsWithoutTouchingTheInterval) {
    Make();
    frame_->Shell->PageTime = 15;
    std::string typed = "20";
    // The responder reads typed and start by reference, so changing them later is enough to make
    // the same responder give a different answer.
    bool start = true;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TInputTextDlg*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        EXPECT_EQ(form->Owner, frame_);
        if (!typed.empty()) forminput::TypeInto(dialog->Edit1, typed);
        // The dialog's own button sets its ModalResult, which is why the responder then returns
        // mrNone. Returning mrCancel just gets rid of a form of the wrong class.
        forminput::ClickOn(start ? dialog->Button1 : dialog->Button2, [&] { return dialog->ModalResult != mrNone; });
        return mrNone;
    });
    frame_->N55->Click();
    EXPECT_TRUE(frame_->Shell->PageRotation);
    EXPECT_TRUE(frame_->N55->Checked);
    EXPECT_EQ(frame_->Shell->PageTime, 20u);
    // Stopping goes through Button2 with 5 typed in the edit. The interval must stay at 20, both
    // in Shell->PageTime and in the stored setting, so the typed text is ignored on this path.
    start = false;
    typed = "5";
    frame_->Command->Execute(58);  // 循环报价's hot key
    EXPECT_FALSE(frame_->Shell->PageRotation);
    EXPECT_FALSE(frame_->N55->Checked);
    EXPECT_EQ(frame_->Shell->PageTime, 20u);
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "PageTime", -1), 20);
}

TEST_F(InfoToolsMenu, TheTestToolsSwitchTheBarLoaderAndRecordTimings) {
    Make();
    // Two clicks per item take its global flag on and off again, so both flags end false and do
    // not leak into the tests that follow.
    for (TMenuItem* item : {frame_->KH1, frame_->T2}) {
        bool& flag = item == frame_->KH1 ? BarAgentsHalved : BarAgentsHistoryOnly;
        item->Click();
        EXPECT_TRUE(item->Checked);
        EXPECT_TRUE(flag);
        item->Click();
        EXPECT_FALSE(item->Checked);
        EXPECT_FALSE(flag);
    }
    // S3 starts the recording and T4 ends it, so the recorder, which is shared by the process, is
    // left idle.
    frame_->S3->Click();
    EXPECT_TRUE(TimeRecorder::Instance().IsRecording());
    frame_->T4->Click();
    EXPECT_FALSE(TimeRecorder::Instance().IsRecording());
    frame_->V2->Click();
    EXPECT_TRUE(std::filesystem::is_directory(tree_.Program() + "/SpeedTest"));
    EXPECT_FALSE(frame_->R4->Enabled);
    // Without a real-time client there is no latency log to save.
    frame_->V3->Click();
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Program()))
        EXPECT_NE(entry.path().filename().string().substr(0, 2), "Lt") << entry.path();
}

TEST_F(InfoToolsMenu, TheHiddenNewsItemsStayHiddenAndTheDisclaimerShowsItsNotice) {
    Make();
    for (TMenuItem* item : {frame_->N161, frame_->N44, frame_->N45}) EXPECT_FALSE(item->Visible);
    frame_->N63->Click();
    ASSERT_NE(frame_->SystemMessages, nullptr);
    EXPECT_EQ(frame_->SystemMessages->kind, 'c');
    EXPECT_EQ(AnsiString(frame_->SystemMessages->Caption), "免责公告");
    EXPECT_TRUE(frame_->SystemMessages->Visible);
    // Marked, since a new dialog may take the freed one's address.
    frame_->SystemMessages->Tag = 77;
    // The first dialog carries Tag 77. If the second click merely showed it again, the mark would
    // still be there.
    frame_->N63->Click();
    ASSERT_NE(frame_->SystemMessages, nullptr);
    EXPECT_NE(frame_->SystemMessages->Tag, 77) << "replaced";
}

TEST_F(InfoToolsMenu, WebLinksTheInformationLinksAndTheAccountPageReachTheOpener) {
    // Wap1 is the address N92 opens and Wap4 the one N50 opens. They are written before Make() so
    // that the settings exist when the frame is built.
    ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "Web", "Wap1", "https://127.0.0.1/one");
    ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "Web", "Wap4", "https://127.0.0.1/four");
    WritePrivateProfileStringA("OpenAccountOnNet", "web", "https://127.0.0.1/open", "..\\cfg\\usersetting.ini");
    Make();
    frame_->N92->Click();
    ASSERT_TRUE(opener_.WaitCalls(1));
    EXPECT_EQ(opener_.LastTarget(), "https://127.0.0.1/one");
    // N92 has no sub-items, so the click on the item itself opens the address.
    EXPECT_EQ(frame_->N92->Count, 0);
    frame_->N50->Click();
    // The opener's count runs on through the test, so each wait names the total so far: 1, 2, 3,
    // then 4.
    ASSERT_TRUE(opener_.WaitCalls(2));
    EXPECT_EQ(opener_.LastTarget(), "https://127.0.0.1/four");
    frame_->Label38->Caption = "https://127.0.0.1/site";
    frame_->Label38->Click();
    ASSERT_TRUE(opener_.WaitCalls(3));
    EXPECT_EQ(opener_.LastTarget(), "https://127.0.0.1/site");
    frame_->XPButton28->Click();
    ASSERT_TRUE(opener_.WaitCalls(4));
    EXPECT_EQ(opener_.LastTarget(), "https://127.0.0.1/open");

    // A caption that is a program's path instead of a web address must end in the error box and
    // never reach the opener.
    frame_->Label41->Caption = "c:\\windows\\system32\\calc.exe";
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    frame_->Label41->Click();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "无法启动浏览器。  ");
    // Gives a late call time to arrive, so that a total still at 4 means the path was not opened.
    vxtest::PumpFor(100);
    EXPECT_EQ(opener_.Calls().size(), 4u);
}

TEST_F(InfoToolsMenu, TheWatchdogCancelsTheReLoginAndStopsItself) {
    Make();
    frame_->Shell->ReLogin = new ReLoginThread();
    frame_->Timer3->Enabled = true;
    // The handler is called directly, so the test does not depend on the timer's interval. It must
    // clear the shell's ReLogin pointer as well as switch the timer off.
    frame_->Timer3->GetOnTimer()(frame_->Timer3);
    EXPECT_EQ(frame_->Shell->ReLogin, nullptr);
    EXPECT_FALSE(frame_->Timer3->Enabled);
    frame_->Timer3->GetOnTimer()(frame_->Timer3);  // nothing left to cancel
    EXPECT_FALSE(frame_->Timer3->Enabled);
}

}  // namespace
