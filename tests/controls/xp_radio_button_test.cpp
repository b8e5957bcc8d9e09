// The radio buttons: the disc's outline, fills and dot pixel by pixel, the disabled look, the sibling repainted
// when another is checked, the push face a checked button keeps under the pointer, captions and owner-draw.
#include "controls/xp_radio_button.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "controls/xp_push_radio_button.h"
#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

// Written with RGB, while the expected colours below are raw COLORREF values with blue first: this
// one would read 0xD8E9EC.
constexpr COLORREF P = RGB(0xEC, 0xE9, 0xD8);

// One expected pixel: the face and control height to draw with, then the point and the colour it
// must have.
struct DiscPixel {
    XPRadioFace face;
    int height;
    int x, y;  // in the control
    COLORREF colour;
};

}  // namespace

// The disc is 13 pixels high and centred, so its top is (17 - 13) / 2 = 2 at height 17 and -1 at
// height 11. The centre of the table, (6, 6), then lands on (7, 8) or (7, 5) and must have the
// same colour in both.
TEST(XPRadioFaces, OutlineFillsAndEdgePairsFollowTheTables) {
    using F = XPRadioFace;
    // Height 17: top = 2, the table's (i, j) at (1 + i, 2 + j), the centre at (7, 8).
    for (const auto& c : std::vector<DiscPixel>{
             // the 12-gon's vertices in the plain outline colour
             {F::Normal, 17, 13, 8, 0x80511C},
             {F::Normal, 17, 7, 2, 0x80511C},
             {F::Normal, 17, 1, 8, 0x80511C},
             {F::Normal, 17, 7, 14, 0x80511C},
             {F::Hot, 17, 12, 5, 0x80511C},  // (cx + e, cy - g)
             {F::Disabled, 17, 13, 8, 0xBBC8CA},
             {F::Disabled, 17, 7, 8, P},  // no fill
             // the diagonals d = i + j
             {F::Normal, 17, 7, 8, 0xEFF1F1},    // d 12
             {F::Normal, 17, 4, 5, 0xDBE0E0},    // (3, 3): d 6
             {F::Normal, 17, 10, 11, 0xFCFDFD},  // (9, 9): d 18
             {F::Pressed, 17, 7, 8, 0xC8D5D7},
             {F::Pressed, 17, 10, 11, 0xDBEBED},  // (9, 9): d 18
             // edge pairs, both halves
             {F::Normal, 17, 6, 3, 0xC1B7A7},    // (5, 1)
             {F::Normal, 17, 2, 7, 0xC1B7A7},    // (1, 5)
             {F::Pressed, 17, 12, 8, 0xD6E2E2},  // (11, 6)
             {F::Pressed, 17, 7, 13, 0xD6E2E2},  // (6, 11)
             // hot rows
             {F::Hot, 17, 6, 3, 0x94B6BC},  // row 1 from i = 5
             {F::Hot, 17, 2, 7, 0x94B6BC},  // row 5 from i = 1
             {F::Hot, 17, 7, 8, 0xDFEFF1},
             {F::Hot, 17, 12, 9, 0x519BB9},  // row 7, i = 11
             // 11 pixels high: from top -1, clipped
             {F::Normal, 11, 7, 5, 0xEFF1F1},
         }) {
        // A fresh surface in the parent colour for every case, so an expected P means that the
        // disc left the pixel alone.
        MemorySurface m(40, 20, P);
        DrawXPRadioDisc(m.dc, c.face, c.height);
        EXPECT_EQ(m.At(c.x, c.y), c.colour)
            << "face " << static_cast<int>(c.face) << " height " << c.height << " at (" << c.x << ", " << c.y << ")";
    }
}

// The dot is 5 by 5 pixels, from (5, 6) to (9, 10). Those two points are opposite corners and must
// keep the background, while (7, 8) is its middle.
TEST(XPRadioFaces, DotFollowsItsTable) {
    struct Case {
        bool enabled;
        int x, y;
        COLORREF colour;
    };
    // Height 17: the dot's top is 6, its left 5.
    for (auto c : std::vector<Case>{{true, 7, 8, 0x35B938},
                                    {true, 6, 6, 0xA6DCA9},
                                    {true, 5, 6, P},  // corners skipped
                                    {true, 9, 10, P},
                                    {true, 8, 9, 0x109213},
                                    {false, 7, 8, 0xB5BFC0},
                                    {false, 7, 6, 0xB7C1C2}}) {
        MemorySurface m(20, 17, P);
        DrawXPRadioDot(m.dc, 17, c.enabled);
        EXPECT_EQ(m.At(c.x, c.y), c.colour) << c.enabled << " (" << c.x << ", " << c.y << ")";
    }
}

