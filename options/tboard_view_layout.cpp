// The option T-board's look and layout: fonts and row heights, the column widths, the three grids and two scroll
// bars placed from the table definition, scrolling, moving and resizing columns.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/msg_draw_grid.h"
#include "controls/scheme_font.h"
#include "controls/xp_combo_box.h"
#include "core/color_scheme.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "options/tboard_geometry.h"
#include "options/tboard_selection.h"
#include "options/tboard_view.h"
#include "views/board_services.h"
#include "win32/win32.h"

namespace {

// Turns the column definition, the fonts and the client size into pixel positions for the three
// grids and their scroll bars. LayoutGrids is the centre: it sets the row and column counts, lets
// LayoutTitles measure widths and heights, gets the rectangles from PlaceGrids, then sets the bars
// and clamps the scroll positions. DrawGrid1 is the reference whose widths, heights, LeftCol and
// TopRow the bars are computed from. Two guards stop the grids' own notifications from looping
// back: DrawGrid1->Tag is 1 while widths are set, and viewScrolls_ is true while the view scrolls.
SIZE Measure(HDC dc, HFONT font, const char* text) {
    SIZE size{0, 0};
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    if (old) SelectObject(dc, old);
    return size;
}

// Thickness in pixels of both bars, and the side of the corner square where they meet.
constexpr int kBarSize = 17;

}  // namespace

// Clears each handle after deleting it, so a repeated call does nothing and no deleted font is
// selected later.
void TReportTStl::DeleteFonts() {
    for (HFONT* font : {&NameFont, &DigitFont, &TitleFont, &BigDigitFont}) {
        if (*font) DeleteObject(*font);
        *font = nullptr;
    }
}

// Replaces all four fonts and the focus row's zoom factor. A fontZoom of 1 keeps the configured
// height; a setting of 16 with zoom 3 asks for 18.
void TReportTStl::CreateFonts() {
    DeleteFonts();
    const int z = attr.fontZoom;
    const FontSetting* fonts = ColorScheme.fonts;
    NameFont = MakeSettingFont(fonts[kFontBoardNames], fonts[kFontBoardNames].height + z - 1);
    DigitFont = MakeSettingFont(fonts[kFontBoardDigits], fonts[kFontBoardDigits].height + z - 1);
    TitleFont = MakeSettingFont(fonts[kFontTBoardTitle], fonts[kFontTBoardTitle].height + z - 1);
    // BoardZoomLevel is added on top of the zoom, so a setting of 16 with zoom 1 and level 4 asks
    // for 20.
    BigDigitFont = MakeSettingFont(fonts[kFontBoardDigits], fonts[kFontBoardDigits].height + z + BoardZoomLevel - 1,
                                   {.scalable = true});
    // The focused row is as much taller as its big digits need.
    if (BoardZoomLevel > 0) {
        HDC dc = GetDC(GetHandle());
        const int big = Measure(dc, BigDigitFont, "8").cy;
        const int tallest =
            std::max({Measure(dc, NameFont, "字").cy, Measure(dc, TitleFont, "字").cy, Measure(dc, DigitFont, "8").cy});
        ReleaseDC(GetHandle(), dc);
        // The 6 is the padding LayoutTitles adds to a normal row. With big digits 32 high and the
        // tallest normal text 14, the factor is 40 / 20 = 2, so a 20 pixel row becomes 40. The
        // lower bound of 1 keeps the focus row from being shorter than its neighbours.
        BoardZoomFactor = std::max(1.0f, float(big + 8) / float(tallest + 6));
    } else {
        BoardZoomFactor = 1.0f;
    }
}

// The fonts come first because the zoom factor and all later measuring depend on them. The grids
// are laid out again afterwards, since new fonts change column widths and row heights.
void TReportTStl::ApplyStyle() {
    CreateFonts();
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) {
        grid->FixedColor = TColor(SchemeColor(kColorTitleRow));
        grid->Color = TColor(SchemeColor(kColorBoardBackground));
        grid->GetCanvas()->Pen->Color = TColor(SchemeColor(kColorGridLine));
    }
    // Row 0 holds the titles, so a valid focus row starts at 1; -1 means there is none.
    if (FocusRow >= 1 && FocusRow < DrawGrid1->RowCount) SetRowHeights(FocusRow, FocusHeight());
    Panel1->Color = TColor(SchemeColor(kColorBoardBackground));
    Panel2->Color = TColor(SchemeColor(kColorBoardBackground));
    TChildView::ApplyStyle();
    LayoutGrids();
    RefreshAll();
}

