// TXPCheckBox: the drawn box and mark pixel by pixel, where the box sits, the disabled and grayed looks, the
// caption and focus rules of narrow boxes, the faces a user sees, and skinned faces.
#include "controls/xp_check_box.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pack_fixtures.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"

using packtest::MemorySurface;
using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

// COLORREF keeps blue in its high byte and red in its low one, so this is 0xD8E9EC as a plain
// number, and a table entry such as 0x80511C means RGB(0x1C, 0x51, 0x80). New entries have to be
// written in that order.
constexpr COLORREF P = RGB(0xEC, 0xE9, 0xD8);

// One row of the table: face, checked and height go into the drawing call, and colour is what the
// surface must hold at (x, y) afterwards. The coordinates are the surface's, not the box's, so a
// pixel's y changes with the height.
struct BoxPixel {
    XPCheckFace face;
    bool checked;
    int height;
    int x, y;
    COLORREF colour;
};

}  // namespace

// The box is 13 pixels square and its top is (height - 13) >> 1: 17 gives 2, 14 gives 0 and 12
// gives -1. Dividing by 2 would give 0 for height 12, put the frame on row 0 and fail the row at
// (2, 0).
TEST(XPCheckBoxFaces, BoxesAndMarkFollowTheTables) {
    using F = XPCheckFace;
    // Height 17: the box's top is 2, its left 1.
    for (const auto& c : std::vector<BoxPixel>{
             {F::Normal, false, 17, 1, 2, 0x80511C},
             {F::Normal, false, 17, 13, 14, 0x80511C},
             {F::Normal, false, 17, 2, 3, 0xD7DCDC},
             {F::Normal, false, 17, 7, 8, 0xEFF1F1},
             {F::Normal, false, 17, 12, 13, 0xFFFFFF},
             {F::Pressed, false, 17, 2, 3, 0xA7B0B0},
             {F::Pressed, false, 17, 12, 13, 0xDFEFF1},
             {F::Hot, false, 17, 2, 3, 0xCFF0FF},
             {F::Hot, false, 17, 12, 13, 0x30B3F8},
             {F::Hot, false, 17, 4, 8, 0xE3E7E7},
             {F::Hot, false, 17, 10, 11, 0xE3E7E7},
             {F::Hot, false, 17, 3, 12, 0x63C8FB},
             {F::Normal, true, 17, 10, 5, 0x21A121},
             {F::Normal, true, 17, 4, 7, 0x21A121},
             {F::Hot, true, 17, 6, 9, 0x21A121},
             {F::Pressed, true, 17, 6, 11, 0x21A121},
             {F::Normal, true, 17, 5, 7, 0xE5E8E8},
             {F::Disabled, true, 17, 1, 2, 0xBBC8CA},
             {F::Disabled, true, 17, 13, 14, 0xBBC8CA},
             {F::Disabled, true, 17, 3, 4, P},
             {F::Disabled, true, 17, 10, 5, 0xBBC8CA},
             {F::Disabled, false, 17, 10, 5, P},
             // 14 pixels high: the shift drops the odd pixel, the box starts at row 0
             {F::Normal, false, 14, 1, 0, 0x80511C},
             {F::Normal, false, 14, 2, 1, 0xD7DCDC},
             // 12 pixels high: from row -1, clipped
             {F::Normal, false, 12, 2, 0, 0xD7DCDC},
             {F::Normal, false, 12, 1, 0, 0x80511C},
         }) {
        // A new surface for each row keeps one face from showing through the next. It starts out
        // in P, the colour the Disabled rows expect inside the box.
        MemorySurface m(40, 20, P);
        DrawXPCheckBox(m.dc, c.face, c.height, c.checked);
        EXPECT_EQ(m.At(c.x, c.y), c.colour) << "face " << static_cast<int>(c.face) << " checked " << c.checked
                                            << " height " << c.height << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(XPCheckBoxFaces, DisabledCheckedShowsGreyFrameParentInsideGreyMarkAndGreyCaption) {
    ShownForm f(static_cast<TColor>(P));
    auto* box = f.Add<TXPCheckBox>(10, 10, 120, 30);
    // Big bold glyphs have strokes wide enough to leave pixels in the pure text colour even where
    // edges are smoothed, and the search below needs one such pixel.
    box->Font->Height = -24;
    box->Font->Style = fsBold;
    box->Caption = "WWW";
    box->Checked = true;
    box->Enabled = false;
    f.Show();
    HWND h = box->Handle;
    // 17 >> 1 is 8, so the pixels read below are (1, 8), (10, 11) and (3, 10), the same spots of
    // the box as (1, 2), (10, 5) and (3, 4) in the table, where the top is 2.
    int top = (30 - 13) >> 1;
    EXPECT_EQ(WaitForPixel(h, 1, top, 0xBBC8CA), 0xBBC8CAu);
    EXPECT_EQ(WaitForPixel(h, 10, top + 3, 0xBBC8CA), 0xBBC8CAu);
    auto g = vxtest::GrabWindow(h);
    EXPECT_EQ(g.At(3, top + 2), P);
    // Glyph shapes depend on the font, so the colour may turn up anywhere in the caption. The scan
    // starts at column 19, past the box, whose last column is 13.
    std::set<COLORREF> caption;
    for (int y = 0; y < 30; ++y)
        for (int x = 19; x < 120; ++x) caption.insert(g.At(x, y));
    EXPECT_TRUE(caption.count(0x92A1A1)) << "the caption in the disabled colour";
}

TEST(XPCheckBoxFaces, GrayedDrawsAsUnchecked) {
    ShownForm f(static_cast<TColor>(P));
    auto* box = f.Add<TXPCheckBox>(10, 10, 80, 17);
    box->AllowGrayed = true;
    box->State = cbGrayed;
    f.Show();
    // (10, 5) is a pixel the mark covers. Its body colour here means no mark, and the checked
    // state below turns the same pixel green, which shows that the right spot was read.
    EXPECT_EQ(WaitForPixel(box->Handle, 10, 5, 0xEFF1F1), 0xEFF1F1u) << "no mark";
    box->State = cbChecked;
    EXPECT_EQ(WaitForPixel(box->Handle, 10, 5, 0x21A121), 0x21A121u);
}

TEST(XPCheckBoxInput, HoverPressAndClickShowTheirFacesAndToggle) {
    ShownForm f(static_cast<TColor>(P));
    auto* box = f.Add<TXPCheckBox>(10, 10, 80, 17);
    box->Caption = "记住密码";
    f.Show();
    HWND h = box->Handle;
    // The centre has its own colour in each unchecked face: 0xEFF1F1 normal, 0xE3E7E7 hot,
    // 0xC8D5D7 pressed. One pixel can therefore follow the whole sequence.
    EXPECT_EQ(WaitForPixel(h, 7, 8, 0xEFF1F1), 0xEFF1F1u);
    vxtest::MouseMove(h, 5, 5);
    EXPECT_EQ(WaitForPixel(h, 7, 8, 0xE3E7E7), 0xE3E7E7u) << "hot centre";
    vxtest::MouseDown(h, 5, 5);
    EXPECT_EQ(WaitForPixel(h, 7, 8, 0xC8D5D7), 0xC8D5D7u) << "pressed";
    vxtest::MouseUp(h, 5, 5);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return box->Checked; }));
    // Hovered and focused: the hot box with the mark.
    EXPECT_EQ(WaitForPixel(h, 10, 5, 0x21A121), 0x21A121u);
    EXPECT_EQ(WaitForPixel(h, 2, 3, 0xCFF0FF), 0xCFF0FFu);
}

