// The cell command box: its glyphs, colours, hot button and clicks.
#include "views/mv_cmd_box.h"

#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/window_messages.h"
#include "views/mv_child.h"
#include "win32/win32.h"

namespace {

// Draws a cell's row of small command buttons and turns clicks into posted messages. The box size,
// the drawing and the hit test each add up ButtonWidth from the left, 31 pixels for kBoxPeriod and
// 17 for other codes, so they agree on where a button lies. Refresh renders into a bitmap that
// WM_PAINT merely copies, so a new colour or hot button shows after a Refresh. A press activates
// the parent cell first, then Click posts to the page window or to the cell itself.
int ButtonWidth(int32_t code) {
    return code == kBoxPeriod ? 31 : 17;
}

// A glyph point: x counts from the button's left edge, y from the top of the box.
struct Pt {
    int x, y;
};

// LineTo leaves out its end point, so a stroke from 4 to 14 sets pixels 4 to 13; glyph coordinates
// allow for that.
void Polyline(HDC dc, int x, std::initializer_list<Pt> points) {
    bool first = true;
    for (Pt p : points) {
        if (first)
            MoveToEx(dc, x + p.x, p.y, nullptr);
        else
            LineTo(dc, x + p.x, p.y);
        first = false;
    }
}

void Line(HDC dc, int x, Pt a, Pt b) {
    Polyline(dc, x, {a, b});
}

void DrawGlyph(HDC dc, int32_t code, int x) {
    switch (code) {
        case kBoxClose:
            // Each diagonal is drawn twice, one pixel apart, to make it two pixels thick.
            Line(dc, x, {4, 3}, {11, 10});
            Line(dc, x, {5, 3}, {12, 10});
            Line(dc, x, {4, 9}, {11, 2});
            Line(dc, x, {5, 9}, {12, 2});
            break;
        case kBoxZoom:
            Line(dc, x, {3, 2}, {13, 2});
            Line(dc, x, {3, 3}, {13, 3});
            Polyline(dc, x, {{3, 4}, {3, 10}, {12, 10}, {12, 3}});
            break;
        case kBoxRestore:
            Line(dc, x, {6, 2}, {13, 2});
            Line(dc, x, {6, 3}, {13, 3});
            Line(dc, x, {6, 4}, {6, 6});
            Line(dc, x, {12, 4}, {12, 8});
            Line(dc, x, {12, 7}, {8, 7});
            Line(dc, x, {3, 6}, {10, 6});
            Line(dc, x, {3, 7}, {10, 7});
            Polyline(dc, x, {{3, 8}, {3, 11}, {9, 11}, {9, 7}});
            break;
        case kBoxSplitH:
            Line(dc, x, {4, 6}, {14, 6});
            Line(dc, x, {4, 7}, {14, 7});
            break;
        case kBoxSplitV:
            Line(dc, x, {8, 2}, {8, 12});
            Line(dc, x, {9, 2}, {9, 12});
            break;
        case kBoxStepLeft:
            Polyline(dc, x, {{2, 6}, {6, 2}, {6, 4}, {13, 4}, {13, 8}, {6, 8}, {6, 10}, {2, 6}});
            break;
        case kBoxStepRight:
            Polyline(dc, x, {{13, 6}, {9, 2}, {9, 4}, {2, 4}, {2, 8}, {9, 8}, {9, 10}, {13, 6}});
            break;
        case kBoxInfoPanel:
            Line(dc, x, {1, 8}, {10, 8});
            Line(dc, x, {10, 1}, {10, 13});
            for (int y : {3, 5, 7, 9}) Line(dc, x, {12, y}, {14, y});
            break;
        case kBoxPeriod:
            // 周: a frame open at the bottom left with 土 and 口 inside.
            Polyline(dc, x, {{4, 11}, {5, 9}, {5, 2}, {13, 2}, {13, 11}, {12, 11}});
            Line(dc, x, {7, 4}, {12, 4});
            Line(dc, x, {9, 3}, {9, 6});
            Line(dc, x, {7, 6}, {12, 6});
            Polyline(dc, x, {{7, 8}, {11, 8}, {11, 10}, {7, 10}, {7, 8}});
            // 期: 其 on the left, 月 on the right.
            Line(dc, x, {15, 4}, {21, 4});
            Line(dc, x, {16, 2}, {16, 9});
            Line(dc, x, {19, 2}, {19, 9});
            Line(dc, x, {16, 6}, {20, 6});
            Line(dc, x, {15, 9}, {21, 9});
            Line(dc, x, {16, 11}, {15, 12});
            Line(dc, x, {19, 11}, {21, 12});
            Polyline(dc, x, {{23, 12}, {23, 2}, {27, 2}, {27, 12}});
            Line(dc, x, {23, 5}, {27, 5});
            Line(dc, x, {23, 8}, {27, 8});
            Line(dc, x, {3, 13}, {28, 13});
            break;
        default:
            break;
    }
}

}  // namespace