int TReportTStl::DefaultRowHeight() const {
    return DrawGrid1->DefaultRowHeight;
}

// The fraction is cut off: a default height of 21 with factor 1.5 gives 31.
int TReportTStl::FocusHeight() const {
    return int(DrawGrid1->DefaultRowHeight * BoardZoomFactor);
}

// Gives the row one height in all three grids, so that calls, strike and puts stay level.
void TReportTStl::SetRowHeights(int row, int height) {
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1})
        if (row >= 0 && row < grid->RowCount) grid->RowHeights[row] = height;
}

std::vector<int> TReportTStl::ColumnWidthsOf(TMsgDrawGrid* grid) const {
    std::vector<int> widths;
    for (int c = 0; c < grid->ColCount; ++c) widths.push_back(grid->ColWidths[c]);
    return widths;
}

std::vector<int> TReportTStl::RowHeightsOf(TMsgDrawGrid* grid) const {
    std::vector<int> heights;
    for (int r = 0; r < grid->RowCount; ++r) heights.push_back(grid->RowHeights[r]);
    return heights;
}

// Width of the columns that stay put when scrolling; callers subtract it to get the scrollable
// part.
int TReportTStl::FixedWidthOf(TMsgDrawGrid* grid) const {
    int width = 0;
    for (int c = 0; c < grid->FixedCols; ++c) width += grid->ColWidths[c];
    return width;
}

// Sets the pixel widths of both side grids and the row heights of all three. It needs ColCount and
// RowCount to be set already, as it writes only to columns and rows that exist.
void TReportTStl::LayoutTitles() {
    // The old tag is put back at the end, so a call from within LayoutGrids leaves the guard at 1.
    const NativeInt tag = DrawGrid1->Tag;
    DrawGrid1->Tag = 1;
    HDC dc = GetDC(DrawGrid1->GetHandle());
    const SIZE title = Measure(dc, TitleFont, "字"), digit = Measure(dc, DigitFont, "8");
    const SIZE name = Measure(dc, NameFont, "字"), big = Measure(dc, BigDigitFont, "8");
    ReleaseDC(DrawGrid1->GetHandle(), dc);
    const ColumnMeasures m{int(title.cx), int(digit.cx), int(name.cx), int(big.cx)};
    // Columns beyond the definition get width 0, which covers the single placeholder column of an
    // empty layout.
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2})
        for (int c = 0; c < grid->ColCount; ++c)
            grid->ColWidths[c] =
                c < Layout.ColumnCount ? ColumnPixelWidth(Layout.ColumnIds[c], Layout.ColumnWidths[c], m) : 0;
    const int height = int(std::max({title.cy, digit.cy, name.cy})) + 6;
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) grid->DefaultRowHeight = height;
    // The focus row is looked up by contract because its index changes when the rows are sorted or
    // rebuilt. If the contract is not in the rows, FocusRow stays as it was. The taller height
    // comes after the default height, from which FocusHeight computes it.
    const int found = FindRowOf(attr.contract.Get());
    if (found >= 1) {
        FocusRow = found;
        SetRowHeights(found, FocusHeight());
    }
    DrawGrid1->Tag = tag;
}

