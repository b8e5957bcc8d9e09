// The pack's entry controls on a real display: typing into a flat edit with a GBK character, copying it into a
// second edit and undoing, the image edit's masked text on its editing picture and the up-down's hot half,
// grabbed from the screen (saved as PNG files when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_img_edit.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_up_down.h"
#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "vcl/screen_grab.h"
#include "win32/memoryapi.h"
#include "tests/shared/edit_typing.h"

namespace {

// Used for the form's bounds, the grab and the row stride in the pixel lookup, so the three must
// stay equal.
constexpr int kWidth = 360, kHeight = 200;

using packgrab::SavePng;

// The form serves as owner and parent: it frees the control when it goes out of scope at the end
// of the test.
template <class T>
T* Make(TForm* form, int left, int top, int width, int height) {
    auto* c = new T(form);
    c->SetBounds(left, top, width, height);
    c->Parent = form;
    return c;
}

// Draining the queue after the key lets the edit handle it before the call returns, so the checks
// that follow can read Text or the clipboard without polling.
void Ctrl(HWND h, char letter) {
    vxtest::PressCtrl(h, letter);
    vxtest::Drain(h);
}

}  // namespace

TEST(EntryControlsOnScreen, TypingCopyPasteUndoMaskedImageEditAndHotUpDown) {
    TForm form(nullptr);
    form.BorderStyle = bsNone;
    form.SetBounds(100, 100, kWidth, kHeight);
    form.Color = static_cast<TColor>(0xF0F0F0);
    form.Font->Name = "宋体";
    form.Font->Height = -12;
    auto* first = Make<TXPEdit>(&form, 10, 10, 150, 21);
    auto* second = Make<TXPEdit>(&form, 10, 40, 150, 21);
    auto* price = Make<TXPPriceEdit>(&form, 10, 70, 90, 21);
    auto* spin = Make<TXPUpDown>(&form, 100, 70, 16, 21);
    spin->Max = 10000;
    auto* combo = Make<TXPComboBox>(&form, 10, 100, 150, 22);
    combo->Items->Add("上海期货交易所");
    combo->ItemIndex = 0;
    auto* tel = Make<TXPRadioButton>(&form, 180, 10, 60, 17);
    tel->Caption = "电信";
    tel->Checked = true;
    auto* cnc = Make<TXPRadioButton>(&form, 250, 10, 60, 17);
    cnc->Caption = "网通";
    auto* img = Make<TXPImgEdit>(&form, 180, 40, 167, 26);
    img->WantReturns = false;
    img->WordWrap = false;
    img->BorderStyle = bsNone;
    auto* list = new TImageList(&form);
    list->Width = 167;
    list->Height = 26;
    // The order fixes the image numbers: the colours become pictures 0 to 3, and 1, 2 and 3 are
    // assigned below. The editing picture is the last, 0xE0FFFF, which the grab later looks for.
    // Their size equals that of the image edit.
    for (COLORREF c : {COLORREF(0xF8E8D8), COLORREF(0xFFF0E0), COLORREF(0xC0C0C0), COLORREF(0xE0FFFF)}) {
        TBitmap b;
        b.SetSize(167, 26);
        RECT r{0, 0, 167, 26};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(b.CanvasDc(), &r, brush);
        DeleteObject(brush);
        list->Add(&b, nullptr);
    }
    img->Images = list;
    img->ImageHover = 1;
    img->ImageDisable = 2;
    img->ImageEditting = 3;
    img->ClientRectLeft = 25;
    img->ClientRectTop = 6;
    img->Font->Style = fsBold;
    img->PasswordChar = '*';
    // In GBK the two Chinese characters take two bytes each, so with the two digits the text is 6
    // bytes long and is masked by six asterisks.
    img->Text = "密码12";
    form.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form.Handle) != FALSE; }));

    // Typing, a GBK character among the keys.
    first->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return first->Focused(); }));
    vxtest::Drain(first->Handle);
    vxtest::PressKey(first->Handle, 'I', "I");
    vxtest::PressKey(first->Handle, 'F', "F");
    // The character has no key of its own, so the key code is 0 and the text alone is passed.
    vxtest::PressKey(first->Handle, 0, "价");
    vxtest::PressKey(first->Handle, '1', "1");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return first->Text == "IF价1"; })) << first->GetText().c_str();
    Ctrl(first->Handle, 'A');
    Ctrl(first->Handle, 'C');
    EXPECT_EQ(vxtest::ClipboardText(), "IF价1") << "GBK on the clipboard";
    vxtest::Click(second->Handle, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return second->Focused(); }));
    Ctrl(second->Handle, 'V');
    EXPECT_EQ(second->Text, "IF价1");
    Ctrl(second->Handle, 'Z');
    // One undo takes back the whole paste and leaves the edit empty. The paste is then repeated,
    // so the second edit has text when the screen is grabbed.
    EXPECT_EQ(second->Text, "");
    Ctrl(second->Handle, 'V');

    price->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return price->Focused(); }));
    vxtest::Drain(price->Handle);
    // The letter and the second point are refused while the sign, the digits and the first point
    // are kept, so "-3a.5." ends as "-3.5".
    for (char c : std::string("-3a.5.")) vxtest::PressKey(price->Handle, 0, std::string(1, c));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return price->Text == "-3.5"; })) << price->GetText().c_str();

    // The image edit takes the focus: its editing picture with the masked text.
    img->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return img->EdittingFlag() == 1; }));
    vxtest::MouseMove(spin->Handle, 8, 4);
    // State 3 is the hot upper half. The height of 21 gives halves of 10 rows around a middle one,
    // and y = 4 is in the upper half.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return spin->ButtonState() == 3; }));

    RECT wr{};
    GetWindowRect(form.Handle, &wr);
    std::vector<COLORREF> shot;
    // Turns a point inside a control into an index in the grabbed picture. It may be called after
    // a successful grab alone, since shot is empty before that.
    auto at = [&](TControl* c, int x, int y) { return shot[static_cast<size_t>(c->Top + y) * kWidth + c->Left + x]; };
    // VclGrabScreen stands first in the chain, so the lookups are skipped when the grab fails. The
    // three pixels belong to the image edit, the up-down and the first edit, so the picture is
    // kept once each of them has been drawn.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return VclGrabScreen(wr.left, wr.top, kWidth, kHeight, shot) && at(img, 5, 3) == 0xE0FFFF &&
               at(spin, 5, 4) == 0xFDEFDD && at(first, 60, 0) == 0xB99D7F;
    }));
    SavePng("entry_controls", shot, kWidth, kHeight);
    // Six asterisks in black over the picture, from x = 25 + 2.
    int dark = 0;
    // Adds 1 for each pixel that differs from the editing picture's colour. The text starts at x =
    // 25 by ClientRectLeft, and y = 6 is ClientRectTop.
    for (int y = 6; y < 26; ++y)
        for (int x = 27; x < 120; ++x) dark += at(img, x, y) != 0xE0FFFF;
    EXPECT_GT(dark, 12);
    EXPECT_EQ(at(spin, 5, 16), 0xFBCFB7u) << "the lower half stays plain";
    EXPECT_EQ(at(tel, 7, 8), 0x35B938u) << "the checked radio's dot";
    EXPECT_EQ(at(second, 1, 10), 0xFFFFFFu) << "the inner ring in the edit's colour";
}
