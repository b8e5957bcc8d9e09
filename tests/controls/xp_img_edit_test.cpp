// TXPImgEdit: the picture of each state, the text over it (masked, offset, selected in the highlight colours),
// the focus bookkeeping, nothing painted without an image list, and a password kept off the clipboard.
#include "controls/xp_img_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pack_fixtures.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "win32/memoryapi.h"
#include "tests/shared/edit_typing.h"

using packtest::MemorySurface;
using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

// The edit and its pictures share this size, so a picture covers the whole edit and any other
// colour in it comes from the text or the selection.
constexpr int W = 120, H = 26;
// Normal, hover, disabled, editing.
const COLORREF kPictures[4] = {RGB(200, 220, 240), RGB(210, 230, 250), RGB(190, 190, 190), RGB(255, 250, 230)};

// Builds one solid picture for each entry of kPictures in the same order, so a pixel's colour
// tells which image index was drawn. The list belongs to the owner passed in.
TImageList* Pictures(TComponent* owner) {
    auto* list = new TImageList(owner);
    list->Width = W;
    list->Height = H;
    for (COLORREF c : kPictures) {
        TBitmap b;
        b.SetSize(W, H);
        RECT r{0, 0, W, H};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(b.CanvasDc(), &r, brush);
        DeleteObject(brush);
        list->Add(&b, nullptr);
    }
    return list;
}

struct ImgEditOnForm {
    ShownForm f;
    TXPImgEdit* edit;
    TImageList* list;
    // The four image properties follow the order of kPictures, 0 to 3. The black font lets a later
    // test check that no black is left once the edit is disabled.
    ImgEditOnForm() {
        edit = f.Add<TXPImgEdit>(10, 10, W, H);
        edit->WantReturns = false;
        edit->WordWrap = false;
        edit->BorderStyle = bsNone;
        edit->Font->Color = clBlack;
        list = Pictures(f.form);
        edit->Images = list;
        edit->ImageNormal = 0;
        edit->ImageHover = 1;
        edit->ImageDisable = 2;
        edit->ImageEditting = 3;
        f.Show();
    }
    // What OnPaint draws onto a memory DC filled with a colour no picture holds.
    MemorySurface Paint() {
        MemorySurface m(W, H, RGB(1, 2, 3));
        // Calls the painting directly, so the result is there at once and needs no message
        // pumping. Pixels that stay RGB(1, 2, 3) were not painted.
        edit->OnPaint(m.dc);
        return m;
    }
};

// Compares every pixel of the W by H area, so two texts count as the same only if they are drawn
// identically.
bool Same(const MemorySurface& a, const MemorySurface& b) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// Comparing this set with a single colour proves that nothing else was drawn, which a look at a
// few pixels could not.
std::set<COLORREF> Colours(const MemorySurface& m) {
    std::set<COLORREF> s;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s.insert(m.At(x, y));
    return s;
}

}  // namespace

TEST(XPImgEditPaint, NothingWithoutAnImageListOrAfterItIsDestroyed) {
    ImgEditOnForm t;
    t.edit->Text = "user";
    EXPECT_EQ(t.Paint().At(60, 3), kPictures[0]);
    // The list goes while the edit still has it in Images, so the edit must let go of it by
    // itself. From here on t.list points at nothing usable.
    delete t.list;
    auto m = t.Paint();
    EXPECT_EQ(Colours(m), std::set<COLORREF>{RGB(1, 2, 3)}) << "neither picture nor text";
}

TEST(XPImgEditPaint, PasswordCharMasksEveryByteOfAGbkText) {
    ImgEditOnForm t;
    t.edit->Text = "****";
    auto plain = t.Paint();
    // Each of the two characters takes two bytes in GBK, and the mask puts one asterisk for each
    // byte, so this has to match the plain four asterisks drawn above.
    t.edit->Text = "中文";
    t.edit->PasswordChar = '*';
    auto masked = t.Paint();
    EXPECT_TRUE(Same(plain, masked)) << "two Chinese characters show as four asterisks";
    // Still masked, but with three bytes. The picture must differ now, which shows that the
    // comparison can tell three asterisks from four.
    t.edit->Text = "***";
    EXPECT_FALSE(Same(plain, t.Paint()));
}

