// The option T-board's selection.
#include "options/tboard_selection.h"

#include "views/contract_step_list.h"

// Grid rows count from 1, because row 0 is the title. referenceRow is only checked for range and
// does not affect the choice. On false, chosen and chosenSide keep their old values.
bool SelectSide(const OptionChain& chain, int gridSide, int row, int referenceRow, STKPTR& chosen, int& chosenSide) {
    const int rows = static_cast<int>(chain.RowOrder.size());
    if (row < 1 || referenceRow < 1 || row > rows || referenceRow > rows) return false;
    const TStlStk* record = chain.GridRow(row);
    if (!record) return false;
    if (gridSide == kCallSide)
        chosenSide = record->CallPresent ? kCallSide : kPutSide;
    else
        chosenSide = record->PutPresent ? kPutSide : kCallSide;
    // Reads the side after the fallback, so a click in the calls grid on a row with only a put
    // returns the put together with kPutSide.
    chosen = SideContract(chosenSide == kCallSide ? record->Call : record->Put);
    return true;
}

int StrikeClickSide(const OptionChain& chain, const STKPTR& current, int previousFocusRow) {
    const TStlStk* previous = chain.GridRow(previousFocusRow);
    // A missing previous row counts as the calls side.
    return previous && SideIs(previous->Put, current) ? kPutSide : kCallSide;
}

int TopRowShowing(int row, int topRow, const std::vector<int>& heights, int visibleHeight) {
    if (row < topRow) return row;
    // Starting from row itself means a row taller than visibleHeight still becomes the top row.
    int first = row, sum = 0;
    for (int r = row; r >= 1 && r < static_cast<int>(heights.size()); --r) {
        sum += heights[r];
        if (sum > visibleHeight) break;
        first = r;
    }
    // With rows of 20, visibleHeight 100 and row 10, first is 6: topRow 3 moves to 6, while topRow
    // 8 stays.
    return topRow < first ? first : topRow;
}

RowBand RowRectangle(int r, int fixedRows, int topRow, int defaultHeight, double heightRatio, int focusRow) {
    RowBand band;
    band.top = (r + fixedRows - topRow) * defaultHeight;
    // Only a focus row between topRow and r pushes r down. With defaultHeight 20, ratio 1.5,
    // fixedRows 1, topRow 2 and focus row 3, row 5 starts at 80 + 10 = 90.
    if (focusRow < r && focusRow >= topRow) band.top += static_cast<int>(defaultHeight * (heightRatio - 1));
    band.height = r == focusRow ? static_cast<int>(defaultHeight * heightRatio) : defaultHeight;
    return band;
}

uint32_t GetContractList(const OptionChain& chain, const STKPTR& current, int32_t& index) {
    std::vector<STKPTR> items;
    items.reserve(chain.Rows.size() * 2 + 1);
    for (int key : chain.RowOrder) {
        const TStlStk* row = chain.Row(key);
        if (!row) continue;
        if (row->CallPresent) items.push_back(SideContract(row->Call));
        if (row->PutPresent) items.push_back(SideContract(row->Put));
    }
    const uint32_t id = NewContractStepList(items.data(), static_cast<int32_t>(items.size()));
    if (!id) return 0;
    index = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // A contract is identified by market and index together. An absent contract and the first
        // entry both give 0, so index alone does not tell them apart.
        if (items[i].market == current.market && items[i].index == current.index) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    return id;
}

RowChoice ReselectAfterSort(const OptionChain& chain, int rebuildCause, int sortSide, const STKPTR& current) {
    RowChoice choice;
    const TStlStk* first = chain.GridRow(1);
    if (!first) return choice;
    choice.row = 1;
    if (rebuildCause == 1 || rebuildCause == 2) {
        // Any sort side other than the puts, the strike column included, prefers the call and
        // takes the put only when row 1 has no call.
        const bool puts = sortSide == kPutSide ? first->PutPresent != 0 : first->CallPresent == 0;
        choice.grid = puts ? kPutSide : kCallSide;
        return choice;
    }
    // Set before the search so that each return below carries it, whether or not the contract is
    // found.
    choice.scroll = rebuildCause != 3;
    for (int r = 1; r <= static_cast<int>(chain.RowOrder.size()); ++r) {
        const TStlStk* row = chain.GridRow(r);
        if (!row) continue;
        if (row->CallPresent && SideIs(row->Call, current)) {
            choice.row = r;
            choice.grid = kCallSide;
            return choice;
        }
        if (row->PutPresent && SideIs(row->Put, current)) {
            choice.row = r;
            choice.grid = kPutSide;
            return choice;
        }
    }
    // The current contract is no longer on the board; choice.row still holds the 1 set above.
    choice.grid = kCallSide;
    return choice;
}
