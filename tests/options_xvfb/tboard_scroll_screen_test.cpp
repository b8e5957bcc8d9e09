// The option T-board's three grids stay on one row whatever scrolls them: page keys, home and end, arrows and the
// wheel past the edges, the vertical bar's arrow and trough, a click on a half-shown row; for a commodity chain and
// an index-option chain, whose strike column shows each strike in its own market's terms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "marketdata/market_data.h"
#include "options/tboard_cells.h"
#include "tests/options/tboard_view_fixture.h"
#include "tests/shared/board_screen.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

// One row of the parameter table: each TEST_P in this file runs once per case. The name ends up
// both in the test's name, where gtest accepts only letters, digits and underscores and wants no
// duplicates, and in the saved picture's file name.
struct ChainCase {
    const char* name;
    int market;
    const char* contract;  // a call the board opens on
    // Expected text of grid rows 1 and 40, compared character for character, so the two decimals
    // count.
    const char* firstStrike;
    const char* lastStrike;
};

// Holds the helpers that the scrolling steps share. The host's bounds match the 800 by 460 that
// both tests pass to Make.
class TBoardScrolling : public TBoardView, public ::testing::WithParamInterface<ChainCase> {
  protected:
    TBoardScrolling() : TBoardView(true) {
        UseDarkBoardScheme(RGB(0, 0, 160));
        host.SetBounds(100, 100, 800, 460);
    }
    // Calls, strikes and puts show the same rows, and the two side grids the same columns.
    void ExpectOneRow(const std::string& what) const {
        // These are EXPECTs, so one run reports each grid that is out of step instead of stopping
        // at the first.
        EXPECT_EQ(view->DrawGrid2->TopRow, view->DrawGrid1->TopRow) << what << ": puts against calls";
        EXPECT_EQ(view->DrawMidGrid1->TopRow, view->DrawGrid1->TopRow) << what << ": strikes against calls";
        // The strikes grid is left out here: only the two side grids share a column layout.
        EXPECT_EQ(view->DrawGrid2->LeftCol, view->DrawGrid1->LeftCol) << what << ": the side grids' columns";
    }
    static void Press(TMsgDrawGrid* grid, int key, UINT keys = 0) { PressKey(grid->GetHandle(), key, "", keys); }
    static void ClickAt(TWinControl* control, int x, int y) { Click(control->GetHandle(), x, y); }
};

