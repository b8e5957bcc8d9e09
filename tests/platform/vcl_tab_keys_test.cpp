// Tab and Shift+Tab on a form: the focus walks the tab order from every kind of control, the inner edit of a
// combo box counting as the box; the control left types no tab character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/listbox.h"
#include "vcl/listview.h"
#include "win32/winuser.h"

namespace {

// An edit, a drop-down combo box, a list box, a button and a report list view, in that tab order.
struct TabForm {
    TForm* form = new TForm(nullptr);
    TEdit* edit = new TEdit(form);
    TComboBox* combo = new TComboBox(form);
    TListBox* listBox = new TListBox(form);
    TButton* button = new TButton(form);
    TListView* listView = new TListView(form);
    std::vector<TWinControl*> order{edit, combo, listBox, button, listView};

    TabForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 40, 560, 140);
        int x = 10;
        for (TWinControl* c : order) {
            c->SetBounds(x, 10, 100, c == listBox || c == listView ? 100 : 22);
            c->Parent = form;
            x += 108;
        }
        combo->Items->Add("cu2511");
        listBox->Items->Add("rb2510");
        listView->ViewStyle = vsReport;
        listView->Columns->Add()->Caption = "商品";
        listView->Items->Add()->Caption = "ag2512";
        form->Show();
        edit->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Focused(); }));
    }
    ~TabForm() { delete form; }
};

// Tab typed where the focus is, as the keyboard sends it: to the focus window (the combo box's inner edit).
void TypeTab(bool back) {
    vxtest::PressKey(GetFocus(), VK_TAB, "\t", back ? MK_SHIFT : 0);
}

TEST(VclTabKeys, TabAndShiftTabWalkTheTabOrderFromEveryKindOfControl) {
    TabForm f;
    const size_t n = f.order.size();
    for (size_t i = 0; i < n; ++i) {
        TWinControl* next = f.order[(i + 1) % n];
        TypeTab(false);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return next->Focused(); }))
            << "Tab from control " << i << " reaches control " << (i + 1) % n;
    }
    ASSERT_TRUE(f.edit->Focused());
    for (size_t i = n; i > 0; --i) {
        TWinControl* previous = f.order[(i - 1) % n];
        TypeTab(true);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return previous->Focused(); }))
            << "Shift+Tab from control " << i % n << " reaches control " << i - 1;
    }
}

TEST(VclTabKeys, TabInTheComboBoxEditLeavesTheBoxWithItsTextAsTyped) {
    TabForm f;
    std::string log;
    f.combo->OnExit = [&](TObject*) { log += "exit "; };
    f.combo->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.combo->EditHandle; }));
    for (char c : std::string("rb")) vxtest::PressKey(GetFocus(), toupper(c), std::string(1, c));
    TypeTab(false);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.listBox->Focused(); }));
    vxtest::PumpFor(20);
    EXPECT_EQ(AnsiString(f.combo->Text), "rb");
    EXPECT_EQ(log, "exit ");
    TypeTab(true);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.combo->EditHandle; }));
    TypeTab(true);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return f.edit->Focused(); }));
}

// The tab character comes with the Tab key; once the key has moved the focus on, nobody types it.
TEST(VclTabKeys, TheControlLeftByTabSeesNoTabCharacter) {
    TabForm f;
    std::string pressed;
    f.edit->AutoSelect = false;
    f.edit->OnKeyPress = [&](TObject*, char& key) { pressed += key; };
    vxtest::PressKey(f.edit->Handle, 'A', "a");
    TypeTab(false);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.combo->Focused(); }));
    f.edit->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.edit->Focused(); }));
    vxtest::PressKey(f.edit->Handle, 'B', "b");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return pressed.size() >= 2; }));
    vxtest::PumpFor(20);
    EXPECT_EQ(pressed, "ab");
    EXPECT_EQ(AnsiString(f.edit->Text), "ab");
}

}  // namespace
