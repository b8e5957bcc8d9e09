// Windows that paint and take input: WM_PAINT after invalidation shows on the widget, mouse and keyboard
// messages through the queue with Win32's parameters, borderless frames moved and sized by hit-test answers,
// subclassing, focus and capture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "win32/vxgui.h"
#include "win32/win32.h"

namespace {

// Drives real windows and checks what they receive and show. Each test creates windows whose
// procedure logs its messages in arrival order and fills the client area with a chosen colour. It
// then invalidates, injects input or calls the window functions, and usually pumps events until an
// expected message or paint has come. Results are read back from the log, the paint count, the
// window rectangles or pixels grabbed from the widget. Focus, key state, capture, clipboard and
// the message filter outlive a single window, so tests that change them depend on the order of
// their calls and on putting things back.
struct Logged {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool ctrl = false;  // GetKeyState(VK_CONTROL) while the window handled it
};

// A window whose procedure records what it receives and answers WM_NCHITTEST and WM_PAINT as the test sets.
struct TestWindow {
    HWND hwnd = nullptr;
    std::vector<Logged> log;
    LRESULT hit = 0;  // answer to WM_NCHITTEST; 0 leaves it to DefWindowProc
    // Several tests compare pixels with this literal colour to recognise parts that were not
    // repainted, so a new default has to be changed in those checks too.
    COLORREF paintColor = RGB(0, 128, 255);
    int paints = 0;
    RECT lastPaint{};
    MINMAXINFO* minmax = nullptr;
    // Proc tests just x: with x at zero the default limits stay, even if y is set.
    POINT minTrack{0, 0};

    // Finds its TestWindow through the window's user data, logs the message, then either answers
    // it or hands it to DefWindowProcA. It is static because a window procedure has no object
    // argument.
    static LRESULT Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        // WM_NCCREATE carries the pointer the constructor passed to CreateWindowExA. Storing it
        // here, before the log line below, lets this message and the later creation messages be
        // recorded while CreateWindowExA is still running.
        if (msg == WM_NCCREATE) {
            self = static_cast<TestWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        // A message that comes before WM_NCCREATE finds no stored pointer, so there is no log to
        // write to and the default handling has to do.
        if (!self) return DefWindowProcA(h, msg, wParam, lParam);
        // Logging comes before the switch so that messages answered there are recorded too.
        // GetKeyState returns a signed SHORT whose top bit means down, hence the test for a
        // negative value.
        self->log.push_back({msg, wParam, lParam, GetKeyState(VK_CONTROL) < 0});
        switch (msg) {
            case WM_NCHITTEST:
                if (self->hit) return self->hit;
                break;
            case WM_GETMINMAXINFO:
                if (self->minTrack.x) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = self->minTrack;
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                // BeginPaint validates the update region, so this WM_PAINT is not generated again,
                // and gives a DC clipped to that region. The paint count and rcPaint used by the
                // tests rest on both.
                HDC dc = BeginPaint(h, &ps);
                HBRUSH brush = CreateSolidBrush(self->paintColor);
                RECT rc;
                GetClientRect(h, &rc);
                // The fill covers the whole client area on purpose: clipping decides which pixels
                // change, so after a partial invalidation the old and the new colour can be seen
                // side by side.
                FillRect(dc, &rc, brush);
                DeleteObject(brush);
                self->lastPaint = ps.rcPaint;
                ++self->paints;
                EndPaint(h, &ps);
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcA(h, msg, wParam, lParam);
    }

    // Registers a class the first time it is needed and returns its name. The cache is keyed by
    // CS_DBLCLKS alone: 0 gives index 0 and CS_DBLCLKS index 1. Another style bit would count only
    // if it came with the first call for its index.
    static const char* Class(UINT style) {
        static bool done[2] = {false, false};
        const char* names[2] = {"VxPaintTest", "VxPaintTestDbl"};
        int i = (style & CS_DBLCLKS) ? 1 : 0;
        if (!done[i]) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.style = style;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = names[i];
            RegisterClassExA(&wc);
            done[i] = true;
        }
        return names[i];
    }

    // The window keeps this object's address, so a TestWindow must not be copied or moved while
    // its window lives. Proc already runs during CreateWindowExA, when the members have their
    // initial values but hwnd is still null.
    TestWindow(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, UINT classStyle = 0, DWORD exStyle = 0) {
        hwnd = CreateWindowExA(exStyle, Class(classStyle), "t", style, x, y, w, h, parent, nullptr, nullptr, this);
    }
    // The check covers a window that is already gone, such as a child destroyed along with its
    // parent. Messages sent by DestroyWindow still reach Proc, which is fine because the log
    // outlives the destructor's body.
    ~TestWindow() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    // Copies the matching entries and leaves the log as it is, so repeated calls see the same
    // messages again. Counts therefore run from the window's creation, or from the last
    // log.clear().
    std::vector<Logged> Take(UINT msg) const {
        std::vector<Logged> out;
        for (auto& l : log)
            if (l.msg == msg) out.push_back(l);
        return out;
    }
    bool Got(UINT msg) const { return !Take(msg).empty(); }
};

}  // namespace

TEST(Paint, InvalidatedWindowPaintsAndTheWidgetShowsIt) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 100, 100, 120, 80);
    // The first paint covers the whole window. It must be over before the count is taken, or it
    // would be mistaken for the paint of the small rectangle.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > 0; }));
    w.paintColor = RGB(10, 200, 30);
    int before = w.paints;
    RECT part{10, 10, 50, 40};
    ASSERT_TRUE(InvalidateRect(w.hwnd, &part, FALSE));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > before; }));
    EXPECT_EQ(w.lastPaint.left, 10);
    EXPECT_EQ(w.lastPaint.top, 10);
    EXPECT_EQ(w.lastPaint.right, 50);
    EXPECT_EQ(w.lastPaint.bottom, 40);
    auto image = vxtest::GrabWindow(w.hwnd);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.width, 120);
    // The paint DC is clipped to the update region: only the invalidated part took the new colour.
    EXPECT_EQ(image.At(20, 20), RGB(10, 200, 30));
    // Both points lie outside the invalidated part, which spans x 10 to 49 and y 10 to 39 because
    // right and bottom are exclusive. They keep the colour of the first paint.
    EXPECT_EQ(image.At(5, 5), RGB(0, 128, 255));
    EXPECT_EQ(image.At(60, 50), RGB(0, 128, 255));
}

