// Grids: cell geometry with fixed and scrolled parts, the current cell moved by mouse and keys, the draw states
// OnDrawCell is given, scrolling by the window's bar, column sizing by dragging a line, and editing a string grid.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/grids.h"

namespace {

// A grid that reports its column-width changes, as a form's grid does to save them.
class TWatchedGrid : public TStringGrid {
  public:
    using TStringGrid::TStringGrid;
    int widthChanges = 0;

  protected:
    void ColWidthsChanged() override {
        ++widthChanges;
        TStringGrid::ColWidthsChanged();
    }
};

// 5 columns of 50 (one fixed), 20 rows of 20 (one fixed), grid lines of 1, in a 260 x 200 client without border.
struct GridForm {
    TForm* form = new TForm(nullptr);
    TWatchedGrid* grid = new TWatchedGrid(form);
    GridForm(TScrollStyle bars = ssVertical) {
        form->BorderStyle = bsNone;
        form->SetBounds(30, 30, 300, 240);
        grid->BorderStyle = bsNone;
        grid->ScrollBars = bars;
        grid->ColCount = 5;
        grid->RowCount = 20;
        grid->DefaultColWidth = 50;
        grid->DefaultRowHeight = 20;
        grid->SetBounds(0, 0, 260 + (bars == ssVertical ? 17 : 0), 200);
        grid->Parent = form;
        form->Show();
        grid->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return grid->Focused(); }));
    }
    ~GridForm() { delete form; }
    HWND H() const { return grid->Handle; }
};

}  // namespace

TEST(Grids, CellRectAndMouseToCellAgreeAcrossFixedAndScrolledParts) {
    GridForm f;
    EXPECT_EQ(f.grid->VisibleRowCount, 8);  // (200 - 21) / 21
    f.grid->TopRow = 5;
    struct Case {
        int x, y, col, row;
    };
    for (auto c : std::vector<Case>{{10, 10, 0, 0},  // fixed corner
                                    {60, 10, 1, 0},  // fixed row keeps its place
                                    {60, 25, 1, 5},  // first scrolled row is TopRow
                                    {50, 25, 0, 5},  // the line belongs to the cell before it
                                    {51, 46, 1, 6},
                                    {250, 190, 4, 13},
                                    {256, 190, -1, 13}}) {  // past the last column
        int col = -2, row = -2;
        f.grid->MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        if (c.col >= 0) {
            TRect r = f.grid->CellRect(c.col, c.row);
            EXPECT_TRUE(c.x >= r.left && c.x <= r.right && c.y >= r.top && c.y <= r.bottom) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(f.grid->CellRect(1, 5).top, 21);
    EXPECT_EQ(f.grid->CellRect(1, 4).Width(), 0);  // scrolled away above
    f.grid->ColWidths[2] = 80;
    EXPECT_EQ(f.grid->CellRect(3, 5).left, 51 + 51 + 81);
}

TEST(Grids, ClicksAndKeysMoveTheCurrentCellThatOnSelectCellMayRefuse) {
    GridForm f;
    std::vector<std::pair<int, int>> asked;
    f.grid->OnSelectCell = [&](TObject*, int col, int row, bool& can) {
        asked.push_back({col, row});
        can = !(col == 3 && row == 3);
    };
    vxtest::Click(f.H(), 120, 50);  // column 2, row 2
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Row == 2; }));
    EXPECT_EQ(f.grid->Col, 2);
    vxtest::Click(f.H(), 60, 10);   // a fixed cell is not selected
    vxtest::Click(f.H(), 170, 70);  // refused
    vxtest::PressKey(f.H(), VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Row == 3; }));
    EXPECT_EQ(f.grid->Col, 2);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {2, 3}}));

    struct Case {
        int key;
        UINT mods;
        int col, row, top;
    };
    // A page is the visible rows less one, so the last row of a page stays in view on the next.
    for (auto c : std::vector<Case>{{VK_NEXT, 0, 2, 10, 8},
                                    {VK_END, 0, 4, 10, 8},
                                    {VK_END, MK_CONTROL, 4, 19, 12},
                                    {VK_HOME, MK_CONTROL, 4, 1, 1},
                                    {VK_HOME, 0, 1, 1, 1},
                                    {VK_UP, 0, 1, 1, 1}}) {  // stops at the first scrolled row
        // Held while the key is read: the layer's key state is the live one, not the queued message's.
        vxtest::KeyDown(f.H(), c.key, "", c.mods);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Col == c.col && f.grid->Row == c.row; }))
            << c.key << " at " << f.grid->Col << "," << f.grid->Row;
        vxtest::KeyUp(f.H(), c.key, c.mods);
        if (c.mods) vxtest::KeyUp(f.H(), VK_CONTROL);
        EXPECT_EQ(f.grid->TopRow, c.top) << c.key;
    }
}

