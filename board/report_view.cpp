// The quote board's window messages, view commands, drop hand-over, hiding, column moves and its own scroll
// bars.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "board/adjust_title.h"
#include "board/board_rows.h"
#include "board/board_sorts.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/ranking_delivery.h"
#include "views/contract_step_list.h"
#include "views/drop_handover.h"
#include "views/mv_main.h"
#include "views/quote_fields.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Connects the board to the outside: messages, commands and drops change the rows, and scroll bars
// mirror the grid's TopRow and LeftCol. A quote finds its rows through RowIndex and reaches
// RepaintChangedCells, which compares each cell's new look with the one kept in shownCells and
// invalidates only the differences. Rows quoted while a paint is due are noted in quotedRows and
// settled once by WorkOutQuotedRows. Edits to a block go to its members first, are saved, and then
// reach rows, followed by RowsChanged. rows counts from 0, while grid rows count from 1 below the
// heading.
uint32_t RowKey(int market, int index) {
    return uint32_t(uint8_t(market)) << 16 | uint16_t(index);
}

// The grid's CellRect of every column of a row, in one pass: asking cell by cell walks the columns before each one
// and asks for the client rectangle each time.
void RowCellRects(const TCustomGrid& grid, int row, std::vector<TRect>& rects) {
    const int columns = grid.GetColCount();
    // Clears every rectangle, so columns out of view keep a width of 0, which RepaintChangedCells
    // takes as nothing to paint.
    rects.assign(size_t(std::max(columns, 0)), TRect());
    const int fixed = grid.GetFixedCols(), left = grid.GetLeftCol();
    if (columns <= 0) return;
    // The row's top and bottom from its first shown cell.
    const TRect first = grid.CellRect(fixed > 0 ? 0 : left, row);
    if (first.Width() <= 0 && first.Height() <= 0) return;
    const TRect client = grid.GetClientRect();
    const int line = (grid.GetOptions() & goVertLine) ? grid.GetGridLineWidth() : 0;
    int x = 0;
    for (int col = 0; col < columns && x < client.right; ++col) {
        // With 2 fixed columns and LeftCol 5, columns 2 to 4 are scrolled away: they get no
        // rectangle and add nothing to x.
        if (col >= fixed && col < left) continue;
        const int width = grid.GetColWidth(col);
        rects[size_t(col)] = TRect(x, first.top, x + width, first.bottom);
        x += width + line;
    }
}

}  // namespace

void TReport::WndProc(TMessage& message) {
    LooksMayChange();
    switch (message.Msg) {
        case WM_SORT_RESULT: {
            char path[300];
            // Only the low 16 bits of WParam name the file, so 7 gives "7.tmp" directly after
            // TempFolder, which must therefore end in a separator.
            snprintf(path, sizeof path, "%s%d.tmp", TempFolder, int(message.WParam & 0xFFFF));
            const DWORD attributes = GetFileAttributesA(path);
            // A result is loaded only if it carries the current rankingSequence. An answer to an
            // earlier request is dropped, but its file is still deleted below.
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                int32_t(message.LParam) == rankingSequence)
                LoadRankingResult(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(path);
            message.Result = 0;
            return;
        }
        case WM_BOARD_SORT:
            resetToTop = 1;
            sortDescending = 1;
            attr.sortColumn = int32_t(message.WParam);
            // Moves the sequence on before sorting, so results still on their way for the previous
            // order no longer match.
            ++rankingSequence;
            SortRows(true);
            message.Result = 0;
            return;
        case WM_DROP_STOCK:
            Activate();
            // LParam carries x in its low half and y in its high half. The int16_t casts keep the
            // sign, so 0xFFF6 arrives as -10, as happens on a monitor left of or above the main
            // one.
            message.Result = AcceptDroppedContract(int(message.WParam), int16_t(message.LParam & 0xFFFF),
                                                   int16_t((message.LParam >> 16) & 0xFFFF));
            return;
        default:
            break;
    }
    TChildView::WndProc(message);
}

