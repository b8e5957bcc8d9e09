// TXPListView: the painted header (band, bottom line, separators, alignment by the whole format value,
// ellipsis), the subclassed header that still reports clicks, scroll handlers that may swallow the scroll, the
// double click with its point, full-row selection and the flat frame.
#include "controls/xp_list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_pack.h"
#include "pack_fixtures.h"
#include "win32/commctrl.h"

using packtest::MemorySurface;
using packtest::ShownForm;

namespace {

// A COLORREF holds blue, green, red from the high byte down, so this is red 0x7F, green 0x9D, blue
// 0xB9.
constexpr COLORREF kLine = 0xB99D7F;

// The form owns the list and frees it. The default widths add up to right edges at 80, 180 and
// 300, the positions the header tests sample; an empty width list gives a header without items.
TXPListView* Report(ShownForm& f, int rows, std::vector<int> widths = {80, 100, 120}) {
    auto* lv = new TXPListView(f.form);
    lv->ViewStyle = vsReport;
    lv->SetBounds(10, 10, 320, 200);
    lv->Parent = f.form;
    for (size_t i = 0; i < widths.size(); ++i) {
        TListColumn* c = lv->Columns->Add();
        c->Caption = ("列" + std::to_string(i)).c_str();
        c->Width = widths[i];
    }
    for (int i = 0; i < rows; ++i) {
        TListItem* item = lv->Items->Add();
        item->Caption = ("行" + std::to_string(i)).c_str();
        item->SubItems->Add("甲");
    }
    return lv;
}

// Reading Handle creates the window when there is none yet, so tests that paint into a memory
// surface can ask for the header without showing the form.
HWND HeaderOf(TXPListView* lv) {
    return reinterpret_cast<HWND>(SendMessageA(lv->Handle, LVM_GETHEADER, 0, 0));
}

// Writes the format value as given, replacing the one the VCL set for the column. The alignment
// test needs this, as it depends on the exact number and not just on the alignment bits.
void SetItem(HWND header, int index, const char* text, int fmt) {
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = const_cast<char*>(text);
    item.fmt = fmt;
    SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// The leftmost and rightmost columns holding text (anything not white and not the line colour) in [l, r).
std::pair<int, int> InkSpan(const MemorySurface& dc, int l, int r, int height) {
    // Both stay -1 when the range holds no text.
    int first = -1, last = -1;
    // Columns are scanned from left to right, so the first hit is the leftmost and the latest hit
    // the rightmost. The top row and the bottom two rows are left out, which keeps the bottom line
    // out of the scan.
    for (int x = l; x < r; ++x)
        for (int y = 1; y < height - 2; ++y) {
            COLORREF c = dc.At(x, y);
            if (c == 0xFFFFFF || c == kLine) continue;
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

}  // namespace

// The surface starts black, so a pixel the two handlers miss cannot pass for the white band or the
// line. Erase runs before paint, as it does on screen; the other way round the band would cover
// the separators.
TEST(XPListViewHeader, AWhiteBandABottomLineAndASeparatorAtEachColumnsRightEdge) {
    ShownForm f;
    TXPListView* lv = Report(f, 0);
    HWND header = HeaderOf(lv);
    RECT hr{};
    GetClientRect(header, &hr);
    ASSERT_GT(hr.bottom, 4);
    MemorySurface dc(hr.right, hr.bottom, 0x000000);
    TXPListView::OnHeaderEraseBkgnd(header, dc.dc);
    TXPListView::OnHeaderPaint(header, dc.dc);
    const int b = hr.bottom;
    // Pixels on both sides of the separators are sampled, so a gap in the bottom line next to one
    // would show.
    for (int x : {0, 79, 81, 179, 181, 299, 301, hr.right - 1}) EXPECT_EQ(dc.At(x, b - 1), kLine) << x;
    for (int x : {80, 180, 300}) {
        EXPECT_EQ(dc.At(x, 0), kLine) << "separator " << x;
        EXPECT_EQ(dc.At(x, b / 2), kLine) << "separator " << x;
    }
    EXPECT_EQ(dc.At(2, 1), 0xFFFFFFu);
    EXPECT_EQ(dc.At(hr.right - 2, 1), 0xFFFFFFu) << "white past the last column";

    // Without items only the band and the line.
    ShownForm g;
    // No columns at all; the list has the same bounds as the first one, so the surface reuses that
    // header's size.
    TXPListView* empty = Report(g, 0, {});
    HWND eh = HeaderOf(empty);
    MemorySurface ed(hr.right, hr.bottom, 0x000000);
    TXPListView::OnHeaderEraseBkgnd(eh, ed.dc);
    TXPListView::OnHeaderPaint(eh, ed.dc);
    for (int x = 0; x < hr.right; x += 5) {
        ASSERT_EQ(ed.At(x, b / 2), 0xFFFFFFu) << x;
        ASSERT_EQ(ed.At(x, b - 1), kLine) << x;
    }
}

// Four columns of 150 start at 0, 150, 300 and 450, and the narrow fifth one runs from 600 to 660.
// The first four hold one short glyph, whose place in the column shows the alignment.
TEST(XPListViewHeader, TextAlignsOnlyByTheWholeFormatValueAndLongTextEndsInAnEllipsis) {
    ShownForm f;
    TXPListView* lv = Report(f, 0, {150, 150, 150, 150, 60});
    HWND header = HeaderOf(lv);
    SetItem(header, 0, "价", HDF_LEFT);
    SetItem(header, 1, "价", HDF_CENTER);
    SetItem(header, 2, "价", HDF_RIGHT);
    SetItem(header, 3, "价", HDF_STRING | HDF_CENTER);
    // Far wider than the 60 pixel column, so it has to be shortened.
    const char* longText = "成交量成交量成交量成交量成交量";
    SetItem(header, 4, longText, HDF_LEFT);
    RECT hr{};
    GetClientRect(header, &hr);
    // Wide enough for all five columns, which end at 660, although the list itself is 320 wide.
    MemorySurface dc(700, hr.bottom);
    TXPListView::OnHeaderEraseBkgnd(header, dc.dc);
    TXPListView::OnHeaderPaint(header, dc.dc);
    struct Case {
        int left;
        const char* where;
    };
    // Starts one pixel in, to step over the separator on the left, and ends before the one on the
    // right: column 2 is searched from 301 to 449.
    auto span = [&](int col) { return InkSpan(dc, col * 150 + 1, col * 150 + 150, hr.bottom); };
    // The text box is inset by 6 pixels; the other 2 allow for the blank edge of the glyph itself.
    EXPECT_LE(span(0).first, 0 + 6 + 2) << "left";
    EXPECT_GT(span(1).first, 150 + 50) << "centred";
    EXPECT_LT(span(1).second, 300 - 50) << "centred";
    // The right inset puts the end of the box at 444, and 3 pixels of slack allow for the glyph's
    // own margin.
    EXPECT_GE(span(2).second, 450 - 6 - 3) << "right";
    EXPECT_GT(span(2).first, 300 + 100) << "right";
    // HDF_STRING adds a high bit, so the value is 0x4002 and not 2. The painter compares the whole
    // value, so this column falls back to the left.
    EXPECT_LE(span(3).first, 450 + 6 + 2) << "HDF_STRING | HDF_CENTER is not 2: left";

    // The long text is drawn exactly as DrawText draws it with an end ellipsis in the shrunk box.
    MemorySurface ref(700, hr.bottom);
    TXPListView::OnHeaderEraseBkgnd(header, ref.dc);
    // The same font, colour and background mode as the header's own text are needed, since the two
    // pictures are compared pixel by pixel.
    HGDIOBJ old = SelectObject(ref.dc, reinterpret_cast<HFONT>(SendMessageA(header, WM_GETFONT, 0, 0)));
    SetBkMode(ref.dc, TRANSPARENT);
    SetTextColor(ref.dc, GetSysColor(COLOR_BTNTEXT));
    // The fifth column shrunk by 6 on both sides: 606 to 654, leaving 48 pixels for the text.
    RECT box{600 + 6, 0, 660 - 6, hr.bottom};
    DrawTextA(ref.dc, longText, -1, &box, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SelectObject(ref.dc, old);
    int differ = 0;
    // Skips the separators at 600 and 660 and the bottom rows, because the reference had the erase
    // and the text but no header paint.
    for (int x = 601; x < 660; ++x)
        for (int y = 1; y < hr.bottom - 2; ++y) differ += dc.At(x, y) != ref.At(x, y);
    EXPECT_EQ(differ, 0);
}

// Ties the painting to the live window: the header must run NewHeadCtrlProc, show its colours on
// screen and still pass a click on to the list.
TEST(XPListViewHeader, TheSubclassedHeaderPaintsFlatOnScreenAndStillReportsColumnClicks) {
    ShownForm f;
    TXPListView* lv = Report(f, 5);
    std::vector<int> clicked;
    lv->OnColumnClick = [&](TObject*, TListColumn* column) { clicked.push_back(column->Index); };
    f.Show();
    HWND header = HeaderOf(lv);
    EXPECT_EQ(GetWindowLongPtrA(header, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TXPListView::NewHeadCtrlProc));
    // TRUE asks for an erase as well, so both halves of the flat painting run when UpdateWindow
    // forces the paint.
    InvalidateRect(header, nullptr, TRUE);
    UpdateWindow(header);
    RECT hr{};
    GetClientRect(header, &hr);
    EXPECT_EQ(packtest::WaitForPixel(header, 40, hr.bottom - 1, kLine), kLine);
    EXPECT_EQ(packtest::WaitForPixel(header, 80, 2, kLine), kLine);
    EXPECT_EQ(packtest::WaitForPixel(header, 3, 2, 0xFFFFFF), 0xFFFFFFu);
    // 120 lies between the separators at 80 and 180, so the click belongs to column 1.
    vxtest::Click(header, 120, hr.bottom / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<int>{1});
}

// One list goes through three stages: a swallowed click, the same click let through, then the
// wheel. Each stage starts from the top row the previous one left.
TEST(XPListViewScroll, AHandlerSettingHandledStopsTheScrollAndOneLeavingItFalseLetsItThrough) {
    ShownForm f;
    TXPListView* lv = Report(f, 200);
    struct Seen {
        UINT code;
        HWND bar;
    };
    std::vector<Seen> seen;
    bool swallow = true;
    // The flag must arrive false, so that a handler which ignores it lets the scroll happen. The
    // lambda reads swallow by reference, so the test can switch its behaviour between clicks.
    lv->OnVScroll = [&](UINT code, UINT, HWND bar, bool* handled) {
        EXPECT_FALSE(*handled);
        seen.push_back({code, bar});
        *handled = swallow;
    };
    f.Show();
    HWND h = lv->Handle;
    // Both points are taken from the client size: 8 pixels past its right edge is on the vertical
    // bar, and 8 above its bottom is on the arrow that scrolls down a line.
    const int bar = lv->ClientWidth + 8;
    const int downArrow = lv->ClientHeight - 8;
    vxtest::Click(h, bar, downArrow);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !seen.empty(); }));
    // Nothing should move, so there is no change to wait for; the queue is emptied before the top
    // item is checked.
    vxtest::Drain(h);
    EXPECT_EQ(seen[0].code, static_cast<UINT>(SB_LINEDOWN));
    EXPECT_EQ(seen[0].bar, nullptr) << "the window's own bar";
    EXPECT_EQ(lv->TopItem->Index, 0) << "swallowed";

    swallow = false;
    vxtest::Click(h, bar, downArrow);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return lv->TopItem->Index == 1; }));

    // The wheel scrolls the list itself, without a scroll message.
    size_t before = seen.size();
    // Swallowing again would stop the list if the wheel came through the handler, so reaching row
    // 4 and the unchanged count both show that it does not.
    swallow = true;
    // Wheel messages go to the window with the focus.
    lv->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return lv->Focused(); }));
    vxtest::Wheel(h, 50, 100, -WHEEL_DELTA);
    // One notch scrolls three lines, from top row 1 to 4.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return lv->TopItem->Index == 4; })) << lv->TopItem->Index;
    EXPECT_EQ(seen.size(), before);
}

