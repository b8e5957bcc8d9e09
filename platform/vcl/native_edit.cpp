// The "EDIT" window: single-line and multi-line text entry in GBK, with the selection and caret, a byte
// limit, a password character, read-only mode and a formatting rectangle, the clipboard, one level of undo and
// the standard context menu, answering the EM_ messages and notifying EN_CHANGE. Typed text arrives as WM_CHAR
// bytes (a GBK character as two, lead byte first). A multi-line edit wraps its lines unless it scrolls
// sideways, and aligns them as its style (or the rich edit built on it) says.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vcl/native_controls.h"
#include "win32/memoryapi.h"
#include "win32/wingdi.h"

namespace vcl_native {
namespace {

// One line as shown: a byte range of the text and the x where it starts.
struct VisualLine {
    size_t from;
    size_t to;
    // Already includes the formatting rectangle's left edge, the alignment and, in a single-line
    // edit, the sideways scroll, so painting and hit testing add text widths to it and nothing
    // else. Moving the rectangle therefore makes a stored line stale even when the width stays the
    // same.
    int x;
};

// What the last change was, so that a run of typing (or of backspaces) undoes as one.
enum class EditAction { kOther, kTyping, kBackspace };

// The state of one edit window, held in ControlStates under its HWND. Every position in it is a
// byte offset into text. Code that changes text must also keep anchor and caret within
// 0..text.size() and call Relayout, because layout and links hold offsets into the same string.
struct EditState {
    std::string text;
    size_t anchor = 0;  // selection start (fixed end)
    size_t caret = 0;   // selection end (moving end)
    // Counted in bytes, so a GBK character uses two. Typing and pasting respect it; WM_SETTEXT and
    // EM_REPLACESEL do not check it, so text may be longer than the limit.
    size_t limit = 0x7FFFFFFE;
    // Zero shows the text itself. Any other value is drawn in place of each byte and also blocks
    // copying and cutting.
    char password = 0;
    bool readOnly = false;
    bool focus = false;
    bool modified = false;
    bool tracking = false;
    bool haveRect = false;
    // Meaningful only while haveRect is set; FormatRect works out a default from the client area
    // otherwise.
    RECT format{};
    int scrollX = 0;
    // Counts lines after wrapping, not text lines. Text, width or font changes can leave it past
    // the end, which is why ScrollToCaret and ScrollLines pass it through ClampFirstLine.
    int firstLine = 0;       // first visual line shown
    bool wantsBar = false;   // a multi-line edit created with WS_VSCROLL: the bar shows while the text overflows
    unsigned char lead = 0;  // the first byte of a GBK character typed in two messages
    HFONT font = nullptr;
    int wrapMode = -1;    // -1 as the style says, 0 off, 1 on
    int align = -1;       // -1 as the style says, else ES_LEFT, ES_CENTER or ES_RIGHT
    int rightIndent = 0;  // pixels kept free at the right of every line of a multi-line edit
    bool autoUrl = false;
    bool haveBackground = false;
    COLORREF background = 0;
    // Byte ranges, end exclusive, refreshed by Relayout while autoUrl is on. Paint and EditLinkAt
    // read them as they are.
    std::vector<std::pair<size_t, size_t>> links;
    // One level of undo: the text and selection before the last change; undoing swaps them back in.
    bool canUndo = false;
    // Anything that should end a run of typing, such as moving the caret, sets this back to kOther
    // so that the next key takes a new undo snapshot.
    EditAction lastAction = EditAction::kOther;
    std::string undoText;
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
    // The visual lines of a multi-line edit, rebuilt when the text, font, width or layout changes.
    std::vector<VisualLine> layout;
    // Used by multi-line edits alone. Layout also compares layoutWidth, but a change of text,
    // font, alignment or rectangle position at an unchanged width is noticed only if this is
    // cleared.
    bool layoutValid = false;
    int layoutWidth = -1;
};

LONG Style(HWND hwnd) {
    return GetWindowLongA(hwnd, GWL_STYLE);
}
bool Multiline(HWND hwnd) {
    return (Style(hwnd) & ES_MULTILINE) != 0;
}
bool Wraps(HWND hwnd, const EditState& st) {
    if (!Multiline(hwnd)) return false;
    // An explicit mode beats the style bits, so a rich edit can switch wrapping without recreating
    // the window.
    if (st.wrapMode >= 0) return st.wrapMode == 1;
    return !(Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL));
}
int Alignment(HWND hwnd, const EditState& st) {
    if (st.align >= 0) return st.align;
    LONG style = Style(hwnd);
    // ES_LEFT is zero and cannot be tested as a bit, so it is what remains. With both other bits
    // set, right wins.
    if (style & ES_RIGHT) return ES_RIGHT;
    if (style & ES_CENTER) return ES_CENTER;
    return ES_LEFT;
}

RECT FormatRect(HWND hwnd, const EditState& st) {
    if (st.haveRect) return st.format;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // One pixel is kept free on each side: a client area of 100 by 20 gives (1, 1, 99, 19).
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
    // One mask character per byte, not per GBK character, keeps offsets in the shown string equal
    // to offsets in text, so selection, caret and layout need no conversion. CR and LF are masked
    // too, so a masked text is laid out as one text line.
    return std::string(s.size(), st.password);
}

// Lines of a multi-line edit: byte ranges split at CR LF (or a lone LF).
std::vector<std::pair<size_t, size_t>> Lines(const std::string& s) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            // The i > start test keeps the look-back inside the current line and, at i = 0, inside
            // the string. For "ab\r\ncd" the ranges are (0,2) and (4,6), so the break belongs to
            // neither line.
            size_t end = (i > start && s[i - 1] == '\r') ? i - 1 : i;
            lines.emplace_back(start, end);
            start = i + 1;
        }
    }
    // Added unconditionally, so the result is never empty: empty text gives (0,0), and text ending
    // in LF gets an empty last line where the caret can stand.
    lines.emplace_back(start, s.size());
    return lines;
}

int LineHeight(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Callers divide by this, so it must not be zero even if the metrics call fails.
    return std::max<int>(tm.tmHeight, 1);
}

// Measures with whatever font is selected into dc, so callers select the edit's font first,
// through MeasureDc or at the top of Paint.
int TextWidth(HDC dc, const std::string& s, size_t from, size_t to) {
    if (to <= from) return 0;
    SIZE sz{};
    GetTextExtentPoint32A(dc, s.data() + from, static_cast<int>(to - from), &sz);
    return sz.cx;
}

HDC MeasureDc(HWND hwnd, EditState& st, HGDIOBJ& oldFont) {
    HDC dc = GetDC(hwnd);
    // A null oldFont tells ReleaseMeasureDc that nothing was selected and nothing needs putting
    // back. The two calls must be paired on every path, or the DC is leaked.
    oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    return dc;
}

void ReleaseMeasureDc(HWND hwnd, HDC dc, HGDIOBJ oldFont) {
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
}

