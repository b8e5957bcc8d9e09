// The report list view: its header is a real window that answers the header messages and can be subclassed;
// items with captions, sub-items and data are selected by clicks and keys, drawn by default or by the form, and
// scrolled by the window's bars under a header that stays put.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "vcl/listview.h"
#include "win32/commctrl.h"

namespace {

// Three columns (80 left, 60 right, 70 centred) and 40 rows in a 260 x 200 client without border.
struct ListForm {
    TForm* form = new TForm(nullptr);
    TListView* list = new TListView(form);
    // One slot per row, so rows may be at most 40. The items keep raw pointers into this array,
    // which ties their Data to the lifetime of the fixture.
    int data[40];
    // One entry per OnSelectItem call, in order: "+2" when row 2 becomes selected, "-2" when it
    // loses the selection.
    std::vector<std::string> selections;
    explicit ListForm(int rows = 40) {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 300, 240);
        list->BorderStyle = bsNone;
        list->ViewStyle = vsReport;
        // The extra 17 pixels each way are room for the scroll bars. With 40 rows the vertical bar
        // covers x 260 to 276, and the columns, 80 + 60 + 70 = 210, still fit in the 260 left of
        // it.
        list->SetBounds(0, 0, 260 + 17, 200 + 17);
        const char* titles[3] = {"委托时间", "商品", "买卖"};
        TAlignment aligns[3] = {taLeftJustify, taRightJustify, taCenter};
        int widths[3] = {80, 60, 70};
        for (int c = 0; c < 3; ++c) {
            TListColumn* col = list->Columns->Add();
            col->Caption = titles[c];
            col->Width = widths[c];
            col->Alignment = aligns[c];
        }
        for (int i = 0; i < rows; ++i) {
            // Values start at 100 so that a row's data cannot be mistaken for its index: row 2
            // holds 102.
            data[i] = 100 + i;
            TListItem* item = list->Items->Add();
            item->Caption = AnsiString(("09:00:" + std::to_string(i)).c_str());
            item->SubItems->Add(AnsiString(("cu" + std::to_string(i)).c_str()));
            item->SubItems->Add(i % 2 ? "卖" : "买");
            item->Data = &data[i];
        }
        // Runs for selections made in code as well as by the mouse and keys, so tests that set
        // ItemIndex find that change in the log too.
        list->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
            selections.push_back((selected ? "+" : "-") + std::to_string(item->Index));
        };
        list->Parent = form;
        form->Show();
        list->SetFocus();
        // Key presses need the focus in place first. A constructor cannot use ASSERT_TRUE, which
        // returns a value-less return from its function, so a failure here is recorded and the
        // test goes on.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return list->Focused(); }));
    }
    // The form owns the list and frees it. Deleting it in the destructor body keeps data and
    // selections alive while the list is torn down.
    ~ListForm() { delete form; }
    HWND H() const { return list->Handle; }
    HWND Header() const { return reinterpret_cast<HWND>(SendMessageA(H(), LVM_GETHEADER, 0, 0)); }
    // Client y three pixels into a row, counted from the first row shown and not from item 0: once
    // the list has scrolled, RowY(0) points at the top item.
    int RowY(int row) const { return list->GetHeaderHeight() + row * list->GetRowHeight() + 3; }
};

// A window procedure is a plain function with no captured state, so what the test shares with it
// lives in globals.
WNDPROC gHeaderOld = nullptr;
int gHeaderPaints = 0;

// A header painter in the manner of the system's: white band, then the texts through the header messages.
LRESULT CALLBACK WhiteHeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The replaced procedure travels with the window in its user data. Until that is set, this
    // reads null and the last line answers 0.
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ++gHeaderPaints;
        EndPaint(hwnd, &ps);
        // The old procedure never sees WM_PAINT, so it cannot draw its own header over the white
        // band.
        return 0;
    }
    // Nonzero reports the background as erased, which leaves the white fill as the only painting.
    if (msg == WM_ERASEBKGND) return 1;
    // Mouse and header messages still reach the old procedure; this is what keeps column clicks
    // working under the subclass.
    return old ? CallWindowProcA(old, hwnd, msg, wParam, lParam) : 0;
}

}  // namespace

