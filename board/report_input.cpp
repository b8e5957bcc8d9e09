// The quote board's input: navigation keys with one subscription per gesture, the tab preview of Left and Right,
// Enter opening a chart, Escape and Delete, presses, double clicks on titles and rows, the top-left change and
// the 100-millisecond flash timer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "board/block_picker.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "views/board_services.h"
#include "views/contract_step_list.h"
#include "views/page_record_handover.h"
#include "views/view_attr.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Turns keys, mouse presses and timer ticks on the board's grid into row, tab and sort changes.
// Moving the row runs one sequence: detach the grid's draw and scroll handlers, select, restore
// the handlers, then repaint as little as the move allows. Row, contract and top row change at
// each key-down, while the subscription update waits for the key-up, with ScrollingInProgress
// holding it back in between. Left and Right move just the tab strip, so a preview is simply a
// strip index that differs from shownTab until Enter takes it or another key cancels it. Grid row
// r shows rows[r - 1], because the titles occupy grid row 0.
constexpr TColor kPreviewColor = TColor(0x808000);

// Columns a double click on the title does not sort by.
bool UnsortableTitle(int id, int marketKind) {
    // An unknown market comes in as kind -1, so column 2 is then refused as well.
    if (id == 2) return marketKind != 1 && marketKind != 5;
    if (id < 15) return false;
    return !(id == 20 || id == 21 || (id >= 24 && id <= 30) || id == 45 || (id >= 59 && id <= 89));
}

}  // namespace

// Needs DrawGrid1 and Timer1 to exist already. The handlers capture this, so they must not run
// after the view is gone. The timer is enabled after its handler is set.
void TReport::AttachInputEvents() {
    DrawGrid1->OnKeyDown2 = [this](TObject*, int key, bool& handled) { DrawGrid1KeyDown2(key, handled); };
    DrawGrid1->OnKeyUp2 = [this](TObject*, int key, bool& handled) { DrawGrid1KeyUp2(key, handled); };
    DrawGrid1->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { DrawGrid1KeyDown(key, shift); };
    DrawGrid1->OnLButtonDown = [this](TObject*, int x, int y, bool& handled) { DrawGrid1LButtonDown(x, y, handled); };
    DrawGrid1->OnLButtonUp = [this](TObject*, int x, int y, bool& handled) { DrawGrid1LButtonUp(x, y, handled); };
    DrawGrid1->OnRButtonDown = [this](TObject*, int x, int y, bool& handled) { DrawGrid1RButtonDown(x, y, handled); };
    DrawGrid1->OnRButtonUp = [](TObject*, int, int, bool& handled) { handled = false; };
    DrawGrid1->OnDblClick = [this](TObject*) { DrawGrid1DblClick(); };
    DrawGrid1->OnTopLeftChanged = [this](TObject*) { DrawGrid1TopLeftChanged(); };
    AttachDragEvents();
    Timer1->OnTimer = [this](TObject*) { Timer1Timer(); };
    Timer1->Enabled = true;
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
}

// The last test keeps shownTab a valid index for CancelTabPreview to go back to; with tabs removed
// below it, no preview counts as pending.
bool TReport::TabPreviewPending() const {
    return Tabs->TabIndex >= 0 && Tabs->TabIndex != shownTab && shownTab < Tabs->Tabs->Count;
}

void TReport::CancelTabPreview() {
    if (!TabPreviewPending()) return;
    auto change = Tabs->OnChange;
    // With OnChange detached, putting the strip back does not count as a tab change, and the rows
    // already on show stay.
    Tabs->OnChange = nullptr;
    Tabs->TabIndex = shownTab;
    Tabs->OnChange = change;
    Tabs->SelectedColor = clBtnFace;
}

void TReport::RepaintCurrentRowChange(int newRow, int oldRow) {
    const bool plainHeight = CurrentRowHeight() == DrawGrid1->DefaultRowHeight;
    const bool notSideways = DrawGrid1->LeftCol == DrawGrid1->FixedCols;
    // Two row repaints suffice while the new row lies above the last visible one. With TopRow 1
    // and 20 visible rows, rows up to 19 take this path and row 20 repaints the whole grid, as
    // does a board scrolled sideways whose current row has a height of its own.
    if ((plainHeight || notSideways) && newRow < DrawGrid1->TopRow + VisibleRows() - 1) {
        RepaintRow(oldRow, true);
        RepaintRow(newRow, true);
    } else {
        DrawGrid1->Invalidate();
    }
}

