// TVexaTabSet: tab widths by text bytes, the arrow cells and when they show, scrolling by single and double
// clicks, the paint-time return of earlier tabs, the click event with its offset, and hot tracking.
#include "controls/vexa_tab_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;

namespace {

// One OnDrawItem call as recorded. The arrow cells arrive through the same event as the tabs, with
// "<" and ">" as their text.
struct Drawn {
    RECT rect;
    std::string text;
    bool selected, hot;
};

// Five tabs of two Chinese characters (48 pixels each) from a start margin of 5 in a 200-pixel row: 245 pixels,
// so the arrows show and three tabs fit in the 172 pixels left of them.
TVexaTabSet* TabSet(ShownForm& f, std::vector<Drawn>* drawn, bool events = true) {
    auto* ts = f.Add<TVexaTabSet>(10, 10, 200, 22);
    for (const char* t : {"上海", "大连", "郑州", "中金", "能源"}) ts->Tabs->Add(t);
    ts->StartMargin = 5;
    // Without these events the tab set falls back to the base's painting and has no arrow cells;
    // the last test relies on that.
    if (events) {
        ts->OnDrawBackGround = [](TObject*, HDC dc, RECT* r) {
            HBRUSH b = CreateSolidBrush(RGB(30, 30, 30));
            FillRect(dc, r, b);
            DeleteObject(b);
        };
        // The pointer is captured by value, so the caller's vector must outlive all painting; null
        // means that nothing is recorded.
        ts->OnDrawItem = [drawn](TObject*, HDC dc, RECT& r, AnsiString text, bool selected, bool hot) {
            if (drawn) drawn->push_back({r, text.c_str(), selected, hot});
            HBRUSH b = CreateSolidBrush(hot ? RGB(255, 128, 0) : RGB(200, 200, 200));
            // One pixel is left free on each side, so the background shows between the cells.
            RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(dc, &inner, b);
            DeleteObject(b);
        };
    }
    return ts;
}

// Paints directly into memory, without a shown form or a pumped message. ArrowsShown, FirstItem
// and the recorded cells can be read as soon as it returns.
void Paint(TVexaTabSet* ts) {
    MemorySurface dc(ts->Width, ts->Height);
    ts->OnPaint(dc.dc);
}

}  // namespace

TEST(VexaTabSetLayout, TabsAreSixPixelsPerByteAndTheArrowCellsTakeTheLast28Pixels) {
    ShownForm f;
    std::vector<Drawn> drawn;
    TVexaTabSet* ts = TabSet(f, &drawn);
    // A much larger font must leave the 48 pixels unchanged, as the width does not come from
    // measuring.
    ts->Font->Height = -30;
    EXPECT_EQ(ts->ItemWidth(0), 48) << "two Chinese characters, whatever the font";
    Paint(ts);
    ASSERT_TRUE(ts->ArrowsShown());
    ASSERT_EQ(drawn.size(), 5u);
    struct Want {
        int left, right;
        const char* text;
    };
    // From the margin of 5 the tabs end at 53, 101 and 149. A fourth would end at 197, past the
    // 172 left of the arrows, so the two cells of 14 pixels follow directly as the fourth and
    // fifth records.
    std::vector<Want> want{{5, 53, "上海"}, {53, 101, "大连"}, {101, 149, "郑州"}, {172, 186, "<"}, {186, 200, ">"}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(drawn[i].rect.left, want[i].left) << i;
        EXPECT_EQ(drawn[i].rect.right, want[i].right) << i;
        EXPECT_EQ(drawn[i].rect.bottom, 22) << i;
        EXPECT_EQ(drawn[i].text, want[i].text) << i;
    }
    RECT r{};
    EXPECT_FALSE(ts->GetItemRect(3, &r)) << "does not fit left of the arrows";
    EXPECT_TRUE(ts->GetItemRect(2, &r));
    int offset = 0;
    struct Hit {
        int x, item, offset;
    };
    // The offset is the distance to the tab's right edge: 53 - 5 = 48 and 101 - 60 = 41. The
    // answer is -1 for no item, -2 for the left arrow and -3 for the right one. x = 4 lies in the
    // start margin and 160 in the gap between the last shown tab and the arrows.
    for (Hit h : std::vector<Hit>{{4, -1, 0}, {5, 0, 48}, {60, 1, 41}, {160, -1, 0}, {172, -2, 0}, {199, -3, 0}}) {
        offset = 0;
        EXPECT_EQ(ts->ItemAtPosI(h.x, 5, &offset), h.item) << h.x;
        if (h.item >= 0) {
            EXPECT_EQ(offset, h.offset) << h.x;
        }
    }
    // The row covers y from 0 to 21, so 22 is the first position outside it.
    EXPECT_EQ(ts->ItemAtPosI(60, 22), -1) << "below the row";
}

