// TXPTabControl and TXPPageControl: the XP faces mixed from the parent colour, the hot and active tabs' orange
// edge, disabled captions, a control without tabs or without an active tab, and TabClicking set before
// OnChanging runs.
#include "controls/xp_tab_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/xp_page_control.h"
#include "controls/xp_tab_painter.h"
#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;

namespace {

// The expected shadow and background colours below are worked out from this parent colour, so they
// change with it.
const TColor kParent = static_cast<TColor>(RGB(212, 208, 200));
constexpr COLORREF kOrange = 0x2C8BE6, kBorder = 0xB4A791;

// Tab 0 is active and the other two are not, so one control shows both looks. HotTrack is on for
// the test that moves the pointer over a tab.
TXPTabControl* Tabs(ShownForm& f) {
    auto* tc = f.Add<TXPTabControl>(10, 10, 300, 150);
    tc->Font->Name = "宋体";
    tc->Font->Height = -12;
    for (const char* t : {"委托", "成交", "持仓"}) tc->Tabs->Add(t);
    tc->TabIndex = 0;
    tc->HotTrack = true;
    return tc;
}

// Counts exact matches and leaves out the right and bottom edges of the rectangle.
int Count(const MemorySurface& dc, RECT r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += dc.At(x, y) == colour;
    return n;
}

}  // namespace

// Each expected channel is the smaller of the two values plus num/den of the gap, rounded down.
// Falling from 212 to 145 with 17/20 gives 145 + 67 * 17 / 20 = 201; rising from 100 to 230 with
// 1/3 gives 100 + 130 / 3 = 143. Equal channels stay as they are, like 139.
TEST(XPTabPaint, MixMovesEachChannelTowardItsTarget) {
    struct Case {
        COLORREF parent, target;
        int num, den;
        COLORREF expected;
    };
    for (Case c : std::vector<Case>{{RGB(212, 208, 200), RGB(145, 155, 156), 17, 20, RGB(201, 200, 193)},
                                    {RGB(212, 208, 200), RGB(145, 155, 156), 2, 3, RGB(189, 190, 185)},
                                    {RGB(100, 139, 0), RGB(230, 139, 44), 1, 3, RGB(143, 139, 14)}})
        EXPECT_EQ(MixColour(c.parent, c.target, c.num, c.den), c.expected);
}

// Samples are placed relative to the tab rectangles, because the tab widths depend on the font;
// the frame and shadow points are tied to the 300 by 150 control.
TEST(XPTabPaint, FrameShadowTabsAndTheActiveTabsOrangeEdgeOnAParentOf212_208_200) {
    ShownForm f(kParent);
    TXPTabControl* tc = Tabs(f);
    f.Show();
    // A hovered inactive tab would get the orange edge as well and spoil the samples taken on its
    // top.
    vxtest::MouseMove(f.form->Handle, 390, 290);  // the pointer away from the tabs
    MemorySurface dc(300, 150);
    tc->OnPaint(dc.dc);
    TRect t0 = tc->TabRect(0), t1 = tc->TabRect(1), t2 = tc->TabRect(2);
    const int b0 = t0.bottom;
    struct Pixel {
        int x, y;
        COLORREF colour;
        const char* what;
    };
    // The two shadows are the 17/20 and 2/3 mixes from the test above. The active tab is drawn
    // larger than its rectangle, so its orange edge is found one pixel above the top and its side
    // two pixels left of it.
    for (Pixel p : std::vector<Pixel>{
             {t1.right + 20, 1, RGB(212, 208, 200), "strip background"},
             {0, b0 + 20, 0x9C9B91, "frame"},
             {299, b0 + 20, RGB(201, 200, 193), "outer shadow"},
             {298, b0 + 20, RGB(189, 190, 185), "inner shadow"},
             {150, 149, RGB(201, 200, 193), "outer shadow at the bottom"},
             {150, 100, 0xFFFFFF, "white page"},
             {t1.left + 1, t1.bottom - 2, 0xEBEBEB, "inactive tab"},
             {t1.left + 6, t1.top + 1, kBorder, "inactive top edge"},
             {t2.right - 2, t2.top + 1, RGB(212, 208, 200), "rounded corner"},
             {t2.right - 3, t2.top + 1, MixColour(RGB(212, 208, 200), RGB(145, 167, 180), 2, 3), "corner shade"},
             {t0.left + 1, t0.top - 1, kOrange, "the active tab's orange edge"},
             {t0.left - 2, t0.bottom - 3, 0x9C9B91, "active tab side"},
         })
        EXPECT_EQ(dc.At(p.x, p.y), p.colour) << p.what;
    EXPECT_GT(Count(dc, RECT{t1.left, t1.top, t1.right, t1.bottom}, 0x656565), 0) << "grey caption";
}

