// The control pack on a real display: a form of buttons in each face, check boxes in each state and a list
// longer than its height, driven by the pointer and grabbed from the screen (saved as PNG files when
// VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_list_box.h"
#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/screen_grab.h"

namespace {

// The form and the grabbed picture share this size. Pixel offsets are computed as y * kWidth + x,
// so a form of another width would shift the pixels read.
constexpr int kWidth = 460, kHeight = 280;

// The controls are created with the form as owner and parent, so deleting the form frees them and
// the pointers here need no delete of their own.
class TPackForm : public TForm {
  public:
    TXPButton* Normal;
    TXPButton* Default;
    TXPButton* Disabled;
    TXPButton* Tinted;
    TXPButton* Hover;
    TXPCheckBox* Unchecked;
    TXPCheckBox* Checked;
    TXPCheckBox* DisabledBox;
    TXPCheckBox* DisabledChecked;
    TXPCheckBox* Grayed;
    TXPListBox* List;
    TEdit* Sink;

    explicit TPackForm(TComponent* owner) : TForm(owner) {
        // Without a border or caption the client area starts at the window's corner, so a
        // control's Left and Top are also its place in the grabbed picture.
        BorderStyle = bsNone;
        SetBounds(100, 100, kWidth, kHeight);
        Color = static_cast<TColor>(0xF0F0F0);
        Font->Name = "宋体";
        Font->Height = -12;
        // The edit exists to hold the focus. The test gives it the focus before grabbing, so the
        // buttons and boxes are compared without a focus look.
        Sink = Make<TEdit>(380, 250, 60, 20, "");
        Normal = Make<TXPButton>(10, 10, 75, 22, "确定");
        Default = Make<TXPButton>(95, 10, 75, 22, "默认");
        Default->Default = true;
        Disabled = Make<TXPButton>(180, 10, 75, 22, "禁用");
        Disabled->Enabled = false;
        Tinted = Make<TXPButton>(265, 10, 75, 22, "着色");
        Tinted->FaceColor = clWhite;
        Hover = Make<TXPButton>(350, 10, 75, 22, "下单");
        Unchecked = Make<TXPCheckBox>(10, 50, 100, 17, "未选");
        Checked = Make<TXPCheckBox>(10, 72, 100, 17, "已选");
        Checked->Checked = true;
        DisabledBox = Make<TXPCheckBox>(120, 50, 100, 17, "禁用未选");
        DisabledBox->Enabled = false;
        DisabledChecked = Make<TXPCheckBox>(120, 72, 100, 17, "禁用已选");
        DisabledChecked->Checked = true;
        DisabledChecked->Enabled = false;
        Grayed = Make<TXPCheckBox>(230, 50, 100, 17, "半选");
        Grayed->AllowGrayed = true;
        Grayed->State = cbGrayed;
        List = Make<TXPListBox>(10, 110, 160, 100, "");
        for (int i = 0; i < 40; ++i) List->Items->Add(AnsiString("合约 ") + AnsiString(i + 1));
    }

  private:
    // Parent is set last, so a control joins the form with its bounds and caption already in
    // place.
    template <class T>
    T* Make(int left, int top, int width, int height, const char* caption) {
        auto* c = new T(this);
        c->SetBounds(left, top, width, height);
        c->Caption = caption;
        c->Parent = this;
        return c;
    }
};

struct ScreenShot : packgrab::ScreenShot {
    explicit ScreenShot(HWND form) : packgrab::ScreenShot(form, kWidth, kHeight) {}
};

}  // namespace

