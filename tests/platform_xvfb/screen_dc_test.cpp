// The screen's device context on the display server: a blit out of GetDC of no window reads what the display
// shows, as the capture dialog takes it.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/screen_grab.h"
#include "win32/win32.h"

TEST(ScreenDcOnDisplay, ABlitFromTheScreenReadsWhatTheDisplayShows) {
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(1500, 900, 120, 80);
    form->OnPaint = [form](TObject*) {
        form->Canvas->Brush->Color = clRed;
        form->Canvas->FillRect(TRect(0, 0, 120, 80));
        form->Canvas->Brush->Color = clLime;
        form->Canvas->FillRect(TRect(40, 20, 60, 40));
    };
    form->Show();
    std::vector<COLORREF> display;
    // The pixel waited for, (50, 30), lies in the lime square, which is filled after the red, so
    // the grab kept in display holds both colours.
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] { return VclGrabScreen(1500, 900, 120, 80, display) && display[30 * 120 + 50] == 0x00FF00u; }));
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 1080);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 140, 100);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // The source starts 10 pixels left of and above the window, so window pixel (x, y) lands at (x
    // + 10, y + 10). Bitmap pixel (15, 15) is thus window (5, 5), red, and (60, 40) is window (50,
    // 30), lime.
    ASSERT_TRUE(BitBlt(mem, 0, 0, 140, 100, screen, 1490, 890, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, 15, 15), 0x0000FFu);
    EXPECT_EQ(GetPixel(mem, 60, 40), 0x00FF00u);
    // Compares a sample of every seventh pixel each way with the direct grab.
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 120; x += 7)
            EXPECT_EQ(GetPixel(mem, x + 10, y + 10), display[y * 120 + x]) << x << "," << y;
    // The bitmap has to be out of the memory DC before it is deleted, since GDI does not delete
    // one that is still selected.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    delete form;
}