// Makes the row's contract current and links it to the order panel when the cell is the active one.
void TReport::TakeRowContract() {
    const int r = DrawGrid1->Row - 1;
    if (!rows || r < 0 || r >= rowCount) return;
    attr.contract.Set(RowContract(rows[r]));
    if (ActiveCell())
        if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(attr.contract.Get(), 1);
}

// The grid row variety paging lands on, or 0 when its conditions do not hold.
int TReport::VarietyPageTarget(bool down) {
    // Paging by variety needs property bit 0x100, a block of a market of kind 1, and a sort by
    // column 0, 1 or 9. Otherwise the 0 returned makes Navigate page by screens.
    const TMarketData* market = block && block->market < MarketCount ? GetMarket(block->market) : nullptr;
    const int c = attr.sortColumn;
    if (!(attr.property & 0x100) || !market || market->info.kind != 1 || DrawGrid1->Row < 1 || rowCount == 0 ||
        !(c == 0 || c == 1 || c == 9))
        return 0;
    const int n = rowCount;
    auto code = [this](int r) {
        const NAMEITEM* item = GetNameItem(RowContract(rows[r]));
        return item ? item->code : "";
    };
    // Two rows belong together when the first four characters of their codes agree. The scans
    // below look at neighbouring rows, so a group is an unbroken run in the present sort order.
    auto same = [&](int a, int b) { return strncmp(code(a), code(b), 4) == 0; };
    // A fifth code character "2" marks a contract the paging never prefers.
    auto value = [&](int r) {
        // The row's weight is open interest plus total volume, added as doubles. Rows without
        // quotes weigh 0, so such a row is chosen only when nothing in its run weighs more.
        const STKPTR p = RowContract(rows[r]);
        const TMarketData* m = GetMarket(p.market);
        if (code(r)[0] && strlen(code(r)) > 4 && code(r)[4] == '2') return 0.0;
        if (!m || !m->quotes || p.index >= m->instrumentCount) return 0.0;
        return double(m->quotes[p.index].openInterest) + m->quotes[p.index].totalVolume;
    };
    const int cur = DrawGrid1->Row - 1;
    int first, last, best;
    if (down) {
        // Skips the rest of the current run, wrapping to row 0 past the end, then measures the run
        // found there. With rows 0 to 2 in one run, 3 to 5 in the next and the current row 1, i
        // becomes 3 and end 5. If the whole board is one run, the search covers that run again.
        int i = cur + 1;
        while (i < n && same(i, cur)) ++i;
        if (i >= n) i = 0;
        int end = i;
        while (end + 1 < n && same(end + 1, i)) ++end;
        best = i;
        // The strict comparison keeps the first of equal rows: the topmost going down, the lowest
        // going up, where the loop runs backwards.
        for (int k = i; k <= end; ++k)
            if (value(k) > value(best)) best = k;
        first = i;
        last = end;
    } else {
        // The mirror of the downward case: i ends on the last row of the previous run, or of the
        // board after wrapping, and start walks up to that run's first row.
        int i = cur - 1;
        while (i >= 0 && same(i, cur)) --i;
        if (i < 0) i = n - 1;
        int start = i;
        while (start - 1 >= 0 && same(start - 1, i)) --start;
        best = i;
        for (int k = i; k >= start; --k)
            if (value(k) > value(best)) best = k;
        first = start;
        last = i;
    }
    const int v = VisibleRows();
    // A new top is asked for when the run is not wholly in view, and it puts the chosen row near
    // the middle. With 20 visible rows and best 50, the top becomes 41 and grid row 51 is the
    // eleventh shown. If the run is in view, pagedTop stays 0 and the board does not scroll.
    if (first + 1 < DrawGrid1->TopRow || last + 1 >= DrawGrid1->TopRow + v) pagedTop = 1 + std::max(0, best - v / 2);
    return best + 1;
}

