// The main window and its sibling programs, as real processes of the stand-in: "颜色字体(&T)" starts the colour
// tool, whose new strip colour reaches the quote strip; what a sibling must not post is dropped; a program started
// by hand, without a ticket, changes nothing; the menu bar's support button; and shutdown, which asks every
// running support client to quit and leaves the messenger alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "controls/menu_bar.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "commands/commands.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/peer_stub.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "win32/peer_channel.h"
#include "win32/process.h"

namespace {

class FrameSiblings : public testing::Test {
  protected:
    FrameSiblings() : user_(tree_.User()) {
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Where a sibling program finds the user's folder.
        tree_.WriteFile("vexa/cfg/UserPath.ini", "[Path]\r\nUserPath=" + tree_.User() + "/\r\n");
        // The observer writes to events_ while the test may be reading it through Count, so both
        // take mutex_.
        VxPeerSetObserver([this](const VxPeerEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e.kind);
        });
    }
    // The observer is removed first, because it writes into members that are about to be
    // destroyed. OnlineSrvMode is a global that a test may have changed, so it goes back to 3 for
    // the next one.
    ~FrameSiblings() override {
        VxPeerSetObserver(nullptr);
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        OnlineSrvMode = 3;
    }
    // The login runs inside the frame's creation, so its answer has to be installed before the
    // constructor.
    TMFrame* Make() {
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        return frame_;
    }
    // The path returned is the key to the program's report and the stem of its .script file, so
    // tests keep it.
    std::string Install(const std::string& relative, const std::string& script) {
        return peertest::InstallPeerStub(tree_.Root(), relative, script.c_str());
    }
    static std::string Report(const std::string& program) { return peertest::PeerReport(program); }
    static bool WaitReport(const std::string& program, const std::string& part) {
        return peertest::WaitPeerReport(program, part);
    }
    size_t Count(VxPeerEventKind kind) {
        std::lock_guard lock(mutex_);
        return size_t(std::count(events_.begin(), events_.end(), kind));
    }
    // "颜色字体(&T)" chosen: the item's click as its menu delivers it.
    void ChooseColourTool() {
        frame_->Show();
        frame_->N67->Click();
    }
    // The number by which a sibling addresses the frame: its alias from the peer channel, as it
    // appears on the sibling's command line, and not the window handle itself.
    unsigned FrameAlias() { return unsigned(reinterpret_cast<uintptr_t>(VxPeerAlias(frame_->GetHandle()))); }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
    std::mutex mutex_;
    std::vector<VxPeerEventKind> events_;
};

}  // namespace

TEST_F(FrameSiblings, TheColourToolFromItsMenuItemRecoloursTheQuoteStrip) {
    const std::string tool = Install("vexa/program/acctool", "colour 255\n");
    Make();
    // The strip must not have the colour already, or the wait at the end would prove nothing.
    const TColor before = frame_->DrawGrid1->Color;
    ASSERT_NE(before, static_cast<TColor>(255));
    ChooseColourTool();
    ASSERT_TRUE(WaitReport(tool, "done")) << Report(tool);
    // With alias 5 and theme 2 the text sought is |HWND:5|MSG:2128|THEME:2 and a space. The space
    // ends the number, so theme 2 is not found in a report of theme 21.
    EXPECT_NE(Report(tool).find("|HWND:" + std::to_string(FrameAlias()) +
                                "|MSG:2128|THEME:" + std::to_string(LastTheme) + " "),
              std::string::npos)
        << Report(tool);
    EXPECT_NE(Report(tool).find("posted 1"), std::string::npos);
    // The report says only that the tool has posted; the frame recolours when it handles the
    // message, so the loop is pumped until it does.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->DrawGrid1->Color == static_cast<TColor>(255); }));
    EXPECT_EQ(ColorScheme.colors[16], 255u);
}

TEST_F(FrameSiblings, AColourToolStartedByHandWithoutATicketChangesNothing) {
    const std::string tool = Install("vexa/program/acctool", "colour 255\nquit\n");
    Make();
    const TColor before = frame_->DrawGrid1->Color;
    char line[96];
    // The same three values the menu item passes, so what sets this start apart is the missing
    // ticket.
    snprintf(line, sizeof line, ".\\acctool.exe HWND:%u MSG:2128 THEME:%d", FrameAlias(), LastTheme);
    STARTUPINFOA startup{};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(WaitReport(tool, "done"));
    EXPECT_NE(Report(tool).find("ticket=no inherited=no connected=no"), std::string::npos) << Report(tool);
    EXPECT_NE(Report(tool).find("posted 0"), std::string::npos);
    // The tool never connected, so nothing of it can be on its way: what the window had queued is all there is.
    vxtest::Drain(frame_->GetHandle());
    EXPECT_EQ(frame_->DrawGrid1->Color, before);
    EXPECT_EQ(Count(VxPeerEventKind::Admitted), 0u);
}

