// A child window that answers WM_NCHITTEST itself is moved by its caption answer and sized by its corner answer
// under pointer drags, on the display server.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCHITTEST) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        RECT r;
        GetClientRect(hwnd, &r);
        if (p.x >= r.right - 10 && p.y >= r.bottom - 10) return HTBOTTOMRIGHT;
        if (p.y < 20) return HTCAPTION;
        return HTCLIENT;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

RECT InParent(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Presses at a client point of the window and drags the pointer by (dx, dy) in steps, as a hand does.
void Drag(HWND hwnd, POINT from, int dx, int dy) {
    POINT start = from;
    ClientToScreen(hwnd, &start);
    vxtest::MouseMove(hwnd, from.x, from.y);
    vxtest::MouseDown(hwnd, from.x, from.y);
    for (int k = 1; k <= 4; ++k) {
        POINT p{start.x + dx * k / 4, start.y + dy * k / 4};
        ScreenToClient(hwnd, &p);  // the window moves under the pointer
        vxtest::MouseMove(hwnd, p.x, p.y);
        vxtest::Drain(hwnd);  // moved before the next step is placed
    }
    POINT end{start.x + dx, start.y + dy};
    ScreenToClient(hwnd, &end);
    vxtest::MouseUp(hwnd, end.x, end.y);
    vxtest::Drain(hwnd);
}

}  // namespace

TEST(ChildWindowDrags, TheCaptionAnswerMovesAndTheCornerAnswerSizesTheChild) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = "VxHitTestPanel";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "VxHitTestPanel", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND child = CreateWindowExA(0, "VxHitTestPanel", "", WS_CHILD | WS_VISIBLE, 20, 20, 120, 80, parent, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return VxPaintCount(child) > 0; }));  // on the display

    Drag(child, POINT{50, 10}, 30, 20);
    RECT moved = InParent(child);
    EXPECT_EQ(moved.left, 50);
    EXPECT_EQ(moved.top, 40);
    EXPECT_EQ(moved.right - moved.left, 120);
    EXPECT_EQ(moved.bottom - moved.top, 80);

    Drag(child, POINT{115, 75}, 40, 25);
    RECT sized = InParent(child);
    EXPECT_EQ(sized.left, 50);
    EXPECT_EQ(sized.top, 40);
    EXPECT_EQ(sized.right - sized.left, 160);
    EXPECT_EQ(sized.bottom - sized.top, 105);

    // A press on the client answer moves nothing.
    Drag(child, POINT{60, 50}, 30, 30);
    RECT still = InParent(child);
    EXPECT_EQ(still.left, 50);
    EXPECT_EQ(still.right - still.left, 160);
    DestroyWindow(parent);
}
