// Reading a window's DC as a blit source: the copy holds what the window shows, its child windows included, as a
// print or a chart copy of a form made of panels and grids expects.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/panel.h"
#include "win32/win32.h"

namespace {

// A red form holding a lime panel with a blue one inside it, and a hidden yellow panel.
struct NestedForm {
    TForm* form = new TForm(nullptr);
    TPanel* outer = new TPanel(form);
    TPanel* inner = new TPanel(outer);
    TPanel* hidden = new TPanel(form);
    NestedForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 160, 100);
        form->Color = clRed;
        for (auto [panel, parent, color, bounds] :
             {std::tuple{outer, static_cast<TWinControl*>(form), clLime, TRect(20, 10, 100, 70)},
              std::tuple{inner, static_cast<TWinControl*>(outer), clBlue, TRect(10, 10, 40, 40)},
              std::tuple{hidden, static_cast<TWinControl*>(form), clYellow, TRect(110, 10, 150, 90)}}) {
            panel->Parent = parent;
            panel->BevelOuter = bvNone;
            panel->Color = color;
            panel->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        }
        hidden->Visible = false;
        form->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] {
            auto g = vxtest::GrabWindow(form->Handle);
            return g.Valid() && g.At(5, 5) == 0x0000FFu && g.At(50, 30) == 0xFF0000u;
        }));
    }
    ~NestedForm() { delete form; }
};

std::vector<COLORREF> ReadThrough(HDC source, int w, int h) {
    HDC mem = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    EXPECT_TRUE(BitBlt(mem, 0, 0, w, h, source, 0, 0, SRCCOPY));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    return pixels;
}

}  // namespace

TEST(WindowDcRead, ABlitOutOfAFormHoldsItsVisibleChildWindows) {
    NestedForm f;
    HDC dc = GetDC(f.form->Handle);
    const auto shot = ReadThrough(dc, 160, 100);
    ReleaseDC(f.form->Handle, dc);
    auto at = [&](int x, int y) { return shot[size_t(y) * 160 + size_t(x)]; };
    EXPECT_EQ(at(5, 5), 0x0000FFu);     // the form itself
    EXPECT_EQ(at(25, 15), 0x00FF00u);   // its panel
    EXPECT_EQ(at(50, 30), 0xFF0000u);   // the panel's own panel
    EXPECT_EQ(at(130, 50), 0x0000FFu);  // a hidden panel leaves the form showing
}

TEST(WindowDcRead, ABlitOutOfAChildStartsAtTheChildsOwnCorner) {
    NestedForm f;
    HDC dc = GetDC(f.outer->Handle);
    const auto shot = ReadThrough(dc, 80, 60);
    ReleaseDC(f.outer->Handle, dc);
    EXPECT_EQ(shot[size_t(2) * 80 + 2], 0x00FF00u);
    EXPECT_EQ(shot[size_t(20) * 80 + 20], 0xFF0000u);
}