// The meaning of a and b depends on the command. Commands without an answer of their own return 1;
// ShowBlockTab, NewRowStepList and CurrentRowIndex return their result.
int32_t TReport::ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    // Quotes are left out because they arrive often and their cells are compared one by one in
    // RepaintChangedCells.
    if (code != ViewCommand::QuoteChanged) LooksMayChange();
    switch (code) {
        case ViewCommand::QuoteChanged: {
            if (!rows) break;
            // Bit 0 of the change mask b decides whether option rows are considered at all;
            // without it the data center is not even fetched.
            OptionsDataCenter* options =
                (b & 1) ? static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter))
                        : nullptr;
            // Option rows follow their underlying's price; a contract no option is written on moves none of them,
            // and asking each row for its underlying on every quote costs a lookup a row.
            if (options && !options->IsUnderlying(contract)) options = nullptr;
            const auto& index = RowIndex();
            // The key holds the market in bits 16 to 23 and the index in the low 16 bits: market 2
            // with index 5 gives 0x20005.
            const uint32_t key = RowKey(contract.market, contract.index);
            // Row numbers start at 0, so searching with -1 lands on the first entry of the key.
            // The loop then covers each row of a contract that appears more than once.
            for (auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(key, int32_t(-1)));
                 at != index.end() && at->first == key; ++at) {
                BLKSTKPTR& row = rows[at->second];
                // A mask of 0 repaints what differs but starts no flash.
                if (b != 0) {
                    SetRowMask(row, uint32_t(b));
                    SetRowStamp(row, flashCounter);
                }
                RepaintChangedCells(at->second + 1);
            }
            // Only an underlying's quote looks through the rows, for the options written on it.
            for (int i = 0; options && i < rowCount; ++i) {
                const NAMEITEM* underlying = options->GetUnderlyingNameItem(RowContract(rows[i]));
                if (underlying && underlying->market == contract.market && underlying->ownIndex == contract.index)
                    RepaintChangedCells(i + 1);
            }
            break;
        }
        case ViewCommand::ShowContract:
            // Here a is the block to show and b the column to sort by. A refusal by ShowBlockTab
            // leaves the sorting as it was and tells the user about the tab limit.
            if (ShowBlockTab(a)) {
                attr.sortColumn = b;
                ++rankingSequence;
                SortRows(true);
                if (b == 0 || b == 1 || b == 9) DrawGrid1->Invalidate();
            } else {
                MessageBoxA(GetHandle(), "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ", "提示",
                            MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
            }
            break;
        case ViewCommand::Periodic:
            if (PeriodicTask(a) == PeriodicTask::NextPage)
                AutoPage();
            else if (PeriodicTask(a) == PeriodicTask::Rerank)
                Rerank();
            else if (PeriodicTask(a) == PeriodicTask::Speeds)
                RequestSpeeds();
            break;
        case ViewCommand::BlocksChanged:
            BlockListChanged(a);
            break;
        case ViewCommand::ZoomStep: {
            // Any positive a goes one step up and anything else one step down, within 1 to 10. At
            // 10 a further step up gives 10 again, and the restyling is skipped.
            const int zoom = std::clamp(attr.fontZoom + (a > 0 ? 1 : -1), 1, 10);
            if (zoom == attr.fontZoom) break;
            attr.fontZoom = zoom;
            ApplyStyle();
            UpdateVertScrollBar();
            break;
        }
        case ViewCommand::ShowBlockTab:
            return ShowBlockTab(a) ? 1 : 0;
        case ViewCommand::AddBlockTab:
            N1Click(N1);
            break;
        case ViewCommand::CloseBlockTab:
            N3Click(N3);
            break;
        case ViewCommand::EditColumns:
            N10Click(N10);
            break;
        case ViewCommand::GridLines:
            gridLines = a ? 1 : 0;
            break;
        case ViewCommand::NewRowStepList:
            return int32_t(NewRowStepList());
        case ViewCommand::CurrentRowIndex:
            return DrawGrid1 ? DrawGrid1->Row - 1 : 0;
        case ViewCommand::AddToUserBlock:
            AddCurrentRowToBlock(a);
            break;
        default:
            break;
    }
    return 1;
}

// Copies the contracts in the order the rows have now, so later sorting does not alter the copied
// order. Without rows the answer is 0.
uint32_t TReport::NewRowStepList() const {
    if (!rows || rowCount <= 0) return 0;
    std::vector<STKPTR> contracts;
    contracts.reserve(size_t(rowCount));
    for (int i = 0; i < rowCount; ++i) contracts.push_back(RowContract(rows[i]));
    return NewContractStepList(contracts.data(), rowCount);
}

const std::vector<std::pair<uint32_t, int32_t>>& TReport::RowIndex() {
    // The index is rebuilt on demand and taken as current while the row count is the same. A
    // rewrite of rows that keeps the count cannot be seen here, so code that changes rows must
    // call RowsChanged.
    if (indexedRows == rowCount) return rowIndex;
    rowIndex.clear();
    for (int i = 0; rows && i < rowCount; ++i) rowIndex.emplace_back(RowKey(rows[i].market, rows[i].index), i);
    // Sorted by key and then by row number, which the lower_bound search for a quote relies on.
    std::sort(rowIndex.begin(), rowIndex.end());
    indexedRows = rowCount;
    return rowIndex;
}