// Rebuilds the whole geometry from Chain.Rows, Layout and the client size. Call it after any of
// these or the fonts change; it does not repaint, so callers follow it with RefreshAll where
// needed.
void TReportTStl::LayoutGrids() {
    // Width changes made here are the layout's own, not the user's.
    DrawGrid1->Tag = 1;
    HDC dc = GetDC(GetHandle());
    // Wide enough for the longest strike title with its sort arrow, plus 20 pixels; PlaceGrids may
    // return another width below.
    MidWidth = int(Measure(dc, TitleFont, "购<行权价格>沽↓").cx) + 20;
    ReleaseDC(GetHandle(), dc);
    const int listTop = (HeaderHeight - XPComboBox1->Height) / 2;
    XPComboBox1->Top = listTop;
    XPComboBox2->Top = listTop;
    XPComboBox2->Height = XPComboBox1->Height;

    // One more than the chain's rows, for the title row.
    const int rows = int(Chain.Rows.size()) + 1;
    // A stored layout without columns shows empty grids; the grid keeps one column of no width.
    const int columns = std::max(int(Layout.ColumnCount), 1);
    // Leaves at least one column that can scroll: 3 columns with FixedColumns 5 give 2.
    const int fixed = Layout.ColumnCount > 0 ? std::clamp(int(Layout.FixedColumns), 0, columns - 1) : 0;
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) {
        grid->RowCount = rows;
        // With no data rows the title row is not fixed, as a grid needs a row outside its fixed
        // ones.
        grid->FixedRows = rows > 1 ? 1 : 0;
    }
    DrawMidGrid1->ColCount = 1;
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2}) {
        grid->ColCount = columns;
        grid->FixedCols = fixed;
        grid->Col = std::min(fixed, columns - 1);
    }
    // Must follow the counts above and precede the sums below, which read the widths and heights
    // it sets.
    LayoutTitles();

    int H = 0, W = 0;
    for (int h : RowHeightsOf(DrawGrid1)) H += h;
    for (int w : ColumnWidthsOf(DrawGrid1)) W += w;
    GridSpace space;
    space.clientWidth = ClientWidth;
    space.clientHeight = ClientHeight;
    space.headerHeight = HeaderHeight;
    space.midWidth = MidWidth;
    space.vertBarWidth = kBarSize;
    space.horzBarHeight = kBarSize;
    space.columnsWidth = W;
    space.rowsHeight = H;
    const GridPlacement place = PlaceGrids(space);
    horzBarShown_ = place.horzBar;
    vertBarShown_ = place.vertBar;
    MidWidth = place.midWidth;
    DrawGrid1->SetBounds(0, HeaderHeight, place.sideWidth, place.gridHeight);
    DrawMidGrid1->SetBounds(place.sideWidth, HeaderHeight, MidWidth, place.gridHeight);
    DrawMidGrid1->ColWidths[0] = MidWidth;
    DrawGrid2->SetBounds(place.putsLeft, HeaderHeight, place.sideWidth, place.gridHeight);

    const int F1 = FixedWidthOf(DrawGrid1), F2 = FixedWidthOf(DrawGrid2);
    ScrollByRightGrid =
        W - F2 > 0 && W - F1 > 0 && (DrawGrid2->Width - F2) / (W - F2) < (DrawGrid1->Width - F1) / (W - F1);
    // The larger number of hidden columns on either side, used below to size one arrow click.
    const int hidden = std::max(HiddenColumns(ColumnWidthsOf(DrawGrid1), fixed, DrawGrid1->Width),
                                HiddenColumns(ColumnWidthsOf(DrawGrid2), fixed, DrawGrid2->Width));
    const int total = place.sideWidth * 2 + MidWidth;
    if (place.horzBar) {
        TMsgDrawGrid* by = ScrollByRightGrid ? DrawGrid2 : DrawGrid1;
        // Page and range both leave out the fixed columns, so the bar measures only what moves.
        const int page = by->Width - FixedWidthOf(by), range = W - FixedWidthOf(by);
        ScrollBar1->SetBounds(0, HeaderHeight + place.gridHeight, total, kBarSize);
        ScrollBar1->SetParams(std::min(int(ScrollBar1->Position), range), 0, range);
        ScrollBar1->PageSize = page;
        ScrollBar1->LargeChange = page;
        // One click moves by the average step per hidden column: range 900, page 300 and 6 hidden
        // columns give 100. The test on hidden also prevents a division by zero.
        if (hidden > 0 && range > page) ScrollBar1->SmallChange = (range - page) / hidden;
        ScrollBar1->Visible = true;
    } else {
        ScrollBar1->Visible = false;
    }
    if (place.vertBar) {
        const int fixedRows = DrawGrid1->FixedRows > 0 ? DrawGrid1->RowHeights[0] : 0;
        // The title row does not scroll, so it is taken off both the page and the range.
        const int page = place.gridHeight - fixedRows, range = H - fixedRows;
        Panel1->SetBounds(total, HeaderHeight, kBarSize, ClientHeight - HeaderHeight);
        ScrollBar2->SetBounds(0, 0, kBarSize, place.gridHeight);
        Panel2->SetBounds(0, place.gridHeight, kBarSize, kBarSize);
        // Panel2 fills the corner below the vertical bar, which exists only when the horizontal
        // bar is shown too.
        Panel2->Visible = place.horzBar;
        ScrollBar2->SetParams(std::min(int(ScrollBar2->Position), range), 0, range);
        ScrollBar2->PageSize = page;
        // Half a row less than the page, so some of the previous rows stay in sight: page 300 with
        // 20 pixel rows gives 290.
        ScrollBar2->LargeChange = page - DefaultRowHeight() / 2;
        ScrollBar2->SmallChange = DefaultRowHeight();
        Panel1->Visible = true;
    } else {
        Panel1->Visible = false;
    }
    DrawGrid1->Tag = 0;
    ClampScrollPositions();
}

