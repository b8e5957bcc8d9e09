// The page: its split tree and layout, splits through the cell popup, closing, zoom and restore through the command
// box, splitter and page-border drags, and the cell messages, all through the real input path.
#include <gtest/gtest.h>

#include "tests/shared/page_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "views/page_file.h"

namespace {

using namespace vxtest;

using PageLayout = PageTest;
using PageSplits = PageTest;
using PageZoom = PageTest;
using PageDrags = PageTest;

// Chooses a popup item of the cell at a point of it.
void ChooseFromCellMenu(TMultiViewChild* cell, TMenuItem* item) {
    PopupMenus menus;
    menus.Choose(item->GetCommand());
    Click(cell->GetHandle(), 30, 30, 2);
    ASSERT_TRUE(PumpUntil([&] { return menus.Shown().size() == 1; }));
}

TEST(PageGeometry, FarSideChildrenAreMeasuredFromTheFarEdgeWithRoundedShares) {
    PageNode parent;
    parent.X = 10;
    parent.Y = 20;
    parent.Width = 301;
    parent.Height = 201;
    struct Case {
        int32_t side;
        float share;
        std::vector<int> rect;
    };
    for (Case c : std::vector<Case>{{Left, 0.5f, {10, 20, 151, 201}},
                                    {Right, 0.5f, {160, 20, 151, 201}},
                                    {Top, 0.25f, {10, 20, 301, 50}},
                                    {Bottom, 0.25f, {10, 171, 301, 50}}}) {
        PageNode child;
        child.Parent = &parent;
        child.Side = c.side;
        child.Share = c.share;
        ComputeNodeRect(&child);
        EXPECT_EQ((std::vector<int>{child.X, child.Y, child.Width, child.Height}), c.rect) << c.side;
    }
}

TEST_F(PageLayout, EdgeBandsLieTwoPixelsInsideAndLeftWinsOverRightTopAndBottom) {
    MakePage(600, 400);
    PageNode node;
    node.X = 100;
    node.Y = 50;
    node.Width = 3;
    node.Height = 80;
    PageNode wide = node;
    wide.Width = 200;
    struct Case {
        PageNode* node;
        int x, y, side;  // side 0: no hit
    };
    for (Case c : std::vector<Case>{{&node, 101, 60, NodeSide::Left},
                                    {&node, 102, 60, NodeSide::Right},
                                    {&wide, 100, 50, NodeSide::Left},
                                    {&wide, 299, 50, NodeSide::Right},
                                    {&wide, 150, 51, NodeSide::Top},
                                    {&wide, 150, 128, NodeSide::Bottom},
                                    {&wide, 150, 130, 0},
                                    {&wide, 300, 60, 0},
                                    {&wide, 150, 100, 0}}) {
        int32_t side = 0;
        PageNode* hit = page->HitTestEdge(c.node, side, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(hit ? side : 0, c.side) << c.x << "," << c.y;
    }
}

TEST_F(PageLayout, NewPageShowsOneActiveBlankCellAndClosingItDoesNothing) {
    MakePage(600, 400);
    ASSERT_EQ(page->CellCount(), 1);
    TMultiViewChild* cell = Cell(0);
    EXPECT_EQ(page->ActiveCell, cell);
    EXPECT_EQ(cell->Kind(), ViewKind::Blank);
    EXPECT_EQ(Box(cell), (std::vector<int>{2, 2, 596, 396}));
    EXPECT_EQ(cell->cmdBox->codes[0], kBoxZoom);
    ChooseFromCellMenu(cell, cell->NMVCClose);
    Drain();
    EXPECT_EQ(page->CellCount(), 1);
    EXPECT_EQ(page->ActiveCell, cell);
}

TEST_F(PageSplits, AcrossAndSideBySideGiveTheNewCellHalfBelowOrRight) {
    MakePage(397, 300);  // the top node is 398 x 301
    TMultiViewChild* first = Cell(0);
    ChooseFromCellMenu(first, first->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    Settle();
    TMultiViewChild* right = Cell(1);
    EXPECT_EQ(right->node->Side, Right);
    EXPECT_FLOAT_EQ(right->node->Share, 0.5f);
    EXPECT_EQ(NodeBox(right->node), (std::vector<int>{199, 0, 199, 301}));
    EXPECT_EQ(NodeBox(first->node), (std::vector<int>{0, 0, 199, 301}));
    EXPECT_EQ(Box(right), (std::vector<int>{201, 2, 194, 296}));
    EXPECT_EQ(page->ActiveCell, first);

    // 199 pixels wide cannot be split side by side; the tree stays.
    {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        ChooseFromCellMenu(first, first->NVMVCSplit);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "已有窗口太小，无法切分。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
        EXPECT_EQ(boxes.Asked()[0].type & (MB_TOPMOST | MB_ICONERROR), UINT(MB_TOPMOST | MB_ICONERROR));
    }
    EXPECT_EQ(page->CellCount(), 2);

    // Across: 301 high, then the 150-high upper part once more.
    ChooseFromCellMenu(right, right->NHMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 3; }));
    EXPECT_EQ(Cell(2)->node->Side, Bottom);
    EXPECT_EQ(NodeBox(Cell(2)->node), (std::vector<int>{199, 150, 199, 151}));
    // Both halves round: 150.5 gives 151 each, overlapping by one pixel.
    EXPECT_EQ(NodeBox(right->node), (std::vector<int>{199, 0, 199, 151}));
    ChooseFromCellMenu(right, right->NHMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 4; }));
    Settle();
    EXPECT_EQ(NodeBox(Cell(3)->node), (std::vector<int>{199, 75, 199, 76}));
}

