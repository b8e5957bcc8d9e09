// Flood fills: the area around a point, bounded by a border colour (FLOODFILLBORDER) or made of one colour
// (FLOODFILLSURFACE), painted with the DC's brush inside its clipping.
#include <vector>

#include "win32/wingdi.h"
#include "win32/winuser.h"

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type) {
    RECT box{};
    if (GetClipBox(dc, &box) == ERROR || x < box.left || x >= box.right || y < box.top || y >= box.bottom) return FALSE;
    color &= 0xFFFFFF;
    int width = box.right - box.left, height = box.bottom - box.top;
    std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels[static_cast<size_t>(row) * width + col] = GetPixel(dc, box.left + col, box.top + row) & 0xFFFFFF;
    auto inside = [&](int col, int row) {
        COLORREF c = pixels[static_cast<size_t>(row) * width + col];
        return type == FLOODFILLSURFACE ? c == color : c != color;
    };
    int sx = x - box.left, sy = y - box.top;
    if (!inside(sx, sy)) return FALSE;
    // Span fill over a copy of the pixels: the spans are found first and painted with the brush after.
    std::vector<bool> taken(pixels.size(), false);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    std::vector<RECT> spans;
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        if (taken[static_cast<size_t>(cy) * width + cx] || !inside(cx, cy)) continue;
        int left = cx, right = cx;
        while (left > 0 && !taken[static_cast<size_t>(cy) * width + left - 1] && inside(left - 1, cy)) --left;
        while (right + 1 < width && !taken[static_cast<size_t>(cy) * width + right + 1] && inside(right + 1, cy))
            ++right;
        for (int i = left; i <= right; ++i) taken[static_cast<size_t>(cy) * width + i] = true;
        spans.push_back(RECT{box.left + left, box.top + cy, box.left + right + 1, box.top + cy + 1});
        for (int ny : {cy - 1, cy + 1}) {
            if (ny < 0 || ny >= height) continue;
            for (int i = left; i <= right; ++i)
                if (!taken[static_cast<size_t>(ny) * width + i] && inside(i, ny)) stack.emplace_back(i, ny);
        }
    }
    auto brush = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
    for (const RECT& r : spans) FillRect(dc, &r, brush);
    return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF border) {
    return ExtFloodFill(dc, x, y, border, FLOODFILLBORDER);
}
