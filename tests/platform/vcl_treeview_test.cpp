// The tree view: nodes with data and levels, expansion by button, keys and double click, the selection that
// OnChanging may refuse and OnChange reports, and rows that scroll with the window's bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/treeview.h"

namespace {

// Two groups of three items, the groups collapsed; rows of 18 pixels (item height) in a 200 x 100 client.
struct TreeForm {
    TForm* form = new TForm(nullptr);
    TTreeView* tree = new TTreeView(form);
    TTreeNode* groups[2];
    int data[6] = {10, 11, 12, 20, 21, 22};
    std::vector<std::string> changes;
    TreeForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 260, 160);
        tree->BorderStyle = bsNone;
        tree->SetBounds(0, 0, 217, 100);
        tree->Parent = form;
        const char* names[2] = {"期货", "股票"};
        for (int g = 0; g < 2; ++g) {
            groups[g] = tree->Items->Add(nullptr, names[g]);
            for (int i = 0; i < 3; ++i)
                tree->Items->AddChildObject(groups[g], AnsiString(std::to_string(g * 10 + i).c_str()),
                                            &data[g * 3 + i]);
        }
        tree->OnChange = [this](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text->c_str() : "-"); };
        form->Show();
        tree->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return tree->Focused(); }));
    }
    ~TreeForm() { delete form; }
    HWND H() const { return tree->Handle; }
    int Row(int r) const { return r * tree->GetItemHeight() + tree->GetItemHeight() / 2; }
};

}  // namespace

TEST(TreeView, NodesKeepTheirDataLevelsAndOrder) {
    TreeForm f;
    TTreeNode* second = f.groups[1]->Item[1];
    EXPECT_EQ(second->Text, "11");
    EXPECT_EQ(*static_cast<int*>(second->Data.Get_()), 21);
    EXPECT_EQ(second->Level, 1);
    EXPECT_EQ(second->Parent, f.groups[1]);
    EXPECT_EQ(second->Index, 1);
    EXPECT_EQ(second->AbsoluteIndex, 6);
    EXPECT_EQ(f.tree->Items->Count, 8);
    EXPECT_EQ(f.tree->Items->Item[6], second);
    f.groups[0]->Item[0]->Delete();
    EXPECT_EQ(f.groups[0]->Count, 2);
    EXPECT_EQ(f.groups[0]->getFirstChild()->Text, "1");
}

TEST(TreeView, ButtonsKeysAndDoubleClicksOpenAndCloseGroups) {
    TreeForm f;
    ASSERT_GE(f.tree->GetItemHeight(), 16);
    int buttonX = f.tree->Indent / 2;
    vxtest::Click(f.H(), buttonX, f.Row(0));  // the first group's button
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.groups[0]->Expanded; }));
    EXPECT_EQ(f.tree->GetNodeAt(60, f.Row(4)), f.groups[1]);
    EXPECT_EQ(f.tree->Selected, nullptr);  // the button does not select

    vxtest::DoubleClick(f.H(), 40, f.Row(4));  // the second group's text
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.groups[1]->Expanded; }));
    EXPECT_EQ(f.tree->Selected, f.groups[1]);

    vxtest::PressKey(f.H(), VK_RIGHT);  // open already: to the first child
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->Selected == f.groups[1]->Item[0]; }));
    vxtest::PressKey(f.H(), VK_LEFT);  // a leaf: to its parent
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->Selected == f.groups[1]; }));
    vxtest::PressKey(f.H(), VK_LEFT);  // open: closes
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.groups[1]->Expanded; }));
    vxtest::PressKey(f.H(), VK_UP);  // the last row of the open first group
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->Selected == f.groups[0]->Item[2]; }));
    // Closing a group hides its selected child: the group becomes the selection.
    f.groups[0]->Collapse(false);
    EXPECT_EQ(f.tree->Selected, f.groups[0]);
    EXPECT_EQ(f.changes, (std::vector<std::string>{"股票", "10", "股票", "2", "期货"}));
}

TEST(TreeView, OnChangingRefusesAMoveAndOnChangeSeesOnlyTheMovesMade) {
    TreeForm f;
    f.tree->FullExpand();
    f.tree->OnChanging = [&](TObject*, TTreeNode* n, bool& allow) { allow = n != f.groups[0]->Item[1]; };
    vxtest::Click(f.H(), 60, f.Row(1));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->Selected == f.groups[0]->Item[0]; }));
    vxtest::PressKey(f.H(), VK_DOWN);    // refused
    vxtest::Click(f.H(), 60, f.Row(2));  // refused
    vxtest::PressKey(f.H(), VK_HOME);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->Selected == f.groups[0]; }));
    EXPECT_EQ(f.changes, (std::vector<std::string>{"0", "期货"}));
    f.tree->Items->Clear();  // the selection goes quietly with its nodes
    EXPECT_EQ(f.tree->Selected, nullptr);
    EXPECT_EQ(f.changes.size(), 2u);
}

TEST(TreeView, RowsScrollWithTheBarAndTheSelectionStaysInView) {
    TreeForm f;
    EXPECT_FALSE(GetWindowLongA(f.H(), GWL_STYLE) & WS_VSCROLL);  // two rows fit
    f.tree->FullExpand();                                         // eight rows do not
    EXPECT_TRUE(GetWindowLongA(f.H(), GWL_STYLE) & WS_VSCROLL);
    int page = f.tree->GetVisibleCount();
    ASSERT_LT(page, 8);
    vxtest::PressKey(f.H(), VK_END);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->Selected == f.groups[1]->Item[2]; }));
    EXPECT_EQ(f.tree->TopItem, f.tree->Items->Item[8 - page]);
    vxtest::Wheel(f.H(), 50, 50, WHEEL_DELTA);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.tree->TopItem == f.groups[0]; }));
    auto img = vxtest::GrabWindow(f.H());
    EXPECT_EQ(img.At(205, 4), GetSysColor(COLOR_BTNFACE));  // the bar's up arrow
    // A name wider than the view brings the sideways bar, which moves the rows.
    EXPECT_FALSE(GetWindowLongA(f.H(), GWL_STYLE) & WS_HSCROLL);
    f.groups[1]->Item[0]->Text = "上海期货交易所阴极铜期货主力合约连续";
    EXPECT_TRUE(GetWindowLongA(f.H(), GWL_STYLE) & WS_HSCROLL);
    int before = f.groups[0]->DisplayRect(true).left;
    SendMessageA(f.H(), WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(f.groups[0]->DisplayRect(true).left, before - 8);
}