// Takes a point in screen coordinates and returns 0 when the drop was accepted, -1 when it was
// refused. A contract already in the block is moved or just selected; a new one is inserted.
int TReport::AcceptDroppedContract(int n, int x, int y) {
    // Without the private application-data folder there is no hand-over: no shared fallback folder is read.
    std::string folderName, code;
    NAMEITEM* item = nullptr;
    if (ReadDropHandover(uint32_t(n), folderName, code)) {
        if (TMarketData* market = FindMarketByName(folderName.c_str())) item = market->FindByCode(code.c_str());
    }
    // Only blocks of kind kBlockUser or above take drops, and their members must be loaded.
    if (!item || !rows || !block || !block->members || block->kind < kBlockUser) return -1;
    const STKPTR contract(item);

    POINT at{x, y};
    ::ScreenToClient(DrawGrid1->GetHandle(), &at);
    int col = -1, gridRow = -1;
    DrawGrid1->MouseToCell(at.x, at.y, col, gridRow);
    // The heading and the space under the last row give -1, which the branches below treat as no
    // particular row.
    const int dropRow = gridRow >= 1 && gridRow - 1 < rowCount ? gridRow - 1 : -1;
    const int members = block->memberCount;

    int held = -1;
    for (int i = 0; i < members; ++i)
        if (RowIs(block->members[i], contract)) held = i;
    if (held >= 0) {
        // On a board sorted by a column the order of the members is not what the user sees, so the
        // drop leaves the block alone and only goes to the contract's row.
        if (attr.sortColumn != 0) {
            attr.contract.Set(contract);
            const int oldTop = DrawGrid1->TopRow;
            const int r = FindRow(contract);
            if (r >= 0) {
                PlaceRow(r);
            } else {
                // The block may list a contract that has no row on the board; the selection then
                // goes to the first row.
                SelectRow(1);
                DrawGrid1->TopRow = 1;
            }
            DrawGrid1->Invalidate();
            if (DrawGrid1->TopRow != oldTop) PostSubscriptionUpdate();
        } else {
            // With sortDescending the drop row is the member index itself; otherwise the members
            // are counted from the end. Of 10 members, a drop on row 2 then means member 7.
            int target;
            if (sortDescending)
                target = dropRow >= 0 ? dropRow : members - 1;
            else
                target = dropRow >= 0 && members - dropRow - 1 >= 0 ? members - dropRow - 1 : 0;
            target = std::clamp(target, 0, members - 1);
            const BLKSTKPTR moved = block->members[held];
            // Shifts the members between the two places by one to free the target: from 2 to 5,
            // members 3 to 5 move to 2 to 4 and the held one goes to 5. The copy in moved is
            // needed because its old place is overwritten.
            if (held < target)
                memmove(&block->members[held], &block->members[held + 1], sizeof moved * size_t(target - held));
            else if (held > target)
                memmove(&block->members[target + 1], &block->members[target], sizeof moved * size_t(held - target));
            block->members[target] = moved;
            // Positions must equal the places in the list again before the block is saved.
            for (int i = 0; i < members; ++i) block->members[i].position = int16_t(i);
            BlockSaveUserGroup();
            rowCount = std::min(members, kMaxBlockMembers);
            for (int i = 0; i < rowCount; ++i) {
                rows[i] = block->members[i];
                ClearRowFlash(rows[i]);
            }
            // The row count may be the same as before although the order is new, which RowIndex
            // would not notice from the count.
            RowsChanged();
            attr.contract.Set(contract);
            resetToTop = 0;
            SortRows(false);
            DrawGrid1->Invalidate();
        }
    } else {
        // Must come before the insertion, which moves the tail of the list one place further.
        if (members >= kMaxBlockMembers) {
            MessageBoxA(GetHandle(), "自选品种数量太多，请加至其它自选板块。  ", "错误",
                        MB_OK | MB_ICONERROR | MB_TOPMOST);
            return -1;
        }
        // Under a column sort the new member goes to the end. In member order, a drop on no row
        // goes to the end with sortDescending and to the start without it.
        int target;
        if (attr.sortColumn != 0)
            target = members;
        else if (sortDescending)
            target = dropRow >= 0 ? dropRow : members;
        else
            target = dropRow >= 0 && members - dropRow - 1 >= 0 ? members - dropRow - 1 : 0;
        target = std::clamp(target, 0, members);
        BLKSTKPTR added{};
        added.market = item->market;
        added.variety = item->variety;
        added.index = int16_t(item->ownIndex);
        memmove(&block->members[target + 1], &block->members[target], sizeof added * size_t(members - target));
        block->members[target] = added;
        ++block->memberCount;
        // Runs up to and including members, since the list is now one longer than when that count
        // was taken.
        for (int i = 0; i <= members; ++i) block->members[i].position = int16_t(i);
        BlockSaveUserGroup();
        // The board row goes in where it was dropped, apart from the member index: rows may be in
        // another order than the block, and SortRows puts them right afterwards.
        const int rowAt = dropRow >= 0 ? dropRow : rowCount;
        memmove(&rows[rowAt + 1], &rows[rowAt], sizeof added * size_t(rowCount - rowAt));
        rows[rowAt] = added;
        ++rowCount;
        RowsChanged();
        // The insertion renumbered the members behind it, so each row takes over its member's new
        // position; row order alone would not give it.
        for (int i = 0; i < rowCount; ++i) {
            ClearRowFlash(rows[i]);
            for (int k = 0; k < block->memberCount; ++k)
                if (block->members[k].market == rows[i].market && block->members[k].index == rows[i].index) {
                    rows[i].position = block->members[k].position;
                    break;
                }
        }
        // One row for the heading plus the contracts, but never below 2: an empty board keeps one
        // blank row under the heading.
        DrawGrid1->RowCount = std::max(rowCount + 1, 2);
        attr.contract.Set(contract);
        if (attr.sortColumn != 0) SelectRow(std::min(rowAt + 1, DrawGrid1->RowCount - 1));
        resetToTop = 0;
        SortRows(false);
        DrawGrid1->Invalidate();
    }
    // Only the active board passes its contract on to the order panel.
    if (active)
        if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(attr.contract.Get(), 1);
    return 0;
}