TEST(Paint, UpdateWindowPaintsAtOnceAndValidates) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    // Uses up the update left over from creation, so the count below starts from a window with
    // nothing to paint.
    UpdateWindow(w.hwnd);
    int before = w.paints;
    InvalidateRect(w.hwnd, nullptr, TRUE);
    UpdateWindow(w.hwnd);
    EXPECT_EQ(w.paints, before + 1);
    EXPECT_TRUE(w.Got(WM_ERASEBKGND));
    // The window is valid again, so UpdateWindow has nothing to send and the count stays where it
    // was.
    UpdateWindow(w.hwnd);
    EXPECT_EQ(w.paints, before + 1);
}

TEST(Paint, ChildWindowPaintsOverItsParent) {
    TestWindow parent(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    TestWindow child(WS_CHILD | WS_VISIBLE, 20, 30, 40, 20, parent.hwnd);
    child.paintColor = RGB(255, 0, 0);
    // Parent and child each get their own WM_PAINT, so an image grabbed after just one of them
    // could lack the other's colour.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return parent.paints > 0 && child.paints > 0; }));
    auto image = vxtest::GrabWindow(parent.hwnd);
    ASSERT_TRUE(image.Valid());
    // The child covers x 20 to 59 and y 30 to 49 of the parent, so (25, 35) is inside it and (10,
    // 10) outside.
    EXPECT_EQ(image.At(25, 35), RGB(255, 0, 0));
    EXPECT_EQ(image.At(10, 10), RGB(0, 128, 255));
    POINT p{0, 0};
    ClientToScreen(child.hwnd, &p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 30);
}

// A frame lays out its children before it is first shown: they paint, at their final sizes, once it shows.
TEST(Paint, ChildrenSizedWhileTheirParentIsHiddenPaintWhenItShows) {
    TestWindow parent(WS_POPUP, 0, 0, 100, 100);
    TestWindow child(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent.hwnd);
    TestWindow inner(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child.hwnd);
    // Lacks WS_VISIBLE, so showing the parent must not paint it, unlike its sibling.
    TestWindow hidden(WS_CHILD, 60, 60, 10, 10, parent.hwnd);
    child.paintColor = RGB(255, 0, 0);
    inner.paintColor = RGB(0, 0, 255);
    vxtest::Drain(parent.hwnd);
    // The sizes run from 30 x 10 to 70 x 50 and the last one counts. SWP_NOMOVE keeps the child at
    // (10, 10), so it ends up covering x 10 to 79 and y 10 to 59 of the parent.
    for (int size = 30; size <= 70; size += 10)
        SetWindowPos(child.hwnd, nullptr, 0, 0, size, size - 20, SWP_NOZORDER | SWP_NOMOVE);
    // Position (40, 30) is relative to the child, itself at (10, 10), so in the parent's image
    // this window covers x 50 to 79 and y 40 to 59.
    SetWindowPos(inner.hwnd, nullptr, 40, 30, 30, 20, SWP_NOZORDER);
    // That nothing happens cannot be waited for as a condition, so the queue is pumped for a fixed
    // time before the counts are checked.
    vxtest::PumpFor(30);
    EXPECT_EQ(child.paints + inner.paints, 0);  // nothing paints while the frame is hidden
    ShowWindow(parent.hwnd, SW_SHOW);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return parent.paints > 0 && child.paints > 0 && inner.paints > 0; }));
    EXPECT_EQ(hidden.paints, 0);
    auto image = vxtest::GrabWindow(parent.hwnd);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.At(5, 5), RGB(0, 128, 255));
    EXPECT_EQ(image.At(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(image.At(75, 35), RGB(255, 0, 0));  // the child's last size, 70 x 50
    EXPECT_EQ(image.At(55, 45), RGB(0, 0, 255));  // the grandchild, moved and sized inside it
    EXPECT_EQ(image.At(85, 65), RGB(0, 128, 255));
}

// Hiding and showing a panel again paints what changed under it while it was hidden.
TEST(Paint, ChildInvalidatedWhileItsParentIsHiddenPaintsWhenShownAgain) {
    TestWindow parent(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    TestWindow panel(WS_CHILD | WS_VISIBLE, 0, 0, 80, 80, parent.hwnd);
    TestWindow child(WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, panel.hwnd);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return child.paints > 0; }));
    ShowWindow(panel.hwnd, SW_HIDE);
    child.paintColor = RGB(0, 200, 0);
    // The child itself still has its visible style and just its ancestor is hidden. The change
    // must not get lost: the new colour has to appear once the panel is shown.
    InvalidateRect(child.hwnd, nullptr, TRUE);
    vxtest::Drain(parent.hwnd);
    ShowWindow(panel.hwnd, SW_SHOW);
    // Waiting for the pixel, not the paint count, also covers the new colour reaching the image of
    // the top window.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return vxtest::GrabWindow(parent.hwnd).At(20, 20) == RGB(0, 200, 0); }));
}