TEST(Grids, ShiftExtendsTheSelectionAndRowSelectTakesWholeRows) {
    GridForm f;
    vxtest::Click(f.H(), 70, 30);                // 1,1
    vxtest::Click(f.H(), 170, 70, 1, MK_SHIFT);  // 3,3
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Row == 3; }));
    TGridRect s = f.grid->Selection;
    EXPECT_EQ((std::vector<int>{s.Left, s.Top, s.Right, s.Bottom}), (std::vector<int>{1, 1, 3, 3}));
    f.grid->Options = f.grid->Options | goRowSelect;
    vxtest::Click(f.H(), 120, 110);  // row 5
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Row == 5; }));
    s = f.grid->Selection;
    EXPECT_EQ((std::vector<int>{s.Left, s.Top, s.Right, s.Bottom}), (std::vector<int>{1, 5, 4, 5}));
}

TEST(Grids, OnDrawCellIsGivenFixedSelectedAndFocusedStates) {
    GridForm f;
    f.grid->Options = f.grid->Options | goRowSelect;
    f.grid->FixedColor = clYellow;
    f.grid->Row = 2;
    std::map<std::pair<int, int>, TGridDrawState> states;
    f.grid->OnDrawCell = [&](TObject*, int col, int row, TRect, TGridDrawState state) { states[{col, row}] = state; };
    f.grid->Invalidate();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return states.size() >= 45; }));
    auto at = [&](int col, int row) { return static_cast<int>(states[std::make_pair(col, row)]); };
    EXPECT_EQ(at(0, 0), gdFixed);
    EXPECT_EQ(at(0, 2), gdFixed);
    EXPECT_EQ(at(1, 2), gdSelected | gdFocused);
    EXPECT_EQ(at(3, 2), gdSelected);
    EXPECT_EQ(at(3, 3), 0);
    auto img = vxtest::GrabWindow(f.H());
    EXPECT_EQ(img.At(25, 10), ColorToRGB(clYellow));            // fixed
    EXPECT_EQ(img.At(160, 52), ColorToRGB(clHighlight));        // the selected row
    EXPECT_EQ(img.At(160, 72), ColorToRGB(clWindow));           // a plain cell
    EXPECT_EQ(img.At(160, 20 + 3 * 21), ColorToRGB(clSilver));  // a grid line
}

TEST(Grids, APaintDrawsOnlyTheCellsItsRegionTouches) {
    GridForm f;
    std::vector<std::pair<int, int>> drawn;
    f.grid->OnDrawCell = [&](TObject*, int col, int row, TRect, TGridDrawState) { drawn.emplace_back(col, row); };
    f.grid->Invalidate();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return drawn.size() >= 45; }));
    // Two cells far apart, as two quotes change two rows: the cells in the box between them are not drawn.
    drawn.clear();
    const TRect a = f.grid->CellRect(1, 2), b = f.grid->CellRect(3, 7);
    InvalidateRect(f.H(), &a, FALSE);
    InvalidateRect(f.H(), &b, FALSE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return drawn.size() >= 2; }));
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{1, 2}, {3, 7}}));
}

TEST(Grids, TheVerticalBarScrollsTopRowAndShowsOnlyWhenRowsOverflow) {
    GridForm f;
    int changes = 0;
    f.grid->OnTopLeftChanged = [&](TObject*) { ++changes; };
    EXPECT_TRUE(GetWindowLongA(f.H(), GWL_STYLE) & WS_VSCROLL);
    vxtest::Click(f.H(), 268, 190);  // the bar's down arrow
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->TopRow == 2; }));
    vxtest::Click(f.H(), 268, 150);  // below the thumb: a page
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->TopRow == 10; }));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(f.grid->Row, 1);                         // scrolling leaves the current cell where it was
    vxtest::Wheel(f.H(), 100, 100, -2 * WHEEL_DELTA);  // the wheel moves the current row
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Row == 3; }));
    f.grid->RowCount = 5;
    EXPECT_FALSE(GetWindowLongA(f.H(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(f.grid->TopRow, 1);
}

TEST(Grids, TheHorizontalBarScrollsLeftColBehindTheFixedColumnAndKeysBringTheColumnIntoView) {
    GridForm f(ssBoth);  // a 243 x 183 client beside and above the bars
    f.grid->ColCount = 12;
    EXPECT_TRUE(GetWindowLongA(f.H(), GWL_STYLE) & WS_HSCROLL);
    int changes = 0;
    f.grid->OnTopLeftChanged = [&](TObject*) { ++changes; };
    vxtest::Click(f.H(), 235, 191);  // the horizontal bar's right arrow
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->LeftCol == 2; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.grid->CellRect(1, 1).Width(), 0);  // scrolled away behind the fixed column
    EXPECT_EQ(f.grid->CellRect(2, 1).left, 51);
    int col = -1, row = -1;
    f.grid->MouseToCell(10, 30, col, row);
    EXPECT_EQ(col, 0);  // the fixed column stays put
    f.grid->MouseToCell(60, 30, col, row);
    EXPECT_EQ(col, 2);
    struct Case {
        int key, col, left;
    };
    // The last three columns fill what the fixed column leaves; Home goes back to the first scrolled one.
    for (auto c : std::vector<Case>{{VK_END, 11, 9}, {VK_HOME, 1, 1}}) {
        vxtest::PressKey(f.H(), c.key);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Col == c.col; })) << c.key;
        EXPECT_EQ(f.grid->LeftCol, c.left) << c.key;
    }
    f.grid->ColCount = 4;
    EXPECT_FALSE(GetWindowLongA(f.H(), GWL_STYLE) & WS_HSCROLL);
}