// Pulls the grids back when a larger window or fewer columns or rows would leave blank space after
// the last one. Without a bar everything fits, so the grids return to their first scrollable
// column or row.
void TReportTStl::ClampScrollPositions() {
    const int fixed = DrawGrid1->FixedCols;
    if (DrawGrid1->LeftCol > fixed) {
        int first = fixed;
        if (horzBarShown_) {
            const std::vector<int> widths = ColumnWidthsOf(DrawGrid1);
            const int space = DrawGrid1->Width - FixedWidthOf(DrawGrid1);
            int sum = 0, fits = int(widths.size()) - 1;
            // Adds widths from the last column backwards to find the first column from which the
            // rest fits. With five columns of 60, none fixed, and 200 pixels, 180 fits and 240
            // does not, so fits is 2 and a LeftCol of 4 goes back to 2.
            for (int c = int(widths.size()) - 1; c >= fixed; --c) {
                sum += widths[size_t(c)];
                if (sum > space) break;
                fits = c;
            }
            first = std::min(int(DrawGrid1->LeftCol), std::max(fits, fixed));
        }
        SetLeftColumn(first);
    }
    SyncHorzScrollBar();
    if (DrawGrid1->TopRow > DrawGrid1->FixedRows && DrawGrid1->RowCount > 1) {
        int top = 1;
        if (vertBarShown_) {
            const std::vector<int> heights = RowHeightsOf(DrawGrid1);
            const int space = DrawGrid1->Height - (DrawGrid1->FixedRows > 0 ? heights[0] : 0);
            top = DrawGrid1->TopRow;
            // Height of the rows from the given one to the end. The top moves up while space is
            // left and one more row fits: with ten rows of 20 and 100 pixels, a top of 9 goes back
            // to 6, showing five rows.
            auto used = [&](int from) {
                int sum = 0;
                for (int r = from; r < int(heights.size()); ++r) sum += heights[size_t(r)];
                return sum;
            };
            while (top > 1 && used(top) < space && used(top - 1) <= space) --top;
        }
        SetTopRow(std::max(top, 1));
    }
}

// The position is the width of the columns scrolled out of sight: hidden columns of 60 and 80 give
// 140. LastHorzScrollPos follows, so the next scroll is compared with the real position.
void TReportTStl::SyncHorzScrollBar() {
    int pos = 0;
    for (int c = DrawGrid1->FixedCols; c < DrawGrid1->LeftCol; ++c) pos += DrawGrid1->ColWidths[c];
    ScrollBar1->Position = pos;
    LastHorzScrollPos = pos;
}

void TReportTStl::SyncVertScrollBar() {
    int pos = 0;
    for (int r = 1; r < DrawGrid1->TopRow && r < DrawGrid1->RowCount; ++r) pos += DrawGrid1->RowHeights[r];
    ScrollBar2->Position = pos;
}

