// The price band of an order button of panel A as a grab shows it: the top 5/14 of the face inside its 4-pixel
// frame, and the grey line two pixels under it from the third pixel to the third from the right.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "testing/harness.h"
#include "win32/wingdi.h"

namespace vxtest {

constexpr COLORREF kBandLine = RGB(172, 168, 153);

inline int BandBottom(const WindowImage& image) {
    return 4 + (image.height - 8) * 5 / 14;
}

inline std::vector<COLORREF> BandPixels(const WindowImage& image) {
    std::vector<COLORREF> pixels;
    for (int y = 4; y < BandBottom(image); ++y)
        for (int x = 4; x < image.width - 4; ++x) pixels.push_back(image.At(x, y));
    return pixels;
}

inline void ExpectBandLine(const WindowImage& image) {
    for (int x = 6; x < image.width - 6; ++x) EXPECT_EQ(image.At(x, BandBottom(image) + 2), kBandLine) << x;
}

}  // namespace vxtest
