// The ranking board's cells: their painting through the board's shared off-screen bitmap, the row under the
// pointer and the clicks that select a row and open its chart.
#include <cstdio>
#include <cstring>

#include "board/inte_sort.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "views/mv_cmd_box.h"
#include "win32/win32.h"

namespace {

// Paints a ranking cell and turns mouse input on it into selections of the board. Font, row height
// and the off-screen bitmap live in the board's InteSortMetrics and are shared by the nine cells,
// so a cell draws into the bitmap and copies out its own part at once. WM_SIZE enlarges the bitmap
// ahead of painting, and Paint creates it if there is none. Clicks go through RowAt to the board's
// SelectCell, and keys are left to the board. Flag groups are tested here in the order rise,
// equal, none, and a group without bits means falling.
COLORREF BitsColor(uint32_t flags, uint32_t rise, uint32_t equal, uint32_t none) {
    if (flags & rise) return SchemeColor(kColorUp);
    if (flags & equal) return SchemeColor(kColorUnchanged);
    if (flags & none) return SchemeColor(kColorVolume);
    return SchemeColor(kColorDown);
}

}  // namespace

InteSortChild::InteSortChild(InteSortMetrics* shared, const char* caption, TInteSort* owner, int cellIndex)
    : metrics(shared), title(caption), board(owner), index(cellIndex) {}

int InteSortChild::RowAt(int y) const {
    const int r = metrics->rowHeight;
    if (r <= 0 || y < r) return 0;
    // Subtracting 1 takes off the title band: with rows of 20, y = 45 gives 45 / 20 - 1 = row 1.
    // The result is limited by the visible rows, not by the filled ones.
    const int k = y / r - 1;
    const int last = metrics->rowsPerCell - 1;
    return k > last ? last : k;
}

