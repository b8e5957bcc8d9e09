// TTechForm: every change of the picture goes through one entry. What changed is noted and drawn once, when the
// message queue turns: a burst of deals (one packet of the real-time feed, or a backlog on a loaded machine) or of
// key presses costs one render instead of one each, so input and painting keep their turn.
#include "charts/tech_form.h"
#include "charts/tech_invalidate.h"

namespace {

constexpr uint8_t kDirtyWindow = static_cast<uint8_t>(ChartDirty::Window);
constexpr uint8_t kDirtyInfo = static_cast<uint8_t>(ChartDirty::Info);

}  // namespace

static_assert((static_cast<uint8_t>(ChartDirty::Picture) & ~kDirtyWindow) == 2, "the picture's own flag");
static_assert((static_cast<uint8_t>(ChartDirty::LastBar) & ~kDirtyWindow) == 8, "the newest bar's own flag");

bool ChartRenderQueue::Note(uint8_t what, HWND to) {
    due |= what;
    // A message posted to a window since made again never comes: the one there is now is asked.
    if (posted && to && to == window) return true;
    window = to;
    posted = to && PostMessageA(to, WM_CHART_RENDER, 0, 0);
    return posted;
}

void TTechForm::Invalidate(ChartDirty what) {
    // Without a window there is no queue to wait for.
    if (!render.Note(static_cast<uint8_t>(what), HandleAllocated() ? GetHandle() : nullptr)) RenderNow();
}

void TTechForm::RenderNow() {
    const uint8_t due = render.Take();
    bool newestOnly = false;
    if (due & kDirtyPictureBit)
        RenderChart();
    else if (due & kDirtyLastBarBit)
        newestOnly = RenderLastBar();
    if ((due & kDirtyWindow) && newestOnly && HandleAllocated()) {
        ++redrawCount;
        Compose(&lastBarRects);
    } else if (due & kDirtyWindow) {
        RedrawChart(true);
    }
    if (due & kDirtyInfo) UpdateInfoWindow();
}

void TTechForm::OnChartRender() {
    render.Arrived();
    RenderNow();
}
