// The T-board view as the page and the main window drive it: made by the factory's class for its kind, opened on a
// contract, its grids and bars laid out, ranking replies, the periodic re-sort, quote updates, the contracts it
// reports for the subscription and the font zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tboard_view_fixture.h"
#include "views/quote_fields.h"

namespace {

using namespace vxtest;

TEST_F(TBoardView, OpeningPlacesTheListsAndFocusesTheRowOfTheContract) {
    struct Case {
        const char* opened;  // market 1 unless it is the index
        const char* current;
        int focusRow;
        const char* expiry;
    };
    for (const Case& c : {Case{"m1707", "m1707-P-2000", 1, "1707"}, Case{"m1707-C-3000", "m1707-C-3000", 21, "1707"},
                          Case{"m1709-P-3000", "m1709-P-3000", 1, "1709"}, Case{"000001", "m1707-P-2000", 1, "1707"}}) {
        const bool index = std::string(c.opened) == "000001";
        Make(Ref(index ? 0 : 1, c.opened));
        EXPECT_EQ(CurrentCode(), c.current) << c.opened;
        EXPECT_EQ(view->FocusRow, c.focusRow) << c.opened;
        EXPECT_NE(std::string(AnsiString(view->XPComboBox1->Text).c_str()).find(c.expiry), std::string::npos)
            << c.opened;
        delete view;
        view = nullptr;
    }
}

TEST_F(TBoardView, TheRowsAreTheStrikesAscendingCallsLeftPutsRight) {
    Make(Ref(1, "m1707"));
    ASSERT_EQ(view->Chain.RowOrder.size(), 40u);
    EXPECT_EQ(view->DrawGrid1->RowCount, 41);
    EXPECT_EQ(SideCode(1, kCallSide), "") << "the lowest strike lists a put only";
    EXPECT_EQ(SideCode(1, kPutSide), "m1707-P-2000");
    EXPECT_EQ(SideCode(2, kCallSide), "m1707-C-2050");
    EXPECT_EQ(SideCode(40, kCallSide), "m1707-C-3950");
    EXPECT_EQ(SideCode(40, kPutSide), "");
}

// Both bars: the side grids share the width left of the vertical bar, the odd pixel going to the strikes.
TEST_F(TBoardView, ATallSeriesInANarrowViewShowsBothBarsAndSharesTheWidth) {
    struct Case {
        int width, height;
        bool horz, vert;
    };
    for (const Case& c : {Case{801, 400, true, true}, Case{2600, 400, false, true}, Case{801, 1900, true, false}}) {
        Make(Ref(1, "m1707"), c.width, c.height);
        EXPECT_EQ(view->ScrollBar1->Visible, c.horz) << c.width << "x" << c.height;
        EXPECT_EQ(view->Panel1->Visible, c.vert) << c.width << "x" << c.height;
        const int side = view->DrawGrid1->Width;
        EXPECT_EQ(view->DrawGrid2->Width, side);
        EXPECT_EQ(view->DrawMidGrid1->Left, side);
        EXPECT_EQ(view->DrawGrid2->Left, side + view->MidWidth);
        if (c.horz) {
            EXPECT_EQ(2 * side + view->MidWidth, c.width - (c.vert ? 17 : 0));
        }
        EXPECT_EQ(view->DrawGrid1->Top, view->HeaderHeight);
        delete view;
        view = nullptr;
    }
}

TEST_F(TBoardView, AThinSeriesKeepsItsNaturalWidthWithoutBars) {
    Make(Ref(1, "m1709-C-3000"), 2600, 600);
    EXPECT_FALSE(view->ScrollBar1->Visible);
    EXPECT_FALSE(view->Panel1->Visible);
    int columns = 0;
    for (int c = 0; c < view->DrawGrid1->ColCount; ++c) columns += view->DrawGrid1->ColWidths[c];
    EXPECT_EQ(view->DrawGrid1->Width, columns);
    EXPECT_EQ(view->DrawGrid1->RowCount, 3);
}

class TBoardReplies : public TBoardView {
  protected:
    // Sorts the calls by 持仓量 as a title double click does; without an info client nothing is asked.
    int SortCallsByOpenInterest() {
        view->Sorter.NewSortColumn = 59;
        view->Sorter.NewSortSide = kCallSide;
        view->Sorter.NewSortDescending = 1;
        view->Sorter.RebuildCause = 2;
        view->SortRows();
        return view->Sorter.RequestId;
    }
    std::string Of(const char* code, int32_t openInterest) {
        const uint16_t market = 2100, index = Ref(1, code).index;
        std::string r(reinterpret_cast<const char*>(&market), 2);
        r.append(reinterpret_cast<const char*>(&index), 2);
        r.append(reinterpret_cast<const char*>(&openInterest), 4);
        return r;
    }
    // The calls in the order of rows 1..n; "" for a row without one.
    std::vector<std::string> Calls(int n) {
        std::vector<std::string> out;
        for (int r = 1; r <= n; ++r) out.push_back(SideCode(r, kCallSide));
        return out;
    }
    // Every call of the series with its open interest, the 3000 call the largest.
    std::string Reply() {
        std::string records;
        for (int k = 1; k < 40; ++k) {
            char code[32];
            snprintf(code, sizeof code, "m1707-C-%d", 2000 + 50 * k);
            records += Of(code, k == 20 ? 9000 : k);
        }
        return records;
    }
};

TEST_F(TBoardReplies, TheLatestReplyRanksTheCallsAndSelectsTheFirstRow) {
    Make(Ref(1, "m1707-C-2500"));
    const int request = SortCallsByOpenInterest();
    EXPECT_EQ(SideCode(2, kCallSide), "m1707-C-2050") << "the rows wait for the reply";
    Deliver(Reply(), request);
    EXPECT_EQ(Calls(3), (std::vector<std::string>{"m1707-C-3000", "m1707-C-3950", "m1707-C-3900"}));
    EXPECT_EQ(SideCode(40, kCallSide), "") << "the strike without a call goes last";
    EXPECT_EQ(view->Layout.SortColumn, 59);
    EXPECT_EQ(view->Layout.SortSide, kCallSide);
    EXPECT_EQ(view->FocusRow, 1);
    EXPECT_EQ(CurrentCode(), "m1707-C-3000");
}

TEST_F(TBoardReplies, AStaleReplyIsDeletedUnread) {
    Make(Ref(1, "m1707-C-2500"));
    const int stale = SortCallsByOpenInterest();
    SortCallsByOpenInterest();
    Deliver(Reply(), stale);
    EXPECT_EQ(SideCode(2, kCallSide), "m1707-C-2050");
    EXPECT_EQ(CurrentCode(), "m1707-C-2500");
}

// The periodic re-sort keeps where the user scrolled and which contract is current.
TEST_F(TBoardReplies, ThePeriodicResortKeepsTheScrollPosition) {
    Make(Ref(1, "m1707-C-3500"));
    view->SetTopRow(12);
    const int top = view->DrawGrid1->TopRow;
    ASSERT_GT(top, 1);
    view->ViewCommand(ViewCommand::Periodic, STKPTR(255, 255, 0xFFFF), int32_t(PeriodicTask::Rerank), 0);
    EXPECT_EQ(view->DrawGrid1->TopRow, top);
    EXPECT_EQ(CurrentCode(), "m1707-C-3500");
    EXPECT_EQ(view->Sorter.RebuildCause, 3);
}

TEST_F(TBoardView, AQuoteUpdateFlashesOnlyAnOptionInView) {
    Make(Ref(1, "m1707-C-2050"), 800, 300);
    const int visible = view->DrawGrid1->VisibleRowCount;
    ASSERT_LT(visible + 6, 40);
    struct Case {
        const char* code;
        int row;
        bool flashes;
    };
    char outOfView[32];
    snprintf(outOfView, sizeof outOfView, "m1707-C-%d", 2000 + 50 * (visible + 5));
    for (const Case& c : {Case{"m1707-C-2100", 3, true}, Case{outOfView, visible + 6, false}}) {
        view->ViewCommand(ViewCommand::QuoteChanged, Ref(1, c.code), 0, 0x01);
        EXPECT_EQ(ChangeMaskOf(view->Chain.GridRow(c.row)->Call) != 0, c.flashes) << c.code;
    }
}

TEST_F(TBoardView, TheSubscriptionListHoldsTheVisibleRowsThenTheUnderlyingOnce) {
    Make(Ref(1, "m1707-C-2050"), 800, 300);
    EArray<STKMS> list(300);
    view->CollectStocks(&list);
    const int visible = view->DrawGrid1->VisibleRowCount;
    // Row 1 has a put only; every other visible row a call and a put.
    ASSERT_EQ(list.GetCount(), 1 + 2 * (visible - 1) + 1);
    EXPECT_EQ(list.GetAt(0), STKMS(Ref(1, "m1707-P-2000")));
    EXPECT_EQ(list.GetAt(list.GetCount() - 1), STKMS(Ref(1, "m1707")));

    page->ZoomedCell = reinterpret_cast<TMultiViewChild*>(page);
    EArray<STKMS> none(10);
    view->CollectStocks(&none);
    page->ZoomedCell = nullptr;
    EXPECT_EQ(none.GetCount(), 0) << "another cell fills the page";
}

TEST_F(TBoardView, TheFontZoomStepsWithinOneToTen) {
    Make(Ref(1, "m1707"));
    struct Case {
        int from, step, to;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{10, 1, 10}, Case{1, -1, 1}, Case{5, -1, 4}}) {
        view->attr.fontZoom = c.from;
        view->ApplyStyle();
        const int height = view->DrawGrid1->DefaultRowHeight;
        view->ViewCommand(ViewCommand::ZoomStep, STKPTR(255, 255, 0xFFFF), c.step, 0);
        EXPECT_EQ(view->attr.fontZoom, c.to) << c.from << " " << c.step;
        if (c.to > c.from) {
            EXPECT_GT(view->DrawGrid1->DefaultRowHeight, height);
        } else if (c.to == c.from) {
            EXPECT_EQ(view->DrawGrid1->DefaultRowHeight, height);
        }
    }
}

