// Windows that stay on top on the display server: a window raised under them (a click on it, the foreground given
// back to it) leaves them over it, with or without a window manager to keep them there.
#include <gtest/gtest.h>

#include <functional>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/screen_grab.h"
#include "win32/win32.h"

namespace {

// A borderless form filled with the colour it holds when it paints.
TForm* Filled(int x, int y, int w, int h, const TColor& color, TFormStyle style) {
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->FormStyle = style;
    form->SetBounds(x, y, w, h);
    form->OnPaint = [form, &color, w, h](TObject*) {
        form->Canvas->Brush->Color = color;
        form->Canvas->FillRect(TRect(0, 0, w, h));
    };
    return form;
}

// The display's pixel at a point of the screen.
COLORREF Shown(int x, int y) {
    std::vector<COLORREF> pixel;
    return VclGrabScreen(x, y, 1, 1, pixel) ? pixel[0] & 0xFFFFFF : CLR_INVALID;
}

TEST(StayOnTopOnDisplay, AWindowRaisedUnderAStayOnTopWindowLeavesItOnTop) {
    TColor workColor = clRed, noticeColor = clLime;
    TForm* work = Filled(1200, 600, 400, 300, workColor, fsNormal);
    work->Show();
    TForm* notice = Filled(1450, 750, 100, 100, noticeColor, fsStayOnTop);
    notice->Show();
    ASSERT_TRUE(vxtest::PumpUntil([] { return Shown(1500, 800) == 0x00FF00u && Shown(1250, 650) == 0x0000FFu; }));
    struct Raise {
        const char* how;
        TColor color;  // the work window's next colour
        std::function<void()> run;
    };
    const Raise raises[] = {
        {"click", clBlue, [&] { vxtest::Click(work->GetHandle(), 20, 20); }},
        {"foreground", clYellow, [&] { SetForegroundWindow(work->GetHandle()); }},
        {"shown again", clAqua, [&] { work->Show(); }},
    };
    for (const Raise& r : raises) {
        r.run();
        // The work window painted whole in a new colour after the raise: wherever it is over the notice, the
        // notice's place shows that colour.
        workColor = r.color;
        work->Invalidate();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return Shown(1250, 650) == COLORREF(r.color); })) << r.how;
        EXPECT_EQ(Shown(1500, 800), 0x00FF00u) << r.how;
    }
    delete notice;
    delete work;
}

}  // namespace
