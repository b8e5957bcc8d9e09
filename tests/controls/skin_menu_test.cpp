// Popup-menu skin: the stripe, flat frame and white inside drawn around a menu's client area, which stays the
// items' own.
#include "controls/skin_menu.h"

#include <gtest/gtest.h>

#include "pack_fixtures.h"

using packtest::MemorySurface;

namespace {

// Shared by both functions below and by every test of the fixture, hence the reset in SetUp.
int gGradientCalls = 0;
// Counts and passes the call on to the real GradientFill, so the pixels can be checked as well as
// the number of calls.
BOOL CountingGradient(HDC dc, TRIVERTEX* v, ULONG n, void* mesh, ULONG m, ULONG mode) {
    ++gGradientCalls;
    return GradientFill(dc, v, n, mesh, m, mode);
}
// Reports failure and draws nothing, so any colour found in the stripe afterwards comes from the
// fallback.
BOOL FailingGradient(HDC, TRIVERTEX*, ULONG, void*, ULONG, ULONG) {
    ++gGradientCalls;
    return FALSE;
}

// The two colours and the gradient entry are shared state outside the fixture. The member
// initialisers save them when the fixture is constructed, before the test body can change them,
// and TearDown puts them back so that no test alters the next one's drawing.
struct SkinColours : ::testing::Test {
    COLORREF dark = MenuDarkColor, light = MenuLightColor;
    CSkinMenu::GradientFillEntry entry = CSkinMenu::gradientFill;
    void SetUp() override { gGradientCalls = 0; }
    void TearDown() override {
        MenuDarkColor = dark;
        MenuLightColor = light;
        CSkinMenu::gradientFill = entry;
    }
};

// The surface starts in this blue, which the frame does not use; a pixel still blue was not drawn
// on.
constexpr COLORREF kClient = RGB(0, 0, 255);
constexpr int W = 100, H = 60;
const RECT kWindow{0, 0, W, H};
// The left border is 8 wide and the others 3. Right and bottom are exclusive, so the client covers
// columns 8 to 96 and rows 3 to 56.
const RECT kClientRect{8, 3, W - 3, H - 3};

}  // namespace

using SkinMenuFrame = SkinColours;

TEST_F(SkinMenuFrame, StripeFrameAndWhiteAroundAnUntouchedClient) {
    CSkinMenu::gradientFill = CountingGradient;
    MemorySurface m(W, H, kClient);
    CSkinMenu::DrawFrame(m.dc, kWindow, kClientRect);
    struct Pixel {
        int x, y;
        COLORREF colour;
        const char* what;
    } table[] = {
        {0, 0, 0x0088600D, "frame top-left"},
        {W - 1, H - 1, 0x0088600D, "frame bottom-right"},
        {W - 1, 0, 0x0088600D, "frame top-right"},
        {0, H - 1, 0x0088600D, "frame bottom-left"},
        {1, 1, RGB(255, 255, 255), "inside"},
        {2, 30, RGB(255, 255, 255), "left of the stripe"},
        {3, 2, RGB(255, 255, 255), "above the stripe"},
        {3, H - 3, RGB(255, 255, 255), "below the stripe"},
        {3, 3, 0x0088600D, "stripe top is MenuDark"},
        {7, 3, 0x0088600D, "stripe's last column"},
        {W - 2, 30, RGB(255, 255, 255), "right border"},
        {8, 30, kClient, "client untouched"},
        {50, 3, kClient, "client's top row"},
    };
    for (const auto& p : table) EXPECT_EQ(m.At(p.x, p.y), p.colour) << p.what;
    // Row 56 is the stripe's last, since row 57 is already white. The gradient only comes close to
    // its end colour there, so each channel may differ by 6.
    COLORREF bottom = m.At(5, H - 4);
    EXPECT_NEAR(GetRValue(bottom), GetRValue(0x00D0C09F), 6);
    EXPECT_NEAR(GetGValue(bottom), GetGValue(0x00D0C09F), 6);
    EXPECT_NEAR(GetBValue(bottom), GetBValue(0x00D0C09F), 6);
    EXPECT_EQ(gGradientCalls, 1);
}

TEST_F(SkinMenuFrame, EqualColoursGiveASolidStripeWithoutTheGradient) {
    CSkinMenu::gradientFill = CountingGradient;
    MenuDarkColor = MenuLightColor = RGB(200, 30, 40);
    MemorySurface m(W, H, kClient);
    CSkinMenu::DrawFrame(m.dc, kWindow, kClientRect);
    EXPECT_EQ(gGradientCalls, 0);
    // The whole stripe height, rows 3 to 56, must be one colour; the assertion stops at the first
    // row that is not.
    for (int y = 3; y < H - 3; ++y) ASSERT_EQ(m.At(5, y), RGB(200, 30, 40)) << y;
}

TEST_F(SkinMenuFrame, AFailedGradientFallsBackToSolidDark) {
    CSkinMenu::gradientFill = FailingGradient;
    MemorySurface m(W, H, kClient);
    CSkinMenu::DrawFrame(m.dc, kWindow, kClientRect);
    EXPECT_EQ(gGradientCalls, 1);
    // The same pixel is close to the light colour after a working gradient; the dark one here
    // shows the fallback filled down to the last row.
    EXPECT_EQ(m.At(5, H - 4), 0x0088600Du);
}

TEST_F(SkinMenuFrame, TinyWindowsDrawNoStripe) {
    CSkinMenu::gradientFill = CountingGradient;
    MemorySurface m(10, 6, kClient);
    // This client has its right edge left of its left edge and no height, so there is no stripe to
    // fill, yet the frame is still drawn.
    CSkinMenu::DrawFrame(m.dc, RECT{0, 0, 10, 6}, RECT{8, 3, 7, 3});
    EXPECT_EQ(gGradientCalls, 0);
    EXPECT_EQ(m.At(0, 0), 0x0088600Du);
    CSkinMenu::DrawFrame(m.dc, RECT{0, 0, 0, 0}, RECT{0, 0, 0, 0});  // nothing to draw, no fault
}