// Web addresses a rich edit underlines when it detects links: a scheme or "www." at a word start, up to the
// first blank, quote, angle bracket or non-ASCII byte, without trailing punctuation.
std::vector<std::pair<size_t, size_t>> DetectLinks(const std::string& s) {
    static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "mailto:", "www.", "file://"};
    std::vector<std::pair<size_t, size_t>> links;
    auto wordChar = [](unsigned char c) { return c >= 0x80 || isalnum(c); };
    size_t i = 0;
    while (i < s.size()) {
        // An address must not start in the middle of a word, and a byte of 0x80 or more counts as
        // part of one. Stepping by CharBytes keeps the scan from taking the second byte of a GBK
        // character for a letter.
        if (i > 0 && wordChar(static_cast<unsigned char>(s[i - 1]))) {
            i += static_cast<size_t>(CharBytes(s, i));
            continue;
        }
        size_t matched = 0;
        for (const char* p : kPrefixes) {
            size_t n = strlen(p);
            if (i + n < s.size() && strncasecmp(s.c_str() + i, p, n) == 0) {
                matched = n;
                break;
            }
        }
        if (!matched) {
            i += static_cast<size_t>(CharBytes(s, i));
            continue;
        }
        size_t end = i + matched;
        while (end < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[end]);
            if (c <= ' ' || c >= 0x80 || c == '"' || c == '<' || c == '>' || c == '\'') break;
            ++end;
        }
        while (end > i + matched && strchr(".,;:!?)]}", s[end - 1])) --end;
        if (end > i + matched) links.emplace_back(i, end);
        // Resumes at the trimmed end. Taking at least i + 1 guarantees progress.
        i = std::max(end, i + 1);
    }
    return links;
}

// Breaks the text into the lines shown: single-line edits have one, scrolled sideways; multi-line edits one per
// text line, wrapped at the formatting width when they wrap (after a blank, or between any two characters of a
// word too long for a line), each placed by the alignment.
const std::vector<VisualLine>& Layout(HWND hwnd, EditState& st, HDC dc) {
    // The returned reference is to st.layout itself, so a later call may rewrite the lines a
    // caller is still holding. Callers also need the edit's font selected into dc, since every
    // break and x comes from measured widths.
    RECT fr = FormatRect(hwnd, st);
    int width = std::max<int>(fr.right - fr.left, 1);
    if (!Multiline(hwnd)) {
        std::string shown = Shown(st, st.text);
        int x = fr.left - st.scrollX;
        int w = TextWidth(dc, shown, 0, shown.size());
        LONG style = Style(hwnd);
        // Alignment applies only while the text fits; then it replaces the scrolled x. A text as
        // wide as the rectangle or wider falls back to the left edge less scrollX, so the caret
        // can be brought into view.
        if ((style & ES_RIGHT) && w < width) x = fr.right - w - 1;
        if ((style & ES_CENTER) && !(style & ES_RIGHT) && w < width) x = fr.left + (width - w) / 2;
        st.layout.assign(1, VisualLine{0, shown.size(), x});
        // A single-line layout is rebuilt on each call, because it depends on scrollX, which
        // changes without anything being invalidated.
        st.layoutValid = false;
        return st.layout;
    }
    // Keeps at least one pixel of width even when the indent is larger than the rectangle.
    fr.right = std::max<LONG>(fr.left + 1, fr.right - st.rightIndent);
    width = std::max<int>(fr.right - fr.left, 1);
    if (st.layoutValid && st.layoutWidth == width) return st.layout;
    std::string shown = Shown(st, st.text);
    bool wrap = Wraps(hwnd, st);
    int align = Alignment(hwnd, st);
    st.layout.clear();
    auto place = [&](size_t from, size_t to) {
        int w = TextWidth(dc, shown, from, to);
        int x = fr.left;
        // The spare pixel leaves room for the caret after the last character. With the rectangle
        // from 1 to 99 and a 40-pixel line, x is 58, the text ends at 98 and the caret fills 98 to
        // 99, still inside the clip. A line too wide starts at the left edge instead of running
        // off it.
        if (align == ES_RIGHT) x = std::max<int>(fr.left, fr.right - w - 1);
        if (align == ES_CENTER) x = fr.left + std::max(0, (width - w) / 2);
        st.layout.push_back(VisualLine{from, to, x});
    };
    for (auto [from, to] : Lines(shown)) {
        if (!wrap) {
            place(from, to);
            continue;
        }
        // start is where the line being built begins, and lastBreak is the latest place it may be
        // cut. While the two are equal the line holds no break opportunity yet.
        size_t start = from, lastBreak = from;
        int used = 0;
        for (size_t i = from; i < to;) {
            size_t next = i + static_cast<size_t>(CharBytes(shown, i));
            int cw = TextWidth(dc, shown, i, next);
            // With 10-pixel characters and a width of 50, "abc defgh" overflows at 'e'. lastBreak
            // is 4, just after the blank, so (0,4) is placed and the next line starts at 'd'. A
            // blank that overflows stays on its line rather than opening the next, and i > start
            // lets a character wider than the whole line still be placed, so no empty line is made
            // for it.
            if (used + cw > width && i > start && shown[i] != ' ') {
                // With no break inside the line, the cut falls before the current character and
                // splits the word.
                size_t cut = lastBreak > start ? lastBreak : i;
                place(start, cut);
                start = cut;
                lastBreak = cut;
                // Characters between the cut and the current one moved down with it, so their
                // width is measured again; in the example above that is "de", 20 pixels.
                used = TextWidth(dc, shown, start, next);
            } else {
                used += cw;
            }
            // A line may break after a blank and around a double-byte character.
            if (shown[i] == ' ' || next - i == 2) lastBreak = next;
            // Permits a break before a double-byte character that follows a single-byte one, as in
            // Latin text running straight into Chinese.
            if (next < to && next + 1 < to && CharBytes(shown, next) == 2) lastBreak = std::max(lastBreak, next);
            i = next;
        }
        // Places the remainder, and also makes the single entry for an empty text line, for which
        // the loop above does not run.
        place(start, to);
    }
    st.layoutValid = true;
    st.layoutWidth = width;
    return st.layout;
}

void Relayout(EditState& st) {
    // The lines are rebuilt lazily by the next Layout call, but links are found at once because
    // their readers do not check for staleness. Changes of size, font or rectangle clear
    // layoutValid directly, since links do not depend on them.
    st.layoutValid = false;
    if (st.autoUrl) st.links = DetectLinks(st.text);
}

// The visual line holding a position; at a wrap the position belongs to the line it starts.
size_t LineOf(const std::vector<VisualLine>& lines, size_t pos) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines joined by a wrap share an offset, while a real line break leaves a gap of one or
        // two bytes. For (0,4),(4,9) position 4 is on the second line; for (0,2),(4,6) position 2
        // stays on the first, as its end.
        bool lastOfText = i + 1 == lines.size() || lines[i + 1].from != lines[i].to;
        if (pos >= lines[i].from && (pos < lines[i].to || (pos == lines[i].to && lastOfText))) return i;
        // Reached for a position inside a line break, such as between CR and LF; it counts as the
        // line before.
        if (pos < lines[i].from) return i > 0 ? i - 1 : 0;
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