void TReport::Navigate(int key) {
    // Set before the early return, so even an empty board holds back subscription updates until
    // DrawGrid1KeyUp2 clears it.
    ScrollingInProgress = 1;
    if (!rows || rowCount == 0) return;
    const int left = DrawGrid1->LeftCol, top = DrawGrid1->TopRow, old = DrawGrid1->Row;
    auto draw = DrawGrid1->OnDrawCell;
    auto topLeft = DrawGrid1->OnTopLeftChanged;
    // Selecting and scrolling below would otherwise paint and report half-finished positions. Both
    // handlers must be put back before leaving, so add no return between here and their
    // restoration.
    DrawGrid1->OnDrawCell = nullptr;
    DrawGrid1->OnTopLeftChanged = nullptr;
    const int n = rowCount, v = VisibleRows();
    int row = old, newTop = top;
    // Cleared first, since VarietyPageTarget writes it only when it wants another top row.
    pagedTop = 0;
    if (key == VK_DOWN) {
        // Up and Down wrap around: Down on the last row goes to row 1, and Up on row 1 goes to the
        // last.
        row = old >= n ? 1 : old + 1;
    } else if (key == VK_UP) {
        row = old <= 1 ? n : old - 1;
    } else if (const int target = VarietyPageTarget(key == VK_NEXT)) {
        row = target;
        if (pagedTop) newTop = pagedTop;
    } else {
        // Plain paging keeps the current row's distance from the top. With 100 rows and 20
        // visible, lastTop is 81: Page Down from top 75 stops at 81, and from 81 it wraps to 1;
        // Page Up from 10 stops at 1, and from 1 it wraps to 81.
        const int offset = std::max(old - top, 0);
        const int lastTop = std::max(1, n - v + 1);
        if (key == VK_PRIOR)
            newTop = top > 1 ? std::max(1, top - v) : lastTop;
        else
            newTop = top + v <= n ? std::min(top + v, lastTop) : 1;
        row = std::min(newTop + offset, n);
    }
    SelectRow(row);
    if (newTop != top) DrawGrid1->TopRow = newTop;
    DrawGrid1->LeftCol = left;
    // Reads the grid's current row, so it has to follow SelectRow.
    TakeRowContract();
    UpdateVertScrollBar();
    DrawGrid1->OnDrawCell = draw;
    DrawGrid1->OnTopLeftChanged = topLeft;
    // Asks the grid itself rather than newTop, so a scroll made while selecting the row is noticed
    // too.
    if (DrawGrid1->TopRow == top) {
        RepaintCurrentRowChange(DrawGrid1->Row, old);
    } else {
        DrawGrid1->Invalidate();
        // The scroll went by while the handler was detached, so its work is done by hand here.
        DrawGrid1TopLeftChanged();
        // Paints at once instead of waiting for the message queue to empty, so a held key shows
        // its steps as they happen.
        if (DrawGrid1->HandleAllocated()) UpdateWindow(DrawGrid1->GetHandle());
    }
}

void TReport::DrawGrid1KeyDown2(int key, bool& handled) {
    // Left, Right and Enter are spared because they move or take the preview; other keys put the
    // strip back on the shown tab first.
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_RETURN) CancelTabPreview();
    if (key == VK_NEXT || key == VK_PRIOR || key == VK_UP || key == VK_DOWN) {
        Navigate(key);
        handled = true;
        return;
    }
    handled = false;
}

void TReport::DrawGrid1KeyUp2(int key, bool& handled) {
    if (key == VK_NEXT || key == VK_PRIOR || key == VK_UP || key == VK_DOWN) {
        ScrollingInProgress = 0;
        // One update serves the whole gesture, however many repeats the held key sent. Wheel turns
        // also arrive as key-ups, and wheelScrolling keeps each of them from posting its own.
        if (!wheelScrolling) PostSubscriptionUpdate();
        handled = true;
        return;
    }
    handled = false;
}

