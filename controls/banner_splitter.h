// TBannerSplitter: a splitter on whose face its owner may write after it is filled (the trading area's splitter
// carries the lost-link banner).
#pragma once

#include "vcl/extctrls.h"

class TBannerSplitter : public TSplitter {
  public:
    explicit TBannerSplitter(TComponent* owner) : TSplitter(owner) {}
    TNotifyEvent OnPaint;

  protected:
    void Paint() override;
};
