// Tab strips, tab and page controls, a report list, a string grid and a drawn scroll bar on a real display,
// driven by the pointer and grabbed from the screen: the strips' first titles move under clicks on their buttons
// and arrow cells, the list scrolls by its thumb and the wheel, the drawn thumb follows a drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/vexa_scroll_bar.h"
#include "controls/vexa_tab_set.h"
#include "controls/vx_page_tab.h"
#include "controls/xp_list_view.h"
#include "controls/xp_string_grid.h"
#include "controls/xp_tab_control.h"
#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/screen_grab.h"

namespace {

// The form and the screen grab use the same size, so the offsets of controls on the form hold in
// the picture.
constexpr int kWidth = 640, kHeight = 420;

// FillRect leaves out the right and bottom edges of the rectangle. The brush belongs to this call
// and is deleted here, because the drawing callbacks run on every repaint and would otherwise use
// up GDI handles.
void FillRgb(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Each test works on its own copy of this form, so a scroll position left by one does not reach
// the next. The controls are owned by the form and go with it.
class TTabsForm : public TForm {
  public:
    TVXPageTab* PageTab;
    TVexaTabSet* TabSet;
    TXPTabControl* TabControl;
    TXPListView* List;
    TXPStringGrid* Grid;
    TVexaScrollBar* Bar;
    TEdit* Sink;

    explicit TTabsForm(TComponent* owner) : TForm(owner) {
        BorderStyle = bsNone;
        SetBounds(100, 100, kWidth, kHeight);
        Color = static_cast<TColor>(RGB(212, 208, 200));
        Font->Name = "宋体";
        Font->Height = -12;
        // Holds the focus after Show, so that the strips, the list and the bar are first grabbed
        // without it.
        Sink = Make<TEdit>(560, 390, 60, 20);

        PageTab = Make<TVXPageTab>(10, 10, 300, 22);
        PageTab->Color = static_cast<TColor>(RGB(60, 60, 70));
        PageTab->Font->Height = -12;
        PageTab->ActiveButtonColor = static_cast<TColor>(RGB(250, 250, 250));
        PageTab->BorderColor = static_cast<TColor>(RGB(90, 90, 90));
        PageTab->ArrowColor = static_cast<TColor>(RGB(30, 30, 30));
        // Twenty titles are far more than 300 pixels can show, which gives the strip something to
        // scroll.
        for (int i = 1; i <= 20; ++i) PageTab->AddTitle(("页面" + std::to_string(i)).c_str());

        TabSet = Make<TVexaTabSet>(10, 40, 300, 22);
        for (const char* t : {"自选", "上海", "大连", "郑州", "中金", "能源", "广期", "板块"}) TabSet->Tabs->Add(t);
        TabSet->TabIndex = 0;
        // The tab set's look comes from these two callbacks, so the colours tested below are the
        // ones chosen here: a dark ground first, the cells over it.
        TabSet->OnDrawBackGround = [](TObject*, HDC dc, RECT* r) { FillRgb(dc, *r, RGB(24, 24, 24)); };
        TabSet->OnDrawItem = [](TObject*, HDC dc, RECT& r, AnsiString text, bool selected, bool hot) {
            // One pixel is left free at the left, right and bottom of a cell, where the background
            // colour stays visible as a separator.
            RECT inner{r.left + 1, r.top, r.right - 1, r.bottom - 1};
            // Selected is tested before hot, so a selected tab under the pointer keeps its
            // selected colour. The hot colour can be seen on an unselected tab alone.
            FillRgb(dc, inner, selected ? RGB(70, 70, 70) : hot ? RGB(50, 50, 90) : RGB(40, 40, 40));
            SetTextColor(dc, selected ? RGB(255, 255, 0) : RGB(220, 220, 220));
            DrawTextA(dc, text.c_str(), -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        };
        // The handler itself makes the clicked tab the current one, using the index the control
        // passes in.
        TabSet->OnLButtonDown = [this](TObject*, int index, int) { TabSet->TabIndex = index; };

        TabControl = Make<TXPTabControl>(330, 10, 300, 120);
        for (const char* t : {"委托", "成交", "持仓", "资金"}) TabControl->Tabs->Add(t);
        TabControl->TabIndex = 0;
        TabControl->HotTrack = true;

        List = new TXPListView(this);
        List->ViewStyle = vsReport;
        List->SetBounds(10, 140, 360, 200);
        List->Parent = this;
        const char* captions[] = {"合约", "方向", "价格", "数量"};
        // The widths add up to 100 + 3 * 70 = 310, which leaves 50 of the list's 360 pixels for
        // the frame and the vertical bar.
        for (int i = 0; i < 4; ++i) {
            TListColumn* c = List->Columns->Add();
            c->Caption = captions[i];
            c->Width = i == 0 ? 100 : 70;
        }
        // The row number in the caption makes each row distinct, so scrolling changes the pixels.
        // For i = 5 the row reads "cu2412 #5", "买", 70050 and 6.
        for (int i = 0; i < 200; ++i) {
            TListItem* item = List->Items->Add();
            item->Caption = ("cu24" + std::to_string(10 + i % 3) + " #" + std::to_string(i)).c_str();
            item->SubItems->Add(i % 2 ? "买" : "卖");
            item->SubItems->Add(std::to_string(70000 + i * 10).c_str());
            item->SubItems->Add(std::to_string(1 + i % 7).c_str());
        }

        Grid = Make<TXPStringGrid>(390, 140, 240, 160);
        Grid->ColCount = 4;
        Grid->RowCount = 12;
        Grid->DefaultRowHeight = 18;
        Grid->DefaultColWidth = 56;
        Grid->Color = clWhite;
        Grid->Options = Grid->Options | goRowSelect;
        const char* heads[] = {"", "条件", "价格", "状态"};
        // Cells is indexed by column first and row second. Row 0 takes the headings, and the loop
        // below numbers column 0 from row 1 on.
        for (int c = 0; c < 4; ++c) Grid->Cells[c][0] = heads[c];
        for (int r = 1; r < 12; ++r) {
            Grid->Cells[0][r] = std::to_string(r).c_str();
            Grid->Cells[1][r] = r % 2 ? "大于" : "小于";
            Grid->Cells[2][r] = std::to_string(3500 + r).c_str();
        }
        Grid->Row = 2;

        Bar = Make<TVexaScrollBar>(10, 360, 300, 17);
        Bar->SetParams(0, 0, 100);
        // With a range of 0 to 100 and a page of 10 the last position is 90, the divisor used in
        // OnDraw.
        Bar->PageSize = 10;
        // The 17 pixels at either end are left for the arrows. With a width of 300 the track is
        // 266 and the thumb 26 long. Position 0 puts the thumb at 17 to 43 and position 90 at 257
        // to 283, where the right end cell begins.
        Bar->OnDraw = [this](TObject*, HDC dc, RECT* r) {
            FillRgb(dc, *r, RGB(230, 230, 230));
            int track = r->right - 2 * 17, len = track / 10;
            // The product is formed before the division. Dividing Position by 90 first would give
            // 0 for every position below 90 and the thumb would not move.
            int x = 17 + (track - len) * Bar->Position / 90;
            FillRgb(dc, RECT{x, 2, x + len, 15}, RGB(0, 120, 215));
        };
    }

  private:
    // Parent comes last, so the bounds are set before the control joins the form.
    template <class T>
    T* Make(int left, int top, int width, int height) {
        auto* c = new T(this);
        c->SetBounds(left, top, width, height);
        c->Parent = this;
        return c;
    }
};

struct ScreenShot : packgrab::ScreenShot {
    explicit ScreenShot(HWND form) : packgrab::ScreenShot(form, kWidth, kHeight) {}
};

// Creates and shows the form for one test, and deletes it in the destructor, so it also goes away
// when a failed ASSERT leaves the test early. The tests declare it before their ScreenShot, so it
// outlives the shot made from its handle.
struct Shown {
    TTabsForm* form = new TTabsForm(nullptr);
    Shown() {
        form->Show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != FALSE; }));
        form->Sink->SetFocus();
    }
    ~Shown() { delete form; }
};

}  // namespace

