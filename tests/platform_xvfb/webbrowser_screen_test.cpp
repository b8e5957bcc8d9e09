// The HTML view on the display server: a page from an nginx on loopback with a ruled table and an image shows its
// cells in their colours, each cell parted from its neighbours by the rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "tests/shared/bmp_file.h"
#include "tests/shared/proxy_peers.h"
#include "vcl/form.h"
#include "vcl/webbrowser.h"
#include "win32/wingdi.h"

namespace {

namespace fs = std::filesystem;

using testbmp::SolidBmp;

// The bounds of the pixels found, with right and bottom inclusive. The edges start inside out so
// that the first pixel sets all four; a box with count 0 keeps left at 1 << 30 and right at -1.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    int MidX() const { return (left + right) / 2; }
    int MidY() const { return (top + bottom) / 2; }
};

// Takes exact matches only. Blended pixels around a cell's text do not count, but the plain fill
// around the text still stretches the box to the cell's edges.
Box BoxOf(const std::vector<COLORREF>& pixels, int w, int h, COLORREF color) {
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<size_t>(y) * w + x] == color) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

// The three channels add up to 0 for the black rule and to at least 255 for each cell colour, so a
// limit of 200 tells them apart.
bool Dark(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
}

}  // namespace

TEST(WebBrowserOnScreen, ATableFromTheServerShowsItsRuledCellsAndTheImage) {
    // The process id keeps test processes running at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("vxwebscreen-" + std::to_string(getpid()));
    fs::create_directories(root / "images");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the server starts.
    std::ofstream(root / "images" / "mark.bmp", std::ios::binary) << SolidBmp(40, 20, 255, 0, 255);
    std::ofstream(root / "grid.css") << "td { border: 2px solid #000000; height: 40px; }\n";
    // The backslash in the image's path has to be taken as a slash for the request to reach
    // images/mark.bmp. With collapsed borders, neighbouring cells share one rule.
    std::ofstream(root / "quote.html")
        << "<html><head><meta charset=\"gbk\"><link rel=\"stylesheet\" href=\"grid.css\"></head><body>"
           "<table cellspacing=\"0\" cellpadding=\"6\" style=\"border-collapse: collapse\">"
           "<tr><td width=\"90\" bgcolor=\"#ff0000\">上涨</td><td width=\"90\" bgcolor=\"#00ff00\">下跌</td></tr>"
           "<tr><td bgcolor=\"#0000ff\">持平</td><td bgcolor=\"#ffff00\">停牌</td></tr></table>"
           "<p><img src=\"images\\mark.bmp\"></p></body></html>";
    std::string why;
    auto server = peers::StartNginx(root.string(), "", why);
    ASSERT_NE(server, nullptr) << why;

    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(200, 150, 420, 320);
    auto* browser = new TCppWebBrowser(form);
    browser->SetBounds(0, 0, 420, 320);
    browser->Parent = form;
    bool complete = false;
    // Set before Navigate, so the completion cannot be missed.
    browser->OnDocumentComplete = [&](TObject*, const std::u16string&) { complete = true; };
    form->Show();
    std::string url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/quote.html";
    // The address is plain ASCII, so widening it character by character is enough.
    std::u16string wide(url.begin(), url.end());
    browser->Navigate(wide.c_str());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return complete; }, 60000));

    const int w = 420, h = 320;
    std::vector<COLORREF> shot;
    RECT wr;
    // The grab takes screen coordinates, so the view's place is asked of the window.
    GetWindowRect(browser->Handle, &wr);
    // The display shows the page once the view has painted.
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] { return VclGrabScreen(wr.left, wr.top, w, h, shot) && BoxOf(shot, w, h, RGB(255, 255, 0)).count > 0; }));
    packgrab::SavePng("webbrowser_table", shot, w, h);

    Box red = BoxOf(shot, w, h, RGB(255, 0, 0)), green = BoxOf(shot, w, h, RGB(0, 255, 0));
    Box blue = BoxOf(shot, w, h, RGB(0, 0, 255)), yellow = BoxOf(shot, w, h, RGB(255, 255, 0));
    for (const Box* b : {&red, &green, &blue, &yellow}) {
        // The edges are inclusive, so a difference of 60 means 61 pixels. A colour that was not
        // found gives a large negative difference and fails here too.
        EXPECT_GE(b->right - b->left, 60);
        EXPECT_GE(b->bottom - b->top, 25);
    }
    // Two rows of two cells, in the page's order.
    EXPECT_LT(red.right, green.left);
    EXPECT_LT(blue.right, yellow.left);
    EXPECT_LT(red.bottom, blue.top);
    EXPECT_LT(green.bottom, yellow.top);
    // Two pixels of slack allow for how the shared borders are divided between the cells.
    EXPECT_NEAR(red.top, green.top, 2);
    EXPECT_NEAR(red.left, blue.left, 2);
    // A rule parts each pair of neighbouring cells.
    auto ruleBetween = [&](int x0, int x1, int y0, int y1) {
        // Looks for one dark pixel in the gap, both ends included. If red ended at 97 and green
        // began at 100, columns 98 and 99 would be searched; cells that touch leave an empty range
        // and give false.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Dark(shot[static_cast<size_t>(y) * w + x])) return true;
        return false;
    };
    // Probed along the middle of the cells, and only between their boxes, so dark text inside a
    // cell cannot pass for a rule.
    EXPECT_TRUE(ruleBetween(red.right + 1, green.left - 1, red.MidY(), red.MidY()));
    EXPECT_TRUE(ruleBetween(red.MidX(), red.MidX(), red.bottom + 1, blue.top - 1));
    EXPECT_TRUE(ruleBetween(blue.right + 1, yellow.left - 1, blue.MidY(), blue.MidY()));
    // The image below the table.
    Box mark = BoxOf(shot, w, h, RGB(255, 0, 255));
    // The image is 40 by 20, so at least 800 pixels must carry its colour.
    EXPECT_GE(mark.count, 40 * 20);
    EXPECT_GT(mark.top, blue.bottom);

    // The view goes before the server it loads from, and the folder goes last, once the server no
    // longer serves it.
    delete form;
    server.reset();
    fs::remove_all(root);
}