// onlyIfVisible skips rows out of view; row 0, the heading, is refused in either case.
void TReport::RepaintRow(int row, bool onlyIfVisible) {
    LooksMayChange();
    if (!DrawGrid1->HandleAllocated() || row < 1 || row >= DrawGrid1->RowCount) return;
    const int top = DrawGrid1->TopRow;
    // The upper limit lets in one row more than VisibleRows counts, for a row partly shown at the
    // bottom: with top 5 and 10 visible rows, 5 to 15 pass.
    if (onlyIfVisible && (row < top || row > top + VisibleRows())) return;
    // The cells in view lie side by side (the fixed ones, then those from the left column on): one rectangle from
    // the first to the last, with the grid line after each, so the paint region stays one piece per row.
    const int line = (DrawGrid1->Options & goVertLine) ? int(DrawGrid1->GridLineWidth) : 0;
    RECT run{0, 0, 0, 0};
    for (int col = 0; col < DrawGrid1->ColCount; ++col) {
        const TRect rect = DrawGrid1->CellRect(col, row);
        if (rect.Width() <= 0) continue;
        // A cell that does not join on to the run ends it: the run is invalidated and a new one
        // starts at this cell.
        if (run.right > run.left && rect.left > run.right) {
            InvalidateRect(DrawGrid1->GetHandle(), &run, FALSE);
            run = RECT{0, 0, 0, 0};
        }
        if (run.right <= run.left) run = RECT{rect.left, rect.top, rect.right, rect.bottom};
        // Includes the grid line, so a 50 pixel cell at 0 with a line of 1 ends at 51, exactly
        // where the next cell begins and the run goes on.
        run.right = rect.right + line;
    }
    if (run.right > run.left) InvalidateRect(DrawGrid1->GetHandle(), &run, FALSE);
}

// Returns null for the heading and for columns outside the grid. The pointer holds only until
// shownCells is next resized.
ShownCell* TReport::ShownSlot(int col, int gridRow) {
    ShownCell* slots = ShownRow(gridRow, VisibleRows());
    return slots && col >= 0 && col < DrawGrid1->ColCount ? slots + col : nullptr;
}

ShownCell* TReport::ShownRow(int gridRow, int visibleRows) {
    const int columns = DrawGrid1->ColCount;
    const int slots = visibleRows + 2;
    if (gridRow < 1 || columns <= 0 || slots <= 0) return nullptr;
    const size_t size = size_t(columns) * size_t(slots);
    // A change in size discards all kept looks. An equal product of columns and slots keeps them,
    // so readers must check gridRow and col before using a slot.
    if (shownCells.size() != size) shownCells.assign(size, ShownCell{});
    // Rows share slots in rotation: with 10 visible rows there are 12 slots, and row 15 uses slot
    // 3. The rows in view are fewer than the slots, so no two of them collide, and scrolling by
    // one row keeps the other records.
    return &shownCells[size_t(gridRow % slots) * size_t(columns)];
}

