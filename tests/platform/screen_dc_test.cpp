// The screen's device context (GetDC of no window, CreateDC of the display) for captures: the screen's size and
// depth, and a blit out of it that reads what the windows show where they are.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/form.h"
#include "win32/win32.h"

namespace {

// A borderless red form with a green square, at a place of the screen no other window takes.
struct MarkedForm {
    TForm* form = new TForm(nullptr);
    MarkedForm(int x, int y) {
        form->BorderStyle = bsNone;
        form->FormStyle = fsStayOnTop;
        form->SetBounds(x, y, 120, 80);
        form->OnPaint = [this](TObject*) {
            form->Canvas->Brush->Color = clRed;
            form->Canvas->FillRect(TRect(0, 0, 120, 80));
            form->Canvas->Brush->Color = clLime;
            form->Canvas->FillRect(TRect(40, 20, 60, 40));
        };
        form->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] {
            auto g = vxtest::GrabWindow(form->Handle);
            return g.Valid() && g.At(50, 30) == 0x00FF00u;
        }));
    }
    ~MarkedForm() { delete form; }
};

// Copies a rectangle of the screen into a bitmap through a memory DC, as a capture does.
std::vector<COLORREF> CaptureScreen(HDC screen, int x, int y, int w, int h) {
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    EXPECT_TRUE(BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY));
    std::vector<COLORREF> pixels;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) pixels.push_back(GetPixel(mem, col, row));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    return pixels;
}

}  // namespace

TEST(ScreenDc, HasTheScreensSizeAndDepth) {
    HDC screen = GetDC(nullptr);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    for (HDC dc : {screen, display}) {
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetSystemMetrics(SM_CYSCREEN));
        EXPECT_GE(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 24);
    }
    EXPECT_EQ(CreateDCA("WINSPOOL", "Printer", nullptr, nullptr), nullptr);
    DeleteDC(display);
    ReleaseDC(nullptr, screen);
}

TEST(ScreenDc, ABlitFromTheScreenReadsTheWindowsWhereTheyAre) {
    // Near the screen's far corner, where no other window of the suite lies.
    const int x = GetSystemMetrics(SM_CXSCREEN) - 200, y = GetSystemMetrics(SM_CYSCREEN) - 150;
    MarkedForm marked(x, y);
    struct Case {
        const char* what;
        bool display;
    };
    for (auto c : {Case{"GetDC", false}, Case{"CreateDC", true}}) {
        HDC screen = c.display ? CreateDCA("DISPLAY", nullptr, nullptr, nullptr) : GetDC(nullptr);
        auto shot = CaptureScreen(screen, x - 10, y - 10, 140, 100);
        EXPECT_EQ(shot[static_cast<size_t>(10 + 5) * 140 + 10 + 5], 0x0000FFu) << c.what;    // the form
        EXPECT_EQ(shot[static_cast<size_t>(10 + 30) * 140 + 10 + 50], 0x00FF00u) << c.what;  // its square
        EXPECT_NE(shot[static_cast<size_t>(5) * 140 + 5], 0x0000FFu) << c.what;              // beside it
        EXPECT_EQ(GetPixel(screen, x + 50, y + 30), 0x00FF00u) << c.what;
        c.display ? DeleteDC(screen) : ReleaseDC(nullptr, screen);
    }
}