// Runs with no rows, so the header's answers must come from the columns alone. Each column starts
// where the previous one ends: 0 + 80 = 80, 80 + 60 = 140, 140 + 70 = 210.
TEST(ListView, TheHeaderWindowAnswersTheHeaderMessagesWithTheColumnsAsSet) {
    ListForm f(0);
    HWND header = f.Header();
    ASSERT_TRUE(IsWindow(header));
    EXPECT_EQ(GetParent(header), f.H());
    char cls[32] = {};
    GetClassNameA(header, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "SysHeader32");
    ASSERT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    struct Case {
        const char* text;
        int fmt, left, right;
    };
    std::vector<Case> cases{
        {"委托时间", HDF_LEFT, 0, 80}, {"商品", HDF_RIGHT, 80, 140}, {"买卖", HDF_CENTER, 140, 210}};
    for (int i = 0; i < 3; ++i) {
        char text[260] = {};
        HDITEMA item{};
        // Only the fields named in the mask are asked for, so text, format and order must all be
        // listed here to be compared below.
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
        item.pszText = text;
        // One less than the buffer, whose last byte stays zero and ends the string in any case.
        item.cchTextMax = 259;
        ASSERT_TRUE(SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item)));
        EXPECT_STREQ(text, cases[i].text);
        // Compared whole, not masked: a format flag beyond the alignment would fail here.
        EXPECT_EQ(item.fmt, cases[i].fmt) << i;
        EXPECT_EQ(item.iOrder, i);
        RECT r{};
        ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(r.left, cases[i].left);
        EXPECT_EQ(r.right, cases[i].right);
        EXPECT_EQ(r.bottom, f.list->GetHeaderHeight());
    }
    // Widening the middle column moves the start of the third to 80 + 90 = 170.
    f.list->Column[1]->Width = 90;
    RECT r{};
    SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 170);
}

TEST(ListView, ASubclassedHeaderPaintsItsOwnWayAndStillReportsClicks) {
    ListForm f;
    HWND header = f.Header();
    // The counter is global, so it is cleared before the new procedure can run.
    gHeaderPaints = 0;
    gHeaderOld =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WhiteHeaderProc)));
    // Has to follow at once: WhiteHeaderProc finds the old procedure only through this value.
    SetWindowLongPtrA(header, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(gHeaderOld));
    ASSERT_NE(gHeaderOld, nullptr);
    std::vector<int> clicked;
    f.list->OnColumnClick = [&](TObject*, TListColumn* c) { clicked.push_back(c->Index); };
    InvalidateRect(header, nullptr, TRUE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return gHeaderPaints > 0; }));
    auto img = vxtest::GrabWindow(header);
    EXPECT_EQ(img.At(40, 5), RGB(255, 255, 255));
    // x 100 lies in the second column, 80 to 140, hence index 1 below.
    vxtest::Click(header, 100, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<int>{1});
}

TEST(ListView, DraggingAHeaderDividerResizesTheColumn) {
    ListForm f;
    HWND header = f.Header();
    // x 80 is the divider between the first two columns; dragging it to 100 adds 20 to the first
    // column's 80.
    vxtest::MouseDown(header, 80, 5);
    // The drag has begun once the header holds the mouse capture; the moves are sent only after
    // that.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == header; }));
    vxtest::MouseMove(header, 100, 5);
    vxtest::MouseUp(header, 100, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->Column[0]->Width == 100; }));
    // Without RowSelect only the first column hits an item. x 90 was in the second column before
    // the drag and is now in the first.
    EXPECT_EQ(f.list->GetItemAt(90, f.RowY(0)), f.list->Items->Item[0]);
}

TEST(ListView, ClicksAndKeysSelectItemsAndFullRowSelectWidensTheTarget) {
    ListForm f;
    TListItem* third = f.list->GetItemAt(10, f.RowY(2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(*static_cast<int*>(third->Data.Get_()), 102);
    EXPECT_EQ(third->SubItems->Strings[0], "cu2");
    vxtest::Click(f.H(), 150, f.RowY(2));  // beside the first column: no item without full-row selection
    vxtest::Click(f.H(), 10, f.RowY(1));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->Selected == f.list->Items->Item[1]; }));
    // A zero mask in wParam applies every bit of lParam, so this sets the whole extended style,
    // and RowSelect must follow it.
    SendMessageA(f.H(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    EXPECT_TRUE(f.list->RowSelect);
    EXPECT_EQ(SendMessageA(f.H(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    vxtest::Click(f.H(), 150, f.RowY(2));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->ItemIndex == 2; }));
    vxtest::PressKey(f.H(), VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->ItemIndex == 3; }));
    // The log starts with "+1", which proves the first click at x 150 selected nothing. On each
    // change the old item is reported before the new one.
    EXPECT_EQ(f.selections, (std::vector<std::string>{"+1", "-1", "+2", "-2", "+3"}));
}

TEST(ListView, AClickBelowTheItemsClearsTheSelection) {
    ListForm f(3);
    f.list->ItemIndex = 1;
    // With three rows, the place of row 5 is empty space under the last item.
    vxtest::Click(f.H(), 20, f.RowY(5));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->SelCount == 0; }));
    EXPECT_EQ(f.selections, (std::vector<std::string>{"+1", "-1"}));
}

TEST(ListView, MultiSelectTakesControlAndShiftClicks) {
    ListForm f;
    f.list->MultiSelect = true;
    f.list->RowSelect = true;
    vxtest::Click(f.H(), 20, f.RowY(1));
    // Shift extends from the row clicked before: 1 to 4 makes four rows.
    vxtest::Click(f.H(), 20, f.RowY(4), 1, MK_SHIFT);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->SelCount == 4; }));
    // Control toggles one row and keeps the rest, leaving 1, 3 and 4.
    vxtest::Click(f.H(), 20, f.RowY(2), 1, MK_CONTROL);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->SelCount == 3; }));
    EXPECT_FALSE(f.list->Items->Item[2]->Selected);
    vxtest::Click(f.H(), 20, f.RowY(6));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->SelCount == 1; }));
    EXPECT_EQ(f.list->Selected, f.list->Items->Item[6]);
}

