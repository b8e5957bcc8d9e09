// Native menus: menu handles and their items, and popup menus tracked on a nested loop. A popup menu is a layer
// window of class "#32768" that paints its items through GDI; a registered skin paints its frame instead of the
// default one. Timers and posted messages keep running while a menu is open.
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win32/layer.h"
#include "win32/vxgui.h"
#include "win32/window_internal.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Keeps menus as item lists behind numeric handles, and runs popups and the menu bars of top-level
// windows from them. TrackPopupMenu puts a Tracking record on its stack, points gTracking at it
// and opens the first level; the menu window procedure turns mouse and key messages into Select,
// which opens and closes submenus, and Choose, which records a command. The nested loop ends once
// the record is marked done. The command is then returned or posted to the owner. Bar items open
// their drop-downs through the same TrackPopupMenu call.
struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
};

// The layout runs parallel to the items, so layout[i] is the rectangle of items[i] as of the last
// call to Layout; later edits to the items do not update it.
struct MenuData {
    bool popup = true;
    std::vector<MenuItem> items;
    std::vector<int> columnBars;  // x of the lines between columns a bar break starts
    HWND window = nullptr;        // the menu window while the menu is shown
    std::vector<RECT> layout;     // item rectangles in the window's client coordinates while shown
};

// Guards the handle table only; the items inside a MenuData are read and changed without it.
std::mutex gMenuMutex;
std::unordered_map<uintptr_t, std::shared_ptr<MenuData>> gMenus;
// Handles start at 0x300000 and go up by 4, so one is not used again after its menu is destroyed.
std::atomic<uintptr_t> gNextMenu{0x300000};

// Guards the chooser and the skin. Both are copied out under it and called after it is released.
std::mutex gHookMutex;
std::function<bool(const VxPopupMenuRequest&, UINT&)> gChooser;
VxMenuSkin gSkin;
bool gHasSkin = false;

// The shared pointer keeps the data alive for the caller even if the menu is destroyed meanwhile.
// A null or unknown handle gives null.
std::shared_ptr<MenuData> FindMenu(HMENU menu) {
    if (!menu) return nullptr;
    std::lock_guard lock(gMenuMutex);
    auto it = gMenus.find(reinterpret_cast<uintptr_t>(menu));
    return it == gMenus.end() ? nullptr : it->second;
}

HMENU NewMenu(bool popup) {
    auto m = std::make_shared<MenuData>();
    m->popup = popup;
    // The handle is taken from the atomic counter before the lock, so the mutex covers only the
    // table insert.
    auto h = reinterpret_cast<HMENU>(gNextMenu.fetch_add(4));
    std::lock_guard lock(gMenuMutex);
    gMenus[reinterpret_cast<uintptr_t>(h)] = m;
    return h;
}

// The item an (item, flags) pair names: by position, or by command anywhere in the menu or its submenus.
MenuItem* Locate(HMENU menu, UINT item, bool byPosition, HMENU* owner = nullptr, int* position = nullptr) {
    // The returned pointer points into the items vector, so it holds only until that menu's items
    // are inserted or erased. Callers that change the list use owner and position instead.
    auto m = FindMenu(menu);
    if (!m) return nullptr;
    if (byPosition) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (position) *position = static_cast<int>(item);
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // An item with a submenu has no command of its own, so its id is not compared here.
        if (!it.sub && it.id == item) {
            if (owner) *owner = menu;
            if (position) *position = static_cast<int>(i);
            return &it;
        }
        // The search goes depth first, so a match inside an earlier submenu wins over a later item
        // of this menu. The recursive call fills in owner and position for the menu that holds the
        // match.
        if (it.sub)
            if (MenuItem* found = Locate(it.sub, item, false, owner, position)) return found;
    }
    // A submenu item can be named by its handle as a command.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].sub && reinterpret_cast<UINT_PTR>(m->items[i].sub) == item) {
            if (owner) *owner = menu;
            if (position) *position = static_cast<int>(i);
            return &m->items[i];
        }
    return nullptr;
}

// The MF_ flags carry type and state in one word, and this splits them. MF_POPUP decides whether
// idOrSub is a submenu handle or a command id.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    MenuItem it;
    it.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(idOrSub);
    else
        it.id = static_cast<UINT>(idOrSub);
    // With MF_BITMAP the text argument is a bitmap handle in disguise, so it must not be read as a
    // string.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    if (flags & MF_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
    return it;
}