// A panel hidden under its frame, and a frame hidden whole, hold no backing image for themselves or their children,
// a DC taken on them meanwhile included; shown again they paint whole, what changed while they were hidden with it.
TEST(Paint, HiddenWindowsLetTheirImagesGoAndPaintWholeWhenShownAgain) {
    TestWindow parent(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    TestWindow panel(WS_CHILD | WS_VISIBLE, 0, 0, 150, 80, parent.hwnd);
    TestWindow child(WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, panel.hwnd);
    panel.paintColor = RGB(200, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return parent.paints > 0 && panel.paints > 0 && child.paints > 0; }));
    EXPECT_GT(VxBackingImageBytes(panel.hwnd), 0u);
    EXPECT_GT(VxBackingImageBytes(child.hwnd), 0u);

    ShowWindow(panel.hwnd, SW_HIDE);
    EXPECT_EQ(VxBackingImageBytes(panel.hwnd), 0u);
    EXPECT_EQ(VxBackingImageBytes(child.hwnd), 0u);
    EXPECT_GT(VxBackingImageBytes(parent.hwnd), 0u);
    // A DC on a hidden window must be usable without bringing its image back. Pixel (1, 1) of the
    // child is (11, 11) of the parent, where a later check makes sure this drawing did not survive
    // the full repaint.
    HDC dc = GetDC(child.hwnd);
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    ReleaseDC(child.hwnd, dc);
    EXPECT_EQ(VxBackingImageBytes(child.hwnd), 0u);
    panel.paintColor = RGB(0, 200, 0);
    child.paintColor = RGB(0, 0, 200);
    // Handles what the hiding and the drawing left in the queue, so the paint counts taken next
    // are settled.
    vxtest::Drain(parent.hwnd);

    const int panelPaints = panel.paints, childPaints = child.paints;
    ShowWindow(panel.hwnd, SW_SHOW);
    // (100, 50) lies on the panel beside the child and (20, 20) on the child, so the wait ends
    // when both new colours show.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        const auto image = vxtest::GrabWindow(parent.hwnd);
        return image.At(100, 50) == RGB(0, 200, 0) && image.At(20, 20) == RGB(0, 0, 200);
    }));
    // Exactly one more paint each: showing a window repaints it whole in one go, not once for the
    // lost image and again for the changed colour.
    EXPECT_EQ(panel.paints, panelPaints + 1);
    EXPECT_EQ(child.paints, childPaints + 1);
    auto image = vxtest::GrabWindow(parent.hwnd);
    EXPECT_EQ(image.At(180, 90), RGB(0, 128, 255));
    EXPECT_EQ(image.At(11, 11), RGB(0, 0, 200));

    ShowWindow(parent.hwnd, SW_HIDE);
    // Hiding the top window must release the images of its descendants too, though nobody hid
    // those directly.
    for (HWND h : {parent.hwnd, panel.hwnd, child.hwnd}) EXPECT_EQ(VxBackingImageBytes(h), 0u);
    ShowWindow(parent.hwnd, SW_SHOW);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return vxtest::GrabWindow(parent.hwnd).At(20, 20) == RGB(0, 0, 200); }));
    EXPECT_EQ(vxtest::GrabWindow(parent.hwnd).At(100, 50), RGB(0, 200, 0));
}

// The backing image follows the window's size however often it changes before anything paints.
TEST(Paint, WindowDcAfterResizesDrawsOnTheWholeNewArea) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > 0; }));
    // SWP_NOREDRAW keeps the new area from being invalidated, so no paint fills it and the image
    // holds the old pixels plus untouched ones. Sizes go from 50 to 150 in steps of 25.
    for (int size = 50; size <= 150; size += 25)
        SetWindowPos(w.hwnd, nullptr, 0, 0, size, size, SWP_NOZORDER | SWP_NOREDRAW);
    HDC dc = GetDC(w.hwnd);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 128, 255));  // painted before the resizes, kept where it fits
    // This point exists just in the final 150 x 150 area; an image left at any earlier size would
    // reject it.
    SetPixel(dc, 140, 145, RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 140, 145), RGB(1, 2, 3));
    ReleaseDC(w.hwnd, dc);
    auto image = vxtest::GrabWindow(w.hwnd);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.width, 150);
    EXPECT_EQ(image.At(140, 145), RGB(1, 2, 3));
    EXPECT_EQ(image.At(20, 20), RGB(0, 128, 255));
    EXPECT_EQ(image.At(100, 60), RGB(255, 255, 255));  // never painted: white, as a new image shows
}

TEST(Paint, BorderedWindowGetsNcPaintOnItsWindowDc) {
    TestWindow w(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 50, 50, nullptr, 0, WS_EX_CLIENTEDGE);
    RECT rc;
    GetClientRect(w.hwnd, &rc);
    // WS_BORDER takes one pixel and WS_EX_CLIENTEDGE two on each side, so the client width is 50 -
    // 6 = 44.
    EXPECT_EQ(rc.right, 50 - 2 * 3);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_NCPAINT) && w.paints > 0; }));
    auto image = vxtest::GrabWindow(w.hwnd);
    // The corner belongs to the outer one-pixel border drawn for WM_NCPAINT, while (10, 10) lies
    // in the client area, which starts at 3.
    EXPECT_EQ(image.At(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(image.At(10, 10), RGB(0, 128, 255));
}

TEST(Input, ClickArrivesAsButtonMessagesWithClientCoordinates) {
    TestWindow w(WS_POPUP | WS_VISIBLE | WS_BORDER, 200, 150, 100, 100);
    vxtest::Click(w.hwnd, 30, 40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_LBUTTONUP); }));
    auto down = w.Take(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 40);
    // The button flags describe the state after the event: set in the press, already cleared in
    // the release.
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(w.Take(WM_LBUTTONUP)[0].wParam & MK_LBUTTON, 0u);
    // The pointer over the client area was hit-tested in screen coordinates first.
    auto hits = w.Take(WM_NCHITTEST);
    ASSERT_FALSE(hits.empty());
    // Window left 200, border 1 and client x 30 make screen x 231. The button messages above carry
    // the client value 30 instead.
    EXPECT_EQ(GET_X_LPARAM(hits[0].lParam), 200 + 1 + 30);
}

