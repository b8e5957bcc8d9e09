// The keyboard wizard on a real display: a typed prefix lists its instruments, the current row grey with yellow
// text, the names in blue on white, and the window widened to its longest name with its right edge kept (saved as
// a PNG file when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/smart_kb.h"
#include "tests/board/board_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

int Count(const vxtest::WindowImage& image, COLORREF colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += image.At(x, y) == colour;
    return n;
}

TEST(WizardOnScreen, TheListShowsTheCurrentRowGreyAndTheNamesBlue) {
    vxtest::MarketTree tree({vxtest::BoardMarket(1000, 0, "sh", {10})});
    tree.NameTable("sh", {{"600000", "浦发银行"}, {"600519", "贵州茅台"}, {"600036", "招商银行股份有限公司"}});
    ASSERT_TRUE(tree.Init());
    auto* wizard = new TSmartKB(nullptr);
    wizard->SetBounds(400, 300, wizard->Width, wizard->Height);
    const int right = wizard->Left + wizard->Width;
    wizard->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->Edit1->Focused(); }));
    for (char c : std::string("60")) vxtest::PressKey(wizard->Edit1->Handle, c, std::string(1, c));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->DrawGrid1->RowCount == 3; }));
    EXPECT_GT(wizard->Width, 151) << "widened to the longest name";
    EXPECT_EQ(wizard->Left + wizard->Width, right);

    vxtest::WindowImage grid;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        grid = vxtest::GrabWindow(wizard->DrawGrid1->Handle);
        return grid.Valid() && grid.At(2, 2) == RGB(128, 128, 128);
    }));
    const int w0 = wizard->DrawGrid1->ColWidths[0];
    EXPECT_GT(Count(grid, RGB(255, 255, 0), 0, grid.width, 0, 18), 10) << "yellow text on the current row";
    EXPECT_EQ(grid.At(2, 20), RGB(255, 255, 255));
    EXPECT_GT(Count(grid, RGB(0, 0, 255), w0, grid.width, 18, 36), 10) << "a name in blue";
    EXPECT_GT(Count(grid, RGB(0, 0, 0), 0, w0, 18, 36), 10) << "a code in black";

    RECT r{};
    GetWindowRect(wizard->GetHandle(), &r);
    packgrab::ScreenShot shot(wizard->GetHandle(), r.right - r.left, r.bottom - r.top);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Grab(); }));
    shot.Save("keyboard_wizard");
    delete wizard;
}

}  // namespace