// Copies only the fields whose mask bits are set and leaves the rest of the item as it was, so it
// serves both new items and changes to existing ones.
void ApplyInfo(MenuItem& it, const MENUITEMINFOA* info) {
    UINT mask = info->fMask;
    // MIIM_TYPE is the older mask that covers type and content together: dwTypeData is text or a
    // bitmap handle depending on fType. The newer masks below handle each part alone.
    if (mask & MIIM_TYPE) {
        it.type = info->fType;
        if (!(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
            it.text = info->dwTypeData ? info->dwTypeData : "";
        if (info->fType & MFT_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
    }
    if (mask & MIIM_FTYPE) it.type = info->fType;
    if (mask & MIIM_STRING) it.text = info->dwTypeData ? info->dwTypeData : "";
    if (mask & MIIM_STATE) it.state = info->fState;
    if (mask & MIIM_ID) it.id = info->wID;
    if (mask & MIIM_SUBMENU) it.sub = info->hSubMenu;
    if (mask & MIIM_DATA) it.data = info->dwItemData;
    if (mask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
}

// Grayed and disabled count the same here: such an item can be highlighted, but Choose refuses it.
bool Disabled(const MenuItem& it) {
    return it.state & (MF_GRAYED | MF_DISABLED);
}
// Only separators are passed over by the keyboard; disabled items can still take the selection.
bool Selectable(const MenuItem& it) {
    return !(it.type & MFT_SEPARATOR);
}

// ---- popup tracking ----

constexpr int kBorder = 3;
// Space left of the label for the check mark or radio dot; kArrowArea is its counterpart on the
// right for the submenu arrow.
constexpr int kCheckArea = 20;
constexpr int kArrowArea = 20;
constexpr int kSeparatorHeight = 9;
constexpr int kColumnBarGap = 6;
const char* const kMenuClass = "#32768";

// One open menu window and the index of its highlighted item, with -1 for none.
struct Level {
    HMENU menu;
    HWND window;
    int selected = -1;
};

// The state of one TrackPopupMenu call. Setting done ends its loop; a command of 0 means nothing
// was chosen.
struct Tracking {
    HWND owner = nullptr;
    UINT flags = 0;
    int x = 0, y = 0;
    std::vector<Level> levels;  // the popup first, open submenus after it
    bool done = false;
    UINT command = 0;
};

// Points at a local variable of the running TrackPopupMenu, and is null when no menu is open. Code
// that runs after a message to the owner tests it again.
Tracking* gTracking = nullptr;

// The pointer refers into the levels vector, so opening another level can invalidate it. Null
// means the window is not an open menu level.
Level* LevelOf(HWND window) {
    if (!gTracking) return nullptr;
    for (auto& l : gTracking->levels)
        if (l.window == window) return &l;
    return nullptr;
}

// The mnemonic of a caption: the letter after its single '&', upper case; 0 when none.
char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        // A double && stands for a literal ampersand and is skipped as a pair: "Save && &Exit"
        // gives E.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

HFONT MenuFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The default item (MFS_DEFAULT) is drawn in the bold face of the menu font.
HFONT MenuBoldFont() {
    // The face is made on first use and kept for the life of the process, so callers must not
    // delete it.
    static HFONT bold = [] {
        LOGFONTA lf{};
        GetObjectA(MenuFont(), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        return CreateFontIndirectA(&lf);
    }();
    return bold;
}

// Lays the items out top to bottom, in columns: an item flagged MF_MENUBREAK or MF_MENUBARBREAK starts a new
// column (the bar break with a dividing line before it); returns the client size.
SIZE Layout(HMENU menu) {
    auto m = FindMenu(menu);
    SIZE size{0, 0};
    if (!m) return size;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, MenuFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Seven pixels of room around the text, but never under 19: a text height of 16 gives 23, one
    // of 10 gives 19.
    int itemHeight = std::max<int>(tm.tmHeight + 7, 19);
    struct Column {
        size_t first;
        size_t end;
        int textWidth;
        int accelWidth;
        bool bar;
    };
    std::vector<Column> columns;
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        // The first item opens a column whatever its flags. A break flag on item 0 therefore adds
        // neither an empty column nor a bar.
        if (columns.empty() || (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))))
            columns.push_back(Column{i, i, 0, 0, (it.type & MFT_MENUBARBREAK) != 0 && i > 0});
        Column& c = columns.back();
        c.end = i + 1;
        // A separator belongs to the column but adds nothing to its width.
        if (it.type & MFT_SEPARATOR) continue;
        std::string label = it.text, accel;
        // Text after the tab is the shortcut. It is measured apart from the label, so that
        // shortcuts line up in a part of their own.
        if (auto tab = label.find('\t'); tab != std::string::npos) {
            accel = label.substr(tab + 1);
            label = label.substr(0, tab);
        }
        RECT r{0, 0, 0, 0};
        // The label is measured in the face it is painted in; bold text measured in the normal
        // face could come out too narrow.
        HGDIOBJ face = SelectObject(dc, (it.state & MF_DEFAULT) ? MenuBoldFont() : MenuFont());
        DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        SelectObject(dc, face);
        c.textWidth = std::max<int>(c.textWidth, r.right);
        if (!accel.empty()) {
            SIZE a;
            GetTextExtentPoint32A(dc, accel.c_str(), static_cast<int>(accel.size()), &a);
            c.accelWidth = std::max<int>(c.accelWidth, a.cx);
        }
    }
    DeleteDC(dc);
    m->layout.clear();
    m->columnBars.clear();
    int x = 0, height = 0;
    for (auto& c : columns) {
        if (c.bar) {
            // The stored x is the middle of the 6-pixel gap, where PaintItems draws a dark line
            // and a light one side by side.
            m->columnBars.push_back(x + kColumnBarGap / 2);
            x += kColumnBarGap;
        }
        // A label of 60 pixels and a shortcut of 40 make 20 + 60 + (40 + 16) + 20 = 156; without a
        // shortcut the column is 100 wide.
        int width = kCheckArea + c.textWidth + (c.accelWidth ? c.accelWidth + 16 : 0) + kArrowArea;
        int y = 0;
        for (size_t i = c.first; i < c.end; ++i) {
            int h = (m->items[i].type & MFT_SEPARATOR) ? kSeparatorHeight : itemHeight;
            // Columns cover the items in order and without gaps, so pushing their rectangles one
            // after another keeps layout and items on the same index.
            m->layout.push_back(RECT{x, y, x + width, y + h});
            y += h;
        }
        height = std::max(height, y);
        x += width;
    }
    size.cx = x;
    // An empty menu still gets a height of 1.
    size.cy = std::max(height, 1);
    return size;
}

void PaintItems(HWND window, HDC dc) {
    Level* level = LevelOf(window);
    if (!level) return;
    auto m = FindMenu(level->menu);
    if (!m) return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    for (int bar : m->columnBars) {
        RECT line{bar - 1, client.top, bar, client.bottom};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        OffsetRect(&line, 1, 0);
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    // Both bounds are tested because items can be added or removed while the menu is open, and the
    // layout then has a different length.
    for (size_t i = 0; i < m->items.size() && i < m->layout.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = m->layout[i];
        if (it.type & MFT_SEPARATOR) {
            int mid = (r.top + r.bottom) / 2;
            RECT line{r.left + 1, mid - 1, r.right - 1, mid};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            OffsetRect(&line, 0, 1);
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            continue;
        }
        bool selected = static_cast<int>(i) == level->selected;
        if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Disabled wins over selected, so a grayed item keeps its gray text on the highlight.
        COLORREF text = Disabled(it) ? GetSysColor(COLOR_GRAYTEXT)
                        : selected   ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                     : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, text);
        std::string label = it.text, accel;
        if (auto tab = label.find('\t'); tab != std::string::npos) {
            accel = label.substr(tab + 1);
            label = label.substr(0, tab);
        }
        // Label and shortcut share this rectangle, one aligned left and the other right; Layout
        // made it wide enough for both.
        RECT tr{r.left + kCheckArea, r.top, r.right - kArrowArea, r.bottom};
        HGDIOBJ face = SelectObject(dc, (it.state & MF_DEFAULT) ? MenuBoldFont() : MenuFont());
        DrawTextA(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        SelectObject(dc, face);
        // DT_NOPREFIX shows an ampersand in the shortcut as it is, while in the label it marks the
        // mnemonic.
        if (!accel.empty()) DrawTextA(dc, accel.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        HPEN pen = CreatePen(PS_SOLID, 1, text);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        int cy = (r.top + r.bottom) / 2;
        if (it.state & MF_CHECKED) {
            if (it.type & MFT_RADIOCHECK) {
                HBRUSH b = CreateSolidBrush(text);
                HGDIOBJ ob = SelectObject(dc, b);
                Ellipse(dc, r.left + 7, cy - 3, r.left + 14, cy + 4);
                SelectObject(dc, ob);
                DeleteObject(b);
            } else {
                // The tick is drawn three times, each one pixel lower, to make it thick.
                for (int k = 0; k < 3; ++k) {
                    POINT tick[3] = {{r.left + 6, cy - 1 + k}, {r.left + 8, cy + 1 + k}, {r.left + 13, cy - 4 + k}};
                    Polyline(dc, tick, 3);
                }
            }
        }
        // The arrow is four vertical lines of 7, 5, 3 and 1 pixels, since LineTo leaves out its
        // end point.
        if (it.sub)
            for (int k = 0; k < 4; ++k) {
                MoveToEx(dc, r.right - 12 + k, cy - 3 + k, nullptr);
                LineTo(dc, r.right - 12 + k, cy + 4 - k);
            }
        // The old pen goes back before the new one is deleted, as GDI objects must not be deleted
        // while selected.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    SelectObject(dc, oldFont);
}

void PaintFrame(HWND window) {
    Level* level = LevelOf(window);
    auto w = VxFindWindowData(window);
    if (!w) return;
    HDC dc = GetWindowDC(window);
    // A window DC has its origin at the window's corner, so the frame rectangle starts at 0, 0 and
    // not at the screen position.
    RECT wr{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    VxMenuSkin skin;
    bool hasSkin;
    {
        std::lock_guard lock(gHookMutex);
        // The skin is copied so that paintFrame runs without the mutex; a skin that called
        // VxSetMenuSkin from there would otherwise deadlock.
        skin = gSkin;
        hasSkin = gHasSkin && gSkin.paintFrame;
    }
    if (hasSkin) {
        skin.paintFrame(window, level ? level->menu : nullptr, dc, wr, w->client);
    } else {
        RECT r = wr;
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // Fills what lies between the raised edge and the client area, one ring per pass. The
        // break stops a very narrow window from shrinking past zero width.
        while (r.left < w->client.left || r.top < w->client.top) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_MENU));
            InflateRect(&r, -1, -1);
            if (r.right <= r.left) break;
        }
    }
    ReleaseDC(window, dc);
}

// Returns the index of the item under a client point, or -1. Separators have rectangles too, so
// the result can be one; Choose sorts those out.
int ItemAt(HWND window, POINT client) {
    Level* level = LevelOf(window);
    if (!level) return -1;
    auto m = FindMenu(level->menu);
    if (!m) return -1;
    for (size_t i = 0; i < m->layout.size(); ++i)
        if (PtInRect(&m->layout[i], client)) return static_cast<int>(i);
    return -1;
}

// Closes from the innermost level outward until keep levels remain; 0 closes the whole chain.
void CloseLevelsAfter(size_t keep) {
    while (gTracking && gTracking->levels.size() > keep) {
        Level l = gTracking->levels.back();
        // The level leaves the list before its window is destroyed, so messages sent during the
        // destruction no longer find it through LevelOf.
        gTracking->levels.pop_back();
        if (auto m = FindMenu(l.menu)) m->window = nullptr;
        if (IsWindow(l.window)) DestroyWindow(l.window);
    }
}

// Declared ahead because Select opens submenus, while OpenLevel needs the window class whose
// procedure calls Select.
HWND OpenLevel(HMENU menu, int x, int y, UINT flags, const RECT* parentItemOnScreen);

// Moves the highlight to an item, closes the submenus below this level, tells the owner and opens
// the item's own submenu. An index of -1 clears the selection.
void Select(HWND window, int index) {
    Level* level = LevelOf(window);
    // Selecting the same item again does nothing, so mouse movement within an item does not close
    // and reopen its submenu.
    if (!level || level->selected == index) return;
    int previous = level->selected;
    level->selected = index;
    auto m = FindMenu(level->menu);
    if (!m) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    // Only the two items change.
    for (int k : {previous, index})
        if (k >= 0 && k < static_cast<int>(m->layout.size())) InvalidateRect(window, &m->layout[k], FALSE);
    // The depth is the level's position in the vector. Closing only removes entries behind it, so
    // this level itself stays.
    size_t depth = static_cast<size_t>(level - gTracking->levels.data());
    CloseLevelsAfter(depth + 1);
    if (index < 0 || index >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[index];
    // WM_MENUSELECT carries the position for an item with a submenu and the command id for other
    // items.
    if (!(gTracking->flags & TPM_NONOTIFY) && IsWindow(gTracking->owner))
        SendMessageA(gTracking->owner, WM_MENUSELECT,
                     MAKEWPARAM(it.sub ? index : it.id, (it.sub ? MF_POPUP : 0) | (it.state & ~MF_HILITE) | MF_HILITE),
                     reinterpret_cast<LPARAM>(level->menu));
    // The owner's handler has just run and may have changed the tracking, so gTracking is tested
    // once more.
    if (it.sub && !Disabled(it) && gTracking) {
        RECT r = m->layout[index];
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ClientToScreen(window, &tl);
        ClientToScreen(window, &br);
        RECT onScreen{tl.x, tl.y, br.x, br.y};
        // The submenu starts one border higher than the item, so its first row, which lies one
        // border inside its window, lines up with the parent item.
        OpenLevel(it.sub, br.x + kBorder, tl.y - kBorder, TPM_LEFTALIGN | TPM_TOPALIGN, &onScreen);
    }
}

// Records the command and marks the tracking done; the windows are closed later by TrackPopupMenu,
// when its loop sees the mark. Disabled items, submenus and separators are refused and the menu
// stays open.
void Choose(HMENU menu, int index) {
    auto m = FindMenu(menu);
    if (!m || !gTracking || index < 0 || index >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[index];
    if (Disabled(it) || it.sub || !Selectable(it)) return;
    gTracking->command = it.id;
    gTracking->done = true;
}

// The menu level under a screen point, innermost first.
HWND LevelWindowAt(POINT screen) {
    if (!gTracking) return nullptr;
    // Submenus lie later in the list and can overlap their parents, so the search runs from the
    // back.
    for (auto it = gTracking->levels.rbegin(); it != gTracking->levels.rend(); ++it) {
        RECT r;
        GetWindowRect(it->window, &r);
        if (PtInRect(&r, screen)) return it->window;
    }
    return nullptr;
}

// The first popup holds the mouse capture, so it gets messages for points over submenus or outside
// the menu too. The point is therefore taken to screen coordinates and matched to a level again.
void OnPointer(HWND window, UINT msg, LPARAM lParam) {
    if (!gTracking) return;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &p);
    HWND over = LevelWindowAt(p);
    if (!over) {
        // A press outside every level dismisses the menu with command 0; movement or a release
        // there is ignored.
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) gTracking->done = true;
        return;
    }
    POINT c = p;
    ScreenToClient(over, &c);
    int index = ItemAt(over, c);
    Level* level = LevelOf(over);
    if (msg == WM_MOUSEMOVE) {
        // Moving over a part without items leaves the last selection in place.
        if (index >= 0) Select(over, index);
        return;
    }
    // A choice is made on release, not on press, and with the right button only when the caller
    // passed TPM_RIGHTBUTTON.
    if (msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (gTracking->flags & TPM_RIGHTBUTTON))) {
        if (level && index >= 0) Choose(level->menu, index);
    }
}

// Keys act on the innermost open level, whichever menu window received them.
void OnKey(HWND window, WPARAM vk) {
    if (!gTracking || gTracking->levels.empty()) return;
    (void)window;
    Level& level = gTracking->levels.back();
    auto m = FindMenu(level.menu);
    if (!m) return;
    int n = static_cast<int>(m->items.size());
    // Moves to the next item that is not a separator and wraps at the ends. An empty menu skips
    // the loop, so there is no division by zero.
    auto step = [&](int dir) {
        for (int k = 1; k <= n; ++k) {
            // With nothing selected in a menu of 3, down gives (-1 + 1 + 6) % 3 = 0 and up gives
            // (0 - 1 + 6) % 3 = 2. Adding n * 2 keeps the value from going negative, where % would
            // give a negative index.
            int i = ((level.selected < 0 ? (dir > 0 ? -1 : 0) : level.selected) + dir * k + n * 2) % n;
            if (Selectable(m->items[i])) {
                Select(level.window, i);
                return;
            }
        }
    };
    switch (vk) {
        case VK_ESCAPE:
            // Escape closes one submenu at a time and ends the tracking only at the first level.
            if (gTracking->levels.size() > 1)
                CloseLevelsAfter(gTracking->levels.size() - 1);
            else
                gTracking->done = true;
            break;
        case VK_DOWN:
            step(1);
            break;
        case VK_UP:
            step(-1);
            break;
        case VK_LEFT:
            // The parent level keeps its selection, so arrow keys go on from the item whose
            // submenu was closed.
            if (gTracking->levels.size() > 1) CloseLevelsAfter(gTracking->levels.size() - 1);
            break;
        case VK_RIGHT:
        case VK_RETURN:
            if (level.selected >= 0 && level.selected < n) {
                const MenuItem& it = m->items[level.selected];
                if (it.sub) {
                    // Window and selection are copied first because Select may add a level, which
                    // can move the vector that level refers to.
                    HWND w = level.window;
                    int sel = level.selected;
                    // Clearing the selection gets past the early return in Select, which would
                    // otherwise refuse to open the submenu of an item already selected.
                    level.selected = -1;
                    Select(w, sel);
                    if (gTracking->levels.size() > 1) {
                        Level& sub = gTracking->levels.back();
                        auto sm = FindMenu(sub.menu);
                        // Entering by keyboard puts the highlight on the first item that is not a
                        // separator.
                        for (size_t i = 0; sm && i < sm->items.size(); ++i)
                            if (Selectable(sm->items[i])) {
                                Select(sub.window, static_cast<int>(i));
                                break;
                            }
                    }
                } else if (vk == VK_RETURN) {
                    Choose(level.menu, level.selected);
                }
            }
            break;
        default: {
            // A letter chooses the item it is the mnemonic of, or opens its submenu. A letter that several items
            // share only moves the selection to the next of them, so that none is run by mistake; Enter runs it.
            if (vk < 'A' || vk > 'Z') break;
            std::vector<int> matches;
            for (int i = 0; i < n; ++i) {
                const MenuItem& it = m->items[static_cast<size_t>(i)];
                // Disabled items count as matches too: a single one is refused by Choose, and
                // among several it can take the highlight.
                if (Selectable(it) && MnemonicOf(it.text) == static_cast<char>(vk)) matches.push_back(i);
            }
            if (matches.empty()) break;
            if (matches.size() > 1) {
                // Starts with the first match for the wrap-around. With matches 1, 4 and 6, a
                // selection of 4 moves to 6, and 6 moves back to 1.
                int next = matches.front();
                for (int i : matches)
                    if (i > level.selected) {
                        next = i;
                        break;
                    }
                Select(level.window, next);
                break;
            }
            const int i = matches.front();
            if (m->items[static_cast<size_t>(i)].sub) {
                // Cleared for the same reason as with the right arrow: the submenu must open even
                // when its item is already selected.
                level.selected = -1;
                Select(level.window, i);
            } else {
                Choose(level.menu, i);
            }
            break;
        }
    }
}

// Serves the window of each menu level, finding its state through LevelOf and not through window
// data. Once a level is off the list, its painting and input find nothing to act on.
LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCALCSIZE: {
            // The message data starts with the window rectangle in both forms of WM_NCCALCSIZE, so
            // one cast serves them.
            auto* r = reinterpret_cast<RECT*>(lParam);
            int widen;
            {
                std::lock_guard lock(gHookMutex);
                widen = gHasSkin ? gSkin.widenLeft : 0;
            }
            // These insets must match the ones OpenLevel adds to the size from Layout, or the
            // items would be cut off or leave a gap.
            r->left += kBorder + widen;
            r->top += kBorder;
            r->right -= kBorder;
            r->bottom -= kBorder;
            return 0;
        }
        case WM_NCPAINT:
            PaintFrame(hwnd);
            return 0;
        case WM_PRINT: {
            DefWindowProcA(hwnd, msg, wParam, lParam);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased: WM_PAINT covers the whole client area, and erasing
            // first would show as flicker.
            return 1;
        case WM_PAINT: {
            // Items are painted off screen and copied in one piece, so a selection change never flickers.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT c;
            GetClientRect(hwnd, &c);
            HDC mem = CreateCompatibleDC(dc);
            // At least 1 by 1, so an empty client area still gets a bitmap to select.
            HBITMAP image = CreateCompatibleBitmap(dc, std::max<int>(c.right, 1), std::max<int>(c.bottom, 1));
            HGDIOBJ old = SelectObject(mem, image);
            PaintItems(hwnd, mem);
            BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
            // The bitmap must be out of the memory DC before it is deleted.
            SelectObject(mem, old);
            DeleteObject(image);
            DeleteDC(mem);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            // The target DC comes in wParam, so the items can be drawn into a picture without a
            // paint cycle.
            PaintItems(hwnd, reinterpret_cast<HDC>(wParam));
            return 0;
        case MN_SELECTITEM:
            Select(hwnd, static_cast<int>(static_cast<INT_PTR>(wParam)));
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
            OnPointer(hwnd, msg, lParam);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            OnKey(hwnd, wParam);
            return 0;
        case WM_MOUSEACTIVATE:
            // A click on a menu must not take activation away from the owner window.
            return MA_NOACTIVATE;
        case WM_CAPTURECHANGED:
            // lParam names the window that gains the capture. Only the first popup losing it to
            // something other than a menu level ends the tracking; a move within the chain does
            // not.
            if (gTracking && reinterpret_cast<HWND>(lParam) != hwnd && !LevelOf(reinterpret_cast<HWND>(lParam)) &&
                !gTracking->levels.empty() && gTracking->levels.front().window == hwnd)
                gTracking->done = true;
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void RegisterMenuClass() {
    static std::once_flag once;
    // A class name can be registered once per process, and each opened level passes through here.
    std::call_once(once, [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_SAVEBITS | CS_DBLCLKS;
        wc.lpfnWndProc = MenuWindowProc;
        wc.lpszClassName = kMenuClass;
        RegisterClassExA(&wc);
    });
}

// Opens a menu level at (x, y) in screen coordinates with TPM alignment, kept on the screen.
HWND OpenLevel(HMENU menu, int x, int y, UINT flags, const RECT* parentItem) {
    if (!gTracking) return nullptr;
    // Only submenus are announced here; TrackPopupMenu sends WM_INITMENUPOPUP for the first level
    // itself. The message goes out before the layout, so items the owner changes in its handler
    // are measured.
    if (!(gTracking->flags & TPM_NONOTIFY) && IsWindow(gTracking->owner) && !gTracking->levels.empty())
        SendMessageA(gTracking->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(gTracking->levels.back().selected, FALSE));
    if (!gTracking) return nullptr;
    SIZE client = Layout(menu);
    int widen;
    {
        std::lock_guard lock(gHookMutex);
        widen = gHasSkin ? gSkin.widenLeft : 0;
    }
    // A client size of 100 by 60 without a skin gives a window of 106 by 66; widenLeft adds only
    // to the width.
    int w = client.cx + 2 * kBorder + widen, h = client.cy + 2 * kBorder;
    if ((flags & TPM_CENTERALIGN) == TPM_CENTERALIGN)
        x -= w / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= w;
    if ((flags & TPM_VCENTERALIGN) == TPM_VCENTERALIGN)
        y -= h / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= h;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // A submenu without room on the right opens left of its parent's window, so the parent's stripe and frame
    // stay in sight whatever the skin widened.
    if (x + w > sw) {
        RECT parent{};
        // The innermost level is the parent, as the new one is not on the list yet.
        if (parentItem && !gTracking->levels.empty() && GetWindowRect(gTracking->levels.back().window, &parent))
            x = parent.left - w;
        else
            x = parentItem ? parentItem->left - w - kBorder : sw - w;
    }
    if (y + h > sh) y = sh - h;
    // Clamping to 0 comes last, so a menu larger than the screen shows its top left part and loses
    // its far end.
    x = std::max(x, 0);
    y = std::max(y, 0);
    RegisterMenuClass();
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClass, "", WS_POPUP, x, y,
                                  w, h, gTracking->owner, nullptr, nullptr, nullptr);
    if (!window) return nullptr;
    // The level is listed before the window is shown, because painting looks up the menu and the
    // selection through LevelOf.
    gTracking->levels.push_back(Level{menu, window, -1});
    if (auto m = FindMenu(menu)) m->window = window;
    SendMessageA(window, MN_SIZEWINDOW, 1, 0);
    // Shown without activation, so the owner keeps the look and the focus of the active window.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return window;
}

}  // namespace

// ---- hooks ----

void VxSetPopupMenuChooser(std::function<bool(const VxPopupMenuRequest&, UINT& command)> chooser) {
    std::lock_guard lock(gHookMutex);
    gChooser = std::move(chooser);
}

// Stores a copy of the skin, so the caller's object may go away afterwards; null removes the skin.
void VxSetMenuSkin(const VxMenuSkin* skin) {
    std::lock_guard lock(gHookMutex);
    gHasSkin = skin != nullptr;
    gSkin = skin ? *skin : VxMenuSkin{};
}

bool VxHasMenuSkin() {
    std::lock_guard lock(gHookMutex);
    return gHasSkin;
}

// Names the innermost menu window, the one whose selection keys act on, or null when no menu is
// open.
HWND VxMenuKeyTarget() {
    if (!gTracking || gTracking->levels.empty()) return nullptr;
    return gTracking->levels.back().window;
}

// ---- Win32: menus ----

HMENU CreateMenu() {
    return NewMenu(false);
}
HMENU CreatePopupMenu() {
    return NewMenu(true);
}

// Destroys the menu and, through its items, every submenu below it.
BOOL DestroyMenu(HMENU menu) {
    auto m = FindMenu(menu);
    if (!m) return FALSE;
    {
        std::lock_guard lock(gMenuMutex);
        // The handle goes before the submenus are visited, so a menu reached a second time is
        // unknown and the recursion ends. The lock is released first because the nested calls take
        // the same mutex.
        gMenus.erase(reinterpret_cast<uintptr_t>(menu));
    }
    for (auto& it : m->items)
        if (it.sub) DestroyMenu(it.sub);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return FindMenu(menu) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    auto m = FindMenu(menu);
    if (!m) return FALSE;
    MenuItem it = ItemFromFlags(flags, idOrSub, text);
    if (flags & MF_BYPOSITION) {
        // Position -1 means the end, and a position past the end is clamped to it, so inserting by
        // position does not fail on range.
        size_t at = position == static_cast<UINT>(-1) ? m->items.size() : std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), it);
        return TRUE;
    }
    HMENU owner = nullptr;
    int pos = -1;
    // By command, the new item goes before the one found, which may lie in a submenu. When the
    // command is not found, the item is appended to the menu given.
    if (!Locate(menu, position, false, &owner, &pos)) {
        m->items.push_back(it);
        return TRUE;
    }
    auto om = FindMenu(owner);
    om->items.insert(om->items.begin() + pos, it);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    // Position -1 together with MF_BYPOSITION is the append case of InsertMenuA; flags without
    // MF_BYPOSITION would have -1 looked up as a command.
    return InsertMenuA(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrSub, text);
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    // The whole item is replaced, not merged: check marks, item data or a bitmap set earlier are
    // gone unless the new flags bring them.
    MenuItem* it = Locate(menu, position, flags & MF_BYPOSITION);
    if (!it) return FALSE;
    *it = ItemFromFlags(flags, idOrSub, text);
    return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
    auto m = FindMenu(menu);
    if (!m || !info) return FALSE;
    // Starts from the defaults, so fields the mask leaves out become an enabled text item with id
    // 0.
    MenuItem it;
    ApplyInfo(it, info);
    if (byPosition) {
        size_t at = item == static_cast<UINT>(-1) ? m->items.size() : std::min<size_t>(item, m->items.size());
        m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), it);
        return TRUE;
    }
    HMENU owner = nullptr;
    int pos = -1;
    if (!Locate(menu, item, false, &owner, &pos)) {
        m->items.push_back(it);
        return TRUE;
    }
    // The insertion goes into the menu that holds the match, not necessarily the one passed in.
    auto om = FindMenu(owner);
    om->items.insert(om->items.begin() + pos, it);
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
    MenuItem* it = Locate(menu, item, byPosition);
    if (!it || !info) return FALSE;
    // Only masked fields change; the others keep their values, unlike ModifyMenuA, which rebuilds
    // the item.
    ApplyInfo(*it, info);
    return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
    MenuItem* it = Locate(menu, item, byPosition);
    if (!it || !info) return FALSE;
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
    if (mask & MIIM_STATE) info->fState = it->state;
    if (mask & MIIM_ID) info->wID = it->id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
    if (mask & MIIM_DATA) info->dwItemData = it->data;
    if (mask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
    // cch is the buffer size on the way in and the full text length on the way out. "Open" with a
    // cch of 3 copies "Op" and a terminator and reports 4; a null buffer only asks for the length.
    if (mask & (MIIM_STRING | MIIM_TYPE)) {
        if (info->dwTypeData && info->cch > 0) {
            size_t n = std::min<size_t>(it->text.size(), info->cch - 1);
            memcpy(info->dwTypeData, it->text.data(), n);
            info->dwTypeData[n] = 0;
        }
        info->cch = static_cast<UINT>(it->text.size());
    }
    return TRUE;
}

