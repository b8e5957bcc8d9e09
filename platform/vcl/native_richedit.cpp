// The "RichEdit20A" window: the edit window with character positions (a GBK character and a line break count
// one each), text ranges, paragraph alignment and right indent, word wrap at the window's width, a background
// colour, and web links that underline themselves and report mouse messages to the parent as EN_LINK through
// WM_NOTIFY.
#include <algorithm>
#include <cstring>

#include "vcl/native_controls.h"
#include "win32/richedit.h"
#include "win32/wingdi.h"

namespace vcl_native {
namespace {

// State kept per window for what the plain edit lacks. The zero default of eventMask means link
// notification stays off until the parent sends EM_SETEVENTMASK with ENM_LINK.
struct RichState {
    DWORD eventMask = 0;
    POINT lastMouse{-1, -1};
};

// Character position of byte b.
LONG CpOfByte(const std::string& s, size_t b) {
    // Walks from the start, since a two-byte character can't be recognised from the middle. In
    // "a\r\nb" byte 3 gives 2: one for the letter, one for the break. A byte inside a character or
    // break counts that whole unit, so byte 2 also gives 2.
    LONG cp = 0;
    size_t i = 0;
    b = std::min(b, s.size());
    while (i < b) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            i += 2;
        else
            i += static_cast<size_t>(CharBytes(s, i));
        ++cp;
    }
    return cp;
}

// Byte offset of character position cp; a negative position or one past the end is the end.
size_t ByteOfCp(const std::string& s, LONG cp) {
    // Inverse of CpOfByte, and the result falls on a character boundary: in "a\r\nb" position 2
    // gives byte 3. Treating a negative position as the end is what lets a cpMax of -1 mean "to
    // the end of the text".
    if (cp < 0) return s.size();
    size_t i = 0;
    for (LONG n = 0; n < cp && i < s.size(); ++n) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            i += 2;
        else
            i += static_cast<size_t>(CharBytes(s, i));
    }
    return i;
}

// Calls EditProc directly because the edit answers in byte offsets. Sending EM_GETSEL to the
// window would come back through RichEditProc, which calls this function for that message.
CHARRANGE Selection(HWND hwnd) {
    DWORD a = 0, b = 0;
    EditProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    std::string text = EditText(hwnd);
    return CHARRANGE{CpOfByte(text, a), CpOfByte(text, b)};
}

void SetSelection(HWND hwnd, LONG cpMin, LONG cpMax) {
    // A negative start goes on to the edit as -1 and cpMax is ignored. ByteOfCp would otherwise
    // turn it into the end of the text and move the selection there.
    if (cpMin < 0) {
        EditProc(hwnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    std::string text = EditText(hwnd);
    size_t a = ByteOfCp(text, cpMin), b = ByteOfCp(text, cpMax);
    EditProc(hwnd, EM_SETSEL, static_cast<WPARAM>(a), static_cast<LPARAM>(b));
}

bool IsLinkMouseMessage(UINT msg) {
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_SETCURSOR:
            return true;
        default:
            return false;
    }
}

// A mouse message over a link goes to the parent first; a non-zero answer means the parent took it.
bool NotifyLink(HWND hwnd, RichState& rs, UINT msg, WPARAM wParam, LPARAM lParam, bool& overLink) {
    // Reports two things: the return value says the parent took the message, while overLink says
    // the pointer is on a link even if the parent declined or there is none. The caller needs the
    // second to choose the cursor.
    overLink = false;
    if (!(rs.eventMask & ENM_LINK) || !EditGetAutoUrl(hwnd)) return false;
    POINT p{};
    // WM_SETCURSOR carries a hit-test code in lParam, not a position, so the point is read from
    // the cursor and converted to client coordinates.
    if (msg == WM_SETCURSOR) {
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
    } else {
        p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    }
    size_t from = 0, to = 0;
    if (!EditLinkAt(hwnd, p.x, p.y, from, to)) return false;
    overLink = true;
    HWND parent = GetParent(hwnd);
    if (!parent) return false;
    std::string text = EditText(hwnd);
    ENLINK link{};
    link.nmhdr.hwndFrom = hwnd;
    link.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(hwnd, GWLP_ID));
    link.nmhdr.code = EN_LINK;
    link.msg = msg;
    link.wParam = wParam;
    link.lParam = lParam;
    // EditLinkAt yields byte offsets, but the parent expects character positions, the same units
    // EM_GETTEXTRANGE takes.
    link.chrg = CHARRANGE{CpOfByte(text, from), CpOfByte(text, to)};
    return SendMessageA(parent, WM_NOTIFY, link.nmhdr.idFrom, reinterpret_cast<LPARAM>(&link)) != 0;
}

