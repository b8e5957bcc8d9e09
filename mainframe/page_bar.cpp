// The page side's registration, the last-page file and the page bar's painting.
#include "mainframe/page_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "controls/antialiased.h"
#include "core/colour_blend.h"
#include "core/user_path.h"
#include "win32/fileapi.h"
#include "win32/stringapiset.h"
#include "win32/wingdi.h"

namespace {

PageSide* pageSide = nullptr;

// Counted in bytes; a 61-byte caption converts to at most 61 wide characters, so it fits the
// kWideLimit buffer of DrawWrappedTextW.
constexpr int kCaptionLimit = 61;
constexpr int kWideLimit = 64;

// LineTo leaves out its end point, so the pixel at x1, y1 is not drawn.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The tab of a tall button: its border in the frame colour, filled inside, its slanted edge antialiased.
void PaintTab(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
    {
        const ScopedPen pen(dc, PS_SOLID, 1, border);
        const ScopedBrush brush(dc, fill);
        Line(dc, r.left + 4, r.top, r.right, r.top);
        SetPixel(dc, r.left + 3, r.top + 1, border);
        Line(dc, r.left + 2, r.top + 2, r.left + 2, r.bottom - 10);
        // This stroke closes the outline along the bottom, so the fill below, which stops at the
        // border colour, cannot run out under the slanted edge.
        Line(dc, r.left + 2, r.bottom - 11, r.right + 1, r.bottom);
        // The fill keeps to the button: the tab is open on its right, where the bar ends, and the rest of the bar
        // need not be read for it.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        ExtFloodFill(dc, r.left + 4, r.top + 1, border, FLOODFILLBORDER);
        // With the clip gone, the fill-coloured stroke covers the same pixels as the first one,
        // also at r.right, and removes the jagged edge before the antialiased line replaces it.
        RestoreDC(dc, saved);
        const ScopedPen fillPen(dc, PS_SOLID, 1, fill);
        Line(dc, r.left + 2, r.bottom - 11, r.right + 1, r.bottom);
    }
    DrawLineAntialiased(dc, r.left + 2, r.bottom - 11, r.right + 1, r.bottom, border);
}

void HorizontalRun(HDC dc, int x0, int x1, int y, COLORREF colour) {
    for (int x = x0; x <= x1; ++x) SetPixel(dc, x, y, colour);
}

void VerticalRun(HDC dc, int x, int y0, int y1, COLORREF colour) {
    for (int y = y0; y <= y1; ++y) SetPixel(dc, x, y, colour);
}

// The one-character column of a tall button's caption.
RECT CaptionColumn(HDC dc, const RECT& r, int topGap, int bottomGap) {
    // The column is exactly one full-width character wide, so DrawWrappedTextW breaks after each
    // such character. In a 26-pixel button with a 12-pixel character, left is (26 - 12 - 2) / 2 +
    // 3 = 9 and right is 21.
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, "沪", 2, &size);
    const int left = r.left + (r.right - r.left - size.cx - 2) / 2 + 3;
    return RECT{left, r.top + topGap, left + size.cx, r.bottom - bottomGap};
}

}  // namespace

PageSide* GetPageSide() {
    return pageSide;
}

void SetPageSide(PageSide* side) {
    pageSide = side;
}

bool IsSystemPagePath(const std::string& path) {
    std::string lower = path;
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(tolower(c)); });
    return lower.find("..\\cfg\\vxpage") != std::string::npos;
}

bool InPageArrowZone(int width, int height, int x, int y) {
    // A square button counts as wide. At 26 by 20 the zone is x 8 to 25.
    if (width >= height) return x >= width - 18 && x < width && y >= 0 && y < height;
    return y >= height - 24 && y < height && x >= 0 && x < width;
}

// The last row is exactly the bottom colour: a channel going from 200 to 100 over 11 rows is 150
// at row 5 and 100 at row 10.
COLORREF GradientRow(COLORREF top, COLORREF bottom, int row, int rows) {
    // Over one row the gradient is its top colour.
    return BlendColour(top, bottom, row, rows - 1);
}

void PaintVerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
    const int rows = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        ScopedPen pen(dc, PS_SOLID, 1, GradientRow(top, bottom, y - r.top, rows));
        Line(dc, r.left, y, r.right, y);
    }
}

void PaintPageButton(HDC dc, const RECT& r, const std::string& caption, bool pageOther, bool hot,
                     const PageBarLook& look) {
    // The shape comes from look, not from r. A square button takes the gradient but the column
    // caption; one that is neither tall nor hot gets no background, so what the DC already holds
    // shows through.
    const bool tallShape = look.buttonWidth < look.buttonHeight;
    const bool tallCaption = look.buttonWidth <= look.buttonHeight;
    if (tallShape)
        PaintTab(dc, r, look.border, hot ? look.selectedBottom : look.normalTop);
    else if (hot)
        PaintVerticalGradient(dc, r, look.selectedTop, look.selectedBottom);

    const std::string text = caption.substr(0, kCaptionLimit);
    const COLORREF colour = hot ? look.hotText : look.text;
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    if (!tallCaption) {
        // The trailing space shifts the centred caption left, away from the arrow.
        const std::string shown = pageOther ? text + " " : text;
        RECT box = r;
        DrawTextA(dc, shown.c_str(), int(shown.size()), &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
        if (pageOther) {
            // Rows of 7, 5, 3 and 1 pixels form an arrow pointing down, centred 10 pixels from the
            // right edge.
            const int m = (r.top + r.bottom) / 2, x0 = r.right - 10;
            SetPixel(dc, x0, m + 2, colour);
            HorizontalRun(dc, x0 - 1, x0 + 1, m + 1, colour);
            HorizontalRun(dc, x0 - 2, x0 + 2, m, colour);
            HorizontalRun(dc, x0 - 3, x0 + 3, m - 1, colour);
        }
        return;
    }
    const RECT column = pageOther ? CaptionColumn(dc, r, 10, 19) : CaptionColumn(dc, r, 14, 11);
    DrawWrappedTextW(dc, text.c_str(), int(text.size()), column);
    if (pageOther) {
        // Columns of 7, 5, 3 and 1 pixels form an arrow pointing right, under the caption column.
        const int x0 = (column.left + column.right + 1) / 2, y0 = r.bottom - 17;
        SetPixel(dc, x0 + 1, y0, colour);
        VerticalRun(dc, x0, y0 - 1, y0 + 1, colour);
        VerticalRun(dc, x0 - 1, y0 - 2, y0 + 2, colour);
        VerticalRun(dc, x0 - 2, y0 - 3, y0 + 3, colour);
    }
}

void DrawWrappedTextW(HDC dc, const char* text, int length, const RECT& r) {
    WCHAR wide[kWideLimit];
    const int n = MultiByteToWideChar(CP_ACP, 0, text, length, wide, kWideLimit);
    int x = r.left, y = r.top;
    bool lineStart = true;
    for (int i = 0; i < n; ++i) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, wide + i, 1, &size);
        // A character wider than the rectangle still gets a line of its own, because the first on
        // a line is never wrapped.
        if (!lineStart && x + size.cx > r.right) {
            y += size.cy;
            x = r.left;
            // A line that would not fit whole is dropped together with the rest of the text.
            if (y + size.cy > r.bottom) return;
        }
        TextOutW(dc, x, y, wide + i, 1);
        x += size.cx;
        lineStart = false;
    }
}
