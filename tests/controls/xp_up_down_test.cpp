// TXPUpDown: the halves of even and odd heights, the face of each state pixel by pixel, the horizontal control
// left unpainted, and the pointer's hot and pressed halves and double click on screen.
#include "controls/xp_up_down.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0xFBCFB7 is RGB(183, 207, 251).
// Writing these as 0xRRGGBB would swap red and blue in the comparisons with At.
constexpr COLORREF kFace = 0xFBCFB7, kFrame = 0xB99D7F, kArrow = 0x85614D;
constexpr COLORREF kPressedBrush = 0xF4A58A, kPressedPen = 0xD99285, kHotBrush = 0xFDEFDD, kHotPen = 0xE4B198;

}  // namespace

// The result is 1 for the upper half, 2 for the lower and 0 for neither. Height 20 splits into
// rows 0 to 9 and 10 to 19. Height 15 gives rows 0 to 6 and 8 to 14, and its middle row 7 belongs
// to no half.
TEST(XPUpDownHalves, EvenHeightSplitsOddLeavesTheMiddleRow) {
    for (int v = 0; v < 20; ++v) EXPECT_EQ(XPUpDownHalf(v, 20), v < 10 ? 1 : 2) << v;
    for (int v = 0; v < 15; ++v) EXPECT_EQ(XPUpDownHalf(v, 15), v < 7 ? 1 : v == 7 ? 0 : 2) << v;
}

TEST(XPUpDownFace, StatesFrameAndArrowsAtTheirPixels) {
    struct Case {
        int state;
        int x, y;
        COLORREF colour;
    };
    // 16 x 20: h = 10, cx = 7, ya = 5, yb = 14.
    for (auto c : std::vector<Case>{
             {0, 5, 3, kFace},
             {0, 0, 0, kFrame},
             {0, 15, 10, kFrame},
             {0, 3, 19, kFrame},
             {0, 0, 10, kFace},  // no left edge
             {1, 5, 3, kPressedBrush},
             {1, 0, 1, kPressedPen},
             {1, 14, 9, kPressedPen},
             {1, 2, 12, kFace},
             {2, 2, 12, kPressedBrush},
             {2, 0, 10, kPressedPen},
             {2, 5, 3, kFace},
             {3, 5, 3, kHotBrush},
             {3, 0, 5, kHotPen},
             {4, 5, 16, kHotBrush},
             {4, 14, 18, kHotPen},
             // the arrows in every state: up apex, the widest row's gap, down apex
             {0, 7, 4, kArrow},
             {1, 7, 4, kArrow},
             {3, 4, 7, kArrow},
             {3, 7, 7, kHotBrush},
             {2, 7, 15, kArrow},
             {4, 10, 12, kArrow},
             {4, 7, 12, kHotBrush},
             {0, 11, 7, kFace},
         }) {
        // A fresh white surface per case keeps one state's drawing from satisfying another's
        // check. White is none of the expected colours, so a pixel left unpainted fails.
        MemorySurface m(16, 20, RGB(255, 255, 255));
        DrawXPUpDown(m.dc, 16, 20, c.state);
        EXPECT_EQ(m.At(c.x, c.y), c.colour) << "state " << c.state << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(XPUpDownFace, HorizontalPaintsNothing) {
    ShownForm f;
    auto* ud = f.Add<TXPUpDown>(10, 10, 30, 16);
    ud->Orientation = udHorizontal;
    // The surface has the control's size and a colour the painter has no use for, so a single
    // touched pixel shows. OnPaint is called directly and the form is not shown.
    MemorySurface m(30, 16, RGB(1, 2, 3));
    ud->OnPaint(m.dc);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(m.At(x, y), RGB(1, 2, 3));
}

TEST(XPUpDownInput, HotHalfUnderThePointerAndPressedHalfFollowsADrag) {
    ShownForm f;
    auto* ud = f.Add<TXPUpDown>(10, 10, 16, 20);
    ud->Max = 1000;
    f.Show();
    HWND h = ud->Handle;
    EXPECT_EQ(WaitForPixel(h, 5, 3, kFace), kFace);
    // In a height of 20 the split is at row 10, so y = 3 is in the upper half and y = 15 in the
    // lower. The probes at x = 5 miss the arrows.
    vxtest::MouseMove(h, 8, 3);
    EXPECT_EQ(WaitForPixel(h, 5, 3, kHotBrush), kHotBrush);
    vxtest::MouseMove(h, 8, 15);
    EXPECT_EQ(WaitForPixel(h, 5, 16, kHotBrush), kHotBrush);
    EXPECT_EQ(WaitForPixel(h, 5, 3, kFace), kFace);
    vxtest::MouseDown(h, 8, 3);
    EXPECT_EQ(WaitForPixel(h, 5, 3, kPressedBrush), kPressedBrush);
    // MK_LBUTTON marks the button as still held, which makes this move a drag: the pressed look
    // passes to the lower half and the upper one turns plain.
    vxtest::MouseMove(h, 8, 15, MK_LBUTTON);
    EXPECT_EQ(WaitForPixel(h, 5, 16, kPressedBrush), kPressedBrush);
    EXPECT_EQ(WaitForPixel(h, 5, 3, kFace), kFace);
    // The pointer is still over the lower half after the release, so that half goes back to hot
    // and not to plain.
    vxtest::MouseUp(h, 8, 15);
    EXPECT_EQ(WaitForPixel(h, 5, 16, kHotBrush), kHotBrush);
    vxtest::MouseLeave(h);
    EXPECT_EQ(WaitForPixel(h, 5, 16, kFace), kFace);
    EXPECT_EQ(ud->TrackingFlag(), 0);
}

TEST(XPUpDownInput, DoubleClickOnTheUpperHalfStepsTwice) {
    ShownForm f;
    auto* ud = f.Add<TXPUpDown>(10, 10, 16, 20);
    ud->Max = 1000;
    ud->Position = 10;
    f.Show();
    vxtest::DoubleClick(ud->Handle, 8, 3);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ud->Position >= 12; }));
    // The wait ends as soon as 12 is reached. Draining the queue afterwards lets a surplus step
    // arrive, which the exact comparison with 12 would then catch.
    vxtest::Drain(ud->Handle);
    EXPECT_EQ(ud->Position, 12);
}