TEST(TabStripsOnScreen, ThePageTabsFirstTitleMovesUnderClicksOnItsButtons) {
    Shown s;
    TVXPageTab* tab = s.form->PageTab;
    ScreenShot shot(s.form->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(tab) && shot.Shows(s.form->TabControl); }));
    shot.Save("tabs_form");
    // Kept from before the clicks: the index can change before the screen does, and the difference
    // in pixels shows that the titles were really redrawn.
    auto before = shot.Row(tab, 11, 12, 200);
    HWND h = tab->Handle;
    // x = 295 is on the button at the right end of the 300-pixel strip. Two clicks take the first
    // title from 0 to 2.
    for (int i = 0; i < 2; ++i) vxtest::Click(h, 295, 11);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tab->FirstIndex() == 2; }));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(tab) && shot.Row(tab, 11, 12, 200) != before; }));
    shot.Save("page_tab_scrolled");
    EXPECT_EQ(tab->ActiveIndex(), 0) << "the buttons only scroll";

    // The half-shown title at the left is clicked: active and one title back.
    vxtest::Click(h, tab->TabRect(1).left + 1, 11);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tab->ActiveIndex() == 1 && tab->FirstIndex() == 1; }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(tab); }));
    // TabRect is asked again after the scroll, because the click moved the titles and an earlier
    // rectangle would point at another place.
    EXPECT_EQ(shot.At(tab, tab->TabRect(1).left + 10, 3), RGB(250, 250, 250)) << "the active tab's colour";
    shot.Save("page_tab_active");
}

