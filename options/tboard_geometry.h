// The option T-board's grid geometry: column widths from characters to pixels and back, which scroll bars the
// three grids need and how the width is shared between the calls, the strikes and the puts.
#pragma once

#include <vector>

// Pixel widths measured on the calls grid's canvas: "字" in the title and name fonts, "8" in the digit and big
// digit fonts.
struct ColumnMeasures {
    int titleChar = 0;
    int digit = 0;
    int nameChar = 0;
    int bigDigit = 0;
};

// The title a column shows; "" for an id outside the quote columns.
const char* TBoardColumnTitle(int id);
// The natural pixel width of a column of that many characters: the wider of content and title, plus 6.
int ColumnPixelWidth(int id, int chars, const ColumnMeasures& m);
// The characters a column dragged to pixels now holds, rounded up; unchanged when the width did not change.
int DraggedColumnChars(int pixels, int chars, int natural);

struct GridSpace {
    int clientWidth = 0, clientHeight = 0;
    int headerHeight = 40;
    int midWidth = 0;  // the strike column's natural width
    int vertBarWidth = 0, horzBarHeight = 0;
    int columnsWidth = 0;  // W: every column of one side grid
    int rowsHeight = 0;    // H: every row
};

struct GridPlacement {
    bool horzBar = false, vertBar = false;
    int sideWidth = 0;  // each side grid
    int midWidth = 0;   // the strike grid, with the odd pixel
    int gridHeight = 0;
    int putsLeft = 0;
};

GridPlacement PlaceGrids(const GridSpace& s);

// Columns of a side grid that do not fit: from the first non-fixed column, the count from the first column whose
// running width exceeds the scrollable width to the end; 0 when all fit.
int HiddenColumns(const std::vector<int>& widths, int fixed, int gridWidth);

// The first column a first show may keep: from the right, the column after the first that no longer fits into the
// grid's width (0 when all fit), never among the fixed columns.
int RightmostLeftColumn(const std::vector<int>& widths, int fixed, int gridWidth);

// A horizontal scroll of both side grids (the scroll bar's code and position, scrollMax the bar's Max - PageSize):
// the new first column, or -1 when nothing moves; pos becomes the position the column stands for.
int HorzScrollColumn(int code, int& pos, int current, const std::vector<int>& widths, int fixed, int gridWidth,
                     int lastPos, int scrollMax);
// A vertical scroll of the three grids: the new top row from the row heights (index 0 the title row).
int VertScrollTopRow(int pos, const std::vector<int>& heights, int scrollMax);