// Moves both sides together and stores the column with the layout. It leaves the bar and the
// repaint to the caller.
void TReportTStl::SetLeftColumn(int column) {
    if (column == DrawGrid1->LeftCol || column >= DrawGrid1->ColCount) return;
    // The previous value is restored rather than false, so nested calls do not drop an outer
    // guard.
    const bool outer = viewScrolls_;
    viewScrolls_ = true;
    DrawGrid1->LeftCol = column;
    DrawGrid2->LeftCol = column;
    viewScrolls_ = outer;
    Layout.LeftColumn = column;
    StoreSortState(Layout);
}

// A row outside the data leaves the grids alone, but the bar is still brought in line with them.
void TReportTStl::SetTopRow(int row) {
    const bool outer = viewScrolls_;
    viewScrolls_ = true;
    if (row > 0 && row < DrawGrid1->RowCount)
        for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) grid->TopRow = row;
    viewScrolls_ = outer;
    SyncVertScrollBar();
}

// A grid scrolled by its own keys (page, home, end) or a click on a half-shown row takes the other grids with it:
// a price never stands beside another row's strike.
void TReportTStl::GridScrolled(TMsgDrawGrid* grid) {
    // Setting TopRow or LeftCol below makes the other grids report scrolling too; those reports
    // end here.
    if (viewScrolls_) return;
    const int top = grid->TopRow;
    // Must be worked out before SetTopRow, which makes the three top rows equal.
    const bool rowsMoved = top != DrawGrid1->TopRow || top != DrawGrid2->TopRow || top != DrawMidGrid1->TopRow;
    SetTopRow(top);
    // The strike grid has a single column, so it never drives sideways scrolling.
    if (grid != DrawMidGrid1 && (DrawGrid1->LeftCol != DrawGrid2->LeftCol || grid->LeftCol != Layout.LeftColumn)) {
        TMsgDrawGrid* twin = grid == DrawGrid1 ? DrawGrid2 : DrawGrid1;
        viewScrolls_ = true;
        twin->LeftCol = grid->LeftCol;
        // The twin may stop short of the column the scrolled grid reached.
        grid->LeftCol = twin->LeftCol;
        viewScrolls_ = false;
        Layout.LeftColumn = DrawGrid1->LeftCol;
        StoreSortState(Layout);
        SyncHorzScrollBar();
    }
    // Other contracts are in view now, so the quote subscription has to follow.
    if (rowsMoved) RequestSubscriptionUpdate();
}

void TReportTStl::ScrollBar1Scroll(TObject*, TScrollCode code, int& pos) {
    // A negative result means the left column does not change. Otherwise RefreshAll ends by
    // snapping the bar to the start of the new left column.
    const int c = HorzScrollColumn(code, pos, DrawGrid1->LeftCol, ColumnWidthsOf(DrawGrid1), DrawGrid1->FixedCols,
                                   DrawGrid1->Width, LastHorzScrollPos, ScrollBar1->Max - ScrollBar1->PageSize);
    if (c < 0) return;
    LastHorzScrollPos = pos;
    SetLeftColumn(c);
    RefreshAll();
}

void TReportTStl::ScrollBar2Scroll(TObject*, TScrollCode, int& pos) {
    const int max = ScrollBar2->Max - ScrollBar2->PageSize;
    // pos is a reference, so the limited value also goes back to the bar.
    if (pos > max) pos = max;
    const int top = VertScrollTopRow(pos, RowHeightsOf(DrawGrid1), max);
    if (top < 1) return;
    const bool outer = viewScrolls_;
    viewScrolls_ = true;
    // The grids are set directly because SetTopRow would also move the bar to a row boundary while
    // it is being scrolled.
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) grid->TopRow = top;
    viewScrolls_ = outer;
}

