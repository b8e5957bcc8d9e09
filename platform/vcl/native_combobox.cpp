// The "COMBOBOX" window: a drop-down list (CBS_DROPDOWNLIST) or an edit with a list (CBS_DROPDOWN, whose edit
// is a real "EDIT" child the system can reach through CB_GETCOMBOBOXINFO), answering the CB_ messages and
// notifying CBN_. The dropped list is a popup "LISTBOX" window.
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

// Runs a combo box out of one ComboState per window, which the message handlers, the painting and
// the edit's own procedure share. ComboBoxProc answers the window's life cycle, focus, font and
// drawing messages itself and offers the rest to a row of handlers until one gives a result. The
// edit child and the dropped list report back as WM_COMMAND, which becomes CBN_ codes for the
// parent. DropDown builds the list window afresh from the items, and CloseUp destroys it. Since
// notifications are sent rather than posted, the state is brought up to date before the parent is
// told of a change.
struct ComboItem {
    std::string text;
    // The program's own value for the item, set by CB_SETITEMDATA; an owner-drawn box hands it to
    // the parent as itemData when it draws the shown item.
    ULONG_PTR data = 0;
};

// The box's whole state. An edit exists only in the kinds that take typing, so code tests edit
// rather than the style to tell them apart.
struct ComboState {
    std::vector<ComboItem> items;
    // Index into items, or -1 for no selection. Inserting or deleting an item before it has to
    // shift it, or it would name a neighbour.
    int cur = -1;
    HWND edit = nullptr;
    // Set exactly while the list is dropped, so it doubles as the dropped flag for
    // CB_GETDROPPEDSTATE and the key handling.
    HWND list = nullptr;
    // True while the focus is in the box or its edit; SetBoxFocus compares against it so that the
    // parent gets one notification per real change.
    bool focus = false;
    bool pressed = false;
    int itemHeight = 16;
    // The least width of the dropped list; 0 leaves the list as wide as the box.
    int droppedWidth = 0;
    // The handle WM_SETFONT gave. It is used here but not deleted, so it must outlive its use by
    // the box.
    HFONT font = nullptr;
    bool settingEdit = false;  // the box itself is writing its edit's text: no CBN_EDITCHANGE for it
    // The edit's procedure before ComboEditProc was put in front of it, null until that has been
    // done.
    WNDPROC editProc = nullptr;
};

LONG Kind(HWND hwnd) {
    // The kind is a number in the two low style bits, not a set of flags: CBS_DROPDOWNLIST is 3
    // and holds the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2), so callers must compare with ==
    // and not test a bit.
    return GetWindowLongA(hwnd, GWL_STYLE) & 3;
}

