// The main frame on a real display, logging in against the simulator as a user does: the login form shows while the
// frame is not yet on screen; after the login the frame shows maximised and borderless with its skinned toolbar;
// the status bar's full-screen item covers the screen and gives it back; closing with a user page asks the exit
// question and writes the placement and the page. VX_GRAB_DIR keeps the grabs as PNG files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "core/util_globals.h"
#include "mainframe/client_right.h"
#include "mainframe/server_list.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/main_frame_handle.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/login_servers.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/shell_page_fake.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/quote_sim.h"
#include "vcl/application.h"
#include "vcl/menus.h"
#include "vcl/screen_grab.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

using quotesim::Channel;

// A page whose name and cells the test sets.
class UserPage : public vxtest::FakeShellPage {
  public:
    int CellCount() const override { return 1; }
    bool CellHasView(int) const override { return true; }
    ViewKind CellViewKind(int) const override { return ViewKind::QuoteBoard; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    void ViewCommand(int, ::ViewCommand, const STKPTR&, int32_t, int32_t) override {}
    const char* PageName() const override { return "..\\cfg\\我的页面.ppg"; }
    void SavePage(int) override {}
};

using vxtest::EditText;
using vxtest::TypeInto;

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT WorkArea() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Maximised, the frame's two-pixel border lies just outside the work area.
RECT Maximised() {
    const RECT work = WorkArea();
    return RECT{work.left - 2, work.top - 2, work.right + 2, work.bottom + 2};
}

// The whole screen, grabbed.
struct ScreenGrab {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<COLORREF> pixels;
    bool Grab() { return VclGrabScreen(0, 0, width, height, pixels); }
    COLORREF At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // A control's pixel, by its place on the screen.
    COLORREF At(TWinControl* c, int x, int y) const {
        POINT p{x, y};
        ClientToScreen(c->Handle, &p);
        return At(p.x, p.y);
    }
    void Save(const char* name) const { packgrab::SavePng(name, pixels, width, height); }
};

class MainFrameOnScreen : public testing::Test {
  protected:
    void SetUp() override {
        fs::copy(vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(VX_GENERATED_SKINS, fs::path(tree_.Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(servers_.Start());
        // Tested today: the automatic speed test stays away.
        WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", "20260105", kProgramServerIni);
        SpeedServerRow row{};
        row.network = 1;
        snprintf(row.quoteAddress, sizeof row.quoteAddress, "127.0.0.1");
        snprintf(row.name, sizeof row.name, "本地模拟");
        row.quotePort = sim_.Port(Channel::Info);
        snprintf(row.loginAddress, sizeof row.loginAddress, "127.0.0.1");
        row.loginPort = accounts_.Port();
        ASSERT_TRUE(WriteServerList(&row, 1));
    }
    void TearDown() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        servers_.Stop();
        DataCenter::FreeInstance();
        ClearSessionLoginPassword();
        ESockWnd::DeleteShared();
    }
    // Builds the frame; the login form it shows is answered by typing the account and pressing Enter.
    void LogIn() {
        bool sawForm = false;
        SetModalFormResponder([&](TCustomForm* shown) {
            auto* form = dynamic_cast<TClientRight*>(shown);
            if (!form) return mrCancel;
            sawForm = true;
            // The login form is on screen; the frame being built behind it is not.
            EXPECT_TRUE(IsWindowVisible(form->Handle));
            EXPECT_NE(MainFrameHandle, nullptr);
            EXPECT_FALSE(IsWindowVisible(MainFrameHandle));
            packgrab::ScreenShot shot(form->Handle, kLoginFormWidth, kLoginFormHeight);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(form->XPButton1); }));
            ScreenGrab screen;
            EXPECT_TRUE(screen.Grab());
            screen.Save("main_frame_login");
            // Where the maximised frame's menu bar and status bar will be, the display shows nothing of it yet.
            RECT own = WindowRect(form->Handle);
            for (auto [x, y] :
                 std::vector<std::pair<int, int>>{{8, 8}, {screen.width / 2, 20}, {8, screen.height - 8}}) {
                EXPECT_FALSE(x >= own.left && x < own.right && y >= own.top && y < own.bottom);
                EXPECT_EQ(screen.At(x, y), screen.At(0, 0)) << x << "," << y;
            }
            TypeInto(form->Edit1, "trader01");
            TypeInto(form->Edit2, "pw123");
            vxtest::PressKey(form->Edit2->Handle, VK_RETURN, "\r");
            EXPECT_TRUE(vxtest::PumpUntil([&] { return form->ModalResult != mrNone; }, 60000))
                << AnsiString(form->Label6->Caption).c_str();
            return mrNone;
        });
        frame_ = new TMFrame(nullptr);
        vxtest::InstallDefaultModalFormResponder();
        ASSERT_TRUE(sawForm);
        ASSERT_TRUE(frame_->CreatedPastLogin);
        frame_->Show();
    }
    std::string Setting(const char* key) {
        char text[200] = {};
        GetPrivateProfileStringA("Parameter", key, "", text, sizeof text, (tree_.User() + "/Setting.ini").c_str());
        return text;
    }

