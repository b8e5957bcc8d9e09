// The T-board's column layout: the OpCTableDef settings, the view's copy with its packed sort state, column widths
// in characters and pixels, and the sharing of the view between the three grids.
#include <gtest/gtest.h>

#include <string>

#include "options/tboard_geometry.h"
#include "options/tboard_table_defs.h"
#include "vcl/scrollbar.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// Turns column settings into the T-board's layout, then layout numbers into pixels and scroll
// positions. Settings text goes into the shipped ini, LoadOptionTableDefs fills a view from it,
// SyncTableDef carries the view back into the global definitions and SaveOptionTableDefs writes
// them to the user's ini. Those definitions outlive a view, so the fixture frees them before and
// after each test. The later tests need no fixture: they call the width, placement and scroll
// functions with plain numbers.
class Layout : public OptionTable {
  protected:
    Layout() : OptionTable({}) {
        FreeOptionTableDefs();
        EXPECT_TRUE(Build());
    }
    ~Layout() override { FreeOptionTableDefs(); }
    // Writes the shipped file, while UserSettings reads the user's one; the saving test depends on
    // the two being separate.
    void Settings(const std::string& text) { tree.Tree().WriteFile("vexa/cfg/Setting.ini", text); }
    std::string UserSettings() { return tree.Tree().ReadFile("VexaUser/Setting.ini"); }
    // Joins the entries below ColumnCount, so stale ids behind the count stay out and a count of 0
    // gives an empty text.
    static std::string Ids(const TBoardLayout& v) {
        std::string text;
        for (int i = 0; i < v.ColumnCount; ++i) text += (i ? "," : "") + std::to_string(v.ColumnIds[i]);
        return text;
    }
    static std::string Widths(const TBoardLayout& v) {
        std::string text;
        for (int i = 0; i < v.ColumnCount; ++i) text += (i ? "," : "") + std::to_string(v.ColumnWidths[i]);
        return text;
    }
    TBoardLayout view;
};

TEST_F(Layout, WithoutTheSectionTheShippedColumnsSortByStrike) {
    LoadOptionTableDefs(view);
    EXPECT_EQ(view.ColumnCount, 11);
    EXPECT_EQ(Ids(view), "6,10,11,7,59,30,24,25,28,26,29");
    EXPECT_EQ(Widths(view), "8,8,8,8,8,6,6,6,6,7,8");
    EXPECT_EQ(view.FixedColumns, 0);
    EXPECT_EQ(view.SortSide, 2) << "sort column 0 is not among the ids";
}

TEST_F(Layout, SettingsAreReadWithinTheGridsLimits) {
    std::string many;
    // 200 ids, more than the layout holds, wrapping at 90 so that the id at any index can be
    // computed.
    for (int i = 0; i < 200; ++i) many += std::to_string(i % 90) + ",";
    struct Case {
        const char* section;
        int count, fixed;
        std::string ids;
    };
    // An empty entry is skipped, text without a leading number reads as 0 and "7abc" as 7. Three
    // fixed columns out of three become 2, leaving one to scroll, and a negative count becomes 0.
    for (const Case& c : std::vector<Case>{
             {"Count=2\nId=6,,10\nColWidth=8,9\n", 2, 0, "6,10"},
             {"Count=3\nId=x,7abc,-4\n", 3, 0, "0,7,-4"},
             {"Count=3\nFixedCol=3\nId=6,7,10\n", 3, 2, "6,7,10"},
             {"Count=0\nFixedCol=1\n", 0, 0, ""},
             {"Count=-5\n", 0, 0, ""},
         }) {
        // Dropped before the new text is written, so that the load starts from this case's section
        // and not from the previous one.
        FreeOptionTableDefs();
        Settings(std::string("[OpCTableDef]\n") + c.section);
        TBoardLayout v;
        LoadOptionTableDefs(v);
        EXPECT_EQ(v.ColumnCount, c.count) << c.section;
        EXPECT_EQ(v.FixedColumns, c.fixed) << c.section;
        EXPECT_EQ(Ids(v), c.ids) << c.section;
    }
    FreeOptionTableDefs();
    Settings("[OpCTableDef]\nCount=200\nId=" + many + "\n");
    LoadOptionTableDefs(view);
    EXPECT_EQ(view.ColumnCount, 128);
    // The list is cut at 128 entries, not rejected; the last one kept is 127 - 90 = 37.
    EXPECT_EQ(view.ColumnIds[127], 127 % 90);
}