TEST(Grids, DraggingAColumnLineInTheFixedRowSizesTheColumnOnce) {
    GridForm f;
    f.grid->Options = f.grid->Options | goColSizing;
    f.grid->widthChanges = 0;
    vxtest::MouseDown(f.H(), 101, 10);  // the line right of column 1
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == f.H(); }));
    vxtest::MouseMove(f.H(), 121, 12);
    vxtest::MouseMove(f.H(), 131, 12);
    vxtest::MouseUp(f.H(), 131, 12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->widthChanges > 0; }));
    EXPECT_EQ(f.grid->ColWidths[1], 80);
    EXPECT_EQ(f.grid->widthChanges, 1);
    // Lines below the fixed rows do not size.
    vxtest::MouseDown(f.H(), 101, 60);
    vxtest::MouseMove(f.H(), 121, 60);
    vxtest::MouseUp(f.H(), 121, 60);
    vxtest::Drain(f.H());
    EXPECT_EQ(f.grid->ColWidths[1], 80);
}

TEST(Grids, StringGridEditsTheCurrentCellInPlace) {
    GridForm f;
    f.grid->Options = f.grid->Options | goEditing;
    f.grid->Cells[2][1] = "old";
    std::vector<std::string> set;
    f.grid->OnSetEditText = [&](TObject*, int, int, const AnsiString& v) { set.push_back(v.c_str()); };
    vxtest::Click(f.H(), 120, 30);  // 2,1
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Col == 2; }));
    vxtest::PressKey(f.H(), 'N', "n");  // typing opens the editor with what was typed
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->EditorMode; }));
    HWND editor = GetFocus();
    ASSERT_NE(editor, f.H());
    vxtest::PressKey(editor, 'E', "e");
    vxtest::PressKey(editor, VK_RETURN, "\r");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.grid->EditorMode; }));
    EXPECT_EQ(f.grid->Cells[2][1], "ne");
    EXPECT_EQ(set, (std::vector<std::string>{"ne"}));
    EXPECT_EQ(GetFocus(), f.H());
    // Escape leaves the cell as it was; a navigation key keeps the text and moves on.
    vxtest::PressKey(f.H(), VK_F2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->EditorMode; }));
    vxtest::PressKey(GetFocus(), 'X', "x");
    vxtest::PressKey(GetFocus(), VK_ESCAPE, "\x1b");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.grid->EditorMode; }));
    EXPECT_EQ(f.grid->Cells[2][1], "ne");
    vxtest::PressKey(f.H(), VK_F2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->EditorMode; }));
    vxtest::PressKey(GetFocus(), 'Z', "z");  // over the text the editor opened with, selected
    vxtest::PressKey(GetFocus(), VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Row == 2; }));
    EXPECT_EQ(f.grid->Cells[2][1], "z");
    EXPECT_FALSE(f.grid->EditorMode);
}