void TReportTStl::MoveColumn(int from, int to) {
    const int n = Layout.ColumnCount;
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
    // Moves one entry and shifts those between: with A B C D, 0 to 2 gives B C A D and 2 to 0
    // gives C A B D. Ids and widths are rotated alike, so each column keeps its width.
    auto rotate = [from, to](int32_t* values) {
        if (from < to)
            std::rotate(values + from, values + from + 1, values + to + 1);
        else
            std::rotate(values + to, values + from, values + from + 1);
    };
    rotate(Layout.ColumnIds);
    rotate(Layout.ColumnWidths);
    SyncTableDef(Layout, true);
    LayoutGrids();
    RefreshAll();
}

// Turns a width dragged by the user in either side grid into the stored character width; the new
// layout then applies it to both sides.
void TReportTStl::DrawGrid1ColWidthsChanged(TObject* Sender) {
    if (DrawGrid1->Tag == 1) return;
    auto* grid = static_cast<TMsgDrawGrid*>(Sender);
    HDC dc = GetDC(DrawGrid1->GetHandle());
    // These must be the measures LayoutTitles uses, or untouched columns would look dragged.
    const ColumnMeasures m{int(Measure(dc, TitleFont, "字").cx), int(Measure(dc, DigitFont, "8").cx),
                           int(Measure(dc, NameFont, "字").cx), int(Measure(dc, BigDigitFont, "8").cx)};
    ReleaseDC(DrawGrid1->GetHandle(), dc);
    bool changed = false;
    for (int c = 0; c < Layout.ColumnCount && c < grid->ColCount; ++c) {
        const int natural = ColumnPixelWidth(Layout.ColumnIds[c], Layout.ColumnWidths[c], m);
        if (grid->ColWidths[c] == natural) continue;
        Layout.ColumnWidths[c] = DraggedColumnChars(grid->ColWidths[c], Layout.ColumnWidths[c], natural);
        changed = true;
    }
    if (!changed) return;
    SyncTableDef(Layout, true);
    LayoutGrids();
    RefreshAll();
}

void TReportTStl::N10Click(TObject*) {
    // The editor lives beside the quote boards; a T-board without a main window has none.
    QuoteBoardServices* services = GetQuoteBoardServices();
    if (!services || !OptionTableDefs) return;
    bool confirmed;
    {
        // The inner block ends the hold before the layout is rebuilt.
        DialogHold hold(DialogHold::ModalOnly);
        confirmed = services->EditTBoardColumns(this, OptionTableDefs);
    }
    if (!confirmed) return;
    SyncTableDef(Layout, false);
    // The editor may have changed the sort too, so the sorter takes it over from the refreshed
    // layout.
    Sorter.NewSortSide = Layout.SortSide;
    Sorter.NewSortColumn = Layout.SortColumn;
    LayoutGrids();
    RefreshAll();
}

void TReportTStl::RefreshAll() {
    SyncVertScrollBar();
    SyncHorzScrollBar();
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) grid->Invalidate();
    DrawHeader();
}

void TReportTStl::RedrawRow(int row) {
    RepaintRow(row, kCallSide);
    RepaintRow(row, kPutSide);
    // Goes straight to the grid because RepaintRow takes the strike side to mean the header.
    InvalidateGridRow(DrawMidGrid1, row);
}

// The three grids share their row heights: a row's band follows from the top row and the taller focus row.
void TReportTStl::InvalidateGridRow(TMsgDrawGrid* grid, int row) {
    // The handle test keeps a mere repaint request from creating the grid's window. Row 0, the
    // titles, is excluded.
    if (row < 1 || row >= grid->RowCount || !grid->HandleAllocated()) return;
    const RowBand band =
        RowRectangle(row, grid->FixedRows, grid->TopRow, DefaultRowHeight(), BoardZoomFactor, FocusRow);
    RECT r{0, band.top, grid->Width, band.top + band.height};
    InvalidateRect(grid->GetHandle(), &r, FALSE);
}

// For the strike side the row is ignored and the header is drawn instead.
void TReportTStl::RepaintRow(int row, int side) {
    if (side == kStrikeSide) {
        DrawHeader();
        return;
    }
    TMsgDrawGrid* grid = side == kPutSide ? DrawGrid2 : DrawGrid1;
    InvalidateGridRow(grid, row);
}