TEST_F(Layout, TheSortStateIsPackedOneFieldPerByte) {
    // Column 10 descending on the puts, scrolled to column 1, with two fixed columns.
    Settings("[OpCTableDef]\nCount=4\nFixedCol=2\nId=6,10,11,7\nVer=" +
             std::to_string(10 | 1 << 8 | 1 << 16 | 1 << 24) + "\n");
    // The lowest byte of Ver is the sort column and the highest the left column, with direction
    // and side between them. The stored left column 1 lies among the two fixed columns 0 and 1, so
    // it loads as 2.
    LoadOptionTableDefs(view);
    EXPECT_EQ(view.SortColumn, 10);
    EXPECT_TRUE(view.SortDescending);
    EXPECT_EQ(view.SortSide, 1);
    EXPECT_EQ(view.LeftColumn, 2) << "a left column among the fixed ones starts at the first scrolling column";
    view.LeftColumn = 3;
    // With true the view is copied into the definitions; only the top byte changes here, from 1 to
    // 3.
    SyncTableDef(view, true);
    EXPECT_EQ(OptionTableDefs->ver[0], 10 | 1 << 8 | 1 << 16 | 3 << 24);
}

TEST_F(Layout, SavingCutsTheListsAtTheCountAndKeepsOnlyWhatDiffersFromTheShippedFile) {
    Settings("[OpCTableDef]\nCount=11\nId=6,10,11,7,59,30,24,25,28,26,29\nColWidth=8,8,8,8,8,6,6,6,6,7,8\n");
    LoadOptionTableDefs(view);
    // The view still equals the shipped section, so no id list reaches the user's file.
    SaveOptionTableDefs();
    EXPECT_EQ(UserSettings().find("Id="), std::string::npos) << UserSettings();
    view.ColumnCount = 2;
    view.ColumnIds[0] = 7, view.ColumnIds[1] = 6;
    // Has to come before the save, which takes no view and writes what the definitions hold.
    SyncTableDef(view, true);
    SaveOptionTableDefs();
    const std::string saved = UserSettings();
    EXPECT_NE(saved.find("Id=7,6\r\n"), std::string::npos) << saved;
    // The widths were not edited, but cutting them at two columns makes the list differ from the
    // shipped eleven, so it is saved too.
    EXPECT_NE(saved.find("ColWidth=8,8\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Count=2"), std::string::npos) << saved;
}

TEST(ColumnWidths, CharactersBecomePixelsByTheColumnsFont) {
    // In the order given: the width of a title character, a digit, a wide name character and a big
    // digit. The expected widths add 6 pixels to the wider of title and content, as in 8 x 8 + 6 =
    // 70.
    const ColumnMeasures m{12, 8, 14, 10};
    struct Case {
        int id, chars, pixels;
    };
    // Names round up: 5 characters make 3 wide ones, 3 x 14 + 6 = 48. Bid and ask take 8 x 10 + 6
    // = 86. An empty title still counts (0 + 3) / 2 = 1 character, hence 12 + 6 = 18 for id 95.
    for (const Case& c : std::vector<Case>{
             {6, 8, 70},   // 8 x 8 beats the title's 3 x 12
             {6, 0, 42},   // the title alone
             {1, 5, 48},   // names: half as many wide characters
             {25, 8, 86},  // bid and ask in the big digit font
             {2, 1, 78},   // "昨收/昨结": (9 + 3) / 2 title characters
             {-1, 8, 70},  // an id outside the vocabulary has an empty title
             {95, 0, 18},
         })
        EXPECT_EQ(ColumnPixelWidth(c.id, c.chars, m), c.pixels) << c.id << " " << c.chars;
}

TEST(ColumnWidths, ADraggedColumnKeepsTheCharactersItCovers) {
    const ColumnMeasures m{12, 8, 14, 10};
    // 9 characters would cover 78 pixels and 10 cover 86, so a drag to 79 rounds up to 10.
    const int chars = DraggedColumnChars(79, 8, ColumnPixelWidth(6, 8, m));
    EXPECT_EQ(chars, 10);
    EXPECT_EQ(ColumnPixelWidth(6, chars, m), 86);
    EXPECT_EQ(DraggedColumnChars(120, 0, ColumnPixelWidth(6, 0, m)), 0) << "a column of no characters stays so";
    EXPECT_EQ(DraggedColumnChars(70, 8, 70), 8);
}