TEST_F(PageSplits, ClosingTheActiveCellActivatesTheFirstAndTheSiblingTakesTheParentsPlace) {
    MakePage(600, 400);
    TMultiViewChild* a = Cell(0);
    ChooseFromCellMenu(a, a->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* b = Cell(1);
    ChooseFromCellMenu(b, b->NHMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 3; }));
    Settle();
    TMultiViewChild* c = Cell(2);

    // Closing the first cell while active: the second of the list takes over.
    Click(a->GetHandle(), 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveCell == a; }));
    ChooseFromCellMenu(a, a->NMVCClose);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    EXPECT_EQ(page->ActiveCell, b);
    // b and c fill the page; their parent is the top node again.
    EXPECT_EQ(b->node->Parent->Parent, page->Root);

    // Closing c: b moves up into c's parent with that parent's side and share.
    PageNode* top = c->node->Parent;
    const int32_t topSide = top->Side;
    ChooseFromCellMenu(c, c->NMVCClose);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 1; }));
    EXPECT_EQ(b->node, top);
    EXPECT_EQ(b->node->Side, topSide);
    EXPECT_FLOAT_EQ(b->node->Share, 1.0f);
    EXPECT_EQ(Box(b), (std::vector<int>{2, 2, 596, 396}));
}

TEST_F(PageSplits, CellMessagesForCellsNotOnThePageAreIgnored) {
    MakePage(600, 400);
    int notACell = 0;
    for (UINT message : {WM_CELL_CLOSE, WM_CELL_ZOOM, WM_CELL_SPLIT_H, WM_CELL_SPLIT_V})
        PostMessageA(Page(), message, 0, reinterpret_cast<LPARAM>(&notACell));
    PostMessageA(Page(), WM_CELL_CLOSE, 0, 0);
    Drain();
    EXPECT_EQ(page->CellCount(), 1);
    EXPECT_EQ(page->ZoomedCell, nullptr);
}

