// A split page on a real display: cells split through their popup, the borders of the active and inactive cells,
// the splitter guide lines mid-drag, and a cell zoomed through its box, read back from the screen (saved as PNG
// files when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include "tests/shared/png_grab.h"
#include "tests/shared/page_fixture.h"

#include <vector>

#include "core/color_scheme.h"

namespace {

using namespace vxtest;

constexpr int kWidth = 640, kHeight = 420;

using PageOnScreen = PageTest;

void Split(TMultiViewChild* cell, TMenuItem* item) {
    PopupMenus menus;
    menus.Choose(item->GetCommand());
    Click(cell->GetHandle(), 30, 30, 2);
    ASSERT_TRUE(PumpUntil([&] { return menus.Shown().size() == 1; }));
}

struct Shot {
    packgrab::ScreenShot s;
    explicit Shot(HWND host) : s(host, kWidth, kHeight) {}
    COLORREF At(int x, int y) const { return s.shot[static_cast<size_t>(y) * kWidth + x]; }
};

TEST_F(PageOnScreen, SplitPageBordersDragLinesAndZoom) {
    host.SetBounds(100, 100, kWidth, kHeight);
    MakePage(kWidth, kHeight);
    TMultiViewChild* a = Cell(0);
    Split(a, a->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* b = Cell(1);
    Split(b, b->NHMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 3; }));
    Settle();
    TMultiViewChild* c = Cell(2);
    // An inactive quote board is framed inside too.
    c->attr.kind = ViewKind::QuoteBoard;
    Click(a->GetHandle(), 40, 40);
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveCell == a; }));
    page->Invalidate();

    Shot shot(host.GetHandle());
    const PageNode* na = a->node;
    const PageNode* nb = b->node;
    const PageNode* nc = c->node;
    auto framed = [&] {
        if (!shot.s.Grab()) return false;
        return shot.At(na->X, na->Y + 50) == kActiveBorder && shot.At(na->X + 1, na->Y + 50) == kActiveBorder &&
               shot.At(nb->X + nb->Width - 2, nb->Y + 30) == kBorder &&
               shot.At(nb->X + nb->Width - 3, nb->Y + 30) == kBackground &&
               shot.At(nc->X + 30, nc->Y + nc->Height - 2) == kBorder &&
               shot.At(nc->X + 30, nc->Y + nc->Height - 3) == kInnerBorder;
    };
    EXPECT_TRUE(PumpUntil(framed));
    // The blank cell's hint frame, in the inverse of the background.
    EXPECT_EQ(shot.At(na->X + 2 + 10, na->Y + 2 + 30), RGB(255, 255, 255));
    shot.s.Save("page_split");

    // Mid-drag: three inverted one-pixel lines at the pointer over the cells.
    const int x = na->X + na->Width - 1, p = x + 40;
    MouseDown(Page(), x, 200);
    MouseMove(Page(), p, 200, MK_LBUTTON);
    auto lines = [&] {
        if (!shot.s.Grab()) return false;
        for (int k = -1; k <= 1; ++k)
            if (shot.At(p + k, 100) != RGB(255, 255, 255)) return false;
        return shot.At(p - 2, 100) == kBackground && shot.At(p + 2, 100) == kBackground;
    };
    EXPECT_TRUE(PumpUntil(lines));
    shot.s.Save("page_drag");
    MouseUp(Page(), p, 200);
    ASSERT_TRUE(PumpUntil([&] { return page->Dragging == 0; }));
    EXPECT_EQ(na->Width, x + 1 + 40);
    EXPECT_TRUE(PumpUntil([&] {
        return shot.s.Grab() && shot.At(p, 100) != RGB(255, 255, 255) && shot.At(p - 1, 100) != RGB(255, 255, 255);
    }));

    // Zoomed through the box: the cell over the page in its double frame, the box showing restore.
    Click(b->cmdBox->hwnd, 8, 6);
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell == b; }));
    EXPECT_EQ(Box(b), (std::vector<int>{2, 2, kWidth - 4, kHeight - 4}));
    EXPECT_EQ(b->cmdBox->codes[0], kBoxRestore);
    auto zoomed = [&] {
        if (!shot.s.Grab()) return false;
        return shot.At(0, 200) == kActiveBorder && shot.At(1, 200) == kActiveBorder &&
               shot.At(kWidth - 1, 200) == kActiveBorder && shot.At(kWidth - 2, 200) == kActiveBorder &&
               shot.At(2, 200) == kBackground;
    };
    EXPECT_TRUE(PumpUntil(zoomed));
    // The restore glyph's back window, top row, in the light line colour on the dark background.
    RECT boxRect;
    GetWindowRect(b->cmdBox->hwnd, &boxRect);
    const int bx = boxRect.left - shot.s.wr.left, by = boxRect.top - shot.s.wr.top;
    ASSERT_TRUE(bx >= 0 && by >= 0 && bx + 16 < kWidth && by + 14 < kHeight);
    EXPECT_EQ(shot.At(bx + 8, by + 2), COLORREF(0xFFBF7F));
    EXPECT_EQ(shot.At(bx + 8, by + 5), kBackground);
    shot.s.Save("page_zoomed");

    // A chart's box beside it: the period characters without a frame, the spacer empty, the framed step buttons.
    const int32_t codes[] = {kBoxPeriod, kBoxSpacer, kBoxStepLeft, kBoxStepRight, kBoxInfoPanel};
    TMVCmdBox chartBox(b, codes, 5);
    chartBox.MoveTo(300, 100);
    const int cx = 302, cy = 102;  // the box's place on the page, inside b at (2, 2)
    auto chart = [&] {
        if (!shot.s.Grab()) return false;
        return shot.At(cx + 48, cy + 5) == COLORREF(0xFFBF7F) && shot.At(cx + 40, cy + 5) == kBackground &&
               shot.At(cx, cy) == kBackground && shot.At(cx + 10, cy + 13) == COLORREF(0xFFBF7F);
    };
    EXPECT_TRUE(PumpUntil(chart));
    shot.s.Save("chart_box");
}

}  // namespace

