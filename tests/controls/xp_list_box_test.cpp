// TXPListBox: owner drawing through OnDrawItem2 with the DC as it comes (and nothing for another window's
// request), the VCL's OnDrawItem without it, and scroll events raised after the list has scrolled.
#include "controls/xp_list_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack_fixtures.h"

using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

// Rows are a fixed 18 pixels, so row i starts 18 * i below the first one. Thirty of them need 540
// pixels in a 90 pixel list, which leaves plenty to scroll for the thumb test.
TXPListBox* OwnerDrawnList(ShownForm& f) {
    auto* list = f.Add<TXPListBox>(20, 20, 120, 90);
    list->Style = lbOwnerDrawFixed;
    list->ItemHeight = 18;
    for (int i = 0; i < 30; ++i) list->Items->Add(AnsiString("合约") + AnsiString(i));
    return list;
}

}  // namespace

// Both handlers are set, so the VCL counter staying at zero shows that OnDrawItem2 replaces
// OnDrawItem rather than running beside it.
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
    // The handler draws straight on the DC it is given, with a brush it creates and deletes
    // itself. The fill colour carries the state, so a pixel on screen tells whether the row was
    // drawn as selected.
    list->OnDrawItem2 = [&](TObject* sender, HDC dc, int index, const TRect& rect, TOwnerDrawState state) {
        EXPECT_EQ(sender, list);
        drawn.push_back({index, rect, state});
        HBRUSH brush = CreateSolidBrush(state & odSelected ? RGB(0, 0, 200) : RGB(0, 160, 0));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    };
    // Selected before Show, so the first paint already has row 1 lit and row 0 plain.
    list->ItemIndex = 1;
    f.Show();
    HWND h = list->Handle;
    // The height is one pixel above the rows, the whole of row 0 and half of row 1: 1 + 18 + 9 =
    // 28.
    EXPECT_EQ(WaitForPixel(h, 30, 1 + 18 + 9, RGB(0, 0, 200)), RGB(0, 0, 200)) << "the selected row";
    EXPECT_EQ(WaitForPixel(h, 30, 1 + 9, RGB(0, 160, 0)), RGB(0, 160, 0));
    // Read after both colours were seen on screen, so a zero cannot just mean that nothing was
    // painted yet.
    EXPECT_EQ(vclDraws, 0);
    // Without this flag the loop would pass on an empty record, or on one that lacks row 0.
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
    // A complete request with a valid item and a usable DC; what sets it apart is hwndItem, which
    // names another control. An empty record afterwards is therefore due to that window alone.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.itemID = 3;
    dis.hwndItem = f.focusSink->Handle;
    dis.hDC = GetDC(h);
    dis.rcItem = RECT{0, 0, 50, 18};
    // The result 1 says the message was handled, although no handler ran.
    EXPECT_EQ(SendMessageA(h, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)), 1);
    ReleaseDC(h, dis.hDC);
    EXPECT_TRUE(drawn.empty());
}

// Same list with OnDrawItem alone. The fill goes through the list's Canvas, so the red row appears
// just when the Canvas is bound to the DC being painted.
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

// A real drag on the list's own scroll bar: press, wait for the capture, move, release. The waits
// keep the steps apart, since a move that arrives before tracking has begun would not drag the
// thumb.
TEST(XPListBoxScrolling, DraggingTheThumbRaisesOnVScrollAfterTheListScrolled) {
    ShownForm f;
    auto* list = OwnerDrawnList(f);
    struct Seen {
        UINT code, pos;
        int top;
    };
    std::vector<Seen> seen;
    // TopIndex is read inside the handler, so each record holds the list's position at the moment
    // of the event and not the final one.
    list->OnVScroll = [&](TObject* sender, UINT code, UINT pos) {
        EXPECT_EQ(sender, list);
        seen.push_back({code, pos, list->TopIndex});
    };
    f.Show();
    HWND h = list->Handle;
    // The bar lies to the right of the client area, so 8 pixels past ClientWidth falls on it.
    int bar = list->ClientWidth + 8;
    vxtest::MouseDown(h, bar, 22);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == h; }));
    vxtest::MouseMove(h, bar, 50);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !seen.empty(); }));
    vxtest::MouseUp(h, bar, 50);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == nullptr; }));
    // Lets the messages that follow the release arrive before the records are judged.
    vxtest::Drain(h);
    bool tracked = false, positioned = false;
    for (const auto& s : seen) {
        if (s.code == SB_THUMBTRACK) {
            tracked = true;
            EXPECT_GT(s.pos, 0u);
            // The thumb position counts rows here: an event with position 5 must find row 5 at the
            // top. Raised before the list scrolled, it would still find the old top row.
            EXPECT_EQ(s.top, static_cast<int>(s.pos)) << "the list had scrolled when the event came";
        }
        if (s.code == SB_THUMBPOSITION) {
            positioned = true;
            EXPECT_EQ(s.top, static_cast<int>(s.pos));
        }
    }
    EXPECT_TRUE(tracked);
    EXPECT_TRUE(positioned);
    EXPECT_GT(list->TopIndex, 0);
}

// The message is sent, not posted, so the handler has run when SendMessageA returns. The code
// travels in the low word and 12 in the high word, and they must arrive as two separate values,
// exactly once.
TEST(XPListBoxScrolling, HorizontalScrollMessagesRaiseOnHScroll) {
    ShownForm f;
    auto* list = OwnerDrawnList(f);
    std::vector<std::pair<UINT, UINT>> seen;
    list->OnHScroll = [&](TObject*, UINT code, UINT pos) { seen.push_back({code, pos}); };
    f.Show();
    SendMessageA(list->Handle, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 12), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{SB_THUMBPOSITION, 12}}));
}