// Disabled and checked together: the outline and the dot turn grey, and the space between them
// shows the parent colour.
TEST(XPRadioButtonScreen, DisabledCheckedGreyOutlineNoFillGreyDotGreyText) {
    ShownForm f(static_cast<TColor>(P));
    auto* radio = f.Add<TXPRadioButton>(10, 10, 120, 17);
    radio->Caption = "行情主站";
    radio->Checked = true;
    radio->Enabled = false;
    f.Show();
    HWND h = radio->Handle;
    // Waiting for the outline at its rightmost point makes sure the control has been painted
    // before the window is grabbed.
    EXPECT_EQ(WaitForPixel(h, 13, 8, 0xBBC8CA), 0xBBC8CAu);
    auto g = vxtest::GrabWindow(h);
    EXPECT_EQ(g.At(7, 8), 0xB5BFC0u) << "grey dot";
    EXPECT_EQ(g.At(3, 8), P) << "no fill";
    // Where the glyph strokes fall depends on the font, so the colours right of the disc are
    // gathered and the disabled text colour just has to be among them.
    std::set<COLORREF> caption;
    for (int y = 0; y < 17; ++y)
        for (int x = 19; x < 120; ++x) caption.insert(g.At(x, y));
    EXPECT_TRUE(caption.count(0x92A1A1));
}

// The dot of the first button is seen on screen before the click. Its later absence therefore
// proves a repaint, as the changed Checked value alone would leave the old dot standing.
TEST(XPRadioButtonScreen, CheckingOneRepaintsItsSibling) {
    ShownForm f(static_cast<TColor>(P));
    auto* a = f.Add<TXPRadioButton>(10, 10, 100, 17);
    auto* b = f.Add<TXPRadioButton>(10, 40, 100, 17);
    a->Caption = "电信";
    b->Caption = "网通";
    a->Checked = true;
    f.Show();
    EXPECT_EQ(WaitForPixel(a->Handle, 7, 8, 0x35B938), 0x35B938u);
    vxtest::Click(b->Handle, 30, 8);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return b->Checked && !a->Checked; }));
    EXPECT_EQ(WaitForPixel(b->Handle, 7, 8, 0x35B938), 0x35B938u);
    // The colour of the normal face's centre, the same as in the table test: the fill is back
    // where the dot was.
    EXPECT_EQ(WaitForPixel(a->Handle, 7, 8, 0xEFF1F1), 0xEFF1F1u) << "the sibling's dot gone";
}

// Runs through the faces in order and tells them apart by pixels from the table test: (12, 9) for
// hot, then the centre for pressed and hot again.
TEST(XPRadioButtonScreen, HotAndPressedFacesFollowThePointer) {
    ShownForm f(static_cast<TColor>(P));
    auto* radio = f.Add<TXPRadioButton>(10, 10, 100, 17);
    f.Show();
    HWND h = radio->Handle;
    vxtest::MouseMove(h, 30, 8);
    EXPECT_EQ(WaitForPixel(h, 12, 9, 0x519BB9), 0x519BB9u);
    vxtest::MouseDown(h, 30, 8);
    EXPECT_EQ(WaitForPixel(h, 7, 8, 0xC8D5D7), 0xC8D5D7u);
    // The button is still held and x = 300 is far outside the 100 pixel control, so the press is
    // left without being released.
    vxtest::MouseMove(h, 300, 8, MK_LBUTTON);
    EXPECT_EQ(WaitForPixel(h, 7, 8, 0xDFEFF1), 0xDFEFF1u) << "dragged out: hot, no longer pressed";
    // Ends the press, so that no button stays down when the form goes away.
    vxtest::MouseUp(h, 300, 8);
}

