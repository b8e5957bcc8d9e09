// Pane coordinates of the indicator painters and the search of a bar by time.
#include "formula/pane_coords.h"

#include <utility>

#include "marketdata/data_records.h"
#include "win32/wingdi.h"

int PaneYFromOffset(bool reversed, const RECT& pane, int offset) {
    return reversed ? pane.top + PaneTopMargin + offset : pane.bottom - offset;
}

namespace {
// Painters hand over corners in any order; a flipped vertical span keeps the same one-pixel shift as the charts.
RECT Normalized(const RECT& rect) {
    RECT r = rect;
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) {
        const int32_t top = r.top;
        r.top = r.bottom + 1;
        r.bottom = top + 1;
    }
    return r;
}
}  // namespace

int FillRectNormalized(HDC dc, const RECT& rect, HBRUSH brush) {
    const RECT r = Normalized(rect);
    return FillRect(dc, &r, brush);
}

int FrameRectNormalized(HDC dc, const RECT& rect, HBRUSH brush) {
    const RECT r = Normalized(rect);
    return FrameRect(dc, &r, brush);
}

int FindBarAtOrBefore(const BarRecord* bars, int count, uint32_t time) {
    if (!bars || count <= 0 || time < bars[0].time) return -1;
    if (bars[count - 1].time < time) return count - 1;
    int low = 0, high = count - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (bars[mid].time == time) return mid;
        if (bars[mid].time > time) {
            high = mid - 1;
            if (high >= 0 && bars[high].time <= time) return high;
        } else {
            low = mid + 1;
            if (low < count && bars[low].time > time) return mid;
        }
    }
    return high;
}
