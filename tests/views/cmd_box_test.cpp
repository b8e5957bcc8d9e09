// The cell command box: widths, the buttons under the pointer, clicks and their messages, colours and the hot frame.
#include <gtest/gtest.h>

#include "tests/shared/page_fixture.h"

namespace {

using namespace vxtest;

using CommandBox = PageTest;

// Checks the command box by its sizes and codes and by the pixels it paints. Clicks go to the
// box's own window in its client coordinates, and their effects are read from what the probe view
// recorded or from the page's active and zoomed cell. One test builds a box from a list of codes;
// the later ones use the box that a cell carries itself.
TEST(CommandBoxColors, LinesAreLightOnDarkBackgroundsAndDarkOnLightOnes) {
    struct Case {
        COLORREF background, line;
    };
    // A COLORREF keeps red in its low byte, so 0x875F0B is RGB(11, 95, 135), the dark line, and
    // 0xFFBF7F is RGB(127, 191, 255), the light one. Greys 127 and 128 stand on either side of the
    // switch.
    for (Case c : std::vector<Case>{{RGB(128, 128, 128), 0x875F0B},
                                    {RGB(127, 127, 127), 0xFFBF7F},
                                    {RGB(0, 0, 0), 0xFFBF7F},
                                    {RGB(255, 255, 255), 0x875F0B}})
        EXPECT_EQ(TMVCmdBox::LineColorFor(c.background), c.line) << c.background;
}

TEST_F(CommandBox, ChartBoxClicksActivateTheCellAndPostTheButtonsMessage) {
    MakePage(600, 400);
    auto* probe = new ProbeView(page, ViewKind::KLine);
    probe->SetBounds(10, 10, 300, 200);
    // The order here is the order from left to right. The clicks below rely on it: x 3 is the
    // period button, 40 the spacer, 50 and 70 the two steps, 90 the info panel.
    const int32_t codes[] = {kBoxPeriod, kBoxSpacer, kBoxStepLeft, kBoxStepRight, kBoxInfoPanel};
    auto* box = new TMVCmdBox(probe, codes, 5);
    box->MoveTo(100, 30);
    EXPECT_EQ(box->boxWidth, 99);
    EXPECT_EQ(box->boxHeight, 14);
    RECT r;
    // The window's client area is one pixel narrower than boxWidth, 98 against 99, while the
    // heights agree.
    GetClientRect(box->hwnd, &r);
    EXPECT_EQ((std::vector<int>{int(r.right), int(r.bottom)}), (std::vector<int>{98, 14}));

    // The spacer: the cell is activated and nothing else happens.
    ASSERT_EQ(page->ActiveCell, Cell(0));
    Click(box->hwnd, 40, 5);
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveCell == probe; }));
    // Lets a step or message posted late arrive before both lists are checked to be empty.
    Drain();
    EXPECT_TRUE(probe->steps.empty());
    EXPECT_TRUE(probe->boxMessages.empty());

    Click(box->hwnd, 50, 5);
    ASSERT_TRUE(PumpUntil([&] { return probe->steps.size() == 1; }));
    EXPECT_EQ(probe->steps[0], VK_LEFT);
    Click(box->hwnd, 70, 5);
    ASSERT_TRUE(PumpUntil([&] { return probe->steps.size() == 2; }));
    EXPECT_EQ(probe->steps[1], VK_RIGHT);

    // Sent without a wait between them, so the list must hold the two messages in the order of the
    // clicks.
    Click(box->hwnd, 90, 5);
    Click(box->hwnd, 3, 5);
    ASSERT_TRUE(PumpUntil([&] { return probe->boxMessages.size() == 2; }));
    EXPECT_EQ(probe->boxMessages[0], (std::pair<UINT, LPARAM>{WM_TOGGLE_INFO_PANEL, 0}));
    // The menu is anchored at the box's bottom left corner in screen coordinates, x in the low
    // word and y in the high word: a corner at (300, 214) is sent as 214 * 65536 + 300 = 14025004.
    POINT corner{0, 14};
    ClientToScreen(box->hwnd, &corner);
    EXPECT_EQ(probe->boxMessages[1].first, WM_INDEX_MENU);
    EXPECT_EQ(probe->boxMessages[1].second, LPARAM((corner.x & 0xFFFF) | ((corner.y & 0xFFFF) << 16)));
    // The box was made on the probe, so it goes first.
    delete box;
    delete probe;
}

TEST_F(CommandBox, HotFrameFollowsThePointerAndLeavesWithIt) {
    // The white background is set before the page is made and the style applied; it is what makes
    // the dark line colour the expected one below.
    ColorScheme.colors[0] = static_cast<int32_t>(RGB(255, 255, 255));
    MakePage(600, 400);
    TMultiViewChild* cell = Cell(0);
    cell->ApplyStyle();
    TMVCmdBox* box = cell->cmdBox;
    ASSERT_TRUE(PumpUntil([&] { return GrabWindow(box->hwnd).Valid(); }));
    EXPECT_EQ(GrabWindow(box->hwnd).At(0, 0), COLORREF(0x875F0B));
    MouseMove(box->hwnd, 8, 6);
    // The index and the painted frame are waited for separately, since the repaint can come after
    // the index has changed. Index -1 means that no button is hot.
    ASSERT_TRUE(PumpUntil([&] { return box->hotIndex == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return GrabWindow(box->hwnd).At(0, 0) == kBoxHotColor; }));
    MouseLeave(box->hwnd);
    ASSERT_TRUE(PumpUntil([&] { return box->hotIndex == -1; }));
    ASSERT_TRUE(PumpUntil([&] { return GrabWindow(box->hwnd).At(0, 0) == COLORREF(0x875F0B); }));
    // The zoom glyph's top rows, in the line colour; the background elsewhere.
    WindowImage image = GrabWindow(box->hwnd);
    EXPECT_EQ(image.At(5, 2), COLORREF(0x875F0B));
    EXPECT_EQ(image.At(5, 6), RGB(255, 255, 255));
}

TEST_F(CommandBox, CellBoxSitsAtTheTopRightCornerAndSwapsZoomForRestore) {
    MakePage(600, 400);
    TMultiViewChild* cell = Cell(0);
    RECT box;
    GetWindowRect(cell->cmdBox->hwnd, &box);
    // GetWindowRect answers in screen coordinates, so the corner is turned into the cell's own
    // before it is compared.
    POINT at{box.left, box.top};
    ScreenToClient(cell->GetHandle(), &at);
    // The left edge is 596 - 17 = 579, and with a width of 16 the box ends at 595, one pixel short
    // of 596.
    EXPECT_EQ((std::vector<int>{int(at.x), int(at.y), int(box.right - box.left)}), (std::vector<int>{596 - 17, 1, 16}));
    Click(cell->cmdBox->hwnd, 8, 6);
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell == cell; }));
    // The code is exchanged in place, so a second click on the same spot undoes the zoom.
    EXPECT_EQ(cell->cmdBox->codes[0], kBoxRestore);
    Click(cell->cmdBox->hwnd, 8, 6);
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell == nullptr; }));
    EXPECT_EQ(cell->cmdBox->codes[0], kBoxZoom);
}

}  // namespace
