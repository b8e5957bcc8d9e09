// The option T-board's selection: which contract of a row a grid stands for, bringing a row into view, the band a
// row occupies when it is repainted alone, and the list of the board's contracts a chart steps through.
#pragma once

#include <cstdint>
#include <vector>

#include "marketdata/stkptr.h"
#include "options/option_chain.h"

// The contract of grid row row for the calls grid (side 0: the call, else the put) or the puts grid (side 1: the
// put, else the call); false when row or referenceRow is outside the rows or the row has no record.
bool SelectSide(const OptionChain& chain, int gridSide, int row, int referenceRow, STKPTR& chosen, int& chosenSide);
// The side a click on the strike column keeps: the puts when current is the put of the previous focus row.
int StrikeClickSide(const OptionChain& chain, const STKPTR& current, int previousFocusRow);
// The top row that shows row: row itself when it lies above top, else the smallest top from which rows top .. row
// fit into visibleHeight when top is above that (the row becomes the last fully visible one); heights by grid row,
// index 0 the title row.
int TopRowShowing(int row, int topRow, const std::vector<int>& heights, int visibleHeight);

struct RowBand {
    int top = 0;
    int height = 0;
};
// Where grid row r is drawn: rows below the taller focus row move down by its extra height.
RowBand RowRectangle(int r, int fixedRows, int topRow, int defaultHeight, double heightRatio, int focusRow);

// A new step list of the rows in display order, each row's call then its put; index is the position of current in
// it (0 when absent) and is left alone when the heap refuses (id 0).
uint32_t GetContractList(const OptionChain& chain, const STKPTR& current, int32_t& index);

// The row selected after the rows were re-ordered: a user's change or sort (causes 1, 2) selects row 1 on the
// sorted side (the other when row 1 lacks it); a first show or the periodic re-sort (0, 3) finds the current
// contract again, row 1's call when it is gone; the periodic re-sort keeps the scroll position.
struct RowChoice {
    int row = 0;  // 0: nothing to select
    int grid = kCallSide;
    bool scroll = true;
};
RowChoice ReselectAfterSort(const OptionChain& chain, int rebuildCause, int sortSide, const STKPTR& current);
