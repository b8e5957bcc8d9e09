// A list box with Columns: the items run down a column and on into the next, each column an equal share of the
// client width; clicks, arrow keys and the wheel follow the columns, and the list scrolls a column at a time.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/listbox.h"

namespace {

std::array<int, 4> Box(const TRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

struct ColumnList {
    TForm* form = new TForm(nullptr);
    TListBox* list = new TListBox(form);
    std::set<int> drawn;

    explicit ColumnList(int items) {
        form->BorderStyle = bsNone;
        form->SetBounds(20, 20, 500, 200);
        list->Style = lbOwnerDrawFixed;
        list->ItemHeight = 18;
        list->Columns = 4;
        list->SetBounds(10, 10, 404, 111);  // 400 × 90 inside the edge and above the 17-pixel bar: 5 rows a column
        list->Parent = form;
        for (int i = 0; i < items; ++i) list->Items->Add("item " + AnsiString(i));
        list->OnDrawItem = [this](TWinControl*, int index, TRect rect, TOwnerDrawState) {
            drawn.insert(index);
            list->Canvas->FillRect(rect);
        };
        form->Show();
    }
    ~ColumnList() { delete form; }
    std::set<int> Painted() {
        drawn.clear();
        list->Repaint();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !drawn.empty(); }));
        return drawn;
    }
};

}  // namespace

TEST(VclListBoxColumns, ItemsRunDownEachColumnAcrossTheClientWidth) {
    ColumnList f(30);
    EXPECT_EQ(Box(f.list->ItemRect(0)), (std::array<int, 4>{0, 0, 100, 18}));
    EXPECT_EQ(Box(f.list->ItemRect(7)), (std::array<int, 4>{100, 36, 200, 54}));
    EXPECT_EQ(Box(f.list->ItemRect(19)), (std::array<int, 4>{300, 72, 400, 90}));
    std::set<int> firstTwenty;
    for (int i = 0; i < 20; ++i) firstTwenty.insert(i);
    EXPECT_EQ(f.Painted(), firstTwenty);

    // The column width follows the list's width.
    f.list->Width = 204;
    EXPECT_EQ(Box(f.list->ItemRect(7)), (std::array<int, 4>{50, 36, 100, 54}));
    // Back to one column: the items stack again.
    f.list->Columns = 0;
    EXPECT_EQ(Box(f.list->ItemRect(7)), (std::array<int, 4>{0, 7 * 18, f.list->ClientWidth, 8 * 18}));
    EXPECT_EQ(f.list->Items->Count, 30);
}

TEST(VclListBoxColumns, ClicksKeysAndWheelFollowTheColumns) {
    ColumnList f(30);
    int clicks = 0;
    f.list->OnClick = [&](TObject*) { ++clicks; };
    vxtest::Click(f.list->Handle, 250, 20);  // third column, second row
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(f.list->ItemIndex, 11);

    struct Step {
        int key;
        int index;
        int top;
    };
    const Step steps[] = {
        {VK_RIGHT, 16, 0}, {VK_DOWN, 17, 0},   {VK_LEFT, 12, 0}, {VK_RIGHT, 17, 0}, {VK_RIGHT, 22, 5},
        {VK_END, 29, 10},  {VK_RIGHT, 29, 10}, {VK_HOME, 0, 0},  {VK_LEFT, 0, 0},
    };
    for (const Step& s : steps) {
        vxtest::PressKey(f.list->Handle, s.key);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->ItemIndex == s.index; })) << s.key;
        EXPECT_EQ(f.list->TopIndex, s.top) << s.key;
    }
    // Scrolled to the last columns, the first shown column is the fifth-but-one.
    vxtest::PressKey(f.list->Handle, VK_END);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->TopIndex == 10; }));
    EXPECT_EQ(Box(f.list->ItemRect(29)), (std::array<int, 4>{300, 72, 400, 90}));
    EXPECT_EQ(f.Painted(),
              (std::set<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    // The wheel away from the user turns back a column.
    vxtest::Wheel(f.list->Handle, 50, 50, 120);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->TopIndex == 5; }));
    vxtest::Wheel(f.list->Handle, 50, 50, 120);
    vxtest::Wheel(f.list->Handle, 50, 50, 120);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->TopIndex == 0; }));
}

TEST(VclListBoxColumns, HorizontalBarScrollsByColumnsAndStopsAtTheLastPage) {
    ColumnList f(30);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(f.list->Handle, SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 5);  // six columns
    EXPECT_EQ(si.nPage, 4u);
    SendMessageA(f.list->Handle, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(f.list->TopIndex, 5);
    SendMessageA(f.list->Handle, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(f.list->TopIndex, 10);
    SendMessageA(f.list->Handle, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0);
    EXPECT_EQ(f.list->TopIndex, 5);
    ASSERT_TRUE(GetScrollInfo(f.list->Handle, SB_HORZ, &si));
    EXPECT_EQ(si.nPos, 1);
    // A list that fits needs no scrolling.
    f.list->Items->Clear();
    for (int i = 0; i < 12; ++i) f.list->Items->Add("x");
    f.list->TopIndex = 10;
    EXPECT_EQ(f.list->TopIndex, 0);
}
