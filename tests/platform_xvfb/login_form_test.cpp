// A form built from its component table shows in a real window: the login window's table, on the display
// server, grabbed from the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/formbuilder.h"
#include "vcl/imagelist.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/panel.h"
#include "vcl/screen_grab.h"
#include "vcl/timer.h"

namespace {

// A form is filled from a table of component rows, shown, and compared with that table twice: by
// window rectangles and by the pixels on the screen. TLoginWindow's constructor runs
// BuildComponents to create the components and set its pointer fields, then adjusts properties,
// paints a one-colour background and calls DoCreate. The test finds components by name, checks
// their places relative to the form's corner, and ends with a key press that must reach the
// default button. This colour, blue 0x8A, green 0x66 and red 0x26, is both painted and looked for,
// so the two sides cannot drift apart.
constexpr TColor kBackground = 0x8A6626;

// The login window's components, with the framework's base classes standing in for the control pack's.
class TLoginWindow : public TForm {
  public:
    // These pointers have no value until BuildComponents has run; nothing may use them earlier in
    // the constructor. The components are owned by the form, so there is no destructor to free
    // them.
    TImage* Image2;
    TLabel* Label6;
    TEdit* Edit1;
    TEdit* Edit2;
    TCheckBox* CheckBox1;
    TLabel* Label1;
    TCheckBox* CheckBox4;
    TLabel* Label2;
    TListBox* ListBox1;
    TButton* XPButton1;
    TButton* XPButton2;
    TButton* XPButton3;
    TButton* XPButton4;
    TButton* XPButton5;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TLabel* LabelTest;
    TLabel* LabelOption;
    TLabel* LabelOffline;
    TLabel* LabelQuit;
    TPanel* Panel2;
    TImage* Image1;
    TTimer* Timer1;
    TTimer* Timer2;
    TTimer* Timer3;
    TImageList* ImageList1;
    TImageList* ImageList2;
    // Raised only by XPButton1's handler, so it tells which button took the Enter key.
    int clicks = 0;

