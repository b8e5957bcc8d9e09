// TTimer: OnTimer every Interval milliseconds while Enabled, on the GUI thread's timers.
#pragma once

#include "vcl/component.h"
#include "vcl/events.h"
#include "win32/wintypes.h"

// Wraps one thread timer whose ticks call the stored handler. A setter that changes something goes
// through UpdateTimer, which kills the running timer and starts another only if all conditions
// hold, so a new Interval also restarts the countdown.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned GetInterval() const { return interval_; }
    void SetInterval(unsigned ms);
    TNotifyEvent GetOnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

    Property<TTimer, bool, &TTimer::GetEnabled, &TTimer::SetEnabled> Enabled{this};
    Property<TTimer, unsigned, &TTimer::GetInterval, &TTimer::SetInterval> Interval{this};
    Property<TTimer, TNotifyEvent, &TTimer::GetOnTimer, &TTimer::SetOnTimer> OnTimer{this};

    void Fire();  // the layer's timer arrived

  private:
    void UpdateTimer();
    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    // Zero while no timer runs; otherwise the key that leads a tick back to this object.
    UINT_PTR id_ = 0;
};