TEST(XPImgEditPaint, SelectionInTheHighlightColoursShiftedByThePrefix) {
    ImgEditOnForm t;
    t.edit->Text = "WWab";
    t.edit->HighlightBKColor = static_cast<TColor>(RGB(0, 0, 200));
    auto none = t.Paint();
    EXPECT_FALSE(Colours(none).count(RGB(0, 0, 200)));
    t.edit->SelStart = 2;
    t.edit->SelLength = 2;
    auto m = t.Paint();
    // Searches column by column from the left. The break ends the inner loop and the first < 0
    // test ends the outer one, so first is the leftmost highlighted column, or -1 if there is
    // none.
    int first = -1;
    for (int x = 0; x < W && first < 0; ++x)
        for (int y = 0; y < H; ++y)
            if (m.At(x, y) == RGB(0, 0, 200)) {
                first = x;
                break;
            }
    HDC dc = GetDC(t.edit->Handle);
    // The prefix has to be measured in the edit's own font, not the DC's default one, or its width
    // would not match the drawing. The old font goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(t.edit->Handle, WM_GETFONT, 0, 0)));
    SIZE prefix{};
    GetTextExtentPoint32A(dc, "WW", 2, &prefix);
    SelectObject(dc, old);
    ReleaseDC(t.edit->Handle, dc);
    // The text starts at column 2, and the selection after WW. If WW were 20 pixels wide, the
    // highlight would start at column 22.
    EXPECT_EQ(first, 2 + prefix.cx);
}

TEST(XPImgEditPaint, OffsetBeyondTheWidthDrawsThePictureWithoutText) {
    ImgEditOnForm t;
    t.edit->Text = "WWWW";
    // An offset of 130 in an edit 120 wide puts the whole text past the right edge, so the
    // picture's colour is the only one left.
    t.edit->ClientRectLeft = W + 10;
    auto m = t.Paint();
    EXPECT_EQ(Colours(m), std::set<COLORREF>{kPictures[0]});
}

TEST(XPImgEditStates, FocusShowsTheEditingPictureWithOneEnterDisabledWinsWithGreyText) {
    ImgEditOnForm t;
    t.edit->Text = "WWWW";
    int enters = 0;
    t.edit->OnEnter = [&](TObject*) { ++enters; };
    HWND h = t.edit->Handle;
    EXPECT_EQ(WaitForPixel(h, 100, 3, kPictures[0]), kPictures[0]);
    vxtest::MouseMove(h, 100, 3);
    EXPECT_EQ(WaitForPixel(h, 100, 3, kPictures[1]), kPictures[1]);
    t.edit->SetFocus();
    EXPECT_EQ(WaitForPixel(h, 100, 3, kPictures[3]), kPictures[3]);
    // Hovering picked the second picture before the edit had the focus; now that it is focused,
    // the same movement must not change the picture.
    vxtest::MouseMove(h, 90, 5);
    vxtest::Drain(h);
    EXPECT_EQ(WaitForPixel(h, 100, 3, kPictures[3]), kPictures[3]) << "the pointer keeps the editing picture";
    // Focusing, repainting and moving the pointer together raise the event once.
    EXPECT_EQ(enters, 1);
    // The edit was focused and under the pointer a moment ago, yet the disabled picture must win
    // over both.
    t.edit->Enabled = false;
    auto m = t.Paint();
    EXPECT_EQ(m.At(100, 3), kPictures[2]);
    EXPECT_TRUE(Colours(m).count(0x92A1A1)) << "grey text";
    // The font is still set to black, so the grey replaces it at drawing time.
    EXPECT_FALSE(Colours(m).count(RGB(0, 0, 0)));
}

TEST(XPImgEditClipboard, PasswordNeverCopiedOrCutButPlainTextIs) {
    ImgEditOnForm t;
    t.edit->SetFocus();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return t.edit->Focused(); }));
    vxtest::Drain(t.edit->Handle);
    struct Case {
        char password;
        bool reaches;
    };
    // A PasswordChar of 0 means no masking. That case shows that the same keys and messages do
    // copy and cut, so the masked case does not pass merely because nothing works.
    for (auto c : std::vector<Case>{{'*', false}, {0, true}}) {
        // A known text on the clipboard makes a refused copy visible: it must still read before.
        vxtest::SetClipboardText("before");
        t.edit->PasswordChar = c.password;
        t.edit->Text = "secret";
        t.edit->SelectAll();
        vxtest::PressKey(t.edit->Handle, 'C', "\x03", MK_CONTROL);
        vxtest::Drain(t.edit->Handle);
        EXPECT_EQ(vxtest::ClipboardText(), c.reaches ? "secret" : "before");
        // The menu's way of copying, which does not come through the keyboard and so needs a
        // refusal of its own.
        SendMessageA(t.edit->Handle, WM_COPY, 0, 0);
        EXPECT_EQ(vxtest::ClipboardText(), c.reaches ? "secret" : "before");
        // In the plain case the copy has already put secret there. Without this reset, a cut that
        // copied nothing would look right.
        vxtest::SetClipboardText("before");
        vxtest::PressKey(t.edit->Handle, 'X', "\x18", MK_CONTROL);
        vxtest::Drain(t.edit->Handle);
        EXPECT_EQ(vxtest::ClipboardText(), c.reaches ? "secret" : "before");
        // A refused cut must also leave the text in place, while the permitted one empties the
        // edit.
        EXPECT_EQ(std::string(t.edit->GetText().c_str()), c.reaches ? "" : "secret");
    }
}