// A value other than centre or right falls back to left.
int AlignmentOfPfa(WORD pfa) {
    return pfa == PFA_CENTER ? ES_CENTER : pfa == PFA_RIGHT ? ES_RIGHT : ES_LEFT;
}
WORD PfaOfAlignment(int align) {
    return align == ES_CENTER ? PFA_CENTER : align == ES_RIGHT ? PFA_RIGHT : PFA_LEFT;
}

// Paragraph indents come in twips; the screen has 96 pixels to the inch, 1440 twips.
constexpr LONG kTwipsPerPixel = 15;
// Negative indents become 0 and the division drops the remainder: 300 and 310 twips both give 20
// pixels.
int PixelsOfTwips(LONG twips) {
    return static_cast<int>(std::clamp<LONG>(twips, 0, 1 << 24) / kTwipsPerPixel);
}

}  // namespace

// The edit underneath works in byte offsets while callers of this window use character positions,
// so the cases here convert on the way in and out. A message with no case of its own reaches
// EditProc unchanged.
LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& rs = ControlStates<RichState>()[hwnd];
    // rs refers to the erased entry from here on. WM_NCDESTROY runs on to the default case, which
    // doesn't touch rs; code added on that path must not either.
    if (msg == WM_NCDESTROY) ControlStates<RichState>().erase(hwnd);
    if (IsLinkMouseMessage(msg)) {
        bool overLink = false;
        // For WM_SETCURSOR, TRUE tells the system the cursor is settled; the other mouse messages
        // return 0. Either way the edit doesn't see a message the parent took.
        if (NotifyLink(hwnd, rs, msg, wParam, lParam, overLink)) return msg == WM_SETCURSOR ? TRUE : 0;
        if (overLink && msg == WM_SETCURSOR) {
            SetCursor(LoadCursorA(nullptr, IDC_HAND));
            return TRUE;
        }
        return EditProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_CREATE: {
            LRESULT r = EditProc(hwnd, msg, wParam, lParam);
            // A rich edit wraps at its width unless it scrolls sideways.
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            EditSetWrap(hwnd, cs && (cs->style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? 0 : 1);
            return r;
        }
        case EM_EXGETSEL:
            if (lParam) *reinterpret_cast<CHARRANGE*>(lParam) = Selection(hwnd);
            return 0;
        case EM_EXSETSEL: {
            if (!lParam) return 0;
            auto r = *reinterpret_cast<const CHARRANGE*>(lParam);
            SetSelection(hwnd, r.cpMin, r.cpMax);
            // The end is read back instead of echoing the request, because cpMax may have been -1
            // or past the end.
            return Selection(hwnd).cpMax;
        }
        case EM_GETSEL: {
            CHARRANGE r = Selection(hwnd);
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(r.cpMin);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(r.cpMax);
            // The return value has only 16 bits for each end, so larger positions stop at 65535;
            // without the limit 70000 would wrap to 4464. The pointers receive the full values.
            return MAKELRESULT(std::min<LONG>(r.cpMin, 0xFFFF), std::min<LONG>(r.cpMax, 0xFFFF));
        }
        case EM_SETSEL:
            // The cast through int keeps a 32-bit -1 negative when WPARAM is 64 bits wide, so
            // SetSelection recognises it.
            SetSelection(hwnd, static_cast<LONG>(static_cast<int>(wParam)), static_cast<LONG>(lParam));
            return 0;
        case EM_GETSELTEXT: {
            DWORD a = 0, b = 0;
            // Byte offsets are wanted here, not the positions Selection returns, because they
            // index the text directly. The caller's buffer must hold b - a + 1 bytes.
            EditProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
            std::string text = EditText(hwnd);
            if (!lParam) return 0;
            memcpy(reinterpret_cast<char*>(lParam), text.data() + a, b - a);
            reinterpret_cast<char*>(lParam)[b - a] = 0;
            return static_cast<LRESULT>(b - a);
        }
        case EM_GETTEXTRANGE: {
            auto* range = reinterpret_cast<TEXTRANGEA*>(lParam);
            if (!range || !range->lpstrText) return 0;
            std::string text = EditText(hwnd);
            size_t a = ByteOfCp(text, range->chrg.cpMin), b = ByteOfCp(text, range->chrg.cpMax);
            // A reversed range yields an empty string, and so does a negative cpMin, which
            // ByteOfCp puts at the end. The result counts bytes, not characters: a range covering
            // one line break returns 2.
            if (b < a) b = a;
            memcpy(range->lpstrText, text.data() + a, b - a);
            range->lpstrText[b - a] = 0;
            return static_cast<LRESULT>(b - a);
        }
        case EM_LINEINDEX: {
            std::string text = EditText(hwnd);
            LRESULT byte = EditProc(hwnd, msg, wParam, lParam);
            // A negative answer is passed through as it is; cast to size_t it would become huge
            // and come out as the end of the text.
            return byte < 0 ? byte : CpOfByte(text, static_cast<size_t>(byte));
        }
        case EM_LINEFROMCHAR:
        case EM_EXLINEFROMCHAR: {
            std::string text = EditText(hwnd);
            // The two messages differ only in where the position travels: lParam for the extended
            // one, wParam for the older one. A negative position reaches the edit as -1,
            // unconverted.
            LONG cp = static_cast<LONG>(msg == EM_EXLINEFROMCHAR ? lParam : static_cast<int>(wParam));
            WPARAM byte = cp < 0 ? static_cast<WPARAM>(-1) : ByteOfCp(text, cp);
            return EditProc(hwnd, EM_LINEFROMCHAR, byte, 0);
        }
        case EM_LINELENGTH: {
            std::string text = EditText(hwnd);
            size_t start = ByteOfCp(text, static_cast<LONG>(wParam));
            size_t end = start + static_cast<size_t>(EditProc(hwnd, EM_LINELENGTH, start, 0));
            return CpOfByte(text, end) - CpOfByte(text, start);
        }
        case EM_EXLIMITTEXT:
            return EditProc(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(lParam), 0);
        case EM_AUTOURLDETECT:
            EditSetAutoUrl(hwnd, wParam != 0);
            return 0;
        case EM_GETAUTOURLDETECT:
            return EditGetAutoUrl(hwnd) ? TRUE : FALSE;
        case EM_SETEVENTMASK: {
            // The previous mask is returned so that a caller can change it for a while and then
            // restore it.
            DWORD old = rs.eventMask;
            rs.eventMask = static_cast<DWORD>(lParam);
            return old;
        }
        case EM_GETEVENTMASK:
            return rs.eventMask;
        case EM_SETPARAFORMAT: {
            auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
            if (!pf) return FALSE;
            // Only fields flagged in dwMask are applied, so a caller may set the alignment without
            // filling in the indent.
            if (pf->dwMask & PFM_ALIGNMENT) EditSetAlignment(hwnd, AlignmentOfPfa(pf->wAlignment));
            if (pf->dwMask & PFM_RIGHTINDENT) EditSetRightIndent(hwnd, PixelsOfTwips(pf->dxRightIndent));
            return TRUE;
        }
        case EM_GETPARAFORMAT: {
            auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
            if (!pf) return 0;
            // The mask names exactly the two fields filled in below; the rest of the caller's
            // structure is left untouched.
            pf->dwMask = PFM_ALIGNMENT | PFM_RIGHTINDENT;
            pf->wAlignment = PfaOfAlignment(EditGetAlignment(hwnd));
            // Whole pixels are stored, so an indent set as 310 twips reads back as 300.
            pf->dxRightIndent = EditGetRightIndent(hwnd) * kTwipsPerPixel;
            return pf->dwMask;
        }
        case EM_SETBKGNDCOLOR:
            // A zero wParam means the colour in lParam is to be used; non-zero asks for the system
            // background instead.
            EditSetBackground(hwnd, wParam == 0, static_cast<COLORREF>(lParam));
            return 0;
        case EM_SETTARGETDEVICE:
            // Line width 0 wraps at the window; any other width is taken as no wrap.
            EditSetWrap(hwnd, lParam == 0 ? 1 : 0);
            return TRUE;
        case EM_CANPASTE:
            // Only plain text counts as pasteable; a specific format asked for in wParam is not
            // looked at.
            return IsClipboardFormatAvailable(CF_TEXT);
        default:
            return EditProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vcl_native