TEST(GridPlacement, ScrollBarsShowWhereTheGridsDoNotFit) {
    struct Case {
        int width, height;
        bool horz, vert;
        int side, mid;
    };
    // Columns 300 wide, rows 400 high, strikes 101 wide, bars 17, header 40.
    for (const Case& c : std::vector<Case>{
             {800, 500, false, false, 300, 101},  // the grids keep their natural width
             {800, 300, false, true, 300, 101},
             {600, 500, true, false, 249, 102},  // (600 - 101) / 2 = 249, the odd pixel to the strikes
             {600, 300, true, true, 241, 101},   // (600 - 17 - 101) / 2
         }) {
        // The header height is not set here, so the 40 in the height check below is the code's own
        // value.
        GridSpace s;
        s.clientWidth = c.width, s.clientHeight = c.height;
        s.midWidth = 101, s.vertBarWidth = 17, s.horzBarHeight = 17;
        s.columnsWidth = 300, s.rowsHeight = 400;
        // Both side grids and the strikes need 2 x 300 + 101 = 701 pixels, so 800 is enough and
        // 600 is not. Rows have the client height less the header: 500 - 40 = 460 holds 400, 300 -
        // 40 = 260 does not.
        const GridPlacement p = PlaceGrids(s);
        EXPECT_EQ(p.horzBar, c.horz) << c.width << "x" << c.height;
        EXPECT_EQ(p.vertBar, c.vert) << c.width << "x" << c.height;
        EXPECT_EQ(p.sideWidth, c.side) << c.width << "x" << c.height;
        EXPECT_EQ(p.midWidth, c.mid) << c.width << "x" << c.height;
        EXPECT_EQ(p.putsLeft, p.sideWidth + p.midWidth);
        EXPECT_EQ(p.gridHeight, c.height - 40 - (c.horz ? 17 : 0));
    }
}

// The result is a number of columns, not pixels. At 69 the first column's 50 fits and the next 70
// does not, which leaves four hidden.
TEST(GridPlacement, HiddenColumnsCountFromTheFirstThatDoesNotFit) {
    const std::vector<int> widths = {50, 70, 70, 70, 70};
    EXPECT_EQ(HiddenColumns(widths, 1, 400), 0);
    EXPECT_EQ(HiddenColumns(widths, 1, 200), 2) << "from column 3 on";
    EXPECT_EQ(HiddenColumns(widths, 0, 69), 4);
}

}  // namespace

namespace {

// Four scrolling columns of 100 and one fixed of 50, a side grid showing 250 pixels of scrolling columns.
const std::vector<int> kWidths = {50, 100, 100, 100, 100};

// The left edges of columns 1 to 4 are 0, 100, 200 and 300, the fixed column not counted. A page
// down from column 1 reaches 200, the last edge within 250; a page up from 300 stops at 100.
TEST(HorizontalScroll, EachScrollCodeMovesTheFirstColumn) {
    struct Case {
        int code, pos, current, column, rebuilt;
    };
    // scrollMax: 400 - 250 = 150.
    for (const Case& c : std::vector<Case>{
             {scLineUp, 0, 1, 1, 0},        // not below the first scrolling column
             {scLineDown, 50, 1, 2, 100},   // one column on
             {scPageUp, 0, 4, 2, 100},      // back by a grid's width
             {scPageDown, 150, 1, 3, 200},  // a page on
             {scTrack, 120, 1, 3, 200},     // the column whose left edge reaches the position
             {scLineDown, 150, 4, 3, 150},  // the sum passed the end before column 3's width: back to it
         }) {
        // The call rewrites the position to match the column it chose, so each case passes a copy.
        int pos = c.pos;
        EXPECT_EQ(HorzScrollColumn(c.code, pos, c.current, kWidths, 1, 250, -1, 150), c.column) << c.code;
        EXPECT_EQ(pos, c.rebuilt) << c.code;
    }
    // -1 tells the caller that nothing has to move.
    int pos = 100;
    EXPECT_EQ(HorzScrollColumn(scTrack, pos, 1, kWidths, 1, 250, 100, 150), -1) << "the position last applied";
    pos = 0;
    EXPECT_EQ(HorzScrollColumn(scTrack, pos, 1, kWidths, 1, 250, -1, 150), -1) << "already the first column";
}

TEST(HorizontalScroll, AFirstShowKeepsNoEmptySpaceAtTheRight) {
    // From the right, columns 4 and 3 take 200 of the 250 pixels and column 2 would make 300, so 3
    // is the furthest start.
    EXPECT_EQ(RightmostLeftColumn(kWidths, 1, 250), 3);
    EXPECT_EQ(RightmostLeftColumn(kWidths, 1, 1000), 1) << "all fit: the fixed columns' end";
    EXPECT_EQ(RightmostLeftColumn(kWidths, 0, 50), 4) << "at most the last column";
}

// Height 0 is the title row, so rows 1 to 4 have their tops at 0, 20, 50 and 70. Position 45 goes
// on to row 3 at 50. Position 999 stops there as well, because rows 3 and 4 fill 40 of the 50
// pixels while row 2 would make 70.
TEST(VerticalScroll, TheRowWhoseTopReachesThePositionComesFirst) {
    const std::vector<int> heights = {20, 20, 30, 20, 20};
    struct Case {
        int pos, top;
    };
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 2}, {20, 2}, {45, 3}, {999, 3}})
        EXPECT_EQ(VertScrollTopRow(c.pos, heights, 50), c.top) << c.pos;
}

}  // namespace
