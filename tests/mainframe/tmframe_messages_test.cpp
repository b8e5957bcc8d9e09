// The main frame's message windows fed by the quote simulator's message replies over the real info client, their
// pages served by nginx: the system message, the current terminal's version notice opening the message page, and
// the real-time messages bringing the pop-up at the frame's corner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/config_manager.h"
#include "core/login_result.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/info_client.h"
#include "net/connect_path.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "vcl/label.h"
#include "vcl/webbrowser.h"
#include "win32/profile.h"

namespace {

// Keeps the low byte of each UTF-16 unit, so the result is faithful only for ASCII text such as
// the loopback addresses compared below.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

class FrameMessages : public testing::Test {
  protected:
    // The shipped settings must lie in the tree before SetUp writes to them. tree_ is declared
    // before user_ because user_ is built from tree_.User().
    FrameMessages() : user_(tree_.User()) {
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // The order matters: nginx comes first because its port goes into the settings, the simulator
    // and the login answer stand ready before the frame is created, and the client is published
    // through SetInfoClient last, once it is connected and armed.
    void SetUp() override {
        pages_ = tree_.Root() + "/web";
        std::filesystem::create_directories(pages_ + "/msg");
        std::ofstream(pages_ + "/msg/sys1.html") << "<html><body><p>maintenance tonight</p></body></html>";
        for (int n = 1; n <= 3; ++n)
            std::ofstream(pages_ + "/msg/rt" + std::to_string(n) + ".html")
                << "<html><body><p>message " << n << "</p></body></html>";
        std::string why;
        nginx_ = peers::StartNginx(pages_, "", why);
        // Without nginx the test is skipped, not failed. GoogleTest still runs TearDown then,
        // which is why frame_ may be null there.
        if (!nginx_) GTEST_SKIP() << why;
        ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL",
                                              "127.0.0.1:" + std::to_string(nginx_->Port()));
        ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 1);
        TheRequestQueue.Reset();
        // The terminal is current: the version notice opens the system messages.
        WritePrivateProfileStringA("General", "AppVersion", std::to_string(ProgramBuildNumber()).c_str(),
                                   "..\\cfg\\Version.ini");
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->SetBounds(50, 40, 1000, 700);
        frame_->Show();
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(quotesim::Channel::Info)), kPathOpen);
        // A finished connect on this side does not show that the simulator has taken the client,
        // so its own count is awaited before the events are armed.
        ASSERT_TRUE(sim_.WaitForClients(quotesim::Channel::Info, 1, vxtest::kWaitLimitMs));
        ASSERT_TRUE(client_->ArmEvents());
        // Hands over a plain pointer; client_ keeps the ownership.
        SetInfoClient(client_.get());
    }
    // The global pointer is cleared before the client it points to is destroyed, and the shared
    // socket window goes last, after the client and the frame.
    void TearDown() override {
        SetInfoClient(nullptr);
        client_.reset();
        if (frame_) CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    std::string pages_;
    std::unique_ptr<peers::Peer> nginx_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<TNormalClnt> client_;
    TMFrame* frame_ = nullptr;
};

TEST_F(FrameMessages, TheSimulatorsSystemMessageShowsItsPage) {
    client_->RequestSystemMessage();
    // The dialog comes from a reply handled in the message loop, so the pointer is null at first;
    // testing it before GetVisible keeps the wait from dereferencing it.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->SystemMessages && frame_->SystemMessages->GetVisible(); }));
    TSysMsgDlg* dialog = frame_->SystemMessages;
    EXPECT_EQ(dialog->kind, 'a');
    EXPECT_EQ(std::string(dialog->GetText().c_str()), "系统消息");
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return std::string(dialog->CppWebBrowser1->GetDocument().c_str()).find("maintenance") != std::string::npos;
    })) << Narrow(dialog->CppWebBrowser1->GetLocationURL());
    // rfind with position 0 is a starts-with test. What follows temp= is left uncompared.
    EXPECT_EQ(Narrow(dialog->CppWebBrowser1->GetLocationURL())
                  .rfind("http://127.0.0.1:" + std::to_string(nginx_->Port()) + "/msg/sys1.html?temp=", 0),
              0u);
}

TEST_F(FrameMessages, TheSimulatorsRealtimeMessagesBringThePopUp) {
    client_->RequestRealtimeMessages(true);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->PopupMessages != nullptr; }));
    TQQMsgDlg* popup = frame_->PopupMessages;
    EXPECT_EQ(popup->kind, 2);
    EXPECT_EQ(std::string(popup->Label1->GetText().c_str()), "1/3");
    // The pop-up sits against the frame's right and bottom edges. With a frame at left 50 and 1000
    // wide, a pop-up 300 wide would start at 50 + 1000 - 300 - 1 = 749.
    EXPECT_EQ(popup->GetLeft(), frame_->GetLeft() + frame_->GetWidth() - popup->GetWidth() - 1);
    EXPECT_EQ(popup->GetTop(), frame_->GetTop() + frame_->GetHeight() - popup->GetHeight() - 16);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return std::string(popup->CppWebBrowser1->GetDocument().c_str()).find("message 1") != std::string::npos;
    }));
}

}  // namespace
