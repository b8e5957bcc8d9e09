// Window scroll bars in the non-client area: shown while the range exceeds the page, stepping by arrows and pages
// (held ones repeat), the thumb dragged with SB_THUMBTRACK, SB_THUMBPOSITION and SB_ENDSCROLL, and ScrollWindow
// moving the pixels it can so that only the uncovered strip paints again; the scroll bar control drawn and held alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/scrollbar.h"
#include "win32/win32.h"

namespace {

// Drives scroll bars with synthetic mouse input and checks the messages, positions and pixels that
// result. ScrollWindowFixture owns a real window whose procedure logs what arrives and updates the
// scroll position, while the tests pump messages until the log or the paint count shows the
// expected step. Input is handled only while messages are pumped, so each click or move is
// followed by a wait before anything is compared. The last two tests apply the same approach to a
// TScrollBar and a TMemo on a form, reading positions from the controls instead of the log.
struct Logged {
    UINT msg;
    WPARAM wParam;
};

// A 100 x 100 window with a vertical bar over 0..99, a page of 10; it follows its scroll messages as a list would.
struct ScrollWindowFixture {
    HWND hwnd = nullptr;
    std::vector<Logged> log;
    int paints = 0;
    RECT lastPaint{};
    COLORREF paintColor = RGB(0, 0, 255);

    // The fixture's address travels in lpCreateParams and is stored at WM_NCCREATE, so any message
    // before that finds no fixture and takes the default path. Use h here rather than self->hwnd,
    // which is still null until CreateWindowExA returns.
    static LRESULT Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ScrollWindowFixture*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (msg == WM_NCCREATE) {
            self = static_cast<ScrollWindowFixture*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (!self) return DefWindowProcA(h, msg, wParam, lParam);
        switch (msg) {
            case WM_VSCROLL: {
                self->log.push_back({msg, wParam});
                int pos = GetScrollPos(h, SB_VERT);
                switch (LOWORD(wParam)) {
                    case SB_LINEDOWN:
                        SetScrollPos(h, SB_VERT, pos + 1, TRUE);
                        break;
                    case SB_PAGEDOWN:
                        SetScrollPos(h, SB_VERT, pos + 10, TRUE);
                        break;
                    // SB_THUMBTRACK has no case, so during a drag the position stays put and
                    // changes once, on release. HIWORD carries the new position and is 16 bits
                    // wide, enough for the ranges used here.
                    case SB_THUMBPOSITION:
                        SetScrollPos(h, SB_VERT, HIWORD(wParam), TRUE);
                        break;
                    default:
                        break;
                }
                return 0;
            }
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP:
            case WM_SIZE:
                self->log.push_back({msg, wParam});
                break;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                HBRUSH brush = CreateSolidBrush(self->paintColor);
                // Filling just rcPaint leaves pixels outside the update region alone, which the
                // ScrollWindow test relies on to recognise moved content.
                FillRect(dc, &ps.rcPaint, brush);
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

    explicit ScrollWindowFixture(int max = 99, int page = 10) {
        // A window class can be registered only once per process under one name, while many
        // fixtures are built, so the flag is shared by them all.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "VxScrollTest";
            RegisterClassExA(&wc);
            registered = true;
        }
        hwnd = CreateWindowExA(0, "VxScrollTest", "", WS_POPUP | WS_VISIBLE, 40, 40, 100, 100, nullptr, nullptr,
                               nullptr, this);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, max, static_cast<UINT>(page), 0, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        // Waiting for the first paint keeps it from being counted later as an effect of the test's
        // own action.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return paints > 0; }));
    }
    // DestroyWindow sends messages to Proc synchronously. The members are still alive in the
    // destructor's body, so logging into them remains valid.
    ~ScrollWindowFixture() { DestroyWindow(hwnd); }

    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (auto& l : log)
            if (l.msg == WM_VSCROLL) codes.push_back(LOWORD(l.wParam));
        return codes;
    }
    int Count(int code) const {
        int n = 0;
        for (int c : Codes()) n += c == code;
        return n;
    }
    bool Got(UINT msg) const {
        for (auto& l : log)
            if (l.msg == msg) return true;
        return false;
    }
};

// The bar stands right of the 83-pixel client: x 83..99 in window coordinates, x 83.. in client coordinates.
constexpr int kBarX = 91;

}  // namespace