int VisibleLines(HWND hwnd, const EditState& st, HDC dc) {
    RECT fr = FormatRect(hwnd, st);
    // A line that only partly fits is not counted: 50 pixels at 16 per line give 3. The minimum of
    // one keeps paging moving in a very low window.
    return std::max(1, static_cast<int>(fr.bottom - fr.top) / LineHeight(dc));
}

void UpdateScrollBar(HWND hwnd, EditState& st, HDC dc) {
    if (!st.wantsBar) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // With nMax as the last index and nPage as the visible count, Windows lets the thumb reach
    // nMax - nPage + 1. For 20 lines with 5 visible that is 15, the same bound ClampFirstLine
    // uses, so bar and view agree.
    si.nMax = static_cast<int>(Layout(hwnd, st, dc).size()) - 1;
    si.nPage = static_cast<UINT>(VisibleLines(hwnd, st, dc));
    si.nPos = st.firstLine;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void ClampFirstLine(HWND hwnd, EditState& st, HDC dc) {
    int count = static_cast<int>(Layout(hwnd, st, dc).size());
    st.firstLine = std::clamp(st.firstLine, 0, std::max(0, count - VisibleLines(hwnd, st, dc)));
}

// Keeps the caret inside the visible part: sideways in a single-line edit, by lines in a multi-line one.
void ScrollToCaret(HWND hwnd, EditState& st) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    if (Multiline(hwnd)) {
        const auto& lines = Layout(hwnd, st, dc);
        int line = static_cast<int>(LineOf(lines, st.caret));
        int visible = VisibleLines(hwnd, st, dc);
        if (line < st.firstLine) st.firstLine = line;
        if (line >= st.firstLine + visible) st.firstLine = line - visible + 1;
        // Clamping comes before the bar update so that the bar receives a position within its
        // range.
        ClampFirstLine(hwnd, st, dc);
        UpdateScrollBar(hwnd, st, dc);
    } else {
        std::string shown = Shown(st, st.text);
        int x = TextWidth(dc, shown, 0, st.caret);
        RECT fr = FormatRect(hwnd, st);
        // One pixel is held back for the caret itself: scrolled fully right, it lands at fr.right
        // - 1, inside the clip rectangle.
        int width = std::max<int>(fr.right - fr.left - 1, 1);
        if (x - st.scrollX > width) st.scrollX = x - width;
        if (x < st.scrollX) st.scrollX = x;
    }
    ReleaseMeasureDc(hwnd, dc, oldFont);
}

// Finishes each change of text made after creation. Relayout must come before ScrollToCaret, which
// would otherwise measure the old lines, and the notifications come last so that a parent reading
// the text in its handler gets the finished state.
void Changed(HWND hwnd, EditState& st) {
    st.modified = true;
    Relayout(st);
    ScrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Keeps the text before a change for undo; a run of one kind of typing keeps the text from before the run.
void SaveUndo(EditState& st, EditAction action) {
    // Typing "abc" takes one snapshot, before the 'a', so one undo removes all three. canUndo is
    // tested as well because emptying the undo buffer must make the next key save again.
    if (action != EditAction::kOther && st.lastAction == action && st.canUndo) return;
    // Must run before the text is touched. Backspace without a selection has by then stretched the
    // selection over the character to delete, so undoing brings that character back selected.
    st.undoText = st.text;
    st.undoAnchor = st.anchor;
    st.undoCaret = st.caret;
    st.canUndo = true;
    st.lastAction = action;
}

// Replaces the selection; the byte limit refuses what does not fit, as the native edit does.
bool ReplaceSelection(HWND hwnd, EditState& st, const std::string& with, bool checkLimit,
                      EditAction action = EditAction::kOther) {
    // Returns true only if the text was replaced. It neither lays out nor notifies, so the caller
    // follows a true result with Changed; on false the text, selection and undo state are as they
    // were.
    size_t a = SelMin(st), b = SelMax(st);
    // The selected bytes are credited first: with a limit of 10 and a full text, 3 selected bytes
    // can be replaced by 3 others. What does not fit is refused whole; cutting it to size is left
    // to PasteText.
    if (checkLimit && st.text.size() - (b - a) + with.size() > st.limit) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    // Nothing to delete and nothing to insert. Leaving here protects the existing undo snapshot
    // from being overwritten by a change that is none.
    if (a == b && with.empty()) return false;
    SaveUndo(st, action);
    st.text.replace(a, b - a, with);
    st.anchor = st.caret = a + with.size();
    return true;
}

// The visual line under y, or -1 when the text has none there.
int LineAtY(HWND hwnd, EditState& st, HDC dc, int y) {
    RECT fr = FormatRect(hwnd, st);
    const auto& lines = Layout(hwnd, st, dc);
    if (!Multiline(hwnd)) return 0;
    // A drag above the rectangle gives a line before the first one shown: with top 1, line height
    // 16 and y = -20 the quotient is -1. Moving the caret there then scrolls the view up. The
    // clamp below sends points past either end to the first or last line.
    int line = st.firstLine + (y - static_cast<int>(fr.top)) / LineHeight(dc);
    return std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
}

// The position nearest x on visual line index.
size_t PositionInLine(HWND hwnd, EditState& st, HDC dc, size_t index, int x) {
    std::string shown = Shown(st, st.text);
    const auto& lines = Layout(hwnd, st, dc);
    const VisualLine& line = lines[std::min(index, lines.size() - 1)];
    size_t best = line.from;
    for (size_t i = line.from; i < line.to; i += static_cast<size_t>(CharBytes(shown, i))) {
        size_t next = i + static_cast<size_t>(CharBytes(shown, i));
        // Comparing with the middle of each character rounds to the nearer edge. For a 10-pixel
        // character starting at x = 1 the middle is 6, so x = 5 gives the position before it and x
        // = 7 the one after.
        int mid = line.x + (TextWidth(dc, shown, line.from, i) + TextWidth(dc, shown, line.from, next)) / 2;
        if (x < mid) break;
        best = next;
    }
    // Ranges from line.from, for a point left of the text, to line.to, for one right of it.
    return best;
}

size_t PositionFromPoint(HWND hwnd, EditState& st, int x, int y) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    size_t best = PositionInLine(hwnd, st, dc, static_cast<size_t>(LineAtY(hwnd, st, dc, y)), x);
    ReleaseMeasureDc(hwnd, dc, oldFont);
    return best;
}

