// The main window's small dialogs opened from its menu items: the about and user-information boxes,
// the screen capture, and the test tools over the market selection, each under the dialog flags that keep the hot
// keys off while it is up.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <string>

#include "commands/about_boxes.h"
#include "commands/capture_form.h"
#include "commands/market_select_dlg.h"
#include "controls/xp_button.h"
#include "controls/xp_list_view.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/market_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "win32/winuser.h"

namespace {

// Runs the main frame's menu items against a real frame whose modal forms are answered in code.
// AnswerModal installs a responder that counts the form, copies both dialog flags while the form
// is up and returns what the test's check gives. A test installs it first, then clicks the item,
// then compares the copies with the globals, which should have dropped back by then. Settings and
// the login answer must be in place before the frame is created, and the responder must go before
// the frame closes.
class FrameSmallDialogs : public testing::Test {
  protected:
    FrameSmallDialogs() : user_(tree_.User()) {
        // Overwriting makes the shipped settings win over whatever the runtime tree already holds.
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Written ahead of the frame's creation; the market test asserts that TestTool is visible
        // before it uses the items.
        ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Debug", "EnableTestTools", 1);
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()) != 0; }));
    }
    // The responder holds this fixture and references to a finished test's locals, so it is
    // dropped before closing the frame can show a form. The default responder returns only after
    // the frame is gone.
    ~FrameSmallDialogs() override {
        SetModalFormResponder(nullptr);
        VxSetPopupMenuChooser(nullptr);
        CloseTestFrame(frame_, false);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    // Answers the next modal form with what the check gives, noting the flags it was shown under.
    void AnswerModal(std::function<TModalResult(TCustomForm*)> answer) {
        // The check is copied into the responder because it runs after AnswerModal has returned.
        SetModalFormResponder([this, answer](TCustomForm* form) {
            ++shown_;
            hotKeysShown_ = HotKeysBlocked;
            modalShown_ = ModalDialogActive;
            return answer(form);
        });
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
    int shown_ = 0;
    // 9 is neither flag value, so a form that never came up cannot pass a check for 0 or 1.
    uint8_t hotKeysShown_ = 9, modalShown_ = 9;
};

TEST_F(FrameSmallDialogs, AboutShowsTheBuildsVersionUnderBothFlagsAndGivesTheKeysBack) {
    std::string version;
    AnswerModal([&](TCustomForm* form) {
        auto* box = dynamic_cast<Trighrbox*>(form);
        EXPECT_NE(box, nullptr);
        // The caption is copied while the form is up; the test does not touch the form after the
        // click.
        if (box) version = AnsiString(box->Label10->Caption).c_str();
        return mrOk;
    });
    frame_->N72->Click();
    ASSERT_EQ(shown_, 1);
    EXPECT_EQ(version, VersionText(ProgramBuildNumber()));
    EXPECT_EQ(hotKeysShown_, 1);
    EXPECT_EQ(modalShown_, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

TEST_F(FrameSmallDialogs, UserInformationShowsTheLoginUserWhileConnected) {
    strcpy(frame_->Shell->LoginUserName, "trader01");
    std::string user;
    unsigned connection = 99;
    AnswerModal([&](TCustomForm* form) {
        auto* box = dynamic_cast<TAboutBox*>(form);
        EXPECT_NE(box, nullptr);
        if (box) {
            user = AnsiString(box->Label7->Caption).c_str();
            connection = box->ConnectionState;
        }
        return mrOk;
    });
    frame_->MenuItem170->Click();
    ASSERT_EQ(shown_, 1);
    EXPECT_EQ(connection, GetConnectionState());
    // The test does not force a connection: state 0 expects the dash, any other state the name
    // written above.
    EXPECT_EQ(user, connection ? "trader01" : "－");
    EXPECT_EQ(hotKeysShown_, 1);
}

TEST_F(FrameSmallDialogs, ScreenCaptureOpensOverTheFrameUnderBothFlags) {
    AnswerModal([&](TCustomForm* form) {
        auto* capture = dynamic_cast<TCaptureDlg*>(form);
        EXPECT_NE(capture, nullptr);
        EXPECT_TRUE(capture && capture->HasScreen());
        return mrCancel;
    });
    frame_->N71->Click();
    // Waiting on the counter accepts a form shown during the click as well as one shown from a
    // later message.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shown_ == 1; }));
    EXPECT_EQ(hotKeysShown_, 1);
    EXPECT_EQ(modalShown_, 1);
}

TEST_F(FrameSmallDialogs, TheSimulatedOpeningAndTheClockStepAskForTheCodeTablesSoon) {
    ASSERT_TRUE(frame_->TestTool->Visible);
    // The slots are emptied while MarketCount still tells how many there are; afterwards slot 0 is
    // the single market.
    for (int i = 0; i < MarketCount; ++i) delete MarketInSlot(i), SetMarketInSlot(i, nullptr);
    MarketDefinitions[0] = vxtest::MakeDefinition(vxtest::MarketSetup{});
    SetMarketInSlot(0, new TMarketData(0, MarketDefinitions[0]));
    MarketCount = 1;
    GetMarket(0)->marketState = kMarketInitialising;
    GetMarket(0)->SetServerTime(DateTimeParts(2024, 3, 1, 10, 0, 0));
    auto chooseFirstRow = [](TCustomForm* form) -> TModalResult {
        auto* dialog = dynamic_cast<TMarketSelectDlg*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        const TRect r = dialog->XPListView1->ItemRect(0, drBounds);
        vxtest::Click(dialog->XPListView1->Handle, r.left + 60, (r.top + r.bottom) / 2);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->XPListView1->Selected != nullptr; }));
        vxtest::Click(dialog->XPButton1->Handle, 10, 10);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrOk; }));
        // The button has already set ModalResult to mrOk, as the wait above checks, so the
        // responder adds no answer of its own.
        return mrNone;
    };
    frame_->Shell->CodeTableRefreshSoon = 0;
    AnswerModal(chooseFirstRow);
    frame_->O3->Click();
    ASSERT_EQ(shown_, 1);
    EXPECT_EQ(hotKeysShown_, 0) << "only the modal flag";
    EXPECT_EQ(modalShown_, 1);
    EXPECT_EQ(GetMarket(0)->marketState, kMarketRunning);
    EXPECT_EQ(frame_->Shell->CodeTableRefreshSoon, 1);

    // Cleared again so that the 1 checked below can come only from the second command.
    frame_->Shell->CodeTableRefreshSoon = 0;
    AnswerModal(chooseFirstRow);
    frame_->N111->Click();
    ASSERT_EQ(shown_, 2);
    // One day back from 1 March 2024 is 29 February, as 2024 is a leap year.
    EXPECT_EQ(GetMarket(0)->marketClock.month, 2);
    EXPECT_EQ(GetMarket(0)->marketClock.day, 29);
    EXPECT_EQ(frame_->Shell->CodeTableRefreshSoon, 1);
    // The market table is global, so the test empties it for whatever runs next.
    delete MarketInSlot(0);
    SetMarketInSlot(0, nullptr);
    MarketCount = 0;
}

}  // namespace