// The low style bits hold the button type, and 0x0B is BS_OWNERDRAW. Losing it would hand the
// painting back to Windows.
TEST(XPRadioButtonStyle, NeverLeavesOwnerDraw) {
    ShownForm f;
    auto* radio = f.Add<TXPRadioButton>(10, 10, 100, 17);
    auto* push = f.Add<TXPPushRadioButton>(10, 40, 48, 29);
    f.Show();
    for (HWND h : {radio->Handle, push->Handle}) {
        EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & 0x1F, 0x0B);
        // BM_SETSTYLE replaces the button type. If the control let it through, the style would
        // read back as BS_RADIOBUTTON, which is 4.
        SendMessageA(h, BM_SETSTYLE, BS_RADIOBUTTON, TRUE);
        EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & 0x1F, 0x0B);
    }
}

// A checked push button looks pressed, and hovering must not change that. The unchecked one beside
// it shows that the hot face does appear when the button is not checked.
TEST(XPPushRadioButtonScreen, CheckedShowsThePressedFaceUnderThePointerToo) {
    ShownForm f(static_cast<TColor>(P));
    auto* a = f.Add<TXPPushRadioButton>(10, 10, 48, 29);
    auto* b = f.Add<TXPPushRadioButton>(70, 10, 48, 29);
    a->Caption = "买入";
    b->Caption = "卖出";
    a->Checked = true;
    f.Show();
    constexpr COLORREF kPressedTop = 0xC1CCD1, kHotTop = 0xCFF0FF;
    EXPECT_EQ(WaitForPixel(a->Handle, 20, 2, kPressedTop), kPressedTop);
    vxtest::MouseMove(a->Handle, 20, 15);
    // The pressed colour is already on screen, so the pixel check below means something only once
    // the control knows that the pointer is over it.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return a->HoverFlag() == 1; }));
    EXPECT_EQ(WaitForPixel(a->Handle, 20, 2, kPressedTop), kPressedTop) << "pressed, not hot";
    vxtest::MouseLeave(a->Handle);
    vxtest::MouseMove(b->Handle, 20, 15);
    EXPECT_EQ(WaitForPixel(b->Handle, 20, 2, kHotTop), kHotTop);
    vxtest::Click(b->Handle, 20, 15);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return b->Checked && !a->Checked; }));
    // Takes the pointer off the button, so the pressed face that follows comes from being checked.
    vxtest::MouseLeave(b->Handle);
    EXPECT_EQ(WaitForPixel(b->Handle, 20, 2, kPressedTop), kPressedTop);
    // Checks that the pressed colour is gone; the pixel need not have become white.
    EXPECT_NE(WaitForPixel(a->Handle, 20, 2, 0xFFFFFF), kPressedTop) << "the sibling back to the normal face";
}

// Two buttons: one hands its caption to OnDrawCaption and records the rectangle, the other has no
// caption and must leave its inner area without text.
TEST(XPPushRadioButtonCaption, OwnerDrawnInTheInsetRectEmptyDrawsNothing) {
    ShownForm f(static_cast<TColor>(P));
    auto* drawn = f.Add<TXPPushRadioButton>(10, 10, 29, 48);
    auto* empty = f.Add<TXPPushRadioButton>(60, 10, 48, 29);
    // Red does not occur in the face, so any caption pixel in the font colour would stand out.
    empty->Font->Color = clRed;
    RECT seen{};
    drawn->OnDrawCaption = [&](TObject* s, HDC, RECT* r) {
        EXPECT_EQ(s, drawn);
        seen = *r;
    };
    f.Show();
    // A non-zero right edge shows that the handler has run. The rectangle is the button inset by 4
    // on each side: 29 - 4 = 25 and 48 - 4 = 44.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return seen.right != 0; }));
    EXPECT_EQ(seen.left, 4);
    EXPECT_EQ(seen.top, 4);
    EXPECT_EQ(seen.right, 25);
    EXPECT_EQ(seen.bottom, 44);
    // Waits until the face has been painted; a grab taken too early would contain no red either.
    EXPECT_EQ(WaitForPixel(empty->Handle, 10, 1, 0x743C00), 0x743C00u);
    auto g = vxtest::GrabWindow(empty->Handle);
    // The same inset of 4 applied to 48 by 29: x from 4 to 43 and y from 4 to 24.
    for (int y = 4; y < 25; ++y)
        for (int x = 4; x < 44; ++x) ASSERT_NE(g.At(x, y), RGB(255, 0, 0)) << x << "," << y;
}