// The character whose cell holds the point, or npos when the point is beside the text.
size_t CharUnderPoint(HWND hwnd, EditState& st, int x, int y) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    size_t found = std::string::npos;
    RECT fr = FormatRect(hwnd, st);
    const auto& lines = Layout(hwnd, st, dc);
    int lh = LineHeight(dc);
    int row = Multiline(hwnd) ? st.firstLine + (y - static_cast<int>(fr.top)) / lh : 0;
    // y is tested on its own because integer division rounds toward zero: a point a few pixels
    // above the rectangle would otherwise count as the first row.
    if (y >= fr.top && row >= 0 && row < static_cast<int>(lines.size())) {
        const VisualLine& line = lines[static_cast<size_t>(row)];
        for (size_t i = line.from; i < line.to; i += static_cast<size_t>(CharBytes(st.text, i))) {
            size_t next = i + static_cast<size_t>(CharBytes(st.text, i));
            int left = line.x + TextWidth(dc, st.text, line.from, i);
            int right = line.x + TextWidth(dc, st.text, line.from, next);
            // Uses the character's whole cell, left edge included and right edge not, instead of
            // rounding as PositionInLine does, so a point beside a link does not count as on it.
            if (x >= left && x < right) {
                found = i;
                break;
            }
        }
    }
    ReleaseMeasureDc(hwnd, dc, oldFont);
    return found;
}