TEST(VexaTabSetLayout, TheOverflowTestUsesTheFullWidthWhileShownTabsUseWidthLess28) {
    ShownForm f;
    std::vector<Drawn> drawn;
    TVexaTabSet* ts = TabSet(f, &drawn);
    ts->Tabs->Delete(4);
    ts->StartMargin = 10;  // 10 + 4 x 48 = 202: two pixels too many
    Paint(ts);
    EXPECT_TRUE(ts->ArrowsShown());
    RECT r{};
    // The fourth tab would run from 154 to 202, and only 172 pixels are free once the arrows take
    // their 28.
    EXPECT_FALSE(ts->GetItemRect(3, &r)) << "the last tab hides behind the arrows";
    ts->StartMargin = 8;  // 200: fits exactly
    // Cleared so that the count below covers the second paint alone.
    drawn.clear();
    Paint(ts);
    EXPECT_FALSE(ts->ArrowsShown());
    EXPECT_EQ(drawn.size(), 4u) << "no arrow cells drawn";
    // With a margin of 8 the last tab runs from 152 to 200, so the position that held the right
    // arrow now belongs to it.
    EXPECT_EQ(ts->ItemAtPosI(199, 5), 3);
}

TEST(VexaTabSetClicks, ArrowCellsScrollByWholeTabsAndATabClickRaisesTheEventWithoutSelecting) {
    ShownForm f;
    TVexaTabSet* ts = TabSet(f, nullptr);
    std::vector<std::pair<int, int>> downs;
    // Assigning this event also changes the arrows: with it a single click on them scrolls,
    // without it only a double click does.
    ts->OnLButtonDown = [&](TObject*, int index, int offset) { downs.push_back({index, offset}); };
    ts->TabIndex = 0;
    f.Show();
    ts->Repaint();
    HWND h = ts->Handle;
    struct Step {
        int x, first;
    };
    // 190 lies in the right arrow and 175 in the left. Scrolling right stops at 2, where the last
    // three tabs end at 5 + 3 x 48 = 149 and fit before 172; scrolling left stops at 0.
    for (Step s : std::vector<Step>{{190, 1}, {190, 2}, {190, 2}, {175, 1}, {175, 0}, {175, 0}}) {
        vxtest::Click(h, s.x, 10);
        // Each click is finished before the next, so every step is checked against its own result.
        vxtest::Drain(h);
        EXPECT_EQ(ts->FirstItem(), s.first) << s.x;
    }
    vxtest::Click(h, 60, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !downs.empty(); }));
    // The first tab is 0 again, so 60 falls in tab 1, with 101 - 60 = 41 pixels to its right edge.
    // A single entry also shows that the six arrow clicks did not raise the event.
    EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{1, 41}}));
    vxtest::Drain(h);
    EXPECT_EQ(ts->TabIndex, 0) << "the event decides; the tab set does not select";

    // A double click is two presses and a double click: each scrolls.
    vxtest::DoubleClick(h, 190, 10);
    vxtest::Drain(h);
    EXPECT_EQ(ts->FirstItem(), 2);
}