    // The order matters: the form's size and font come first, then the table, then the settings
    // that need the components to exist.
    explicit TLoginWindow(TComponent* owner) : TForm(owner) {
        BorderStyle = bsNone;
        Caption = "连接至服务器";
        ClientWidth = 730;
        ClientHeight = 410;
        Color = clWhite;
        Font->Name = "宋体";
        Font->Height = -12;
        // clang-format off
        BuildComponents(this, {
            {Image2, "Image2", 0, 0, 730, 410},
            {Label6, "Label6", 185, 368, 500, 12},
            {Edit1, "Edit1", 483, 110, 167, 26},
            {Edit2, "Edit2", 483, 148, 167, 26},
            {CheckBox1, "CheckBox1", 490, 192, 14, 14},
            {Label1, "Label1", 518, 193, -1, -1, "记住登录名和密码"},
            {CheckBox4, "CheckBox4", 490, 223, 14, 14},
            {Label2, "Label2", 518, 225, -1, -1, "更新证券市场代码"},
            {ListBox1, "ListBox1", 130, 87, 219, 84},
            ComponentRow{XPButton1, "XPButton1", 483, 280, 166, 44}.Click([this](TObject*) { ++clicks; }),
            {XPButton2, "XPButton2", 580, 0, 65, 19},
            {XPButton3, "XPButton3", 514, 0, 65, 19},
            {XPButton4, "XPButton4", 649, 0, 31, 19},
            {XPButton5, "XPButton5", 681, 0, 43, 19},
            ComponentRow{Button1, "Button1", 0, 0, 75, 25, "联    机"}.Hidden(),
            ComponentRow{Button2, "Button2", 0, 0, 75, 25, "退    出"}.Hidden(),
            ComponentRow{Button3, "Button3", 0, 0, 75, 25, "脱机浏览"}.Hidden(),
            ComponentRow{Button4, "Button4", 0, 0, 75, 25, "配    置"}.Hidden(),
            ComponentRow{Button5, "Button5", 0, 0, 75, 25, "测    速"}.Hidden(),
            ComponentRow{LabelTest, "LabelTest", 0, 0, -1, -1, "测速"}.Hidden(),
            ComponentRow{LabelOption, "LabelOption", 0, 0, -1, -1, "换台"}.Hidden(),
            ComponentRow{LabelOffline, "LabelOffline", 0, 0, -1, -1, "脱机浏览"}.Hidden(),
            ComponentRow{LabelQuit, "LabelQuit", 0, 0, -1, -1, "退    出"}.Hidden(),
            ComponentRow{Panel2, "Panel2", 37, 60, 656, 3}.Hidden(),
            {Image1, "Image1", 0, 0, 656, 3, nullptr, "Panel2"},
            {Timer1, "Timer1"},
            {Timer2, "Timer2"},
            {Timer3, "Timer3"},
            {ImageList1, "ImageList1"},
            {ImageList2, "ImageList2"},
        });
        // clang-format on
        Position = poScreenCenter;
        Label6->Transparent = true;
        Label6->Font->Color = clWhite;
        Edit1->MaxLength = 15;
        Edit2->MaxLength = 11;
        Edit2->PasswordChar = '*';
        // No draw handler is set, and the pixel checks read the list below its row, where only the
        // list's own colour counts.
        ListBox1->Style = lbOwnerDrawFixed;
        // With one item the row takes the top 16 of the list's 84 pixels, which leaves the rest as
        // plain background for the colour check.
        ListBox1->ItemHeight = 16;
        ListBox1->Color = static_cast<TColor>(0xD1FCFF);
        ListBox1->Items->Add("电信主站");
        // Two buttons are marked as default, this hidden one and the visible XPButton1. The Enter
        // check at the end of the test relies on the visible one being chosen.
        Button1->Default = true;
        XPButton1->Default = true;
        Button2->Cancel = true;
        Button2->ModalResult = 2;
        Timer1->Interval = 5000;
        // Timer1 and Timer3 are switched off, so their intervals are only stored.
        Timer1->Enabled = false;
        Timer3->Interval = 250;
        Timer3->Enabled = false;
        ImageList1->Width = 166;
        ImageList1->Height = 44;
        // The background picture: one colour, as a stand-in for the skin bitmap.
        TBitmap* picture = Image2->Picture->Bitmap;
        // The bitmap needs its size before anything is drawn, as there are no pixels to fill until
        // then. It matches Image2's 730 by 410, so the colour reaches the far corner sampled at
        // (700, 400).
        picture->SetSize(730, 410);
        picture->Canvas->Brush->Color = kBackground;
        picture->Canvas->FillRect(TRect(0, 0, 730, 410));
        // Comes last, so that whatever it sets off finds every component built and configured.
        DoCreate();
    }
};

// Bounds are left, top, right and bottom from the form's corner, whereas the table gives left,
// top, width and height. Edit1's row 483, 110, 167, 26 becomes 483, 110, 650, 136.
struct Placement {
    const char* name;
    TRect bounds;
};

}  // namespace

