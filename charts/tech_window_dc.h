// The DC a candlestick chart's painters draw on.
#pragma once

#include "win32/win32.h"

class TTechForm;

// The DC given, or the chart window's own when none is, released on destruction.
class TechWindowDc {
  public:
    TechWindowDc(TTechForm* form, HDC given);
    ~TechWindowDc();
    TechWindowDc(const TechWindowDc&) = delete;
    TechWindowDc& operator=(const TechWindowDc&) = delete;
    HDC Get() const { return dc_; }

  private:
    TTechForm* form_;
    HDC dc_;
    bool own_ = false;
};
