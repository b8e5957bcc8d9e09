// The "LISTBOX" window: a list of strings with item data, single or multiple selection, owner drawing with
// fixed or variable item heights (WM_MEASUREITEM / WM_DRAWITEM to the parent), scrolling by keys, wheel and
// WM_VSCROLL, multiple columns (LBS_MULTICOLUMN: items run down a column and on into the next, scrolled a column at
// a time by WM_HSCROLL), and the LBN_ notifications.
#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "vcl/native_controls.h"
#include "win32/wingdi.h"

namespace vcl_native {
namespace {

// One row of the list. The height counts only in a list with LBS_OWNERDRAWVARIABLE and the
// selected flag only in a multiple-selection list; otherwise ListState's itemHeight and cur take
// their place.
struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    int height = 0;
    bool selected = false;
};

// The state of one list window, looked up by its handle in ListBoxProc and passed to each handler.
// A change to the items, their sizes or the window can leave top out of range, which is why many
// paths end in SetTop or EnsureVisible.
struct ListState {
    std::vector<ListItem> items;
    // The selected item of a single-selection list, or -1 for none.
    int cur = -1;
    // The item the keys start from and the focus rectangle marks; in a multiple-selection list it
    // can move without changing the selection.
    int caret = 0;
    // The first item shown. With columns, SetTop and EnsureVisible keep it at the head of a
    // column, that is, a multiple of PerColumn.
    int top = 0;
    // The height of every row unless heights vary. It is replaced by the parent's measure, by the
    // font or by LB_SETITEMHEIGHT.
    int itemHeight = 16;
    int columnWidth = 120;  // LBS_MULTICOLUMN: until LB_SETCOLUMNWIDTH
    bool wantsBar = false;  // created with WS_VSCROLL (WS_HSCROLL with columns)
    bool focus = false;
    // Set while the left button is held in a single-selection list, so that moves of the mouse
    // select.
    bool tracking = false;
    int anchor = -1;  // extended selection: where a Shift-click range starts
    HFONT font = nullptr;
};

LONG Style(HWND hwnd) {
    return GetWindowLongA(hwnd, GWL_STYLE);
}
bool OwnerDraw(HWND hwnd) {
    return (Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
bool Variable(HWND hwnd) {
    return (Style(hwnd) & LBS_OWNERDRAWVARIABLE) != 0;
}
bool Multi(HWND hwnd) {
    return (Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool Columns(HWND hwnd) {
    return (Style(hwnd) & LBS_MULTICOLUMN) != 0;
}
UINT Id(HWND hwnd) {
    return static_cast<UINT>(GetWindowLongPtrA(hwnd, GWLP_ID));
}

// An index out of range gets the common height, so LB_GETITEMHEIGHT can pass its wParam on
// unchecked.
int Height(HWND hwnd, const ListState& st, int index) {
    if (Variable(hwnd) && index >= 0 && index < static_cast<int>(st.items.size()))
        return st.items[static_cast<size_t>(index)].height;
    return st.itemHeight;
}

// Asks the parent for a height. The struct goes out holding the current itemHeight, so a parent
// that does not answer leaves that value in place. The index may lie outside the list, as it does
// during WM_CREATE; the item data is then 0.
int Measure(HWND hwnd, ListState& st, int index) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = Id(hwnd);
    mis.itemID = static_cast<UINT>(index);
    mis.itemHeight = static_cast<UINT>(st.itemHeight);
    if (index >= 0 && index < static_cast<int>(st.items.size()))
        mis.itemData = st.items[static_cast<size_t>(index)].data;
    SendMessageA(GetParent(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return static_cast<int>(mis.itemHeight);
}

// Columns: the items one column holds, the whole columns the client shows, the columns the items fill.
int PerColumn(HWND hwnd, const ListState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // Never below 1, since the callers divide by it: a window 170 high with rows of 16 holds 10,
    // and one lower than a row still counts as 1.
    return std::max<int>(rc.bottom / std::max(st.itemHeight, 1), 1);
}
int ShownColumns(HWND hwnd, const ListState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return std::max<int>(rc.right / std::max(st.columnWidth, 1), 1);
}
int ColumnCount(HWND hwnd, const ListState& st) {
    const int per = PerColumn(hwnd, st);
    // Rounds up, so a column begun counts as one: 25 items at 10 per column give 34 / 10 = 3, and
    // an empty list gives 0.
    return (static_cast<int>(st.items.size()) + per - 1) / per;
}

// Gives the place in client coordinates even for an item scrolled out of view, where x or y may be
// negative or past the edge.
RECT ItemRect(HWND hwnd, const ListState& st, int index) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    if (Columns(hwnd)) {
        const int per = PerColumn(hwnd, st);
        // With 10 items per column, columns 120 wide and top at 10, item 23 is at x (2 - 1) * 120
        // = 120 and y 3 * 16 = 48.
        const int x = (index / per - st.top / per) * st.columnWidth, y = index % per * st.itemHeight;
        return RECT{x, y, x + st.columnWidth, y + st.itemHeight};
    }
    // Rows can differ in height, so the distance from the top row is summed: with rows of 16 and
    // top at 5, item 3 lies at y -32.
    int y = 0;
    if (index >= st.top)
        for (int i = st.top; i < index; ++i) y += Height(hwnd, st, i);
    else
        for (int i = index; i < st.top; ++i) y -= Height(hwnd, st, i);
    return RECT{0, y, rc.right, y + Height(hwnd, st, index)};
}

// Counts only the items that fit whole, starting at top, so with varying heights the answer
// changes as the list scrolls. It is at least 1, which keeps a page step from standing still.
int VisibleCount(HWND hwnd, const ListState& st) {
    if (Columns(hwnd)) return PerColumn(hwnd, st) * ShownColumns(hwnd, st);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    int y = 0, n = 0;
    for (int i = st.top; i < static_cast<int>(st.items.size()) && y + Height(hwnd, st, i) <= rc.bottom; ++i) {
        y += Height(hwnd, st, i);
        ++n;
    }
    return std::max(n, 1);
}

// Declared ahead because EnsureVisible and UpdateBar's other callers come before and after its
// body.
void UpdateBar(HWND hwnd, const ListState& st);

// Scrolls no further than needed to bring the item into view, and leaves top alone when it is
// already there.
void EnsureVisible(HWND hwnd, ListState& st, int index) {
    if (index < 0) return;
    if (Columns(hwnd)) {
        const int per = PerColumn(hwnd, st), shown = ShownColumns(hwnd, st);
        const int column = index / per, topColumn = st.top / per;
        if (column < topColumn) st.top = column * per;
        // Puts the item's column last in view: with 10 per column, 3 columns shown and top at 20,
        // item 57 is in column 5, so top becomes (5 - 3 + 1) * 10 = 30.
        if (column >= topColumn + shown) st.top = (column - shown + 1) * per;
        UpdateBar(hwnd, st);
        return;
    }
    // Going down, top moves one row at a time and the count is taken again, because the rows that
    // fit depend on which one is first. With 6 rows fitting and top at 0, item 8 brings top to 3.
    if (index < st.top) st.top = index;
    while (index >= st.top + VisibleCount(hwnd, st) && st.top < index) ++st.top;
    UpdateBar(hwnd, st);
}

// The window's bar follows the list: a page of the items that fit, shown only while they do not all fit.
void UpdateBar(HWND hwnd, const ListState& st) {
    // A list created without the scroll style never has scroll data set.
    if (!st.wantsBar) return;
    if (Columns(hwnd)) {
        // The bar counts columns, not items. Its range includes both ends, so 5 columns with 3
        // shown run from 0 to 4 with a page of 3, and the thumb stops at 2, the same limit as in
        // SetTop.
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(ColumnCount(hwnd, st) - 1, 0),
                      static_cast<UINT>(ShownColumns(hwnd, st)),
                      st.top / PerColumn(hwnd, st),
                      0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
        return;
    }
    int count = static_cast<int>(st.items.size());
    // 20 rows with 6 fitting give the range 0 to 19 and a page of 6, so the thumb stops at 14,
    // where SetTop stops as well.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(count - 1, 0),
                  static_cast<UINT>(std::max(VisibleCount(hwnd, st), 1)),
                  st.top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Clamps the wanted top, repaints and updates the bar, even when top does not change. Callers rely
// on this: they pass st.top itself after a change of size or content, and pass count to reach the
// end.
void SetTop(HWND hwnd, ListState& st, int top) {
    int count = static_cast<int>(st.items.size());
    if (Columns(hwnd)) {
        // The top is the head of a column; the last columns stay in view.
        const int per = PerColumn(hwnd, st);
        // 45 items at 10 per column fill 5 columns; with 3 shown the last allowed top column is 2,
        // so top is at most 20.
        const int lastTop = std::max(ColumnCount(hwnd, st) - ShownColumns(hwnd, st), 0);
        st.top = std::clamp(top / per, 0, lastTop) * per;
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateBar(hwnd, st);
        return;
    }
    int maxTop = count;
    // The last page stays full.
    {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        // Walks up from the last item while whole rows still fit. In a window 100 high, 20 rows of
        // 16 leave room for 6, so top goes no higher than 14.
        int y = 0;
        maxTop = count;
        while (maxTop > 0 && y + Height(hwnd, st, maxTop - 1) <= rc.bottom) y += Height(hwnd, st, --maxTop);
    }
    st.top = std::clamp(top, 0, std::max(maxTop, 0));
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateBar(hwnd, st);
}

void Paint(HWND hwnd, HDC dc, ListState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    HBRUSH brush = ParentBrush(hwnd, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &rc, brush);
    // Read after ParentBrush has had the DC, so colours set there apply to the unselected items
    // and are put back at the end.
    COLORREF textColor = GetTextColor(dc), bkColor = GetBkColor(dc);
    bool owner = OwnerDraw(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    for (int i = st.top; i < static_cast<int>(st.items.size()); ++i) {
        RECT r = ItemRect(hwnd, st, i);
        // Items come in screen order, so the first one wholly outside ends the loop. Down a list
        // that is the bottom edge, and across columns the right one; an item cut by the edge is
        // still drawn.
        if (r.top >= rc.bottom || r.left >= rc.right) break;
        const ListItem& item = st.items[static_cast<size_t>(i)];
        bool selected = Multi(hwnd) ? item.selected : i == st.cur;
        if (owner) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = Id(hwnd);
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (selected ? ODS_SELECTED : 0) | (st.focus && i == st.caret ? ODS_FOCUS : 0) |
                            (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = hwnd;
            dis.hDC = dc;
            dis.rcItem = r;
            dis.itemData = item.data;
            // The parent draws into the same DC, so its font, colours and other settings are
            // undone before the next item.
            int saved = SaveDC(dc);
            SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            RestoreDC(dc, saved);
            continue;
        }
        if (selected) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            // Set again for each item, as a selected one before it leaves the highlight colour in
            // the DC.
            SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
        }
        SetBkMode(dc, TRANSPARENT);
        RECT t = r;
        t.left += 2;
        DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (st.focus && i == st.caret) DrawFocusRect(dc, &r);
    }
    SetTextColor(dc, textColor);
    SetBkColor(dc, bkColor);
    if (oldFont) SelectObject(dc, oldFont);
}

// Returns the index the item really got. An owner-drawn list without LBS_HASSTRINGS has no texts:
// the pointer itself is stored as the item's data and is never read as a string.
int Insert(HWND hwnd, ListState& st, int index, const char* text, bool sorted) {
    ListItem item;
    bool hasStrings = !OwnerDraw(hwnd) || (Style(hwnd) & LBS_HASSTRINGS);
    if (hasStrings)
        item.text = text ? text : "";
    else
        item.data = reinterpret_cast<ULONG_PTR>(text);
    int count = static_cast<int>(st.items.size());
    if (sorted && hasStrings) {
        index = 0;
        // Compares bytes, so capitals sort before small letters. Passing over equal texts puts a
        // new "b" after the "b" already in a, b, c, at index 2.
        while (index < count && strcmp(st.items[static_cast<size_t>(index)].text.c_str(), item.text.c_str()) <= 0)
            ++index;
    } else if (index < 0 || index > count) {
        // Outside the list means the end; LB_ADDSTRING passes -1 for this.
        index = count;
    }
    st.items.insert(st.items.begin() + index, item);
    // Keeps the same item selected when one goes in at or before it; -1 stays -1, as index is
    // never negative here.
    if (st.cur >= index) ++st.cur;
    // Measured only after the insert, because Measure takes the item's data from the list.
    if (Variable(hwnd)) st.items[static_cast<size_t>(index)].height = Measure(hwnd, st, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateBar(hwnd, st);
    return index;
}

// Selects in a single-selection list but toggles in a multiple one, where each call therefore
// counts as a change. An index out of range does nothing.
void Select(HWND hwnd, ListState& st, int index, bool notify) {
    if (index < 0 || index >= static_cast<int>(st.items.size())) return;
    bool changed = index != st.cur;
    st.cur = index;
    st.caret = index;
    if (Multi(hwnd)) {
        st.items[static_cast<size_t>(index)].selected = !st.items[static_cast<size_t>(index)].selected;
        changed = true;
    }
    EnsureVisible(hwnd, st, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Kept as the last step, since the parent may destroy the list during the call and st goes
    // with it.
    if (changed && notify && (Style(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
}

// The caret keys of a multiple-selection list. An extended list selects the item alone (Shift: the range from
// the anchor; Ctrl: the caret moves alone); a multiple list moves the caret only. Either tells the parent on every
// caret key, even when the selection stays.
void MoveMultiCaret(HWND hwnd, ListState& st, int target) {
    // GetKeyState is negative while the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if ((Style(hwnd) & LBS_EXTENDEDSEL) && !ctrl) {
        // Without Shift the anchor follows the caret; with Shift it stays, so the range can grow
        // and shrink around it. Anchor 3 and target 6 select 3 to 6, and stepping back to 5 drops
        // 6 again.
        if (!shift || st.anchor < 0) st.anchor = target;
        const int low = std::min(st.anchor, target), high = std::max(st.anchor, target);
        for (size_t k = 0; k < st.items.size(); ++k) st.items[k].selected = int(k) >= low && int(k) <= high;
        st.cur = target;
    }
    st.caret = target;
    EnsureVisible(hwnd, st, target);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
}

// The item under a client point, or -1 where there is none, such as below the last row.
int ItemAt(HWND hwnd, const ListState& st, LPARAM point) {
    const int y = GET_Y_LPARAM(point);
    if (Columns(hwnd)) {
        const int per = PerColumn(hwnd, st), x = GET_X_LPARAM(point);
        // The strip below the last whole row belongs to no item. In a window 170 high with 10 rows
        // of 16, y 165 gives row 10, which would otherwise name the head of the next column.
        if (x < 0 || y < 0 || y / st.itemHeight >= per) return -1;
        // The divisions come first: with top 20, 10 per column, width 120 and rows of 16, the
        // point 250, 35 gives 20 + 2 * 10 + 2 = 42.
        const int i = st.top + x / st.columnWidth * per + y / st.itemHeight;
        return i < static_cast<int>(st.items.size()) ? i : -1;
    }
    int top = 0;
    for (int i = st.top; i < static_cast<int>(st.items.size()); ++i) {
        int h = Height(hwnd, st, i);
        if (y >= top && y < top + h) return i;
        top += h;
    }
    return -1;
}

}  // namespace

namespace {

// The left button selects (with Shift and Ctrl in a multiple-selection list), a drag follows, the wheel scrolls.
std::optional<LRESULT> OnMouse(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            int i = ItemAt(hwnd, st, lParam);
            if (i >= 0 && (Style(hwnd) & LBS_EXTENDEDSEL)) {
                // Extended selection: a plain click selects the item alone, Ctrl toggles it, Shift selects the
                // range from the anchor.
                if (wParam & MK_CONTROL) {
                    Select(hwnd, st, i, true);
                    st.anchor = i;
                } else {
                    // The first Shift-click has no anchor to reach from, so it becomes the anchor
                    // and selects just that item.
                    if (!(wParam & MK_SHIFT) || st.anchor < 0) st.anchor = i;
                    const int low = std::min(st.anchor, i), high = std::max(st.anchor, i);
                    for (size_t k = 0; k < st.items.size(); ++k) st.items[k].selected = int(k) >= low && int(k) <= high;
                    st.cur = st.caret = i;
                    EnsureVisible(hwnd, st, i);
                    InvalidateRect(hwnd, nullptr, TRUE);
                    if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
                }
            } else if (i >= 0) {
                Select(hwnd, st, i, true);
            }
            // The parent may have destroyed the list on its selection change (a combo box's drop-down closes),
            // and its state with it.
            if (!IsWindow(hwnd)) return 0;
            // Only a single-selection list follows a drag; the capture keeps moves and the release
            // coming when the pointer leaves the window.
            if (!Multi(hwnd)) {
                st.tracking = true;
                SetCapture(hwnd);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (st.tracking) {
                int i = ItemAt(hwnd, st, lParam);
                // A pointer off the items keeps the last selection, and moves within the same item
                // do nothing.
                if (i >= 0 && i != st.cur) Select(hwnd, st, i, true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (st.tracking) {
                st.tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
            return 0;
        case WM_MOUSEWHEEL:
            // A wheel notch up gives a positive delta and so lowers top: by 3 rows, or by a whole
            // column where there are columns.
            if (Columns(hwnd))
                SetTop(hwnd, st, st.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * PerColumn(hwnd, st));
            else
                SetTop(hwnd, st, st.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
            return 0;
        default:
            return std::nullopt;
    }
}

// The scroll bars: rows, or whole columns in a multi-column list.
std::optional<LRESULT> OnScroll(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM) {
    const int count = static_cast<int>(st.items.size());
    switch (msg) {
        case WM_HSCROLL: {
            // Without columns there is nothing to scroll sideways, but the message still counts as
            // handled.
            if (!Columns(hwnd)) return 0;
            const int per = PerColumn(hwnd, st), shown = ShownColumns(hwnd, st);
            switch (LOWORD(wParam)) {
                case SB_LINELEFT:
                    SetTop(hwnd, st, st.top - per);
                    break;
                case SB_LINERIGHT:
                    SetTop(hwnd, st, st.top + per);
                    break;
                case SB_PAGELEFT:
                    SetTop(hwnd, st, st.top - per * shown);
                    break;
                case SB_PAGERIGHT:
                    SetTop(hwnd, st, st.top + per * shown);
                    break;
                case SB_THUMBPOSITION:
                case SB_THUMBTRACK:
                    // The bar's position is a column number, as UpdateBar set it, so it is
                    // multiplied back into an item index.
                    SetTop(hwnd, st, HIWORD(wParam) * per);
                    break;
                case SB_LEFT:
                    SetTop(hwnd, st, 0);
                    break;
                case SB_RIGHT:
                    SetTop(hwnd, st, count);
                    break;
                default:
                    break;
            }
            return 0;
        }
        case WM_VSCROLL: {
            // The page is what fits now, so a page down puts the first row that was not wholly
            // visible at the top.
            int page = VisibleCount(hwnd, st);
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    SetTop(hwnd, st, st.top - 1);
                    break;
                case SB_LINEDOWN:
                    SetTop(hwnd, st, st.top + 1);
                    break;
                case SB_PAGEUP:
                    SetTop(hwnd, st, st.top - page);
                    break;
                case SB_PAGEDOWN:
                    SetTop(hwnd, st, st.top + page);
                    break;
                case SB_THUMBPOSITION:
                case SB_THUMBTRACK:
                    SetTop(hwnd, st, HIWORD(wParam));
                    break;
                case SB_TOP:
                    SetTop(hwnd, st, 0);
                    break;
                case SB_BOTTOM:
                    SetTop(hwnd, st, count);
                    break;
                default:
                    break;
            }
            return 0;
        }
        default:
            return std::nullopt;
    }
}

// The caret keys move the selection; a multiple-selection list moves its caret and Space toggles the item there.
std::optional<LRESULT> OnKeyDown(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM) {
    const int count = static_cast<int>(st.items.size());
    switch (msg) {
        case WM_KEYDOWN: {
            int page = VisibleCount(hwnd, st);
            int target = st.caret;
            switch (wParam) {
                case VK_SPACE:
                    // A multiple-selection list toggles the item at the caret.
                    if (Multi(hwnd) && st.caret >= 0 && st.caret < count) Select(hwnd, st, st.caret, true);
                    return 0;
                case VK_UP:
                    // In a single-selection list with nothing selected, the first arrow key picks
                    // item 0 instead of stepping away from the caret.
                    target = st.cur < 0 ? 0 : st.caret - 1;
                    break;
                case VK_DOWN:
                    target = st.cur < 0 ? 0 : st.caret + 1;
                    break;
                case VK_LEFT:
                case VK_RIGHT:
                    if (!Columns(hwnd)) return 0;
                    // A step sideways is one column of items. At 10 per column, Right from item 18
                    // of 25 asks for 28, and the clamp below makes it 24, the last.
                    target = st.cur < 0 ? 0 : st.caret + (wParam == VK_LEFT ? -1 : 1) * PerColumn(hwnd, st);
                    break;
                case VK_PRIOR:
                    target = st.caret - page;
                    break;
                case VK_NEXT:
                    target = st.caret + page;
                    break;
                case VK_HOME:
                    target = 0;
                    break;
                case VK_END:
                    target = count - 1;
                    break;
                default:
                    return 0;
            }
            // Must come before the clamp, whose upper bound would be -1 for an empty list.
            if (count == 0) return 0;
            target = std::clamp(target, 0, count - 1);
            if (Multi(hwnd))
                MoveMultiCaret(hwnd, st, target);
            else
                Select(hwnd, st, target, true);
            return 0;
        }
        default:
            return std::nullopt;
    }
}

// A typed character selects the next item that starts with it, in either letter case, as the standard list does.
std::optional<LRESULT> OnChar(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM) {
    // Left to the other handlers when no single item can be chosen by its text: in a
    // multiple-selection list, or an owner-drawn one without strings.
    if (msg != WM_CHAR || Multi(hwnd) || (OwnerDraw(hwnd) && !(Style(hwnd) & LBS_HASSTRINGS))) return std::nullopt;
    const int count = static_cast<int>(st.items.size());
    const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    const auto typed = static_cast<unsigned char>(wParam);
    // Control characters and bytes outside ASCII are swallowed without a search.
    if (count == 0 || typed < 0x20 || typed >= 0x80) return 0;
    const int from = st.caret < 0 ? -1 : st.caret;
    // Starts after the caret and wraps round to end on the caret's own item, so typing the same
    // letter again steps through all items that begin with it.
    for (int step = 1; step <= count; ++step) {
        const int i = (from + step) % count;
        const std::string& text = st.items[static_cast<size_t>(i)].text;
        if (!text.empty() && fold(static_cast<unsigned char>(text[0])) == fold(typed)) {
            Select(hwnd, st, i, true);
            break;
        }
    }
    return 0;
}

// The LB_ item messages: the items, their text, data and heights, where they lie, and the searches.
std::optional<LRESULT> OnItemMessage(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(st.items.size());
    // The cast makes a wParam of -1 negative, so it is refused like an index past the end.
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg) {
        case LB_ADDSTRING:
            return Insert(hwnd, st, -1, reinterpret_cast<const char*>(lParam), (Style(hwnd) & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            return Insert(hwnd, st, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), false);
        case LB_DELETESTRING: {
            if (!valid(wParam)) return LB_ERR;
            int i = static_cast<int>(wParam);
            st.items.erase(st.items.begin() + i);
            // The selection is lost with its item, and otherwise moves down with the item it
            // marks.
            if (st.cur == i)
                st.cur = -1;
            else if (st.cur > i)
                --st.cur;
            // count is from before the removal, so the last index is now count - 2: of 5 items 4
            // remain, the last being 3. The outer max covers a list that became empty.
            st.caret = std::clamp(st.caret, 0, std::max(count - 2, 0));
            // Brings top back in range for the shorter list, repaints and updates the bar.
            SetTop(hwnd, st, st.top);
            return static_cast<LRESULT>(st.items.size());
        }
        case LB_RESETCONTENT:
            st.items.clear();
            st.cur = -1;
            st.caret = 0;
            st.top = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateBar(hwnd, st);
            return 0;
        case LB_GETCOUNT:
            return count;
        case LB_GETTEXT:
            if (!valid(wParam) || !lParam) return LB_ERR;
            strcpy(reinterpret_cast<char*>(lParam), st.items[wParam].text.c_str());
            return static_cast<LRESULT>(st.items[wParam].text.size());
        // The length leaves out the closing zero, so a buffer for LB_GETTEXT needs one byte more.
        case LB_GETTEXTLEN:
            return valid(wParam) ? static_cast<LRESULT>(st.items[wParam].text.size()) : LB_ERR;
        case LB_SETITEMHEIGHT:
            if (Variable(hwnd)) {
                if (!valid(wParam)) return LB_ERR;
                st.items[wParam].height = LOWORD(lParam);
            } else {
                st.itemHeight = LOWORD(lParam);
                // Another row height changes how many items a column holds, so top has to be
                // brought back to the head of a column.
                if (Columns(hwnd)) SetTop(hwnd, st, st.top);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_SETCOLUMNWIDTH:
            // At least 1, because ItemAt divides by it.
            st.columnWidth = std::max(static_cast<int>(wParam), 1);
            SetTop(hwnd, st, st.top);
            return 0;
        case LB_GETITEMHEIGHT:
            return Height(hwnd, st, static_cast<int>(wParam));
        case LB_SETITEMDATA:
            if (!valid(wParam)) return LB_ERR;
            st.items[wParam].data = static_cast<ULONG_PTR>(lParam);
            return 0;
        case LB_GETITEMDATA:
            return valid(wParam) ? static_cast<LRESULT>(st.items[wParam].data) : LB_ERR;
        case LB_GETITEMRECT:
            if (!valid(wParam) || !lParam) return LB_ERR;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, st, static_cast<int>(wParam));
            return 0;
        case LB_ITEMFROMPOINT: {
            int i = ItemAt(hwnd, st, lParam);
            // The high word is 1 when the point hits no item, and the low word then names the last
            // one: 19 and 1 for a list of 20.
            return i < 0 ? MAKELRESULT(std::max(count - 1, 0), 1) : MAKELRESULT(i, 0);
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING: {
            std::string want = lParam ? reinterpret_cast<const char*>(lParam) : "";
            int start = static_cast<int>(wParam);
            for (int k = 1; k <= count; ++k) {
                // The search begins after start and ends with start itself: from 2 in a list of 4
                // it tries 3, 0, 1, 2. With -1 it begins at item 0.
                int i = ((start < 0 ? -1 : start) + k) % count;
                const std::string& t = st.items[static_cast<size_t>(i)].text;
                // Both compare without regard to case. LB_FINDSTRINGEXACT needs the whole text,
                // the other two only its beginning.
                bool match = msg == LB_FINDSTRINGEXACT ? strcasecmp(t.c_str(), want.c_str()) == 0
                                                       : strncasecmp(t.c_str(), want.c_str(), want.size()) == 0;
                if (match) {
                    // Selected without LBN_SELCHANGE, as the request came by message and not from
                    // the user.
                    if (msg == LB_SELECTSTRING) Select(hwnd, st, i, false);
                    return i;
                }
            }
            return LB_ERR;
        }
        default:
            return std::nullopt;
    }
}

// The selection, the caret and the top row.
std::optional<LRESULT> OnSelectionMessage(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(st.items.size());
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg) {
        case LB_SETCURSEL: {
            if (Multi(hwnd)) return LB_ERR;
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= count) {
                st.cur = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
                return LB_ERR;  // -1 clears the selection and still answers LB_ERR
            }
            // Set directly and not through Select, so the parent gets no notification.
            st.cur = st.caret = i;
            EnsureVisible(hwnd, st, i);
            InvalidateRect(hwnd, nullptr, TRUE);
            return i;
        }
        case LB_GETCURSEL:
            // With several items selected there is no single current one, so the caret is given.
            return Multi(hwnd) ? st.caret : st.cur;
        case LB_SETSEL: {
            if (!Multi(hwnd)) return LB_ERR;
            int i = static_cast<int>(lParam);
            // An index of -1 applies the new state to all items.
            for (int k = 0; k < count; ++k)
                if (i == -1 || k == i) st.items[static_cast<size_t>(k)].selected = wParam != 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_GETSEL:
            if (!valid(wParam)) return LB_ERR;
            return Multi(hwnd) ? (st.items[wParam].selected ? 1 : 0) : (static_cast<int>(wParam) == st.cur ? 1 : 0);
        case LB_GETSELCOUNT: {
            if (!Multi(hwnd)) return LB_ERR;
            return std::count_if(st.items.begin(), st.items.end(), [](const ListItem& i) { return i.selected; });
        }
        case LB_GETSELITEMS: {
            if (!Multi(hwnd)) return LB_ERR;
            int n = 0;
            auto* out = reinterpret_cast<int*>(lParam);
            // Writes indexes in rising order and stops at the caller's capacity in wParam; the
            // result is the number written.
            for (int k = 0; k < count && n < static_cast<int>(wParam); ++k)
                if (st.items[static_cast<size_t>(k)].selected) out[n++] = k;
            return n;
        }
        case LB_SETTOPINDEX:
            SetTop(hwnd, st, static_cast<int>(wParam));
            return 0;
        case LB_GETTOPINDEX:
            return st.top;
        case LB_SETCARETINDEX:
            if (!valid(wParam)) return LB_ERR;
            // Moves the caret and scrolls to it, but leaves the selection as it is.
            st.caret = static_cast<int>(wParam);
            EnsureVisible(hwnd, st, st.caret);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCARETINDEX:
            return st.caret;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Messages about the window itself are handled here after the shared handler has passed on them;
// all others go through the group handlers below.
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& st = ControlStates<ListState>()[hwnd];
    LRESULT common = 0;
    if (HandleCommonMessage<ListState>(
            hwnd, msg, wParam, lParam, [&](HDC dc) { Paint(hwnd, dc, st); }, common))
        return common;
    switch (msg) {
        case WM_CREATE:
            // With fixed owner drawing the parent is asked once, before there are items. Varying
            // heights are asked for item by item in Insert.
            if (OwnerDraw(hwnd) && !Variable(hwnd)) st.itemHeight = Measure(hwnd, st, 0);
            // Noted at creation; UpdateBar reads only this flag from then on.
            st.wantsBar = (Style(hwnd) & (Columns(hwnd) ? WS_HSCROLL : WS_VSCROLL)) != 0;
            UpdateBar(hwnd, st);
            return 0;
        case WM_SIZE:
            // A new size changes the rows and columns that fit, so the same top is clamped again.
            SetTop(hwnd, st, st.top);
            return 0;
        case WM_SETFONT: {
            st.font = reinterpret_cast<HFONT>(wParam);
            // The font decides the row height only where the list draws its own text; an
            // owner-drawn list keeps the height its parent gave.
            if (!OwnerDraw(hwnd)) {
                HDC dc = GetDC(hwnd);
                // The font has to be in the DC for the metrics to be its own, and is taken out
                // again before the DC is released.
                HGDIOBJ old = st.font ? SelectObject(dc, st.font) : nullptr;
                TEXTMETRICA tm{};
                GetTextMetricsA(dc, &tm);
                if (old) SelectObject(dc, old);
                ReleaseDC(hwnd, dc);
                // Two pixels are added to the text height: a font 13 high gives rows of 15.
                if (tm.tmHeight > 0) st.itemHeight = tm.tmHeight + 2;
            }
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st.font);
        case WM_GETDLGCODE:
            // Asks a dialog to leave arrow keys and characters to the list, where OnKeyDown and
            // OnChar need them.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            st.focus = true;
            // Painting shows the caret item's focus mark only while the flag is set, so a change
            // of focus needs a repaint.
            InvalidateRect(hwnd, nullptr, TRUE);
            if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            st.focus = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            // Disabled items are drawn in another state, so the whole list is painted again.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        default:
            break;
    }
    // Each handler answers with nullopt for a message it does not take, and the first real result
    // ends the loop. They share one signature, unused parameters included, so that they can stand
    // in this list.
    for (auto handler : {OnMouse, OnScroll, OnKeyDown, OnChar, OnItemMessage, OnSelectionMessage})
        if (std::optional<LRESULT> result = handler(hwnd, st, msg, wParam, lParam)) return *result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace vcl_native