TEST(ControlPackOnScreen, FacesStatesAndInputShowOnTheDisplay) {
    auto* form = new TPackForm(nullptr);
    form->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != FALSE; }));
    form->Sink->SetFocus();
    ScreenShot s(form->Handle);
    // Painting reaches the display some time after Show, so the screen is grabbed again at each
    // poll until a button face and a check mark are both there. Two different controls are probed
    // because one may be drawn before the other.
    bool shown = vxtest::PumpUntil(
        [&] { return s.Grab() && s.At(form->Normal, 2, 2) == 0xA27D55u && s.At(form->Checked, 10, 5) == 0x21A121u; });
    // The picture is saved before the assertion, so a failed wait still leaves something to look
    // at.
    s.Save("pack_form");
    ASSERT_TRUE(shown);
    EXPECT_EQ(s.At(form->Normal, 0, 0), 0xF0F0F0u) << "the form's background around the button";
    EXPECT_EQ(s.At(form->Default, 2, 2), 0x854D27u);
    EXPECT_EQ(s.At(form->Disabled, 2, 2), 0xCAD6D8u);
    EXPECT_EQ(s.At(form->Tinted, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(s.At(form->Tinted, 3, 1), 0x743C00u);
    EXPECT_EQ(s.At(form->Unchecked, 1, 2), 0x80511Cu);
    EXPECT_EQ(s.At(form->DisabledChecked, 10, 5), 0xBBC8CAu);
    EXPECT_EQ(s.At(form->DisabledBox, 1, 2), 0xBBC8CAu);
    // The colour is the green that the checked box shows at the same point (10, 5), so its absence
    // means that no check mark was drawn.
    EXPECT_NE(s.At(form->Grayed, 10, 5), 0x21A121u) << "grayed draws unchecked";

    HWND hover = form->Hover->Handle;
    vxtest::MouseMove(hover, 20, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Grab() && s.At(form->Hover, 2, 2) == 0xA19E8Du; }));
    s.Save("pack_hot");
    vxtest::MouseDown(hover, 20, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Grab() && s.At(form->Hover, 2, 2) == 0x8E6D46u; }));
    s.Save("pack_pressed");
    vxtest::MouseUp(hover, 20, 10);
    // The button must have let go of the mouse before the list is driven, as captured mouse input
    // goes to the window holding the capture.
    EXPECT_TRUE(vxtest::PumpUntil([] { return GetCapture() == nullptr; }));

    HWND list = form->List->Handle;
    vxtest::MouseMove(list, 40, 40);
    // The click gives the list the focus, which is waited for before the wheel is turned.
    vxtest::Click(list, 40, 40);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return form->List->Focused(); }));
    // A delta of -120 is one notch towards the user. It moves the list three rows, from top index
    // 0 to 3.
    vxtest::Wheel(list, 40, 40, -120);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return form->List->TopIndex == 3; }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Shows(form->List); }));
    EXPECT_EQ(s.At(form->List, 0, 0), 0xB99D7Fu);
    s.Save("pack_wheel");

    // The thumb dragged down the bar beside the rows.
    std::vector<COLORREF> wheeled = s.shot;
    // The scroll bar lies to the right of the client area, so 8 pixels past ClientWidth lands on
    // it.
    int bar = form->List->ClientWidth + 8;
    vxtest::MouseDown(list, bar, 22);
    // Capture by the list shows that the drag has begun. The move is sent after that, so it is
    // taken as part of the drag.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == list; }));
    vxtest::MouseMove(list, bar, 70);
    vxtest::MouseUp(list, bar, 70);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == nullptr && form->List->TopIndex > 10; }));
    // Compares the list's rows with the copy taken after the wheel. The ranges stay inside the 160
    // x 100 control, clear of its frame and of the bar, so a moved thumb alone does not count. For
    // y = 2, x = 2 the index is (110 + 2) * 460 + 10 + 2 = 51532.
    auto rowsChanged = [&] {
        for (int y = 2; y < 95; ++y)
            for (int x = 2; x < 100; ++x) {
                size_t i = static_cast<size_t>(form->List->Top + y) * kWidth + form->List->Left + x;
                if (s.shot[i] != wheeled[i]) return true;
            }
        return false;
    };
    // The order matters: Shows runs first, and rowsChanged then reads s.shot without grabbing
    // again itself.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Shows(form->List) && rowsChanged(); })) << form->List->TopIndex;
    EXPECT_EQ(s.At(form->List, 0, 0), 0xB99D7Fu);
    s.Save("pack_thumb");
    delete form;
}