void TReport::DrawGrid1KeyDown(WORD& key, TShiftState shift) {
    switch (key) {
        case VK_RETURN:
            if (TabPreviewPending()) {
                Tabs->SelectedColor = clBtnFace;
                bool allow = true;
                tabChosenByUser = true;
                // Called directly because the strip already stands on the previewed tab, so no
                // change event would come from it.
                TabsChange(Tabs, Tabs->TabIndex, allow);
                tabChosenByUser = false;
            } else {
                OpenChartOfRow();
            }
            break;
        case VK_LEFT:
        case VK_RIGHT: {
            const int at = Tabs->TabIndex;
            // Stops at both ends without wrapping: with three tabs, Right on tab 2 stays at 2 and
            // nothing happens.
            const int to = std::clamp(at + (key == VK_LEFT ? -1 : 1), 0, std::max(tabCount - 1, 0));
            if (tabCount > 0 && to != at) {
                auto change = Tabs->OnChange;
                Tabs->OnChange = nullptr;
                Tabs->TabIndex = to;
                Tabs->OnChange = change;
                // Stepping back onto the shown tab ends the preview, so the normal colour returns.
                Tabs->SelectedColor = to == shownTab ? clBtnFace : kPreviewColor;
                Tabs->Invalidate();
            }
            break;
        }
        case 'Z': {
            // Without Alt the key is left unconsumed, as key is not set to 0.
            if (!(shift & ssAlt)) return;
            const int r = DrawGrid1->Row - DrawGrid1->FixedRows;
            if (rows && r >= 0 && r < rowCount) AddStockToUserBlock(this, RowContract(rows[r]));
            break;
        }
        case VK_ESCAPE:
            PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
            break;
        case VK_DELETE:
            N9Click(this);
            break;
        case VK_NEXT:
        case VK_PRIOR:
        case VK_UP:
        case VK_DOWN:
            // DrawGrid1KeyDown2 has already moved the row for these keys. They are swallowed here,
            // and the return avoids the full repaint below.
            key = 0;
            return;
        default:
            return;
    }
    key = 0;
    DrawGrid1->Invalidate();
}

// Each Enter posts a record of its own, which the main window frees once it has opened the view; a second Enter
// before the first is handled cannot overwrite it.
void TReport::OpenChartOfRow() {
    const int r = DrawGrid1->Row - 1;
    if (!rows || r < 0 || r >= rowCount) return;
    const STKPTR contract = RowContract(rows[r]);
    attr.contract.Set(contract);
    QuoteBoardServices* boardServices = GetQuoteBoardServices();
    const bool trend = boardServices && boardServices->TrendChartFirst();
    VIEW_ATTR_15 record;
    InitViewAttr(trend ? ViewKind::Trend : ViewKind::KLine, record);
    record.contract.Set(contract);
    record.blockShown = attr.blockShown;
    // The chart receives the board's contracts in their present order, with r as its starting
    // place, so stepping there follows the rows as sorted now. A zero list means no chart is
    // opened.
    std::vector<STKPTR> contracts;
    contracts.reserve(size_t(rowCount));
    for (int i = 0; i < rowCount; ++i) contracts.push_back(RowContract(rows[i]));
    const uint32_t list = NewContractStepList(contracts.data(), rowCount);
    if (!list) return;
    record.SetStepList(list, r);
    ViewServices* services = GetViewServices();
    HandPageRecordToFrame(services ? services->MainWindow() : nullptr, record, false);
}

// Moves the current row to a clicked data row; false outside the rows.
bool TReport::SelectClickedRow(int gridRow) {
    if (!rows || gridRow < 1 || gridRow > rowCount) return false;
    if (gridRow == DrawGrid1->Row) return true;
    const int old = DrawGrid1->Row, left = DrawGrid1->LeftCol, top = DrawGrid1->TopRow;
    auto draw = DrawGrid1->OnDrawCell;
    auto topLeft = DrawGrid1->OnTopLeftChanged;
    DrawGrid1->OnDrawCell = nullptr;
    DrawGrid1->OnTopLeftChanged = nullptr;
    SelectRow(gridRow);
    DrawGrid1->LeftCol = left;
    DrawGrid1->OnDrawCell = draw;
    DrawGrid1->OnTopLeftChanged = topLeft;
    TakeRowContract();
    RepaintCurrentRowChange(gridRow, old);
    // Checked after the handlers are back: a scroll caused by the selection went unreported, so
    // the bars and the subscription are brought up to date here.
    if (DrawGrid1->LeftCol != left || DrawGrid1->TopRow != top) DrawGrid1TopLeftChanged();
    return true;
}