TEST(Input, DoubleClickNeedsTheClassStyle) {
    TestWindow plain(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    TestWindow dbl(WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, CS_DBLCLKS);
    vxtest::DoubleClick(plain.hwnd, 5, 5);
    vxtest::DoubleClick(dbl.hwnd, 5, 5);
    // Both kinds of window get two releases from a double click, so the releases can mark its end.
    // The second press differs: a plain class sees another WM_LBUTTONDOWN, a CS_DBLCLKS class sees
    // WM_LBUTTONDBLCLK in its place.
    ASSERT_TRUE(
        vxtest::PumpUntil([&] { return plain.Take(WM_LBUTTONUP).size() == 2 && dbl.Take(WM_LBUTTONUP).size() == 2; }));
    EXPECT_EQ(plain.Take(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_FALSE(plain.Got(WM_LBUTTONDBLCLK));
    EXPECT_EQ(dbl.Take(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(dbl.Take(WM_LBUTTONDBLCLK).size(), 1u);
}

TEST(Input, MessageFilterSeesInputBeforeTheWindow) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    int filtered = 0;
    // The application object may hold the filter already (a form made by an earlier test hooks it): put it back.
    auto previousFilter = VxGetMessageFilter();
    // Returning true swallows the message, so the window procedure does not see it; returning
    // false lets it through.
    VxSetMessageFilter([&](MSG& m) {
        if (m.message == WM_RBUTTONDOWN && m.hwnd == w.hwnd) {
            ++filtered;
            return true;
        }
        return false;
    });
    vxtest::Click(w.hwnd, 5, 5, 2);
    bool done = vxtest::PumpUntil([&] { return w.Got(WM_RBUTTONUP); });
    // Put back before the assertion, because a failing ASSERT leaves the test at once and the
    // filter would then keep references to locals that are gone.
    VxSetMessageFilter(previousFilter);
    ASSERT_TRUE(done);
    EXPECT_EQ(filtered, 1);
    EXPECT_FALSE(w.Got(WM_RBUTTONDOWN));
    // The right button's release makes the context-menu request, in screen coordinates.
    auto menus = w.Take(WM_CONTEXTMENU);
    // The filter took just the press. The release still reached DefWindowProcA, which turns it
    // into WM_CONTEXTMENU. The window is borderless at the origin, so screen x equals client x 5.
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), 5);
}

TEST(Input, KeysArriveWithVirtualKeysAndGbkCharacters) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(w.hwnd);
    EXPECT_EQ(GetFocus(), w.hwnd);
    // SetFocus sends WM_SETFOCUS directly, so it is in the log without any pumping.
    EXPECT_TRUE(w.Got(WM_SETFOCUS));
    vxtest::PressKey(w.hwnd, VK_F8);
    vxtest::PressKey(w.hwnd, 'A', "a");
    vxtest::CommitText(w.hwnd, "中");
    vxtest::PressKey(w.hwnd, 'X', "x", 0, true);
    // Alt+X is injected last and its key-up is the last message it makes, so once that is logged
    // the earlier input has been handled too.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_SYSKEYUP); }));
    auto downs = w.Take(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_F8));
    EXPECT_EQ((downs[0].lParam >> 16) & 0xFF, 0x42);  // scan code of F8
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);           // repeat count
    auto ups = w.Take(WM_KEYUP);
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(static_cast<DWORD>(ups[0].lParam) >> 30, 3u);  // previous state and transition bits
    EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>('A'));
    auto chars = w.Take(WM_CHAR);
    std::string gbk = "中";
    // One character from A and two from 中, which is two bytes in GBK and arrives as one WM_CHAR
    // per byte. F8 carries no text and adds none.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
    // The cast to unsigned char matters: GBK lead bytes are above 0x7F, and a signed char would be
    // sign-extended into a different wParam.
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(static_cast<unsigned char>(gbk[0])));
    EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>(static_cast<unsigned char>(gbk[1])));
    auto sys = w.Take(WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 1u);
    // Bit 29 is the context code, set while Alt is held down.
    EXPECT_TRUE(sys[0].lParam & (1 << 29));
    EXPECT_TRUE(w.Got(WM_SYSCHAR));
}

TEST(Input, AKeyTypedBehindAFloodOfPostedRecordsGoesAheadOfThemAndTheRecordsAllFollow) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(w.hwnd);
    constexpr UINT kRecord = WM_USER + 0x31;
    constexpr int kRecords = 20000;
    // wParam carries the record's index, which the order check at the end relies on.
    for (int i = 0; i < kRecords; ++i) ASSERT_TRUE(PostMessageA(w.hwnd, kRecord, WPARAM(i), 0));
    vxtest::PressKey(w.hwnd, 'A', "a");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Take(kRecord).size() == size_t(kRecords); }));
    int recordsBeforeKey = -1, records = 0;
    std::vector<UINT> keys;
    for (const Logged& l : w.log) {
        if (l.msg == kRecord) ++records;
        if (l.msg == WM_KEYDOWN || l.msg == WM_CHAR || l.msg == WM_KEYUP) {
            // Notes how many records came before the first key message; -1 means no key seen yet.
            // Later key messages leave the value alone.
            if (recordsBeforeKey < 0) recordsBeforeKey = records;
            keys.push_back(l.msg);
        }
    }
    // With no key at all the value would still be -1 and pass, so the comparison of the three key
    // messages below is needed as well.
    EXPECT_LT(recordsBeforeKey, 1000) << "the key waited behind the flood";
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // The records keep their order among themselves.
    WPARAM expected = 0;
    bool inOrder = true;
    // The index advances just while the order holds. After the first mismatch the short circuit
    // stops comparing, and the result stays false.
    for (const Logged& l : w.log)
        if (l.msg == kRecord) inOrder = inOrder && l.wParam == expected++;
    EXPECT_TRUE(inOrder);
}