    vxtest::TestClock clock_{2026, 1, 5, 9, 30, 0};
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    LoginServers servers_;
    quotesim::QuoteSim& sim_ = servers_.sim;
    quotesim::AccountServer& accounts_ = servers_.accounts;
    TMFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(MainFrameOnScreen, AfterTheLoginTheFrameShowsMaximisedBorderlessAndSkinned) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    HWND hwnd = frame_->GetHandle();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(hwnd); }));
    EXPECT_EQ(frame_->WindowState, wsMaximized);
    EXPECT_EQ(GetConnectionState(), 3u);

    // No window-manager frame: neither caption nor sizing border.
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    const RECT work = WorkArea(), maximised = Maximised();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return SameRect(WindowRect(hwnd), maximised); }));
    RECT client{};
    GetClientRect(hwnd, &client);
    // Inside the frame's own two-pixel border: the work area.
    EXPECT_EQ(client.right - client.left, work.right - work.left);
    EXPECT_EQ(client.bottom - client.top, work.bottom - work.top);

    // The toolbar across the top, below the menu bar, in the skin's colours from ToolBarTop to ToolBarBottom, where
    // no button covers it.
    TToolBar* bar = frame_->ToolBar1;
    ASSERT_TRUE(bar->Visible);
    ASSERT_GT(bar->Height, 4);
    HDC screenDc = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screenDc);
    HBITMAP expected = CreateCompatibleBitmap(screenDc, 1, bar->Height);
    ReleaseDC(nullptr, screenDc);
    HGDIOBJ old = SelectObject(mem, expected);
    RECT strip{0, 0, 1, int(bar->Height)};
    frame_->Skin.PaintToolBarBackground(mem, strip);
    std::vector<COLORREF> column;
    for (int y = 0; y < bar->Height; ++y) column.push_back(GetPixel(mem, 0, y));
    SelectObject(mem, old);
    DeleteObject(expected);
    DeleteDC(mem);
    EXPECT_NE(column.front(), column.back()) << "the skin's toolbar runs from one colour to another";

    ScreenGrab screen;
    const int x = bar->Width - 4;
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        if (!screen.Grab()) return false;
        for (int y = 0; y < bar->Height; ++y)
            if (screen.At(bar, x, y) != column[size_t(y)]) return false;
        return true;
    })) << "toolbar at the right end";
    // The first button shows its image from the skin's strip over that background.
    TToolButton* back = frame_->ToolButton1;
    ASSERT_TRUE(back->Visible);
    auto imageShown = [&] {
        for (int y = back->Top; y < back->Top + back->Height; ++y)
            for (int x = back->Left; x < back->Left + back->Width; ++x)
                if (screen.At(bar, x, y) != column[size_t(y)]) return true;
        return false;
    };
    EXPECT_TRUE(vxtest::PumpUntil([&] { return screen.Grab() && imageShown(); })) << "the back button's image";
    screen.Save("main_frame_after_login");

    // The status bar at the bottom, its skinned background made for its whole width.
    TPanel* status = frame_->StatusBar;
    ASSERT_TRUE(status->Visible);
    POINT statusTop{0, 0};
    ClientToScreen(status->Handle, &statusTop);
    EXPECT_GE(statusTop.y + status->Height, work.bottom);
    EXPECT_LE(statusTop.y + status->Height, maximised.bottom);
    HBITMAP background = frame_->Skin.StatusBackground();
    ASSERT_NE(background, nullptr);
    BITMAP info{};
    GetObjectA(background, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, status->Width);
    EXPECT_EQ(info.bmHeight, status->Height);
}