bool OwnerDrawn(HWND hwnd) {
    return (GetWindowLongA(hwnd, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// The item drawn is the box's shown item, not one of its dropped list.
constexpr UINT kDrawsShownItem = 0x1000;  // ODS_COMBOBOXEDIT

RECT ButtonRect(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    // A width is needed even when the system reports none, or the button would vanish and the item
    // area would fill the box.
    if (w <= 0) w = 17;
    // One pixel stays free for the frame. In a client area of 100 by 21 with a 17 pixel button
    // this gives left 82, top 1, right 99, bottom 20; the lower limit of 0 keeps a very narrow box
    // from getting negative edges.
    return RECT{std::max<LONG>(rc.right - w - 1, 0), 1, std::max<LONG>(rc.right - 1, 0),
                std::max<LONG>(rc.bottom - 1, 0)};
}

RECT ItemRect(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    RECT b = ButtonRect(hwnd);
    // What the button leaves, inside the frame: for the same 100 by 21 box, 2 to 81 across and 2
    // to 19 down. The edit child is placed here as well, so the painted text and the edit share
    // one area.
    return RECT{2, 2, b.left - 1, std::max<LONG>(rc.bottom - 2, 2)};
}

// Draws the background, frame and button for every kind, then the shown item for a drop-down list
// only; in the other kinds the edit window covers that area and paints its own text.
void Paint(HWND hwnd, HDC dc, ComboState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    bool enabled = IsWindowEnabled(hwnd);
    // Asking for the brush also sets the text colour on dc, which the item text below keeps unless
    // the box is focused or disabled.
    HBRUSH brush = ParentBrush(hwnd, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &rc, brush);
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT b = ButtonRect(hwnd);
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &b, st.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // The arrow is four shrinking lines. LineTo leaves out its end point, so the rows are 7, 5, 3
    // and 1 pixels wide: the first runs from cx - 3 to cx + 3, the last is the single pixel at cx.
    for (int i = 0; i < 4; ++i) {
        MoveToEx(dc, cx - 3 + i, cy - 1 + i, nullptr);
        LineTo(dc, cx + 4 - i, cy - 1 + i);
    }
    if (Kind(hwnd) == CBS_DROPDOWNLIST && OwnerDrawn(hwnd)) {
        // The parent draws the shown item.
        RECT item = ItemRect(hwnd);
        const bool shown = st.cur >= 0 && st.cur < static_cast<int>(st.items.size());
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(GetWindowLongPtrA(hwnd, GWLP_ID));
        // With nothing selected the parent is still asked to draw, with an itemID of -1 and
        // itemData left 0, so it can fill the empty area.
        dis.itemID = shown ? static_cast<UINT>(st.cur) : UINT(-1);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = kDrawsShownItem | (st.focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = item;
        if (shown) dis.itemData = st.items[static_cast<size_t>(st.cur)].data;
        // The parent may select fonts and colours into dc while drawing; saving and restoring
        // around the call keeps them from the focus rectangle and from the font restored at the
        // end.
        int saved = SaveDC(dc);
        SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        if (st.focus) DrawFocusRect(dc, &item);
    } else if (Kind(hwnd) == CBS_DROPDOWNLIST) {
        RECT item = ItemRect(hwnd);
        if (st.cur >= 0 && st.cur < static_cast<int>(st.items.size())) {
            const std::string& text = st.items[static_cast<size_t>(st.cur)].text;
            if (st.focus) {
                FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else if (!enabled) {
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            }
            SetBkMode(dc, TRANSPARENT);
            RECT t = item;
            t.left += 1;
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        if (st.focus) DrawFocusRect(dc, &item);
    }
    // Takes st.font out of the DC again, since the DC belongs to the caller; without a font of its
    // own the box changed nothing.
    if (oldFont) SelectObject(dc, oldFont);
}

void Notify(HWND hwnd, UINT code) {
    NotifyParent(hwnd, code);
}

// The box and its inner edit hold the focus together: the parent hears when it comes into either from outside
// and when it leaves both, not when it passes between them.
void SetBoxFocus(HWND hwnd, ComboState& st, bool on) {
    if (st.focus == on) return;
    st.focus = on;
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, on ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

// The edit's text as the box writes it: the parent hears of a change to it only when the user makes one.
void SetEditText(ComboState& st, const char* text) {
    // The flag covers just the call, because the edit's EN_CHANGE arrives in OnCommand before
    // SetWindowTextA returns.
    st.settingEdit = true;
    SetWindowTextA(st.edit, text);
    st.settingEdit = false;
}

// Brings what the box shows into line with cur. It sends no CBN_ code itself; a caller that must
// report the change does so afterwards.
void ShowText(HWND hwnd, ComboState& st) {
    if (st.edit) {
        const char* text = (st.cur >= 0 && st.cur < static_cast<int>(st.items.size()))
                               ? st.items[static_cast<size_t>(st.cur)].text.c_str()
                               : "";
        SetEditText(st, text);
        // Selects the whole text, so that typing replaces the item just shown.
        SendMessageA(st.edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CloseUp(HWND hwnd, ComboState& st, bool accept) {
    // Being closed already is normal here: the focus handlers and the Enter and Esc keys call this
    // without checking.
    if (!st.list) return;
    HWND list = st.list;
    // The handle is cleared before the window is destroyed, because destroying it can move the
    // focus and lead back into this function; the nested call then finds no list and returns, and
    // the parent is told of the closing once.
    st.list = nullptr;
    DestroyWindow(list);
    st.pressed = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    // The parent learns first whether the choice was accepted, then that the list is gone.
    Notify(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Notify(hwnd, CBN_CLOSEUP);
}

void Select(HWND hwnd, ComboState& st, int index, bool notify) {
    // An index out of range or equal to cur is dropped in silence, and the arrow keys rely on it:
    // with 3 items, Down at index 2 asks for 3 and nothing happens, while Down with no selection
    // asks for 0 and picks the first.
    if (index < 0 || index >= static_cast<int>(st.items.size()) || index == st.cur) return;
    st.cur = index;
    if (st.list) SendMessageA(st.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowText(hwnd, st);
    // Sent last, so a parent that asks for CB_GETCURSEL or the text in its handler gets the new
    // values.
    if (notify) Notify(hwnd, CBN_SELCHANGE);
}

void DropDown(HWND hwnd, ComboState& st) {
    if (st.list) return;
    // Sent before the items are counted, so a parent can fill the box in answer to it and still
    // get a list of the right height.
    Notify(hwnd, CBN_DROPDOWN);
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // Room for 1 to 8 rows; the scroll bar serves the rest. At a row height of 16, 3 items make a
    // window 3 * 16 + 2 = 50 high and 20 items one of 8 * 16 + 2 = 130, the 2 being for the
    // border.
    int rows = std::clamp(static_cast<int>(st.items.size()), 1, 8);
    int width = std::max<int>(rc.right - rc.left, st.droppedWidth);
    // The box is the popup's owner, which is how the list's messages come back to it. The list has
    // no LBS_SORT: its rows must keep the order of items, because OnCommand uses a row number as
    // an index into them.
    st.list = CreateWindowExA(
        WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "LISTBOX", "",
        WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | (OwnerDrawn(hwnd) ? LBS_OWNERDRAWFIXED : 0),
        rc.left, rc.bottom, width, rows * st.itemHeight + 2, hwnd, nullptr, nullptr, nullptr);
    if (!st.list) return;
    SendMessageA(st.list, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), FALSE);
    SendMessageA(st.list, LB_SETITEMHEIGHT, 0, st.itemHeight);
    for (auto& item : st.items) SendMessageA(st.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    SendMessageA(st.list, LB_SETCURSEL, static_cast<WPARAM>(st.cur), 0);
    // Shown without being activated, so the window with the box stays active and the keys keep
    // coming to the box or its edit.
    ShowWindow(st.list, SW_SHOWNA);
    st.pressed = true;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Searches from the item after start, wraps round and looks at start last. With 3 items, start 1
// visits 2, 0, 1, and start -1 visits 0, 1, 2. Case is ignored; without exact, an item matches
// when it begins with want. An empty box skips the loop, so there is no division by zero.
int Find(const ComboState& st, int start, const std::string& want, bool exact) {
    int count = static_cast<int>(st.items.size());
    for (int k = 1; k <= count; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % count;
        const std::string& t = st.items[static_cast<size_t>(i)].text;
        if (exact ? strcasecmp(t.c_str(), want.c_str()) == 0 : strncasecmp(t.c_str(), want.c_str(), want.size()) == 0)
            return i;
    }
    return CB_ERR;
}

// The keys that work the list reach the box from its edit too: the arrows and F4 always, Enter and Esc while the
// list is dropped. Tab goes to the box as well, since the edit is part of the box: the box's form moves the focus
// on from the box as a whole.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    auto& states = ControlStates<ComboState>();
    auto it = states.find(combo);
    // Messages can arrive while SetWindowLongPtrA is still installing this procedure and editProc
    // is null; they go straight to EditProc. Looking up with find keeps a missing box from getting
    // a fresh state.
    if (it == states.end() || !it->second.editProc) return EditProc(edit, msg, wParam, lParam);
    const ComboState& st = it->second;
    if (msg == WM_KEYDOWN) {
        const bool listKey = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 ||
                             (st.list && (wParam == VK_RETURN || wParam == VK_ESCAPE));
        // Sent to the window rather than handled here, so a procedure that subclasses the box sees
        // these keys too.
        if (listKey || wParam == VK_TAB) return SendMessageA(combo, WM_KEYDOWN, wParam, lParam);
    }
    return CallWindowProcA(st.editProc, edit, msg, wParam, lParam);
}

}  // namespace

namespace {

// A click drops or closes the list.
std::optional<LRESULT> OnMouse(HWND hwnd, ComboState& st, UINT msg, WPARAM, LPARAM) {
    // The class has CS_DBLCLKS, so the second of two quick presses comes as a double click; it has
    // to count as a click or the list would stay open.
    if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK) return std::nullopt;
    // The focus is taken only when neither the box nor its edit has it, so a click on the button
    // does not move it away from the edit.
    if (GetFocus() != hwnd && (!st.edit || GetFocus() != st.edit)) SetFocus(hwnd);
    if (st.list)
        CloseUp(hwnd, st, false);
    else
        DropDown(hwnd, st);
    return 0;
}

// F4 and Alt+arrow drop or close the list, the arrows, Home and End move the selection, Enter and Esc close.
std::optional<LRESULT> OnKeyDown(HWND hwnd, ComboState& st, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_KEYDOWN) return std::nullopt;
    // Tested before the plain arrows, so an arrow with Alt held works the list instead of moving
    // the selection. GetKeyState is negative while the key is down.
    if (wParam == VK_F4 || ((wParam == VK_DOWN || wParam == VK_UP) && GetKeyState(VK_MENU) < 0)) {
        if (st.list)
            CloseUp(hwnd, st, true);
        else
            DropDown(hwnd, st);
    } else if (wParam == VK_DOWN) {
        Select(hwnd, st, st.cur + 1, true);
    } else if (wParam == VK_UP) {
        Select(hwnd, st, st.cur - 1, true);
    } else if (wParam == VK_HOME || wParam == VK_END) {
        // In an empty box Home asks for 0 and End for -1, and Select refuses both.
        Select(hwnd, st, wParam == VK_HOME ? 0 : static_cast<int>(st.items.size()) - 1, true);
    } else if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
        CloseUp(hwnd, st, wParam == VK_RETURN);
    }
    return 0;
}

// What the dropped list and the edit report: a picked item, a user's edit, the focus entering or leaving.
std::optional<LRESULT> OnCommand(HWND hwnd, ComboState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COMMAND) return std::nullopt;
    HWND from = reinterpret_cast<HWND>(lParam);
    // The test of from matters: a command from a menu or accelerator has no window, and its null
    // would equal st.list while the list is closed.
    if (from && from == st.list && HIWORD(wParam) == LBN_SELCHANGE) {
        int i = static_cast<int>(SendMessageA(st.list, LB_GETCURSEL, 0, 0));
        // Selecting before closing gives the parent CBN_SELCHANGE, then CBN_SELENDOK, then
        // CBN_CLOSEUP. A list with no selection returns -1, which Select ignores.
        Select(hwnd, st, i, true);
        CloseUp(hwnd, st, true);
    } else if (from && from == st.edit && HIWORD(wParam) == EN_CHANGE && !st.settingEdit) {
        Notify(hwnd, CBN_EDITUPDATE);
        Notify(hwnd, CBN_EDITCHANGE);
    } else if (from && from == st.edit && HIWORD(wParam) == EN_SETFOCUS) {
        SetBoxFocus(hwnd, st, true);
    } else if (from && from == st.edit && HIWORD(wParam) == EN_KILLFOCUS) {
        // The focus is already on its new window here.
        HWND to = GetFocus();
        // Three cases: focus taken by the dropped list goes back to the edit, focus going to the
        // box needs nothing as it is still inside, and anywhere else closes the list and then
        // reports the loss.
        if (to && to == st.list)
            SetFocus(st.edit);
        else if (to != hwnd) {
            CloseUp(hwnd, st, false);
            SetBoxFocus(hwnd, st, false);
        }
    }
    return 0;
}

// The CB_ item messages: the items, their text and data, and the searches.
std::optional<LRESULT> OnItemMessage(HWND hwnd, ComboState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(st.items.size());
    // Compares as a signed int, so the -1 a program passes for no item is refused instead of
    // becoming a huge index.
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            ComboItem item{lParam ? reinterpret_cast<const char*>(lParam) : "", 0};
            int index = msg == CB_INSERTSTRING ? static_cast<int>(wParam) : count;
            // Only CB_ADDSTRING sorts; CB_INSERTSTRING keeps the place asked for. The order is by
            // byte value with case counting, and a new item goes after its equals: adding "b" to
            // "a", "b", "c" gives index 2.
            if (msg == CB_ADDSTRING && (GetWindowLongA(hwnd, GWL_STYLE) & CBS_SORT)) {
                index = 0;
                while (index < count &&
                       strcmp(st.items[static_cast<size_t>(index)].text.c_str(), item.text.c_str()) <= 0)
                    ++index;
            }
            // An index of -1 or one past the end appends.
            if (index < 0 || index > count) index = count;
            st.items.insert(st.items.begin() + index, item);
            // Keeps the same item selected: with cur 2, inserting at 1 makes it 3, while inserting
            // at 3 leaves it. No selection stays -1, as index is at least 0 here.
            if (st.cur >= index) ++st.cur;
            InvalidateRect(hwnd, nullptr, FALSE);
            return index;
        }
        case CB_DELETESTRING:
            if (!valid(wParam)) return CB_ERR;
            st.items.erase(st.items.begin() + static_cast<int>(wParam));
            // Deleting the selected item leaves no selection; deleting an earlier one moves cur
            // down, so 3 becomes 2 when item 1 goes.
            if (st.cur == static_cast<int>(wParam))
                st.cur = -1;
            else if (st.cur > static_cast<int>(wParam))
                --st.cur;
            InvalidateRect(hwnd, nullptr, FALSE);
            // Reads the size anew, since count was taken before the item was erased.
            return static_cast<LRESULT>(st.items.size());
        case CB_RESETCONTENT:
            st.items.clear();
            st.cur = -1;
            if (st.edit) SetEditText(st, "");
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case CB_GETCOUNT:
            return count;
        case CB_GETLBTEXT:
            if (!valid(wParam) || !lParam) return CB_ERR;
            // The message carries no buffer size: the caller must provide the length from
            // CB_GETLBTEXTLEN plus one byte for the closing zero.
            strcpy(reinterpret_cast<char*>(lParam), st.items[wParam].text.c_str());
            return static_cast<LRESULT>(st.items[wParam].text.size());
        case CB_GETLBTEXTLEN:
            return valid(wParam) ? static_cast<LRESULT>(st.items[wParam].text.size()) : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid(wParam)) return CB_ERR;
            st.items[wParam].data = static_cast<ULONG_PTR>(lParam);
            return 0;
        case CB_GETITEMDATA:
            return valid(wParam) ? static_cast<LRESULT>(st.items[wParam].data) : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return Find(st, static_cast<int>(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "",
                        msg == CB_FINDSTRINGEXACT);
        default:
            return std::nullopt;
    }
}

// The selection, the dropped list, and the edit's limit and selection.
std::optional<LRESULT> OnSelectionMessage(HWND hwnd, ComboState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(st.items.size());
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg) {
        case CB_GETCURSEL:
            return st.cur;
        case CB_SETCURSEL:
            // This is also how a program clears the selection, with -1; CB_ERR is the answer then
            // too. Neither path sends CBN_SELCHANGE, as the program made the change itself.
            if (!valid(wParam)) {
                st.cur = -1;
                ShowText(hwnd, st);
                return CB_ERR;
            }
            st.cur = static_cast<int>(wParam);
            ShowText(hwnd, st);
            return st.cur;
        case CB_SELECTSTRING: {
            // Matches by beginning, starting after item wParam; when nothing matches, the
            // selection stays as it was.
            int i = Find(st, static_cast<int>(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "", false);
            if (i >= 0) {
                st.cur = i;
                ShowText(hwnd, st);
            }
            return i;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                DropDown(hwnd, st);
            else
                CloseUp(hwnd, st, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return st.list ? TRUE : FALSE;
        case CB_SETITEMHEIGHT:
            st.itemHeight = static_cast<int>(lParam);
            return 0;
        case CB_GETITEMHEIGHT:
            return st.itemHeight;
        case CB_SETDROPPEDWIDTH:
            st.droppedWidth = static_cast<int>(wParam);
            return st.droppedWidth;
        case CB_LIMITTEXT:
            if (st.edit) SendMessageA(st.edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL:
            return st.edit ? SendMessageA(st.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
        case CB_SETEDITSEL:
            // Each half of lParam is a signed 16-bit position, widened with its sign so that -1
            // keeps its meaning for EM_SETSEL. With 0 low and 0xFFFF high the edit gets 0 and -1,
            // the whole text; unsigned, the end would be 65535.
            return st.edit ? SendMessageA(st.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lParam))),
                                          static_cast<LPARAM>(static_cast<int16_t>(HIWORD(lParam))))
                           : CB_ERR;
        case CB_GETCOMBOBOXINFO: {
            auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
            if (!info) return FALSE;
            info->rcItem = ItemRect(hwnd);
            info->rcButton = ButtonRect(hwnd);
            info->stateButton = st.pressed ? 0x8 : 0;
            info->hwndCombo = hwnd;
            info->hwndItem = st.edit ? st.edit : hwnd;
            info->hwndList = st.list;
            return TRUE;
        }
        default:
            return std::nullopt;
    }
}

// The box's text: its edit's, or the selected item's in a drop-down list.
std::optional<LRESULT> OnTextMessage(HWND hwnd, ComboState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool selected = st.cur >= 0 && st.cur < static_cast<int>(st.items.size());
    switch (msg) {
        case WM_SETTEXT:
            // Text the program writes is no edit of the user's: the parent hears of no change.
            if (st.edit) {
                st.settingEdit = true;
                const LRESULT result = SendMessageA(st.edit, WM_SETTEXT, wParam, lParam);
                st.settingEdit = false;
                return result;
            }
            {
                // A drop-down list has no free text, so setting it means picking the item of that
                // name, ignoring case; a text no item has changes nothing.
                int i = Find(st, -1, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
                if (i >= 0) Select(hwnd, st, i, false);
            }
            return TRUE;
        case WM_GETTEXT:
            if (st.edit) return SendMessageA(st.edit, WM_GETTEXT, wParam, lParam);
            // A size of 0 has to be turned away before the subtraction below, which would wrap
            // round to a huge number.
            if (!wParam || !lParam) return 0;
            {
                std::string text = selected ? st.items[static_cast<size_t>(st.cur)].text : "";
                // The size in wParam includes the closing zero: a text of 5 bytes read with wParam
                // 4 gives 3 bytes and the zero, and returns 3.
                size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
                memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
                reinterpret_cast<char*>(lParam)[n] = 0;
                return static_cast<LRESULT>(n);
            }
        case WM_GETTEXTLENGTH:
            if (st.edit) return SendMessageA(st.edit, WM_GETTEXTLENGTH, 0, 0);
            return selected ? static_cast<LRESULT>(st.items[static_cast<size_t>(st.cur)].text.size()) : 0;
        default:
            return std::nullopt;
    }
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A combo box's scroll bar styles are its dropped list's: the box itself shows no bar.
    if (msg == WM_NCCREATE) {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        if (style & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongA(hwnd, GWL_STYLE, style & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
    }
    // The first message creates the state. The reference stays good while other boxes come and go,
    // because an unordered_map does not move its elements.
    auto& st = ControlStates<ComboState>()[hwnd];
    LRESULT common = 0;
    // Must return at once when the message was taken: on WM_NCDESTROY the state has been erased
    // and st no longer refers to anything.
    if (HandleCommonMessage<ComboState>(
            hwnd, msg, wParam, lParam, [&](HDC dc) { Paint(hwnd, dc, st); }, common))
        return common;
    switch (msg) {
        case WM_CREATE:
            if (Kind(hwnd) == CBS_DROPDOWN || Kind(hwnd) == CBS_SIMPLE) {
                // The edit's class has to exist before the window is created; repeated calls do
                // nothing.
                VclRegisterNativeControls();
                RECT item = ItemRect(hwnd);
                st.edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, item.left, item.top,
                                          item.right - item.left, item.bottom - item.top, hwnd,
                                          reinterpret_cast<HMENU>(1001), nullptr, nullptr);
                // Puts ComboEditProc in front of the edit's own procedure and keeps the old one,
                // to which it passes the messages it does not take.
                if (st.edit)
                    st.editProc = reinterpret_cast<WNDPROC>(
                        SetWindowLongPtrA(st.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)));
            }
            return 0;
        case WM_SIZE:
            if (st.edit) {
                RECT item = ItemRect(hwnd);
                MoveWindow(st.edit, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
            }
            return 0;
        case WM_DESTROY:
            // Destroyed directly rather than through CloseUp, so a box that is going away sends
            // its parent no closing notifications.
            if (st.list) {
                DestroyWindow(st.list);
                st.list = nullptr;
            }
            return 0;
        case WM_SETFONT:
            st.font = reinterpret_cast<HFONT>(wParam);
            if (st.edit) SendMessageA(st.edit, WM_SETFONT, wParam, lParam);
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st.font);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            // An edit box passes the focus on to its edit, which reports it.
            if (st.edit)
                SetFocus(st.edit);
            else
                SetBoxFocus(hwnd, st, true);
            return 0;
        case WM_KILLFOCUS: {
            HWND to = reinterpret_cast<HWND>(wParam);
            // Going into the edit is not a loss of focus for the box: the list stays open and the
            // parent hears nothing.
            if (to && to == st.edit) return 0;
            // The dropped list only shows the items: the focus stays with the box, as keys are for its edit.
            if (to && to == st.list) {
                SetFocus(st.edit ? st.edit : hwnd);
                return 0;
            }
            CloseUp(hwnd, st, false);
            SetBoxFocus(hwnd, st, false);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_MEASUREITEM:
            // The list asks its owner for the row height, and the box answers with its own setting
            // without asking the parent.
            if (lParam) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(st.itemHeight);
            return TRUE;
        case WM_DRAWITEM:
            // The dropped list's items go to the box's parent as the box's own.
            if (auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam); dis && st.list && dis->hwndItem == st.list) {
                // Works on a copy, so the list's own structure stays as it was. The state goes on
                // without kDrawsShownItem, by which the parent can tell a list row from the shown
                // item.
                DRAWITEMSTRUCT item = *dis;
                item.CtlType = ODT_COMBOBOX;
                item.CtlID = static_cast<UINT>(GetWindowLongPtrA(hwnd, GWLP_ID));
                item.hwndItem = hwnd;
                return SendMessageA(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            }
            return 0;
        default:
            break;
    }
    // The handlers take separate sets of messages, and an empty result means the message is not
    // theirs. A new handler must return nullopt for whatever it does not answer, or it would cut
    // off those after it and DefWindowProcA.
    for (auto handler : {OnMouse, OnKeyDown, OnCommand, OnItemMessage, OnSelectionMessage, OnTextMessage})
        if (std::optional<LRESULT> result = handler(hwnd, st, msg, wParam, lParam)) return *result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace vcl_native
