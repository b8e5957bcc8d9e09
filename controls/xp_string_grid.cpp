// TXPStringGrid: the flat string grid painted by itself.
#include "controls/xp_string_grid.h"

#include "controls/scoped_gdi.h"
#include "controls/control_pack.h"
#include "controls/self_paint.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Paints the whole grid in OnPaint, which HandleSelfPaint calls. The layers go down in order:
// background, fixed bands, grid lines, then highlight and text cell by cell. Each pass walks the
// fixed rows and columns first, then the scrolling ones from TopRow and LeftCol, and gives each
// scrolling one an extra pixel for its line. The passes share no positions, so a change to this
// spacing must be made in all of them.
constexpr COLORREF kGridLineColour = 0xC0C0C0;

void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    RECT rect{l, t, r, b};
    FillSolid(dc, rect, colour);
}

}  // namespace

void TXPStringGrid::CreateParams(TCreateParams& params) {
    TStringGrid::CreateParams(params);
    controlpack::FlatCreateParams(params);
}

void TXPStringGrid::WndProc(TMessage& message) {
    if (HandleSelfPaint(handle_, message, true, [this](HDC dc) { OnPaint(dc); })) return;
    switch (message.Msg) {
        case WM_NCPAINT:
            TStringGrid::WndProc(message);
            // The base paints its non-client area first, or it would cover the frame.
            if (handle_) controlpack::PaintFlatFrame(handle_);
            return;
        default:
            break;
    }
    TStringGrid::WndProc(message);
}

void TXPStringGrid::OnPaint(HDC dc) {
    const int w = Width, h = Height;
    const int rows = RowCount, cols = ColCount;
    const int fixedRows = FixedRows, fixedCols = FixedCols;
    const int top = TopRow, leftCol = LeftCol;
    Fill(dc, 0, 0, w, h, ColorToRGB(color_));

    // The drawn extent: fixed rows and columns add no grid line, scrolling ones one pixel each.
    int fixedHeight = 0, drawnHeight = 0;
    for (int r = 0; r < fixedRows && r < rows; ++r) {
        fixedHeight += GetRowHeight(r);
        if (drawnHeight < h) drawnHeight += GetRowHeight(r);
    }
    // Stops once the height is filled, and may overshoot by part of a row. With h = 100, one fixed
    // row of 20 and scrolling rows of 20, the sum goes 20, 41, 62, 83, 104 and ends after four
    // scrolling rows.
    for (int r = top; r < rows && drawnHeight < h; ++r) drawnHeight += GetRowHeight(r) + 1;
    int fixedWidth = 0, drawnWidth = 0;
    for (int c = 0; c < fixedCols && c < cols; ++c) {
        fixedWidth += GetColWidth(c);
        if (drawnWidth < w) drawnWidth += GetColWidth(c);
    }
    for (int c = leftCol; c < cols && drawnWidth < w; ++c) drawnWidth += GetColWidth(c) + 1;

    COLORREF fixedColour = ColorToRGB(fixedColor_);
    // The bands reach only as far as the cells do, so the space beyond the last column or row
    // keeps the grid's own colour.
    if (fixedRows > 0) Fill(dc, 0, 0, drawnWidth, fixedHeight, fixedColour);
    if (fixedCols > 0) Fill(dc, 0, 0, fixedWidth, drawnHeight, fixedColour);

    ScopedPen pen(dc, PS_SOLID, 1, kGridLineColour);
    int y = 0;
    for (int r = 0; r < rows; ++r) {
        // Rows between the fixed ones and TopRow are scrolled out of view and must add no height.
        if (r >= fixedRows && r < top) continue;
        // The line lies at the row's lower edge: a fixed row of 20 puts it at 20, and a scrolling
        // row of 20 after it puts the next at 41.
        y += GetRowHeight(r) + (r < fixedRows ? 0 : 1);
        if (y >= h) break;
        MoveToEx(dc, 0, y, nullptr);
        // LineTo leaves out its end point, so the extra 1 takes the line through column
        // drawnWidth.
        LineTo(dc, drawnWidth + 1, y);
    }
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        if (c >= fixedCols && c < leftCol) continue;
        x += GetColWidth(c) + (c < fixedCols ? 0 : 1);
        if (x >= w) break;
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, drawnHeight);
    }

    TFontStyles style = font_->GetStyle();
    AnsiString face = font_->GetName();
    HFONT font =
        CreateFontA(font_->GetHeight(), 0, 0, 0, (style & fsBold) ? 700 : 400, (style & fsItalic) ? 1 : 0,
                    (style & fsUnderline) ? 1 : 0, (style & fsStrikeOut) ? 1 : 0, 1, 0, 0, 0, 0x20, face.c_str());
    HGDIOBJ oldFont = SelectObject(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF textColour = ColorToRGB(font_->GetColor());
    COLORREF oldColour = SetTextColor(dc, textColour);
    const COLORREF highlight = ColorToRGB(clHighlight);
    const bool rowSelect = (options_ & goRowSelect) != 0;
    const int currentRow = row_, currentCol = col_;

    y = 0;
    for (int r = 0; r < rows && y < h; ++r) {
        if (r >= fixedRows && r < top) continue;
        const bool scrollingRow = r >= fixedRows;
        const int rh = GetRowHeight(r);
        x = 0;
        for (int c = 0; c < cols && x < w; ++c) {
            if (c >= fixedCols && c < leftCol) continue;
            const bool scrollingCol = c >= fixedCols;
            const int cw = GetColWidth(c);
            // Undoes the white left by a highlighted cell before the next one is drawn. Fixed rows
            // need no reset because they are drawn before any highlight.
            if (scrollingRow) SetTextColor(dc, textColour);
            // Fixed cells are not highlighted. With goRowSelect the scrolling cells of the current
            // row all are, otherwise just the current cell.
            if (scrollingRow && scrollingCol && r == currentRow && (rowSelect || c == currentCol)) {
                // The shift by 1 keeps the highlight between the grid lines: a scrolling row of 20
                // starting at y = 20 fills 21 to 40, with lines at 20 and 41.
                Fill(dc, x + 1, y + 1, x + 1 + cw, y + 1 + rh, highlight);
                SetTextColor(dc, 0xFFFFFF);
            }
            AnsiString text = GetCell(c, r);
            if (!text.IsEmpty()) {
                // Leaves 3 pixels on each side; longer text is clipped at the box.
                RECT box{x + 3, y, x + cw - 3, y + rh};
                DrawTextA(dc, text.c_str(), text.Length(), &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            }
            x += cw + (scrollingCol ? 1 : 0);
        }
        y += rh + (scrollingRow ? 1 : 0);
    }

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // The font is made anew for each paint, so it is selected out and then deleted; a font still
    // in use by the context should not be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}
