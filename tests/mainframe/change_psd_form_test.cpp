// The password dialog driven by keys and clicks: its refusals keep it open on the field to mend, and OK hands the
// typed passwords to the password command.
#include "mainframe/change_psd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/util_globals.h"
#include "mainframe/account_library.h"
#include "testing/harness.h"
#include "win32/process.h"
#include "win32/winuser.h"

namespace {

// Clicks the middle of the control and pumps messages until done holds, because the effect of a
// click arrives through the message queue.
void ClickOn(TWinControl* control, const std::function<bool()>& done) {
    vxtest::Click(control->Handle, control->Width / 2, control->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil(done));
}

// Empties the edit by keys and types the ASCII text key by key.
void TypeInto(TEdit* edit, const std::string& text) {
    vxtest::Click(edit->Handle, 3, 3);
    // Keys are sent only after the edit has the focus, since the click takes effect when its
    // messages are pumped.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->Handle; }));
    // The click may leave the caret anywhere, so End comes first and then one Backspace per
    // character. The length counts bytes, which matches characters for ASCII text.
    vxtest::PressKey(edit->Handle, VK_END);
    for (int n = AnsiString(edit->Text).Length(); n > 0; --n) vxtest::PressKey(edit->Handle, VK_BACK, "\b");
    // The key code is the upper-case letter while the character sent with it keeps its case: b
    // goes out as key B with text b.
    for (char c : text) vxtest::PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(edit->Text) == text.c_str(); }));
}

class PasswordDialog : public testing::Test {
  protected:
    void TearDown() override {
        // The tests' responders capture locals by reference, so the default one must be back
        // before another form can be shown.
        vxtest::InstallDefaultModalFormResponder();
        if (library_) FreeLibrary(library_);
    }
    vxtest::RuntimeTree tree_;
    HMODULE library_ = nullptr;
};

TEST_F(PasswordDialog, RefusalsKeepItOpenOnTheFieldToMend) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    auto* dialog = new TChangeDiag(nullptr);
    dialog->SetAccount("trader01", "old123");
    EXPECT_EQ(dialog->ClientWidth, 234);
    EXPECT_EQ(dialog->ClientHeight, 248);
    // Runs once ShowModal has the form up. Returning mrNone leaves the outcome to the dialog's own
    // ModalResult, which the OK click sets to mrOk.
    SetModalFormResponder([&](TCustomForm*) {
        EXPECT_EQ(AnsiString(dialog->Edit1->Text), "trader01");
        EXPECT_FALSE(dialog->Edit1->Enabled);
        struct Step {
            const char *current, *fresh, *confirm, *message;
            TEdit* focus;
        };
        // The rows follow the order of the checks: current password, equality, length. A wrong
        // current password sends the focus to Edit2, the two others to Edit3.
        for (const Step& s : std::vector<Step>{
                 {"old12", "abcdef", "abcdef", "输入的“当前密码”不正确，请重新输入。  ", dialog->Edit2},
                 {"old123", "abcdef", "abcdeg", "两次输入的“新密码”不相同，请重新输入。  ", dialog->Edit3},
                 {"old123", "abcde", "abcde", "输入的“新密码”太短，请重新输入。  ", dialog->Edit3},
             }) {
            TypeInto(dialog->Edit2, s.current);
            TypeInto(dialog->Edit3, s.fresh);
            TypeInto(dialog->Edit4, s.confirm);
            // The box count runs on across rows, so each click waits for one more than before.
            const size_t before = boxes.Count();
            ClickOn(dialog->Button1, [&] { return boxes.Count() == before + 1; });
            EXPECT_EQ(boxes.Asked().back().textGbk, s.message);
            EXPECT_EQ(boxes.Asked().back().captionGbk, "提示");
            // Still mrNone: the refusal has not closed the dialog.
            EXPECT_EQ(dialog->ModalResult, mrNone);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == s.focus->Handle; }));
            EXPECT_EQ(AnsiString(s.focus->Text), "");
            // A fault in the new password clears both of its fields, so the user types the pair
            // again.
            if (s.focus == dialog->Edit3) {
                EXPECT_EQ(AnsiString(dialog->Edit4->Text), "");
            }
        }
        // The new password edits take no more than 11 characters.
        TypeInto(dialog->Edit2, "old123");
        // TypeInto would wait for all 12 characters and fail, so the keys are sent by hand and the
        // first 11 are expected to remain.
        vxtest::Click(dialog->Edit3->Handle, 3, 3);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == dialog->Edit3->Handle; }));
        for (char c : std::string("abcdefghijkl")) vxtest::PressKey(dialog->Edit3->Handle, std::toupper(c), {c});
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(dialog->Edit3->Text) == "abcdefghijk"; }))
            << AnsiString(dialog->Edit3->Text).c_str();
        TypeInto(dialog->Edit4, "abcdefghijk");
        ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->Edit2->PasswordChar, '*');
    delete dialog;
}

TEST_F(PasswordDialog, WithTheLibraryAnyCurrentPasswordPassesAndOkHandsThemOver) {
    std::filesystem::copy_file(VX_ACCTBRIDGE_LIBRARY, tree_.Program() + "/acctbridge.so");
    library_ = LoadAccountLibrary();
    ASSERT_NE(library_, nullptr);
    vxtest::MessageBoxes boxes;
    // AskPasswordChangeDialog builds the form itself, so the responder has to find it by a cast
    // and cancels if another form turns up.
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TChangeDiag*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        TypeInto(dialog->Edit2, "whatever");
        TypeInto(dialog->Edit3, "newpw1");
        TypeInto(dialog->Edit4, "newpw1");
        ClickOn(dialog->Button1, [&] { return dialog->ModalResult == mrOk; });
        return mrNone;
    });
    std::string current, fresh;
    // The stored password given here does not match "whatever". The entry passes because with the
    // library loaded the current password is not compared.
    EXPECT_TRUE(AskPasswordChangeDialog("trader01", "", current, fresh));
    EXPECT_EQ(current, "whatever");
    EXPECT_EQ(fresh, "newpw1");
    EXPECT_EQ(boxes.Count(), 0u);

    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TChangeDiag*>(form);
        if (dialog) ClickOn(dialog->Button2, [&] { return dialog->ModalResult == mrCancel; });
        return mrNone;
    });
    // Cleared so that the last check can tell whether a cancelled dialog writes to its outputs.
    current.clear();
    EXPECT_FALSE(AskPasswordChangeDialog("trader01", "", current, fresh));
    EXPECT_EQ(current, "");
}

}  // namespace
