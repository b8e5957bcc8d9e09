// TTimer on the layer's thread timers: the timer id finds the component, so a WM_TIMER that outlives its
// component finds nothing.
#include "vcl/timer.h"

#include <unordered_map>

#include "win32/winuser.h"

namespace {

std::unordered_map<UINT_PTR, TTimer*>& Timers() {
    static auto* timers = new std::unordered_map<UINT_PTR, TTimer*>;
    return *timers;
}

void TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Timers().find(id);
    if (it != Timers().end()) it->second->Fire();
}

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    enabled_ = false;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
    if (interval_ == ms) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    UpdateTimer();
}

// As the VCL's timer: it runs only while enabled, with an interval and a handler.
void TTimer::UpdateTimer() {
    if (id_) {
        KillTimer(nullptr, id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ != 0 && onTimer_ && !(GetComponentState() & csDestroying)) {
        id_ = SetTimer(nullptr, 0, interval_, TimerProc);
        if (id_) Timers()[id_] = this;
    }
}

void TTimer::Fire() {
    if (!enabled_ || !onTimer_) return;
    auto handler = onTimer_;  // the handler may free this timer
    handler(this);
}
