// TXPPageControl: the page control with its tabs and frame painted in the pack's XP look.
#pragma once

#include "vcl/tabs.h"

class TXPPageControl : public TPageControl {
  public:
    explicit TXPPageControl(TComponent* owner);
    void WndProc(TMessage& message) override;
    // The whole control on dc.
    void OnPaint(HDC dc);

  protected:
    void CreateParams(TCreateParams& params) override { TPageControl::CreateParams(params); }
};