TEST(ListView, CustomDrawColoursARowOrTakesItsDrawingOver) {
    ListForm f;
    f.list->RowSelect = true;
    // Row 1 only changes the brush and lets the default drawing use it; row 2 fills its own bounds
    // and clears defaultDraw, so nothing is drawn over the red.
    f.list->OnCustomDrawItem = [&](TCustomControl* sender, TListItem* item, TCustomDrawState, bool& defaultDraw) {
        TCanvas* canvas = static_cast<TListView*>(sender)->Canvas;
        if (item->Index == 1) canvas->Brush->Color = clYellow;
        if (item->Index == 2) {
            TRect r = item->DisplayRect(drBounds);
            canvas->Brush->Color = clRed;
            canvas->FillRect(r);
            defaultDraw = false;
        }
    };
    f.list->Invalidate();
    vxtest::Drain(f.H());
    auto img = vxtest::GrabWindow(f.H());
    EXPECT_EQ(img.At(120, f.RowY(0) + 2), ColorToRGB(clWindow));
    // x 200 is in the third column, so the colour must reach across the whole row.
    EXPECT_EQ(img.At(200, f.RowY(1) + 2), ColorToRGB(clYellow));
    EXPECT_EQ(img.At(40, f.RowY(2) + 2), ColorToRGB(clRed));
}

TEST(ListView, TheBarScrollsRowsUnderAHeaderThatStaysPut) {
    ListForm f;
    EXPECT_TRUE(GetWindowLongA(f.H(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongA(f.H(), GWL_STYLE) & WS_HSCROLL);  // the columns fit
    // Read before any scrolling, since the later expectations are all counted from it.
    int page = f.list->VisibleRowCount;
    // x 268 is inside the vertical bar, and a click below the thumb moves down one page: the top
    // item goes from 0 to page.
    vxtest::Click(f.H(), 268, 150);  // below the thumb
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->TopItem == f.list->Items->Item[page]; }));
    RECT r{};
    GetWindowRect(f.Header(), &r);
    POINT origin{0, 0};
    ClientToScreen(f.H(), &origin);
    EXPECT_EQ(r.top, origin.y);
    EXPECT_EQ(f.list->GetItemAt(10, f.RowY(0)), f.list->Items->Item[page]);
    // One notch away from the user goes back three rows.
    vxtest::Wheel(f.H(), 50, 100, WHEEL_DELTA);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.list->TopItem == f.list->Items->Item[page - 3]; }));
    f.list->Items->Item[39]->MakeVisible(false);
    // Row 39 becomes the last full row, so the top one is 39 - page + 1.
    EXPECT_EQ(f.list->TopItem, f.list->Items->Item[40 - page]);
    f.list->Column[2]->Width = 300;  // wider than the client: a horizontal bar
    EXPECT_TRUE(GetWindowLongA(f.H(), GWL_STYLE) & WS_HSCROLL);
}

TEST(ListView, SmallImagesShowBeforeTheCaption) {
    ListForm f(3);
    TImageList images(nullptr);
    images.Width = 16;
    images.Height = 16;
    TBitmap strip;
    strip.SetSize(32, 16);
    strip.Canvas->Brush->Color = clRed;
    strip.Canvas->FillRect(TRect(0, 0, 16, 16));
    strip.Canvas->Brush->Color = clBlue;
    strip.Canvas->FillRect(TRect(16, 0, 32, 16));
    // The 32-pixel strip is cut by the list's width of 16 into two images: 0 red, 1 blue.
    images.Add(&strip, nullptr);
    f.list->SmallImages = &images;
    // The first two rows take the images in reverse, so a row that used its own index would show
    // the wrong colour.
    f.list->Items->Item[0]->ImageIndex = 1;
    f.list->Items->Item[1]->ImageIndex = 0;
    f.list->Update();
    vxtest::Drain(f.H());
    auto img = vxtest::GrabWindow(f.H());
    int h = f.list->GetRowHeight(), top = f.list->GetHeaderHeight();
    EXPECT_EQ(img.At(10, top + h / 2), ColorToRGB(clBlue));
    EXPECT_EQ(img.At(10, top + h + h / 2), ColorToRGB(clRed));
    EXPECT_EQ(img.At(10, top + 2 * h + h / 2), ColorToRGB(clWindow));  // no image
    EXPECT_GE(f.list->Items->Item[0]->DisplayRect(drLabel).left, 18);
    // The image list is declared after the form's fixture and so is destroyed first; the list must
    // let go of it before that.
    f.list->SmallImages = nullptr;
}
