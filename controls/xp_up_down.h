// TXPUpDown: the spin buttons of the price and volume fields. The base keeps the counting, the range, the
// associated edit and the auto-repeat; this control paints a light-blue face with a hot or pressed half.
#pragma once

#include "vcl/updown.h"

// The half of an extent c a position v falls in: 1 the first, 2 the second, 0 the middle pixel of an odd extent.
int XPUpDownHalf(int v, int c);
// The vertical face in a state (0 none, 1/2 first/second half pressed, 3/4 first/second half hot).
void DrawXPUpDown(HDC dc, int width, int height, int state);

class TXPUpDown : public TUpDown {
  public:
    explicit TXPUpDown(TComponent* owner) : TUpDown(owner) {}
    void WndProc(TMessage& message) override;

    void OnPaint(HDC dc);
    int ButtonState() const { return state_; }
    int TrackingFlag() const { return tracking_; }

  private:
    int HalfAt(int x, int y) const;
    void OnMouseMove(WPARAM keys, int x, int y);
    void OnMouseLeave();
    void SetState(int state);

    int tracking_ = 0;
    int state_ = 0;
};