void TReport::RepaintChangedCells(int row) {
    RepaintChangedCells(row, false);
}

// Called for a quote, with forPaint false, or from WorkOutQuotedRows just before painting. Only
// the quote call may skip the row because a paint is due, and only it notes the row in quotedRows.
void TReport::RepaintChangedCells(int row, bool forPaint) {
    if (!DrawGrid1->HandleAllocated() || row < 1 || row >= DrawGrid1->RowCount) return;
    const int top = DrawGrid1->TopRow;
    const int visible = VisibleRows();
    if (row < top || row > top + visible) return;
    HWND grid = DrawGrid1->GetHandle();
    // What the grid still has to paint: a cell a quote invalidated may since have been validated unpainted.
    RECT update{0, 0, 0, 0};
    // GetUpdateRect returns 0 when nothing is left to paint. Passing FALSE keeps the query from
    // erasing the background.
    const bool paintDue = GetUpdateRect(grid, &update, FALSE) != 0;
    if (!paintDue) update = RECT{0, 0, 0, 0};
    const size_t slots = size_t(visible) + 2;
    if (quotedRows.size() != slots) {
        // Rows quoted before the grid changed height are not known any more: a whole paint works every look out.
        if (anyRowQuoted) InvalidateRect(grid, nullptr, FALSE);
        quotedRows.assign(slots, 0);
        anyRowQuoted = false;
    }
    int& quoted = quotedRows[size_t(row) % slots];
    if (!forPaint) {
        // A paint is on its way and works this row's looks out once, however many quotes come before it.
        if (paintDue && anyRowQuoted && quoted == row) return;
        // Nothing waits for a paint that will not come.
        if (!paintDue && anyRowQuoted) {
            std::fill(quotedRows.begin(), quotedRows.end(), 0);
            anyRowQuoted = false;
        }
    }
    const int line = (DrawGrid1->Options & goVertLine) ? int(DrawGrid1->GridLineWidth) : 0;
    const bool current = row == DrawGrid1->Row;
    // Fills the member rowRects, whose memory is reused from one quote to the next.
    RowCellRects(*DrawGrid1, row, rowRects);
    ShownCell* slotsOfRow = ShownRow(row, visible);
    bool invalidated = false;
    for (int col = 0; col < int(rowRects.size()); ++col) {
        const TRect& rect = rowRects[size_t(col)];
        if (rect.Width() <= 0) continue;
        const RECT cell{rect.left, rect.top, rect.right + line, rect.bottom};
        ShownCell* shown = slotsOfRow ? slotsOfRow + col : nullptr;
        // A kept look counts only for the same row, column, rectangle and current-row state. After
        // scrolling, resizing or a move of the selection the cell is invalidated without a
        // comparison.
        if (shown && shown->gridRow == row && shown->col == col && shown->current == current &&
            shown->rect.left == cell.left && shown->rect.top == cell.top && shown->rect.right == cell.right &&
            shown->rect.bottom == cell.bottom) {
            // Already invalidated since the last paint with nothing else in between: the paint works the look out.
            if (shown->waitingEpoch == lookEpoch && update.left <= cell.left && update.top <= cell.top &&
                cell.right <= update.right && cell.bottom <= update.bottom) {
                // The look worked out earlier may be out of date after this new quote, so the
                // paint must not use it.
                shown->lookKept = false;
                continue;
            }
            LookOfCell(col, row, shown->next);
            // The value may have changed without altering what is drawn, and then the cell needs
            // no paint.
            if (SameLook(shown->next, shown->look)) continue;
            // Marks the cell as waiting within the current lookEpoch and its look in next as
            // ready. A later quote finds the mark and can skip the comparison, as long as the
            // epoch and the update region still cover the cell.
            shown->waitingEpoch = lookEpoch;
            shown->lookKept = true;
        }
        InvalidateRect(grid, &cell, FALSE);
        invalidated = true;
    }
    // A row is noted if it has something to paint, or if a paint is already due that will look at
    // it anyway. Calls made for the paint note nothing, so the list just emptied stays empty.
    if (forPaint || !(invalidated || paintDue)) return;
    quoted = row;
    anyRowQuoted = true;
}

void TReport::WorkOutQuotedRows() {
    if (!anyRowQuoted) return;
    anyRowQuoted = false;
    rowsForPaint.clear();
    // The rows are copied out and the slots cleared first, because RepaintChangedCells may resize
    // quotedRows while it runs. A 0 marks a free slot, as row 0 is the heading and is never noted.
    for (int& row : quotedRows) {
        if (row > 0) rowsForPaint.push_back(row);
        row = 0;
    }
    for (int row : rowsForPaint) RepaintChangedCells(row, true);
}