namespace {

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroySub) {
    HMENU owner = nullptr;
    int pos = -1;
    MenuItem* it = Locate(menu, position, flags & MF_BYPOSITION, &owner, &pos);
    if (!it) return FALSE;
    // The submenu handle is read before the erase, which leaves the item pointer dangling.
    HMENU sub = it->sub;
    auto om = FindMenu(owner);
    om->items.erase(om->items.begin() + pos);
    if (destroySub && sub) DestroyMenu(sub);
    return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    // The item's submenu is destroyed with it; RemoveMenu keeps the submenu, whose handle stays
    // usable for another menu.
    return Remove(menu, position, flags, true);
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, false);
}

int GetMenuItemCount(HMENU menu) {
    auto m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    auto m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[position];
    // An item that opens a submenu reports -1, the same as a position out of range.
    return it.sub ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    auto m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    return m->items[position].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags & MF_BYPOSITION);
    if (!it) return static_cast<UINT>(-1);
    UINT state = it->state | it->type;
    if (it->sub) {
        auto sm = FindMenu(it->sub);
        // For a submenu the item count goes into the bits from 8 up: 3 items without other flags
        // give 0x300 | 0x10 = 0x310. Flags above the low byte are dropped to make room.
        state = (sm ? static_cast<UINT>(sm->items.size()) << 8 : 0) | (state & 0xFF) | MF_POPUP;
    }
    return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = Locate(menu, item, flags & MF_BYPOSITION);
    if (!it) return 0;
    // Without a buffer the full length is returned, so a caller can size one; add one for the
    // terminator.
    if (!buffer || size <= 0) return static_cast<int>(it->text.size());
    // Long text is cut to size - 1 characters, and the return value is the number copied.
    int n = std::min<int>(static_cast<int>(it->text.size()), size - 1);
    memcpy(buffer, it->text.data(), n);
    buffer[n] = 0;
    return n;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    MenuItem* it = Locate(menu, item, check & MF_BYPOSITION);
    if (!it) return static_cast<DWORD>(-1);
    // The earlier check state is returned, and -1 stands for an item that does not exist.
    DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    bool any = false;
    // Both ends are included. Ids or positions in the range that name no item are passed over, and
    // the result is FALSE only when none was found.
    for (UINT i = first; i <= last; ++i) {
        MenuItem* it = Locate(menu, i, flags & MF_BYPOSITION);
        if (!it) continue;
        any = true;
        it->type |= MFT_RADIOCHECK;
        it->state = (it->state & ~MF_CHECKED) | (i == check ? MF_CHECKED : 0);
    }
    return any ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuItem* it = Locate(menu, item, enable & MF_BYPOSITION);
    if (!it) return -1;
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    // An open menu is repainted so the new state shows at once; a closed one reads it the next
    // time it is drawn.
    if (auto m = FindMenu(menu); m && m->window) InvalidateRect(m->window, nullptr, FALSE);
    return static_cast<BOOL>(old);
}

BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, LPRECT rect) {
    auto m = FindMenu(menu);
    // The rectangles mean something only while the menu is on screen, so a closed menu gives
    // FALSE.
    if (!m || !rect || !m->window || item >= m->layout.size()) return FALSE;
    RECT r = m->layout[item];
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ClientToScreen(m->window, &tl);
    ClientToScreen(m->window, &br);
    *rect = RECT{tl.x, tl.y, br.x, br.y};
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!FindMenu(menu) || !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A second menu while one is open is refused unless the caller asks for nesting with
    // TPM_RECURSE.
    if (gTracking && !(flags & TPM_RECURSE)) return FALSE;
    Tracking tracking;
    tracking.owner = owner;
    tracking.flags = flags;
    tracking.x = x;
    tracking.y = y;
    Tracking* outer = gTracking;
    // Must come before gTracking changes, since it works on the current record. The outer loop
    // later finds its levels empty and ends.
    if (outer) CloseLevelsAfter(0);
    // The record lives on this stack frame, so gTracking has to be set back before the function
    // returns.
    gTracking = &tracking;
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    // The owner is tested again because its handlers for the two messages above may have destroyed
    // it.
    HWND window = IsWindow(owner) ? OpenLevel(menu, x, y, flags, nullptr) : nullptr;
    if (window) {
        // With the capture on the first popup, clicks elsewhere arrive here too and can dismiss
        // the menu.
        SetCapture(window);
        QTimer poll;  // lets the chooser look again while nothing else happens
        poll.start(15);
        VxRunModalLoop([&] {
            // The loop ends on a choice or dismissal, or when the levels, the first window or the
            // owner are gone.
            if (tracking.done || tracking.levels.empty() || !IsWindow(tracking.levels.front().window)) return true;
            if (!IsWindow(owner)) return true;
            std::function<bool(const VxPopupMenuRequest&, UINT&)> chooser;
            {
                std::lock_guard lock(gHookMutex);
                chooser = gChooser;
            }
            if (chooser) {
                UINT command = 0;
                VxPopupMenuRequest request{menu, window, owner, flags, x, y};
                // The chooser is asked each time the loop checks its condition. Returning true
                // closes the menu with its command, and false leaves it open for a later look.
                if (chooser(request, command)) {
                    tracking.command = command;
                    tracking.done = true;
                    return true;
                }
            }
            return false;
        });
        // Released only if the capture is still ours; another window may have taken it meanwhile.
        if (GetCapture() == window) ReleaseCapture();
    }
    // The levels are closed while gTracking still points at this record, because CloseLevelsAfter
    // works through it.
    CloseLevelsAfter(0);
    gTracking = outer;
    if (notify && IsWindow(owner)) {
        SendMessageA(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    UINT command = tracking.command;
    // With TPM_RETURNCMD the result is the command itself, 0 when nothing was chosen, and no
    // WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    // Posted and not sent, so the handler runs after the menu is closed and this call has
    // returned.
    if (command && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return window ? TRUE : FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, params ? &params->rcExclude : nullptr);
}

BOOL EndMenu() {
    if (!gTracking) return FALSE;
    gTracking->done = true;
    // The command is cleared as well, so an ended menu reports no choice.
    gTracking->command = 0;
    return TRUE;
}

// ---- the menu bar of a top-level window ----

namespace {

struct BarState {
    int open = -1;  // the item whose drop-down is open
};
// A window has an entry here only while one of its drop-downs is open; painting reads it to
// highlight that item.
std::unordered_map<HWND, BarState> gBars;

HMENU BarMenu(const WindowData& w) {
    // On a child window menuOrId holds the control id, which must not be taken for a menu handle.
    if ((w.style & WS_CHILD) && w.parent) return nullptr;
    auto menu = reinterpret_cast<HMENU>(w.menuOrId);
    return FindMenu(menu) ? menu : nullptr;
}

// Item rectangles along the bar, in window coordinates; a bar that runs out of width goes on in another row.
std::vector<RECT> BarLayout(HMENU menu, int left, int right, int top) {
    std::vector<RECT> out;
    auto m = FindMenu(menu);
    if (!m) return out;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, MenuFont());
    int h = GetSystemMetrics(SM_CYMENU);
    int x = left, y = top;
    for (auto& it : m->items) {
        RECT r{0, 0, 0, 0};
        DrawTextA(dc, it.text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        int width = r.right + 12;
        // Testing x > left keeps an item wider than the bar in a row where it comes first, instead
        // of leaving an empty row above. With a bar from 0 to 150 and items of 60, the third
        // starts the second row.
        if (x > left && x + width > right) {
            x = left;
            y += h;
        }
        out.push_back(RECT{x, y, x + width, y + h});
        x += width;
    }
    DeleteDC(dc);
    return out;
}

// Where the bar lies: the top of the window inside its own frame (as wide at the top as at the sides).
std::vector<RECT> BarLayout(const WindowData& w, HMENU menu) {
    return BarLayout(menu, w.client.left, w.client.right, w.client.left);
}
// The strip from the inner frame down to the client area; it covers the rows that VxMenuBarHeight
// reserved.
RECT BarBand(const WindowData& w) {
    return RECT{w.client.left, w.client.left, w.client.right, w.client.top};
}

void OpenBarItem(HWND hwnd, int index) {
    auto w = VxFindWindowData(hwnd);
    HMENU menu = w ? BarMenu(*w) : nullptr;
    auto m = FindMenu(menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    // A copy, because the WM_INITMENU handler may change the menu's items and move the vector.
    MenuItem item = m->items[static_cast<size_t>(index)];
    if (Disabled(item) || (item.type & MFT_SEPARATOR)) return;
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // A bar item without a submenu acts as a button: its command is posted and nothing opens.
    if (!item.sub) {
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);
        return;
    }
    std::vector<RECT> layout = BarLayout(*w, menu);
    RECT r = layout[static_cast<size_t>(index)];
    POINT origin = VxWindowOriginOnScreen(hwnd);
    // Set before the redraw so that the item is painted highlighted; TrackPopupMenu then blocks
    // until the drop-down closes, and the entry is removed.
    gBars[hwnd].open = index;
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    TrackPopupMenu(item.sub, TPM_LEFTALIGN | TPM_TOPALIGN, origin.x + r.left, origin.y + r.bottom, 0, hwnd, nullptr);
    gBars.erase(hwnd);
    // A handler that ran while the menu was open may have destroyed the window.
    if (IsWindow(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

}  // namespace

HMENU GetMenu(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    return w ? BarMenu(*w) : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    auto w = VxFindWindowData(hwnd);
    // Null is accepted and takes the bar away; an unknown menu handle or a child window is
    // refused.
    if (!w || ((w->style & WS_CHILD) && w->parent) || (menu && !FindMenu(menu))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->menuOrId = reinterpret_cast<LONG_PTR>(menu);
    // The client area gives the bar its rows, and the window hears of its new client size.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w || !BarMenu(*w)) return FALSE;
    // SWP_FRAMECHANGED has the frame worked out again, since changed items can need more or fewer
    // rows.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return TRUE;
}

int VxMenuBarHeight(const WindowData& w, int width) {
    HMENU menu = BarMenu(w);
    if (!menu) return 0;
    std::vector<RECT> layout = BarLayout(menu, 0, width, 0);
    // The bottom of the last item is the height of all rows, as the layout starts at 0: two rows
    // give twice SM_CYMENU. A menu without items still takes one row.
    return layout.empty() ? GetSystemMetrics(SM_CYMENU) : static_cast<int>(layout.back().bottom);
}

// Returns the item's index, -1 off the bar, or the item count for the free part beside the items.
int VxMenuBarHitTest(HWND hwnd, POINT windowPoint) {
    auto w = VxFindWindowData(hwnd);
    HMENU menu = w ? BarMenu(*w) : nullptr;
    if (!menu) return -1;
    std::vector<RECT> layout = BarLayout(*w, menu);
    RECT band = BarBand(*w);
    if (layout.empty()) return -1;
    if (!PtInRect(&band, windowPoint)) return -1;
    for (size_t i = 0; i < layout.size(); ++i)
        if (PtInRect(&layout[i], windowPoint)) return static_cast<int>(i);
    return static_cast<int>(layout.size());  // on the bar, beside the items
}

void VxPaintMenuBar(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    HMENU menu = w ? BarMenu(*w) : nullptr;
    auto m = FindMenu(menu);
    if (!m) return;
    HDC dc = GetWindowDC(hwnd);
    RECT band = BarBand(*w);
    FillRect(dc, &band, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> layout = BarLayout(*w, menu);
    // Looked up with find and not with [], which would add an entry for a window that has no open
    // drop-down.
    auto bar = gBars.find(hwnd);
    int open = bar == gBars.end() ? -1 : bar->second.open;
    for (size_t i = 0; i < layout.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = layout[i];
        bool highlighted = static_cast<int>(i) == open;
        if (highlighted) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(Disabled(it)  ? COLOR_GRAYTEXT
                                     : highlighted ? COLOR_HIGHLIGHTTEXT
                                                   : COLOR_MENUTEXT));
        DrawTextA(dc, it.text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
}

void VxMenuBarClick(HWND hwnd, POINT windowPoint) {
    // The hit test can answer -1 or the item count; OpenBarItem ignores both as out of range.
    OpenBarItem(hwnd, VxMenuBarHitTest(hwnd, windowPoint));
}

bool VxMenuBarKey(HWND hwnd, char letter) {
    // The key can arrive at a child control, while the bar belongs to the top-level window above
    // it.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!top) top = hwnd;
    auto w = VxFindWindowData(top);
    HMENU menu = w ? BarMenu(*w) : nullptr;
    auto m = FindMenu(menu);
    if (!m) return false;
    // MnemonicOf returns upper case, so the letter is raised to match. A letter of 0 is ruled out
    // in the loop, because 0 also means a caption without a mnemonic.
    char wanted = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
    for (size_t i = 0; i < m->items.size(); ++i)
        if (wanted && MnemonicOf(m->items[i].text) == wanted && !Disabled(m->items[i])) {
            OpenBarItem(top, static_cast<int>(i));
            return true;
        }
    return false;
}
