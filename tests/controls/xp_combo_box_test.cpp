// TXPComboBox: the drop button's colours as the pointer moves, presses and leaves, the chevron pixel by pixel,
// and the plain combo box of an older system.
#include "controls/xp_combo_box.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "controls/control_pack.h"
#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;
using packtest::WaitForPixel;

namespace {

// The button states are numbered 0 for normal, 1 for pressed and 2 for hot, both in the drawing
// call and in ButtonState().
constexpr COLORREF kNormal = 0xFBCFB7, kHot = 0xFDEFDD, kPressed = 0xF4A58A, kChevron = 0x85624D;

// Asks the control itself where its drop button is, so the tests do not depend on the system's
// button width. cbSize must be filled in first, because the message fails without it.
RECT ButtonRect(HWND h) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(SendMessageA(h, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
    return info.rcButton;
}

}  // namespace

// Only the top of the button moves, from 4 to 2; the bottom stays at 22. That makes it 17 wide and
// 20 high, and the halves 8 and 10 give the chevron's centre (48, 12).
TEST(XPComboBoxButton, ChevronAndEdgesAtTheirPixels) {
    MemorySurface m(60, 30, RGB(255, 255, 255));
    // The button (40, 4)-(57, 22) is moved up to top 2: cx = 40 + 8 = 48, cy = 2 + 10 = 12.
    DrawXPComboButton(m.dc, RECT{40, 4, 57, 22}, 24, 0x00FF00, 0);
    std::set<std::pair<int, int>> want{{-3, -2}, {3, -2}, {-4, -1}, {-3, -1}, {-2, -1}, {2, -1}, {3, -1}, {4, -1},
                                       {-3, 0},  {-2, 0}, {-1, 0},  {1, 0},   {2, 0},   {3, 0},  {-2, 1}, {-1, 1},
                                       {0, 1},   {1, 1},  {2, 1},   {-1, 2},  {0, 2},   {1, 2},  {0, 3}};
    // Every pixel of the surface is scanned and stored relative to the centre, so a stray chevron
    // pixel elsewhere fails the comparison just as a missing one does.
    std::set<std::pair<int, int>> got;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (m.At(x, y) == kChevron) got.emplace(x - 48, y - 12);
    EXPECT_EQ(got, want);
    EXPECT_EQ(m.At(40, 2), controlpack::kFlatFrameColour) << "separator from the raised top";
    EXPECT_EQ(m.At(40, 21), controlpack::kFlatFrameColour);
    EXPECT_EQ(m.At(41, 2), kNormal);
    // Columns run from 40 to 56 and rows from 2 to 21. Column 40 is the separator, which leaves 41
    // to 56 for the face.
    EXPECT_EQ(m.At(56, 21), kNormal);
    EXPECT_EQ(m.At(57, 10), RGB(255, 255, 255)) << "right end excluded";
    // The inner top and left edges in the combo's colour.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {39, 0}, {1, 1}, {39, 1}, {0, 23}, {1, 23}})
        EXPECT_EQ(m.At(x, y), 0x00FF00u) << x << "," << y;
    // The edges are two pixels thick, rows 0 and 1 and columns 0 and 1, so (2, 2) is the first
    // pixel that must stay untouched.
    EXPECT_EQ(m.At(2, 2), RGB(255, 255, 255));
    // Both states are drawn over the earlier button on the same surface, so the face has to cover
    // what was there.
    for (auto [state, colour] : std::vector<std::pair<int, COLORREF>>{{1, kPressed}, {2, kHot}}) {
        DrawXPComboButton(m.dc, RECT{40, 4, 57, 22}, 24, 0x00FF00, state);
        EXPECT_EQ(m.At(41, 3), colour) << state;
    }
}

TEST(XPComboBoxButton, HotUnderThePointerPressedWhileHeldNormalAfterReleaseOutside) {
    ShownForm f;
    auto* combo = f.Add<TXPComboBox>(20, 20, 120, 22);
    combo->Style = csDropDownList;
    combo->Items->Add("上海期货交易所");
    f.Show();
    HWND h = combo->Handle;
    RECT b = ButtonRect(h);
    int sx = b.left + 2, sy = b.top;  // a face pixel clear of the chevron
    EXPECT_EQ(WaitForPixel(h, sx, sy, kNormal), kNormal);
    vxtest::MouseMove(h, 30, 8);
    EXPECT_EQ(WaitForPixel(h, sx, sy, kHot), kHot) << "hot anywhere over the control";
    vxtest::MouseDown(h, 30, 9);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return combo->ButtonState() == 1; })) << combo->ButtonState();
    vxtest::MouseMove(h, 31, 9, MK_LBUTTON);
    EXPECT_EQ(WaitForPixel(h, sx, sy, kPressed), kPressed);
    // The press dropped the list; closed again with the pointer still captured, the release outside lands
    // on the combo box.
    combo->DroppedDown = false;
    // The control is 120 wide and the release comes at x = 500. With the capture set here, the
    // combo box is still the window that gets it.
    SetCapture(h);
    vxtest::MouseUp(h, 500, 8);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return combo->ButtonState() == 0; }));
    ReleaseCapture();
    // Requests a new paint, so that the pixel read next shows the state after the release.
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_EQ(WaitForPixel(h, sx, sy, kNormal), kNormal);
    // The button must be hot again first, or the leave message would have nothing to clear.
    vxtest::MouseMove(h, 30, 8);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return combo->ButtonState() == 2; }));
    vxtest::MouseLeave(h);
    EXPECT_EQ(WaitForPixel(h, sx, sy, kNormal), kNormal);
    EXPECT_EQ(combo->HoverFlag(), 0);
}

TEST(XPComboBoxFrame, FlatFromXpOnPlainBefore) {
    struct Case {
        int version;
        bool flat;
    };
    // The version code is shared by all combo boxes, so it is saved here and put back at the end
    // for the tests that follow.
    int saved = TXPComboBox::VersionCode();
    for (auto c : std::vector<Case>{{50001, true}, {50000, false}}) {
        // Set before the form and the combo box exist, so that the whole life of the control runs
        // under this version.
        TXPComboBox::SetVersionCode(c.version);
        ShownForm f;
        auto* combo = f.Add<TXPComboBox>(20, 20, 120, 22);
        f.Show();
        HWND h = combo->Handle;
        if (c.flat) {
            EXPECT_EQ(WaitForPixel(h, 60, 0, controlpack::kFlatFrameColour), controlpack::kFlatFrameColour);
        } else {
            // Nothing can be waited for when the point is that a colour is absent, so the messages
            // are drained and the finished window is grabbed.
            vxtest::Drain(h);
            auto g = vxtest::GrabWindow(h);
            ASSERT_TRUE(g.Valid());
            EXPECT_NE(g.At(60, 0), controlpack::kFlatFrameColour);
            std::set<COLORREF> seen(g.pixels.begin(), g.pixels.end());
            EXPECT_FALSE(seen.count(kNormal)) << "no drawn drop button";
            // The pointer over the control would give state 2 under the flat look; here the state
            // has to stay 0.
            vxtest::MouseMove(h, 30, 8);
            vxtest::Drain(h);
            EXPECT_EQ(combo->ButtonState(), 0);
        }
    }
    TXPComboBox::SetVersionCode(saved);
}