TEST(XPCheckBoxFocus, NarrowBoxesRaiseNoFocusEventsFromPaintingButStillFromFocusMessages) {
    struct Case {
        int width;
        int enterFromPainting;
    };
    // The limit lies between 17 and 18: a paint of the pressed but unfocused box raises OnEnter
    // once at width 18 and not at all at 17.
    for (auto c : std::vector<Case>{{60, 1}, {18, 1}, {17, 0}}) {
        ShownForm f(static_cast<TColor>(P));
        auto* box = f.Add<TXPCheckBox>(10, 10, c.width, 17);
        int enters = 0;
        box->OnEnter = [&](TObject*) { ++enters; };
        f.Show();
        // The button pressed on the form and held when the pointer comes in: pressed without the focus.
        vxtest::MouseDown(f.form->Handle, 300, 200);
        vxtest::MouseMove(box->Handle, 5, 5);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return box->PressedFlag() == 1; }));
        // Forces any pending paint through before the count is read, since it is the painting that
        // raises the event here.
        UpdateWindow(box->Handle);
        vxtest::Drain(box->Handle);
        EXPECT_EQ(enters, c.enterFromPainting) << c.width;
        vxtest::MouseUp(box->Handle, 5, 5);
        vxtest::MouseLeave(box->Handle);
        // The hover and the press must be gone, and the focus still elsewhere, before the second
        // half. Otherwise SetFocus would not be a real change and a leftover paint could add to
        // the count.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return box->HoverFlag() == 0; }));
        EXPECT_FALSE(box->Focused());

        // From here on the count covers the focus messages alone, and these give one event at
        // every width, 17 included.
        enters = 0;
        box->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return box->Focused(); }));
        vxtest::Drain(box->Handle);
        EXPECT_EQ(enters, 1) << c.width;
    }
}

TEST(XPCheckBoxImages, FocusShowsTheHoverImageOfTheCheckedOrUncheckedBox) {
    ShownForm f;
    auto* box = f.Add<TXPCheckBox>(10, 10, 80, 17);
    auto* list = new TImageList(f.form);
    list->Width = 16;
    list->Height = 16;
    // Image i is a solid red of 10 * (i + 1), so a pixel names the image that was drawn: 20 is
    // index 1, 60 is index 5 and 80 is index 7.
    for (COLORREF c : {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0), RGB(60, 0, 0),
                       RGB(70, 0, 0), RGB(80, 0, 0)}) {
        TBitmap b;
        b.SetSize(16, 16);
        RECT r{0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(b.CanvasDc(), &r, brush);
        DeleteObject(brush);
        list->Add(&b, nullptr);
    }
    box->Images = list;
    box->ImageNormal = 0;
    box->ImageHover = 1;
    box->ImageDown = 2;
    box->ImageDisable = 3;
    box->ImageChecked = 4;
    box->ImageCheckedHover = 5;
    box->ImageCheckedDown = 6;
    box->ImageCheckedDisable = 7;
    f.Show();
    HWND h = box->Handle;
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(10, 0, 0)), RGB(10, 0, 0));
    // The pointer is never moved onto the box in this test, so the hover images that follow come
    // from the focus alone.
    box->SetFocus();
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(20, 0, 0)), RGB(20, 0, 0));
    box->Checked = true;
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(60, 0, 0)), RGB(60, 0, 0));
    // The box was focused and checked until now; the disabled image of the checked set has to win
    // over the hover one.
    box->Enabled = false;
    EXPECT_EQ(WaitForPixel(h, 5, 5, RGB(80, 0, 0)), RGB(80, 0, 0));
}