TEST(ScrollBars, ShownOnlyWhileTheRangeExceedsThePage) {
    struct Case {
        int max, page;
        bool shown;
    };
    // The bar shows when max + 1 exceeds the page, with a page of 0 counting as 1. 0..9 with page
    // 10 gives 10 positions and no bar, while 0..10 gives 11 and needs one. 0..0 with page 0 is 1
    // against 1, so none. A shown bar takes 17 of the 100 pixels, leaving a client of 83.
    for (auto c : std::vector<Case>{{99, 10, true}, {9, 10, false}, {10, 10, true}, {0, 0, false}, {50, 0, true}}) {
        ScrollWindowFixture w(c.max, c.page);
        RECT client;
        GetClientRect(w.hwnd, &client);
        EXPECT_EQ(client.right, c.shown ? 83 : 100) << c.max << "/" << c.page;
        EXPECT_EQ((GetWindowLongA(w.hwnd, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.max << "/" << c.page;
        if (c.shown) {
            EXPECT_TRUE(w.Got(WM_SIZE));
        }
    }
    // Keeping a bar that is not needed: SIF_DISABLENOSCROLL.
    ScrollWindowFixture w(99, 10);
    // 0..5 is 6 positions against a page of 10, which would hide the bar without the flag.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 5, 10, 0, 0};
    SetScrollInfo(w.hwnd, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongA(w.hwnd, GWL_STYLE) & WS_VSCROLL);
}

TEST(ScrollBars, ArrowClickStepsOnceAndEndsTheScroll) {
    ScrollWindowFixture w;
    // The down arrow fills the bar's last 17 pixels, y 83..99, so 92 is near its middle.
    vxtest::Click(w.hwnd, kBarX, 92);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_ENDSCROLL) == 1; }));
    EXPECT_EQ(w.Codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), 1);
    EXPECT_FALSE(w.Got(WM_LBUTTONUP));  // the bar's button is not the client's
}

TEST(ScrollBars, HeldArrowRepeatsUntilReleased) {
    ScrollWindowFixture w;
    vxtest::MouseDown(w.hwnd, kBarX, 92);
    // One press yielding four steps can only come from repetition, as no further input is sent.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_LINEDOWN) >= 4; }));
    vxtest::MouseUp(w.hwnd, kBarX, 92);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_ENDSCROLL) == 1; }));
    // The count is taken after SB_ENDSCROLL. Pumping on for 150 ms gives a repeat timer left
    // running the chance to add steps and fail the comparison.
    int steps = w.Count(SB_LINEDOWN);
    vxtest::PumpFor(150);
    EXPECT_EQ(w.Count(SB_LINEDOWN), steps);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(ScrollBars, PageClickBelowTheThumbStepsAPage) {
    ScrollWindowFixture w;
    // At position 0 the thumb covers y 17..25, so 60 lies in the track between it and the down
    // arrow.
    vxtest::Click(w.hwnd, kBarX, 60);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_ENDSCROLL) == 1; }));
    EXPECT_EQ(w.Codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), 10);
}

TEST(ScrollBars, ThumbDragTracksThenSetsThePosition) {
    ScrollWindowFixture w;
    // Track 17..83 (66 pixels), thumb 8 pixels at the top: 58 pixels of travel for positions 0..90.
    vxtest::MouseDown(w.hwnd, kBarX, 20);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == w.hwnd; }));
    // The press at 20 holds the thumb 3 pixels below its top, and movement counts from there: 29
    // pixels of 58 give 29 * 90 / 58 = 45, and 78 is the full 58 pixels, giving 90. Waiting after
    // each move makes both positions appear in the log.
    vxtest::MouseMove(w.hwnd, kBarX, 49);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_THUMBTRACK) > 0; }));
    vxtest::MouseMove(w.hwnd, kBarX + 30, 78);  // off the bar sideways: still dragging
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_THUMBTRACK) > 1; }));
    vxtest::MouseUp(w.hwnd, kBarX + 30, 78);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.Count(SB_ENDSCROLL) == 1; }));
    std::vector<int> tracked;
    for (auto& l : w.log)
        if (l.msg == WM_VSCROLL && LOWORD(l.wParam) == SB_THUMBTRACK) tracked.push_back(HIWORD(l.wParam));
    EXPECT_EQ(tracked, (std::vector<int>{45, 90}));
    auto codes = w.Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), 90);
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(w.hwnd, SB_VERT, &si);
    EXPECT_EQ(si.nTrackPos, 90);
    EXPECT_FALSE(w.Got(WM_MOUSEMOVE));
}

TEST(ScrollBars, DrawnBesideTheClientWithArrowsTrackAndThumb) {
    ScrollWindowFixture w;
    // 90 is the highest position, 99 - 10 + 1, so the thumb sits at the track's end, y 75..83, and
    // leaves y 50 as bare track.
    SetScrollPos(w.hwnd, SB_VERT, 90, TRUE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return vxtest::GrabWindow(w.hwnd).Valid(); }));
    auto img = vxtest::GrabWindow(w.hwnd);
    EXPECT_EQ(img.At(40, 50), RGB(0, 0, 255));                   // client
    EXPECT_EQ(img.At(kBarX, 7), GetSysColor(COLOR_BTNTEXT));     // the up arrow's glyph
    EXPECT_EQ(img.At(kBarX, 50), GetSysColor(COLOR_SCROLLBAR));  // track
    EXPECT_EQ(img.At(kBarX, 78), GetSysColor(COLOR_BTNFACE));    // thumb at the bottom
    EXPECT_EQ(img.At(kBarX, 92), GetSysColor(COLOR_BTNTEXT));    // the down arrow's glyph
}

