// The option T-board's painting (cells, titles, the header band) and its keys, clicks and double clicks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analytics/options_calculator.h"
#include "controls/msg_draw_grid.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_combo_box.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "options/tboard_cells.h"
#include "options/tboard_geometry.h"
#include "options/tboard_selection.h"
#include "options/tboard_view.h"
#include "views/page_record_handover.h"
#include "views/view_services.h"
#include "views/quote_fields.h"
#include "views/view_helpers.h"
#include "win32/win32.h"

namespace {

// An opaque text call with no characters paints just the background, so a solid rectangle needs no
// brush. It leaves the DC's background colour changed, and callers set the background mode to
// transparent before they draw text over the fill.
void FillCell(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The look's fill, its blue byte raised by the tint.
COLORREF FillColor(const TBoardCellLook& look) {
    // A COLORREF holds blue in bits 16 to 23, so red and green pass through the mask untouched.
    // The sum wraps at 256 and cannot spill into the top byte: a blue of 250 with a tint of 10
    // becomes 4, not 255.
    const COLORREF fill = SchemeColor(look.fill);
    if (!look.tint) return fill;
    return (fill & 0x00FFFF) | ((((fill >> 16) & 0xFF) + look.tint) % 256) << 16;
}

}  // namespace

void TReportTStl::DrawColumnTitle(const TRect& rect, int column, TMsgDrawGrid* grid) {
    HDC dc = grid->GetCanvas()->GetHandle();
    // A grid column past the layout's count gets id -1, so the id array is not read beyond its
    // filled part.
    const int id = column < Layout.ColumnCount ? Layout.ColumnIds[column] : -1;
    char text[40];
    snprintf(text, sizeof text, "%s", TBoardColumnTitle(id));
    // The same column id can stand in both grids, so the side must match as well. While the rows
    // are sorted by strike neither test holds, and no side column carries an arrow.
    const bool sorted = id == Layout.SortColumn && ((grid == DrawGrid1 && Layout.SortSide == kCallSide) ||
                                                    (grid == DrawGrid2 && Layout.SortSide == kPutSide));
    // The bound is the room left after the title, less one byte for the terminator that strncat
    // adds itself.
    if (sorted) strncat(text, Layout.SortDescending ? "↓" : "↑", sizeof text - strlen(text) - 1);
    SetTextColor(dc, SchemeColor(sorted ? kColorSortedColumnTitle : kColorColumnTitle));
    HGDIOBJ old = TitleFont ? SelectObject(dc, TitleFont) : nullptr;
    RECT r = rect;
    DrawCellText(this, dc, r, text, 2, 0);
    if (old) SelectObject(dc, old);
    // The lines run along the bottom and right edges with the DC's current pen. LineTo leaves out
    // its end point, so the last stroke aims at top - 1 to colour the pixel at top.
    if (GridLines) {
        MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
        LineTo(dc, rect.right - 1, rect.bottom - 1);
        LineTo(dc, rect.right - 1, rect.top - 1);
    }
}

void TReportTStl::DrawSideCell(TMsgDrawGrid* grid, int ACol, int ARow, TRect Rect, TGridDrawState) {
    // Skips columns scrolled out of sight, but fixed columns are drawn whatever the scroll
    // position. The upper bound is inclusive to take in a partly visible column: with LeftCol 3
    // and VisibleColCount 4, columns 3 to 7 are painted.
    if (ACol >= grid->FixedCols && (ACol < grid->LeftCol || ACol > grid->LeftCol + grid->VisibleColCount)) return;
    HDC dc = grid->GetCanvas()->GetHandle();
    const bool calls = grid == DrawGrid1;
    RECT cell{Rect.left, Rect.top, Rect.right, Rect.bottom};
    // The calls grid's last column reaches the grid's right edge.
    const bool widened = calls && ACol == grid->ColCount - 1 && cell.right < grid->Width;
    if (widened) cell.right = grid->Width;
    // Tests the cell's own edge, not the widened one. A column cut off by the grid's right edge
    // gets its fill but no text, so no half value is shown.
    const bool textFits = Rect.right <= grid->Width;
    if (ARow == 0) {
        FillCell(dc, cell, SchemeColor(kColorTitleRow));
        SetBkMode(dc, TRANSPARENT);
        if (textFits) DrawColumnTitle(Rect, ACol, grid);
        return;
    }
    TStlStk* row = Chain.GridRow(ARow);
    // Without a chain row nothing is painted at all, whereas a row that lacks this side's contract
    // is filled with the board's background and gets no lines or frame.
    if (!row) return;
    if (!(calls ? row->CallPresent : row->PutPresent)) {
        FillCell(dc, cell, SchemeColor(kColorBoardBackground));
        return;
    }
    BLKSTKPTR& record = calls ? row->Call : row->Put;
    TBoardCellState state;
    state.gridRow = ARow;
    // Fixed columns do not count as focused, so the focus state can change within one row. It is
    // therefore part of the kept fill's key below.
    state.focusRow = ARow == FocusRow && ACol >= grid->FixedCols;
    state.current = SideIs(record, attr.contract.Get());
    state.rowStyle = BoardRowStyle;
    state.invertDisplay = InvertDisplay;
    state.zoom = BoardZoomLevel;
    const int id = ACol < Layout.ColumnCount ? Layout.ColumnIds[ACol] : -1;
    const TBoardGrid* board = grid == DrawGrid1 ? DrawGrid1 : grid == DrawGrid2 ? DrawGrid2 : nullptr;
    const STKPTR contract = SideContract(record);
    RowFillKept& kept = RowFill;
    // The row's fill is worked out once and reused for its other cells. It holds only within one
    // WM_PAINT of one grid, told apart by the Paints count that TBoardGrid::WndProc raises, and
    // only while contract, focus, current mark and row style stay the same. A cell drawn outside
    // WM_PAINT stores a null grid, so nothing later can match it. An input to SideCellFill that
    // can change within one paint has to join this test.
    if (!board || !board->Painting || kept.grid != board || kept.paint != board->Paints ||
        !(kept.contract == contract) || kept.focusRow != state.focusRow || kept.current != state.current ||
        kept.rowStyle != state.rowStyle)
        kept = RowFillKept{board && board->Painting ? board : nullptr,
                           board ? board->Paints : 0,
                           contract,
                           state.focusRow,
                           state.current,
                           state.rowStyle,
                           SideCellFill(contract, state)};
    const TBoardCellLook look = SideCellLook(id, record, Flash, state, kept.fill);
    FillCell(dc, cell, FillColor(look));
    SetBkMode(dc, TRANSPARENT);
    // An id of -1 has a fill but no text, and it still gets the grid lines and the focus frame
    // below.
    if (textFits && id >= 0) {
        HFONT font = look.font == TBoardCellLook::Font::Name  ? NameFont
                     : look.font == TBoardCellLook::Font::Big ? BigDigitFont
                                                              : DigitFont;
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        RECT r = Rect;
        // A pair is two texts with a colour each in one cell, so the colours go in as arguments
        // instead of through SetTextColor.
        if (look.pair) {
            DrawCellTextPair(this, dc, r, SchemeColor(look.color), SchemeColor(look.color2), look.text.c_str(),
                             look.text2.c_str(), 2, 0);
        } else {
            SetTextColor(dc, SchemeColor(look.color));
            DrawCellText(this, dc, r, look.text.c_str(), 2, 0);
        }
        if (old) SelectObject(dc, old);
    }
    if (GridLines) {
        MoveToEx(dc, Rect.left, Rect.bottom - 1, nullptr);
        LineTo(dc, Rect.right - 1, Rect.bottom - 1);
        LineTo(dc, Rect.right - 1, Rect.top - 1);
    }
    // Bit 2 of the row style asks for a yellow frame round the focused row. Each cell draws just
    // its own piece, and the pieces in the three grids join into one box, so a change to the
    // offsets here must be matched in DrawGrid1Painted and DrawMidGrid1DrawCell.
    if ((BoardRowStyle & 2) && state.focusRow) {
        ScopedPen pen(dc, PS_SOLID, 1, RGB(255, 255, 0));
        const int right = widened ? grid->Width : Rect.right;
        // The first calls column closes the box on the left and the last puts column closes it on
        // the right. The cells between draw only top and bottom strokes, starting one pixel to the
        // left so that they meet the neighbour's.
        if (calls && ACol == 0) {
            MoveToEx(dc, Rect.right - 1, Rect.bottom - 1, nullptr);
            LineTo(dc, Rect.left + 1, Rect.bottom - 1);
            LineTo(dc, Rect.left + 1, Rect.top);
            LineTo(dc, Rect.right - 1, Rect.top);
        } else if (!calls && ACol == grid->ColCount - 1) {
            MoveToEx(dc, Rect.left, Rect.bottom - 1, nullptr);
            LineTo(dc, Rect.right - 2, Rect.bottom - 1);
            LineTo(dc, Rect.right - 2, Rect.top);
            LineTo(dc, Rect.left - 1, Rect.top);
        } else {
            MoveToEx(dc, Rect.left - 1, Rect.bottom - 1, nullptr);
            LineTo(dc, right, Rect.bottom - 1);
            MoveToEx(dc, right, Rect.top, nullptr);
            LineTo(dc, Rect.left - 1, Rect.top);
        }
    }
}

// The calls grid's strip right of its last column, when the shown columns end short of its edge: each call's row
// fill carried on to the edge, so the row reads as one band up to the strikes.
void TReportTStl::DrawGrid1Painted(TObject*) {
    TMsgDrawGrid* grid = DrawGrid1;
    const int rows = int(Chain.RowOrder.size());
    // The grid has one title row more than the chain has rows. While the two counts disagree, for
    // instance with the chain refilled but the grid not yet resized, the strip is left alone so
    // that fills do not land on the wrong rows.
    if (grid->ColCount < 1 || grid->RowCount < 1 || rows != grid->RowCount - 1 || rows < 1) return;
    int used = 0;
    // Adds up the columns on show: the fixed ones, then those from the scroll position on. With
    // one fixed column of 80, LeftCol 3 and five columns in all, the others 60 wide, used is 80 +
    // 60 + 60 = 200, and a grid 300 wide has a strip from 200 to 300.
    for (int c = 0; c < grid->FixedCols; ++c) used += grid->ColWidths[c];
    for (int c = std::max<int>(grid->LeftCol, grid->FixedCols); c < grid->ColCount; ++c) used += grid->ColWidths[c];
    const int width = grid->Width, height = grid->Height;
    if (used >= width) return;
    HDC dc = grid->GetCanvas()->GetHandle();
    const int titleHeight = grid->RowHeights[0];
    FillCell(dc, RECT{used, 0, width, titleHeight}, SchemeColor(kColorTitleRow));
    int top = titleHeight;
    // Row tops are summed from the first visible row, as the title row stays in place while the
    // others scroll. The max keeps row 0 from being counted twice.
    for (int r = std::max<int>(grid->TopRow, 1); r < grid->RowCount; ++r) {
        const int bottom = top + grid->RowHeights[r];
        const TStlStk* row = Chain.GridRow(r);
        if (row && row->CallPresent && top < height) {
            // The same inputs as for the row's cells have to be set here, or the strip would
            // differ in colour from the band it continues. The fill is clipped to the grid's
            // height.
            TBoardCellState state;
            state.focusRow = r == FocusRow;
            state.current = SideIs(row->Call, attr.contract.Get());
            state.rowStyle = BoardRowStyle;
            FillCell(dc, RECT{used, top, width, std::min(bottom, height)},
                     FillColor(SideCellFill(SideContract(row->Call), state)));
            // Carries the frame's top and bottom strokes on from the last column. The right end
            // stays open because the strikes grid continues the box.
            if ((BoardRowStyle & 2) && state.focusRow) {
                ScopedPen pen(dc, PS_SOLID, 1, RGB(255, 255, 0));
                MoveToEx(dc, used - 1, bottom - 1, nullptr);
                LineTo(dc, width, bottom - 1);
                MoveToEx(dc, width, top, nullptr);
                LineTo(dc, used - 1, top);
            }
        }
        top = bottom;
    }
}

void TReportTStl::DrawMidGrid1DrawCell(TObject*, int, int ARow, TRect Rect, TGridDrawState) {
    HDC dc = DrawMidGrid1->GetCanvas()->GetHandle();
    // Bit 1 of the row style colours the focused strike cell, while bit 2, tested at the end,
    // frames it. The two are independent and may both be set.
    const bool focus = ARow == FocusRow && ARow >= 1 && (BoardRowStyle & 1);
    RECT cell{Rect.left, Rect.top, Rect.right + 1, Rect.bottom};
    FillCell(dc, cell, SchemeColor(focus ? kColorSelectedRow : kColorTitleRow));
    SetBkMode(dc, TRANSPARENT);
    char text[40];
    ColorSlot color = kColorColumnTitle;
    if (ARow == 0) {
        snprintf(text, sizeof text, "购<行权价格>沽");
        // The strike title takes its arrow from the Sorter's requested sort, while DrawColumnTitle
        // takes its own from the Layout.
        if (Sorter.NewSortSide == kStrikeSide) {
            strncat(text, Sorter.NewSortDescending ? "↓" : "↑", sizeof text - strlen(text) - 1);
            color = kColorSortedColumnTitle;
        }
    } else {
        const NAMEITEM* underlying = GetNameItem(SideContract(Chain.Underlying));
        // Rows count from 1 here, so with 10 chain rows ARow 10 is the last valid one. A cell that
        // returns at these checks keeps the fill already painted but gets no text, lines or frame.
        if (ARow > int(Chain.RowOrder.size()) || !underlying) return;
        const TStlStk* row = Chain.GridRow(ARow);
        if (!row) return;
        snprintf(text, sizeof text, "%s",
                 StrikeText(Chain.GridRowKey(ARow), row->Call, row->CallPresent, row->Put, row->PutPresent, *underlying)
                     .c_str());
    }
    SetTextColor(dc, SchemeColor(color));
    HGDIOBJ old = SelectObject(dc, TitleFont);
    RECT r = Rect;
    DrawCellText(this, dc, r, text, 0, 0);
    SelectObject(dc, old);
    if (GridLines) {
        MoveToEx(dc, Rect.left, Rect.bottom - 1, nullptr);
        LineTo(dc, Rect.right - 1, Rect.bottom - 1);
        LineTo(dc, Rect.right - 1, Rect.top - 1);
    }
    if ((BoardRowStyle & 2) && ARow >= 1 && ARow == FocusRow) {
        ScopedPen pen(dc, PS_SOLID, 1, RGB(255, 255, 0));
        MoveToEx(dc, Rect.left - 1, Rect.bottom - 1, nullptr);
        LineTo(dc, Rect.right, Rect.bottom - 1);
        MoveToEx(dc, Rect.right, Rect.top, nullptr);
        LineTo(dc, Rect.left - 1, Rect.top);
    }
}

void TReportTStl::DrawHeader() {
    if (!HandleAllocated() || XPComboBox1->ItemIndex < 0) return;
    const STKPTR underlying = SideContract(Chain.Underlying);
    if (!GetNameItem(underlying)) return;
    // The series the rows show, named by the lists' tags.
    PackedDateTime expiry = PackedDateTime::FromValue(0);
    const OptionsCalculator* calc = GetOptionsCalculator();
    // The tags index the two lists, and a negative tag or one beyond its list's end means no
    // series can be named. The sign is tested first because the cast to size_t would turn -1 into
    // a huge index. If no date is found, expiry stays zero for this drawing and HeaderExpiry keeps
    // its earlier value.
    if (calc && Chain.UnderlyingTag >= 0 && Chain.UnderlyingTag < int(Lists.underlyings.size()) &&
        Chain.ExpiryTag >= 0 && Chain.ExpiryTag < int(Lists.expiries.size())) {
        PackedDateTime found = PackedDateTime::FromValue(0);
        if (calc->GetSeriesExpiryDate(Lists.underlyings[size_t(Chain.UnderlyingTag)],
                                      Lists.expiries[size_t(Chain.ExpiryTag)], found) &&
            found.Value() != 0)
            expiry = HeaderExpiry = found;
    }
    const std::vector<TBoardHeaderItem> items = HeaderItems(underlying, expiry);
    // Every early return stands before GetDC, so the DC taken next is released on the one path
    // that takes it.
    if (items.empty()) return;
    HDC dc = GetDC(GetHandle());
    HGDIOBJ old = SelectObject(dc, TitleFont);
    SIZE zero{0, 0}, wide{0, 0};
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    GetTextExtentPoint32A(dc, "测", int(strlen("测")), &wide);
    // The layout is counted in character cells: d is a digit's width, t its height, and h half a
    // full-width character. Labels advance by their byte count times h, which fits text with two
    // bytes to a Chinese character and one to an ASCII one.
    const int d = zero.cx, t = zero.cy, h = wide.cx / 2;
    // Centres the text on the combo box: with Top 4, Height 20 and a text height of 12, y is 4 +
    // (20 - 12) / 2 = 8.
    const int y = XPComboBox1->Top + (XPComboBox1->Height - t) / 2;
    SetBkMode(dc, TRANSPARENT);
    RECT band{0, 0, ClientWidth, HeaderHeight};
    FillCell(dc, band, SchemeColor(kColorTBoardFill));
    SetBkMode(dc, TRANSPARENT);
    auto text = [&](int x, const std::string& s, ColorSlot color) {
        SetTextColor(dc, SchemeColor(color));
        TextOutA(dc, x, y, s.c_str(), int(s.size()));
    };
    int x = 5 * h;
    const char* nameLabel = "标的名称: ";
    text(x, nameLabel, kColorColumnTitle);
    x += int(strlen(nameLabel)) * h;
    // The boxes follow the measured font, XPComboBox2 first and XPComboBox1 after it. They are
    // moved only when the place differs, so a redraw with the same font leaves both controls
    // alone.
    if (XPComboBox2->Left != x) XPComboBox2->Left = x;
    x += XPComboBox2->Width + h;
    if (XPComboBox1->Left != x) XPComboBox1->Left = x;
    x += XPComboBox1->Width + 2 * h;
    for (const TBoardHeaderItem& item : items) {
        text(x, item.label, kColorColumnTitle);
        x += int(item.label.size()) * h;
        text(x, item.value, item.color);
        // Never less than the value's own width and a gap: a face whose digits are wider than half its "测"
        // would otherwise run the value into the next label.
        SIZE drawn{0, 0};
        GetTextExtentPoint32A(dc, item.value.c_str(), int(item.value.size()), &drawn);
        // With d 7, h 6 and the value "12.34" drawn 45 wide, the cell count gives (5 + 2) * 7 = 49
        // and the drawn width gives 45 + 12 = 57, so x moves on by 57.
        x += std::max((int(item.value.size()) + 2) * (item.wide ? h : d), int(drawn.cx) + 2 * h);
    }
    // The font goes back before the DC is released, so the DC does not keep TitleFont selected.
    SelectObject(dc, old);
    ReleaseDC(GetHandle(), dc);
}

void TReportTStl::DrawGrid1KeyDown(TObject* Sender, int key, bool& handled) {
    const int rows = int(Chain.RowOrder.size());
    switch (key) {
        case VK_RETURN:
            OpenChart(attr.contract.Get());
            break;
        case VK_UP:
            // Up from row 1 wraps to the last row, and Down from the last wraps to row 1. A
            // FocusRow below 1 means nothing is selected; the key then moves nothing but still
            // counts as handled.
            if (FocusRow >= 1) SelectRow(FocusRow > 1 ? FocusRow - 1 : rows, Sender, true);
            break;
        case VK_DOWN:
            if (FocusRow >= 1) SelectRow(FocusRow < rows ? FocusRow + 1 : 1, Sender, true);
            break;
        case VK_LEFT:
            // Left and Right change the side but not the row: keyboard focus goes to that side's
            // grid, its contract is selected, and the row is redrawn to show the change.
            DrawGrid1->SetFocus();
            SelectSide(DrawGrid1, FocusRow, 1);
            RedrawRow(FocusRow);
            break;
        case VK_RIGHT:
            DrawGrid2->SetFocus();
            SelectSide(DrawGrid2, FocusRow, 1);
            RedrawRow(FocusRow);
            break;
        case VK_ESCAPE:
            // Posted, not sent, so the page switches views only after this handler has returned
            // and the view is no longer in use on the stack.
            PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
            handled = false;
            return;
        default:
            handled = false;
            return;
    }
    handled = true;
}

void TReportTStl::DrawGrid1LButtonDown(TObject* Sender, int X, int Y, bool& handled) {
    Activate();
    auto* grid = static_cast<TMsgDrawGrid*>(Sender);
    grid->SetFocus();
    int col = -1, row = -1;
    grid->MouseToCell(X, Y, col, row);
    // MouseToCell gives a negative column or row for a point that lies on no cell.
    if (col < 0 || row < 0) {
        // The strip right of the calls grid's last column selects its row.
        const int titleHeight = grid->RowCount > 0 ? grid->RowHeights[0] : 0;
        if (grid == DrawGrid1 && X > 0 && X <= grid->Width && Y > titleHeight && Y < grid->Height) {
            int bottom = titleHeight;
            // Walks down from the first visible row until a row's bottom reaches Y. With a title
            // of 20, rows of 18, TopRow 3 and Y 45, the bottoms are 38 and 56, so row 4 is
            // selected.
            for (int r = grid->TopRow; r < grid->RowCount; ++r) {
                bottom += grid->RowHeights[r];
                if (bottom >= Y) {
                    SelectRow(r, Sender, true);
                    break;
                }
            }
        }
        handled = false;
        return;
    }
    // A single click on a title selects nothing; sorting is done by the double click, in
    // OnGridDblClick.
    if (row == 0) {
        handled = false;
        return;
    }
    SelectRow(row, Sender, true);
    handled = true;
}

void TReportTStl::OnGridDblClick(int side) {
    TMsgDrawGrid* grid = side == kCallSide ? DrawGrid1 : side == kPutSide ? DrawGrid2 : DrawMidGrid1;
    POINT at;
    // The event brings no coordinates, so the place is read from the cursor and turned into the
    // grid's own client coordinates.
    GetCursorPos(&at);
    ::ScreenToClient(grid->GetHandle(), &at);
    int col = -1, row = -1;
    grid->MouseToCell(at.x, at.y, col, row);
    // Only a title cell sorts. A double click anywhere else, including off the cells, opens the
    // chart of the current contract.
    if (row != 0 || col < 0) {
        OpenChart(attr.contract.Get());
        return;
    }
    if (side != kStrikeSide) {
        if (col >= Layout.ColumnCount) return;
        const int c = Layout.ColumnIds[col];
        // A repeated column reverses the direction, and a different one keeps the direction
        // requested last. Only the column id is compared, so the same title on the other side
        // reverses it too.
        if (c == Layout.SortColumn) Sorter.NewSortDescending = Layout.SortDescending ? 0 : 1;
        Sorter.NewSortColumn = c;
    } else if (Layout.SortSide == kStrikeSide) {
        Sorter.NewSortDescending = Layout.SortDescending ? 0 : 1;
    }
    Sorter.NewSortSide = side;
    Sorter.RebuildCause = 2;
    // SortRows takes no arguments, so side, column, direction and cause must all stand in the
    // Sorter before this call.
    SortRows();
}

void TReportTStl::FormDblClick() {
    POINT at;
    GetCursorPos(&at);
    ::ScreenToClient(GetHandle(), &at);
    // Only the header band reacts, with the chart of the underlying and not of the selected
    // contract.
    if (at.y <= HeaderHeight) OpenChart(SideContract(Chain.Underlying));
}

void TReportTStl::OpenChart(const STKPTR& contract) {
    // Nothing opens while no row is selected, and that holds for the header's double click as
    // well.
    if (FocusRow < 1) return;
    ViewServices* services = GetViewServices();
    VIEW_ATTR_15 record;
    InitViewAttr(services && services->PreferTrendChart() ? ViewKind::Trend : ViewKind::KLine, record);
    record.contract.Set(contract);
    int32_t index = 0;
    // The list holds the contracts the chart can step through, and index is where this one stands
    // in it. Zero means no list, and then no chart is opened. Once a list exists no return may
    // come before the hand-over, which is what passes it on.
    const uint32_t list = GetContractList(Chain, contract, index);
    if (!list) return;
    record.SetStepList(list, index);
    // The frame is handed a record of its own and frees it with a list no view took.
    HandPageRecordToFrame(services ? services->MainWindow() : nullptr, record, false);
}

// A wheel notch over a grid moves the selection a row, as the arrow keys do, wrapping at the ends.
void TBoardGrid::WndProc(TMessage& message) {
    if (message.Msg == WM_MOUSEWHEEL) {
        const int delta = GET_WHEEL_DELTA_WPARAM(message.WParam);
        // The notch becomes a posted key press, so it takes the same path as the arrow keys. Only
        // the sign of delta counts: a message of 240 moves one row, just as 120 does. The base
        // class does not see the wheel, so the grid does not scroll as well.
        if (delta != 0 && HandleAllocated()) PostMessageA(GetHandle(), WM_KEYDOWN, delta < 0 ? VK_DOWN : VK_UP, 0);
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_PAINT) {
        // DrawSideCell depends on this bracket: the new count makes the fill kept from the last
        // paint stale, and Painting allows reuse only while the base class draws the cells.
        ++Paints;
        Painting = true;
        TMsgDrawGrid::WndProc(message);
        Painting = false;
        return;
    }
    TMsgDrawGrid::WndProc(message);
}