void TReport::RepaintFlashedCells(int row, uint32_t mask) {
    LooksMayChange();
    if (!DrawGrid1->HandleAllocated() || row < 1 || row >= DrawGrid1->RowCount) return;
    const int top = DrawGrid1->TopRow;
    if (row < top || row > top + VisibleRows()) return;
    const int line = (DrawGrid1->Options & goVertLine) ? int(DrawGrid1->GridLineWidth) : 0;
    for (int col = 0; col < DrawGrid1->ColCount; ++col) {
        const int id = col < attr.columnCount ? attr.columnIds[col] : 255;
        // Only columns whose flash bits meet the mask are invalidated, so the end of a flash does
        // not repaint the whole row.
        if (!(ColumnFlashBits(id) & mask)) continue;
        const TRect rect = DrawGrid1->CellRect(col, row);
        if (rect.Width() <= 0) continue;
        const RECT cell{rect.left, rect.top, rect.right + line, rect.bottom};
        InvalidateRect(DrawGrid1->GetHandle(), &cell, FALSE);
    }
}

void TReport::RepaintSpeedColumn() {
    LooksMayChange();
    if (!DrawGrid1->HandleAllocated()) return;
    for (int col = 0; col < attr.columnCount && col < DrawGrid1->ColCount; ++col) {
        if (attr.columnIds[col] != 21) continue;
        // Includes the row partly shown at the bottom but stops at the last grid row: with top 5,
        // 10 visible rows and RowCount 12, the last one is 11.
        const int last = std::min(DrawGrid1->TopRow + VisibleRows(), DrawGrid1->RowCount - 1);
        for (int row = DrawGrid1->TopRow; row <= last; ++row) {
            const TRect rect = DrawGrid1->CellRect(col, row);
            if (rect.Width() > 0) InvalidateRect(DrawGrid1->GetHandle(), &rect, FALSE);
        }
    }
}

void TReport::UpdateVertScrollBar() {
    // Setting the bar up must not scroll the grid through the bar's change event.
    auto change = ScrollBar2->OnChange;
    ScrollBar2->OnChange = nullptr;
    SetUpVertScrollBar();
    ScrollBar2->OnChange = change;
}

void TReport::SetUpVertScrollBar() {
    const int rowHeight = std::max<int>(DrawGrid1->DefaultRowHeight, 1);
    // The height left for contracts below the heading; the bar counts in pixels, not in rows.
    const int page = std::max(DrawGrid1->ClientHeight - DrawGrid1->RowHeights[0], 0);
    // The current row can have a height of its own, so its difference from a normal row is added
    // once to the total.
    const int extra = CurrentRowHeight() - rowHeight;
    const int all = rowCount * rowHeight + (rowCount > 0 ? extra : 0);
    // Room under the last row pulls the top row up.
    int top = DrawGrid1->TopRow;
    const int shownHeight = all - (top - 1) * rowHeight;
    // With rows of 20, a page of 110 and 200 in all, top row 8 leaves 60 shown and 50 empty. Two
    // whole rows fit into that, so the top row becomes 6.
    if (top > 1 && page - shownHeight >= rowHeight) {
        top = std::max(1, top - (page - shownHeight) / rowHeight);
        DrawGrid1->TopRow = top;
    }
    if (all > page) {
        // Adds the part of the page that holds no whole row, so the bar's end falls on a row
        // start. With the same numbers the maximum is 209, and 209 - 110 + 1 gives 100, which is
        // top row 6. On a page lower than one row, the end still reaches the last row.
        const int e = page >= rowHeight ? page % rowHeight : page - rowHeight;
        Panel2->Visible = true;
        ScrollBar2->SetParams(0, 0, std::max(all + e - 1, 0));
        ScrollBar2->PageSize = page;
        ScrollBar2->Position = (DrawGrid1->TopRow - 1) * rowHeight;
    } else {
        Panel2->Visible = false;
    }
}

void TReport::FormResize(TObject* sender) {
    TChildView::FormResize(sender);
    // A new height or width with the top row and left column kept moves no top-left, so the bars are set up here.
    // Each bar's panel takes room from the other's direction: the first is set up again once the second has.
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
    UpdateVertScrollBar();
}

void TReport::UpdateHorzScrollBar() {
    auto change = ScrollBar1->OnChange;
    // With the handler attached, setting the position would call ScrollBar1Change and move LeftCol
    // while the bar is only being matched to it.
    ScrollBar1->OnChange = nullptr;
    SetUpHorzScrollBar();
    ScrollBar1->OnChange = change;
}