TEST(TabStripsOnScreen, TheTabSetsFirstTabMovesUnderClicksOnItsArrowCells) {
    Shown s;
    TVexaTabSet* ts = s.form->TabSet;
    ScreenShot shot(s.form->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(ts); }));
    // The clicks below aim at the arrow cells, so the test stops here if the eight tabs were to
    // fit without them.
    ASSERT_TRUE(ts->ArrowsShown());
    auto before = shot.Row(ts, 11, 5, 200);
    // x = 295 is the forward arrow and x = 280, clicked at the end, the backward one. The first
    // tab goes from 0 to 1 and back to 0.
    vxtest::Click(ts->Handle, 295, 11);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return ts->FirstItem() == 1; }));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(ts) && shot.Row(ts, 11, 5, 200) != before; }));
    shot.Save("tab_set_scrolled");
    vxtest::MouseMove(ts->Handle, 60, 11);
    // The expected colour is the hot one from OnDrawItem, which also shows that the tab under the
    // pointer is not the selected one. The probe at y = 3 stays near the top edge, away from the
    // centred text.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(ts) && shot.At(ts, 70, 3) == RGB(50, 50, 90); }));
    shot.Save("tab_set_hot");
    vxtest::Click(ts->Handle, 280, 11);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ts->FirstItem() == 0; }));
}

TEST(TabStripsOnScreen, TheReportListScrollsByItsThumbAndTheWheel) {
    Shown s;
    TXPListView* list = s.form->List;
    ScreenShot shot(s.form->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(list); }));
    shot.Save("list_view");
    EXPECT_EQ(shot.At(list, 0, 0), 0xB99D7Fu) << "flat frame";
    EXPECT_EQ(shot.At(list, 50, 3), 0xFFFFFFu) << "white header band";
    HWND h = list->Handle;
    // The bar is outside the client area, so x is counted from its right edge.
    const int bar = list->ClientWidth + 8;
    vxtest::MouseDown(h, bar, 22);
    // The drag must have been taken up before the move is sent; holding the capture is the sign of
    // it.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == h; }));
    vxtest::MouseMove(h, bar, 100);
    vxtest::MouseUp(h, bar, 100);
    // Waits for the end of the capture as well as for the new top row, so that the wheel does not
    // act in the middle of a drag.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == nullptr && list->TopItem->Index > 50; }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(list); }));
    shot.Save("list_view_thumb");
    // The row reached by the drag depends on the bar's and the rows' sizes, so the wheel is
    // checked against this value: one notch must add three rows to it.
    int top = list->TopItem->Index;
    list->SetFocus();
    vxtest::Wheel(h, 100, 100, -WHEEL_DELTA);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return list->TopItem->Index == top + 3; }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(list); }));
    shot.Save("list_view_wheel");
}

TEST(TabStripsOnScreen, TheDrawnThumbFollowsADrag) {
    Shown s;
    TVexaScrollBar* bar = s.form->Bar;
    ScreenShot shot(s.form->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(bar); }));
    // At position 0 the thumb covers x from 17 to 42, so 20 is on it.
    EXPECT_EQ(shot.At(bar, 20, 8), RGB(0, 120, 215));
    HWND h = bar->Handle;
    vxtest::MouseDown(h, 22, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == h; }));
    // The move is 128 pixels. By the drawing formula a pixel is worth 90 / 240 of a position, so
    // the bar should come to about 48, well over the 30 waited for.
    vxtest::MouseMove(h, 150, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return bar->Position > 30; }));
    vxtest::MouseUp(h, 150, 8);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(bar); }));
    EXPECT_NE(shot.At(bar, 20, 8), RGB(0, 120, 215)) << "the thumb left its start";
    // Repeats the arithmetic of OnDraw for the bar's width of 300 and must change along with it.
    // At position 48 the thumb starts at 17 + 240 * 48 / 90 = 145, and the probe is its middle,
    // 158.
    int track = 300 - 34, len = track / 10, x = 17 + (track - len) * bar->Position / 90;
    EXPECT_EQ(shot.At(bar, x + len / 2, 8), RGB(0, 120, 215));
    shot.Save("scroll_bar_dragged");
}