TEST_F(MainFrameOnScreen, TheStatusBarsFullScreenItemCoversTheScreenAndGivesItBack) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    HWND hwnd = frame_->GetHandle();
    const RECT maximised = Maximised();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(hwnd) && SameRect(WindowRect(hwnd), maximised); }));
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    // A right click on the status bar opens its menu; its full-screen item is chosen.
    vxtest::PopupMenus menus;
    menus.Choose(frame_->N4->GetCommand());
    vxtest::Click(frame_->Panel1->Handle, 10, 5, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->MenuItem95->Checked; }));
    EXPECT_TRUE(frame_->N4->Checked);
    EXPECT_EQ(frame_->WindowState, wsNormal);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return SameRect(WindowRect(hwnd), screen); }));
    ScreenGrab grab;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        const vxtest::WindowImage own = vxtest::GrabWindow(hwnd);
        return grab.Grab() && own.Valid() && grab.At(4, 4) == own.At(4, 4) &&
               grab.At(grab.width - 4, grab.height - 4) == own.At(own.width - 4, own.height - 4);
    })) << "the frame's own pixels from corner to corner";
    grab.Save("main_frame_full_screen");

    // The same item again: maximised, as before.
    menus.Choose(frame_->N4->GetCommand());
    vxtest::Click(frame_->Panel1->Handle, 10, 5, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !frame_->MenuItem95->Checked; }));
    EXPECT_FALSE(frame_->N4->Checked);
    EXPECT_EQ(frame_->WindowState, wsMaximized);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return SameRect(WindowRect(hwnd), maximised); }));
    EXPECT_EQ(menus.Shown().size(), 2u);
}

TEST_F(MainFrameOnScreen, ClosingWithAUserPageAsksTheExitQuestionAndWritesTheKeys) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    HWND hwnd = frame_->GetHandle();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(hwnd); }));
    UserPage page;
    frame_->Page = &page;
    const std::string placement = frame_->WindowPlacementText();
    EXPECT_EQ(placement.substr(0, 2), "2,");

    // The close button of the menu bar; the question is answered No, then Yes.
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDNO).Answer(IDYES);
    auto clickClose = [&] { vxtest::Click(frame_->MenuBar->hwnd, frame_->MenuBar->width - 6, 6); };
    clickClose();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
    vxtest::Drain(hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(frame_->Page, &page);
    clickClose();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !IsWindowVisible(hwnd); }));
    ASSERT_EQ(boxes.Count(), 2u);
    for (const VxMessageBoxRequest& asked : boxes.Asked()) {
        EXPECT_EQ(asked.textGbk, "退出衡舟？  ");
        EXPECT_EQ(asked.captionGbk, "确认");
        EXPECT_EQ(asked.type, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST));
    }
    EXPECT_EQ(frame_->Page, nullptr);
    EXPECT_EQ(GetConnectionState(), 0u);

    EXPECT_EQ(Setting("WndPos"), placement);
    EXPECT_EQ(Setting("TrendFirst"), "1");
    const std::string last = tree_.ReadFile("VexaUser/LP3.DAT");
    ASSERT_EQ(last.size(), 260u);
    EXPECT_STREQ(last.c_str(), page.PageName());
    delete frame_;
    frame_ = nullptr;
}
