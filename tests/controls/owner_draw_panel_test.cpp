// TOwnerDrawPanel: painted by OnDraw or flat in its colour without bevel or caption; its hit-test, cursor,
// size-limit and left-button messages decided by the form's handlers.
#include "controls/owner_draw_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack_fixtures.h"

using packtest::ShownForm;
using packtest::WaitForPixel;

TEST(OwnerDrawPanelPainting, WithoutOnDrawAFlatFillInItsColour) {
    ShownForm f;
    auto* panel = f.Add<TOwnerDrawPanel>(20, 20, 100, 60);
    // A caption and a raised bevel are asked for on purpose: either one, if drawn, would leave
    // pixels that differ from the panel's colour.
    panel->Caption = "持仓";
    panel->BevelOuter = bvRaised;
    panel->Color = static_cast<TColor>(RGB(30, 90, 160));
    f.Show();
    HWND h = panel->Handle;
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(h);
        // A failed grab counts as not painted yet and is tried again by the pump.
        if (!g.Valid()) return false;
        for (COLORREF c : g.pixels)
            if (c != RGB(30, 90, 160)) return false;
        return true;
    })) << "no bevel, no caption";
}

TEST(OwnerDrawPanelPainting, OnDrawPaintsTheWholePanel) {
    ShownForm f;
    auto* panel = f.Add<TOwnerDrawPanel>(20, 20, 100, 60);
    std::vector<RECT> rects;
    panel->OnDraw = [&](TObject* sender, HDC dc, RECT* r) {
        EXPECT_EQ(sender, panel);
        // The rectangle is copied during the call, so the checks after painting do not depend on
        // the pointer.
        rects.push_back(*r);
        HBRUSH brush = CreateSolidBrush(RGB(200, 50, 0));
        FillRect(dc, r, brush);
        DeleteObject(brush);
    };
    f.Show();
    // In a panel of 100 by 60 the pixel (99, 59) is the last one, so its colour shows that the
    // fill reached the far corner.
    EXPECT_EQ(WaitForPixel(panel->Handle, 99, 59, RGB(200, 50, 0)), RGB(200, 50, 0));
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back().right, 100);
    EXPECT_EQ(rects.back().bottom, 60);
}

TEST(OwnerDrawPanelMessages, HitTestIsTheHandlersAloneWithUnsignedWords) {
    ShownForm f;
    auto* panel = f.Add<TOwnerDrawPanel>(20, 20, 100, 60);
    f.Show();
    HWND h = panel->Handle;
    // The answer without a handler is kept to show at the end that HTCAPTION is not what the panel
    // would have said by itself.
    LRESULT base = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(70, 70));
    struct Seen {
        int x, y;
    };
    std::vector<Seen> seen;
    panel->OnNcHittest = [&](TObject*, int x, int y, int& result) {
        seen.push_back({x, y});
        result = HTCAPTION;
    };
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(70, 70)), HTCAPTION);
    // MAKELPARAM packs -1 and -2 as the words 0xFFFF and 0xFFFE. The handler receives them without
    // sign extension, as 65535 and 65534, so code that needs negative screen coordinates has to
    // convert them itself.
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(-1, -2)), HTCAPTION);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].x, 70);
    EXPECT_EQ(seen[1].x, 65535);
    EXPECT_EQ(seen[1].y, 65534);
    EXPECT_NE(base, HTCAPTION);
}

TEST(OwnerDrawPanelMessages, CursorAndSizeLimitHandlers) {
    ShownForm f;
    auto* panel = f.Add<TOwnerDrawPanel>(20, 20, 100, 60);
    f.Show();
    HWND h = panel->Handle;
    bool take = false;
    std::vector<int> hits;
    panel->OnSetCursor = [&](TObject*, int hit, bool& handled) {
        hits.push_back(hit);
        handled = take;
    };
    // The handler is given only the low word, the hit-test code. Its flag becomes the message's
    // result: 0 while take is false, 1 once it is true.
    EXPECT_EQ(SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    take = true;
    EXPECT_EQ(SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(hits, (std::vector<int>{HTCLIENT, HTCLIENT}));

    // Zeroed first, so 321 can only come from the handler, which writes through the pointer into
    // this structure before SendMessageA returns.
    MINMAXINFO info{};
    panel->OnGetMinMaxInfo = [&](TObject*, MINMAXINFO* i) { i->ptMinTrackSize.x = 321; };
    SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 321);
}

TEST(OwnerDrawPanelMessages, LeftButtonHandlerTakesTheClickFromOnClick) {
    ShownForm f;
    auto* panel = f.Add<TOwnerDrawPanel>(20, 20, 100, 60);
    int clicks = 0;
    std::vector<int> downs;
    panel->OnClick = [&](TObject*) { ++clicks; };
    f.Show();
    vxtest::Click(panel->Handle, 10, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; })) << "no handler: the panel's own click";
    // This event has no Handled flag: assigning it is enough to take the press away from OnClick.
    panel->OnLButtonDown = [&](TObject*, int x, int y) { downs.insert(downs.end(), {x, y}); };
    vxtest::Click(panel->Handle, 12, 14);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return downs.size() == 2; }));
    // The rest of the click has to be processed before the count is read, or a second OnClick
    // could still be waiting in the queue.
    vxtest::Drain(panel->Handle);
    EXPECT_EQ(downs, (std::vector<int>{12, 14}));
    EXPECT_EQ(clicks, 1);
}