TEST_F(PageZoom, ZoomMovesFromCellToCellAndRestoreBringsEveryCellBack) {
    MakePage(600, 400);
    TMultiViewChild* a = Cell(0);
    ChooseFromCellMenu(a, a->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    Settle();
    TMultiViewChild* b = Cell(1);
    const std::vector<int> aBefore = Box(a), bBefore = Box(b);
    const int updates = host.subscriptionUpdates;

    ClickBox(a, 5);
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell == a; }));
    EXPECT_EQ(Box(a), (std::vector<int>{2, 2, 596, 396}));
    EXPECT_EQ(a->cmdBox->codes[0], kBoxRestore);
    EXPECT_FALSE(IsWindowVisible(b->GetHandle()));

    // Splits are refused while a cell is zoomed, without a message.
    PostMessageA(Page(), WM_CELL_SPLIT_H, 0, reinterpret_cast<LPARAM>(a));
    Drain();
    EXPECT_EQ(page->CellCount(), 2);

    PostMessageA(Page(), WM_CELL_ZOOM, 0, reinterpret_cast<LPARAM>(b));
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell == b; }));
    EXPECT_EQ(a->cmdBox->codes[0], kBoxZoom);
    EXPECT_EQ(b->cmdBox->codes[0], kBoxRestore);
    EXPECT_FALSE(IsWindowVisible(a->GetHandle()));
    EXPECT_TRUE(IsWindowVisible(b->GetHandle()));
    EXPECT_EQ(page->ActiveCell, b);

    ClickBox(b, 5);
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell == nullptr; }));
    EXPECT_EQ(b->cmdBox->codes[0], kBoxZoom);
    EXPECT_TRUE(IsWindowVisible(a->GetHandle()));
    EXPECT_EQ(Box(a), aBefore);
    EXPECT_EQ(Box(b), bBefore);
    EXPECT_TRUE(PumpUntil([&] { return host.subscriptionUpdates >= updates + 3; }));
}

TEST_F(PageDrags, SplitterStopsWhereTheShrinkingSideKeepsAHundredPixelsPerCellAcross) {
    MakePage(600, 400);  // top node 601 wide
    TMultiViewChild* a = Cell(0);
    ChooseFromCellMenu(a, a->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* b = Cell(1);
    ChooseFromCellMenu(b, b->NVMVCSplit);  // b's part holds two cells side by side
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 3; }));
    Settle();
    // The splitter between a (300 wide) and b's part: a's right band. Hovering it shows the split cursor.
    const int x = a->node->X + a->node->Width - 1;
    MouseMove(Page(), x, 100);
    ASSERT_TRUE(PumpUntil([&] { return page->GetCursor() == crHSplit; }));
    MouseMove(Page(), 300, 399);
    ASSERT_TRUE(PumpUntil([&] { return page->GetCursor() == crVSplit; }));
    MouseDown(Page(), x, 100);
    MouseMove(Page(), x + 250, 100, MK_LBUTTON);
    EndDrag(x + 250, 100);
    // Both halves were 301 of 601 (rounded): the right part stops at 200 of its 301, give or take that pixel.
    EXPECT_NEAR(b->node->Parent->Width, 200, 1);
    EXPECT_EQ(a->node->Width + b->node->Parent->Width, 601);
    // The other way, a keeps 100.
    MouseDown(Page(), a->node->X + a->node->Width - 1, 100);
    MouseMove(Page(), 10, 100, MK_LBUTTON);
    EndDrag(10, 100);
    EXPECT_EQ(a->node->Width, 100);
}

TEST_F(PageDrags, PageBorderDragMakesABlankStripOrNothing) {
    struct Case {
        int pageWidth, drag;
        int cells, stripWidth;
    };
    for (Case c : std::vector<Case>{{999, 150, 2, 150}, {999, 60, 2, 100}, {190, 60, 1, 0}}) {
        MakePage(c.pageWidth, 300);
        MouseDown(Page(), 0, 100);
        MouseMove(Page(), c.drag, 100, MK_LBUTTON);
        // Mid-drag the strip is an empty part without a cell.
        ASSERT_TRUE(PumpUntil([&] { return page->Root->First->First != nullptr; })) << c.drag;
        EXPECT_EQ(page->CellCount(), 1) << c.drag;
        EndDrag(c.drag, 100);
        ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == c.cells; })) << c.pageWidth;
        Settle();
        if (c.cells == 2) {
            TMultiViewChild* strip = Cell(1);
            EXPECT_EQ(strip->node->Side, Left);
            EXPECT_EQ(strip->node->Width, c.stripWidth) << c.drag;
            EXPECT_EQ(Box(strip)[2], c.stripWidth - 5);
        } else {
            EXPECT_EQ(Box(Cell(0)), (std::vector<int>{2, 2, c.pageWidth - 4, 296}));
        }
        delete page;
        page = nullptr;
    }
}

