// The "EDIT" window: single-line and multi-line text entry in GBK, with the selection and caret, a byte
// limit, a password character, read-only mode and a formatting rectangle, answering the EM_ messages and
// notifying EN_CHANGE. Typed text arrives as WM_CHAR bytes (a GBK character as two, lead byte first).
#include <algorithm>
#include <cstring>
#include <vector>
#include <unordered_map>

#include "vcl/native_controls.h"
#include "win32/wingdi.h"

namespace vcl_native {
namespace {

struct EditState {
    std::string text;
    size_t anchor = 0;  // selection start (fixed end)
    size_t caret = 0;   // selection end (moving end)
    size_t limit = 0x7FFFFFFE;
    char password = 0;
    bool readOnly = false;
    bool focus = false;
    bool modified = false;
    bool tracking = false;
    bool haveRect = false;
    RECT format{};
    int scrollX = 0;
    int firstLine = 0;
    bool wantsBar = false;   // a multi-line edit created with WS_VSCROLL
    unsigned char lead = 0;  // the first byte of a GBK character typed in two messages
    HFONT font = nullptr;
};

LONG Style(HWND hwnd) {
    return GetWindowLongA(hwnd, GWL_STYLE);
}
bool Multiline(HWND hwnd) {
    return (Style(hwnd) & ES_MULTILINE) != 0;
}

RECT FormatRect(HWND hwnd, const EditState& st) {
    if (st.haveRect) return st.format;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -1, -1);
    return rc;
}

size_t SelMin(const EditState& st) {
    return std::min(st.anchor, st.caret);
}
size_t SelMax(const EditState& st) {
    return std::max(st.anchor, st.caret);
}

std::string Shown(const EditState& st, const std::string& s) {
    if (!st.password) return s;
    return std::string(s.size(), st.password);
}

// Lines of a multi-line edit: byte ranges split at CR LF (or a lone LF).
std::vector<std::pair<size_t, size_t>> Lines(const std::string& s) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            size_t end = (i > start && s[i - 1] == '\r') ? i - 1 : i;
            lines.emplace_back(start, end);
            start = i + 1;
        }
    }
    lines.emplace_back(start, s.size());
    return lines;
}

int LineHeight(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return std::max<int>(tm.tmHeight, 1);
}

int TextWidth(HDC dc, const std::string& s, size_t from, size_t to) {
    if (to <= from) return 0;
    SIZE sz{};
    GetTextExtentPoint32A(dc, s.data() + from, static_cast<int>(to - from), &sz);
    return sz.cx;
}

HDC MeasureDc(HWND hwnd, EditState& st, HGDIOBJ& oldFont) {
    HDC dc = GetDC(hwnd);
    oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    return dc;
}

void ReleaseMeasureDc(HWND hwnd, HDC dc, HGDIOBJ oldFont) {
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
}

// The lines a multi-line edit shows at once.
int PageLines(HWND hwnd, EditState& st) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    int h = LineHeight(dc);
    ReleaseMeasureDc(hwnd, dc, oldFont);
    RECT fr = FormatRect(hwnd, st);
    return std::max<int>((fr.bottom - fr.top) / h, 1);
}