TMVCmdBox::TMVCmdBox(TMultiViewChild* parentView, const int32_t* buttonCodes, int n) : parent(parentView) {
    // Codes after the eighth are dropped, and a negative n gives a box without buttons.
    count = n < 0 ? 0 : (n > 8 ? 8 : n);
    for (int i = 0; i < count; ++i) {
        codes[i] = buttonCodes[i];
        boxWidth += ButtonWidth(codes[i]);
    }
    UpdateColors();
    HWND parentWindow = parent ? parent->GetHandle() : nullptr;
    HDC screen = ::GetDC(parentWindow);
    // The bitmap is made from a window DC because one made from a fresh memory DC would be
    // monochrome. The width is held to at least 1 for a box without buttons.
    bitmap = CreateCompatibleBitmap(screen, boxWidth - 1 > 0 ? boxWidth - 1 : 1, boxHeight);
    ::ReleaseDC(parentWindow, screen);
    // The window starts with no size; MoveTo gives it its size along with its place.
    Create(0, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parentWindow);
    Refresh();
    if (parentWindow) {
        RECT client;
        GetClientRect(parentWindow, &client);
        MoveTo(client.right - boxWidth - 3, client.top + 3);
    }
}

TMVCmdBox::~TMVCmdBox() {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
}

// The weights add up to 1000, so luminance runs from 0 to 255000 and grey 127 lies exactly on the
// limit. Black gives the light blue 0xFFBF7F and white the dark blue 0x875F0B; a COLORREF holds
// red in its low byte.
COLORREF TMVCmdBox::LineColorFor(COLORREF color) {
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const int luminance = r * 299 + g * 587 + b * 114;
    return luminance <= 127000 ? 0xFFBF7F : 0x875F0B;
}

void TMVCmdBox::UpdateColors() {
    background = static_cast<COLORREF>(ColorScheme.colors[kColorBackground]);
    lineColor = LineColorFor(background);
}

void TMVCmdBox::Render(HDC dc) const {
    RECT all{0, 0, boxWidth - 1, boxHeight};
    FillSolid(dc, all, background);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const COLORREF colour = i == hotIndex ? hotColor : lineColor;
        ScopedPen pen(dc, PS_SOLID, 1, colour);
        if (codes[i] != kBoxSpacer) DrawGlyph(dc, codes[i], x);
        // A 16-pixel frame in a 17-pixel step leaves one pixel between buttons. A spacer takes up
        // its width but draws nothing, and the period button has a glyph without a frame.
        if (codes[i] != kBoxSpacer && codes[i] != kBoxPeriod) FrameSolid(dc, RECT{x, 0, x + 16, 14}, colour);
        x += ButtonWidth(codes[i]);
    }
}

