// The trading login page on a real display, the paper-trading library bound at creation: the area opens at
// start-up, 交易 hides it and shows the page again with its block centred; a click on the code draws another
// picture; the soft keyboard types asterisks; a typed login clicked on 登录 connects; a wrong password is refused
// with the controls back and the focus in the password edit.
// VX_GRAB_DIR keeps the grabs as PNG files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/paper_trading.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "trading/trade_area.h"
#include "trading/trade_login.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/screen_grab.h"
#include "vcl/toolbar.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

std::string Caption(TControl* c) {
    return AnsiString(c->Caption).c_str();
}

// One control's pixels on the screen.
struct ControlGrab {
    std::vector<COLORREF> pixels;
    int width = 0, height = 0;
    bool Grab(TWinControl* c) {
        RECT r{};
        GetWindowRect(c->Handle, &r);
        width = r.right - r.left;
        height = r.bottom - r.top;
        return VclGrabScreen(r.left, r.top, width, height, pixels);
    }
    void Save(const char* name) const { packgrab::SavePng(name, pixels, width, height); }
};

class TradeLoginOnScreen : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LayPaperTrading(tree_));
        fs::copy(VX_GENERATED_SKINS, fs::path(tree_.Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        ASSERT_TRUE(frame_->Trade->Bound());
        frame_->Show();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()); }));
    }
    void TearDown() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = TradingSettings{};
    }
    // A click through the display's input, answered before the test goes on.
    void ClickOn(TControl* c, const std::function<bool()>& answered) {
        auto* window = dynamic_cast<TWinControl*>(c);
        if (window)
            vxtest::Click(window->Handle, window->Width / 2, window->Height / 2);
        else
            vxtest::Click(c->Parent->Handle, c->Left + c->Width / 2, c->Top + c->Height / 2);
        ASSERT_TRUE(vxtest::PumpUntil(answered));
    }
    // The area opens below the board at start-up with the library bound; 交易 hides it and shows it again.
    void ShowLoginPage() {
        ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Panel7->Visible && frame_->ToolButton17->Down; }));
        ClickOn(frame_->ToolButton17, [&] { return !frame_->Panel7->Visible && !frame_->ToolButton17->Down; });
        ClickOn(frame_->ToolButton17,
                [&] { return frame_->Panel7->Visible && IsWindowVisible(frame_->Panel11->Handle); });
        // The login page across the area, where the area's layout puts it on page 0.
        if (frame_->Panel11->Width < frame_->Panel7->ClientWidth / 2)
            frame_->Panel11->SetBounds(0, 0, frame_->Panel7->ClientWidth, frame_->Panel7->ClientHeight);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->XPButton5->Handle); }));
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    TMFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(TradeLoginOnScreen, TheLoginPageShowsCentredAndTheCodeRedraws) {
    ASSERT_NO_FATAL_FAILURE(ShowLoginPage());
    TMFrame& f = *frame_;
    // The block from the server list to the soft keyboard as designed (16 to 686) is centred.
    EXPECT_EQ(f.XPListBox1->Left, (f.Panel11->Width - 670) / 2);
    EXPECT_EQ(f.Label26->Left, f.XPListBox1->Left);
    EXPECT_EQ(f.Label10->Left, f.XPListBox1->Left);
    EXPECT_EQ(f.XPEdit5->Left - f.XPListBox1->Left, 234);
    ControlGrab page;
    ASSERT_TRUE(page.Grab(f.Panel11));
    page.Save("trade_login_page");

    ControlGrab before, after;
    ASSERT_TRUE(before.Grab(f.PanelVerify));
    before.Save("trade_login_code_before");
    const std::string code = f.Trade->Login().VerifyCode();
    // Another code even within the same second: the clock's seconds no longer decide it.
    ClickOn(f.PanelVerify, [&] { return f.Trade->Login().VerifyCode() != code; });
    EXPECT_TRUE(vxtest::PumpUntil([&] { return after.Grab(f.PanelVerify) && after.pixels != before.pixels; }));
    after.Save("trade_login_code_after");
}

TEST_F(TradeLoginOnScreen, TheSoftKeyboardTypesAsterisks) {
    ASSERT_NO_FATAL_FAILURE(ShowLoginPage());
    TMFrame& f = *frame_;
    ClickOn(f.ImageSoftKey, [&] { return IsWindowVisible(f.PanelSoftKey->Handle); });
    std::string digits;
    for (TXPButton* key : {f.XPButton8, f.XPButton11, f.XPButton14}) {
        digits += Caption(key);
        ClickOn(key, [&] { return AnsiString(f.XPEdit5->Text).c_str() == digits; });
    }
    EXPECT_EQ(f.XPEdit5->PasswordChar, '*');
    // On screen the edit shows one mark per digit typed: runs of columns holding dark pixels, inside its border.
    ControlGrab edit;
    auto marks = [&edit] {
        int runs = 0;
        bool inRun = false;
        for (int x = 2; x < edit.width - 2; ++x) {
            bool dark = false;
            for (int y = 2; y < edit.height - 2 && !dark; ++y) {
                const COLORREF c = edit.pixels[size_t(y) * size_t(edit.width) + size_t(x)];
                dark = GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
            }
            runs += dark && !inRun;
            inRun = dark;
        }
        return runs;
    };
    EXPECT_TRUE(vxtest::PumpUntil([&] { return edit.Grab(f.XPEdit5) && marks() == 3; })) << marks();
    edit.Save("trade_login_password_edit");
    ControlGrab page;
    ASSERT_TRUE(page.Grab(f.Panel11));
    page.Save("trade_login_soft_keys");
}

TEST_F(TradeLoginOnScreen, ALoginConnectsAndAWrongPasswordIsRefusedWithTheControlsBack) {
    ASSERT_NO_FATAL_FAILURE(ShowLoginPage());
    TMFrame& f = *frame_;
    vxtest::TypeInto(f.XPEdit5, "nope");
    vxtest::TypeInto(f.XPEditSK1, f.Trade->Login().VerifyCode());
    f.XPComboBox1->Text = "8001";
    ClickOn(f.XPButton5, [&] { return Caption(f.Label10) == "登录失败。"; });
    EXPECT_TRUE(f.XPButton5->Enabled);
    EXPECT_TRUE(f.XPEdit5->Enabled);
    // The click 2 px inside the password edit's top-right corner puts the focus there, the cursor back after it.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.XPEdit5->Handle; }));
    ControlGrab refused;
    ASSERT_TRUE(refused.Grab(f.Panel11));
    refused.Save("trade_login_refused");

    vxtest::TypeInto(f.XPEdit5, "paper-pass");
    vxtest::TypeInto(f.XPEditSK1, f.Trade->Login().VerifyCode());
    // The paper library completes the login at once: the shipped notice file waits for 认可, and the statement page
    // then asks for the system notice.
    ClickOn(f.XPButton5, [&] { return Caption(f.XPButton19) == "认可" && IsWindowVisible(f.XPButton19->Handle); });
    EXPECT_FALSE(f.XPButton5->Enabled);
    ClickOn(f.XPButton19, [&] { return Caption(f.Label10) == "正在查询系统通知..."; });
    ControlGrab connecting;
    ASSERT_TRUE(connecting.Grab(f.Panel11));
    connecting.Save("trade_login_connecting");
}