void InteSortChild::Paint(HDC target) {
    const int w = width, h = height, r = metrics->rowHeight, m = metrics->nameWidth;
    if (w <= 0 || h <= 0) return;
    HDC dc = CreateCompatibleDC(target);
    if (!metrics->bitmap) {
        // The bitmap is made compatible with the target, because a fresh memory context holds a
        // monochrome bitmap and would give a colourless one.
        metrics->bitmap = CreateCompatibleBitmap(target, w, h);
        metrics->bitmapSize = uint32_t(w & 0xFFFF) | uint32_t(h & 0xFFFF) << 16;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, metrics->bitmap);
    HGDIOBJ oldFont = metrics->font ? SelectObject(dc, metrics->font) : nullptr;
    // Flipping all colour bits gives frame and title text the inverse of the background: black
    // turns to white.
    const COLORREF back = SchemeColor(kColorBoardBackground), line = back ^ 0xFFFFFF;
    RECT all{0, 0, w, h};
    FillSolid(dc, all, back);
    FrameSolid(dc, all, line);
    {
        ScopedPen pen(dc, PS_SOLID, 1, line);
        MoveToEx(dc, 0, r, nullptr);
        LineTo(dc, w, r);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, line);
    RECT titleBand{0, 1, w, r};
    DrawTextA(dc, title.c_str(), int(title.size()), &titleBand, DT_CENTER | DT_SINGLELINE | DT_VCENTER);

    // Price and value share the width right of the name column as 19 to 29 parts of 48. With w =
    // 276 and m = 84 the price column is 192 * 19 / 48 = 76 wide and ends at 160.
    const int priceRight = m + (w - m) * 19 / 48;
    const char* format = "%.2f";
    static const char* const kFormats[9] = {"%.2f", "%.2f", "%.3f", "%.2f", "%.2f", "%.3f", "%.2f", "%.3f", "%.2f"};
    // The cell index picks the format: cells 2, 5 and 7 show three decimals, the others two. The
    // index must stay within 0 to 8.
    format = kFormats[index];
    for (int k = 0; k < metrics->rowsPerCell && k < rows.GetCount(); ++k) {
        const ISCI row = rows.GetAt(k);
        const int top = r * (k + 1) + 2;
        RECT band{0, top, m, top + r};
        SetTextColor(dc, SchemeColor(kColorBoardNameText));
        DrawTextA(dc, row.name, -1, &band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        char text[64];
        if (row.price == 0)
            strcpy(text, "---");
        else
            snprintf(text, sizeof text, "%.2f", row.price);
        // Widths are taken in the cell's own window font, as the columns were laid out.
        if (GetTextExtent(text, nullptr, nullptr).cx > (w - m) * 19 / 48) strcpy(text, "*");
        SetTextColor(dc, BitsColor(row.flags, 0x20, 0x80, 0x40));
        band = RECT{m, top, priceRight, top + r};
        DrawTextA(dc, text, -1, &band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        // Both signs occur, as the descending list marks missing values with the negative number
        // and the ascending list with the positive one.
        if (row.value == kNoRankValue || row.value == -kNoRankValue)
            strcpy(text, "---");
        else
            snprintf(text, sizeof text, format, row.value);
        // A number too wide for its column becomes a star, since a clipped number could be read as
        // a different one.
        if (GetTextExtent(text, nullptr, nullptr).cx > (w - m) * 29 / 48) strcpy(text, "*");
        SetTextColor(dc, BitsColor(row.flags, 0x02, 0x08, 0x04));
        band = RECT{priceRight, top, w - 4, top + r};
        DrawTextA(dc, text, -1, &band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    // The frame follows the selected row even if no data fills it; with rows of 20, row 0 is
    // framed from 22 to 41.
    if (selected >= 0)
        FrameSolid(dc, RECT{2, r * (selected + 1) + 2, w - 2, r * (selected + 2) + 1}, SchemeColor(kColorGridLine));
    BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    if (oldFont) SelectObject(dc, oldFont);
    // The shared bitmap must leave this context before the next cell paints, because a bitmap can
    // be selected into one context at a time.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    // The board's command box lies over the top right corner.
    if (index == 2 && board->cmdBox) board->cmdBox->Refresh();
}

LRESULT InteSortChild::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Paint covers the whole cell, so erasing first would only add flicker.
            return 1;
        case WM_LBUTTONDOWN: {
            board->Activate();
            // The focus goes to the board's window, whose WndProc handles the arrow and Enter
            // keys.
            SetFocus(board->GetHandle());
            int row = RowAt(int16_t(HIWORD(lParam)));
            // RowAt gives -1 when no row fits; the selection then falls on row 0.
            if (row < 0) row = 0;
            board->SelectCell(index, row);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // A double click acts as the Enter key on the row that its first click has selected.
            PostMessageA(board->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
            return 0;
        case WM_SIZE: {
            const LRESULT result = EWnd::WindowProc(message, wParam, lParam);
            const int bw = int(metrics->bitmapSize & 0xFFFF), bh = int(metrics->bitmapSize >> 16);
            if (!metrics->bitmap || bw < width || bh < height) {
                // Each side grows on its own and does not shrink: a 300 x 200 bitmap and a 250 x
                // 260 cell give 300 x 260, enough for all cells.
                const int nw = bw > width ? bw : width, nh = bh > height ? bh : height;
                if (nw > 0 && nh > 0) {
                    HDC screen = ::GetDC(hwnd);
                    HBITMAP grown = CreateCompatibleBitmap(screen, nw, nh);
                    ::ReleaseDC(hwnd, screen);
                    // The old bitmap is given up only once the larger one exists.
                    if (grown) {
                        if (metrics->bitmap) DeleteObject(metrics->bitmap);
                        metrics->bitmap = grown;
                        metrics->bitmapSize = uint32_t(nw & 0xFFFF) | uint32_t(nh & 0xFFFF) << 16;
                    }
                }
            }
            return result;
        }
        default:
            break;
    }
    return EWnd::WindowProc(message, wParam, lParam);
}
