// The login form on a real display: its own background, frame and edit faces where its table places them, a name
// typed with keys, a password shown as asterisks, and the status line's dots while a login waits on a server that
// never answers. VX_GRAB_DIR keeps the grabs as PNG files.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "mainframe/client_right.h"
#include "mainframe/server_list.h"
#include "mainframe/shell_state.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/png_grab.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "vcl/canvas.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

std::string EditText(TCustomEdit* edit) {
    return AnsiString(edit->Text).c_str();
}

void TypeInto(TCustomEdit* edit, const std::string& text) {
    vxtest::Click(edit->Handle, 60, 13);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->Handle; }));
    vxtest::PressKey(edit->Handle, VK_END);
    for (size_t n = EditText(edit).size(); n > 0; --n) vxtest::PressKey(edit->Handle, VK_BACK, "\b");
    for (char c : text) vxtest::PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return EditText(edit) == text; })) << EditText(edit);
}

// The pixels of a control's area as the display shows them, once the display holds what its window holds.
std::vector<COLORREF> Area(packgrab::ScreenShot& shot, TWinControl* c) {
    EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(c); }));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < c->Height; ++y)
        for (int x = 0; x < c->Width; ++x) pixels.push_back(shot.At(c, x, y));
    return pixels;
}

// The status line's pixels as the display shows them, when they are what the form's window holds.
bool StatusShown(packgrab::ScreenShot& shot, TControl* label, std::vector<COLORREF>& pixels) {
    const vxtest::WindowImage own = vxtest::GrabWindow(label->Parent->Handle);
    if (!own.Valid() || !shot.Grab()) return false;
    pixels.clear();
    for (int y = 0; y < label->Height; ++y)
        for (int x = 0; x < label->Width; ++x) {
            if (shot.At(label, x, y) != own.At(label->Left + x, label->Top + y)) return false;
            pixels.push_back(shot.At(label, x, y));
        }
    return true;
}

TEST(LoginFormOnScreen, PicturesFrameTypedNameMaskedPasswordAndTheDots) {
    vxtest::RuntimeTree tree;
    vxtest::TestClock clock{2026, 1, 5, 9, 0, 0};
    nettest::ScopedUserPath userPath(tree.User());
    ESockWnd::CreateShared();
    shelltest::FakeFrame frame;
    ShellState shell(frame);  // the connection control the login thread runs
    peers::SilentPeer silent;
    tree.WriteFile("vexa/program/SERVER.INI",
                   "[RIGHT]\nsvraddr0=127.0.0.1\ncompany0=无应答\nsvrport0=" + std::to_string(silent.Port()) +
                       "\n[SpeedTest]\nLastSpeedTestData=20260105\n"
                       "[Option]\nLoginTimeout=600000\n");
    LoginPictures pictures;  // the form's own pictures, to hold the display against

    auto* form = new TClientRight(nullptr, false);
    SetModalFormResponder([&](TCustomForm*) {
        packgrab::ScreenShot shot(form->Handle, kLoginFormWidth, kLoginFormHeight);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(form->XPButton1) && shot.Grab(); }));
        shot.Save("login_form");
        // The background where no control covers it, and the frame over the white right half.
        TBitmap* background = pictures.Background();
        for (auto [x, y] : std::vector<std::pair<int, int>>{{200, 120}, {300, 10}, {100, 380}, {470, 250}})
            EXPECT_EQ(shot.shot[size_t(y) * kLoginFormWidth + size_t(x)], background->Canvas->Pixels[x][y])
                << x << "," << y;
        for (auto [x, y] : std::vector<std::pair<int, int>>{{729, 200}, {600, 409}, {0, 380}})
            EXPECT_EQ(shot.shot[size_t(y) * kLoginFormWidth + size_t(x)], kLoginFrameColour) << x << "," << y;
        // The password edit's face at rest: its border and its padlock.
        TBitmap* passwordFace = pictures.Entry(6, 2);
        for (auto [x, y] : std::vector<std::pair<int, int>>{{80, 0}, {0, 13}, {12, 16}, {22, 10}})
            EXPECT_EQ(shot.At(form->Edit2, x, y), passwordFace->Canvas->Pixels[x][y]) << x << "," << y;

        // A name typed with keys shows; two passwords of one length show alike, as asterisks.
        const std::vector<COLORREF> emptyName = Area(shot, form->Edit1);
        TypeInto(form->Edit1, "demo88");
        EXPECT_NE(Area(shot, form->Edit1), emptyName);
        TypeInto(form->Edit2, "pw123");
        const std::vector<COLORREF> firstPassword = Area(shot, form->Edit2);
        TypeInto(form->Edit2, "zq987");
        EXPECT_EQ(Area(shot, form->Edit2), firstPassword);
        TypeInto(form->Edit1, "pw123");
        const std::vector<COLORREF> nameAsPassword = Area(shot, form->Edit1);
        TypeInto(form->Edit1, "zq987");
        EXPECT_NE(Area(shot, form->Edit1), nameAsPassword);
        shot.Grab();
        shot.Save("login_form_typed");

        // The login waits on the silent server: the status line runs its dots.
        vxtest::Click(form->XPButton1->Handle, 80, 22);
        std::vector<std::vector<COLORREF>> bands;
        for (const char* dots : {".", "..", "..."}) {
            const std::string wanted = std::string("尝试连接服务器 无应答") + dots;
            std::vector<COLORREF> band;
            EXPECT_TRUE(vxtest::PumpUntil([&] {
                return AnsiString(form->Label6->Caption) == wanted.c_str() && StatusShown(shot, form->Label6, band) &&
                       AnsiString(form->Label6->Caption) == wanted.c_str();
            })) << AnsiString(form->Label6->Caption).c_str();
            bands.push_back(band);
            if (std::string(dots) == "...") shot.Save("login_form_dots");
        }
        EXPECT_NE(bands[0], bands[1]);
        EXPECT_NE(bands[1], bands[2]);

        vxtest::Click(form->XPButton5->Handle, 20, 9);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return form->ModalResult == 2; }));
        return mrNone;
    });
    EXPECT_EQ(form->ShowModal(), 2);
    vxtest::InstallDefaultModalFormResponder();
    delete form;
    ESockWnd::DeleteShared();
}

}  // namespace
