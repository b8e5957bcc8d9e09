// The header window.
#include "vcl/native_header.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vcl/native_controls.h"
#include "win32/wingdi.h"

namespace {

using vcl_native::ControlStates;

// One column of the header. A new item starts with these defaults and CopyIn overwrites just the
// fields named in the caller's mask, so an insert that sends only a text gives a left-aligned
// column 50 wide without an image.
struct HeaderItem {
    std::string text;
    int fmt = HDF_LEFT | HDF_STRING;
    int width = 50;
    LPARAM lParam = 0;
    int image = -1;
};

// The state of one header window, looked up by its handle in HeaderProc. Messages name items by
// their index in items, while drawing and hit testing walk them through order.
struct HeaderState {
    std::vector<HeaderItem> items;
    // Holds each item index exactly once. Insert and delete renumber it to keep that true, because
    // the loops over it use its values as subscripts into items without a check.
    std::vector<int> order;  // display order: item indexes left to right
    HFONT font = nullptr;
    int tracking = -1;  // the item whose divider is dragged
    // The pointer's x and the item's width at the start of the drag. Each move works from these
    // two and not from the last width, so clamped steps do not add up.
    int trackStart = 0, trackWidth = 0;
    int pressed = -1;  // the item held down for a click
};

// Reach in pixels on both sides of an edge: a divider at 50 is grabbed from x 46 to 54, both
// included.
constexpr int kDividerZone = 4;

// Adds up widths in display order until it meets the item. With widths 50, 80 and 30 and the order
// 2, 0, 1, item 1 runs from 30 + 50 = 80 to 160. An index that is not in order gives an empty
// rectangle.
RECT ItemRect(HWND hwnd, const HeaderState& st, int item) {
    RECT client;
    GetClientRect(hwnd, &client);
    int x = 0;
    for (int i : st.order) {
        int w = st.items[i].width;
        if (i == item) return RECT{x, 0, x + w, client.bottom};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

// The scan runs on after a hit, so a column dragged shut can be pulled open again: with two edges
// both at 50, x 50 gives the later item. Returns -1 when no edge is near.
int DividerAt(HWND hwnd, const HeaderState& st, int x) {
    int edge = 0, found = -1;
    for (int i : st.order) {
        edge += st.items[i].width;
        if (x >= edge - kDividerZone && x <= edge + kDividerZone) found = i;  // the rightmost wins at width 0
    }
    (void)hwnd;
    return found;
}

// The right edge is exclusive, so two neighbours never claim the same x and an item of width 0
// cannot be hit.
int ItemAt(HWND hwnd, const HeaderState& st, int x) {
    for (int i = 0; i < static_cast<int>(st.items.size()); ++i) {
        RECT r = ItemRect(hwnd, st, i);
        if (x >= r.left && x < r.right) return i;
    }
    return -1;
}

// Waits for the parent's answer, which the drag code reads as a refusal when it is not 0. The
// parent gets a pointer to the caller's own HDITEMA, so its edits are seen here. Without a parent
// the answer is 0, which counts as consent.
LRESULT Notify(HWND hwnd, UINT code, int item, HDITEMA* pitem = nullptr) {
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    NMHEADERA nm{};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(hwnd, GWLP_ID));
    nm.hdr.code = code;
    nm.iItem = item;
    nm.pitem = pitem;
    return SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void Paint(HWND hwnd, HDC dc, HeaderState& st) {
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int x = 0;
    for (int i : st.order) {
        const HeaderItem& item = st.items[i];
        RECT r{x, 0, x + item.width, client.bottom};
        x = r.right;
        // A column of width 0 draws nothing; x has already moved on, so the next column starts in
        // the right place.
        if (r.right <= r.left) continue;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, i == st.pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (i == st.pressed ? BF_FLAT : 0));
        // The text keeps 6 pixels free on each side and moves one pixel right and down while the
        // item is held, so it sinks with the edge.
        RECT text{r.left + 6 + (i == st.pressed ? 1 : 0), r.top + (i == st.pressed ? 1 : 0), r.right - 6, r.bottom};
        UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER  ? DT_CENTER
                     : (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                                                                 : DT_LEFT;
        DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // The strip to the right of the last item is drawn as a blank button, so the header reads as
    // one bar across the window.
    if (x < client.right) {
        RECT rest{x, 0, client.right, client.bottom};
        FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

// Fills only the fields the mask asks for and leaves the others as the caller had them. The index
// must already be checked.
void CopyOut(const HeaderState& st, int i, HDITEMA* out) {
    const HeaderItem& item = st.items[i];
    if (out->mask & HDI_WIDTH) out->cxy = item.width;
    if (out->mask & HDI_FORMAT) out->fmt = item.fmt;
    if (out->mask & HDI_LPARAM) out->lParam = item.lParam;
    if (out->mask & HDI_IMAGE) out->iImage = item.image;
    // The display position is found by searching: with the order 2, 0, 1, item 1 is at position 2.
    if (out->mask & HDI_ORDER)
        out->iOrder = static_cast<int>(std::find(st.order.begin(), st.order.end(), i) - st.order.begin());
    if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0) {
        // One place is kept for the closing zero: a buffer of 5 takes "Colu" from "Column" and
        // then the 0.
        size_t n = std::min(item.text.size(), static_cast<size_t>(out->cchTextMax - 1));
        memcpy(out->pszText, item.text.data(), n);
        out->pszText[n] = 0;
    }
}

// Serves both insert and set: fields outside the mask keep their value, a negative width becomes
// 0, and a null text pointer leaves the old text.
void CopyIn(HeaderItem& item, const HDITEMA* in) {
    if (in->mask & HDI_WIDTH) item.width = std::max(in->cxy, 0);
    if (in->mask & HDI_FORMAT) item.fmt = in->fmt;
    if (in->mask & HDI_LPARAM) item.lParam = in->lParam;
    if (in->mask & HDI_IMAGE) item.image = in->iImage;
    if ((in->mask & HDI_TEXT) && in->pszText) item.text = in->pszText;
}

// The mouse: a drag on a divider sizes its item, a press and release on an item clicks it.
std::optional<LRESULT> OnMouse(HWND hwnd, HeaderState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                // This message carries a hit-test code in lParam and no position, so the pointer
                // is fetched and converted to client coordinates.
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd, &p);
                if (st.tracking >= 0 || DividerAt(hwnd, st, p.x) >= 0) {
                    SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int x = GET_X_LPARAM(lParam);
            int divider = DividerAt(hwnd, st, x);
            // The divider is tested before the item because its zone lies over the items on both
            // sides of the edge.
            if (divider >= 0) {
                if (msg == WM_LBUTTONDBLCLK) {
                    Notify(hwnd, HDN_DIVIDERDBLCLICKA, divider);
                    return 0;
                }
                HDITEMA item{};
                item.mask = HDI_WIDTH;
                item.cxy = st.items[divider].width;
                if (Notify(hwnd, HDN_BEGINTRACKA, divider, &item)) return 0;  // the parent refused
                // The drag starts only after the parent has agreed, so a refusal leaves neither
                // tracking nor capture behind.
                st.tracking = divider;
                st.trackStart = x;
                st.trackWidth = st.items[divider].width;
                SetCapture(hwnd);
                return 0;
            }
            // The second press of a double click lands here too when it is not on a divider, so it
            // counts as a normal press. The capture brings the release here even when the pointer
            // has left the window.
            st.pressed = ItemAt(hwnd, st, x);
            if (st.pressed >= 0) {
                SetCapture(hwnd);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (st.tracking >= 0) {
                HDITEMA item{};
                item.mask = HDI_WIDTH;
                // A drag begun at x 48 on a width of 50 gives 50 + 70 - 48 = 72 at x 70; far to
                // the left the result stops at 0.
                item.cxy = std::max(st.trackWidth + GET_X_LPARAM(lParam) - st.trackStart, 0);
                if (item.cxy != st.items[st.tracking].width && !Notify(hwnd, HDN_TRACKA, st.tracking, &item) &&
                    !Notify(hwnd, HDN_ITEMCHANGINGA, st.tracking, &item)) {
                    // Taken from item after both notifications, so a width the parent wrote into
                    // it is the one that is stored.
                    st.items[st.tracking].width = item.cxy;
                    InvalidateRect(hwnd, nullptr, TRUE);
                    Notify(hwnd, HDN_ITEMCHANGEDA, st.tracking, &item);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (st.tracking >= 0) {
                int i = st.tracking;
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
                // window; the index is kept in i for the notification.
                st.tracking = -1;
                ReleaseCapture();
                HDITEMA item{};
                item.mask = HDI_WIDTH;
                item.cxy = st.items[i].width;
                Notify(hwnd, HDN_ENDTRACKA, i, &item);
            } else if (st.pressed >= 0) {
                int i = st.pressed;
                st.pressed = -1;
                ReleaseCapture();
                InvalidateRect(hwnd, nullptr, TRUE);
                // A release over another item, or outside them all, cancels the click.
                if (ItemAt(hwnd, st, GET_X_LPARAM(lParam)) == i) Notify(hwnd, HDN_ITEMCLICKA, i);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // When the capture goes elsewhere, the drag or press ends without a notification; a
            // dragged column keeps the width it had reached.
            st.tracking = -1;
            if (st.pressed >= 0) {
                st.pressed = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        default:
            return std::nullopt;
    }
}

// The shared handlers go first and end the call when they take a message. The HDM_ messages come
// next, then the mouse, and DefWindowProcA gets the rest.
LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& st = ControlStates<HeaderState>()[hwnd];
    LRESULT common = 0;
    if (vcl_native::HandleCommonMessage<HeaderState>(
            hwnd, msg, wParam, lParam, [&](HDC dc) { Paint(hwnd, dc, st); }, common) ||
        vcl_native::HandleFontMessage(hwnd, msg, wParam, lParam, st, common))
        return common;
    int count = static_cast<int>(st.items.size());
    switch (msg) {
        case HDM_GETITEMCOUNT:
            return count;
        case HDM_INSERTITEMA: {
            auto* in = reinterpret_cast<const HDITEMA*>(lParam);
            if (!in) return -1;
            // An index past the end appends, and a negative one inserts at the front.
            int at = std::clamp(static_cast<int>(wParam), 0, count);
            HeaderItem item;
            CopyIn(item, in);
            st.items.insert(st.items.begin() + at, item);
            // Indexes from the insertion point on move up before the new one goes in, or it would
            // appear twice. Inserting at 1 turns the order 1, 0 into 2, 0 and then, without
            // HDI_ORDER, into 2, 1, 0.
            for (int& o : st.order)
                if (o >= at) ++o;
            int pos = (in->mask & HDI_ORDER) ? std::clamp(in->iOrder, 0, count) : at;
            st.order.insert(st.order.begin() + pos, at);
            InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case HDM_DELETEITEM: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= count) return FALSE;
            st.items.erase(st.items.begin() + i);
            // The removed index must leave before the others are lowered; the other way round, i +
            // 1 would become i and be erased with it.
            std::erase(st.order, i);
            for (int& o : st.order)
                if (o > i) --o;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case HDM_GETITEMA: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam) return FALSE;
            CopyOut(st, i, reinterpret_cast<HDITEMA*>(lParam));
            return TRUE;
        }
        case HDM_SETITEMA: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam) return FALSE;
            CopyIn(st.items[i], reinterpret_cast<const HDITEMA*>(lParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case HDM_GETITEMRECT: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, st, i);
            return TRUE;
        }
        case HDM_HITTEST: {
            auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
            if (!info) return -1;
            // Answers by x alone and gives a divider precedence, as a mouse press does, so both
            // name the same item.
            int divider = DividerAt(hwnd, st, info->pt.x);
            info->iItem = divider >= 0 ? divider : ItemAt(hwnd, st, info->pt.x);
            info->flags = divider >= 0 ? HHT_ONDIVIDER : info->iItem >= 0 ? HHT_ONHEADER : HHT_NOWHERE;
            return info->iItem;
        }
        default:
            break;
    }
    if (std::optional<LRESULT> result = OnMouse(hwnd, st, msg, wParam, lParam)) return *result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void VclRegisterHeaderClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, and CS_HREDRAW repaints the strip
        // after the last item when the width changes.
        wc.style = CS_DBLCLKS | CS_HREDRAW;
        wc.lpfnWndProc = HeaderProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = WC_HEADERA;
        RegisterClassExA(&wc);
    });
}