// A held key under X: each repeat comes as a release and a press of one time, the toolkit marking the pair a repeat
// only when the press had already arrived as it read the release. Every press after the first reads as repeated
// (bit 30), as Windows sends it, and no key-up comes before the real release.
TEST(Input, AHeldKeysRepeatsReadAsRepeatedWhetherOrNotTheToolkitSawThePair) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(w.hwnd);
    struct Event {
        bool down;
        unsigned long long time;
        bool autoRepeat;
    };
    // The five presses are at 1000, 1660, 1700, 1740 and 2500. The releases at 1660 and 1740 are
    // marked as repeats and dropped, which leaves key-ups for 1700, 1790 and 2560. The press at
    // 1700 still counts as repeated because it has the same time as the release just before it.
    const Event held[] = {{true, 1000, false},  {false, 1660, true}, {true, 1660, true},     // a pair seen
                          {false, 1700, false}, {true, 1700, false},                         // a pair missed
                          {false, 1740, true},  {true, 1740, true},  {false, 1790, false}};  // the release
    for (const Event& e : held) VxInjectKey(w.hwnd, e.down, '1', e.down ? "1" : "", 0, false, e.time, e.autoRepeat);
    // Then a fresh press of its own.
    VxInjectKey(w.hwnd, true, '1', "1", 0, false, 2500, false);
    VxInjectKey(w.hwnd, false, '1', "", 0, false, 2560, false);
    // The missed pair's release, the held key's and the fresh press's: the seen pairs' releases never come.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Take(WM_KEYUP).size() == 3; }));
    const auto downs = w.Take(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 5u);
    std::vector<bool> repeated;
    for (const auto& d : downs) repeated.push_back(static_cast<DWORD>(d.lParam) & (1u << 30));
    // The fresh press at 2500 comes 710 after the release at 1790 and shares no time with it, so
    // it reads as new again.
    EXPECT_EQ(repeated, (std::vector<bool>{false, true, true, true, false}));
}

// Ctrl+1 typed and Ctrl released before the program reads its queue: the 1 is still read with Ctrl, as Windows
// keeps the key state of the message being handled.
TEST(Input, TheKeyStateIsThatOfTheMessageBeingHandled) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(w.hwnd);
    vxtest::KeyDown(w.hwnd, VK_CONTROL, "", MK_CONTROL);
    vxtest::KeyDown(w.hwnd, '1', "", MK_CONTROL);
    vxtest::KeyUp(w.hwnd, '1', MK_CONTROL);
    // Ctrl goes up before anything is pumped. When the 1 is handled, the latest injected state
    // already has Ctrl released, so the logged flag must come from the state kept with the
    // message.
    vxtest::KeyUp(w.hwnd, VK_CONTROL);
    vxtest::KeyDown(w.hwnd, '2', "2");
    vxtest::KeyUp(w.hwnd, '2');
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Take(WM_KEYUP).size() == 3; }));
    const auto downs = w.Take(WM_KEYDOWN);
    // The presses are Ctrl, 1 and 2 in that order, which is why the digits are at index 1 and 2.
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[1].wParam, WPARAM('1'));
    EXPECT_TRUE(downs[1].ctrl) << "1 was typed with Ctrl";
    EXPECT_EQ(downs[2].wParam, WPARAM('2'));
    EXPECT_FALSE(downs[2].ctrl) << "2 after its release";
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "and now, with nothing waiting";
}

TEST(Input, WheelGoesToTheFocusWindowAndLeaveFollowsTracking) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(w.hwnd);
    vxtest::MouseMove(w.hwnd, 10, 10);
    // WM_MOUSELEAVE comes just for a window that asked for it. The move before this puts the
    // pointer inside, since a request made with the pointer elsewhere is answered with a leave at
    // once.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w.hwnd, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    vxtest::Wheel(w.hwnd, 10, 10, -120, MK_CONTROL);
    vxtest::MouseLeave(w.hwnd);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_MOUSELEAVE) && w.Got(WM_MOUSEWHEEL); }));
    auto wheel = w.Take(WM_MOUSEWHEEL)[0];
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel.wParam), -120);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel.wParam), MK_CONTROL);
    EXPECT_EQ(w.Take(WM_MOUSELEAVE).size(), 1u);
}

// Hover comes when the pointer has rested the hover time (on the tick count) within the hover square, where it
// rests, once per request; a move beyond the square starts the rest again, and leaving the window ends the request.
TEST(Input, HoverComesAfterTheRestOncePerRequest) {
    vxtest::TestClock clock(2026, 12, 14, 10, 0, 0);
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 80, 80);
    // Waits until the window has handled this very move, so the hover timing knows the new
    // position before the test advances the clock.
    auto moveTo = [&](int x, int y, UINT keys = 0) {
        const size_t before = w.Take(WM_MOUSEMOVE).size();
        vxtest::MouseMove(w.hwnd, x, y, keys);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Take(WM_MOUSEMOVE).size() > before; }));
    };
    // Pumps for a while in real time so that a due hover can arrive, then returns the hovers
    // logged since the window was created. An unchanged size therefore means no new one came.
    auto hovers = [&] {
        vxtest::PumpFor(60);
        return w.Take(WM_MOUSEHOVER);
    };
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, w.hwnd, HOVER_DEFAULT};
    moveTo(20, 20);
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // TME_QUERY fills the structure with the pending request, where HOVER_DEFAULT appears as the
    // actual time of 400 ms.
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags, DWORD(TME_HOVER));
    EXPECT_EQ(query.hwndTrack, w.hwnd);
    EXPECT_EQ(query.dwHoverTime, 400u);
    clock.Advance(399);
    EXPECT_TRUE(hovers().empty());
    // The move by two pixels must not restart the rest: 399 ms before it and 1 ms after it make
    // the full 400. The hover then reports this later position and its keys.
    moveTo(22, 18, MK_SHIFT);  // within the square
    clock.Advance(1);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_MOUSEHOVER); }));
    Logged hover = w.Take(WM_MOUSEHOVER)[0];
    EXPECT_EQ(LOWORD(hover.lParam), 22);
    EXPECT_EQ(HIWORD(hover.lParam), 18);
    EXPECT_EQ(hover.wParam, WPARAM(MK_SHIFT));
    // A request is used up by its hover, so further rest without a new request yields nothing.
    clock.Advance(5000);
    EXPECT_EQ(hovers().size(), 1u);

    // Asked again: a move beyond the square starts the rest from there.
    tme.dwHoverTime = 100;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // With a hover time of 100 ms, 60 ms pass before the move and 60 after it. The sum of 120
    // would be enough, but the move restarts the count at 60, so the hover is due after 40 ms
    // more.
    clock.Advance(60);
    moveTo(30, 30);
    clock.Advance(60);
    EXPECT_EQ(hovers().size(), 1u);
    clock.Advance(40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Take(WM_MOUSEHOVER).size() == 2; }));
    EXPECT_EQ(w.Take(WM_MOUSEHOVER)[1].lParam, MAKELPARAM(30, 30));

    // Leaving the window, or a cancel, ends a request.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    vxtest::MouseLeave(w.hwnd);
    clock.Advance(1000);
    EXPECT_EQ(hovers().size(), 2u);
    moveTo(40, 40);
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // The cancel names the hover flag along with TME_CANCEL, which tells which kind of tracking to
    // end.
    tme.dwFlags = TME_HOVER | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    clock.Advance(1000);
    EXPECT_EQ(hovers().size(), 2u);
}

