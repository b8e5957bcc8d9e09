// A drop-down combo box and its inner edit are one control for the focus: OnEnter when the focus comes into
// either from outside, OnExit when it leaves both, and a click on the box takes the focus.
#include <gtest/gtest.h>

#include <string>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/listbox.h"
#include "win32/winuser.h"

namespace {

struct ComboForm {
    TForm* form = new TForm(nullptr);
    TEdit* before = new TEdit(form);
    TComboBox* combo = new TComboBox(form);
    TEdit* after = new TEdit(form);
    std::string log;

    explicit ComboForm(TComboBoxStyle style = csDropDown) {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 40, 400, 60);
        before->SetBounds(10, 10, 80, 22);
        combo->SetBounds(100, 10, 150, 22);
        after->SetBounds(260, 10, 80, 22);
        for (TWinControl* c :
             {static_cast<TWinControl*>(before), static_cast<TWinControl*>(combo), static_cast<TWinControl*>(after)})
            c->Parent = form;
        combo->Style = style;
        combo->Items->Add("rb2510");
        combo->Items->Add("cu2511");
        combo->OnEnter = [this](TObject*) { log += "enter "; };
        combo->OnExit = [this](TObject*) { log += "exit "; };
        form->Show();
        before->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return before->Focused(); }));
        vxtest::Drain(form->Handle);
    }
    ~ComboForm() { delete form; }
    HWND Inner() const { return combo->EditHandle; }
    void ClickButton() const {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        SendMessageA(combo->Handle, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
        vxtest::Click(combo->Handle, (info.rcButton.left + info.rcButton.right) / 2,
                      (info.rcButton.top + info.rcButton.bottom) / 2);
    }
};

enum class Way { ClickInnerEdit, ClickButton, TabKey };

struct EnterCase {
    const char* name;
    Way way;
};

class ComboEnterExit : public ::testing::TestWithParam<EnterCase> {};

TEST_P(ComboEnterExit, EntersOnceAndExitsWhenTheFocusLeavesTheInnerEdit) {
    ComboForm f;
    ASSERT_NE(f.Inner(), nullptr);
    switch (GetParam().way) {
        case Way::ClickInnerEdit:
            vxtest::Click(f.Inner(), 5, 5);
            break;
        case Way::ClickButton:
            f.ClickButton();
            break;
        case Way::TabKey:
            vxtest::PressKey(f.before->Handle, VK_TAB, "\t");
            break;
    }
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.Inner(); }));
    vxtest::Drain(f.form->Handle);
    EXPECT_EQ(f.log, "enter ") << "the inner edit taking the focus is no exit";
    EXPECT_TRUE(f.combo->Focused());
    EXPECT_EQ(f.form->ActiveControl, f.combo);

    f.combo->DroppedDown = false;
    vxtest::Click(f.after->Handle, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.after->Focused(); }));
    vxtest::Drain(f.form->Handle);
    EXPECT_EQ(f.log, "enter exit ");
    EXPECT_FALSE(f.combo->Focused());
}

INSTANTIATE_TEST_SUITE_P(Ways, ComboEnterExit,
                         ::testing::Values(EnterCase{"ClickInnerEdit", Way::ClickInnerEdit},
                                           EnterCase{"ClickButton", Way::ClickButton},
                                           EnterCase{"TabKey", Way::TabKey}),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing a contract moves the focus on from the change handler: the box has been left.
TEST(ComboEnterExit, ChangeHandlerMovingTheFocusOnExitsTheBox) {
    ComboForm f;
    std::string textAtExit;
    f.combo->OnChange = [&](TObject*) {
        if (f.combo->Text == AnsiString("r")) f.after->SetFocus();
    };
    f.combo->OnExit = [&](TObject*) {
        f.log += "exit ";
        textAtExit = AnsiString(f.combo->Text).c_str();
    };
    vxtest::Click(f.Inner(), 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.Inner(); }));
    vxtest::PressKey(f.Inner(), 'R', "r");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.after->Focused(); }));
    vxtest::Drain(f.form->Handle);
    EXPECT_EQ(f.log, "enter exit ");
    EXPECT_EQ(textAtExit, "r");
}

// Focus moving between the box and its own inner edit is no enter or exit.
TEST(ComboEnterExit, FocusWithinTheBoxIsNoEnterOrExit) {
    ComboForm f;
    f.combo->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.Inner(); }));
    f.combo->SetFocus();
    f.ClickButton();
    f.combo->DroppedDown = false;
    vxtest::Click(f.Inner(), 5, 5);
    vxtest::Drain(f.form->Handle);
    EXPECT_EQ(GetFocus(), f.Inner());
    EXPECT_EQ(f.log, "enter ");
}

// A drop-down list has no inner edit: a click focuses the box itself.
TEST(ComboEnterExit, DropDownListTakesTheFocusOnAClick) {
    ComboForm f(csDropDownList);
    EXPECT_EQ(f.Inner(), nullptr);
    f.ClickButton();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.combo->Focused(); }));
    f.combo->DroppedDown = false;
    vxtest::Click(f.after->Handle, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.after->Focused(); }));
    vxtest::Drain(f.form->Handle);
    EXPECT_EQ(f.log, "enter exit ");
}

}  // namespace

namespace {

// A click on a line of the open drop-down picks it and closes the list, whose window goes while it handles the click.
TEST(ComboDropDown, ALineClickedInTheOpenListIsPickedAndTheListCloses) {
    ComboForm f;
    int changes = 0;
    f.combo->OnChange = [&](TObject*) { ++changes; };
    f.ClickButton();
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        SendMessageA(f.combo->Handle, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info.hwndList && IsWindowVisible(info.hwndList);
    }));
    const int line = int(SendMessageA(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(line, 0);
    vxtest::Click(info.hwndList, 10, line + line / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.combo->DroppedDown; }));
    EXPECT_EQ(f.combo->ItemIndex, 1);
    EXPECT_EQ(std::string(AnsiString(f.combo->Text).c_str()), "cu2511");
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(IsWindow(info.hwndList));
}

}  // namespace

namespace {

// OnChange answers the user's edits only: text the program writes into the box changes nothing for its handlers,
// so a handler that moves the focus on from a typed contract leaves a program's write alone.
TEST(ComboChange, TypingIsAChangeTextWrittenByTheProgramIsNot) {
    ComboForm f;
    int changes = 0;
    f.combo->OnChange = [&](TObject*) { ++changes; };
    f.combo->Text = "ag2512";
    f.combo->ItemIndex = 1;
    vxtest::Drain(f.form->Handle);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(std::string(AnsiString(f.combo->Text).c_str()), "cu2511");
    f.combo->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.Inner(); }));
    vxtest::PressKey(f.Inner(), VK_END);
    vxtest::PressKey(f.Inner(), 'X', "x");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return changes == 1; }));
    EXPECT_EQ(std::string(AnsiString(f.combo->Text).c_str()), "cu2511x");
}

}  // namespace
