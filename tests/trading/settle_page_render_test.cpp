// The report page as a browser shows it: Chromium, headless and kept off the network, renders toji.html from the
// account folder with its style sheet and its chart, read by relative paths.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "trading/settle_report.h"
#include "vcl/graphic.h"
#include "win32/layer.h"

namespace {

// Renders a finished report page in a real browser and judges the screenshot by its colours. The
// test fills StatementLists by hand, writes the page, style sheet and chart into a temporary
// account folder, and has Chromium save a PNG of it. ReadAnyPng decodes that file into a Picture,
// and CountOf counts the pixels of one exact colour. The files must all be in place before the
// browser starts, because the page finds them by relative path.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
};

// 8-bit RGB or RGBA PNG, every row filter.
bool ReadAnyPng(const std::string& path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    const std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // PNG numbers are big-endian. The uint8_t casts stop bytes above 0x7f from being
    // sign-extended; the lambda checks no bounds, so each use follows a size check.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(f[at])) << 24 | uint32_t(uint8_t(f[at + 1])) << 16 | uint32_t(uint8_t(f[at + 2])) << 8 |
               uint32_t(uint8_t(f[at + 3]));
    };
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk, which holds the width at 16,
    // the height at 20, the bit depth at 24 and the colour type at 25.
    if (f.size() < 33 || uint8_t(f[24]) != 8) return false;
    p.width = int(be32(16));
    p.height = int(be32(20));
    const int channels = f[25] == 6 ? 4 : f[25] == 2 ? 3 : 0;
    // The limit keeps the buffer below bounded: 4000 by 4000 RGBA needs 4000 * 16001 bytes, about
    // 64 MB.
    if (!channels || p.width <= 0 || p.height <= 0 || p.width > 4000 || p.height > 4000) return false;
    std::string packed;
    // A chunk is a length, a type, its data and a checksum, so 12 bytes surround the data. The
    // IDAT pieces are joined before inflating because together they form one zlib stream.
    for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t length = be32(at);
        if (at + 12 + length > f.size()) return false;
        if (f.compare(at + 4, 4, "IDAT") == 0) packed += f.substr(at + 8, length);
        at += 12 + length;
    }
    const size_t stride = size_t(p.width) * channels;
    std::vector<uint8_t> raw(size_t(p.height) * (stride + 1));
    uLongf size = uLongf(raw.size());
    // uncompress also succeeds when the data is shorter than the buffer, so the size is compared
    // as well.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
        size != raw.size())
        return false;
    // The row above the first one counts as zeros, as the filters require.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = raw.data() + size_t(y) * (stride + 1);
        for (size_t x = 0; x < stride; ++x) {
            // a is the same channel of the pixel to the left, b the one above and c the one above
            // left. All are already decoded values, which is why cur is read while it is being
            // filled.
            const int a = x >= size_t(channels) ? cur[x - channels] : 0, b = prev[x],
                      c = x >= size_t(channels) ? prev[x - channels] : 0;
            int v = row[1 + x];
            switch (row[0]) {
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4: {
                    // Paeth picks the neighbour nearest to a + b - c, with ties going to a, then
                    // b. For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is added.
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    break;
            }
            // Filter sums wrap modulo 256: 250 + 10 is stored as 4.
            cur[x] = uint8_t(v);
        }
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = &cur[size_t(x) * channels];
            p.rgb.push_back(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
        }
        prev.swap(cur);
    }
    return true;
}

int CountOf(const Picture& p, uint32_t colour) {
    int n = 0;
    for (uint32_t c : p.rgb) n += c == colour;
    return n;
}

TEST(ReportPageInChromium, RendersTheHeaderAndTheChart) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Chromium on this machine";
    vxtest::RuntimeTree tree;
    StatementLists lists;
    lists.PriceBegin = {{"", 100000}, {"20261214", 103000}, {"20261215", 101500}};
    lists.PriceEnd = {{"20261215", 101500}};
    StatementTrade t{};
    CopyField(t.Contract, "cu2601");
    CopyField(t.Direction, "卖");
    CopyField(t.OpenClose, "平");
    t.CloseProfit = 500;
    t.Volume = 1;
    lists.ChengJiaoJiLu = {t};
    // Both calls store their results in lists, so they come before WriteReport reads it.
    BuildCloseStatistics(lists, 1);
    ComputeMarkToMarketTotal(lists);
    tree.WriteFile("VexaUser/8001/toji.html", WriteReport(lists, {"张三", "8001", "20261214", "20261215"}, 1));
    std::filesystem::copy_file(vxtest::ProjectRoot() + "/dist/program/style.css", tree.User() + "/8001/style.css");
    TBitmap chart;
    LoadChartTemplate((vxtest::ProjectRoot() + "/dist/program/images/Sample.bmp").c_str(), chart);
    DrawEquityChart(lists.PriceBegin, chart);
    std::filesystem::create_directories(tree.User() + "/8001/images");
    ASSERT_TRUE(chart.SaveToFile((tree.User() + "/8001/images/Report_05.bmp").c_str()));

    const std::string shot = tree.Root() + "/toji.png";
    // Kept off the network: every host unresolvable, no background services.
    const std::string command =
        "timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync --disable-domain-reliability "
        "--no-pings --host-resolver-rules='MAP * ~NOTFOUND' --user-data-dir=" +
        tree.Root() + "/chromium --window-size=900,700 --screenshot=" + shot + " file://" + tree.User() +
        "/8001/toji.html >/dev/null 2>&1";
    // timeout ends a hung browser with a non-zero status, so that fails here as well.
    ASSERT_EQ(std::system(command.c_str()), 0);
    Picture page;
    ASSERT_TRUE(ReadAnyPng(shot, page));
    EXPECT_GT(CountOf(page, 0x13658c), 500) << "the header cells and the title bar";
    // 0xff7f28 is RGB 255, 127, 40, the colour the equity curve is drawn in. Only exact matches
    // count, so blended edge pixels are left out and the thresholds are lower bounds.
    EXPECT_GT(CountOf(page, 0xff7f28), 100) << "the equity curve of the chart";
}

}  // namespace
