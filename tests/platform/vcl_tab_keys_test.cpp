// Tab and Shift+Tab on a form: the focus walks the tab order from every kind of control, the inner edit of a
// combo box counting as the box; the control left types no tab character; a multi-line edit keeps Tab only when
// it wants tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/listbox.h"
#include "vcl/listview.h"
#include "vcl/richedit.h"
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
    vxtest::Drain(f.combo->Handle);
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
    vxtest::Drain(f.edit->Handle);
    EXPECT_EQ(pressed, "ab");
    EXPECT_EQ(AnsiString(f.edit->Text), "ab");
}

// A multi-line edit: Tab moves the focus on unless the edit wants tabs, when it types one; Enter still breaks
// the line either way.
struct MemoCase {
    const char* name;
    bool rich;
    bool wantTabs;
};

class MultiLineTab : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MultiLineTab, TabMovesTheFocusOnOrTypesATabAsWantTabsSays) {
    const MemoCase c = GetParam();
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(40, 40, 400, 140);
    TCustomEdit* memo = nullptr;
    if (c.rich) {
        auto* rich = new TRichEdit(form);
        rich->WantTabs = c.wantTabs;
        memo = rich;
    } else {
        auto* plain = new TMemo(form);
        plain->WantTabs = c.wantTabs;
        memo = plain;
    }
    TEdit* after = new TEdit(form);
    memo->SetBounds(10, 10, 200, 100);
    after->SetBounds(220, 10, 100, 22);
    memo->Parent = form;
    after->Parent = form;
    form->Show();
    memo->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return memo->Focused(); }));

    vxtest::PressKey(memo->Handle, 'A', "a");
    vxtest::PressKey(memo->Handle, VK_RETURN, "\r");
    vxtest::PressKey(memo->Handle, VK_TAB, "\t");
    // The next key goes where the Tab left the focus.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return c.wantTabs ? std::string(AnsiString(memo->Text).c_str()) == "a\r\n\t" : after->Focused();
    })) << AnsiString(memo->Text).c_str();
    vxtest::PressKey(GetFocus(), 'B', "b");
    const std::string typed = c.wantTabs ? "a\r\n\tb" : "a\r\n";
    EXPECT_TRUE(vxtest::PumpUntil([&] { return std::string(AnsiString(memo->Text).c_str()) == typed; }))
        << AnsiString(memo->Text).c_str();
    if (c.wantTabs) {
        EXPECT_TRUE(memo->Focused());
    } else {
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(after->Text) == "b"; }));
        EXPECT_TRUE(after->Focused());
        vxtest::PressKey(after->Handle, VK_TAB, "\t", MK_SHIFT);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return memo->Focused(); }));
    }
    vxtest::Drain(memo->Handle);
    EXPECT_EQ(std::string(AnsiString(memo->Text).c_str()), typed);
    delete form;
}

INSTANTIATE_TEST_SUITE_P(Edits, MultiLineTab,
                         ::testing::Values(MemoCase{"Memo", false, false}, MemoCase{"MemoWantTabs", false, true},
                                           MemoCase{"RichEdit", true, false}, MemoCase{"RichEditWantTabs", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
