// Grids.
#include "vcl/grids.h"

#include <algorithm>

#include "vcl/scroll_request.h"
#include "win32/wingdi.h"

namespace {

// GetKeyState reports a held key by setting the high bit of its result, which makes the SHORT
// negative, so each test is for less than zero. The state belongs to the message being handled, so
// this should be called while a key message is processed, as both Dispatch methods do.
TShiftState KeyShift() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// An opaque ExtTextOut with no text fills the rectangle with the background colour, so no brush
// has to be made or freed. The colour stays set in the device context afterwards, so the last fill
// before some text is drawn also decides the background behind that text.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Pixels on either side of a column's right edge that still count as the edge. With 3, the band is
// 7 pixels wide: the edge itself and three on each side.
constexpr int kSizingZone = 3;

}  // namespace

// ---- the in-place editor ----

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : TEdit(grid), grid_(grid) {
    // The editor has no border, so it fills its cell exactly, and it starts hidden. ShowEditor
    // makes it visible once it has been placed over the current cell and given its text.
    borderStyle_ = bsNone;
    visible_ = false;
    SetParent(grid);
}

// Decides for each key whether it belongs to the edit control, the grid or the dialog around them.
// Cases that return have dealt with the message; those that break fall through to the ordinary
// edit handling at the end.
void TInplaceEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_GETDLGCODE:
            // Asking for all keys keeps a dialog from taking Enter, Esc and Tab before they arrive
            // here as WM_KEYDOWN. While the dialog asks about a particular key, WParam holds that
            // key's code, which the Esc test below depends on.
            message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
            // Esc undoes a change to the cell; with nothing to undo it belongs to the dialog, as in any edit.
            if (message.WParam == VK_ESCAPE && GetText() == grid_->GetEditText(grid_->col_, grid_->row_))
                message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
            return;
        case WM_KEYDOWN:
            // Enter and Esc reach the grid's own key handler first, so a dialog can answer them while a cell is
            // edited; a handler that clears the key keeps the editor as it is.
            if ((message.WParam == VK_ESCAPE || message.WParam == VK_RETURN) && grid_->OnKeyDown) {
                // The handler takes the key by reference, so it needs a variable of its own.
                // Setting it to 0 says the key is used up, and the editor then neither closes nor
                // sees the key.
                WORD key = static_cast<WORD>(message.WParam);
                grid_->OnKeyDown(grid_, key, KeyShift());
                if (key == 0) return;
            }
            switch (message.WParam) {
                case VK_ESCAPE:
                    grid_->HideEditor(false);
                    return;
                case VK_RETURN:
                    grid_->HideEditor(true);
                    return;
                case VK_UP:
                case VK_DOWN:
                case VK_PRIOR:
                case VK_NEXT:
                case VK_TAB: {
                    // The grid's navigation keys leave the editor with its text kept.
                    WORD key = static_cast<WORD>(message.WParam);
                    // Without goTabs, Tab is not a navigation key of the grid, so it goes on to
                    // the edit control and the editor stays open.
                    if (key == VK_TAB && !(grid_->options_ & goTabs)) break;
                    // Closing comes before moving. HideEditor writes the text to the cell being
                    // left and gives the focus back to the grid, and MoveCurrent reopens the
                    // editor under goAlwaysShowEditor when the grid has the focus.
                    grid_->HideEditor(true);
                    grid_->KeyDown(key, KeyShift());
                    return;
                }
                default:
                    break;
            }
            break;
        case WM_CHAR:
            // Enter, Esc and Tab were already acted on as WM_KEYDOWN. Their character messages
            // stop here, as a single-line edit would answer them with a beep.
            if (message.WParam == '\r' || message.WParam == 27 || message.WParam == '\t') return;
            break;
        case WM_KILLFOCUS:
            TEdit::Dispatch(message);
            // HideEditor clears editorShown_ before it hides the window, so a focus loss caused by
            // that hiding fails this test and the text is not stored twice. When the focus leaves
            // for another reason, the text is kept.
            if (grid_->editorShown_) grid_->HideEditor(true);
            return;
        default:
            break;
    }
    TEdit::Dispatch(message);
}

// ---- the grid ----

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    width_ = 320;
    height_ = 120;
    color_ = clWindow;
    tabStop_ = true;
    // The lengths of these two vectors are the column and row counts, so a new grid has five of
    // each. Whatever changes a count does it by resizing the vector.
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);
}

TCustomGrid::~TCustomGrid() = default;

// Scroll bars and border are window styles read when the window is created. That is why
// SetScrollBars and SetBorderStyle recreate an existing window instead of just repainting it.
void TCustomGrid::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // UpdateScrollBars does nothing while there is no window, so ranges and positions set up
    // earlier reach the scroll bars here.
    UpdateScrollBars();
}

// ---- geometry ----

int TCustomGrid::GetColWidth(int col) const {
    return col >= 0 && col < GetColCount() ? colWidths_[col] : defaultColWidth_;
}

int TCustomGrid::GetRowHeight(int row) const {
    return row >= 0 && row < GetRowCount() ? rowHeights_[row] : defaultRowHeight_;
}

// Width of the fixed columns, each with the grid line to its right. This is also the x at which
// the first scrolled column, leftCol_, starts. With one fixed column of 64 and a line of 1 it is
// 65.
int TCustomGrid::FixedWidth() const {
    int lw = (options_ & goVertLine) ? gridLineWidth_ : 0;
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c) w += colWidths_[c] + lw;
    return w;
}

int TCustomGrid::FixedHeight() const {
    int lw = (options_ & goHorzLine) ? gridLineWidth_ : 0;
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r) h += rowHeights_[r] + lw;
    return h;
}

// Left edge of a column in client pixels, or -1 if it does not exist or is scrolled off behind the
// fixed columns. A column beyond the right edge still gets its position, which may lie past the
// client, so callers that care compare it with the client width as CellRect does.
int TCustomGrid::ColLeft(int col) const {
    if (col < 0 || col >= GetColCount()) return -1;
    int lw = (options_ & goVertLine) ? gridLineWidth_ : 0;
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c) x += colWidths_[c] + lw;
        return x;
    }
    // Columns between the fixed ones and leftCol_ are scrolled out and have no position. The fixed
    // ones were answered above because they stay put however far the grid is scrolled.
    if (col < leftCol_) return -1;
    x = FixedWidth();
    for (int c = leftCol_; c < col; ++c) x += colWidths_[c] + lw;
    return x;
}