// The window's bar follows the lines: a page of what fits, shown while the text is longer.
void UpdateBar(HWND hwnd, EditState& st) {
    if (!st.wantsBar) return;
    int count = static_cast<int>(Lines(st.text).size());
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(count - 1, 0),
                  static_cast<UINT>(PageLines(hwnd, st)),
                  st.firstLine,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// The first line shown, kept so that the last page stays full.
void SetFirstLine(HWND hwnd, EditState& st, int line) {
    int count = static_cast<int>(Lines(st.text).size());
    line = std::clamp(line, 0, std::max(count - PageLines(hwnd, st), 0));
    if (line != st.firstLine) {
        st.firstLine = line;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    UpdateBar(hwnd, st);
}

// Keeps the caret inside the visible part of the edit.
void ScrollToCaret(HWND hwnd, EditState& st) {
    if (Multiline(hwnd)) {
        auto lines = Lines(st.text);
        int line = 0;
        while (line + 1 < static_cast<int>(lines.size()) && st.caret > lines[static_cast<size_t>(line)].second) ++line;
        int page = PageLines(hwnd, st);
        int first = st.firstLine;
        if (line < first) first = line;
        if (line >= first + page) first = line - page + 1;
        SetFirstLine(hwnd, st, first);
        return;
    }
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    std::string shown = Shown(st, st.text);
    int x = TextWidth(dc, shown, 0, st.caret);
    ReleaseMeasureDc(hwnd, dc, oldFont);
    RECT fr = FormatRect(hwnd, st);
    int width = std::max<int>(fr.right - fr.left - 1, 1);
    if (x - st.scrollX > width) st.scrollX = x - width;
    if (x < st.scrollX) st.scrollX = x;
}

void Changed(HWND hwnd, EditState& st) {
    st.modified = true;
    ScrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection; the byte limit refuses what does not fit, as the native edit does.
bool ReplaceSelection(HWND hwnd, EditState& st, const std::string& with, bool checkLimit) {
    size_t a = SelMin(st), b = SelMax(st);
    if (checkLimit && st.text.size() - (b - a) + with.size() > st.limit) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    st.text.replace(a, b - a, with);
    st.anchor = st.caret = a + with.size();
    return true;
}

size_t PositionFromPoint(HWND hwnd, EditState& st, int x, int y) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    RECT fr = FormatRect(hwnd, st);
    std::string shown = Shown(st, st.text);
    size_t from = 0, to = shown.size();
    int left = fr.left - st.scrollX;
    if (Multiline(hwnd)) {
        auto lines = Lines(shown);
        int line = st.firstLine + (y - fr.top) / LineHeight(dc);
        line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
        from = lines[static_cast<size_t>(line)].first;
        to = lines[static_cast<size_t>(line)].second;
        left = fr.left;
    }
    size_t best = from;
    for (size_t i = from; i < to; i += static_cast<size_t>(CharBytes(shown, i))) {
        size_t next = i + static_cast<size_t>(CharBytes(shown, i));
        int mid = left + (TextWidth(dc, shown, from, i) + TextWidth(dc, shown, from, next)) / 2;
        if (x < mid) break;
        best = next;
    }
    ReleaseMeasureDc(hwnd, dc, oldFont);
    return best;
}

void Paint(HWND hwnd, HDC dc, EditState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    UINT colorMsg = (st.readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    HBRUSH brush = ParentBrush(hwnd, dc, colorMsg);
    LOGBRUSH lb{};
    bool hollow = GetObjectA(brush, sizeof lb, &lb) && lb.lbStyle == BS_NULL;
    if (!hollow) FillRect(dc, &rc, brush);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF textColor = GetTextColor(dc);
    int savedMode = SetBkMode(dc, TRANSPARENT);
    RECT fr = FormatRect(hwnd, st);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    std::string shown = Shown(st, st.text);
    int lh = LineHeight(dc);
    size_t s0 = SelMin(st), s1 = SelMax(st);
    auto drawRun = [&](int x, int y, size_t from, size_t to) {
        // The selection shows in the highlight colours while the edit has the focus.
        size_t a = std::clamp(s0, from, to), b = std::clamp(s1, from, to);
        int xa = x + TextWidth(dc, shown, from, a), xb = x + TextWidth(dc, shown, from, b);
        TextOutA(dc, x, y, shown.data() + from, static_cast<int>(a - from));
        if (st.focus && b > a) {
            RECT sel{xa, y, xb, y + lh};
            FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOutA(dc, xa, y, shown.data() + a, static_cast<int>(b - a));
            SetTextColor(dc, textColor);
        } else {
            TextOutA(dc, xa, y, shown.data() + a, static_cast<int>(b - a));
        }
        TextOutA(dc, xb, y, shown.data() + b, static_cast<int>(to - b));
        if (st.focus && st.caret >= from && st.caret <= to) {
            int cx = x + TextWidth(dc, shown, from, st.caret);
            RECT caret{cx, y, cx + 1, y + lh};
            FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    };
    if (Multiline(hwnd)) {
        auto lines = Lines(shown);
        int y = fr.top;
        for (size_t i = static_cast<size_t>(std::max(st.firstLine, 0)); i < lines.size() && y < fr.bottom; ++i) {
            drawRun(fr.left, y, lines[i].first, lines[i].second);
            y += lh;
        }
    } else {
        LONG style = Style(hwnd);
        int x = fr.left - st.scrollX;
        int w = TextWidth(dc, shown, 0, shown.size());
        if ((style & ES_RIGHT) && w < fr.right - fr.left) x = fr.right - w - 1;
        if ((style & ES_CENTER) && !(style & ES_RIGHT) && w < fr.right - fr.left)
            x = fr.left + (fr.right - fr.left - w) / 2;
        int y = fr.top + std::max(0, (fr.bottom - fr.top - lh) / 2);
        if (st.haveRect) y = fr.top;
        drawRun(x, y, 0, shown.size());
    }
    RestoreDC(dc, saved);
    SetBkMode(dc, savedMode);
    if (oldFont) SelectObject(dc, oldFont);
}

void MoveCaret(HWND hwnd, EditState& st, size_t to, bool extend) {
    st.caret = std::min(to, st.text.size());
    if (!extend) st.anchor = st.caret;
    ScrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& st = ControlStates<EditState>()[hwnd];
    LRESULT common = 0;
    if (HandleCommonMessage<EditState>(
            hwnd, msg, wParam, lParam, [&](HDC dc) { Paint(hwnd, dc, st); }, common))
        return common;
    switch (msg) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st.text = cs->lpszName;
            st.readOnly = (cs && (cs->style & ES_READONLY));
            if (cs && (cs->style & ES_PASSWORD)) st.password = '*';
            st.wantsBar = cs && (cs->style & ES_MULTILINE) && (cs->style & WS_VSCROLL);
            UpdateBar(hwnd, st);
            return 0;
        }
        case WM_SIZE:
            if (Multiline(hwnd)) SetFirstLine(hwnd, st, st.firstLine);
            return 0;
        case WM_VSCROLL: {
            if (!Multiline(hwnd) || lParam) return 0;
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_VERT, &si);
            int page = PageLines(hwnd, st), first = st.firstLine;
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    --first;
                    break;
                case SB_LINEDOWN:
                    ++first;
                    break;
                case SB_PAGEUP:
                    first -= page;
                    break;
                case SB_PAGEDOWN:
                    first += page;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    first = si.nTrackPos;
                    break;
                case SB_TOP:
                    first = 0;
                    break;
                case SB_BOTTOM:
                    first = 1 << 30;
                    break;
                default:
                    return 0;
            }
            SetFirstLine(hwnd, st, first);
            return 0;
        }
        case WM_SETFONT:
            st.font = reinterpret_cast<HFONT>(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st.font);
        case WM_SETTEXT:
            st.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            st.anchor = st.caret = 0;
            st.scrollX = 0;
            st.lead = 0;
            Changed(hwnd, st);
            st.modified = false;
            return TRUE;
        case WM_GETTEXT: {
            if (!wParam || !lParam) return 0;
            size_t n = std::min(st.text.size(), static_cast<size_t>(wParam) - 1);
            memcpy(reinterpret_cast<char*>(lParam), st.text.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(st.text.size());
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (Multiline(hwnd) && (Style(hwnd) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS:
            st.focus = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            st.focus = false;
            st.lead = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
                return TRUE;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_LBUTTONDOWN:
            if (GetFocus() != hwnd) SetFocus(hwnd);
            MoveCaret(hwnd, st, PositionFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                      (wParam & MK_SHIFT) != 0);
            st.tracking = true;
            SetCapture(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (st.tracking)
                MoveCaret(hwnd, st, PositionFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
            return 0;
        case WM_LBUTTONUP:
            if (st.tracking) {
                st.tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            st.anchor = 0;
            st.caret = st.text.size();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KEYDOWN: {
            bool shift = GetKeyState(VK_SHIFT) < 0;
            switch (wParam) {
                case VK_LEFT:
                    if (st.caret > 0)
                        MoveCaret(hwnd, st, PrevChar(st.text, st.caret), shift);
                    else if (!shift)
                        MoveCaret(hwnd, st, 0, false);
                    return 0;
                case VK_RIGHT:
                    if (st.caret < st.text.size())
                        MoveCaret(hwnd, st, st.caret + static_cast<size_t>(CharBytes(st.text, st.caret)), shift);
                    else if (!shift)
                        MoveCaret(hwnd, st, st.caret, false);
                    return 0;
                case VK_HOME:
                    MoveCaret(hwnd, st, 0, shift);
                    return 0;
                case VK_END:
                    MoveCaret(hwnd, st, st.text.size(), shift);
                    return 0;
                case VK_DELETE:
                    if (st.readOnly) return 0;
                    if (st.anchor == st.caret) {
                        if (st.caret >= st.text.size()) return 0;
                        st.caret += static_cast<size_t>(CharBytes(st.text, st.caret));
                    }
                    ReplaceSelection(hwnd, st, "", false);
                    Changed(hwnd, st);
                    return 0;
                default:
                    return 0;
            }
        }
        case WM_CHAR: {
            unsigned char c = static_cast<unsigned char>(wParam);
            if (st.readOnly) return 0;
            if (st.lead) {
                std::string ch{static_cast<char>(st.lead), static_cast<char>(c)};
                st.lead = 0;
                if (ReplaceSelection(hwnd, st, ch, true)) Changed(hwnd, st);
                return 0;
            }
            if (c >= 0x81 && c <= 0xFE) {
                st.lead = c;
                return 0;
            }
            if (c == 8) {
                if (st.anchor == st.caret) {
                    if (st.caret == 0) return 0;
                    st.caret = PrevChar(st.text, st.caret);
                }
                ReplaceSelection(hwnd, st, "", false);
                Changed(hwnd, st);
                return 0;
            }
            if (c == '\r' && Multiline(hwnd)) {
                if (ReplaceSelection(hwnd, st, "\r\n", true)) Changed(hwnd, st);
                return 0;
            }
            if (c < 0x20 || c == 0x7F) return 0;
            LONG style = Style(hwnd);
            if ((style & ES_NUMBER) && (c < '0' || c > '9')) return 0;
            if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
            if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            if (ReplaceSelection(hwnd, st, std::string(1, static_cast<char>(c)), true)) Changed(hwnd, st);
            return 0;
        }
        case EM_GETSEL: {
            DWORD a = static_cast<DWORD>(SelMin(st)), b = static_cast<DWORD>(SelMax(st));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
            return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
        }
        case EM_SETSEL: {
            auto start = static_cast<intptr_t>(static_cast<int>(wParam));
            auto end = static_cast<intptr_t>(static_cast<int>(lParam));
            if (start < 0) {
                st.anchor = st.caret;  // -1 removes the selection
            } else {
                size_t n = st.text.size();
                size_t s = std::min(static_cast<size_t>(start), n);
                size_t e = end < 0 ? n : std::min(static_cast<size_t>(end), n);
                st.anchor = s;
                st.caret = e;
            }
            ScrollToCaret(hwnd, st);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case EM_REPLACESEL: {
            std::string with = lParam ? reinterpret_cast<const char*>(lParam) : "";
            ReplaceSelection(hwnd, st, with, false);
            Changed(hwnd, st);
            return 0;
        }
        case EM_LIMITTEXT:
            st.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(st.limit);
        case EM_SETPASSWORDCHAR:
            st.password = static_cast<char>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(st.password);
        case EM_SETREADONLY: {
            st.readOnly = wParam != 0;
            LONG style = Style(hwnd);
            SetWindowLongA(hwnd, GWL_STYLE, st.readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_SETRECT:
        case EM_SETRECTNP:
            if (lParam) {
                st.format = *reinterpret_cast<const RECT*>(lParam);
                st.haveRect = true;
            } else {
                st.haveRect = false;
            }
            if (msg == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETRECT:
            if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, st);
            return 0;
        case EM_GETMODIFY:
            return st.modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            st.modified = wParam != 0;
            return 0;
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(Lines(st.text).size());
        case EM_LINEINDEX: {
            auto lines = Lines(st.text);
            int line = static_cast<int>(wParam);
            if (line < 0) {
                for (size_t i = 0; i < lines.size(); ++i)
                    if (st.caret >= lines[i].first && st.caret <= lines[i].second)
                        return static_cast<LRESULT>(lines[i].first);
                return 0;
            }
            return line < static_cast<int>(lines.size()) ? static_cast<LRESULT>(lines[static_cast<size_t>(line)].first)
                                                         : -1;
        }
        case EM_LINELENGTH: {
            for (auto& l : Lines(st.text))
                if (static_cast<size_t>(wParam) >= l.first && static_cast<size_t>(wParam) <= l.second)
                    return static_cast<LRESULT>(l.second - l.first);
            return 0;
        }
        case EM_LINEFROMCHAR: {
            size_t pos = static_cast<int>(wParam) < 0 ? st.caret : static_cast<size_t>(wParam);
            auto lines = Lines(st.text);
            for (size_t i = 0; i < lines.size(); ++i)
                if (pos <= lines[i].second) return static_cast<LRESULT>(i);
            return static_cast<LRESULT>(lines.size() - 1);
        }
        case EM_GETLINE: {
            auto lines = Lines(st.text);
            if (wParam >= lines.size() || !lParam) return 0;
            auto* buf = reinterpret_cast<char*>(lParam);
            WORD cap;
            memcpy(&cap, buf, sizeof cap);
            size_t n = std::min<size_t>(cap, lines[wParam].second - lines[wParam].first);
            memcpy(buf, st.text.data() + lines[wParam].first, n);
            return static_cast<LRESULT>(n);
        }
        case EM_GETFIRSTVISIBLELINE:
            return st.firstLine;
        case EM_LINESCROLL:
            SetFirstLine(hwnd, st, st.firstLine + static_cast<int>(lParam));
            return TRUE;
        case EM_SCROLLCARET:
            ScrollToCaret(hwnd, st);
            return TRUE;
        case EM_CANUNDO:
            return FALSE;
        case EM_UNDO:
            return FALSE;
        case EM_EMPTYUNDOBUFFER:
            return 0;
        case EM_SETMARGINS:
            return 0;
        case WM_MOUSEWHEEL:
            if (Multiline(hwnd)) {
                SetFirstLine(hwnd, st, st.firstLine - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
                return 0;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vcl_native