// Samples the selection inside the handler, which shows that the list had already handled the
// click when the event was raised.
TEST(XPListViewInput, ADoubleClickReportsItsPointAfterTheListSelectedTheRow) {
    ShownForm f;
    TXPListView* lv = Report(f, 20);
    std::vector<int> points;
    // Differs from -1, which the list reports for no selection, so a handler that never ran cannot
    // be mistaken for one that saw nothing selected.
    int selectedThen = -2;
    lv->OnLButtonDblClk = [&](int x, int y) {
        points.insert(points.end(), {x, y});
        selectedThen = lv->ItemIndex;
    };
    f.Show();
    // x = 150 lies in the second column, off the caption. Until full-row selection is on, a click
    // there would not hit the row.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return lv->ExtendedStylesSet(); })) << "whole rows take clicks";
    // The header, three whole rows and 4 pixels more: a point inside row 3, counted from 0.
    int y = lv->GetHeaderHeight() + 3 * lv->GetRowHeight() + 4;
    vxtest::DoubleClick(lv->Handle, 150, y);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !points.empty(); }));
    EXPECT_EQ(points, (std::vector<int>{150, y}));
    EXPECT_EQ(selectedThen, 3);
}

// The styles are not there from the start, so the test waits for ExtendedStylesSet before it reads
// them back from the control itself.
TEST(XPListViewFrame, TheFirstNonClientPaintTurnsOnFullRowSelectAndTheFrameIsFlat) {
    ShownForm f;
    TXPListView* lv = Report(f, 3);
    f.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return lv->ExtendedStylesSet(); }));
    DWORD ex = static_cast<DWORD>(SendMessageA(lv->Handle, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(ex & LVS_EX_FLATSB) << "the layer is Windows 6.1";
    EXPECT_TRUE(lv->RowSelect);
    auto image = vxtest::GrabWindow(lv->Handle);
    ASSERT_TRUE(image.Valid());
    // The middle of the left edge and of the bottom edge, in window coordinates, because the frame
    // lies outside the client area.
    EXPECT_EQ(image.At(0, image.height / 2), controlpack::kFlatFrameColour);
    EXPECT_EQ(image.At(image.width / 2, image.height - 1), controlpack::kFlatFrameColour);
}