TEST_F(PageDrags, OutwardOrZoomedBorderDragsChangeNothing) {
    MakePage(600, 300);
    // The left border dragged further left.
    MouseDown(Page(), 1, 100);
    MouseMove(Page(), 0, 120, MK_LBUTTON);
    EndDrag(0, 120);
    EXPECT_EQ(page->CellCount(), 1);
    EXPECT_EQ(page->Root->First->Cell, Cell(0));
    ClickBox(Cell(0), 5);
    ASSERT_TRUE(PumpUntil([&] { return page->ZoomedCell != nullptr; }));
    MouseDown(Page(), 0, 100);
    MouseMove(Page(), 150, 100, MK_LBUTTON);
    MouseUp(Page(), 150, 100);
    Drain();
    EXPECT_EQ(page->CellCount(), 1);
    EXPECT_EQ(page->Dragging, 0);
}

TEST_F(PageLayout, OpeningAnotherPageReplacesTheTree) {
    MakePage(600, 400);
    TMultiViewChild* a = Cell(0);
    ChooseFromCellMenu(a, a->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    page->OpenPage(nullptr, 2);
    Settle();
    EXPECT_EQ(page->PagePath, "Default");
    EXPECT_EQ(page->Mode, 2);
    ASSERT_EQ(page->CellCount(), 1);
    EXPECT_EQ(page->ActiveCell, Cell(0));
    EXPECT_EQ(Box(Cell(0)), (std::vector<int>{2, 2, 596, 396}));
    // A page file that is not there opens the default page.
    page->OpenPage("..\\cfg\\vxpage3.ppg", 0);
    EXPECT_EQ(page->PagePath, "Default");
    EXPECT_EQ(page->Mode, 0);
}

// With 自动保存页面 ticked, the start page keeps a split when another page is opened and it is opened again, as a
// user page does; the change goes to the user's copy and the shipped file stays as it came. Unticked, nothing is
// kept.
TEST_F(PageLayout, TheStartPageKeepsItsChangesWhenLeftWithAutomaticSave) {
    nettest::ScopedUserPath user(tree.User());
    const std::vector<uint8_t> shipped = StartPageImage();
    tree.WriteFile("vexa/cfg/vavuri0.ppg", std::string(shipped.begin(), shipped.end()));
    const std::string start = StartPagePath();
    MakePage(600, 400);
    for (bool autoSave : {false, true}) {
        services.autoSave = autoSave;
        page->OpenPage(start.c_str(), 1);
        Settle();
        const int cells = page->CellCount();
        ASSERT_GE(cells, 1);
        TMultiViewChild* a = Cell(0);
        ChooseFromCellMenu(a, a->NVMVCSplit);
        ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == cells + 1; })) << autoSave;
        page->OpenPage(nullptr, 2);
        Settle();
        page->OpenPage(start.c_str(), 0);
        Settle();
        EXPECT_EQ(page->PagePath, start) << autoSave;
        EXPECT_EQ(page->CellCount(), autoSave ? cells + 1 : cells) << autoSave;
        EXPECT_EQ(tree.Exists("VexaUser/vavuri0.ppg"), autoSave);
    }
    EXPECT_EQ(tree.ReadFile("vexa/cfg/vavuri0.ppg"), std::string(shipped.begin(), shipped.end()));
}

TEST_F(PageLayout, AnswersTheFramesSourcesAndTheRankingDelivery) {
    MakePage(600, 400);
    TMultiViewChild* a = Cell(0);
    ChooseFromCellMenu(a, a->NVMVCSplit);
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 2; }));
    TMultiViewChild* b = Cell(1);
    EXPECT_EQ(b->requestBase, a->requestBase + 16);
    EXPECT_EQ(GetRankingDelivery(), page);
    EXPECT_EQ(page->FindCellWindow(static_cast<uint32_t>(b->requestBase)), b->GetHandle());
    EXPECT_EQ(page->FindCellWindow(static_cast<uint32_t>(b->requestBase + 1)), nullptr);
    EArray<STKMS> list(8);
    page->CollectStocks(0, list);
    page->CollectStocks(5, list);
    EXPECT_EQ(list.GetCount(), 0);
    delete page;
    page = nullptr;
    EXPECT_EQ(GetRankingDelivery(), nullptr);
}

}  // namespace