void Paint(HWND hwnd, HDC dc, EditState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    // A read-only or disabled edit asks its parent for colours as a static control does, which is
    // how Windows gives such edits their different background.
    UINT colorMsg = (st.readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    HBRUSH brush = ParentBrush(hwnd, dc, colorMsg);
    LOGBRUSH lb{};
    // A hollow brush means the parent wants its own background to show through, so the fill is
    // skipped. A background set through EditSetBackground is painted regardless.
    bool hollow = GetObjectA(brush, sizeof lb, &lb) && lb.lbStyle == BS_NULL;
    if (st.haveBackground) {
        HBRUSH own = CreateSolidBrush(st.background);
        FillRect(dc, &rc, own);
        DeleteObject(own);
    } else if (!hollow) {
        FillRect(dc, &rc, brush);
    }
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Read after ParentBrush has been given the DC and after the disabled colour is applied, so it
    // is the final plain text colour that runs return to after a link or a selection.
    COLORREF textColor = GetTextColor(dc);
    int savedMode = SetBkMode(dc, TRANSPARENT);
    RECT fr = FormatRect(hwnd, st);
    int saved = SaveDC(dc);
    // Partly scrolled text and a last line that does not fit are drawn whole and cut off here.
    // SaveDC just above lets the clip be undone afterwards.
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    std::string shown = Shown(st, st.text);
    int lh = LineHeight(dc);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    size_t s0 = SelMin(st), s1 = SelMax(st);
    bool showSel = st.focus || (Style(hwnd) & ES_NOHIDESEL);
    const COLORREF kLinkColor = RGB(0, 0, 255);
    // A line is drawn in runs split where the selection or a link begins or ends.
    auto drawLine = [&](const VisualLine& line, int y) {
        std::vector<size_t> cuts{line.from, line.to, std::clamp(s0, line.from, line.to),
                                 std::clamp(s1, line.from, line.to)};
        for (auto [a, b] : st.links) {
            if (b <= line.from || a >= line.to) continue;
            cuts.push_back(std::max(a, line.from));
            cuts.push_back(std::min(b, line.to));
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            size_t a = cuts[k], b = cuts[k + 1];
            // Both edges are measured from the start of the line, not added up run by run, so
            // neighbouring runs meet exactly where PositionInLine expects them.
            int xa = line.x + TextWidth(dc, shown, line.from, a), xb = line.x + TextWidth(dc, shown, line.from, b);
            bool selected = showSel && s0 < s1 && a >= s0 && b <= s1;
            bool link = false;
            for (auto [la, lb2] : st.links) link = link || (a >= la && b <= lb2);
            COLORREF color = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : link ? kLinkColor : textColor;
            if (selected) {
                RECT sel{xa, y, xb, y + lh};
                FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            SetTextColor(dc, color);
            TextOutA(dc, xa, y, shown.data() + a, static_cast<int>(b - a));
            if (link) {
                RECT under{xa, y + tm.tmAscent + 1, xb, y + tm.tmAscent + 2};
                HBRUSH ub = CreateSolidBrush(color);
                FillRect(dc, &under, ub);
                DeleteObject(ub);
            }
        }
        SetTextColor(dc, textColor);
    };
    const auto& lines = Layout(hwnd, st, dc);
    int caretLine = static_cast<int>(LineOf(lines, st.caret));
    int y = fr.top;
    // A single line is centred vertically unless a formatting rectangle was set, in which case its
    // top is taken literally. A rectangle 18 pixels high with 16-pixel text moves down by 1.
    if (!Multiline(hwnd)) y = st.haveRect ? fr.top : fr.top + std::max(0, (fr.bottom - fr.top - lh) / 2);
    for (size_t i = Multiline(hwnd) ? static_cast<size_t>(std::max(st.firstLine, 0)) : 0;
         i < lines.size() && y < fr.bottom; ++i) {
        drawLine(lines[i], y);
        // The caret is a one-pixel bar drawn as part of the text, not a system caret, so whatever
        // moves it has to invalidate the window.
        if (st.focus && static_cast<int>(i) == caretLine) {
            int cx = lines[i].x + TextWidth(dc, shown, lines[i].from, st.caret);
            RECT caret{cx, y, cx + 1, y + lh};
            FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        y += lh;
    }
    // Removes the clip. Background mode and font were changed before SaveDC, so they are not
    // covered by this and are put back separately.
    RestoreDC(dc, saved);
    SetBkMode(dc, savedMode);
    if (oldFont) SelectObject(dc, oldFont);
}

// Common route for caret moves by key and mouse: it clamps the target, drops the selection unless
// extending, ends the current undo run, scrolls and repaints. The caller passes a character
// boundary, as only the upper end is checked.
void MoveCaret(HWND hwnd, EditState& st, size_t to, bool extend) {
    st.caret = std::min(to, st.text.size());
    if (!extend) st.anchor = st.caret;
    st.lastAction = EditAction::kOther;
    ScrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The caret moved by lines (arrows, pages): the same x on the target visual line.
void MoveByLines(HWND hwnd, EditState& st, int delta, bool extend) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    const auto& lines = Layout(hwnd, st, dc);
    int line = static_cast<int>(LineOf(lines, st.caret));
    const VisualLine cur = lines[static_cast<size_t>(line)];
    int x = cur.x + TextWidth(dc, Shown(st, st.text), cur.from, st.caret);
    int target = std::clamp(line + delta, 0, static_cast<int>(lines.size()) - 1);
    // The target equals the current line only when the clamp stopped the move, at the first or
    // last line; the caret then goes to the very start or end of the text.
    size_t to = target == line ? (delta < 0 ? 0 : st.text.size())
                               : PositionInLine(hwnd, st, dc, static_cast<size_t>(target), x);
    // Released before MoveCaret, which obtains its own DC while scrolling.
    ReleaseMeasureDc(hwnd, dc, oldFont);
    MoveCaret(hwnd, st, to, extend);
}

void MoveToLineEdge(HWND hwnd, EditState& st, bool end, bool extend) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    const auto& lines = Layout(hwnd, st, dc);
    const VisualLine line = lines[LineOf(lines, st.caret)];
    ReleaseMeasureDc(hwnd, dc, oldFont);
    MoveCaret(hwnd, st, end ? line.to : line.from, extend);
}

int PageLines(HWND hwnd, EditState& st) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    int n = VisibleLines(hwnd, st, dc);
    ReleaseMeasureDc(hwnd, dc, oldFont);
    return n;
}

void ScrollLines(HWND hwnd, EditState& st, int first) {
    HGDIOBJ oldFont;
    HDC dc = MeasureDc(hwnd, st, oldFont);
    st.firstLine = first;
    // Callers may pass any number, negative or far past the end; this turns it into a valid first
    // line. The caret stays where it is, even if that is now out of view.
    ClampFirstLine(hwnd, st, dc);
    UpdateScrollBar(hwnd, st, dc);
    ReleaseMeasureDc(hwnd, dc, oldFont);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- clipboard ----

bool PutOnClipboard(HWND hwnd, const std::string& text) {
    if (!OpenClipboard(hwnd)) return false;
    EmptyClipboard();
    // One byte more than the text, because CF_TEXT data ends with a NUL.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool ok = false;
    if (block) {
        auto* p = static_cast<char*>(GlobalLock(block));
        memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        ok = SetClipboardData(CF_TEXT, block) != nullptr;
        // Once SetClipboardData succeeds the system owns the block and it must not be freed; on
        // failure it is still ours.
        if (!ok) GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

std::string FromClipboard(HWND hwnd) {
    std::string text;
    if (!OpenClipboard(hwnd)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (auto* p = static_cast<const char*>(GlobalLock(data))) {
            // Copied while the block is locked and the clipboard open. The handle still belongs to
            // the clipboard, so it is unlocked but not freed. The copy stops at the first NUL.
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// What a paste may insert: one line in a single-line edit, line breaks as CR LF in a multi-line one, the case
// the style asks for, and no more bytes than the limit leaves, never half a GBK character.
std::string PasteText(HWND hwnd, const EditState& st, std::string text, bool& truncated) {
    if (!Multiline(hwnd)) {
        size_t cut = text.find_first_of("\r\n");
        // Keeps what comes before the first line break; text that begins with one becomes empty.
        if (cut != std::string::npos) text.resize(cut);
    } else {
        std::string crlf;
        for (size_t i = 0; i < text.size(); ++i) {
            // Completes a lone LF or a lone CR and leaves existing pairs alone: "a\nb\rc" becomes
            // "a\r\nb\r\nc". This runs before the limit is applied, since it can lengthen the
            // text.
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
            if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
                crlf += "\r\n";
                continue;
            }
            crlf += text[i];
        }
        text.swap(crlf);
    }
    LONG style = Style(hwnd);
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(CharBytes(text, i))) {
        // The second byte of a GBK character can have the value of an ASCII letter, and changing
        // its case would produce a different character.
        if (CharBytes(text, i) == 2) continue;
        if (style & ES_UPPERCASE) text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
        if (style & ES_LOWERCASE) text[i] = static_cast<char>(tolower(static_cast<unsigned char>(text[i])));
    }
    // With a limit of 10, 8 bytes of text and 2 of them selected, 4 bytes may be pasted. The inner
    // min keeps the unsigned subtraction from wrapping when the text is already over the limit.
    size_t room = st.limit - std::min(st.limit, st.text.size() - (SelMax(st) - SelMin(st)));
    truncated = text.size() > room;
    if (truncated) {
        size_t keep = 0;
        // Adds whole characters while they fit: with room for 3 bytes and two GBK characters, one
        // is kept and the third byte stays unused.
        while (keep < text.size() && keep + static_cast<size_t>(CharBytes(text, keep)) <= room)
            keep += static_cast<size_t>(CharBytes(text, keep));
        text.resize(keep);
    }
    return text;
}

// The standard context menu; each item sends its message to the edit, so a subclass sees the paste.
void ShowContextMenu(HWND hwnd, EditState& st, LPARAM lParam) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    bool sel = SelMin(st) < SelMax(st);
    bool canPaste = !st.readOnly && IsClipboardFormatAvailable(CF_TEXT);
    auto flags = [](bool enabled) { return MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED); };
    HMENU menu = CreatePopupMenu();
    // The command ids are the message numbers themselves, so the choice can be sent on without a
    // table. Each item is greyed under conditions like those its handler checks.
    AppendMenuA(menu, flags(st.canUndo && !st.readOnly), WM_UNDO, "撤销(&U)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, flags(sel && !st.password && !st.readOnly), WM_CUT, "剪切(&T)");
    AppendMenuA(menu, flags(sel && !st.password), WM_COPY, "复制(&C)");
    AppendMenuA(menu, flags(canPaste), WM_PASTE, "粘贴(&P)");
    AppendMenuA(menu, flags(sel && !st.readOnly), WM_CLEAR, "删除(&D)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, flags(!st.text.empty() && SelMax(st) - SelMin(st) < st.text.size()), EM_SETSEL, "全选(&A)");
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The menu was opened from the keyboard, so there is no mouse position; the middle of the
    // client area is used.
    if (lParam == -1) {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        p = {rc.right / 2, rc.bottom / 2};
        ClientToScreen(hwnd, &p);
    }
    UINT cmd = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    // The menu runs its own message loop, in which the window may be destroyed, so this is checked
    // before anything is sent to it. A zero command means the menu was dismissed.
    if (!IsWindow(hwnd) || !cmd) return;
    // Selecting everything is the one choice that needs parameters, 0 and -1.
    if (cmd == EM_SETSEL)
        SendMessageA(hwnd, EM_SETSEL, 0, -1);
    else
        SendMessageA(hwnd, cmd, 0, 0);
}

}  // namespace

// ---- what the rich edit sets on the edit it builds on ----

namespace {
EditState* Find(HWND hwnd) {
    auto& states = ControlStates<EditState>();
    // Looks up without adding, unlike the indexing in EditProc, so the functions below do nothing,
    // or return a default, for a window that is not an edit.
    auto it = states.find(hwnd);
    return it == states.end() ? nullptr : &it->second;
}
}  // namespace

void EditSetWrap(HWND hwnd, int mode) {
    if (auto* st = Find(hwnd)) {
        st->wrapMode = mode;
        Relayout(*st);
        // Wrapping on or off changes the number of visual lines, so the first line shown and the
        // scroll bar have to be brought back into range. Alignment only moves lines sideways, so
        // EditSetAlignment does not need this.
        ScrollToCaret(hwnd, *st);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void EditSetAlignment(HWND hwnd, int align) {
    if (auto* st = Find(hwnd)) {
        st->align = align;
        Relayout(*st);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void EditSetRightIndent(HWND hwnd, int pixels) {
    if (auto* st = Find(hwnd)) {
        st->rightIndent = std::max(0, pixels);
        Relayout(*st);
        ScrollToCaret(hwnd, *st);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

int EditGetRightIndent(HWND hwnd) {
    auto* st = Find(hwnd);
    return st ? st->rightIndent : 0;
}

int EditGetAlignment(HWND hwnd) {
    auto* st = Find(hwnd);
    return st ? Alignment(hwnd, *st) : ES_LEFT;
}

void EditSetAutoUrl(HWND hwnd, bool on) {
    if (auto* st = Find(hwnd)) {
        st->autoUrl = on;
        // Cleared here because Relayout leaves the links alone while detection is off. Turning it
        // on relies on autoUrl being set before Relayout, which then scans the present text.
        if (!on) st->links.clear();
        Relayout(*st);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

bool EditGetAutoUrl(HWND hwnd) {
    auto* st = Find(hwnd);
    return st && st->autoUrl;
}

void EditSetBackground(HWND hwnd, bool use, COLORREF color) {
    if (auto* st = Find(hwnd)) {
        st->haveBackground = use;
        st->background = color;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

bool EditLinkAt(HWND hwnd, int x, int y, size_t& from, size_t& to) {
    auto* st = Find(hwnd);
    if (!st || st->links.empty()) return false;
    // x and y are client coordinates. from and to are written only when a link is found, so a
    // caller must look at the result first.
    size_t pos = CharUnderPoint(hwnd, *st, x, y);
    if (pos == std::string::npos) return false;
    for (auto [a, b] : st->links) {
        if (pos >= a && pos < b) {
            from = a;
            to = b;
            return true;
        }
    }
    return false;
}

std::string EditText(HWND hwnd) {
    auto* st = Find(hwnd);
    return st ? st->text : std::string();
}

namespace {

// The left button places the caret, a drag selects, a double click selects everything.
LRESULT OnMouse(HWND hwnd, EditState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (GetFocus() != hwnd) SetFocus(hwnd);
            MoveCaret(hwnd, st, PositionFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                      (wParam & MK_SHIFT) != 0);
            // Capture keeps the mouse messages coming when the drag leaves the window, which lets
            // a selection extend and scroll beyond the visible text.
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
        default:
            return 0;
    }
}

// The caret keys, Insert and Delete (characters arrive as WM_CHAR).
LRESULT OnKeyDown(HWND hwnd, EditState& st, WPARAM wParam) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = Multiline(hwnd);
    switch (wParam) {
        case VK_LEFT:
            // At the very start there is nowhere to go, yet a plain Left must still drop the
            // selection. Right does the same at the end.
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
        case VK_UP:
        case VK_DOWN:
            if (multi) MoveByLines(hwnd, st, wParam == VK_UP ? -1 : 1, shift);
            return 0;
        case VK_PRIOR:
        case VK_NEXT:
            if (multi) {
                int page = PageLines(hwnd, st);
                int delta = wParam == VK_PRIOR ? -page : page;
                ScrollLines(hwnd, st, st.firstLine + delta);
                MoveByLines(hwnd, st, delta, shift);
            }
            return 0;
        case VK_HOME:
            if (multi && !ctrl)
                MoveToLineEdge(hwnd, st, false, shift);
            else
                MoveCaret(hwnd, st, 0, shift);
            return 0;
        case VK_END:
            if (multi && !ctrl)
                MoveToLineEdge(hwnd, st, true, shift);
            else
                MoveCaret(hwnd, st, st.text.size(), shift);
            return 0;
        case VK_INSERT:
            if (shift)
                SendMessageA(hwnd, WM_PASTE, 0, 0);
            else if (ctrl)
                SendMessageA(hwnd, WM_COPY, 0, 0);
            return 0;
        case VK_DELETE:
            if (shift) {
                SendMessageA(hwnd, WM_CUT, 0, 0);
                return 0;
            }
            if (st.readOnly) return 0;
            if (st.anchor == st.caret) {
                if (st.caret >= st.text.size()) return 0;
                // Without a selection, Delete selects the next character and then removes it as
                // any selection. In "ab\r\ncd" with the caret at 2 it reaches 3, and the next line
                // takes it to 4, so a line break goes as a whole.
                st.caret += static_cast<size_t>(CharBytes(st.text, st.caret));
                if (st.caret < st.text.size() && st.text[st.caret - 1] == '\r' && st.text[st.caret] == '\n') ++st.caret;
            }
            if (ReplaceSelection(hwnd, st, "", false)) Changed(hwnd, st);
            return 0;
        default:
            return 0;
    }
}

// A typed character: the editing shortcuts as control characters, GBK as a lead byte then its trail byte.
LRESULT OnChar(HWND hwnd, EditState& st, WPARAM wParam) {
    unsigned char c = static_cast<unsigned char>(wParam);
    // The editing shortcuts arrive as control characters, so a subclass that drops the character
    // drops the shortcut.
    switch (c) {
        // Ctrl with a letter arrives as the letter's place in the alphabet: C is 0x03, X 0x18, V
        // 0x16, A 0x01 and Z 0x1A.
        case 0x03:
            SendMessageA(hwnd, WM_COPY, 0, 0);
            return 0;
        case 0x18:
            SendMessageA(hwnd, WM_CUT, 0, 0);
            return 0;
        case 0x16:
            SendMessageA(hwnd, WM_PASTE, 0, 0);
            return 0;
        case 0x01:
            SendMessageA(hwnd, EM_SETSEL, 0, -1);
            return 0;
        case 0x1A:
            SendMessageA(hwnd, WM_UNDO, 0, 0);
            return 0;
        default:
            break;
    }
    // Stands after the shortcuts so that copying and selecting all still work in a read-only edit.
    // The messages that change text check readOnly themselves.
    if (st.readOnly) return 0;
    LONG style = Style(hwnd);
    if (st.lead) {
        std::string ch{static_cast<char>(st.lead), static_cast<char>(c)};
        st.lead = 0;
        // A lead byte followed by no trail byte is dropped, so the text never holds half a character.
        if (c >= 0x40 && c != 0x7F && c != 0xFF) {
            // A GBK character is no digit.
            if (!(style & ES_NUMBER) && ReplaceSelection(hwnd, st, ch, true, EditAction::kTyping)) Changed(hwnd, st);
            return 0;
        }
    }
    if (c >= 0x81 && c <= 0xFE) {
        // Nothing is inserted yet; the next WM_CHAR completes the pair. WM_SETTEXT and loss of
        // focus clear it.
        st.lead = c;
        return 0;
    }
    if (c == 8) {
        if (st.anchor == st.caret) {
            if (st.caret == 0) return 0;
            st.caret = PrevChar(st.text, st.caret);
            // PrevChar may land on the LF of a CR LF pair; stepping over the CR as well removes
            // the whole break, so from position 4 in "ab\r\n" the caret goes to 2.
            if (st.caret > 0 && st.text[st.caret] == '\n' && st.text[st.caret - 1] == '\r') --st.caret;
        }
        if (ReplaceSelection(hwnd, st, "", false, EditAction::kBackspace)) Changed(hwnd, st);
        return 0;
    }
    if (c == '\r' && Multiline(hwnd)) {
        // Enter inserts two bytes in a single replacement, so the limit takes both or neither.
        if (ReplaceSelection(hwnd, st, "\r\n", true, EditAction::kTyping)) Changed(hwnd, st);
        return 0;
    }
    // A tab that reaches a multi-line edit is typed; a one-line edit has no use for it.
    if (c == '\t' && Multiline(hwnd) && !(style & ES_NUMBER)) {
        if (ReplaceSelection(hwnd, st, "\t", true, EditAction::kTyping)) Changed(hwnd, st);
        return 0;
    }
    // Drops the remaining control characters, among them Enter and Tab in a single-line edit.
    if (c < 0x20 || c == 0x7F) return 0;
    if ((style & ES_NUMBER) && (c < '0' || c > '9')) return 0;
    if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (ReplaceSelection(hwnd, st, std::string(1, static_cast<char>(c)), true, EditAction::kTyping)) Changed(hwnd, st);
    return 0;
}

// The clipboard and the one level of undo.
std::optional<LRESULT> OnClipboard(HWND hwnd, EditState& st, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
        case WM_COPY:
            // A password never leaves the edit.
            if (!st.password && SelMin(st) < SelMax(st))
                PutOnClipboard(hwnd, st.text.substr(SelMin(st), SelMax(st) - SelMin(st)));
            return 0;
        case WM_CUT:
            if (st.password || st.readOnly || SelMin(st) == SelMax(st)) return 0;
            // The selection is deleted only after the clipboard has accepted it, so a clipboard
            // held by another program costs no text.
            if (PutOnClipboard(hwnd, st.text.substr(SelMin(st), SelMax(st) - SelMin(st))) &&
                ReplaceSelection(hwnd, st, "", false))
                Changed(hwnd, st);
            return 0;
        case WM_CLEAR:
            if (!st.readOnly && ReplaceSelection(hwnd, st, "", false)) Changed(hwnd, st);
            return 0;
        case WM_PASTE: {
            if (st.readOnly) return 0;
            std::string raw = FromClipboard(hwnd);
            if (raw.empty()) return 0;
            bool truncated = false;
            std::string text = PasteText(hwnd, st, raw, truncated);
            // A number-only edit takes a pasted text whole or not at all, as it refuses a typed non-digit.
            if ((Style(hwnd) & ES_NUMBER) && text.find_first_not_of("0123456789") != std::string::npos) return 0;
            if (truncated) NotifyParent(hwnd, EN_MAXTEXT);
            if (text.empty() && SelMin(st) == SelMax(st)) return 0;
            // The limit is not checked again, since PasteText has already cut the text to the room
            // left with the selection gone.
            if (ReplaceSelection(hwnd, st, text, false)) Changed(hwnd, st);
            return 0;
        }
        case WM_UNDO:
        case EM_UNDO:
            if (!st.canUndo || st.readOnly) return FALSE;
            // After the swap the undo fields hold the undone state, so a second undo redoes the
            // change. lastAction is reset below so that typing afterwards takes a new snapshot.
            std::swap(st.text, st.undoText);
            std::swap(st.anchor, st.undoAnchor);
            std::swap(st.caret, st.undoCaret);
            st.anchor = std::min(st.anchor, st.text.size());
            st.caret = std::min(st.caret, st.text.size());
            st.lastAction = EditAction::kOther;
            Changed(hwnd, st);
            return TRUE;
        case EM_CANUNDO:
            return st.canUndo && !st.readOnly ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            st.canUndo = false;
            st.lastAction = EditAction::kOther;
            return 0;
        default:
            return std::nullopt;
    }
}

// The selection, the text as a whole and its limits and modes.
std::optional<LRESULT> OnSelectionMessage(HWND hwnd, EditState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case EM_GETSEL: {
            // The result packs both ends into 16 bits each, capped at 0xFFFF, so position 70000
            // reads as 65535 there. The DWORD pointers, either of which may be null, receive the
            // full values.
            DWORD a = static_cast<DWORD>(SelMin(st)), b = static_cast<DWORD>(SelMax(st));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
            return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
        }
        case EM_SETSEL: {
            // Narrowing to int first recovers -1 when a 32-bit -1 arrives zero-extended in a
            // 64-bit parameter.
            auto start = static_cast<intptr_t>(static_cast<int>(wParam));
            auto end = static_cast<intptr_t>(static_cast<int>(lParam));
            if (start < 0) {
                st.anchor = st.caret;  // -1 removes the selection
            } else {
                // A position inside a GBK character moves back to its lead byte, so no caret or selection end
                // ever splits one.
                size_t n = st.text.size();
                // With a GBK character at bytes 2 and 3, position 3 asks for the character before
                // 4 and gets 2. Anything at or past the end becomes the end.
                auto boundary = [&](size_t pos) { return pos >= n ? n : PrevChar(st.text, pos + 1); };
                st.anchor = boundary(static_cast<size_t>(start));
                // A negative end means the end of the text, so 0 and -1 select everything. An end
                // before the start is kept as it is and gives a selection whose caret is on the
                // left.
                st.caret = end < 0 ? n : boundary(static_cast<size_t>(end));
            }
            st.lastAction = EditAction::kOther;
            ScrollToCaret(hwnd, st);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case EM_REPLACESEL: {
            std::string with = lParam ? reinterpret_cast<const char*>(lParam) : "";
            bool hadUndo = st.canUndo;
            if (ReplaceSelection(hwnd, st, with, false)) {
                // A zero wParam asks for a change that cannot be undone, so the snapshot just
                // taken is disowned. This precedes Changed so that a parent asking EM_CANUNDO from
                // its EN_CHANGE handler gets the right answer.
                if (!wParam) st.canUndo = false;
                Changed(hwnd, st);
            } else {
                st.canUndo = hadUndo;
            }
            return 0;
        }
        case EM_LIMITTEXT:
            // Zero restores the default. Text already longer than a new limit is not shortened.
            st.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(st.limit);
        case EM_SETPASSWORDCHAR:
            st.password = static_cast<char>(wParam);
            Relayout(st);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(st.password);
        case EM_SETREADONLY: {
            st.readOnly = wParam != 0;
            LONG style = Style(hwnd);
            // The style bit is kept in step with st.readOnly, which is what painting and editing
            // here go by, so code that reads the window style sees the same mode.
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
            // The stored x values were worked out from the old rectangle, and a shift at equal
            // width would pass Layout's width test.
            st.layoutValid = false;
            // EM_SETRECTNP differs only in not repainting.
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
        default:
            return std::nullopt;
    }
}

// Lines, the first line shown and scrolling.
std::optional<LRESULT> OnLinesAndScrolling(HWND hwnd, EditState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case EM_GETLINECOUNT:
            // This message and the EM_LINE and EM_GETLINE queries below number lines by the breaks
            // in the text, through Lines. The first visible line and the scrolling messages count
            // wrapped lines, so the two numberings differ once a line wraps.
            return static_cast<LRESULT>(Lines(st.text).size());
        case EM_LINEINDEX: {
            auto lines = Lines(st.text);
            int line = static_cast<int>(wParam);
            // A negative index asks for the line holding the caret. An index past the last line
            // gives -1.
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
            // wParam is a character position, not a line number. A position past the end of the
            // text gives 0.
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
            // The caller passes the buffer's capacity in its first two bytes, so it must be read
            // before the text overwrites them; memcpy avoids assuming alignment. No terminator is
            // written, and the returned count is the caller's only measure of the length.
            memcpy(&cap, buf, sizeof cap);
            size_t n = std::min<size_t>(cap, lines[wParam].second - lines[wParam].first);
            memcpy(buf, st.text.data() + lines[wParam].first, n);
            return static_cast<LRESULT>(n);
        }
        case EM_CHARFROMPOS: {
            size_t pos = PositionFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            auto lines = Lines(st.text);
            size_t line = 0;
            while (line + 1 < lines.size() && pos > lines[line].second) ++line;
            // Position in the low word, line number in the high word, each capped to 16 bits.
            return MAKELRESULT(std::min<size_t>(pos, 0xFFFF), std::min<size_t>(line, 0xFFFF));
        }
        case EM_GETFIRSTVISIBLELINE:
            return st.firstLine;
        case EM_LINESCROLL:
            if (Multiline(hwnd)) ScrollLines(hwnd, st, st.firstLine + static_cast<int>(lParam));
            return TRUE;
        case EM_SCROLLCARET:
            ScrollToCaret(hwnd, st);
            return TRUE;
        case EM_SETMARGINS:
            return 0;
        case WM_VSCROLL: {
            // A nonzero lParam names a separate scroll bar control, not the window's own bar.
            if (!Multiline(hwnd) || lParam) return 0;
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_VERT, &si);
            int page = PageLines(hwnd, st);
            int first = st.firstLine;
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
                    // The position in wParam has only 16 bits; nTrackPos carries the full value
                    // for long texts.
                    first = si.nTrackPos;
                    break;
                case SB_TOP:
                    first = 0;
                    break;
                case SB_BOTTOM:
                    // Simply a large value, which ScrollLines clamps to the last full page.
                    first = 0x7FFFFFF;
                    break;
                default:
                    return 0;
            }
            ScrollLines(hwnd, st, first);
            return 0;
        }
        case WM_MOUSEWHEEL:
            if (Multiline(hwnd)) {
                // Turning the wheel away from the user is positive and scrolls up, hence the
                // minus: one notch of 120 moves 3 lines, and 240 moves 6.
                ScrollLines(hwnd, st, st.firstLine - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
                return 0;
            }
            // A single-line edit has nothing to scroll, and DefWindowProc passes the wheel on to
            // the parent.
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        default:
            return std::nullopt;
    }
}

// The text as a whole.
std::optional<LRESULT> OnTextMessage(HWND hwnd, EditState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETTEXT:
            st.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            st.anchor = st.caret = 0;
            st.scrollX = 0;
            st.firstLine = 0;
            st.lead = 0;
            // The snapshot belongs to the replaced text, so setting text cannot be undone.
            st.canUndo = false;
            st.lastAction = EditAction::kOther;
            Changed(hwnd, st);
            // Has to follow Changed, which sets the flag: text set by the program does not count
            // as modified, though the parent is still notified.
            st.modified = false;
            return TRUE;
        case WM_GETTEXT: {
            if (!wParam || !lParam) return 0;
            // wParam counts the terminator: a buffer of 5 receives 4 bytes and a NUL, and 4 is
            // returned. The check for zero above keeps the subtraction from wrapping.
            size_t n = std::min(st.text.size(), static_cast<size_t>(wParam) - 1);
            memcpy(reinterpret_cast<char*>(lParam), st.text.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(st.text.size());
        default:
            return std::nullopt;
    }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Indexing creates the state on the window's first message, so even messages that come before
    // WM_CREATE find one.
    auto& st = ControlStates<EditState>()[hwnd];
    LRESULT common = 0;
    // Runs before the switch below and ends the call when it reports the message handled, with the
    // result in common. Painting reaches Paint through the callback.
    if (HandleCommonMessage<EditState>(
            hwnd, msg, wParam, lParam, [&](HDC dc) { Paint(hwnd, dc, st); }, common))
        return common;
    switch (msg) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // The name may be a resource number packed into the pointer instead of a string. The
            // text is stored without Changed, so creation neither notifies the parent nor marks
            // the edit modified.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st.text = cs->lpszName;
            st.readOnly = (cs && (cs->style & ES_READONLY));
            if (cs && (cs->style & ES_PASSWORD)) st.password = '*';
            st.wantsBar = cs && (cs->style & ES_MULTILINE) && (cs->style & WS_VSCROLL);
            Relayout(st);
            ScrollToCaret(hwnd, st);
            return 0;
        }
        case WM_SIZE:
            st.layoutValid = false;
            if (Multiline(hwnd)) ScrollToCaret(hwnd, st);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_SETFONT:
            // The font stays the property of whoever set it; the edit selects it and does not
            // delete it.
            st.font = reinterpret_cast<HFONT>(wParam);
            st.layoutValid = false;
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st.font);
        case WM_GETDLGCODE: {
            // DLGC_HASSETSEL lets a dialog select the text when the user tabs in. With
            // ES_WANTRETURN a multi-line edit claims all keys, so Enter starts a new line instead
            // of pressing the default button.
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
            // A half-typed GBK character is dropped, so that its first byte cannot join a byte
            // typed after the focus returns.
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
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return OnMouse(hwnd, st, msg, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            // A press on the edit's frame takes the focus as a press on its text does; the caret stays put.
            if (wParam == HTBORDER && GetFocus() != hwnd) SetFocus(hwnd);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_CONTEXTMENU:
            ShowContextMenu(hwnd, st, lParam);
            return 0;
        case WM_KEYDOWN:
            return OnKeyDown(hwnd, st, wParam);
        case WM_CHAR:
            return OnChar(hwnd, st, wParam);
        default:
            break;
    }
    // Each handler returns nullopt for a message it does not know, which is distinct from handling
    // one with the result 0. No message appears in two of them, so their order does not affect the
    // outcome.
    for (auto handler : {OnTextMessage, OnClipboard, OnSelectionMessage, OnLinesAndScrolling})
        if (std::optional<LRESULT> result = handler(hwnd, st, msg, wParam, lParam)) return *result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace vcl_native
