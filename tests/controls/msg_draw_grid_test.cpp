// TMsgDrawGrid: key and mouse messages reach the form's handlers first and the grid only when a handler clears
// Handled; the column-width and painted notices.
#include "controls/msg_draw_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack_fixtures.h"

using packtest::ShownForm;

namespace {

// Sets the counts and default sizes before the form is shown. Five columns of 50 and eight rows of
// 20 need about 250 by 160 pixels, so the cells clicked below, up to column 3 and row 5, lie
// inside the 300 by 200 control without scrolling.
TMsgDrawGrid* Grid(ShownForm& f) {
    auto* grid = f.Add<TMsgDrawGrid>(10, 10, 300, 200);
    grid->ColCount = 5;
    grid->RowCount = 8;
    grid->DefaultColWidth = 50;
    grid->DefaultRowHeight = 20;
    return grid;
}

}  // namespace

TEST(MsgDrawGridKeys, AHandlerLeavingHandledSwallowsTheKeyAndOneClearingItPassesItOn) {
    ShownForm f;
    TMsgDrawGrid* grid = Grid(f);
    int baseKeyDowns = 0;
    std::vector<int> keys;
    bool pass = false;
    // The ordinary key event serves as a probe for the base's key handling: it stays at 0 while
    // the key is swallowed and reaches 1 once it is passed on.
    grid->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++baseKeyDowns; };
    grid->OnKeyDown2 = [&](TObject* sender, int key, bool& handled) {
        EXPECT_EQ(sender, grid);
        EXPECT_TRUE(handled) << "Handled starts true";
        keys.push_back(key);
        if (pass) handled = false;
    };
    f.Show();
    grid->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return grid->Focused(); }));
    // The starting row is read rather than assumed, so both checks on the move are relative to it.
    int row = grid->Row;
    vxtest::PressKey(grid->Handle, VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return keys.size() == 1; }));
    // Whatever is still queued must act before the checks that nothing happened; otherwise an
    // unchanged row could just mean an unfinished key.
    vxtest::Drain(grid->Handle);
    EXPECT_EQ(grid->Row, row) << "no selection move";
    EXPECT_EQ(baseKeyDowns, 0);
    EXPECT_EQ(keys[0], VK_DOWN);

    pass = true;
    vxtest::PressKey(grid->Handle, VK_DOWN);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return grid->Row == row + 1; }));
    EXPECT_EQ(baseKeyDowns, 1);
}

TEST(MsgDrawGridMouse, ButtonHandlersDecideAndWithoutThemTheGridSelects) {
    ShownForm f;
    TMsgDrawGrid* grid = Grid(f);
    f.Show();
    HWND h = grid->Handle;
    TRect cell = grid->CellRect(2, 3);
    vxtest::Click(h, cell.left + 5, cell.top + 5);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return grid->Row == 3 && grid->Col == 2; })) << "no handler: the base grid";

    std::vector<int> downs;
    // The flag is left alone, so the press is swallowed. Each press adds two numbers, which makes
    // a size of 2 one press.
    grid->OnLButtonDown = [&](TObject*, int x, int y, bool&) { downs.insert(downs.end(), {x, y}); };
    TRect other = grid->CellRect(3, 5);
    vxtest::Click(h, other.left + 5, other.top + 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return downs.size() == 2; }));
    vxtest::Drain(h);
    EXPECT_EQ(downs, (std::vector<int>{other.left + 5, other.top + 5}));
    EXPECT_EQ(grid->Row, 3) << "swallowed: the selection stays";

    int rights = 0;
    grid->OnRButtonUp = [&](TObject*, int, int, bool& handled) {
        ++rights;
        handled = false;
    };
    // Now the handler clears the flag, and the click that was swallowed before selects column 3,
    // row 5.
    grid->OnLButtonDown = [&](TObject*, int, int, bool& handled) { handled = false; };
    vxtest::Click(h, other.left + 5, other.top + 5);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return grid->Row == 5 && grid->Col == 3; }));
    vxtest::Click(h, other.left + 5, other.top + 5, 2);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return rights == 1; }));
}

TEST(MsgDrawGridNotices, ColumnWidthsChangedAndPaintedAfterTheCells) {
    ShownForm f;
    TMsgDrawGrid* grid = Grid(f);
    // Starting at -1 lets the wait below end only after a painted notice that followed at least
    // one drawn cell.
    int widths = 0, cells = 0, cellsAtPainted = -1;
    grid->OnColWidthsChanged = [&](TObject*) { ++widths; };
    grid->OnDrawCell = [&](TObject*, int, int, TRect, TGridDrawState) { ++cells; };
    grid->OnPainted = [&](TObject*) { cellsAtPainted = cells; };
    f.Show();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return cellsAtPainted > 0; }));
    EXPECT_EQ(cellsAtPainted, cells);
    // No pumping follows, so the notice has to arrive within the assignment itself.
    grid->ColWidths[1] = 90;
    EXPECT_EQ(widths, 1);
}