void TReport::DrawGrid1LButtonDown(int x, int y, bool& handled) {
    if (DrawGrid1->HandleAllocated()) ::SetFocus(DrawGrid1->GetHandle());
    // Kept for DrawGrid1DblClick, whose event carries no position.
    lastPress = POINT{x, y};
    int col = -1, row = -1;
    DrawGrid1->MouseToCell(x, y, col, row);
    if (col < 0 || row < 0) {
        // Tag tells the button-up what was pressed: -1 outside the cells, 0 a title, 1 a data row.
        // A title press is left unhandled so the grid can deal with it.
        DrawGrid1->Tag = -1;
        handled = true;
        return;
    }
    if (row == 0) {
        DrawGrid1->Tag = 0;
        ::SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        handled = false;
        return;
    }
    DrawGrid1->Tag = 1;
    if (row == DrawGrid1->Row) {
        // Clicking the current row changes no selection but still links its contract to the order
        // panel, without the active-cell test that TakeRowContract makes.
        if (rows && row <= rowCount)
            if (ViewServices* services = GetViewServices())
                services->LinkContractToOrderPanel(RowContract(rows[row - 1]), 1);
    } else {
        SelectClickedRow(row);
    }
    Activate();
    handled = true;
}

void TReport::DrawGrid1LButtonUp(int, int, bool& handled) {
    // Presses other than on a title end here, and Tag returns to 0. After a title press the
    // columns may have changed, so the horizontal bar and the grid are refreshed.
    if (DrawGrid1->Tag != 0) {
        DrawGrid1->Tag = 0;
        handled = true;
        return;
    }
    handled = false;
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    UpdateHorzScrollBar();
    DrawGrid1->Invalidate();
}

void TReport::DrawGrid1RButtonDown(int x, int y, bool& handled) {
    handled = false;
    int col = -1, row = -1;
    DrawGrid1->MouseToCell(x, y, col, row);
    if (col < 0 || row < 1) return;
    // Selects before activating, so that the contract under the pointer is already current when
    // the view becomes active.
    SelectClickedRow(row);
    Activate();
}

void TReport::DrawGrid1DblClick() {
    // A double click follows a press at its point.
    int col = -1, row = -1;
    DrawGrid1->MouseToCell(lastPress.x, lastPress.y, col, row);
    if (row == 0 && col >= 0 && col < attr.columnCount && Tabs->TabIndex >= 0) {
        const int id = attr.columnIds[col];
        const TMarketData* market = nullptr;
        // The market of the current row, not of the clicked column, decides whether column 2 can
        // be sorted.
        if (rows && DrawGrid1->Row >= 1 && DrawGrid1->Row <= rowCount)
            market = GetMarket(RowContract(rows[DrawGrid1->Row - 1]).market);
        if (UnsortableTitle(id, market ? market->info.kind : -1)) return;
        // A second double click on the same title reverses the direction; another title keeps it.
        // After column 9 is turned to ascending, choosing column 24 also sorts ascending.
        if (attr.sortColumn == id)
            sortDescending = sortDescending ? 0 : 1;
        else
            attr.sortColumn = id;
        resetToTop = 1;
        ++rankingSequence;
        SortRows(true);
        DrawGrid1->Invalidate();
    } else if (row >= 1 && rows && rowCount > 0) {
        // Control goes first because DrawGrid1KeyDown2 cancels a tab preview on it. The Enter
        // behind it then opens the row's chart instead of taking the previewed tab.
        PostMessageA(DrawGrid1->GetHandle(), WM_KEYDOWN, VK_CONTROL, 0);
        PostMessageA(DrawGrid1->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    }
}

void TReport::DrawGrid1TopLeftChanged() {
    LooksMayChange();
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
    // While a navigation key is held, the update is left to its key-up.
    if (!ScrollingInProgress) PostSubscriptionUpdate();
}

void TReport::Timer1Timer() {
    // Flashes end with time, not with a quote, so looks kept for the paint are outdated at each
    // tick.
    LooksMayChange();
    // Wraps to 0 after 64999, inside the 16-bit range.
    flashCounter = flashCounter >= 64999 ? 0 : uint16_t(flashCounter + 1);
    if (!rows) return;
    const int top = DrawGrid1->TopRow;
    // Goes one row beyond the visible count, bounded by the rows there are: with top 1, 20 visible
    // and 100 rows, it checks 1 to 21.
    const int last = std::min(top + VisibleRows(), rowCount);
    for (int r = top; r <= last; ++r) {
        const uint32_t mask = RowMask(rows[r - 1]);
        // A row with change bits that no longer flashes gets just the cells of those bits
        // repainted, which returns them to their normal look.
        if (mask != 0 && !IsFlashing(r)) RepaintFlashedCells(r, mask);
    }
}