TEST(Frames, CaptionAnswerMovesTheWindowWhenDragged) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    // Claiming to be a caption makes the default handling move the window on a press, though it
    // has no title bar.
    w.hit = HTCAPTION;
    vxtest::MouseDown(w.hwnd, 10, 10);
    vxtest::MouseMove(w.hwnd, 40, 30, MK_LBUTTON);
    vxtest::MouseUp(w.hwnd, 40, 30);
    RECT r;
    GetWindowRect(w.hwnd, &r);
    // The pointer went from (10, 10) to (40, 30), so the window moves by (30, 20) from (100, 100)
    // while its size stays.
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_TRUE(w.Got(WM_WINDOWPOSCHANGING));
    EXPECT_TRUE(w.Got(WM_MOVE));
    EXPECT_TRUE(w.Got(WM_EXITSIZEMOVE));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_NCLBUTTONDOWN); }));
    EXPECT_EQ(w.Take(WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_FALSE(w.Got(WM_LBUTTONDOWN));
}

TEST(Frames, BottomRightAnswerResizesWithinTheTrackingLimits) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    w.hit = HTBOTTOMRIGHT;
    w.minTrack = POINT{150, 120};
    vxtest::MouseDown(w.hwnd, 195, 145);
    vxtest::MouseMove(w.hwnd, 245, 165, MK_LBUTTON);
    RECT r;
    GetWindowRect(w.hwnd, &r);
    // The drag by (50, 20) is added to 200 x 150, and the top left corner stays fixed.
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 170);
    EXPECT_EQ(r.left, 100);
    // From the press at (195, 145) this would leave 5 x 5. The minimum that Proc gives in answer
    // to WM_GETMINMAXINFO holds the size at 150 x 120.
    vxtest::MouseMove(w.hwnd, 0, 0, MK_LBUTTON);  // far past the minimum
    vxtest::MouseUp(w.hwnd, 0, 0);
    GetWindowRect(w.hwnd, &r);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 120);
    auto sizes = w.Take(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 150);
    auto image = vxtest::GrabWindow(w.hwnd);
    EXPECT_EQ(image.width, 150);
}

namespace {

WNDPROC gPrevious = nullptr;
int gIntercepted = 0;

// Answers one message itself and passes the others to the procedure it replaced. gPrevious must
// hold that procedure before any other message is dispatched to the window.
LRESULT Interceptor(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7) {
        ++gIntercepted;
        return 77;
    }
    return CallWindowProcA(gPrevious, h, msg, wParam, lParam);
}

}  // namespace

TEST(Windows, SubclassingInterceptsAndPassesTheRest) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    gPrevious =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Interceptor)));
    ASSERT_NE(gPrevious, nullptr);
    EXPECT_EQ(SendMessageA(w.hwnd, WM_USER + 7, 0, 0), 77);
    EXPECT_FALSE(w.Got(WM_USER + 7));
    SendMessageA(w.hwnd, WM_USER + 8, 0, 0);
    EXPECT_TRUE(w.Got(WM_USER + 8));
    vxtest::Click(w.hwnd, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_LBUTTONUP); }));
    // The click sent more messages through the interceptor, yet the count still stands at the
    // single WM_USER + 7.
    EXPECT_EQ(gIntercepted, 1);
    // Put back so that the messages of the window's destruction go straight to Proc again.
    SetWindowLongPtrA(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPrevious));
}

