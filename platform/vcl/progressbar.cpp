// TProgressBar.
#include "vcl/progressbar.h"

#include <algorithm>
#include <cstdint>

#include "win32/wingdi.h"

// Keeps a position between min and max and paints it as a bar filled from the left. SetMin and
// SetMax drag the other bound along when the two would cross, so std::clamp in SetPosition gets an
// ordered range. StepIt and Paint do their sums in 64 bits, since the distance between two ints
// may not fit in one.
TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner) {
    width_ = 150;
    height_ = 16;
    controlStyle_ &= ~csAcceptsControls;
}

void TProgressBar::SetMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    SetPosition(position_);
    Invalidate();
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetPosition(position_);
    Invalidate();
}

void TProgressBar::SetPosition(int v) {
    v = std::clamp(v, min_, max_);
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void TProgressBar::StepIt() {
    // Past either end the bar starts over from the other, by what was left of the step.
    int64_t range = static_cast<int64_t>(max_) - min_;
    int64_t next = static_cast<int64_t>(position_) + step_;
    // From 95 in 0 to 100 a step of 10 gives 105, which wraps to 5; landing exactly on max_ stays
    // there.
    if (range > 0 && next > max_) next = min_ + (next - max_) % range;
    if (range > 0 && next < min_) next = max_ - (min_ - next) % range;
    SetPosition(static_cast<int>(std::clamp<int64_t>(next, min_, max_)));
}

void TProgressBar::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    RECT r = GetClientRect();
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    int64_t range = static_cast<int64_t>(max_) - min_;
    if (range <= 0 || r.right <= r.left) return;
    // Rounds down: 148 pixels at position 45 of 0 to 100 fill 66.
    int filled = static_cast<int>((r.right - r.left) * (static_cast<int64_t>(position_) - min_) / range);
    RECT bar{r.left, r.top, r.left + filled, r.bottom};
    if (filled > 0) FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
}
