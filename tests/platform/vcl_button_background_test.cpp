// Buttons take their parent's background: the parent answers WM_CTLCOLORBTN for a button with a brush of its own
// colour, and follows when that colour changes; a plain push button keeps the system face inside its edge.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/form.h"
#include "win32/wingdi.h"

namespace {

COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH lb{};
    GetObjectA(brush, sizeof lb, &lb);
    return lb.lbColor;
}

}  // namespace

TEST(VclButtonBackground, ParentAnswersCtlColorBtnWithABrushOfItsColour) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(30, 30, 200, 100);
    form->Color = 0x336699;
    auto* button = new TButton(form);
    button->SetBounds(10, 10, 75, 25);
    button->Parent = form;
    auto* check = new TCheckBox(form);
    check->SetBounds(10, 50, 90, 17);
    check->Parent = form;
    form->Show();
    HDC dc = CreateCompatibleDC(nullptr);
    for (TColor colour : {static_cast<TColor>(0x336699), clWhite, clBtnFace}) {
        form->Color = colour;
        for (TWinControl* child : {static_cast<TWinControl*>(button), static_cast<TWinControl*>(check)}) {
            SetBkColor(dc, 0);
            auto brush =
                reinterpret_cast<HBRUSH>(SendMessageA(form->Handle, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(HWND(child->Handle))));
            ASSERT_NE(brush, nullptr);
            EXPECT_EQ(BrushColour(brush), ColorToRGB(colour)) << child->ClassName().c_str();
            EXPECT_EQ(GetBkColor(dc), ColorToRGB(colour));
        }
    }
    DeleteDC(dc);

    form->Color = clWhite;
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(button->Handle);
        return g.Valid() && g.At(37, 5) == ColorToRGB(clBtnFace);
    })) << "the push button's own face inside its edge";
    delete form;
}
