// The trend chart's cursor jumps and tick paging: Home and End put the cursor on the first or last point of the
// day (or the first or last deal shown), and the tick window moves back or forward by a page or half a page.
#include <algorithm>

#include "charts/trend_form.h"
#include "charts/trend_input.h"
#include "win32/win32.h"

void TRendForm::PageTickWindow(int delta) {
    // A page steps from the window as laid out.
    RenderNow();
    int start = FirstShownTick(Tick) + delta;
    if (delta < 0)
        start = std::max(start, 0);
    else if (start >= Tick.GetTickCount())
        start -= 1;  // the layout brings a start past the end back to a window ending at the last deal
    Tick.windowStart = std::max(start, 0);
    Invalidate(TrendDirty::Layout);
}

void TRendForm::TickPageBack() {
    PageTickWindow(-Tick.GetVisibleCount());
}

void TRendForm::TickPageForward() {
    PageTickWindow(Tick.GetVisibleCount());
}

void TRendForm::TickHalfPageBack() {
    PageTickWindow(-(Tick.GetVisibleCount() / 2));
}

void TRendForm::TickHalfPageForward() {
    PageTickWindow(Tick.GetVisibleCount() / 2);
}

void TRendForm::CursorToFirstPoint() {
    CursorToEnd(false);
}

void TRendForm::CursorToLastPoint() {
    CursorToEnd(true);
}

void TRendForm::CursorToEnd(bool last) {
    if (!CursorBoxShown) {
        CursorBoxShown = true;
        CrossX = CrossY = 0;
    }
    auto movePointer = [this](int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(GetHandle(), &p);
        SkipNextMouseMove = true;
        SetCursorPos(p.x, p.y);
        LastMouseX = x, LastMouseY = y;
    };
    if (attr.modeBits & kTrendTickChart) {
        const int first = FirstShownTick(Tick);
        const int end = std::min(Tick.windowEnd, Tick.GetTickCount());
        const TickPointGeom* points = Tick.GetPricePoints();
        if (!points || end <= first) return;
        const int at = last ? end - 1 : first;
        const TickPointGeom& g = points[at - first];
        Tick.cursorTick = at;
        Tick.cursorX = g.x, Tick.cursorY = g.y;
        movePointer(g.x, g.y);
        const BarRecord bar = TickBarRecord(Tick.GetTicks()[at]);
        ShowTickReadout(g.x, g.y, &bar, true);
        return;
    }
    _TickData* day = MultiTrend.GetDay(MultiTrend.GetCursorDay());
    TrendPointGeom* geometry = day ? day->GetGeometry() : nullptr;
    if (!geometry) return;
    const int at = last ? day->GetPointCount() - 1 : 0;
    if (at < 0) return;
    TrendPointGeom& point = geometry[at];
    MultiTrend.SetCursorAt(point.x);
    movePointer(point.x, point.y);
    ShowTrendReadout(point.x, point.y, &point, day->historyDay);
}