TEST(Grids, EnterAndEscInTheCellEditorReachTheGridsKeyHandlerFirst) {
    GridForm f;
    f.grid->Options = f.grid->Options | goEditing;
    std::vector<WORD> seen;
    f.grid->OnKeyDown = [&](TObject* sender, WORD& key, TShiftState) {
        EXPECT_EQ(sender, f.grid);
        seen.push_back(key);
        if (key == VK_ESCAPE) key = 0;  // taken: the editor stays open
    };
    vxtest::Click(f.H(), 120, 30);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->Col == 2; }));
    vxtest::PressKey(f.H(), VK_F2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.grid->EditorMode; }));
    seen.clear();
    vxtest::PressKey(GetFocus(), 'A', "a");
    vxtest::PressKey(GetFocus(), VK_ESCAPE, "\x1b");
    vxtest::PressKey(GetFocus(), VK_RETURN, "\r");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.grid->EditorMode; }));
    EXPECT_EQ(seen, (std::vector<WORD>{VK_ESCAPE, VK_RETURN}));
    EXPECT_EQ(f.grid->Cells[2][1], "a");
}

TEST(Grids, AStringGridLosesTheCellsItIsCutDownFrom) {
    GridForm f;
    f.grid->Cells[4][19] = "last";
    f.grid->Cells[1][1] = "kept";
    f.grid->RowCount = 10;
    f.grid->ColCount = 3;
    f.grid->Cells[2][12] = "filled before the count";
    f.grid->RowCount = 20;
    f.grid->ColCount = 5;
    EXPECT_EQ(f.grid->Cells[4][19], "");
    EXPECT_EQ(f.grid->Cells[1][1], "kept");
    EXPECT_EQ(f.grid->Cells[2][12], "filled before the count");
}

TEST(Grids, DraggingATitleOntoAnotherMovesTheColumnWithItsWidthAndCells) {
    GridForm f;
    f.grid->Options = f.grid->Options | goColMoving;
    f.grid->ColWidths[2] = 70;
    for (int c = 0; c < 5; ++c) f.grid->Cells[c][3] = AnsiString(("c" + std::to_string(c)).c_str());
    std::vector<std::pair<int, int>> moves;
    f.grid->OnColumnMoved = [&](TObject*, int from, int to) { moves.push_back({from, to}); };
    auto drag = [&](int fromX, int toX, int y = 10) {
        vxtest::MouseDown(f.H(), fromX, y);
        vxtest::MouseMove(f.H(), (fromX + toX) / 2, y);
        vxtest::MouseMove(f.H(), toX, y);
        vxtest::MouseUp(f.H(), toX, y);
        vxtest::Drain(f.H());
    };
    // Columns start at 0, 51, 102, 173, 224: column 1's title onto column 3's.
    drag(75, 200);
    ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(f.grid->ColWidths[1], 70);
    EXPECT_EQ(f.grid->ColWidths[3], 50);
    EXPECT_STREQ(f.grid->GetCell(3, 3).c_str(), "c1");
    EXPECT_STREQ(f.grid->GetCell(1, 3).c_str(), "c2");
    EXPECT_STREQ(f.grid->GetCell(0, 3).c_str(), "c0");

    moves.clear();
    drag(200, 10);      // onto the fixed column: the first scrolling one
    drag(75, 75);       // a click on a title
    drag(75, 200, 60);  // a drag below the titles
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_STREQ(f.grid->GetCell(1, 3).c_str(), "c1");
    f.grid->Options = f.grid->Options & ~TGridOptions(goColMoving);
    drag(75, 200);
    EXPECT_EQ(moves.size(), 1u) << "without goColMoving titles stay";
}

TEST(Grids, SettingsThatChangeNothingDrawNothingAndRowsAddedAtTheEndDrawOnlyBelowTheKeptRows) {
    GridForm f;
    f.grid->RowCount = 4;
    f.grid->FixedRows = 1;
    std::vector<std::pair<int, int>> drawn;
    f.grid->OnDrawCell = [&](TObject*, int col, int row, TRect, TGridDrawState) { drawn.emplace_back(col, row); };
    f.grid->Invalidate();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return drawn.size() >= 20; }));
    // A chart's deal list sets these on every deal: unchanged, they must not redraw the list.
    drawn.clear();
    f.grid->FixedRows = 1;
    f.grid->SetOptions(f.grid->GetOptions());
    f.grid->SetGridLineWidth(f.grid->GetGridLineWidth());
    const TRect sentinel = f.grid->CellRect(2, 1);
    InvalidateRect(f.H(), &sentinel, FALSE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !drawn.empty(); }));
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{2, 1}}));
    // Two rows added at the end: the four rows above stay as drawn.
    drawn.clear();
    f.grid->RowCount = 6;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return drawn.size() >= 10; }));
    for (const auto& [col, row] : drawn) EXPECT_GE(row, 4) << "cell " << col << "," << row;
    // One row taken off the end: nothing above it is drawn again.
    drawn.clear();
    f.grid->RowCount = 5;
    InvalidateRect(f.H(), &sentinel, FALSE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !drawn.empty(); }));
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{2, 1}}));
}
