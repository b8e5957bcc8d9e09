// The view factory and the page-wide view services on a real page with stub views: the class made by kind and its
// fallbacks, the attribute history as cells switch and go back, bit 0x8000, linked cells told a contract, the step
// list handed over, the tick chart toggled in place and the web-page address dialog.
#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "tests/shared/page_fixture.h"
#include "stub_views.h"
#include "views/news_url_form.h"

namespace {

using namespace vxtest;

// Drives a real page by posting cell messages and checks which view ends up in the cell and what
// it carries over. BoardPage gives most tests their start, Send posts a message and empties the
// queue, and Active and History read the outcome. A switch of kind puts a new view in the cell
// while the history stays with the cell, so tests call Active again after a switch instead of
// using an earlier pointer. The stubs are registered in the constructor, before a test makes its
// page.
class Factory : public PageTest {
  protected:
    Factory() : stubs(AllKinds()) {}
    // A page of one quote board.
    StubView* BoardPage() {
        MakePage(600, 400);
        VIEW_ATTR_15 board;
        InitViewAttr(ViewKind::QuoteBoard, board);
        // Two blocks and three columns differ from the defaults, so a board restored from history
        // can be told from a newly made one.
        board.blockCount = 2;
        board.blockIds[0] = 7;
        board.blockIds[1] = 9;
        board.columnCount = 3;
        board.columnIds[0] = 0, board.columnIds[1] = 11, board.columnIds[2] = 6;
        page->CreateView(Cell(0)->node, board, false, 1, false);
        Settle();
        // A board as a page opens it: nothing shown in the cell before.
        Active()->history->Clear();
        return Active();
    }
    // The cast holds only while the active view is a stub; a Blank fallback must be reached
    // through page->ActiveCell.
    StubView* Active() { return static_cast<StubView*>(page->ActiveCell); }
    void Send(UINT message, TMultiViewChild* cell, WPARAM w = 0) {
        // The message is only posted, with the cell in lParam, so nothing has changed until the
        // queue is drained.
        PostMessageA(Page(), message, w, reinterpret_cast<LPARAM>(cell));
        Drain();
        Drain();
    }
    std::vector<ViewKind> History() {
        std::vector<ViewKind> kinds;
        for (int i = 0; i < Active()->history->GetCount(); ++i) kinds.push_back(Active()->history->GetAt(i).kind);
        return kinds;
    }
    StubClasses stubs;
};

TEST_F(Factory, BoardToCandlestickAndBackRestoresBlocksAndColumnsWithOnlyTheBoardInHistory) {
    StubView* board = BoardPage();
    EXPECT_EQ(board->Kind(), ViewKind::QuoteBoard);
    Send(WM_CELL_SHOW_KLINE, board);
    ASSERT_EQ(Active()->Kind(), ViewKind::KLine);
    EXPECT_EQ(History(), std::vector<ViewKind>{ViewKind::QuoteBoard});
    Send(WM_CELL_TOGGLE_VIEW, Active());
    StubView* back = Active();
    ASSERT_EQ(back->Kind(), ViewKind::QuoteBoard);
    EXPECT_EQ(back->attr.blockCount, 2);
    EXPECT_EQ(back->attr.blockIds[1], 9);
    EXPECT_EQ(back->attr.columnCount, 3);
    EXPECT_EQ(back->attr.columnIds[1], 11);
    // Going back does not add the candlestick chart, so the history is the same as before the
    // toggle.
    EXPECT_EQ(History(), std::vector<ViewKind>{ViewKind::QuoteBoard});
    EXPECT_EQ(page->CellCount(), 1);
}

TEST_F(Factory, TheRestoredTrendLeavesNoSecondTrendEntry) {
    BoardPage();
    for (UINT m : {WM_CELL_SHOW_TREND, WM_CELL_SHOW_KLINE, WM_CELL_SHOW_TREND, WM_CELL_SHOW_KLINE}) Send(m, Active());
    EXPECT_EQ(Active()->Kind(), ViewKind::KLine);
    // Trend was left twice but is listed once, at the end, because it was the view left last.
    EXPECT_EQ(History(), (std::vector<ViewKind>{ViewKind::QuoteBoard, ViewKind::KLine, ViewKind::Trend}));
}

TEST_F(Factory, AFullHistoryLosesItsFiveOldestBeforeTheAppend) {
    BoardPage();
    Send(WM_CELL_SHOW_TREND, Active());
    EArray<VIEW_ATTR_15>* history = Active()->history;
    history->Clear();
    for (int i = 0; i < 20; ++i) {
        VIEW_ATTR_15 entry;
        entry.kind = ViewKind::News;
        // columnCount serves as a serial number, to show which entries survive.
        entry.columnCount = i;
        history->Add(entry);
    }
    Send(WM_CELL_SHOW_KLINE, Active());
    // Twenty entries less the five oldest, plus the trend being left, make 16; the first survivor
    // is number 5.
    ASSERT_EQ(History().size(), 16u);
    EXPECT_EQ(Active()->history->GetAt(0).columnCount, 5);
    EXPECT_EQ(History().back(), ViewKind::Trend);
}

TEST_F(Factory, ACandlestickChartRemembersWhetherItWasOpenedFromABoard) {
    StubView* board = BoardPage();
    Send(WM_CELL_SHOW_KLINE, board);
    EXPECT_NE(Active()->attr.property & kPropertyFromBoard, 0u);
    Send(WM_CELL_SHOW_TBOARD, Active());
    ASSERT_EQ(Active()->Kind(), ViewKind::OptionTBoard);
    Send(WM_CELL_SHOW_KLINE, Active());
    // The bit follows the view left this time. The option board is not a quote board, so the mark
    // of the earlier chart must not come back.
    EXPECT_EQ(Active()->attr.property & kPropertyFromBoard, 0u);
}

TEST_F(Factory, KindsWithoutAClassFallBackToABoardOrABlankCell) {
    StubView* board = BoardPage();
    // No undo is needed, since the fixture registers every stub again for the next test.
    RegisterViewClass(ViewKind::News, nullptr);
    VIEW_ATTR_15 news;
    InitViewAttr(ViewKind::News, news);
    news.contract.Set(STKPTR(0, 0, 2));
    TMultiViewChild* made = page->CreateView(board->node, news, false, 1, true);
    EXPECT_EQ(made->Kind(), ViewKind::QuoteBoard);
    // A known kind without a class still passes its attributes on, so the board opens on the
    // contract meant for the news view.
    EXPECT_TRUE(static_cast<StubView*>(made)->madeWithAttributes);
    EXPECT_EQ(made->attr.contract.index, 2);

    // For these codes the attributes are dropped as well, and the board starts from its own
    // defaults.
    for (uint16_t code : {0x0000, 0x2005, 0x3333}) {
        VIEW_ATTR_15 other;
        other.kind = static_cast<ViewKind>(code);
        made = page->CreateView(page->ActiveCell->node, other, false, 1, true);
        EXPECT_EQ(made->Kind(), ViewKind::QuoteBoard) << code;
        EXPECT_FALSE(static_cast<StubView*>(made)->madeWithAttributes) << code;
    }
    RegisterViewClass(ViewKind::QuoteBoard, nullptr);
    made = page->CreateView(page->ActiveCell->node, news, false, 1, true);
    // With the board class gone too, a Blank view is the last resort, and the cell itself stays.
    EXPECT_EQ(made->Kind(), ViewKind::Blank);
    EXPECT_EQ(page->CellCount(), 1);
}

TEST_F(Factory, BroadcastIsFalseWhenTheLastLinkedCellToldIsAnF10View) {
    struct Case {
        ViewKind first, second;
        bool result;
    };
    // The same two kinds in both orders show that the last linked cell told decides the result,
    // not whether an F10 view is among them.
    for (Case c : {Case{ViewKind::Trend, ViewKind::F10Text, false}, Case{ViewKind::F10Text, ViewKind::Trend, true}}) {
        MakePage(600, 400);
        VIEW_ATTR_15 a, b, board;
        InitViewAttr(c.first, a);
        InitViewAttr(c.second, b);
        InitViewAttr(ViewKind::KLine, board);
        page->CreateView(Cell(0)->node, a, false, 1, false);
        page->SplitCell(Cell(0)->node, b, 0.5f, 2);
        page->SplitCell(Cell(1)->node, board, 0.5f, 2);
        page->LayoutAll();
        Settle();
        Cell(0)->linked = Cell(1)->linked = 1;  // the chart made last stays unlinked
        VIEW_ATTR_15 sender;
        InitViewAttr(ViewKind::QuoteBoard, sender);
        sender.contract.Set(STKPTR(1, 0, 1));
        EXPECT_EQ(page->BroadcastStock(sender, false), c.result);
        // Both linked cells get the contract exactly once, even when the result is false.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<StubView*>(Cell(i))->told.size(), i < 2 ? 1u : 0u) << i;
        delete page;
        // MakePage builds a new page for the next case, so the deleted one must not stay
        // reachable.
        page = nullptr;
    }
    MakePage(600, 400);
    VIEW_ATTR_15 sender;
    // With no linked cell nobody is told, and the result is false.
    EXPECT_FALSE(page->BroadcastStock(sender, false));
}

TEST_F(Factory, ABoardHandsItsRowsToTheChartAndAHistoryEntryKeepsTheListAlive) {
    StubView* board = BoardPage();
    board->rows = {STKPTR(0, 0, 0), STKPTR(0, 0, 1), STKPTR(0, 0, 2)};
    // The current row travels with the list and becomes the chart's step index.
    board->currentRow = 1;
    Send(WM_CELL_SHOW_TREND, board);
    const uint32_t id = Active()->attr.StepListId();
    ASSERT_NE(FindContractStepList(id), nullptr);
    EXPECT_EQ(FindContractStepList(id)->Count, 3);
    EXPECT_EQ(Active()->attr.StepIndex(), 1);
    // The trend's own reference is its view's to drop; the history entry made on leaving adds one of its own.
    Send(WM_CELL_SHOW_NEWS, Active());
    ASSERT_EQ(FindContractStepList(id)->RefCount, 2);
    // Drops the trend's own reference, which the stub does not do itself. The count goes from 2 to
    // 1, and the history entry alone now keeps the list alive for the way back.
    ReleaseStepList(id);
    Send(WM_CELL_TOGGLE_VIEW, Active());
    ASSERT_EQ(Active()->Kind(), ViewKind::Trend);
    ASSERT_NE(FindContractStepList(id), nullptr);
    EXPECT_EQ(Active()->attr.StepListId(), id);
}

TEST_F(Factory, TickAndTrendMessagesToggleATrendCellInPlace) {
    StubView* board = BoardPage();
    Send(WM_CELL_SHOW_TREND, board);
    StubView* trend = Active();
    Send(WM_CELL_SHOW_TICK, trend);
    EXPECT_EQ(Active(), trend);
    EXPECT_TRUE(trend->ShowsTickChart());
    Send(WM_CELL_SHOW_TICK, trend);
    // A second tick message finds the tick chart already showing and leaves it, so the count stays
    // at 1.
    EXPECT_EQ(trend->toggles, 1);
    Send(WM_CELL_SHOW_KLINE, trend);
    // Sent to a candlestick cell, the same message has no trend to toggle and opens a Trend view
    // there instead.
    Send(WM_CELL_SHOW_TICK, Active());
    EXPECT_EQ(Active()->Kind(), ViewKind::Trend);
    Send(WM_CELL_SHOW_TREND, Active(), 0x12345678);
    EXPECT_FALSE(Active()->ShowsTickChart());
}

TEST_F(Factory, TheWebPageCellTakesTheTypedAddressOnlyWhenEnabled) {
    StubView* board = BoardPage();
    Send(WM_CELL_SHOW_WEB, board);
    EXPECT_EQ(Active(), board);

    // Written after the page was made: the setting takes effect on the next message without a new
    // page.
    tree.WriteFile("vexa/cfg/Setting.ini", "[Option]\r\nEnableCreateWebPage=1\r\n");
    int asked = 0;
    // Answers modal forms in place of a user. Any form other than the address dialog is cancelled,
    // so asked counts only the expected one.
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TTSetNewsUrlForm*>(form);
        if (!dialog) return mrCancel;
        ++asked;
        EXPECT_STREQ(AnsiString(dialog->Edit1->Text).c_str(), "http://");
        dialog->Edit1->Text = "http://127.0.0.1/news";
        Click(dialog->Button1->GetHandle(), 10, 10);
        // The click is handled through the message queue, so the dialog's result has to be awaited
        // before the typed address counts as confirmed.
        PumpUntil([&] { return dialog->ModalResult == mrOk; });
        return mrOk;
    });
    Send(WM_CELL_SHOW_WEB, board);
    // The responder refers to locals of this test and must not outlive them.
    SetModalFormResponder(nullptr);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(Active()->Kind(), ViewKind::News);
    EXPECT_EQ(Active()->newsList, 0);
    EXPECT_STREQ(Active()->attr.url, "http://127.0.0.1/news");
}

