// TXPListBox: owner drawing through OnDrawItem2 with the DC as it comes (and nothing for another window's
// request), the VCL's OnDrawItem without it, and scroll events raised after the list has scrolled.
#include "controls/xp_list_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack_fixtures.h"

using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

TXPListBox* OwnerDrawnList(ShownForm& f) {
    auto* list = f.Add<TXPListBox>(20, 20, 120, 90);
    list->Style = lbOwnerDrawFixed;
    list->ItemHeight = 18;
    for (int i = 0; i < 30; ++i) list->Items->Add(AnsiString("合约") + AnsiString(i));
    return list;
}

}  // namespace

TEST(XPListBoxDrawing, OnDrawItem2GetsTheItemsAndTheVclEventNone) {
    ShownForm f;
    auto* list = OwnerDrawnList(f);
    struct Drawn {
        int index;
        TRect rect;
        TOwnerDrawState state;
    };
    std::vector<Drawn> drawn;
    int vclDraws = 0;
    list->OnDrawItem = [&](TWinControl*, int, TRect, TOwnerDrawState) { ++vclDraws; };
    list->OnDrawItem2 = [&](TObject* sender, HDC dc, int index, const TRect& rect, TOwnerDrawState state) {
        EXPECT_EQ(sender, list);
        drawn.push_back({index, rect, state});
        HBRUSH brush = CreateSolidBrush(state & odSelected ? RGB(0, 0, 200) : RGB(0, 160, 0));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    };
    list->ItemIndex = 1;
    f.Show();
    HWND h = list->Handle;
    EXPECT_EQ(WaitForPixel(h, 30, 1 + 18 + 9, RGB(0, 0, 200)), RGB(0, 0, 200)) << "the selected row";
    EXPECT_EQ(WaitForPixel(h, 30, 1 + 9, RGB(0, 160, 0)), RGB(0, 160, 0));
    EXPECT_EQ(vclDraws, 0);
    bool sawFirst = false;
    for (const auto& d : drawn)
        if (d.index == 0) {
            sawFirst = true;
            EXPECT_EQ(d.rect.top, 0);
            EXPECT_EQ(d.rect.bottom, 18);
            EXPECT_FALSE(d.state & odSelected);
        }
    EXPECT_TRUE(sawFirst);

    // A draw request for another window is answered and left alone.
    drawn.clear();
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.itemID = 3;
    dis.hwndItem = f.focusSink->Handle;
    dis.hDC = GetDC(h);
    dis.rcItem = RECT{0, 0, 50, 18};
    EXPECT_EQ(SendMessageA(h, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)), 1);
    ReleaseDC(h, dis.hDC);
    EXPECT_TRUE(drawn.empty());
}

TEST(XPListBoxDrawing, WithoutOnDrawItem2TheVclEventPaints) {
    ShownForm f;
    auto* list = OwnerDrawnList(f);
    std::vector<int> drawn;
    list->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState) {
        drawn.push_back(index);
        list->Canvas->Brush->Color = static_cast<TColor>(RGB(160, 0, 0));
        list->Canvas->FillRect(rect);
    };
    f.Show();
    EXPECT_EQ(WaitForPixel(list->Handle, 30, 1 + 9, RGB(160, 0, 0)), RGB(160, 0, 0));
    EXPECT_FALSE(drawn.empty());
}

TEST(XPListBoxScrolling, ScrollEventsComeAfterTheListScrolled) {
    ShownForm f;
    auto* list = OwnerDrawnList(f);
    std::vector<std::vector<int>> seen;  // code, position, top index when raised
    list->OnVScroll = [&](TObject*, UINT code, UINT pos) {
        seen.push_back({static_cast<int>(code), static_cast<int>(pos), list->TopIndex});
    };
    list->OnHScroll = [&](TObject*, UINT code, UINT pos) {
        seen.push_back({-static_cast<int>(code), static_cast<int>(pos)});
    };
    f.Show();
    HWND h = list->Handle;
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), 0);
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    SendMessageA(h, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<int>{SB_THUMBTRACK, 7, 7}));
    EXPECT_EQ(seen[1], (std::vector<int>{SB_THUMBPOSITION, 7, 7}));
    EXPECT_EQ(seen[2], (std::vector<int>{-SB_LINERIGHT, 0}));
}
