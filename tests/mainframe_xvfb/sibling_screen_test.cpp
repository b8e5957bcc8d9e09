// The colour tool on a real display: "颜色字体(&T)" of the tools menu starts the sibling (the stand-in as acctool),
// which writes a new quote-strip colour into the user's colour file and tells the main window; the strip repaints in it
// (grabs saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "charts/tech_form.h"
#include "core/color_scheme.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/shared/frame_board.h"
#include "tests/shared/png_grab.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

class ColourToolOnScreen : public FrameOverCopper {
  protected:
    ColourToolOnScreen() : FrameOverCopper(6) {
        saved_ = ColorScheme;
        markets_.Tree().WriteFile("vexa/cfg/UserPath.ini", "[Path]\r\nUserPath=" + markets_.Tree().User() + "/\r\n");
        tool_ = markets_.Tree().Program() + "/acctool";
        std::filesystem::copy_file(VX_PEERSTUB, tool_, std::filesystem::copy_options::overwrite_existing);
        std::ofstream(tool_ + ".script") << "colour 255\n";
    }
    ~ColourToolOnScreen() override {
        CloseTestFrame(frame_, false);
        ColorScheme = saved_;
    }
    std::string Report() const {
        std::ifstream in(tool_ + ".report");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Pixels of the quote strip in the colour.
    size_t StripPixels(COLORREF colour, const char* grab) {
        const WindowImage image = GrabWindow(frame_->DrawGrid1->GetHandle());
        if (!image.Valid()) return 0;
        packgrab::SavePng(grab, image.pixels, image.width, image.height);
        return size_t(std::count(image.pixels.begin(), image.pixels.end(), colour));
    }

    COLORSCHEME saved_;
    std::string tool_;
};

}  // namespace

TEST_F(ColourToolOnScreen, TheToolsNewStripColourReachesTheQuoteStrip) {
    ShowFrame();
    ASSERT_TRUE(frame_->DrawGrid1->Visible);
    ASSERT_TRUE(PumpUntil([&] { return StripPixels(COLORREF(frame_->DrawGrid1->Color), "strip_before") > 0; }));
    EXPECT_EQ(StripPixels(RGB(255, 0, 0), "strip_before"), 0u);

    frame_->N67->Click();
    ASSERT_TRUE(PumpUntil([&] { return Report().find("done") != std::string::npos; }, 30000)) << Report();
    ASSERT_TRUE(PumpUntil([&] { return StripPixels(RGB(255, 0, 0), "strip_after") > 0; }, 30000)) << Report();
    EXPECT_EQ(frame_->DrawGrid1->Color, static_cast<TColor>(RGB(255, 0, 0)));
}