namespace {

using namespace vxtest;

// The blank cell's hint on a new page, read back from the screen (saved as blank_hint): two lines of Chinese glyphs
// inside its frame, each line's ink 12 pixels high, as a 12-pixel Song face draws them whole (the cell's 11-pixel
// Tahoma broke them into fragments).
TEST_F(PageOnScreen, TheBlankCellsHintIsSetInGlyphsTallEnoughToRead) {
    host.SetBounds(100, 100, kWidth, kHeight);
    MakePage(kWidth, kHeight);
    TMultiViewChild* cell = Cell(0);
    Settle();
    const COLORREF background = static_cast<COLORREF>(ColorScheme.colors[kColorBackground]) & 0xFFFFFF;
    const COLORREF ink = ~background & 0xFFFFFF;
    WindowImage image;
    ASSERT_TRUE(PumpUntil([&] {
        image = GrabWindow(cell->GetHandle());
        return image.Valid() && image.At(10, 10) == ink;
    }));
    // Inside the frame (from 10, 10): the runs of rows holding ink, one per line of the hint.
    int frameBottom = 11;
    while (frameBottom < image.height && image.At(10, frameBottom) == ink) ++frameBottom;
    int frameRight = 11;
    while (frameRight < image.width && image.At(frameRight, 10) == ink) ++frameRight;
    std::vector<int> lineHeights;
    int run = 0;
    for (int y = 12; y < frameBottom - 1; ++y) {
        bool inked = false;
        for (int x = 12; x < frameRight - 2 && !inked; ++x) inked = image.At(x, y) == ink;
        if (inked) {
            ++run;
        } else if (run > 0) {
            lineHeights.push_back(run);
            run = 0;
        }
    }
    if (run > 0) lineHeights.push_back(run);
    packgrab::SavePng("blank_hint", image.pixels, image.width, image.height);
    ASSERT_EQ(lineHeights.size(), 2u) << "frame bottom " << frameBottom;
    for (int h : lineHeights) EXPECT_GE(h, 12);
}

}  // namespace