TEST(VexaTabSetClicks, WithoutTheClickEventOnlyDoubleClicksScrollAndTheBaseSelects) {
    ShownForm f;
    TVexaTabSet* ts = TabSet(f, nullptr);
    f.Show();
    ts->Repaint();
    HWND h = ts->Handle;
    vxtest::Click(h, 190, 10);
    vxtest::Drain(h);
    EXPECT_EQ(ts->FirstItem(), 0);
    // The double click's opening press does not scroll here, so the first tab moves by one and not
    // by two.
    vxtest::DoubleClick(h, 190, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ts->FirstItem() == 1; }));
}

TEST(VexaTabSetPaint, WideningAfterScrollingRightBringsEarlierTabsBack) {
    ShownForm f(clBtnFace, 400, 100);
    std::vector<Drawn> drawn;
    TVexaTabSet* ts = TabSet(f, &drawn);
    // An empty handler is enough: its presence is what lets the single clicks below scroll.
    ts->OnLButtonDown = [](TObject*, int, int) {};
    f.Show();
    ts->Repaint();
    vxtest::Click(ts->Handle, 190, 10);
    vxtest::Click(ts->Handle, 190, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return ts->FirstItem() == 2; }));
    ts->Width = 230;  // still too narrow for all: 202 pixels left of the arrows hold four tabs
    Paint(ts);
    // Four tabs need 5 + 4 x 48 = 197 of the 202 pixels, so painting moves the first tab back from
    // 2 to 1 and shows tabs 1 to 4.
    EXPECT_EQ(ts->FirstItem(), 1);
    ts->Width = 260;  // all fit: no arrows, back to the first tab
    Paint(ts);
    EXPECT_FALSE(ts->ArrowsShown());
    EXPECT_EQ(ts->FirstItem(), 0);
}

TEST(VexaTabSetHot, TheHotItemFollowsThePointerOverTabsAndArrowCellsAndClearsOnLeave) {
    ShownForm f;
    std::vector<Drawn> drawn;
    TVexaTabSet* ts = TabSet(f, &drawn);
    f.Show();
    ts->Repaint();
    HWND h = ts->Handle;
    struct Move {
        int x, hot;
    };
    // 160 is the gap before the arrows, where nothing is hot. The last move ends on tab 0, which
    // the pixel check at (10, 10) needs, since that tab covers 5 to 53.
    for (Move m : std::vector<Move>{{60, 1}, {175, -2}, {195, -3}, {160, -1}, {10, 0}}) {
        vxtest::MouseMove(h, m.x, 10);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return ts->HotItem() == m.hot; })) << m.x;
    }
    EXPECT_EQ(packtest::WaitForPixel(h, 10, 10, RGB(255, 128, 0)), RGB(255, 128, 0)) << "drawn hot";
    vxtest::MouseLeave(h);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ts->HotItem() == -1; }));
    // The grey shows that leaving also repaints the tab and does not just reset the hot item.
    EXPECT_EQ(packtest::WaitForPixel(h, 10, 10, RGB(200, 200, 200)), RGB(200, 200, 200));
}

TEST(VexaTabSetHot, WithoutTheBackgroundEventTheBasePaintsAndNoArrowCellExists) {
    ShownForm f;
    TVexaTabSet* ts = TabSet(f, nullptr, false);
    f.Show();
    ts->Repaint();
    EXPECT_FALSE(ts->ArrowsShown());
    // Without the arrows' 28 pixels the fourth tab fits, running from 149 to 197. The fifth would
    // end at 245, beyond the row's 200, so 199 belongs to no item.
    EXPECT_EQ(ts->ItemAtPosI(175, 10), 3) << "the full width holds tabs";
    EXPECT_EQ(ts->ItemAtPosI(199, 10), -1) << "and no arrow cell follows them";
    vxtest::MouseMove(ts->Handle, 60, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ts->HotItem() == 1; }));
    // The right arrow would answer -3 at this position; -1 shows that hot tracking has no arrow
    // cell here either.
    vxtest::MouseMove(ts->Handle, 199, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ts->HotItem() == -1; }));
}