int TCustomGrid::RowTop(int row) const {
    if (row < 0 || row >= GetRowCount()) return -1;
    int lw = (options_ & goHorzLine) ? gridLineWidth_ : 0;
    int y = 0;
    if (row < fixedRows_) {
        for (int r = 0; r < row; ++r) y += rowHeights_[r] + lw;
        return y;
    }
    if (row < topRow_) return -1;
    y = FixedHeight();
    for (int r = topRow_; r < row; ++r) y += rowHeights_[r] + lw;
    return y;
}

// The cell without its grid lines, or an empty rectangle if its top left corner is out of view. A
// cell partly past the right or bottom edge comes back at full size, not cut to the client.
// ShowEditor and InvalidateCell test the width to tell whether there is a cell to work on.
TRect TCustomGrid::CellRect(int col, int row) const {
    int x = ColLeft(col), y = RowTop(row);
    TRect client = GetClientRect();
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return TRect();
    return TRect(x, y, x + colWidths_[col], y + rowHeights_[row]);
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

// Turns a client point into a cell by adding up sizes from the edge, once across and once down.
// Either part is -1 if the point is negative or past the last column or row. A grid line counts as
// part of the cell on its left or above it.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    auto find = [](int v, int fixedCount, int first, const std::vector<int>& sizes, int line) {
        if (v < 0) return -1;
        int edge = 0;
        for (int i = 0; i < fixedCount; ++i) {
            edge += sizes[i] + line;
            if (v < edge) return i;
        }
        // After the fixed part the count jumps to the first scrolled index. With one fixed column,
        // leftCol_ 3, widths of 64 and a line of 1, x = 70 passes the first edge at 65, then falls
        // below 130, so the answer is column 3.
        for (int i = std::max(first, fixedCount); i < static_cast<int>(sizes.size()); ++i) {
            edge += sizes[i] + line;
            if (v < edge) return i;
        }
        return -1;
    };
    TGridCoord c;
    c.X = find(x, fixedCols_, leftCol_, colWidths_, (options_ & goVertLine) ? gridLineWidth_ : 0);
    c.Y = find(y, fixedRows_, topRow_, rowHeights_, (options_ & goHorzLine) ? gridLineWidth_ : 0);
    return c;
}

// Counts the scrolling rows that fit whole below the fixed ones, starting at topRow_. A row cut by
// the bottom edge is not counted, and the result can be 0, so callers that need a page size raise
// it to at least 1.
int TCustomGrid::GetVisibleRowCount() const {
    int lw = (options_ & goHorzLine) ? gridLineWidth_ : 0;
    int room = GetClientRect().Height() - FixedHeight(), n = 0;
    for (int r = topRow_; r < GetRowCount(); ++r) {
        room -= rowHeights_[r] + lw;
        // The last row may lose its grid line and still count as whole. With room for 49 pixels,
        // rows of 24 and a line of 1, the room goes to 24 and then to -1, which is not below -1,
        // so two rows fit.
        if (room < -lw) break;
        ++n;
    }
    return n;
}

int TCustomGrid::GetVisibleColCount() const {
    int lw = (options_ & goVertLine) ? gridLineWidth_ : 0;
    int room = GetClientRect().Width() - FixedWidth(), n = 0;
    for (int c = leftCol_; c < GetColCount(); ++c) {
        room -= colWidths_[c] + lw;
        if (room < -lw) break;
        ++n;
    }
    return n;
}

// The furthest the grid scrolls down: the smallest top row from which the last row is still fully
// in view. It works upward from the last row, adding rows while they fit. With ten rows, one of
// them fixed, room for 49 pixels and rows of 24 plus 1, rows 9 and 8 fit, so it returns 8.
int TCustomGrid::MaxTopRow() const {
    int lw = (options_ & goHorzLine) ? gridLineWidth_ : 0;
    int room = GetClientRect().Height() - FixedHeight();
    int top = GetRowCount() - 1;
    // With no scrolling rows there is nothing to measure, and the fixed count stands in as the
    // lowest allowed top row.
    if (top < fixedRows_) return fixedRows_;
    room -= rowHeights_[top] + lw;
    while (top - 1 >= fixedRows_ && room - (rowHeights_[top - 1] + lw) >= -lw) {
        room -= rowHeights_[top - 1] + lw;
        --top;
    }
    return top;
}

// The same reckoning as MaxTopRow, for columns. The last column is accepted even if it is wider
// than the room, so there is always a column to scroll to.
int TCustomGrid::MaxLeftCol() const {
    int lw = (options_ & goVertLine) ? gridLineWidth_ : 0;
    int room = GetClientRect().Width() - FixedWidth();
    int left = GetColCount() - 1;
    if (left < fixedCols_) return fixedCols_;
    room -= colWidths_[left] + lw;
    while (left - 1 >= fixedCols_ && room - (colWidths_[left - 1] + lw) >= -lw) {
        room -= colWidths_[left - 1] + lw;
        --left;
    }
    return left;
}

// ---- properties ----