void TReport::SetUpHorzScrollBar() {
    const int fixed = DrawGrid1->FixedCols;
    int fixedWidth = 0, scrollWidth = 0;
    for (int c = 0; c < DrawGrid1->ColCount; ++c) (c < fixed ? fixedWidth : scrollWidth) += DrawGrid1->ColWidths[c];
    const int room = DrawGrid1->ClientWidth - fixedWidth;
    // Without any room beside the fixed columns there is nothing to scroll, and the bar is hidden
    // as it is when all columns fit.
    if (scrollWidth > room && room > 0) {
        int before = 0;
        // The position is the width of the columns scrolled away: with widths 60, 80 and 100 and
        // LeftCol two past the fixed ones, it is 140.
        for (int c = fixed; c < DrawGrid1->LeftCol; ++c) before += DrawGrid1->ColWidths[c];
        Panel1->Visible = true;
        ScrollBar1->SetParams(0, 0, scrollWidth - 1);
        ScrollBar1->PageSize = room;
        ScrollBar1->Position = before;
    } else {
        Panel1->Visible = false;
    }
}

void TReport::ScrollBar2Change(TObject*) {
    const int rowHeight = std::max<int>(DrawGrid1->DefaultRowHeight, 1);
    // Turns a pixel position back into a row: 100 with rows of 20 gives top row 6, the reverse of
    // what SetUpVertScrollBar sets.
    const int top = ScrollBar2->Position / rowHeight + 1;
    // A new top row renews the subscription through the top-left change, a drag at its end.
    if (top != DrawGrid1->TopRow) DrawGrid1->TopRow = top;
}

void TReport::ScrollBar2Scroll(TObject*, TScrollCode code, int& position) {
    // The codes after scTrack are scTop, scBottom and scEndScroll, which are left to the bar
    // itself.
    if (code > scTrack) return;
    const int rowHeight = std::max<int>(DrawGrid1->DefaultRowHeight, 1);
    const int visible = VisibleRows();
    const int lastTop = std::max(1, rowCount - visible + 1);
    int top = DrawGrid1->TopRow;
    switch (code) {
        case scLineUp:
            top = std::max(1, top - 1);
            break;
        case scLineDown:
            if (top + visible - 1 < rowCount) ++top;
            break;
        case scPageUp:
            top = std::max(1, top - visible);
            break;
        case scPageDown:
            // The outer max keeps a page down from moving back up when the top row is already past
            // lastTop.
            top = std::max(top, std::min(top + visible, lastTop));
            break;
        default:
            // A drag snaps to the nearest row: with rows of 20, position 29 gives top row 2 and
            // position 30 gives 3.
            top = std::clamp(1 + (position + rowHeight / 2) / rowHeight, 1, std::max(rowCount, 1));
            break;
    }
    if (top != DrawGrid1->TopRow) DrawGrid1->TopRow = top;
    // The bar's own change event then finds the same top row.
    position = (top - 1) * rowHeight;
    // While the thumb is still being dragged, focus and activation wait, so they do not happen at
    // each step.
    if (code == scTrack) return;
    if (DrawGrid1->HandleAllocated()) ::SetFocus(DrawGrid1->GetHandle());
    Activate();
}

void TReport::ScrollBar1Scroll(TObject*, TScrollCode code, int& position) {
    if (code > scTrack) return;
    const int fixed = DrawGrid1->FixedCols, count = DrawGrid1->ColCount;
    int fixedWidth = 0;
    for (int c = 0; c < fixed && c < count; ++c) fixedWidth += DrawGrid1->ColWidths[c];
    const int room = DrawGrid1->ClientWidth - fixedWidth;
    int left = DrawGrid1->LeftCol;
    int shown = 0;
    for (int c = left; c < count; ++c) shown += DrawGrid1->ColWidths[c];
    switch (code) {
        case scLineUp:
        // A page moves by a single column, just like a line, since columns differ in width.
        case scPageUp:
            if (left > fixed) --left;
            break;
        case scLineDown:
        case scPageDown:
            // Stops once the columns from the left one on fit into the room, so no needless gap
            // opens at the right.
            if (shown > room && left < count - 1) ++left;
            break;
        default: {
            int x = 0, c = fixed;
            for (; c < count - 1; ++c) {
                // Stops at the first column whose middle is at or past the position: with a first
                // column of 100, position 50 keeps it and 51 goes on to the next.
                if (x + DrawGrid1->ColWidths[c] / 2 >= position) break;
                x += DrawGrid1->ColWidths[c];
            }
            left = c;
            break;
        }
    }
    if (left != DrawGrid1->LeftCol) DrawGrid1->LeftCol = left;
    int before = 0;
    // Worked out from LeftCol as the grid holds it after the assignment, so the thumb jumps to the
    // start of a column.
    for (int c = fixed; c < DrawGrid1->LeftCol; ++c) before += DrawGrid1->ColWidths[c];
    position = before;
    if (code == scTrack) return;
    if (DrawGrid1->HandleAllocated()) ::SetFocus(DrawGrid1->GetHandle());
    Activate();
}

