// The fund-transfer password prompt typed into as a trader does: the echo, the 40-character limit, the empty text
// refused with the prompt kept open, and the text handed to the caller only.
#include <gtest/gtest.h>

#include <string>

#include "commands/io_funds_validate_dlg.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "core/util_globals.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/png_grab.h"
#include "win32/winuser.h"

namespace {

// Each test gets its own prompt, shown without a modal loop, so a click on OK can be judged by
// reading ModalResult straight from the form. The prompt has no owner, so the destructor has to
// delete it.
class FundsPasswordPrompt : public testing::Test {
  protected:
    // dialog_ is built by its member initialiser before this body runs. The pump waits for the
    // window to be visible, because the tests click and type through real window messages.
    FundsPasswordPrompt() {
        dialog_->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog_->Handle) != 0; }));
    }
    ~FundsPasswordPrompt() override { delete dialog_; }
    void ClickOk() {
        TXPButton* ok = dialog_->XPButton1;
        vxtest::Click(ok->Handle, ok->Width / 2, ok->Height / 2);
        vxtest::Drain(ok->Handle);
    }
    TIOfundsValidateDiag* dialog_ = new TIOfundsValidateDiag(nullptr);
};

TEST_F(FundsPasswordPrompt, EchoesStarsAndRefusesTheFortyFirstCharacter) {
    EXPECT_EQ(AnsiString(dialog_->Caption), "出入金密码验证");
    EXPECT_EQ(dialog_->XPEdit1->PasswordChar, '*');
    const std::string forty(40, '7');
    vxtest::TypeInto(dialog_->XPEdit1, forty);
    // The extra key is an 8 after forty 7s, so an edit that dropped an old character to take the
    // new one would fail the comparison too, not only one that grew to 41.
    vxtest::PressKey(dialog_->XPEdit1->Handle, '8', "8");
    vxtest::Drain(dialog_->XPEdit1->Handle);
    EXPECT_EQ(vxtest::EditText(dialog_->XPEdit1), forty);
    const vxtest::WindowImage shown = vxtest::GrabWindow(dialog_->Handle);
    packgrab::SavePng("funds_password_prompt", shown.pixels, shown.width, shown.height);
    ClickOk();
    EXPECT_EQ(dialog_->ModalResult, mrOk);
}

TEST_F(FundsPasswordPrompt, AnEmptyPasswordIsAskedForAgainAndThePromptStays) {
    vxtest::MessageBoxes boxes;
    // The answer is set before the click, since the message box comes up while the click is still
    // being handled.
    boxes.Answer(IDOK);
    ClickOk();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "请输入出入金密码。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    // Masking with the two flags leaves any other bits of the box type out of the comparison.
    EXPECT_EQ(boxes.Asked()[0].type & (MB_ICONERROR | MB_TOPMOST), UINT(MB_ICONERROR | MB_TOPMOST));
    EXPECT_EQ(dialog_->ModalResult, mrNone);
    EXPECT_TRUE(dialog_->Visible);
}

TEST(AskFundsPassword, GivesTheTypedTextOnOkAndHoldsTheDialogFlagsWhileShown) {
    uint8_t hotKeysWhileShown = 0;
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* prompt = dynamic_cast<TIOfundsValidateDiag*>(form);
        EXPECT_NE(prompt, nullptr);
        if (!prompt) return mrCancel;
        // Copied inside the responder because the flag is held only while the prompt is up; after
        // the call it is expected back at 0.
        hotKeysWhileShown = HotKeysBlocked;
        vxtest::TypeInto(prompt->XPEdit1, "s3cret");
        vxtest::Click(prompt->XPButton1->Handle, 10, 10);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return prompt->ModalResult == mrOk; }));
        // The click has already set the form's own ModalResult to mrOk, so the responder adds no
        // answer of its own and the call must still return true.
        return mrNone;
    });
    std::string password;
    EXPECT_TRUE(AskFundsPassword(nullptr, password));
    EXPECT_EQ(password, "s3cret");
    EXPECT_EQ(hotKeysWhileShown, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);

    SetModalFormResponder([](TCustomForm*) { return mrCancel; });  // the close box
    // Without this, "s3cret" from the first call would still be in the string and the check after
    // the cancel would fail.
    password.clear();
    EXPECT_FALSE(AskFundsPassword(nullptr, password));
    EXPECT_TRUE(password.empty());
    SetModalFormResponder(nullptr);
}

}  // namespace
