// TTechForm: every change of the picture goes through one entry. What changed is noted and drawn once, when the
// message queue turns and at most once a screen frame: a burst of deals (the packets of the real-time feed, or a
// backlog on a loaded machine) or of key presses costs one render instead of one each, so input and painting keep
// their turn.
#include "charts/tech_form.h"
#include "charts/tech_invalidate.h"

namespace {

constexpr uint8_t kDirtyWindow = static_cast<uint8_t>(ChartDirty::Window);
constexpr uint8_t kDirtyInfo = static_cast<uint8_t>(ChartDirty::Info);
constexpr uint8_t kPictureOwn = 2;
constexpr uint8_t kLastBarOwn = 8;

}  // namespace

static_assert((static_cast<uint8_t>(ChartDirty::Picture) & ~kDirtyWindow) == kPictureOwn, "the picture's own flag");
static_assert((static_cast<uint8_t>(ChartDirty::LastBar) & ~kDirtyWindow) == kLastBarOwn, "the newest bar's own flag");

bool ChartRenderQueue::Note(uint8_t what, HWND to) {
    due |= what;
    // Only the feed's changes of the newest bar wait for the frame's end: anything more (a key's zoom, a new period)
    // is drawn when the queue turns, with them.
    const bool paced = frame_ > Clock::duration::zero() && (due & kLastBarOwn) && !(due & kPictureOwn);
    // A message posted to a window since made again never comes: the one there is now is asked.
    if (posted && to && to == window) {
        if (!timed || paced) return true;
        KillTimer(window, kChartRenderTimer);
    }
    window = to;
    posted = timed = false;
    if (!to) return false;
    const Clock::duration wait = paced ? rendered + frame_ - Clock::now() : Clock::duration::zero();
    if (wait > Clock::duration::zero()) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        timed = posted = SetTimer(to, kChartRenderTimer, UINT(ms), nullptr) != 0;
        if (posted) return true;
    }
    posted = PostMessageA(to, WM_CHART_RENDER, 0, 0) != 0;
    return posted;
}

void ChartRenderQueue::Arrived() {
    if (timed && window) KillTimer(window, kChartRenderTimer);
    posted = timed = false;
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
