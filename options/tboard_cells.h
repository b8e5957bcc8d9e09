// What one cell of the T-board's calls or puts grid shows: its fill (moneyness, the selected row, the price-limit
// highlight, the change flash), its text and text colour by column, and its font. Colours are scheme slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "core/packed_date_time.h"
#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"
#include "options/tboard_sort.h"

struct TBoardCellLook {
    ColorSlot fill = kColorBoardBackground;
    int tint = 0;  // added to the fill's blue byte, modulo 256 (the selected row's current contract)
    ColorSlot color = kColorUnchanged;
    ColorSlot color2 = kColorUnchanged;  // the second half of a pair cell
    bool pair = false;
    std::string text, text2;
    enum class Font { Digit, Name, Big } font = Font::Digit;
};

struct TBoardCellState {
    int gridRow = 0;
    bool focusRow = false;  // the selected row, a scrolling column
    bool current = false;   // the cell's contract is the view's current contract
    int rowStyle = 0;       // 1 selected-row fill, 2 frame, 4 price-limit highlight
    int invertDisplay = 0;
    int zoom = 0;  // the selected row's bid and ask enlargement
};

// The fill of a data cell of the side's contract: the selected row's (tinted for the current contract), else its
// moneyness, else the board background.
TBoardCellLook SideCellFill(const STKPTR& contract, const TBoardCellState& state);

// The look of a data cell of the side's contract (record: its flash is ended when it has expired).
TBoardCellLook SideCellLook(int id, BLKSTKPTR& record, const TBoardFlash& flash, const TBoardCellState& state);
// The same on the fill SideCellFill gives for the cell's contract and state, worked out by the caller.
TBoardCellLook SideCellLook(int id, BLKSTKPTR& record, const TBoardFlash& flash, const TBoardCellState& state,
                            const TBoardCellLook& fill);

// The strike column's text of a row: its key is in the price scale of the row's own options (an index option's
// scale is not its index's), shown with the underlying's decimals; empty without an option of the row.
std::string StrikeText(int32_t key, const BLKSTKPTR& call, bool callPresent, const BLKSTKPTR& put, bool putPresent,
                       const NAMEITEM& underlying);

// An amount by its size: 万亿, 亿, 万, or two decimals.
std::string LargeAmountText(double v);

// One item of the header band after the lists: its label ("代码: "), value and value colour, and how far the next
// item starts, in "测" halves (wide) or digit widths (otherwise).
struct TBoardHeaderItem {
    int id = 0;
    std::string label, value;
    ColorSlot color = kColorAmount;
    bool wide = false;
};
// The underlying's items after the first (the name, whose place the two lists take): for "000300" the amount last,
// for every other underlying volume and open interest; the last price stands in as the previous settlement or close
// before the first trade. expiry is the shown series' expiry date (0: none), which the header shows.
std::vector<TBoardHeaderItem> HeaderItems(const STKPTR& underlying, PackedDateTime expiry);
