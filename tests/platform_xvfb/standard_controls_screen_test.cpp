// The standard controls side by side on the display server: each one's window is what the display shows where it
// stands, its scroll bars showing where its content overflows; saved as a picture when asked.
#include <gtest/gtest.h>

#include <string>

#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "vcl/datetimepicker.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "vcl/listview.h"
#include "vcl/richedit.h"
#include "vcl/scrollbar.h"
#include "vcl/statictext.h"
#include "vcl/tabs.h"
#include "vcl/trackbar.h"
#include "vcl/treeview.h"
#include "vcl/updown.h"
#include "win32/commctrl.h"
#include "win32/richedit.h"

// Builds every control before the form is shown, then waits for each to match its place on the
// display, and last checks the window styles and the text that the layout should have led to.
TEST(StandardControlsOnScreen, EachControlShowsWhatItsWindowHolds) {
    vxtest::TestClock clock(2024, 6, 12, 10, 0);
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(60, 60, 640, 380);
    form->Font->Name = "宋体";
    form->Font->Height = -12;

    auto* grid = new TStringGrid(form);
    grid->SetBounds(10, 10, 300, 150);
    // Chosen to overflow both ways: 8 columns of 56 make 448 pixels in a width of 300, and 12 rows
    // of 18 make 216 in a height of 150. The checks for both scroll bars at the end rest on this.
    grid->ColCount = 8;
    grid->RowCount = 12;
    grid->DefaultColWidth = 56;
    grid->DefaultRowHeight = 18;
    grid->ScrollBars = ssBoth;
    grid->Parent = form;
    const char* heads[] = {"代码", "名称", "最新", "涨跌", "买价", "卖价", "成交量", "持仓"};
    // Cells is indexed by column first, then row; row 0 holds the headings, so the data loop
    // starts at 1.
    for (int c = 0; c < 8; ++c) grid->Cells[c][0] = heads[c];
    for (int r = 1; r < 12; ++r) {
        grid->Cells[0][r] = AnsiString(("cu25" + std::to_string(r)).c_str());
        grid->Cells[1][r] = "沪铜";
        grid->Cells[2][r] = AnsiString(std::to_string(71000 + r * 10).c_str());
    }

    auto* list = new TListView(form);
    list->ViewStyle = vsReport;
    list->RowSelect = true;
    list->SetBounds(320, 10, 310, 150);
    list->Parent = form;
    for (const char* t : {"委托时间", "商品", "买卖", "委托价格"}) {
        TListColumn* c = list->Columns->Add();
        c->Caption = t;
        c->Width = 80;
    }
    // Twenty rows are more than a list 150 pixels high can show under its header, which is what
    // brings its vertical bar.
    for (int i = 0; i < 20; ++i) {
        TListItem* item = list->Items->Add();
        item->Caption = AnsiString(("09:30:" + std::to_string(10 + i)).c_str());
        item->SubItems->Add("cu2501");
        item->SubItems->Add(i % 2 ? "卖" : "买");
        item->SubItems->Add(AnsiString(std::to_string(71000 + i).c_str()));
    }
    // With RowSelect on, the highlight runs across all the columns, so the picture covers a
    // selected row too.
    list->Items->Item[2]->Selected = true;

    auto* pages = new TPageControl(form);
    pages->SetBounds(10, 170, 300, 100);
    pages->Parent = form;
    for (const char* name : {"行情", "交易", "资讯"}) {
        auto* sheet = new TTabSheet(pages);
        sheet->Caption = name;
        sheet->PageControl = pages;
    }
    // Set once the sheets are in place, as the index must name an existing page; 1 is the second
    // sheet.
    pages->ActivePageIndex = 1;

    auto* tree = new TTreeView(form);
    tree->SetBounds(320, 170, 150, 100);
    tree->Parent = form;
    TTreeNode* futures = tree->Items->Add(nullptr, "期货");
    for (const char* n : {"上期所", "大商所", "郑商所", "中金所"}) tree->Items->AddChild(futures, n);
    tree->Items->Add(nullptr, "股票");
    // Comes after the children are added, because a node without children has nothing to expand.
    futures->Expanded = true;

    auto* track = new TTrackBar(form);
    track->SetBounds(480, 170, 150, 40);
    track->Max = 20;
    track->Position = 8;
    track->Parent = form;

    auto* edit = new TEdit(form);
    edit->SetBounds(480, 220, 100, 21);
    edit->Parent = form;
    auto* updown = new TUpDown(form);
    updown->Parent = form;
    // Max is raised before Position is set: 1250 is above the default limit of 100 and would be
    // cut down to it.
    updown->Max = 9999;
    // Associated before the position is set, so that setting it writes the number into the edit;
    // the text is checked at the end.
    updown->Associate = edit;
    updown->Position = 1250;

    auto* rich = new TRichEdit(form);
    rich->SetBounds(10, 280, 300, 90);
    rich->Parent = form;
    // Sent before the text is assigned, so the address in it is detected as it comes in. Handle
    // needs a parent to create the window, hence the Parent line first.
    SendMessageA(rich->Handle, EM_AUTOURLDETECT, TRUE, 0);
    rich->Text = "交易所通知\r\n详见 www.example.cn/notice 的说明";
    rich->Paragraph->Alignment = taLeftJustify;

    auto* picker = new TDateTimePicker(form);
    picker->SetBounds(320, 280, 150, 21);
    picker->Parent = form;
    picker->Date = EncodeDate(2024, 6, 3);

    auto* text = new TStaticText(form);
    text->SetBounds(320, 310, 150, 20);
    text->Caption = "结算价(&S)";
    text->Parent = form;

    auto* bar = new TScrollBar(form);
    bar->SetBounds(480, 280, 150, 17);
    // With a page of 20 a scroll bar's highest position is 100 - 20 + 1 = 81, so 40 is within
    // reach and stands near the middle.
    bar->Max = 100;
    bar->PageSize = 20;
    bar->Position = 40;
    bar->Parent = form;

    form->Show();
    packgrab::ScreenShot shot(form->Handle, 640, 380);
    TWinControl* shown[] = {grid, list, pages, tree, track, edit, updown, rich, picker, text, bar};
    // Each control is polled on its own because they need not all be painted at once. A mismatch
    // is reported with the class name, and the remaining controls are still checked.
    for (TWinControl* c : shown)
        EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(c); })) << c->ClassName().c_str();
    shot.Save("standard_controls");

    // Overflowing content brings the window's bars; the list's header is its own window above the rows.
    EXPECT_TRUE(GetWindowLongA(grid->Handle, GWL_STYLE) & WS_VSCROLL);
    // A window's own scroll bars are reflected in its style bits, so the style tells whether the
    // bar is there without looking at pixels.
    EXPECT_TRUE(GetWindowLongA(grid->Handle, GWL_STYLE) & WS_HSCROLL);
    EXPECT_TRUE(GetWindowLongA(list->Handle, GWL_STYLE) & WS_VSCROLL);
    // The message returns the header's window handle as a plain LRESULT, hence the cast.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list->Handle, LVM_GETHEADER, 0, 0));
    EXPECT_TRUE(IsWindowVisible(header));
    // The up-down writes its position with a thousands separator, so 1250 reads "1,250".
    EXPECT_EQ(edit->Text, "1,250");
    // The controls are owned by the form and go with it.
    delete form;
}