TEST(Windows, GeometryMessagesAndStates) {
    TestWindow w(WS_POPUP, 10, 20, 100, 80);
    EXPECT_FALSE(IsWindowVisible(w.hwnd));
    ShowWindow(w.hwnd, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(w.hwnd));
    EXPECT_TRUE(w.Got(WM_SHOWWINDOW));
    // Drops the messages of creation and showing, so the counts of one WM_SIZE and one WM_MOVE
    // belong to MoveWindow alone.
    w.log.clear();
    MoveWindow(w.hwnd, 30, 40, 120, 90, TRUE);
    auto sizes = w.Take(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 120);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 90);
    auto moves = w.Take(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 30);
    ShowWindow(w.hwnd, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w.hwnd));
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT r;
    GetWindowRect(w.hwnd, &r);
    EXPECT_EQ(r.right - r.left, work.right - work.left);
    EXPECT_EQ(w.Take(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    // Restoring must return to the rectangle set by MoveWindow before the maximize, not to the one
    // given at creation.
    ShowWindow(w.hwnd, SW_RESTORE);
    GetWindowRect(w.hwnd, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 120);
    EnableWindow(w.hwnd, FALSE);
    vxtest::Click(w.hwnd, 5, 5);
    // No message is expected from a disabled window, so the queue is emptied instead of waiting
    // for a condition.
    vxtest::Drain(w.hwnd);
    EXPECT_FALSE(w.Got(WM_LBUTTONDOWN));
}

TEST(Windows, CaptureRoutesThePointerAndReleaseTellsTheWindow) {
    TestWindow a(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    TestWindow b(WS_POPUP | WS_VISIBLE, 100, 0, 50, 50);
    SetCapture(a.hwnd);
    EXPECT_EQ(GetCapture(), a.hwnd);
    vxtest::MouseMove(b.hwnd, 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return a.Got(WM_MOUSEMOVE); }));
    // The pointer is at screen x 100 + 10 = 110. Measured from the capturing window at 0 that is
    // 110, well outside its width of 50, and the value is not clipped.
    EXPECT_EQ(GET_X_LPARAM(a.Take(WM_MOUSEMOVE).back().lParam), 110);
    EXPECT_FALSE(b.Got(WM_MOUSEMOVE));
    ReleaseCapture();
    EXPECT_TRUE(a.Got(WM_CAPTURECHANGED));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Windows, WorkerThreadWindowsHaveNoWidgetButWork) {
    HWND made = nullptr;
    bool painted = true;
    std::thread worker([&] {
        // The window lives inside the worker's function, so its destructor runs on the thread that
        // created it, as DestroyWindow requires.
        TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        made = w.hwnd;
        HDC dc = GetDC(w.hwnd);
        painted = dc != nullptr && SetPixel(dc, 0, 0, RGB(1, 2, 3)) != CLR_INVALID;
        ReleaseDC(w.hwnd, dc);
        InvalidateRect(w.hwnd, nullptr, TRUE);
        UpdateWindow(w.hwnd);
    });
    // The join comes before made and painted are read, so the plain variables need no lock. By
    // then the window has also been destroyed.
    worker.join();
    EXPECT_NE(made, nullptr);
    EXPECT_TRUE(painted);
    EXPECT_FALSE(vxtest::GrabWindow(made).Valid());
}

TEST(Windows, FrameRedrawSendsNcPaintAndPrintPaintsIntoAnyDc) {
    TestWindow w(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 40, 30);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > 0; }));
    w.log.clear();
    // RDW_FRAME takes effect just together with RDW_INVALIDATE, and RDW_UPDATENOW sends the
    // messages before the call returns, so the log can be checked without pumping.
    RedrawWindow(w.hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(w.Got(WM_NCPAINT));
    // WM_PRINT with PRF_CLIENT asks the window to paint its client area into the given DC.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 40, 30);
    HGDIOBJ old = SelectObject(mem, bmp);
    w.log.clear();
    SendMessageA(w.hwnd, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_TRUE(w.Got(WM_PRINTCLIENT));
    EXPECT_TRUE(w.Got(WM_ERASEBKGND));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST(Screen, MetricsWorkAreaMonitorsKeysAndClipboard) {
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_GT(cx, 0);
    EXPECT_GT(cy, 0);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_LE(work.right - work.left, cx);
    HMONITOR m = MonitorFromPoint(POINT{cx / 2, cy / 2}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(m, nullptr);
    // The same point far off any screen gives null or the primary monitor depending on the flag
    // alone.
    EXPECT_EQ(MonitorFromPoint(POINT{-50000, -50000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-50000, -50000}, MONITOR_DEFAULTTOPRIMARY), m);
    MONITORINFO info{sizeof info, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoA(m, &info));
    EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, cx);
    EXPECT_TRUE(info.dwFlags & MONITORINFOF_PRIMARY);
    EXPECT_EQ(memcmp(&info.rcWork, &work, sizeof work), 0);

    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    SetFocus(w.hwnd);
    vxtest::KeyDown(w.hwnd, VK_SHIFT, "", MK_SHIFT);
    // GetAsyncKeyState follows the key as soon as it is injected, while GetKeyState changes once
    // the message has been taken from the queue. That is why a wait stands between the two checks,
    // here and for the release.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_KEYDOWN); }));
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    vxtest::KeyUp(w.hwnd, VK_SHIFT);
    EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Got(WM_KEYUP); }));
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_NE(LoadCursorA(nullptr, IDC_SIZEWE), nullptr);
    SetCursor(LoadCursorA(nullptr, IDC_HAND));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));

    std::string text = "合约 IF2406";
    ASSERT_TRUE(OpenClipboard(w.hwnd));
    EXPECT_FALSE(OpenClipboard(w.hwnd));  // one opener at a time
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(CF_TEXT, text.data()), nullptr);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* back = static_cast<const char*>(GetClipboardData(CF_TEXT));
    ASSERT_NE(back, nullptr);
    // The text is compared before CloseClipboard because the pointer belongs to the clipboard and
    // is not to be used after closing.
    EXPECT_STREQ(back, text.c_str());
    CloseClipboard();
}

TEST(Windows, ScrollBarsKeepTheirPositionWithinThePage) {
    TestWindow w(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 50, 50);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // The highest position is nMax - nPage + 1 = 99 - 10 + 1 = 90, so the requested 95 becomes 90.
    // SetScrollInfo returns the position after this limit.
    EXPECT_EQ(SetScrollInfo(w.hwnd, SB_VERT, &si, TRUE), 90);
    SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w.hwnd, SB_VERT, &back));
    EXPECT_EQ(back.nMax, 99);
    EXPECT_EQ(back.nPage, 10u);
    EXPECT_EQ(back.nPos, 90);
    // SetScrollPos returns the previous position, 90, while -5 is raised to the minimum of 0.
    EXPECT_EQ(SetScrollPos(w.hwnd, SB_VERT, -5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), 0);
}