void TReport::ScrollBar1Change(TObject*) {
    int left = DrawGrid1->FixedCols, x = 0;
    // Counts only columns that lie wholly before the position: widths 60, 80 and 100 at 140 pass
    // two columns, the reverse of SetUpHorzScrollBar. The last column always remains as a possible
    // left one.
    while (left < DrawGrid1->ColCount - 1 && x + DrawGrid1->ColWidths[left] <= ScrollBar1->Position)
        x += DrawGrid1->ColWidths[left++];
    DrawGrid1->LeftCol = left;
}

// The table's columns follow a column dragged in the grid, so every board of that table shows the new order.
void TReport::DrawGrid1ColumnMoved(TObject*, int FromIndex, int ToIndex) {
    if (!block || !QuoteTableDefs) return;
    const int t = QuoteTableIndex(block);
    const int count = std::clamp(attr.columnCount, 0, kMaxColumns);
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= count || ToIndex >= count || FromIndex == ToIndex) return;
    // Takes one entry out and closes the gap: from 1 to 3, A B C D becomes A C D B. Moving left
    // shifts from the back, because the ranges overlap.
    auto move = [FromIndex, ToIndex](auto* list) {
        const auto held = list[FromIndex];
        if (FromIndex < ToIndex)
            std::copy(list + FromIndex + 1, list + ToIndex + 1, list + FromIndex);
        else
            std::copy_backward(list + ToIndex, list + FromIndex, list + FromIndex + 1);
        list[ToIndex] = held;
    };
    // The board's ids, the table's ids and the widths are parallel lists, so all three must move
    // alike or widths would end up on other columns.
    move(attr.columnIds);
    move(QuoteTableDefs->id[t]);
    move(QuoteTableDefs->width[t]);
    DrawGrid1->Invalidate();
    UpdateHorzScrollBar();
}

void TReport::N10Click(TObject*) {
    if (!block) return;
    const int t = QuoteTableIndex(block);
    int result;
    {
        DialogHold hold;
        auto* dialog = new TAdjTitle(this);
        dialog->Setup(t, 0);
        result = dialog->ShowModal();
        delete dialog;
    }
    if (result == mrOk) {
        bool allow = true;
        TabsChange(Tabs, Tabs->TabIndex, allow);
    }
}

void TReport::H1Click(TObject*) {
    if (!block || block->kind > kBlockList || !rows) return;
    const int r = DrawGrid1->Row - DrawGrid1->FixedRows;
    if (r < 0 || r >= rowCount) return;
    // The code is stored under the block's name, the same key W1Click clears. If no name item is
    // found, nothing is stored, but the row still leaves the board.
    if (const NAMEITEM* item = GetNameItem(RowContract(rows[r]))) AddHiddenCode(block->name, item->code);
    RemoveRow(r);
}

// r counts from 0 and must name an existing row, which the caller checks. The block's members are
// not touched.
void TReport::RemoveRow(int r) {
    memmove(&rows[r], &rows[r + 1], sizeof rows[0] * size_t(rowCount - r - 1));
    --rowCount;
    RowsChanged();
    DrawGrid1->RowCount = std::max(rowCount + 1, 2);
    // Selects the contract that moved up into the gap, or the new last one: removing r = 2 of 3
    // rows leaves RowCount at 3 and selects grid row 2.
    SelectRow(std::min(DrawGrid1->FixedRows + r, DrawGrid1->RowCount - 1));
    // With no rows left there is no contract to take over, so the previous one stays in attr.
    if (rowCount > 0) attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
    UpdateVertScrollBar();
    DrawGrid1->Invalidate();
    PostSubscriptionUpdate();
}

void TReport::W1Click(TObject*) {
    if (!block || block->kind > kBlockList) return;
    ClearHiddenCodes(block->name);
    bool allow = true;
    // Clearing the list does not bring back rows already removed, so the tab change is run again
    // for the current tab.
    TabsChange(Tabs, Tabs->TabIndex, allow);
}
