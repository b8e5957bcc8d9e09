// The toolbar's view commands end to end: a row of the start board clicked, the toolbar's K线图 opens that row's
// candlestick chart in the board's place (the simulator is asked for that contract's bars), PageDown in the chart
// steps to the next row's contract, and 数据刷新's hot key asks for the bars of the chart's contract again.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "screen_session.h"
#include "tools/marketgen/exchange_blocks.h"

namespace {

using namespace screen;

// A column of the board right of the toolbar down the left, inside its row-number column.
constexpr int kProbeX = 120;
constexpr int kPageTop = 60, kPageBottom = 1040;
// The main toolbar's buttons by their places in the skin's image strip.
constexpr int kKLineImage = 2;
// The bars request of the info channel: the period byte, the market id, then the code.
constexpr uint8_t kBarsRequest = 12;
constexpr size_t kBarsCodeAt = 3;
// A stepped-to chart asks for its bars, then once more for the tail its stale file was cut back to, and perhaps once
// again when the clock passes a minute meanwhile.
constexpr size_t kSettledBars = 4;

class ViewCommandsScreen : public ScreenSession {
  protected:
    // The codes the simulator was asked bars of, in order.
    std::vector<std::string> BarRequests() const {
        std::vector<std::string> codes;
        for (const auto& f : sim_.Requests(quotesim::Channel::Info)) {
            if (f.fields.type != kBarsRequest || f.body.size() <= kBarsCodeAt) continue;
            const char* code = f.body.c_str() + kBarsCodeAt;
            codes.emplace_back(code, strnlen(code, f.body.size() - kBarsCodeAt));
        }
        return codes;
    }
    // Waits (bounded) until the simulator was asked bars of the code more than `before` times.
    bool WaitForBars(const std::string& code, size_t before, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            size_t n = 0;
            for (const std::string& c : BarRequests()) n += c == code;
            if (n > before) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // With the toolbar at the left (layout 0) the chart buttons show: their column below the menu bar.
    bool FindLeftToolButton(const Grab& g, int image, int& x, int& y) {
        return FindSkinPicture(g, "toolbar.bmp", image, 0, 30, 120, g.height, x, y);
    }
    size_t BarsOf(const std::string& code) const {
        size_t n = 0;
        for (const std::string& c : BarRequests()) n += c == code;
        return n;
    }
};

TEST_F(ViewCommandsScreen, KLineButtonOpensTheClickedRowsChartPageDownStepsAndRefreshAsksAgain) {
    // The layout with the toolbar down the left, which holds the 走势图 and K线图 buttons.
    tree_.WriteFile("vexa/cfg/defui.ini", "[UI]\r\nLayout=0\r\n");
    tree_.WriteFile("VexaUser/HotKey.ini", "[HotKey]\r\nh62=CTRL+E\r\n");
    Window frame;
    // The trading area below the board stays: this toolbar has no 交易 button, and the rows above it suffice.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    const uint32_t title = SchemeColour(33);
    int titleTop = -1, rowHeight = 0;
    Grab board;
    ASSERT_TRUE(GrabUntil(
        "view_board", board,
        [&](const Grab& g) {
            BoardRows rows;
            if (!FindBoard(g, title, rows, kProbeX, kPageTop, kPageBottom)) return false;
            titleTop = rows.titleTop;
            rowHeight = rows.rowHeight;
            return true;
        },
        60))
        << "no start board";

    // The start board lists the first exchange block's futures in their order.
    const auto served = marketgen::ExchangeBlocks(sim_.Market());
    const auto& members = served.at(0).blocks.at(0).members;
    ASSERT_GE(members.size(), 3u);
    const std::string second = members[1].code, third = members[2].code;

    // Row 2 clicked, then the toolbar's K线图.
    Click(kProbeX + 200, titleTop + 2 * rowHeight + rowHeight / 2);
    int kx = 0, ky = 0;
    ASSERT_TRUE(FindLeftToolButton(board, kKLineImage, kx, ky)) << "no K线图 button on the toolbar";
    const size_t secondBefore = BarsOf(second);
    Click(kx, ky);
    ASSERT_TRUE(WaitForBars(second, secondBefore, 30))
        << "the chart did not ask for the row's bars; asked: " << BarRequests().size();
    Grab chart;
    EXPECT_TRUE(GrabUntil(
        "view_kline", chart, [&](const Grab& g) { return g.Count(title, 30, 60, 1600, 120) < 100; }, 30))
        << "the board still shows";

    // PageDown in the chart: the next row's contract.
    Click(900, 500);
    const size_t thirdBefore = BarsOf(third);
    Key("Next");
    EXPECT_TRUE(WaitForBars(third, thirdBefore, 30)) << "PageDown did not step to the next row's contract";
    // The chart asks for what its files lack and then stops: each answer must not bring another request.
    WaitForBars(third, thirdBefore + kSettledBars, 3);
    const size_t settled = BarsOf(third);
    ASSERT_LE(settled - thirdBefore, kSettledBars) << "the chart keeps asking for the contract's bars";

    // 数据刷新 by its hot key, given one in the user's keys: the chart's bars asked for again. Only a reload holds
    // off another of the same contract for two seconds; opening and stepping do not, so this one goes at once.
    const size_t reloadBefore = BarsOf(third);
    ASSERT_FALSE(WaitForBars(third, reloadBefore, 2)) << "the chart asked again before 数据刷新";
    Click(900, 500);
    Key("ctrl+e");
    EXPECT_TRUE(WaitForBars(third, reloadBefore, 30)) << "数据刷新 did not ask for the bars again";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