TEST_F(Factory, AChartWithoutHistoryGoesBackToABoardOnItsContract) {
    MakePage(600, 400);
    VIEW_ATTR_15 chart;
    InitViewAttr(ViewKind::KLine, chart);
    chart.contract.Set(STKPTR(1, 0, 4));
    page->CreateView(Cell(0)->node, chart, false, 1, false);
    Settle();
    // Without an entry to return to, the page has to make a board of its own.
    Active()->history->Clear();
    Send(WM_CELL_TOGGLE_VIEW, Active());
    ASSERT_EQ(Active()->Kind(), ViewKind::QuoteBoard);
    EXPECT_EQ(Active()->attr.contract.index, 4);
    EXPECT_TRUE(History().empty());
    StubView* board = Active();
    // A board with an empty history has nowhere to go, so the same view stays.
    Send(WM_CELL_TOGGLE_VIEW, board);
    EXPECT_EQ(Active(), board);
}

TEST_F(Factory, TheZoomMovesToTheNewViewOfAZoomedCell) {
    StubView* board = BoardPage();
    VIEW_ATTR_15 b;
    InitViewAttr(ViewKind::QuoteBoard, b);
    page->SplitCell(board->node, b, 0.5f, 2);
    page->LayoutAll();
    Settle();
    Send(WM_CELL_ZOOM, board);
    ASSERT_EQ(page->ZoomedCell, board);
    Send(WM_CELL_SHOW_KLINE, board);
    // The page's pointer must have moved to the new view; otherwise it would still name the one
    // that was replaced.
    TMultiViewChild* chart = page->ZoomedCell;
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Kind(), ViewKind::KLine);
    EXPECT_EQ(chart->zoomed, 1);
    EXPECT_EQ(page->ActiveCell, chart);
    EXPECT_EQ(chart->cmdBox->codes[0], kBoxRestore);
    // The new view takes the zoomed area, not its half of the split: 596 by 396 is the 600 by 400
    // page less 2 on each side.
    EXPECT_EQ(Box(chart), (std::vector<int>{2, 2, 596, 396}));
}

TEST_F(Factory, FindViewPrefersTheActiveCellThenTheFirstLinkedOne) {
    MakePage(600, 400);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    page->CreateView(Cell(0)->node, a, false, 1, false);
    page->SplitCell(Cell(0)->node, a, 0.5f, 2);
    page->SplitCell(Cell(1)->node, a, 0.5f, 2);
    page->LayoutAll();
    Settle();
    Cell(2)->Activate();
    // With false only linked cells count, and none is linked yet; with true the active cell is
    // accepted unlinked.
    EXPECT_EQ(page->FindView(ViewKind::Trend, false), nullptr);
    EXPECT_EQ(page->FindView(ViewKind::Trend, true), Cell(2));
    Cell(1)->linked = 1;
    // Cell 2 is active but unlinked, so the linked cell 1 is found. Once cell 2 is linked as well,
    // being active puts it ahead of cell 1.
    EXPECT_EQ(page->FindView(ViewKind::Trend, false), Cell(1));
    Cell(2)->linked = 1;
    EXPECT_EQ(page->FindView(ViewKind::Trend, false), Cell(2));
    EXPECT_EQ(page->FindView(ViewKind::KLine, true), nullptr);
}

}  // namespace
