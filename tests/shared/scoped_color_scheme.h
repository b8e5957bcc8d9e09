// The colour scheme a test changes comes back as it was at the end of the scope (or of the fixture), so a suite's
// later tests paint in the scheme they expect.
#pragma once

#include "core/color_scheme.h"

namespace vxtest {

class ScopedColorScheme {
  public:
    ScopedColorScheme() : saved_(ColorScheme) {}
    ~ScopedColorScheme() { ColorScheme = saved_; }
    ScopedColorScheme(const ScopedColorScheme&) = delete;
    ScopedColorScheme& operator=(const ScopedColorScheme&) = delete;

  private:
    COLORSCHEME saved_;
};

}  // namespace vxtest