// A stored layout without columns shows empty grids and paints without harm.
TEST_F(TBoardView, ALayoutWithoutColumnsShowsEmptyGrids) {
    tree.Tree().WriteFile("vexa/cfg/Setting.ini", "[OpCTableDef]\r\nCount=0\r\n");
    Make(Ref(1, "m1707"));
    EXPECT_EQ(view->Layout.ColumnCount, 0);
    EXPECT_EQ(view->DrawGrid1->ColWidths[0], 0);
    view->RefreshAll();
    UpdateWindow(view->DrawGrid1->GetHandle());
    EXPECT_EQ(view->Chain.RowOrder.size(), 40u);
}

}  // namespace

namespace {

using namespace vxtest;

TEST_F(TBoardView, AResizeBeforeTheFirstShowLaysNothingOut) {
    Make(Ref(1, "m1707"), 800, 400, false);
    const int height = view->DrawGrid1->Height, width = view->DrawGrid1->Width;
    view->SetBounds(0, 0, 700, 300);
    EXPECT_EQ(view->DrawGrid1->Height, height) << "the grids stay as they were";
    EXPECT_EQ(view->DrawGrid1->Width, width);
    SendMessageA(view->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    EXPECT_EQ(view->DrawGrid1->RowCount, 41);
    view->SetBounds(0, 0, 2600, 380);
    EXPECT_FALSE(view->ScrollBar1->Visible) << "laid out again at the new width";
}

// Closing gives the vertical bar its own window procedure back and forgets it.
TEST_F(TBoardView, ClosingRestoresTheScrollBarsProcedure) {
    Make(Ref(1, "m1707"));
    HWND bar = view->ScrollBar2->GetHandle();
    const LONG_PTR hooked = GetWindowLongPtrA(bar, GWLP_WNDPROC);
    TCloseAction action = caNone;
    view->OnClose(view, action);
    EXPECT_EQ(action, caFree);
    EXPECT_NE(GetWindowLongPtrA(bar, GWLP_WNDPROC), hooked);
    // A second close finds no entry and leaves the procedure alone.
    const LONG_PTR own = GetWindowLongPtrA(bar, GWLP_WNDPROC);
    view->OnClose(view, action);
    EXPECT_EQ(GetWindowLongPtrA(bar, GWLP_WNDPROC), own);
}

}  // namespace