TEST(ScrollWindow, MovesThePixelsAndRepaintsOnlyTheUncoveredStrip) {
    ScrollWindowFixture w(0, 0);  // no bar: a 100 x 100 client
    HDC dc = GetDC(w.hwnd);
    for (int y = 0; y < 100; y += 10) {
        RECT band{0, y, 100, y + 10};
        // Each band's colour encodes its original y, so a pixel found later tells where it came
        // from. The bands are drawn outside WM_PAINT, so a full repaint would wipe them out.
        HBRUSH b = CreateSolidBrush(RGB(y, 255 - y, 0));
        FillRect(dc, &band, b);
        DeleteObject(b);
    }
    ReleaseDC(w.hwnd, dc);
    int paints = w.paints;
    w.paintColor = RGB(255, 0, 255);
    ScrollWindow(w.hwnd, 0, -20, nullptr, nullptr);
    RECT update;
    // The update rectangle must be read before pumping, because BeginPaint validates it and leaves
    // it empty.
    ASSERT_TRUE(GetUpdateRect(w.hwnd, &update, FALSE));
    EXPECT_EQ(update.top, 80);
    EXPECT_EQ(update.bottom, 100);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.paints > paints; }));
    EXPECT_EQ(w.lastPaint.top, 80);
    auto img = vxtest::GrabWindow(w.hwnd);
    // Row 5 now shows what was at row 25, in the band starting at 20. Likewise row 75 shows row
    // 95, from the band at 90.
    EXPECT_EQ(img.At(50, 5), RGB(20, 235, 0));   // the band that was at 20
    EXPECT_EQ(img.At(50, 75), RGB(90, 165, 0));  // the last band moved up
    EXPECT_EQ(img.At(50, 85), RGB(255, 0, 255));
}

TEST(ScrollBarControl, DrawnAsTheWindowBarsAndHeldArrowsRepeat) {
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(30, 30, 200, 200);
    auto* bar = new TScrollBar(form);
    bar->Kind = sbVertical;
    bar->SetBounds(10, 10, 17, 100);
    bar->Parent = form;
    bar->SetParams(0, 0, 99);
    bar->PageSize = 10;
    std::vector<TScrollCode> codes;
    // The handler writes to the local codes by reference, so the form, which owns the bar, is
    // deleted before codes goes out of scope.
    bar->OnScroll = [&](TObject*, TScrollCode code, int&) { codes.push_back(code); };
    form->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        auto img = vxtest::GrabWindow(bar->Handle);
        return img.Valid() && img.At(8, 50) == GetSysColor(COLOR_SCROLLBAR);  // the track
    }));
    EXPECT_EQ(vxtest::GrabWindow(bar->Handle).At(8, 7), GetSysColor(COLOR_BTNTEXT));  // the up arrow's glyph
    vxtest::MouseDown(bar->Handle, 8, 92);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return bar->Position >= 4; }));
    vxtest::MouseUp(bar->Handle, 8, 92);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !codes.empty() && codes.back() == scEndScroll; }));
    int held = bar->Position;
    vxtest::PumpFor(120);
    EXPECT_EQ(bar->Position, held);
    // The last code is scEndScroll, as awaited above, so the loop stops one short of it. Writing i
    // + 1 < size avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], scLineDown);
    delete form;
}

TEST(ScrollBars, AMemosBarFollowsItsLinesAndScrollsThem) {
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(30, 30, 300, 200);
    auto* memo = new TMemo(form);
    memo->SetBounds(10, 10, 200, 100);
    memo->ScrollBars = ssVertical;
    memo->Parent = form;
    memo->Lines->Add("一");
    form->Show();
    HWND h = memo->Handle;
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);  // one line fits
    std::string text;
    for (int i = 0; i < 30; ++i) text += "行 " + std::to_string(i) + "\r\n";
    memo->Text = text.c_str();
    // The style is read without pumping, so the bar has to appear within the assignment of Text
    // itself.
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    RECT client;
    GetClientRect(h, &client);
    // The bar lies outside the client, so its arrow is reached by going 8 pixels past the client's
    // right edge.
    vxtest::Click(h, client.right + 8, client.bottom - 5);  // the bar's down arrow
    ASSERT_TRUE(vxtest::PumpUntil([&] { return SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0) == 1; }));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 1);
    memo->SetFocus();
    memo->SelStart = static_cast<int>(text.size());  // the caret at the end shows the last lines
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
    EXPECT_GT(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0), 20);
    delete form;
}