TEST_F(FrameSiblings, WhatAColourToolMustNotPostIsDroppedAndTheFrameStays) {
    const std::string tool = Install("vexa/program/acctool", "");
    Make();
    // Panel9 has a handle to alias only once the frame exists, so the stub is installed with an
    // empty script and the real one is written here, before the tool starts.
    const unsigned other = unsigned(reinterpret_cast<uintptr_t>(VxPeerAlias(frame_->Panel9->GetHandle())));
    // Four posts, four drops: message 16, a WM_QUOTE_EVENT whose last parameter is 2^47 and does
    // not fit in 32 bits, a 2128 with the value 99, and a 2128 aimed at Panel9 and not at the
    // frame.
    std::ofstream(tool + ".script") << "post told 16 0 0\n"
                                    << "post told " << WM_QUOTE_EVENT << " 0 140737488355328\n"
                                    << "post told 2128 0 99\n"
                                    << "post " << other << " 2128 0 1\n"
                                    << "quit\n";
    ChooseColourTool();
    ASSERT_TRUE(WaitReport(tool, "done"));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Count(VxPeerEventKind::Dropped) == 4; })) << Report(tool);
    // Every frame is read and judged; one let through would be queued for the window by now.
    vxtest::Drain(frame_->GetHandle());
    EXPECT_EQ(Count(VxPeerEventKind::Delivered), 0u);
    EXPECT_TRUE(IsWindow(frame_->GetHandle()));
}

TEST_F(FrameSiblings, TheMenuBarsSupportButtonRunsOnlineSupport) {
    // Set before the frame is made, which reads the mode at its creation.
    OnlineSrvMode = 2;
    Make();
    vxtest::MessageBoxes boxes;
    // The answer is queued before the command is posted, since the box opens inside the message
    // loop. The test installs no forumview.exe, hence the box.
    boxes.Answer(IDOK);
    PostMessageA(frame_->GetHandle(), WM_MENUBAR_COMMAND, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Asked()[0].textGbk, "forumview.exe文件未找到或损坏  ");
}

TEST_F(FrameSiblings, ShutdownAsksEverySupportClientToQuitAndLeavesTheMessengerAlone) {
    // Both stubs are in place before the frame is made: creation itself starts the messenger, as
    // the wait after Make shows, with the frame's alias as its argument.
    const std::string messenger = Install("vexa/program/VexaMsgr", "");
    const std::string client = Install("vexa/aidclient/aidclient", "");
    Make();
    ASSERT_TRUE(WaitReport(messenger, "connected=yes")) << Report(messenger);
    EXPECT_NE(Report(messenger).find("args=" + std::to_string(FrameAlias()) + " "), std::string::npos);
    frame_->Command->StartOnlineSupport(0, true, "trader");
    frame_->Command->StartOnlineSupport(0, true, "trader");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return VxPeerAliases().size() == 3; }));
    // Both clients run from one installed path and share its report, so a step is done by both
    // when its word occurs twice.
    auto times = [&](const std::string& part) {
        const std::string report = Report(client);
        size_t n = 0;
        for (size_t at = report.find(part); at != std::string::npos; at = report.find(part, at + 1)) ++n;
        return n;
    };
    // A client connects before its window exists; the close must find the windows made.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return times("ready") == 2; }, 30000)) << Report(client);
    ASSERT_TRUE(WaitReport(messenger, "ready")) << Report(messenger);
    CloseTestFrame(frame_, true);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return times("closing") == 2; }, 30000)) << Report(client);
    EXPECT_EQ(times("received 1538 0 0"), 2u) << Report(client);
    ASSERT_TRUE(WaitReport(messenger, "closing"));
    // Read after the messenger has reported closing, so a late message would show too.
    EXPECT_EQ(Report(messenger).find("received"), std::string::npos) << Report(messenger);
}