TEST(Input, SynthesizedKeyGoesToTheFocusWindow) {
    TestWindow a(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    TestWindow b(WS_POPUP | WS_VISIBLE, 30, 0, 20, 20);
    SetFocus(b.hwnd);
    keybd_event(VK_UP, 0, KEYEVENTF_EXTENDEDKEY, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return b.Got(WM_KEYDOWN); }));
    auto down = b.Take(WM_KEYDOWN)[0];
    EXPECT_EQ(down.wParam, static_cast<WPARAM>(VK_UP));
    // Bit 24 marks an extended key, which tells the arrow key from the one on the numeric pad.
    EXPECT_TRUE(down.lParam & (1 << 24));
    EXPECT_FALSE(a.Got(WM_KEYDOWN));
    // Releases the key again, since its state is not tied to this window and would otherwise
    // remain down for later tests.
    keybd_event(VK_UP, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

TEST(Windows, APostedPaintPaintsOnceAndInvalidationsCoalesce) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > 0; }));
    vxtest::Drain(w.hwnd);
    int before = w.paints;
    InvalidateRect(w.hwnd, nullptr, FALSE);
    PostMessageA(w.hwnd, WM_PAINT, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > before; }));
    vxtest::PumpFor(50);
    EXPECT_EQ(w.paints - before, 1);  // the posted paint took the pending update with it
    before = w.paints;
    // The three rectangles do not touch, spanning x 0 to 4, 10 to 14 and 20 to 24. They still
    // gather in one update region and cost one paint.
    for (int i = 0; i < 3; ++i) {
        RECT r{i * 10, 0, i * 10 + 5, 5};
        InvalidateRect(w.hwnd, &r, FALSE);
    }
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > before; }));
    vxtest::PumpFor(50);
    EXPECT_EQ(w.paints - before, 1);
}

// A window invalidated over and over while the queue turns (a quote feed changing a row every few milliseconds)
// paints at most once a frame, and the last change still reaches it.
TEST(Paint, AWindowInvalidatedEveryTurnPaintsOnceAFrameAndKeepsTheLastChange) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > 0; }));
    const int before = w.paints;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kTurns = 200;
    for (int i = 0; i < kTurns; ++i) {
        // The rows cycle through the tops 0, 10, 20 and 30, so four turns cover the window's full
        // height of 40.
        RECT row{0, i % 4 * 10, 60, i % 4 * 10 + 10};
        InvalidateRect(w.hwnd, &row, FALSE);
        VxProcessEvents();
    }
    // The bound grows with the measured time: 200 turns in 660 ms would allow 660 / 33 + 2 = 22
    // paints, far fewer than the invalidations.
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A frame is 33 ms; a slow machine only widens the bound.
    EXPECT_LE(w.paints - before, int(elapsedMs / 33) + 2) << kTurns << " turns in " << elapsedMs << " ms";
    w.paintColor = RGB(200, 20, 20);
    RECT last{0, 30, 60, 40};
    // Comes right after the flood, when a paint may have just happened. The delay between frames
    // may hold this change back but must not drop it.
    InvalidateRect(w.hwnd, &last, FALSE);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return vxtest::GrabWindow(w.hwnd).At(5, 35) == RGB(200, 20, 20); }));
}

// A window DC taken outside a paint hands the screen only what its drawing changed: nothing for a DC taken to
// measure text, the filled rectangle, and of a whole picture copied back onto the window only the pixels that differ.
TEST(Paint, AWindowDcShowsOnlyWhatItsDrawingChanged) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > 0 && VxShownPixelCount(w.hwnd) > 0; }));
    auto fill = [&](RECT r, COLORREF c) {
        HDC dc = GetDC(w.hwnd);
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(w.hwnd, dc);
    };
    // The pixel count is cumulative, so the result is the growth since before. The caller has to
    // read before ahead of the showing it wants to measure.
    auto shownAfter = [&](uint64_t before) {
        EXPECT_TRUE(vxtest::PumpUntil([&] { return VxShownPixelCount(w.hwnd) > before; }));
        return VxShownPixelCount(w.hwnd) - before;
    };
    // A one-pixel change is pushed through first so that nothing from the initial paint is left to
    // be counted later. The count is read before pumping because the drawing is shown when events
    // run.
    fill(RECT{0, 0, 1, 1}, RGB(1, 2, 3));
    uint64_t before = VxShownPixelCount(w.hwnd);
    shownAfter(before);

    before = VxShownPixelCount(w.hwnd);
    HDC measure = GetDC(w.hwnd);
    SIZE size{};
    GetTextExtentPoint32A(measure, "3001.25", 7, &size);
    ReleaseDC(w.hwnd, measure);
    fill(RECT{3, 4, 13, 9}, RGB(200, 20, 20));
    // The filled rectangle is 10 x 5 = 50 pixels. If the DC used for measuring had counted as
    // drawing on the whole window, up to 60 x 40 = 2400 would show up here.
    EXPECT_EQ(shownAfter(before), 50u);

    HDC window = GetDC(w.hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP picture = CreateCompatibleBitmap(window, 60, 40);
    HGDIOBJ old = SelectObject(memory, picture);
    // The picture starts as an exact copy of the window, so after the patch is filled it differs
    // in just 4 x 3 = 12 pixels.
    BitBlt(memory, 0, 0, 60, 40, window, 0, 0, SRCCOPY);
    RECT patch{40, 30, 44, 33};
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(memory, &patch, green);
    DeleteObject(green);
    before = VxShownPixelCount(w.hwnd);
    // Writes the whole 2400 pixels back, yet just the 12 that differ may count as shown.
    BitBlt(window, 0, 0, 60, 40, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(w.hwnd, window);
    EXPECT_EQ(shownAfter(before), 12u);
    const auto shown = vxtest::GrabWindow(w.hwnd);
    EXPECT_EQ(shown.At(41, 31), RGB(0, 160, 0));
    // The red rectangle from the earlier fill was part of the copied picture, so it has to survive
    // the copy back.
    EXPECT_EQ(shown.At(5, 5), RGB(200, 20, 20));
    EXPECT_EQ(shown.At(30, 20), RGB(0, 128, 255));
}
