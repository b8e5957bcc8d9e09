// The speed-test dialog on a real display, against the simulator: three servers (one answers, one answers too late,
// one is a closed port), grabbed from the screen while a row is being tested, once the countdown has run out, and
// closed with OK by a click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainframe/server_list.h"
#include "mainframe/srv_spd_test_dlg.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/quote_sim.h"
#include "vcl/screen_grab.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;

// What the screen shows of a control's window.
struct Shot {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The inside of a row from x on, without the pixel of its edges where a focus rectangle may be drawn.
    std::vector<COLORREF> Band(const TRect& r, int fromX) const {
        std::vector<COLORREF> out;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + fromX; x < r.right - 1; ++x) out.push_back(At(x, y));
        return out;
    }
};

// The screen has caught up with what the window holds; then the shot is taken. A change whose paint is still
// pending (a selection set by the message just handled) is painted first, or screen and window would agree on the
// old picture.
bool GrabShown(TWinControl* c, Shot& shot) {
    UpdateWindow(c->Handle);
    return vxtest::PumpUntil([&] {
        RECT r{};
        GetWindowRect(c->Handle, &r);
        shot.width = r.right - r.left;
        shot.height = r.bottom - r.top;
        if (!VclGrabScreen(r.left, r.top, shot.width, shot.height, shot.pixels)) return false;
        vxtest::WindowImage own = vxtest::GrabWindow(c->Handle);
        return own.Valid() && own.width == shot.width && own.height == shot.height && own.pixels == shot.pixels;
    });
}

TEST(SpeedTestDialogOnScreen, TestingGradedFailedAndTheCountdown) {
    vxtest::RuntimeTree tree;
    vxtest::TestClock clock{2026, 1, 5, 9, 0, 0};
    nettest::ScopedUserPath userPath(tree.User());
    ESockWnd::CreateShared();
    quotesim::QuoteSim served, slow;
    ASSERT_TRUE(served.Start());
    ASSERT_TRUE(slow.Start());
    slow.SetEchoDelay(600000);
    tree.WriteFile(
        "vexa/program/SERVER.INI",
        "[RIGHT]\nsvraddr0=127.0.0.1\ncompany0=电信主站\nsvrport0=" + std::to_string(served.Port(Channel::Info)) +
            "\nsvraddr1=127.0.0.1\ncompany1=网通主站\nsvrport1=" + std::to_string(slow.Port(Channel::Info)) +
            "\nsvraddr2=127.0.0.1\ncompany2=备用站点\nsvrport2=" + std::to_string(peers::UnusedPort()) +
            "\n[SpeedTest]\nTestTimeout=2\nTestInterval=0\nSpeedTestCount=2\n");

    auto* dialog = new TSrvSpdTestDlg(nullptr);
    SetModalFormResponder([&](TCustomForm*) {
        TXPListBox* list = dialog->ListBox1;
        const int nameWidth = 60;  // past the four-character names, in the grade column
        // One row answered and is selected; one is still being tested; one failed.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->Test().Awaited() == 1; }));
        EXPECT_EQ(std::string(list->Items->Get(1).c_str()).substr(8 + 27), "  正在测试");
        Shot testing;
        EXPECT_TRUE(GrabShown(list, testing));
        const TRect row0 = list->ItemRect(0), row1 = list->ItemRect(1), row2 = list->ItemRect(2);
        EXPECT_EQ(testing.At(row0.right - 4, row0.top + row0.Height() / 2), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_NE(testing.Band(row1, nameWidth), testing.Band(row2, nameWidth));  // 正在测试 beside 测试失败
        Shot counting;
        EXPECT_TRUE(GrabShown(dialog->XPButton1, counting));
        EXPECT_EQ(AnsiString(dialog->XPButton1->Caption), "确定(2)");

        // The countdown runs out: the late row reads as the failed one does, and OK shows enabled.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->XPButton1->Enabled; }));
        Shot stopped;
        EXPECT_TRUE(GrabShown(list, stopped));
        EXPECT_EQ(stopped.Band(row1, nameWidth), stopped.Band(row2, nameWidth));
        EXPECT_EQ(stopped.At(row0.right - 4, row0.top + row0.Height() / 2), GetSysColor(COLOR_HIGHLIGHT));
        Shot enabled;
        EXPECT_TRUE(GrabShown(dialog->XPButton1, enabled));
        EXPECT_NE(enabled.pixels, counting.pixels);

        vxtest::Click(dialog->XPButton1->Handle, dialog->XPButton1->Width / 2, dialog->XPButton1->Height / 2);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrOk; }));
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    vxtest::InstallDefaultModalFormResponder();
    EXPECT_EQ(dialog->GetServerIndex(), 0);
    // The served row stores what was measured: a millisecond or a few on a loaded machine.
    const std::string servedSpeed = std::to_string(dialog->Test().Row(0).speed);
    for (auto [key, speed] : std::vector<std::pair<const char*, std::string>>{
             {"Speed0", servedSpeed}, {"Speed1", "2000"}, {"Speed2", "2000"}}) {
        char value[16];
        GetPrivateProfileStringA("RIGHT", key, "", value, sizeof value, kProgramServerIni);
        EXPECT_EQ(value, speed) << key;
    }
    delete dialog;
    ESockWnd::DeleteShared();
}

}  // namespace