TEST_P(TBoardScrolling, EveryScrollPathKeepsCallsStrikesAndPutsOnOneRow) {
    const ChainCase& c = GetParam();
    Make(Ref(c.market, c.contract), 800, 460);
    // The steps below need a cell too small for the chain: if all rows and columns fitted, nothing
    // could scroll and the waits on topMoved would run out.
    ASSERT_TRUE(PumpUntil([&] { return view->Panel1->Visible && view->ScrollBar1->Visible; }));
    ASSERT_EQ(view->Chain.RowOrder.size(), 40u);
    TReportTStl* v = view;
    // Row 0 is the title, so 40 strikes make 41 rows and the last one is 40.
    const int last = v->DrawGrid1->RowCount - 1;
    // The done conditions capture these by reference, and the loop refreshes them before each
    // step; they must outlive the steps vector.
    int top = 1, left = 0, updates = 0;
    // True as soon as either side grid has moved. The wait can therefore end with one grid still
    // behind, which ExpectOneRow then reports.
    auto topMoved = [&] { return v->DrawGrid1->TopRow != top || v->DrawGrid2->TopRow != top; };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
    };
    // The order matters, as each step starts from the position the previous one left: PageUp needs
    // the pages scrolled down before it, Home needs the columns End shifted, and the wheel wraps
    // to row 1 only because the Up step ended on the last row.
    const std::vector<Step> steps = {
        {"a click on a put", [&] { ClickAt(v->DrawGrid2, 20, v->DrawGrid2->CellRect(1, 3).top + 3); },
         [&] { return v->FocusRow == 3 && v->DrawGrid2->Focused(); }},
        {"PageDown in the puts grid", [&] { Press(v->DrawGrid2, VK_NEXT); }, topMoved},
        {"PageDown in the calls grid", [&] { Press(v->DrawGrid1, VK_NEXT); }, topMoved},
        {"PageUp in the strikes", [&] { Press(v->DrawMidGrid1, VK_PRIOR); }, topMoved},
        {"Ctrl+End in the puts grid", [&] { Press(v->DrawGrid2, VK_END, MK_CONTROL); }, topMoved},
        {"Ctrl+Home in the puts grid", [&] { Press(v->DrawGrid2, VK_HOME, MK_CONTROL); },
         [&] { return v->DrawGrid2->TopRow == 1; }},
        {"End in the puts grid", [&] { Press(v->DrawGrid2, VK_END); },
         [&] { return v->DrawGrid2->LeftCol != left || v->DrawGrid1->LeftCol != left; }},
        {"Home in the calls grid", [&] { Press(v->DrawGrid1, VK_HOME); },
         [&] { return v->DrawGrid1->LeftCol != left || v->DrawGrid2->LeftCol != left; }},
        {"Up past row 1 to the last row",
         [&] {
             // The count is taken once, before the selection moves. From row 3 it gives three
             // presses: to 2, to 1, and then round to the last row.
             for (int n = v->FocusRow; n > 0; --n) Press(v->DrawGrid2, VK_UP);
         },
         [&] { return v->FocusRow == last && topMoved(); }},
        {"the wheel past the last row", [&] { Wheel(v->DrawGrid2->GetHandle(), 20, 40, -120); },
         [&] { return v->FocusRow == 1 && topMoved(); }},
        {"a click on the half-shown bottom row of the puts grid",
         [&] {
             // The first row after the fully visible ones, that is, the one cut off by the grid's
             // lower edge.
             const int bottom = v->DrawGrid2->TopRow + v->DrawGrid2->VisibleRowCount;
             // A failed ASSERT leaves only this lambda; the loop still goes on to wait for the
             // step's condition.
             ASSERT_LE(bottom, last);
             int y = 0;
             // Adds the title's height and those of the rows from TopRow up to bottom, skipping
             // rows scrolled out of sight. With TopRow 5 and 10 visible rows, bottom is 15 and the
             // sum covers rows 0 and 5 to 14, which is where row 15 starts.
             for (int r = 0; r < bottom; ++r)
                 if (r == 0 || r >= v->DrawGrid2->TopRow) y += v->DrawGrid2->RowHeights[r];
             ASSERT_LT(y + 2, v->DrawGrid2->Height);
             ClickAt(v->DrawGrid2, 20, y + 2);
         },
         topMoved},
        {"the bar's down arrow", [&] { ClickAt(v->ScrollBar2, 8, v->ScrollBar2->Height - 6); }, topMoved},
        {"the bar's trough below the thumb", [&] { ClickAt(v->ScrollBar2, 8, v->ScrollBar2->Height - 30); }, topMoved},
    };
    for (const Step& s : steps) {
        // Taken before the action, so that a change made while the action itself runs still
        // counts.
        top = v->DrawGrid1->TopRow;
        left = v->DrawGrid1->LeftCol;
        updates = host.subscriptionUpdates;
        s.act();
        // Fatal, because the later steps build on the position this one should have reached.
        ASSERT_TRUE(PumpUntil(s.done)) << s.what;
        ExpectOneRow(s.what);
        // End and Home may shift only the columns, so a new subscription is demanded only when the
        // top row differs.
        if (v->DrawGrid1->TopRow != top) {
            EXPECT_TRUE(PumpUntil([&] { return host.subscriptionUpdates > updates; }))
                << s.what << ": the rows shown changed, so does the subscription";
        }
    }
    packgrab::ScreenShot shot(host.GetHandle(), 800, 460);
    ASSERT_TRUE(PumpUntil([&] { return shot.Shows(v->DrawGrid1) && shot.Shows(v->DrawMidGrid1); }));
    shot.Save((std::string("tboard_scrolled_") + c.name).c_str());
}

TEST_P(TBoardScrolling, TheStrikeColumnShowsEachStrikeInItsMarketsTerms) {
    const ChainCase& c = GetParam();
    Make(Ref(c.market, c.contract), 800, 460);
    ASSERT_EQ(view->Chain.RowOrder.size(), 40u);
    const NAMEITEM* underlying = GetNameItem(SideContract(view->Chain.Underlying));
    ASSERT_NE(underlying, nullptr);
    // Asks StrikeText directly with the row's key and both sides' contracts, so the check doesn't
    // depend on what has been painted.
    auto text = [&](int r) {
        const TStlStk* row = view->Chain.GridRow(r);
        return StrikeText(view->Chain.GridRowKey(r), row->Call, row->CallPresent, row->Put, row->PutPresent,
                          *underlying);
    };
    // Grid rows count from 1 below the title. In the commodity chain strikes rise by 50, so row 40
    // holds 2000 + 39 * 50 = 3950.
    EXPECT_EQ(text(1), c.firstStrike);
    EXPECT_EQ(text(40), c.lastStrike);
}

INSTANTIATE_TEST_SUITE_P(EachMarket, TBoardScrolling,
                         ::testing::Values(ChainCase{"commodity", 1, "m1707-C-2050", "2000.00", "3950.00"},
                                           ChainCase{"index", 2, "IO2601-C-3050", "3000.00", "4950.00"}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
