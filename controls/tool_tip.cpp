// The hint box.
#include "controls/tool_tip.h"

#include <cstring>
#include <string>

#include "controls/scoped_gdi.h"
#include "controls/gbk_cut.h"
#include "controls/self_paint.h"

namespace {
// Draws a hint with GDI in a child window that is created without a size. Show stores and measures
// the text through SetText, then sizes and reveals the window; the WM_PAINT that follows draws
// from the stored text, using the multiLine_ and lineHeight_ that the measuring left behind. A
// mouse move over the box hides it, and focus given to it goes back to the window that lost it.
constexpr COLORREF kFill = 0x00E7FFFF;
}

EToolTip::EToolTip(HWND parent) {
    font_ = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "宋体");
    Create(0, WS_CHILD, 0, 0, 0, 0, parent);
}

EToolTip::~EToolTip() {
    if (font_) DeleteObject(font_);
    font_ = nullptr;
}

SIZE EToolTip::SetText(const char* text) {
    SIZE size{0, 0};
    if (!text || !*text) return size;
    size_t length = std::strlen(text);
    multiLine_ = std::strstr(text, "\r\n") ? 1 : 0;
    // The limit of 1023 bytes leaves room for the closing zero. The copy is a memmove because
    // Text() hands out text_ itself, so the source may be this same buffer.
    size_t kept = gbk::CutLength(text, length, sizeof text_ - 1);
    std::memmove(text_, text, kept);
    text_[kept] = 0;
    if (!multiLine_) {
        size = GetTextExtent(text_, nullptr, font_);
        lineHeight_ = size.cy;
    } else {
        auto measure = [&](const char* piece) {
            SIZE s = GetTextExtent(piece, nullptr, font_);
            lineHeight_ = s.cy;
            if (s.cx > size.cx) size.cx = s.cx;
            size.cy += s.cy;
        };
        const char* p = text_;
        while (const char* end = std::strstr(p, "\r\n")) {
            std::string piece(p, end);
            // An empty line would measure as nothing, so a space stands in to give it a line's
            // height.
            measure(piece.empty() ? " " : piece.c_str());
            p = end + 2;
        }
        // A closing line break adds no line: "a\r\n" measures as one.
        if (*p) measure(p);
    }
    // The text starts at (3, 3), so 5 leaves 2 pixels on the far sides, frame included: a text of
    // 60 by 12 needs 65 by 17.
    size.cx += 5;
    size.cy += 5;
    return size;
}

int EToolTip::Show(POINT point, const char* text, HWND newParent) {
    if (!text || !*text) {
        Hide();
        return 1;
    }
    if (newParent && newParent != GetParent(hwnd)) SetParent(hwnd, newParent);
    SIZE size = SetText(text);
    // A new text of the same size at the same point would not be repainted by the move alone.
    InvalidateRect(hwnd, nullptr, TRUE);
    SetWindowPos(hwnd, nullptr, point.x, point.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return 1;
}

void EToolTip::Hide() {
    if (hwnd) ShowWindow(hwnd, SW_HIDE);
}

void EToolTip::Paint(HDC dc, int w, int h) const {
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, w, h};
    FillSolid(dc, r, kFill);
    FrameSolid(dc, r, 0);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    if (!multiLine_) {
        TextOutA(dc, 3, 3, text_, static_cast<int>(std::strlen(text_)));
    } else {
        int y = 3;
        const char* p = text_;
        while (const char* end = std::strstr(p, "\r\n")) {
            if (end > p) TextOutA(dc, 3, y, p, static_cast<int>(end - p));
            y += lineHeight_;
            p = end + 2;
        }
        if (*p) TextOutA(dc, 3, y, p, static_cast<int>(std::strlen(p)));
    }
    SelectObject(dc, oldFont);
}

LRESULT EToolTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            SetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_PAINT:
            // The erase stays the default one: only the paint goes through the shared prologue.
            return AnswerSelfPaint(hwnd, message, wParam, [this](HDC dc, int w, int h) { Paint(dc, w, h); });
        case WM_MOUSEMOVE:
            Hide();
            break;
        default:
            break;
    }
    return EWnd::WindowProc(message, wParam, lParam);
}