void TMVCmdBox::Refresh() {
    if (bitmap) {
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, bitmap);
        Render(memory);
        // The bitmap must leave this DC before WM_PAINT can select it into another, since a bitmap
        // fits into one DC at a time.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (hwnd) Redraw();
}

void TMVCmdBox::MoveTo(int x, int y) {
    // HWND_TOP keeps the box above its sibling windows, and SWP_NOACTIVATE keeps the move from
    // activating it.
    if (hwnd) SetWindowPos(hwnd, HWND_TOP, x, y, boxWidth - 1, boxHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// With two 17-pixel buttons, x 16 gives 0, x 17 gives 1 and x 34 gives -1. A spacer is found like
// a button, but Click has no case for it.
int TMVCmdBox::ButtonAt(int x) const {
    int right = 0;
    for (int i = 0; i < count; ++i) {
        right += ButtonWidth(codes[i]);
        if (right > x) return i;
    }
    return -1;
}

LRESULT TMVCmdBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(dc, 0, 0, boxWidth - 1, boxHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!tracking) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, HOVER_DEFAULT};
                TrackMouseEvent(&track);
                tracking = 1;
            }
            int hot = ButtonAt(static_cast<int16_t>(LOWORD(lParam)));
            // Moves within one button skip the rendering.
            if (hot != hotIndex) {
                hotIndex = hot;
                Refresh();
            }
            break;
        }
        case WM_LBUTTONDOWN:
        // A quick second press can arrive as a double-click, so both messages count as a press.
        case WM_LBUTTONDBLCLK: {
            if (parent) parent->Activate();
            int index = ButtonAt(static_cast<int16_t>(LOWORD(lParam)));
            if (index >= 0) {
                int left = 0;
                for (int i = 0; i < index; ++i) left += ButtonWidth(codes[i]);
                // The button's lower left corner, turned into screen coordinates; the period
                // button passes it on with its message.
                POINT p{left, boxHeight};
                ClientToScreen(hwnd, &p);
                Click(index, p);
            }
            break;
        }
        case WM_MOUSELEAVE:
            tracking = 0;
            hotIndex = -1;
            Refresh();
            break;
        default:
            break;
    }
    return EWnd::WindowProc(message, wParam, lParam);
}

// Posting lets WindowProc finish before the page acts on the request; closing the cell deletes
// this box too.
void TMVCmdBox::Click(int index, POINT p) {
    if (!parent || index < 0 || index >= count) return;
    HWND owner = parent->PageWindow();
    LPARAM view = reinterpret_cast<LPARAM>(parent);
    switch (codes[index]) {
        case kBoxClose:
            PostMessageA(owner, WM_CELL_CLOSE, 0, view);
            break;
        case kBoxZoom:
            PostMessageA(owner, WM_CELL_ZOOM, 0, view);
            break;
        case kBoxRestore:
            PostMessageA(owner, WM_CELL_RESTORE, 0, view);
            break;
        case kBoxSplitH:
            PostMessageA(owner, WM_CELL_SPLIT_H, 0, view);
            break;
        case kBoxSplitV:
            PostMessageA(owner, WM_CELL_SPLIT_V, 0, view);
            break;
        case kBoxStepLeft:
            PostMessageA(owner, WM_CELL_ARROW_LEFT, 0, view);
            break;
        case kBoxStepRight:
            PostMessageA(owner, WM_CELL_ARROW_RIGHT, 0, view);
            break;
        case kBoxInfoPanel:
            PostMessageA(parent->GetHandle(), WM_TOGGLE_INFO_PANEL, 0, 0);
            break;
        case kBoxPeriod:
            // Packs x into the low and y into the high 16 bits: (300, 200) becomes 0x00C8012C.
            // Screen coordinates can be negative with several monitors, so the receiver has to
            // read each half as signed.
            PostMessageA(parent->GetHandle(), WM_INDEX_MENU, 0,
                         static_cast<LPARAM>(static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(p.y & 0xFFFF) << 16)));
            break;
        default:
            break;
    }
}
