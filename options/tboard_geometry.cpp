// The option T-board's grid geometry.
#include "options/tboard_geometry.h"

#include <cstring>

#include "vcl/scrollbar.h"
#include "views/quote_fields.h"

// Ids 2 and 8 get joint titles here instead of their QuoteColumnTitles entries. The range check
// must stay ahead of the table lookup, and an id outside the table yields an empty string that
// ColumnPixelWidth can still measure.
const char* TBoardColumnTitle(int id) {
    if (id == 2) return "昨收/昨结";
    if (id == 8) return "额/仓";
    if (id < 0 || id >= kQuoteFieldCount) return "";
    return QuoteColumnTitles[id];
}

int ColumnPixelWidth(int id, int chars, const ColumnMeasures& m) {
    int content;
    // Name widths are counted in half characters, two to one nameChar, rounded up: 7 chars take 4
    // nameChar widths.
    if (id == kFieldName)
        content = ((chars + 1) / 2) * m.nameChar;
    else if (id == kFieldBid || id == kFieldAsk || id == kFieldBidVolume || id == kFieldAskVolume)
        content = chars * m.bigDigit;
    else
        content = chars * m.digit;
    const int titleBytes = static_cast<int>(strlen(TBoardColumnTitle(id)));
    // Two title bytes count as one character, rounded up, plus one character of room: 4 bytes give
    // (4 + 3) / 2 = 3 titleChar widths.
    const int title = ((titleBytes + 3) / 2) * m.titleChar;
    return (content > title ? content : title) + 6;
}

int DraggedColumnChars(int pixels, int chars, int natural) {
    if (pixels == natural || natural <= 0) return chars;
    // The product is formed in 64 bits so a wide drag cannot overflow. With 10 chars, natural 80
    // and pixels 100, 1000 / 80 leaves a remainder, so the result is 13.
    const long long scaled = static_cast<long long>(pixels) * chars;
    return static_cast<int>(scaled / natural + (scaled % natural ? 1 : 0));
}

GridPlacement PlaceGrids(const GridSpace& s) {
    GridPlacement p;
    const int rowsSpace = s.clientHeight - s.headerHeight;
    // The tests are strict, so an exact fit counts as not fitting: with clientWidth 1000 and
    // midWidth 100, a side of 450 fails.
    if (s.columnsWidth < (s.clientWidth - s.midWidth) / 2 && s.rowsHeight < rowsSpace) {
    } else if (s.columnsWidth < (s.clientWidth - s.midWidth - s.vertBarWidth) / 2) {
        // The columns fit even beside a vertical bar, so it was the rows that failed the first
        // test.
        p.vertBar = true;
    } else if (s.rowsHeight < rowsSpace - s.horzBarHeight) {
        p.horzBar = true;
    } else {
        // This also catches the case where one bar takes the space that makes the other necessary.
        p.horzBar = p.vertBar = true;
    }
    int total = 2 * s.columnsWidth + s.midWidth;
    if (p.horzBar) total = s.clientWidth - (p.vertBar ? s.vertBarWidth : 0);
    p.gridHeight = rowsSpace - (p.horzBar ? s.horzBarHeight : 0);
    p.sideWidth = (total - s.midWidth) / 2;
    // The strike grid absorbs the odd pixel left by the halving: total 901 and midWidth 100 give
    // sides of 400 and a middle of 101.
    p.midWidth = total - 2 * p.sideWidth;
    p.putsLeft = p.sideWidth + p.midWidth;
    return p;
}

int HiddenColumns(const std::vector<int>& widths, int fixed, int gridWidth) {
    int fixedWidth = 0;
    for (int c = 0; c < fixed && c < static_cast<int>(widths.size()); ++c) fixedWidth += widths[c];
    int sum = 0;
    for (int c = fixed; c < static_cast<int>(widths.size()); ++c) {
        sum += widths[c];
        // Widths {60, 50, 50, 50} with one fixed column and gridWidth 170 leave 110 to scroll in;
        // the running sum passes it at index 3, so 1 is returned.
        if (sum > gridWidth - fixedWidth) return static_cast<int>(widths.size()) - c;
    }
    return 0;
}

int RightmostLeftColumn(const std::vector<int>& widths, int fixed, int gridWidth) {
    const int last = static_cast<int>(widths.size()) - 1;
    int candidate = 0, sum = 0;
    for (int c = last; c >= 0; --c) {
        sum += widths[c];
        if (sum > gridWidth) {
            // When the last column alone is wider than the grid, c + 1 would lie past the end, so
            // the last column is kept.
            candidate = c + 1 > last ? last : c + 1;
            break;
        }
    }
    return candidate < fixed ? fixed : candidate;
}

int HorzScrollColumn(int code, int& pos, int current, const std::vector<int>& widths, int fixed, int gridWidth,
                     int lastPos, int scrollMax) {
    const int last = static_cast<int>(widths.size()) - 1;
    if (last < fixed) return -1;
    // Clamping comes before the comparison with lastPos, so dragging further when already at the
    // end counts as no move.
    if (pos > scrollMax) pos = scrollMax;
    if (pos == lastPos) return -1;
    int c = current;
    switch (code) {
        case scLineUp:
            c = current - 1 < fixed ? fixed : current - 1;
            break;
        case scLineDown:
            c = current + 1 > last ? last : current + 1;
            break;
        case scPageUp: {
            c = fixed;
            int sum = 0;
            // Adds up the columns to the left of current and stops at the leftmost one from which
            // they still fit in gridWidth.
            for (int j = current - 1; j >= fixed; --j) {
                sum += widths[j];
                if (sum > gridWidth) {
                    c = j + 1;
                    break;
                }
            }
            break;
        }
        case scPageDown: {
            c = last;
            int sum = 0;
            for (int j = current; j <= last; ++j) {
                sum += widths[j];
                if (sum > gridWidth) {
                    // The first column that did not fit completely becomes the new first column.
                    c = j;
                    break;
                }
            }
            break;
        }
        default: {
            c = last;
            int sum = 0;
            // Picks the first column starting at or after pos: with widths of 50, pos 60 skips the
            // starts 0 and 50 and takes the third scrollable column.
            for (int j = fixed; j <= last; ++j) {
                if (sum >= pos) {
                    c = j;
                    break;
                }
                sum += widths[j];
            }
            if (c == current) return -1;
        }
    }
    // The position stands for the columns before c, and never scrolls past the bar's end.
    int rebuilt = 0;
    for (int j = fixed; j < c; ++j) {
        // With widths of 50 and scrollMax 120, a target five columns in is cut back: the sum
        // reaches 150 after three, so pos becomes 120 and c the fourth scrollable column.
        if (rebuilt > scrollMax) {
            rebuilt = scrollMax;
            c = j;
            break;
        }
        rebuilt += widths[j];
    }
    pos = rebuilt;
    return c;
}

int VertScrollTopRow(int pos, const std::vector<int>& heights, int scrollMax) {
    const int last = static_cast<int>(heights.size()) - 1;
    if (last < 1) return -1;
    if (pos > scrollMax) pos = scrollMax;
    // Row 0 is the title, so counting starts at 1. With rows of 20, pos 30 needs two rows to be
    // covered and gives row 3.
    int row = 1, sum = 0;
    while (sum < pos && row < last) sum += heights[row++];
    return row;
}