void TCustomGrid::SetColCount(int n) {
    // A grid keeps at least one column. The clamps below rely on this, since their upper bound n -
    // 1 must not be negative.
    n = std::max(n, 1);
    if (n == GetColCount()) return;
    // The editor closes while col_ still names the cell it was opened on, and its text is dropped,
    // as that cell may be about to go.
    HideEditor(false);
    int oldCols = GetColCount();
    colWidths_.resize(n, defaultColWidth_);
    // The fixed count shrinks first because it is the lower bound of the clamps that follow, and a
    // clamp needs its lower bound no greater than its upper. At most n - 1 fixed columns leave at
    // least one that scrolls.
    fixedCols_ = std::min(fixedCols_, n - 1);
    col_ = std::clamp(col_, fixedCols_, n - 1);
    anchorCol_ = std::clamp(anchorCol_, fixedCols_, n - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    // Called once the new count is in force, so an override compares the old counts it is given
    // with GetColCount and GetRowCount.
    SizeChanged(oldCols, GetRowCount());
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::SetRowCount(int n) {
    n = std::max(n, 1);
    if (n == GetRowCount()) return;
    HideEditor(false);
    // The old values are taken before anything changes, so that the end of the method can tell
    // whether the view stayed where it was and a partial repaint is enough.
    const int oldRows = GetRowCount(), oldFixed = fixedRows_, oldTop = topRow_, oldRow = row_;
    const TRect oldClient = GetClientRect();
    rowHeights_.resize(n, defaultRowHeight_);
    fixedRows_ = std::min(fixedRows_, n - 1);
    row_ = std::clamp(row_, fixedRows_, n - 1);
    anchorRow_ = std::clamp(anchorRow_, fixedRows_, n - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    SizeChanged(GetColCount(), oldRows);
    UpdateScrollBars();
    // A list that grows or shrinks at its end keeps the rows above in place: only what lies below the last row both
    // counts share needs drawing, unless the view scrolled, the current row moved or the scroll bar changed the client.
    const int kept = std::min(oldRows, n);
    const int keptTop = kept > 0 ? RowTop(kept - 1) : -1;
    const TRect client = GetClientRect();
    if (fixedRows_ != oldFixed || topRow_ != oldTop || row_ != oldRow || !EqualRect(&client, &oldClient) ||
        keptTop < 0 || !HandleAllocated()) {
        Invalidate();
        return;
    }
    const int line = (options_ & goHorzLine) ? gridLineWidth_ : 0;
    // The strip starts just under the last shared row and its line. Growing from 5 to 6 rows of 24
    // with a line of 1, unscrolled, row 4 starts at 100, so painting begins at 125.
    RECT below{0, keptTop + rowHeights_[kept - 1] + line, client.right, client.bottom};
    if (below.top < below.bottom) InvalidateRect(GetHandle(), &below, FALSE);
}

void TCustomGrid::SetFixedCols(int n) {
    // One column is left unfixed, so the current cell has somewhere to be. The first scrolled
    // column, the current one and the anchor are then pushed right if they would fall inside the
    // fixed part.
    n = std::clamp(n, 0, GetColCount() - 1);
    if (n == fixedCols_) return;
    fixedCols_ = n;
    leftCol_ = std::max(leftCol_, n);
    col_ = std::max(col_, n);
    anchorCol_ = std::max(anchorCol_, n);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int n) {
    n = std::clamp(n, 0, GetRowCount() - 1);
    if (n == fixedRows_) return;
    fixedRows_ = n;
    topRow_ = std::max(topRow_, n);
    row_ = std::max(row_, n);
    anchorRow_ = std::max(anchorRow_, n);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int w) {
    defaultColWidth_ = std::max(w, 0);
    // Every column gets the new width, including those that were sized one by one, and columns
    // added later start with it too.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int h) {
    defaultRowHeight_ = std::max(h, 0);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    RowHeightsChanged();
}

void TCustomGrid::SetColWidth(int col, int w) {
    if (col < 0 || col >= GetColCount() || colWidths_[col] == std::max(w, 0)) return;
    colWidths_[col] = std::max(w, 0);
    ColWidthsChanged();
}

void TCustomGrid::SetRowHeight(int row, int h) {
    if (row < 0 || row >= GetRowCount() || rowHeights_[row] == std::max(h, 0)) return;
    rowHeights_[row] = std::max(h, 0);
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int w) {
    if (std::max(w, 0) == gridLineWidth_) return;
    gridLineWidth_ = std::max(w, 0);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions o) {
    // Selecting whole rows and editing single cells exclude each other, and row selection wins.
    // The editing flags are removed before the comparison, so asking again for the same mix
    // changes nothing.
    if (o & goRowSelect) o &= ~(goAlwaysShowEditor | goEditing);
    if (o == options_) return;
    options_ = o;
    if (!(o & goEditing)) HideEditor(false);
    if (o & goRowSelect) anchorCol_ = col_;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor c) {
    if (c == fixedColor_) return;
    fixedColor_ = c;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle s) {
    if (scrollBars_ == s) return;
    scrollBars_ = s;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle s) {
    if (borderStyle_ == s) return;
    borderStyle_ = s;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool v) {
    defaultDrawing_ = v;
    Invalidate();
}

// Common ending for changes of width. Wider or narrower columns move the furthest scroll position,
// so leftCol_ is brought back into range first; the scroll bar and the open editor are then placed
// from the new geometry.
void TCustomGrid::ColWidthsChanged() {
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    UpdateScrollBars();
    if (editorShown_ && editor_) editor_->SetBoundsRect(CellRect(col_, row_));
    Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    UpdateScrollBars();
    if (editorShown_ && editor_) editor_->SetBoundsRect(CellRect(col_, row_));
    Invalidate();
}

// ---- scrolling ----

void TCustomGrid::UpdateScrollBars() {
    if (!HandleAllocated()) return;
    HWND h = GetHandle();
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      fixedRows_,
                      std::max(fixedRows_, GetRowCount() - 1),
                      static_cast<UINT>(std::max(GetVisibleRowCount(), 1)),
                      topRow_,
                      0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      fixedCols_,
                      std::max(fixedCols_, GetColCount() - 1),
                      static_cast<UINT>(std::max(GetVisibleColCount(), 1)),
                      leftCol_,
                      0};
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
}

// Every scroll by message, key or property ends here. Both targets are clamped, so callers may
// pass positions past either end, such as topRow_ - page, and nothing happens if the view would
// stay where it is.
void TCustomGrid::ScrollTo(int leftCol, int topRow) {
    leftCol = std::clamp(leftCol, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    topRow = std::clamp(topRow, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    if (leftCol == leftCol_ && topRow == topRow_) return;
    int hl = (options_ & goHorzLine) ? gridLineWidth_ : 0, vl = (options_ & goVertLine) ? gridLineWidth_ : 0;
    int dy = 0, dx = 0;
    // The distance is the sum of the rows between the old and the new top, since they may differ
    // in height. Going from top row 1 to 3 with rows of 24 and a line of 1 gives 50, made negative
    // below because the contents move up.
    for (int r = std::min(topRow, topRow_); r < std::max(topRow, topRow_); ++r) dy += rowHeights_[r] + hl;
    for (int c = std::min(leftCol, leftCol_); c < std::max(leftCol, leftCol_); ++c) dx += colWidths_[c] + vl;
    if (topRow > topRow_) dy = -dy;
    if (leftCol > leftCol_) dx = -dx;
    bool both = leftCol != leftCol_ && topRow != topRow_;
    leftCol_ = leftCol;
    topRow_ = topRow;
    if (HandleAllocated()) {
        TRect client = GetClientRect();
        // The scrolled part's pixels move; only the strip they uncover is painted again.
        if (both || editorShown_) {
            Invalidate();
        } else if (dy) {
            // The area leaves out the fixed rows, which must stay still, and it serves as the clip
            // too, so moving pixels are not drawn over them. Fixed columns are inside it, as they
            // scroll vertically with their rows.
            RECT area{0, FixedHeight(), client.right, client.bottom};
            ScrollWindowEx(GetHandle(), 0, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE);
        } else {
            RECT area{FixedWidth(), 0, client.right, client.bottom};
            ScrollWindowEx(GetHandle(), dx, 0, &area, &area, nullptr, nullptr, SW_INVALIDATE);
        }
        // The editor follows its cell. If the cell has scrolled out of view, CellRect is empty and
        // so are the editor's bounds, though the edit itself stays open.
        if (editorShown_ && editor_) editor_->SetBoundsRect(CellRect(col_, row_));
    }
    UpdateScrollBars();
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int row) {
    ScrollTo(leftCol_, row);
}

void TCustomGrid::SetLeftCol(int col) {
    ScrollTo(col, topRow_);
}

void TCustomGrid::TopLeftChanged() {
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::ScrollMessage(bool vertical, int code) {
    // Without goThumbTracking the view stays still while the thumb is dragged.
    if (code == SB_THUMBTRACK && !(options_ & goThumbTracking)) return;
    int pos = vertical ? topRow_ : leftCol_;
    int page = vertical ? std::max(GetVisibleRowCount(), 1) : std::max(GetVisibleColCount(), 1);
    std::optional<int> to = ScrollRequestTarget(GetHandle(), vertical ? SB_VERT : SB_HORZ, code, pos, 1, page,
                                                vertical ? GetRowCount() : GetColCount());
    // An empty result means the request asks for no move. A position that is returned needs no
    // check here because ScrollTo clamps it.
    if (!to) return;
    if (vertical)
        ScrollTo(leftCol_, *to);
    else
        ScrollTo(*to, topRow_);
}

// A larger client shows more rows and columns, which lowers the furthest scroll position. Clamping
// again pulls the view back so that no needless gap opens after the last one.
void TCustomGrid::Resize() {
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    UpdateScrollBars();
    TCustomControl::Resize();
}

// ---- the current cell and the selection ----

TGridRect TCustomGrid::GetSelection() const {
    TGridRect r;
    if (options_ & goRowSelect) {
        r.Left = fixedCols_;
        r.Right = GetColCount() - 1;
    } else {
        r.Left = std::min(anchorCol_, col_);
        r.Right = std::max(anchorCol_, col_);
    }
    r.Top = std::min(anchorRow_, row_);
    r.Bottom = std::max(anchorRow_, row_);
    return r;
}

// Left and Top become the anchor, and the current cell moves to Right and Bottom. The move is made
// as an extension, since a plain one would pull the anchor along and leave a single cell selected.
void TCustomGrid::SetSelection(TGridRect r) {
    anchorCol_ = std::clamp(r.Left, fixedCols_, GetColCount() - 1);
    anchorRow_ = std::clamp(r.Top, fixedRows_, GetRowCount() - 1);
    MoveCurrent(r.Right, r.Bottom, true);
    Invalidate();
}

// Asks the handler whether the cell may become current. Without a handler the answer is yes.
bool TCustomGrid::SelectCell(int col, int row) {
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, col, row, can);
    return can;
}

void TCustomGrid::SetRow(int row) {
    MoveCurrent(col_, row);
}

void TCustomGrid::SetCol(int col) {
    MoveCurrent(col, row_);
}

void TCustomGrid::InvalidateCell(int col, int row) {
    if (!HandleAllocated()) return;
    TRect r = CellRect(col, row);
    if (r.Width() <= 0) return;
    // Widened by the line width so that the grid lines on all sides of the cell are painted again
    // with it.
    InflateRect(&r, gridLineWidth_, gridLineWidth_);
    InvalidateRect(GetHandle(), &r, FALSE);
}

void TCustomGrid::InvalidateRow(int row) {
    if (!HandleAllocated()) return;
    int y = RowTop(row);
    if (y < 0) return;
    RECT r{0, y, GetClientRect().right, y + rowHeights_[row] + gridLineWidth_};
    InvalidateRect(GetHandle(), &r, FALSE);
}

// Moves the current cell for keys, mouse, wheel and properties alike. The target is clamped to the
// scrolling cells, the handler may refuse it, an open editor is stored, and then the selection is
// repainted and the cell scrolled into view. With extend the anchor stays, so the selection
// stretches from it.
void TCustomGrid::MoveCurrent(int col, int row, bool extend) {
    if (GetColCount() <= fixedCols_ || GetRowCount() <= fixedRows_) return;
    col = std::clamp(col, fixedCols_, GetColCount() - 1);
    row = std::clamp(row, fixedRows_, GetRowCount() - 1);
    // With whole rows selected the column does not change, so a click elsewhere in the current row
    // is not a move.
    if (options_ & goRowSelect) col = col_;
    TGridRect before = GetSelection();
    // A plain move onto the current cell still counts if the anchor is elsewhere, as it has to
    // shrink the selection to that one cell.
    if (col == col_ && row == row_ && (extend || (anchorCol_ == col && anchorRow_ == row))) return;
    if ((col != col_ || row != row_) && !SelectCell(col, row)) return;
    // Comes before col_ and row_ change, because HideEditor stores the text under those two. Any
    // later and the text would land in the new cell.
    HideEditor(true);
    col_ = col;
    row_ = row;
    if (!extend) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    TGridRect after = GetSelection();
    if (HandleAllocated()) {
        // The rows of the old and the new selection paint again.
        for (const TGridRect& s : {before, after}) {
            // Past 65 rows one repaint of the whole client replaces a call for each row, which
            // matters when a selection spans thousands of rows.
            if (s.Bottom - s.Top > 64) {
                Invalidate();
                break;
            }
            for (int r = s.Top; r <= s.Bottom; ++r) InvalidateRow(r);
        }
    }
    // The current cell scrolls into view.
    int hl = (options_ & goHorzLine) ? gridLineWidth_ : 0, vl = (options_ & goVertLine) ? gridLineWidth_ : 0;
    TRect client = GetClientRect();
    // A row above the view becomes the top row; a row below it raises the top until its bottom
    // fits. With 101 pixels, a fixed row and rows of 24 plus 1, going to row 5 from top row 1
    // gives bottoms of 149, 124 and 99, so the top becomes 3.
    int top = std::min(topRow_, row);
    auto rowBottom = [&](int from) {
        int b = FixedHeight();
        for (int r = from; r <= row; ++r) b += rowHeights_[r] + hl;
        return b - hl;
    };
    while (top < row && rowBottom(top) > client.Height()) ++top;
    int left = leftCol_;
    // Whole-row selection leaves the horizontal position alone, since the current column has no
    // meaning to the user there.
    if (!(options_ & goRowSelect)) {
        left = std::min(leftCol_, col);
        auto colRight = [&](int from) {
            int b = FixedWidth();
            for (int c = from; c <= col; ++c) b += colWidths_[c] + vl;
            return b - vl;
        };
        while (left < col && colRight(left) > client.Width()) ++left;
    }
    ScrollTo(left, top);
    // The focus test keeps a move made by the program from pulling the focus into the editor while
    // the user is in another control.
    if ((options_ & goAlwaysShowEditor) && CanEditShow() && Focused()) ShowEditor();
}

// ---- editing ----

bool TCustomGrid::CanEditShow() const {
    return (options_ & goEditing) && !(options_ & goRowSelect) && col_ >= fixedCols_ && row_ >= fixedRows_ &&
           HandleAllocated();
}

AnsiString TCustomGrid::GetEditText(int col, int row) {
    AnsiString value;
    if (OnGetEditText) OnGetEditText(this, col, row, value);
    return value;
}

void TCustomGrid::SetEditText(int col, int row, const AnsiString& value) {
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

// Opens the editor on the current cell, creating it on first use and keeping it for later cells.
// Nothing opens if the cell is out of view, so callers check editorShown_ before they use the
// editor.
void TCustomGrid::ShowEditor() {
    if (!CanEditShow()) return;
    if (!editor_) editor_ = new TInplaceEdit(this);
    TRect r = CellRect(col_, row_);
    if (r.Width() <= 0) return;
    editor_->SetBoundsRect(r);
    editor_->SetText(GetEditText(col_, row_));
    editorShown_ = true;
    editor_->SetVisible(true);
    editor_->SetFocus();
    editor_->SelectAll();
}

// Closes the editor, storing its text if commit is set and dropping it otherwise. Calling it with
// no editor open does nothing, so callers need not check first.
void TCustomGrid::HideEditor(bool commit) {
    if (!editor_ || !editorShown_) return;
    // Cleared before anything else because storing the text and hiding the window can both lead
    // back here, through a handler or the editor's WM_KILLFOCUS. The nested call then returns at
    // once.
    editorShown_ = false;
    if (commit) SetEditText(col_, row_, editor_->GetText());
    // Read before hiding, as a hidden window gives up the focus. The grid takes the focus back
    // when the editor had it, so the arrow keys go on working.
    bool hadFocus = editor_->Focused();
    editor_->SetVisible(false);
    if (hadFocus && HandleAllocated()) ::SetFocus(GetHandle());
    InvalidateCell(col_, row_);
}

void TCustomGrid::SetEditorMode(bool v) {
    if (v)
        ShowEditor();
    else
        HideEditor(true);
}

// ---- input ----

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    bool extend = (shift & ssShift) && (options_ & goRangeSelect);
    // A page keeps its last row in view on the next.
    int page = std::max(GetVisibleRowCount() - 1, 1);
    bool rowSelect = options_ & goRowSelect;
    switch (key) {
        case VK_UP:
            MoveCurrent(col_, row_ - 1, extend);
            break;
        case VK_DOWN:
            MoveCurrent(col_, row_ + 1, extend);
            break;
        case VK_LEFT:
            // With whole rows selected there is no current column to move, so the left and right
            // arrows scroll the view by one column instead.
            if (rowSelect)
                ScrollTo(leftCol_ - 1, topRow_);
            else
                MoveCurrent(col_ - 1, row_, extend);
            break;
        case VK_RIGHT:
            if (rowSelect)
                ScrollTo(leftCol_ + 1, topRow_);
            else
                MoveCurrent(col_ + 1, row_, extend);
            break;
        case VK_PRIOR:
            // The view and the current row move by the same amount, so the row keeps its place on
            // the screen where the ends of the grid allow. With 8 rows in view a page is 7.
            ScrollTo(leftCol_, topRow_ - page);
            MoveCurrent(col_, row_ - page, extend);
            break;
        case VK_NEXT:
            ScrollTo(leftCol_, topRow_ + page);
            MoveCurrent(col_, row_ + page, extend);
            break;
        case VK_HOME:
            if (rowSelect || (shift & ssCtrl))
                MoveCurrent(col_, fixedRows_, extend);
            else
                MoveCurrent(fixedCols_, row_, extend);
            break;
        case VK_END:
            if (rowSelect || (shift & ssCtrl))
                MoveCurrent(col_, GetRowCount() - 1, extend);
            else
                MoveCurrent(GetColCount() - 1, row_, extend);
            break;
        case VK_TAB:
            if (!(options_ & goTabs)) return;
            // Tab runs through the cells in reading order, wrapping to the next row at the end
            // and, with Shift, to the previous one at the start. At the first or last cell nothing
            // moves, but the key still counts as used.
            if (shift & ssShift) {
                if (col_ > fixedCols_)
                    MoveCurrent(col_ - 1, row_);
                else if (row_ > fixedRows_)
                    MoveCurrent(GetColCount() - 1, row_ - 1);
            } else if (col_ < GetColCount() - 1) {
                MoveCurrent(col_ + 1, row_);
            } else if (row_ < GetRowCount() - 1) {
                MoveCurrent(fixedCols_, row_ + 1);
            }
            break;
        case VK_F2:
        case VK_RETURN:
            if (CanEditShow()) ShowEditor();
            return;
        default:
            return;
    }
    key = 0;
}

// The column whose right edge lies near the point, or -1. It applies within the height of the
// fixed rows, so a grid without them offers no sizing. A column at 0 with width 64 and a line of 1
// has its edge at 64 and answers from x = 61 to 67.
int TCustomGrid::SizingColumnAt(int x, int y) const {
    if (!(options_ & goColSizing) || y < 0 || y >= FixedHeight()) return -1;
    int lw = (options_ & goVertLine) ? gridLineWidth_ : 0;
    for (int c = 0; c < GetColCount(); ++c) {
        int left = ColLeft(c);
        // Skips columns scrolled out behind the fixed ones; they have no edge on screen.
        if (left < 0) continue;
        int edge = left + colWidths_[c] + lw / 2;
        if (x >= edge - kSizingZone && x <= edge + kSizingZone) return c;
        if (left > x + kSizingZone) break;
    }
    return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused() && !(editor_ && editor_->Focused())) SetFocus();
        // Sizing is tried before cells, because the band around an edge overlaps the titles on
        // both sides and would otherwise start a column move.
        int sizing = SizingColumnAt(x, y);
        if (sizing >= 0) {
            // The starting point and width are kept so that MouseMove can work out each new width
            // from them. The capture brings in the moves and the release even when they happen
            // outside the window.
            sizingCol_ = sizing;
            sizingStart_ = x;
            sizingWidth_ = colWidths_[sizing];
            SetCapture(GetHandle());
        } else {
            TGridCoord c = MouseCoord(x, y);
            if ((options_ & goColMoving) && c.X >= fixedCols_ && c.Y >= 0 && c.Y < fixedRows_) {
                movingCol_ = c.X;
                SetCapture(GetHandle());
            }
            if (c.X >= fixedCols_ && c.Y >= fixedRows_) {
                // Worked out before MoveCurrent, which makes the clicked cell current and would
                // turn every click into a repeated one. So the first click selects a cell and a
                // second, single click opens the editor.
                bool again = c.X == col_ && c.Y == row_ && !(shift & ssDouble);
                MoveCurrent(c.X, c.Y, (shift & ssShift) && (options_ & goRangeSelect));
                if (again && (options_ & goEditing) && !editorShown_) {
                    ShowEditor();
                } else if (options_ & goRangeSelect) {
                    selecting_ = true;
                    SetCapture(GetHandle());
                }
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    if (sizingCol_ >= 0) {
        // Measured from the start of the drag and not from the last move, so cut-off steps do not
        // add up. A column of 64 gripped at x = 100 and dragged to 130 becomes 94; dragged far
        // left it stops at 0.
        int w = std::max(sizingWidth_ + x - sizingStart_, 0);
        if (w != colWidths_[sizingCol_]) {
            colWidths_[sizingCol_] = w;
            leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
            Invalidate();
        }
    } else if (selecting_) {
        // The point is held inside the client, so a drag beyond the window selects up to the
        // nearest cell in view.
        TGridCoord c = MouseCoord(std::clamp(x, 0, std::max(GetClientRect().right - 1, 0)),
                                  std::clamp(y, 0, std::max(GetClientRect().bottom - 1, 0)));
        if (c.X >= fixedCols_ && c.Y >= fixedRows_ && (c.X != col_ || c.Y != row_)) MoveCurrent(c.X, c.Y, true);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (sizingCol_ >= 0) {
            sizingCol_ = -1;
            ReleaseCapture();
            // During the drag the widths were changed directly. The scroll bar and the open editor
            // catch up here, once, when the final width is known.
            ColWidthsChanged();
        }
        if (selecting_) {
            selecting_ = false;
            ReleaseCapture();
        }
        if (movingCol_ >= 0) {
            const int from = movingCol_;
            movingCol_ = -1;
            ReleaseCapture();
            // Past either end the title lands on the nearest scrolling column.
            const int clampedX = std::clamp(x, FixedWidth(), std::max(GetClientRect().right - 1, FixedWidth()));
            int to = MouseCoord(clampedX, 0).X;
            if (to < 0) to = GetColCount() - 1;
            to = std::clamp(to, fixedCols_, GetColCount() - 1);
            // A press and release on the same title is not a move. The count is checked too, as
            // the number of columns may have gone down while the button was held.
            if (to != from && from < GetColCount()) {
                const int width = colWidths_[size_t(from)];
                // Removing before inserting makes the target the final index in both directions.
                // Moving 1 to 3 in widths 10, 20, 30, 40 leaves 10, 30, 40, and inserting at 3
                // gives 10, 30, 40, 20.
                colWidths_.erase(colWidths_.begin() + from);
                colWidths_.insert(colWidths_.begin() + to, width);
                if (col_ == from) col_ = to;
                Invalidate();
                ColumnMoved(from, to);
            }
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::ColumnMoved(int fromIndex, int toIndex) {
    if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTARROWS;
            if (options_ & goTabs) code |= DLGC_WANTTAB;
            if (options_ & goEditing) code |= DLGC_WANTCHARS;
            message.Result = code;
            return;
        }
        case WM_KEYDOWN: {
            WORD key = static_cast<WORD>(message.WParam);
            KeyDown(key, KeyShift());
            // A key the grid used goes no further; the rest reach the base class.
            if (key == 0) return;
            break;
        }
        case WM_CHAR:
            // Typing over a cell of an editable grid opens the editor with what was typed.
            if (editorShown_ && editor_) {
                SendMessageA(editor_->GetHandle(), WM_CHAR, message.WParam, message.LParam);
                return;
            }
            if (message.WParam >= 0x20 && CanEditShow()) {
                ShowEditor();
                if (editorShown_) {
                    // The typed character replaces the cell's text instead of being added to it,
                    // so the text ShowEditor loaded is cleared first.
                    editor_->SetText("");
                    SendMessageA(editor_->GetHandle(), WM_CHAR, message.WParam, message.LParam);
                }
                return;
            }
            break;
        case WM_VSCROLL:
        case WM_HSCROLL:
            // LParam is 0 for the window's own scroll bars. Messages from a scroll bar control
            // carry its handle and go to the base class.
            if (message.LParam == 0) {
                ScrollMessage(message.Msg == WM_VSCROLL, LOWORD(message.WParam));
                message.Result = 0;
                return;
            }
            break;
        case WM_MOUSEWHEEL: {
            // The wheel moves the current row, a row a notch.
            int notches = GET_WHEEL_DELTA_WPARAM(message.WParam) / WHEEL_DELTA;
            if (notches) MoveCurrent(col_, row_ - notches);
            message.Result = 0;
            return;
        }
        case WM_SETCURSOR: {
            // WM_SETCURSOR carries no position, so the pointer is asked for and converted to
            // client pixels. During a sizing drag the cursor stays even when the pointer leaves
            // the title rows.
            POINT p;
            GetCursorPos(&p);
            ::ScreenToClient(GetHandle(), &p);
            if (LOWORD(message.LParam) == HTCLIENT && (sizingCol_ >= 0 || SizingColumnAt(p.x, p.y) >= 0)) {
                ::SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
                message.Result = 1;
                return;
            }
            break;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(message);
            // Paint draws the current cell differently with and without the focus, so it is
            // painted again after the base class has dealt with the change; with goRowSelect that
            // concerns the whole row.
            if (options_ & goRowSelect)
                InvalidateRow(row_);
            else
                InvalidateCell(col_, row_);
            return;
        case WM_CANCELMODE:
            // Windows sends this when a drag must be given up, for instance as a dialog opens.
            // Forgetting all three drags keeps later mouse moves from carrying on with one.
            sizingCol_ = -1;
            movingCol_ = -1;
            selecting_ = false;
            break;
        case WM_ERASEBKGND:
            // Claims the background is erased. Paint covers the whole client itself, cells, lines
            // and the space past them, so an erase beforehand would just flicker.
            message.Result = 1;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(message);
}

// ---- painting ----

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

// Lists the columns and rows in view, then fills, draws and outlines each cell that touches the
// clip region, and last fills the space past the grid. Since the background is not erased, every
// pixel of the client has to be covered by one of these steps.
void TCustomGrid::Paint() {
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    RECT clip;
    GetClipBox(dc, &clip);
    TRect client = GetClientRect();
    int vl = (options_ & goVertLine) ? gridLineWidth_ : 0, hl = (options_ & goHorzLine) ? gridLineWidth_ : 0;
    COLORREF back = ColorToRGB(color_), fixedBack = ColorToRGB(fixedColor_);
    COLORREF fixedLine = ColorToRGB(clBlack), line = ColorToRGB(clSilver);
    COLORREF highlight = ColorToRGB(clHighlight), highlightText = ColorToRGB(clHighlightText);
    bool focused = Focused();
    TGridRect sel = GetSelection();
    int colCount = GetColCount(), rowCount = GetRowCount();

    // The columns and rows in view: fixed ones first, then the scrolled ones up to the client's edge.
    std::vector<std::pair<int, int>> cols, rows;  // index, start
    int x = 0;
    for (int c = 0; c < colCount && x < client.right; ++c) {
        // At the first scrolling column the index jumps to leftCol_ while x runs on, so scrolled
        // columns follow directly after the fixed ones. With one fixed column and leftCol_ 4 the
        // list goes 0, 4, 5.
        if (c == fixedCols_) c = std::max(c, leftCol_);
        if (c >= colCount) break;
        cols.emplace_back(c, x);
        x += colWidths_[c] + vl;
    }
    int gridRight = x;
    int y = 0;
    for (int r = 0; r < rowCount && y < client.bottom; ++r) {
        if (r == fixedRows_) r = std::max(r, topRow_);
        if (r >= rowCount) break;
        rows.emplace_back(r, y);
        y += rowHeights_[r] + hl;
    }
    int gridBottom = y;

    for (auto [r, top] : rows) {
        int h = rowHeights_[r];
        if (top + h + hl <= clip.top || top >= clip.bottom) continue;
        for (auto [c, left] : cols) {
            int w = colWidths_[c];
            if (left + w + vl <= clip.left || left >= clip.right) continue;
            // A cell the clip region misses would draw nothing: a row changed here and one far below leave the rows
            // between them alone.
            const RECT whole{left, top, left + w + vl, top + h + hl};
            if (!RectVisible(dc, &whole)) continue;
            bool fixed = c < fixedCols_ || r < fixedRows_;
            TGridDrawState state = 0;
            if (fixed) state |= gdFixed;
            bool current = c == col_ && r == row_;
            if (!fixed && focused && current) state |= gdFocused;
            bool inSel = !fixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
            // In a focused grid the current cell is left unhighlighted to stand out from the rest
            // of the selection, unless goDrawFocusSelected or goRowSelect is set. Without the
            // focus it is highlighted like the others.
            if (inSel && (!current || !focused || (options_ & (goDrawFocusSelected | goRowSelect))))
                state |= gdSelected;
            TRect cell(left, top, left + w, top + h);
            // Grid lines: right and below the cell.
            if (vl) {
                // goVertLine alone reserves the space for a line. For fixed cells goFixedVertLine
                // then decides whether that space takes the line colour or the cell's background;
                // without goVertLine there is no space to fill.
                bool show = (options_ & (fixed ? goFixedVertLine : goVertLine)) != 0;
                RECT lr{left + w, top, left + w + vl, top + h + hl};
                FillSolid(dc, lr, show ? (fixed ? fixedLine : line) : (fixed ? fixedBack : back));
            }
            if (hl) {
                bool show = (options_ & (fixed ? goFixedHorzLine : goHorzLine)) != 0;
                // This strip stops at the cell's right edge. The corner where the lines meet was
                // filled with the vertical strip when there is one.
                RECT lr{left, top + h, left + w, top + h + hl};
                FillSolid(dc, lr, show ? (fixed ? fixedLine : line) : (fixed ? fixedBack : back));
            }
            if (!defaultDrawing_) {
                // The background is not erased (that would flicker), so a cell the owner leaves undrawn shows the
                // grid's colour as if it had been.
                FillSolid(dc, cell, back);
            } else {
                COLORREF fill = fixed ? fixedBack : (state & gdSelected) ? highlight : back;
                // Filled after the grid lines, so the device context's background colour is that
                // of the cell when its text is drawn.
                FillSolid(dc, cell, fill);
                // The colours are set on the canvas and on the device context, so a handler may
                // draw through either and get colours that match the cell's state.
                canvas->Brush->Color = fixed ? fixedColor_ : (state & gdSelected) ? clHighlight : color_;
                canvas->Font->Color = (state & gdSelected) ? clHighlightText : font_->GetColor();
                SetTextColor(dc, (state & gdSelected) ? highlightText : ColorToRGB(font_->GetColor()));
            }
            DrawCell(c, r, cell, state);
            if (defaultDrawing_ && fixed && (options_ & (goFixedVertLine | goFixedHorzLine))) {
                RECT edge = cell;
                DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
            }
            if (defaultDrawing_ && (state & gdFocused) && !(options_ & goRowSelect)) DrawFocusRect(dc, &cell);
        }
    }
    // A row-select grid with the focus shows it around the current row.
    if (defaultDrawing_ && focused && (options_ & goRowSelect)) {
        int top = RowTop(row_);
        if (top >= 0) {
            // Starts after the fixed columns and ends at the last column or the client's edge,
            // whichever comes first, so the frame is closed on the right even when the row runs on
            // out of view.
            RECT r{FixedWidth(), top, std::min<int>(gridRight, client.right), top + rowHeights_[row_]};
            if (r.right > r.left) DrawFocusRect(dc, &r);
        }
    }
    // What lies past the last column and row shows the grid's colour.
    if (gridRight < client.right) FillSolid(dc, RECT{gridRight, 0, client.right, client.bottom}, back);
    // Ends at gridRight, because the strip to the right of the grid has already been filled down
    // to the bottom.
    if (gridBottom < client.bottom)
        FillSolid(dc, RECT{0, gridBottom, std::min<int>(gridRight, client.right), client.bottom}, back);
}

// ---- the string grid ----

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

// Looking up with find leaves the map alone, so reading or painting empty cells does not add
// entries. A cell that was never set reads as empty text.
AnsiString TStringGrid::GetCell(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? AnsiString() : it->second.text;
}

// A cell past the grid is kept for when the grid grows to it, as forms fill cells before setting the counts.
void TStringGrid::SetCell(int col, int row, const AnsiString& text) {
    if (col < 0 || row < 0) return;
    // Creates the entry if there is none, so a cell takes up room once it is first written.
    // Unchanged text returns before the repaint.
    auto& cell = cells_[{col, row}];
    if (cell.text == text) return;
    cell.text = text;
    InvalidateCell(col, row);
}

// Cells cut off by a smaller grid go with their rows and columns, so growing again does not bring them back.
void TStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
    // Runs after the counts have changed, so GetColCount and GetRowCount are the new ones. Growth
    // in both directions has nothing to remove and skips the pass over the cells.
    if (GetColCount() >= oldColCount && GetRowCount() >= oldRowCount) return;
    std::erase_if(cells_, [&](const auto& cell) {
        return cell.first.first >= GetColCount() || cell.first.second >= GetRowCount();
    });
}

// The cells travel with their column.
void TStringGrid::ColumnMoved(int fromIndex, int toIndex) {
    // The cells go into a new map, since renumbering in place would overwrite columns not yet
    // moved. Moving column 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2, and the others keep their
    // numbers.
    std::map<std::pair<int, int>, CellData> moved;
    for (auto& [at, cell] : cells_) {
        int col = at.first;
        if (col == fromIndex)
            col = toIndex;
        else if (fromIndex < toIndex && col > fromIndex && col <= toIndex)
            --col;
        else if (toIndex < fromIndex && col >= toIndex && col < fromIndex)
            ++col;
        moved[{col, at.second}] = std::move(cell);
    }
    cells_ = std::move(moved);
    // The event fires once the cells are in their new places, so a handler that reads them sees
    // the new order.
    TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

TObject* TStringGrid::GetObject(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? nullptr : it->second.object;
}

void TStringGrid::SetObject(int col, int row, TObject* object) {
    if (col < 0 || row < 0) return;
    // Text and object share one entry, so setting an object on an empty cell creates the entry and
    // leaves its text empty. Nothing is repainted, as the object is not drawn.
    cells_[{col, row}].object = object;
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (defaultDrawing_) {
        // The text is drawn before the base class calls OnDrawCell, so a handler can add to it or
        // paint over it. With default drawing off, the handler has the cell to itself.
        GetCanvas()->TextRect(rect, rect.left + 2, rect.top + 2, GetCell(col, row));
    }
    TDrawGrid::DrawCell(col, row, rect, state);
}

AnsiString TStringGrid::GetEditText(int col, int row) {
    // The handler starts from the cell's own text and may change what the editor shows without
    // changing the cell.
    AnsiString value = GetCell(col, row);
    if (OnGetEditText) OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const AnsiString& value) {
    // Stored before the event, so a handler that reads the cell finds the new text and may replace
    // it.
    SetCell(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}