TEST(LoginWindowOnScreen, ShowsEveryComponentWhereTheTablePutsIt) {
    auto* form = new TLoginWindow(nullptr);
    form->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle); }));
    RECT wr{};
    // The form is centred on the screen, so its corner is not known beforehand. Everything below
    // is measured from this rectangle, which is read after the form is visible.
    GetWindowRect(form->Handle, &wr);
    // Without a border the window is exactly as large as the client area asked for.
    EXPECT_EQ(wr.right - wr.left, 730);
    EXPECT_EQ(wr.bottom - wr.top, 410);
    EXPECT_EQ(form->ClientWidth, 730);

    // Every component sits where its row puts it: windows by their window rectangles, graphic controls by bounds.
    for (auto p : std::vector<Placement>{{"Image2", TRect(0, 0, 730, 410)},
                                         {"Label6", TRect(185, 368, 685, 380)},
                                         {"Edit1", TRect(483, 110, 650, 136)},
                                         {"Edit2", TRect(483, 148, 650, 174)},
                                         {"CheckBox1", TRect(490, 192, 504, 206)},
                                         {"CheckBox4", TRect(490, 223, 504, 237)},
                                         {"ListBox1", TRect(130, 87, 349, 171)},
                                         {"XPButton1", TRect(483, 280, 649, 324)},
                                         {"XPButton2", TRect(580, 0, 645, 19)},
                                         {"XPButton3", TRect(514, 0, 579, 19)},
                                         {"XPButton4", TRect(649, 0, 680, 19)},
                                         {"XPButton5", TRect(681, 0, 724, 19)}}) {
        // Null both when no component has the name and when the one found is not a control. The
        // assertion stops the test there, since the pointer is used on the next line.
        auto* c = dynamic_cast<TControl*>(form->FindComponent(p.name));
        ASSERT_NE(c, nullptr) << p.name;
        TRect r = c->BoundsRect;
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            RECT screen{};
            GetWindowRect(w->Handle, &screen);
            // Screen coordinates less the form's corner give the place within the form, so this
            // tests the real window and not just the stored bounds. Graphic controls have no
            // window and keep BoundsRect.
            r = TRect(screen.left - wr.left, screen.top - wr.top, screen.right - wr.left, screen.bottom - wr.top);
            EXPECT_TRUE(IsWindowVisible(w->Handle)) << p.name;
        }
        EXPECT_EQ(r.left, p.bounds.left) << p.name;
        EXPECT_EQ(r.top, p.bounds.top) << p.name;
        EXPECT_EQ(r.right, p.bounds.right) << p.name;
        EXPECT_EQ(r.bottom, p.bounds.bottom) << p.name;
    }
    EXPECT_EQ(form->Label1->Left, 518);
    EXPECT_EQ(form->Label1->Top, 193);
    // The row gives -1 for width and height, so the label takes its size from its text; only a
    // positive width is asked for because the exact one depends on the font.
    EXPECT_GT(form->Label1->Width, 0);
    EXPECT_FALSE(form->Button1->Visible);
    EXPECT_FALSE(form->Panel2->Visible);
    // The last entry of Image1's row names its parent, which puts it on the panel instead of the
    // form.
    EXPECT_EQ(form->Image1->Parent, form->Panel2);
    // One for each row of the table, hidden controls, timers and image lists included. Image1
    // counts too, because ownership stays with the form although its parent is Panel2.
    EXPECT_EQ(form->ComponentCount, 30);

    // The screen shows it: the background picture, the list's colour, the edits' white field.
    std::vector<COLORREF> shot;
    // Rows follow one another, 730 pixels each, so (20, 200) is entry 200 * 730 + 20 = 146020. The
    // shot must be filled before this is called.
    auto pixel = [&](int x, int y) { return shot[static_cast<size_t>(y) * 730 + x]; };
    // The grab is tested first, so no pixel is read from a shot that failed. Two points are
    // awaited because the picture and the list may reach the screen at different times.
    bool shown = vxtest::PumpUntil([&] {
        return VclGrabScreen(wr.left, wr.top, 730, 410, shot) && pixel(20, 200) == ColorToRGB(kBackground) &&
               pixel(340, 160) == 0xD1FCFFu;
    });
    // Guards the reads below: if no grab ever succeeded, the test stops here instead of indexing
    // an empty shot.
    ASSERT_EQ(shot.size(), 730u * 410u);
    EXPECT_TRUE(shown) << std::hex << pixel(20, 200) << " " << pixel(340, 160);
    EXPECT_EQ(pixel(20, 200), ColorToRGB(kBackground));
    EXPECT_EQ(pixel(700, 400), ColorToRGB(kBackground));
    EXPECT_EQ(pixel(340, 160), 0xD1FCFFu);                // inside ListBox1, below its one row
    EXPECT_EQ(pixel(640, 130), 0xFFFFFFu);                // inside Edit1
    EXPECT_NE(pixel(560, 300), ColorToRGB(kBackground));  // XPButton1 covers the picture

    // Enter in the password edit clicks the visible default button; the hidden one cannot take it.
    form->Edit2->SetFocus();
    // The key goes to the edit, not to a button, so a click can only come from the form passing
    // Enter on to its default button.
    vxtest::PressKey(form->Edit2->Handle, VK_RETURN, "\r");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return form->clicks == 1; }));
    delete form;
}