// Tab 0 stays active while tab 2 is hovered, so the orange on tab 2 can come from the pointer
// alone. Tab 1 is checked too, as just the hovered tab may change.
TEST(XPTabPaint, ThePointerOverAnInactiveTabGivesItTheOrangeEdge) {
    ShownForm f(kParent);
    TXPTabControl* tc = Tabs(f);
    f.Show();
    TRect t2 = tc->TabRect(2);
    vxtest::MouseMove(tc->Handle, t2.left + 5, t2.top + 5);
    // The control has to process the move before it is painted into the surface, or it would not
    // know about the hovered tab yet.
    vxtest::Drain(tc->Handle);
    MemorySurface dc(300, 150);
    tc->OnPaint(dc.dc);
    EXPECT_EQ(dc.At(t2.left + 6, t2.top + 1), kOrange);
    EXPECT_EQ(dc.At(t2.left + 6, t2.top + 2), 0x3CC7FFu) << "light line under it";
    EXPECT_EQ(dc.At(t2.left + 2, t2.top + 2), 0xF9B938u);
    TRect t1 = tc->TabRect(1);
    EXPECT_EQ(dc.At(t1.left + 6, t1.top + 1), kBorder) << "the other stays plain";
    // On screen, hot tracking repaints as the pointer crosses the tabs.
    EXPECT_EQ(packtest::WaitForPixel(tc->Handle, t2.left + 6, t2.top + 1, kOrange), kOrange);
}

// One control is painted three times: disabled, then without an active tab, then without tabs.
TEST(XPTabPaint, DisabledCaptionsNoTabsAndNoActiveTab) {
    ShownForm f(kParent);
    TXPTabControl* tc = Tabs(f);
    tc->Enabled = false;
    f.Show();
    vxtest::MouseMove(f.form->Handle, 390, 290);
    MemorySurface dc(300, 150);
    tc->OnPaint(dc.dc);
    TRect t0 = tc->TabRect(0), t1 = tc->TabRect(1);
    EXPECT_GT(Count(dc, RECT{t0.left, t0.top, t0.right, t0.bottom}, 0x92A1A1), 0);
    EXPECT_GT(Count(dc, RECT{t1.left, t1.top, t1.right, t1.bottom}, 0x92A1A1), 0);
    // An inactive tab normally has its caption in this grey; none of it may remain once the
    // control is disabled.
    EXPECT_EQ(Count(dc, RECT{t1.left, t1.top, t1.right, t1.bottom}, 0x656565), 0);

    tc->TabIndex = -1;
    MemorySurface none(300, 150);
    tc->OnPaint(none.dc);
    // The search covers the whole strip down to the bottom of the tabs, so an orange edge on any
    // tab would be found.
    EXPECT_EQ(Count(none, RECT{0, 0, 300, t0.bottom}, kOrange), 0) << "no active tab drawn";

    tc->Tabs->Clear();
    // Starts black, so the count of 300 * 150 = 45000 pixels proves that the whole control was
    // filled with the parent colour, page area included.
    MemorySurface empty(300, 150, 0);
    tc->OnPaint(empty.dc);
    EXPECT_EQ(Count(empty, RECT{0, 0, 300, 150}, RGB(212, 208, 200)), 300 * 150);
}

// The handler records TabClicking while the change is still pending. If it were set afterwards,
// the record would hold the initial -1 instead of 1.
TEST(XPTabClicking, APressOnATabIsKnownBeforeOnChangingAndAPressBesideTheTabsLeavesIt) {
    ShownForm f(kParent);
    TXPTabControl* tc = Tabs(f);
    std::vector<int> seenInChanging;
    tc->OnChanging = [&](TObject*, bool& allow) {
        seenInChanging.push_back(tc->TabClicking);
        allow = true;
    };
    EXPECT_EQ(tc->TabClicking, -1);
    f.Show();
    TRect t1 = tc->TabRect(1), t2 = tc->TabRect(2);
    vxtest::Click(tc->Handle, t1.left + 5, t1.top + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tc->TabIndex == 1; }));
    EXPECT_EQ(seenInChanging, std::vector<int>{1});
    // To the right of the last tab, so the press hits none.
    vxtest::Click(tc->Handle, t2.right + 30, t2.top + 5);
    // No change is expected, so the messages are drained instead of waiting for a condition.
    vxtest::Drain(tc->Handle);
    EXPECT_EQ(tc->TabClicking, 1);
    EXPECT_EQ(tc->TabIndex, 1);
}

// Shares most samples with the tab control, except that inactive tabs are white here where the tab
// control has 0xEBEBEB.
TEST(XPPageControl, WhiteInactiveTabsAndTheActivePageFollowsAClick) {
    ShownForm f(kParent);
    auto* pc = f.Add<TXPPageControl>(10, 10, 300, 150);
    for (const char* caption : {"行情", "交易"}) {
        auto* sheet = new TTabSheet(pc);
        // Assigning PageControl is what adds the sheet as a tab; the constructor argument just
        // makes the page control its owner.
        sheet->PageControl = pc;
        sheet->Caption = caption;
    }
    pc->ActivePageIndex = 0;
    f.Show();
    vxtest::MouseMove(f.form->Handle, 390, 290);
    TRect t1 = pc->TabRect(1);
    MemorySurface dc(300, 150);
    pc->OnPaint(dc.dc);
    EXPECT_EQ(dc.At(t1.left + 1, t1.bottom - 2), 0xFFFFFFu);
    EXPECT_EQ(dc.At(t1.left + 6, t1.top + 1), kBorder);
    vxtest::Click(pc->Handle, t1.left + 5, t1.top + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return pc->ActivePageIndex == 1; }));
    // Asked for again after the switch, so that the sample fits the tab as it now lies, one pixel
    // above its rectangle.
    TRect a = pc->TabRect(1);
    EXPECT_EQ(packtest::WaitForPixel(pc->Handle, a.left + 1, a.top - 1, kOrange), kOrange);
}
