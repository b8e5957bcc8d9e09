// The candlestick chart end to end: a futures contract opened from the start page through the keyboard wizard, its
// trend chart switched to the candlestick chart, the drawing tool box opened from the main toolbar; tools armed by
// clicks on the box place a segment, a text through its dialog and a golden section; Delete takes the line under the
// pointer alone; a period change and back keeps the rest; after the program is stopped and started again on the same
// tree the drawings stand where they stood. Then Left and Right move the crosshair a bar, and a rubber band opens the
// zone menu whose 区间统计 opens the statistics dialog.
#ifdef VX_FIRST_SCREEN_TESTS

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr const char* kCode = "cu2702";
constexpr int kLineButtonImage = 11;  // the main toolbar's 画线工具 in the skin's image strip
// Places in the price pane (above the VOL and MACD panes, which move with every deal), away from the live last bar
// (right) and the title rows. The golden section is low and flat: its levels beyond the first click, labelled at the
// plot's right, stay below the upper rows CandlesShown reads.
constexpr int kSegmentA[2] = {400, 200}, kSegmentB[2] = {700, 280};
constexpr int kTextAt[2] = {400, 540};
constexpr int kGoldA[2] = {800, 570}, kGoldB[2] = {1000, 635};
// The chart's period link in its title row, left of the cell's right edge.
constexpr int kPeriodLinkLeftOfEdge = 103, kPeriodLinkY = 80;
// The tool kinds of the tool box's buttons used, each found by its picture (the kind's place in linetool.bmp).
constexpr int kSegmentTool = 2, kGoldTool = 5, kTextTool = 15;
// Where the pointer rests while the screen is compared: over the quote strip, off the chart.
constexpr int kAway[2] = {1800, 900};
// The rows of the layer's popup menus: a 3-pixel border, then items of 23 pixels.
constexpr int kMenuBorder = 3, kMenuItem = 23;

// The pointer rests on the item before the click, as a hand that moves to it.
void ChooseMenuItem(const Window& menu, int item) {
    const int y = menu.y + kMenuBorder + item * kMenuItem + kMenuItem / 2;
    MoveTo(menu.x + 30, y);
    Click(menu.x + 40, y);
}

struct Box {
    int left, top, right, bottom;
};

// The rectangle around a point, as wide as a drawing may shift by rounding.
Box Around(const int (&p)[2], int r) {
    return Box{p[0] - r, p[1] - r, p[0] + r, p[1] + r};
}

int Changed(const Grab& a, const Grab& b, const Box& box) {
    return a.Differing(b, box.left, box.top, box.right, box.bottom);
}

// The page's right edge: the first column right of the screen's middle that one colour other than the background
// runs down from the title row to the bottom rows, the active cell's frame. The quote strip beside the page takes
// what its cards need, so the edge moves with their fonts and texts.
int PageRight(const Grab& s, uint32_t background) {
    for (int x = s.width / 2; x < s.width; ++x) {
        const uint32_t colour = s.At(x, 70);
        if (colour == background) continue;
        bool whole = true;
        for (int y = 70; y < 1000 && whole; y += 2) whole = s.At(x, y) == colour;
        if (whole) return x;
    }
    return -1;
}

// The candlestick chart with its bars, told from the trend chart and the start board: no board title colour; at
// the right of the plot's upper rows, where the trend chart writes its percent axis (and a golden section its
// labels further down), only whole grid rows (dotted or solid) on the background; and bars or lines over most
// columns of the plot between the rows that lines cross whole.
bool CandlesShown(const Grab& s, uint32_t title, uint32_t background) {
    if (s.width == 0 || s.Count(title, 30, 60, 1600, 120) >= 100) return false;
    const int right = PageRight(s, background);
    if (right < 1300) return false;
    int gridRows = 0;
    for (int y = 100; y < 440; ++y) {
        const int marks = 70 - s.Count(background, right - 78, y, right - 8, y + 1);
        if (marks > 0 && marks < 34) return false;
        gridRows += marks > 0;
    }
    std::vector<bool> across(size_t(s.height), false);
    for (int y = 150; y < 1000; ++y)
        across[size_t(y)] = 110 - s.Count(background, right - 198, y, right - 88, y + 1) >= 50;
    int columns = 0;
    for (int x = 100; x < 1200; ++x)
        for (int y = 150; y < 1000; ++y)
            if (!across[size_t(y)] && s.At(x, y) != background) {
                ++columns;
                break;
            }
    return gridRows > 0 && columns >= 300;
}

class ChartDrawingScreen : public ScreenSession {
  protected:
    // The market holds at 10:00: the contract's quote of that second keeps the chart's price scale, so drawings stand
    // in the same pixels at every grab and across the restart.
    void ChangeFeed(quotesim::FeedOptions& feed) override {
        feed.elapsedMs = [] { return uint64_t(0); };
    }
    // From the start page: the wizard opens the trend chart of the code, Enter in it the candlestick chart.
    void OpenCandlestickChart(const Window& frame, const char* name) {
        const uint32_t title = SchemeColour(33);
        Grab trend;
        ASSERT_NO_FATAL_FAILURE(OpenTrendChart(frame, kCode, trend, name));
        // Enter reaches the trend chart once it has taken the focus from a click; it is pressed again only while
        // the trend chart still shows (Enter in the candlestick chart would go back). The chart is taken once two
        // grabs in a row show the same bars.
        const uint32_t background = SchemeColour(0);
        Grab candles, last;
        bool shown = false;
        for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
            if (!CandlesShown(candles, title, background)) {
                Click(900, 500);
                Key("Return");
            }
            shown = GrabUntil(
                std::string(name) + "_candles", candles,
                [&](const Grab& s) {
                    const bool settled = last.width == s.width && CandlesShown(s, title, background) &&
                                         CandlesShown(last, title, background) && s.SameAs(last, 100, 100, 1100, 1000);
                    last = s;
                    return settled;
                },
                15);
        }
        ASSERT_TRUE(shown) << "Enter in the trend chart did not show the candlestick chart";
        chart_ = candles;
        periodLink_ = {PageRight(candles, background) - kPeriodLinkLeftOfEdge, kPeriodLinkY};
    }

    // Clicks the toolbar's drawing-tools button and finds the tool box's buttons by their pictures, at the
    // box's place: a child of the main window 204 pixels left of its right edge, 52 below its top.
    void OpenToolBox(const Window& frame) {
        int bx = 0, by = 0;
        ASSERT_TRUE(FindToolButton(chart_, kLineButtonImage, bx, by)) << "no drawing-tools button on the toolbar";
        Click(bx, by);
        MoveTo(kAway[0], kAway[1]);
        const int left = frame.x + frame.width - 214, top = frame.y + 42;
        auto find = [&](const Grab& s, int kind) {
            int x = 0, y = 0;
            if (!FindSkinPicture(s, "linetool.bmp", kind - 1, left, top, left + 110, top + 300, x, y)) return false;
            tools_[kind] = {x, y};
            return true;
        };
        Grab g;
        ASSERT_TRUE(GrabUntil(
            "tool_box", g,
            [&](const Grab& s) { return find(s, kSegmentTool) && find(s, kTextTool) && find(s, kGoldTool); }, 30))
            << "the tool box did not show its buttons' pictures";
        chart_ = g;
    }
    void ClickTool(int kind) { Click(tools_[kind].first, tools_[kind].second); }

    Grab chart_;
    std::pair<int, int> periodLink_;
    std::map<int, std::pair<int, int>> tools_;
};

TEST_F(ChartDrawingScreen, DrawingsPlacedWithTheToolBoxStayOnTheirBarsAcrossARestart) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    ASSERT_NO_FATAL_FAILURE(OpenCandlestickChart(frame, "first"));
    ASSERT_NO_FATAL_FAILURE(OpenToolBox(frame));
    const Grab bare = chart_;
    const Box segmentMiddle = Around({(kSegmentA[0] + kSegmentB[0]) / 2, (kSegmentA[1] + kSegmentB[1]) / 2}, 6);
    const Box textBox{kTextAt[0] - 4, kTextAt[1] - 4, kTextAt[0] + 40, kTextAt[1] + 24};
    const Box goldBox{kGoldA[0] - 4, kGoldA[1] - 4, kGoldB[0] + 4, kGoldB[1] + 4};

    // 两点线段: armed by a click on its button, placed by two clicks; its ends and its middle drawn.
    Click(900, 150);
    ClickTool(kSegmentTool);
    Click(kSegmentA[0], kSegmentA[1]);
    MoveTo((kSegmentA[0] + kSegmentB[0]) / 2, kSegmentA[1]);
    Click(kSegmentB[0], kSegmentB[1]);
    MoveTo(kAway[0], kAway[1]);
    Grab g;
    EXPECT_TRUE(GrabUntil(
        "segment", g,
        [&](const Grab& s) {
            return Changed(bare, s, Around(kSegmentA, 5)) > 0 && Changed(bare, s, Around(kSegmentB, 5)) > 0 &&
                   Changed(bare, s, segmentMiddle) > 0;
        },
        20))
        << "no segment between the two clicks";

    // 文字: one click opens its dialog; the typed text stands at the click.
    ClickTool(kTextTool);
    Click(kTextAt[0], kTextAt[1]);
    Window dialog;
    ASSERT_TRUE(WaitForPopup(frame, 500, 300, dialog, 30)) << "no text dialog";
    ASSERT_TRUE(WaitForFocus(dialog)) << "the text dialog did not take the keyboard";
    Type("VX");
    Key("Return");
    MoveTo(kAway[0], kAway[1]);
    EXPECT_TRUE(GrabUntil(
        "text", g,
        [&](const Grab& s) { return VisibleWindows(program_).size() == 1 && Changed(bare, s, textBox) > 10; }, 20))
        << "no text at the click";

    // 黄金分割线: two clicks, its levels (dotted) across the rows between them.
    ClickTool(kGoldTool);
    Click(kGoldA[0], kGoldA[1]);
    MoveTo(kGoldB[0], kGoldA[1]);
    Click(kGoldB[0], kGoldB[1]);
    MoveTo(kAway[0], kAway[1]);
    // The levels are drawn straight onto the window as the second click places them and the chart is composed
    // again later: the drawings are taken once two grabs in a row show them alike.
    Grab drawn, before;
    EXPECT_TRUE(GrabUntil(
        "golden", drawn,
        [&](const Grab& s) {
            int levels = 0;
            for (int y = kGoldA[1] + 2; y < kGoldB[1] - 2; ++y)
                levels += s.Differing(bare, kGoldA[0] + 20, y, kGoldB[0] - 20, y + 1) > (kGoldB[0] - kGoldA[0]) / 4;
            const bool settled = levels >= 3 && before.width == s.width &&
                                 s.SameAs(before, textBox.left, textBox.top, textBox.right, textBox.bottom) &&
                                 s.SameAs(before, goldBox.left, goldBox.top, goldBox.right, goldBox.bottom);
            before = s;
            return settled;
        },
        30))
        << "no golden section levels";

    // Delete with the pointer on the segment's first anchor: the segment goes, the text and the levels stay. A click
    // on a bare spot of the chart first gives it the keys. The chart is composed again once the segment has gone:
    // the text and the levels are waited for as they were.
    Click(900, 150);
    MoveTo(kSegmentA[0], kSegmentA[1]);
    Key("Delete");
    MoveTo(kAway[0], kAway[1]);
    Grab kept;
    GrabUntil(
        "deleted", kept,
        [&](const Grab& s) {
            return Changed(bare, s, segmentMiddle) == 0 &&
                   s.SameAs(drawn, textBox.left, textBox.top, textBox.right, textBox.bottom) &&
                   s.SameAs(drawn, goldBox.left, goldBox.top, goldBox.right, goldBox.bottom);
        },
        30);
    EXPECT_EQ(Changed(bare, kept, segmentMiddle), 0) << "Delete did not take the segment under the pointer";
    EXPECT_TRUE(kept.SameAs(drawn, textBox.left, textBox.top, textBox.right, textBox.bottom)) << "the text went";
    EXPECT_TRUE(kept.SameAs(drawn, goldBox.left, goldBox.top, goldBox.right, goldBox.bottom)) << "the levels went";

    // Weekly bars and back to daily bars through the period link's menu: the drawings return on their bars.
    Click(periodLink_.first, periodLink_.second);
    Window menu;
    ASSERT_TRUE(WaitForPopup(frame, 400, 600, menu, 20)) << "no period menu";
    ChooseMenuItem(menu, 1);
    Grab weekly;
    EXPECT_TRUE(GrabUntil(
        "weekly", weekly,
        [&](const Grab& s) {
            return Changed(kept, s, Box{100, 150, 1100, 1000}) > 5000;
        },
        20))
        << "the weekly bars did not show";
    Click(periodLink_.first, periodLink_.second);
    ASSERT_TRUE(WaitForPopup(frame, 400, 600, menu, 20)) << "no period menu";
    ChooseMenuItem(menu, 0);
    MoveTo(kAway[0], kAway[1]);
    Grab daily;
    EXPECT_TRUE(GrabUntil(
        "daily", daily,
        [&](const Grab& s) {
            return s.SameAs(kept, textBox.left, textBox.top, textBox.right, textBox.bottom) &&
                   s.SameAs(kept, goldBox.left, goldBox.top, goldBox.right, goldBox.bottom);
        },
        20))
        << "the drawings did not return with the daily bars";
    EXPECT_EQ(Changed(bare, daily, segmentMiddle), 0);

    // Stopped and started again on the same tree: the terminal closed as a quit does, so the trading area the trader
    // hid stays hidden, and the start page, saved as it was left, brings back the same chart with the same drawings
    // in the same pixels.
    ASSERT_TRUE(StopProgram());
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    const uint32_t title = SchemeColour(33), background = SchemeColour(0);
    Grab second, last;
    ASSERT_TRUE(GrabUntil(
        "second_chart", second,
        [&](const Grab& s) {
            const bool settled = last.width == s.width && CandlesShown(s, title, background) &&
                                 CandlesShown(last, title, background) && s.SameAs(last, 100, 100, 1100, 1000);
            last = s;
            return settled;
        },
        90))
        << "the start page did not bring back its candlestick chart after the restart";
    EXPECT_FALSE(TradingAreaShown(second)) << "the hidden trading area came back";
    MoveTo(kAway[0], kAway[1]);
    Grab again;
    EXPECT_TRUE(GrabUntil(
        "restarted", again,
        [&](const Grab& s) {
            return s.SameAs(kept, textBox.left, textBox.top, textBox.right, textBox.bottom) &&
                   s.SameAs(kept, goldBox.left, goldBox.top, goldBox.right, goldBox.bottom);
        },
        30))
        << "the drawings did not return after the restart";
    EXPECT_EQ(Changed(bare, again, segmentMiddle), 0);
}

// The column of the crosshair's vertical line: the one changed over most of the chart's height.
int CrosshairColumn(const Grab& before, const Grab& s) {
    int best = -1, most = 600;
    for (int x = 70; x < 1640; ++x) {
        const int n = before.Differing(s, x, 120, x + 1, 950);
        if (n > most) best = x, most = n;
    }
    return best;
}

TEST_F(ChartDrawingScreen, ArrowsMoveTheCrosshairAndARubberBandOpensTheIntervalStatistics) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    ASSERT_NO_FATAL_FAILURE(OpenCandlestickChart(frame, "chart"));

    // A rubber band over many bars within the price pane (a flat one draws no band and zooms at once): the zone
    // menu at the release, its
    // second item 区间统计 opens the dialog.
    Drag(200, 300, 600, 600);
    Window menu;
    ASSERT_TRUE(WaitForPopup(frame, 400, 200, menu, 20)) << "no zone menu after the rubber band";
    ChooseMenuItem(menu, 1);
    Window dialog;
    ASSERT_TRUE(WaitForPopup(frame, 800, 800, dialog, 20, 300, 300)) << "no interval statistics dialog";
    Key("Escape");
    Grab closed;
    EXPECT_TRUE(GrabUntil(
        "statistics_closed", closed, [&](const Grab&) { return VisibleWindows(program_).size() == 1; }, 20))
        << "Escape did not close the dialog";

    // The first Left shows the crosshair, the next moves it a bar left, Right a bar back.
    Click(900, 150);
    MoveTo(kAway[0], kAway[1]);
    Grab before;
    ASSERT_TRUE(GrabUntil(
        "no_crosshair", before, [&](const Grab&) { return VisibleWindows(program_).size() == 1; }, 20));
    Key("Left");
    Grab g;
    int first = -1, second = -1, back = -1;
    ASSERT_TRUE(GrabUntil(
        "crosshair", g, [&](const Grab& s) { return (first = CrosshairColumn(before, s)) >= 0; }, 20))
        << "the first Left showed no crosshair";
    Key("Left");
    EXPECT_TRUE(GrabUntil(
        "crosshair_left", g,
        [&](const Grab& s) { return (second = CrosshairColumn(before, s)) >= 0 && second < first; }, 20))
        << "Left did not move the crosshair left of " << first;
    Key("Right");
    EXPECT_TRUE(GrabUntil(
        "crosshair_right", g, [&](const Grab& s) { return (back = CrosshairColumn(before, s)) == first; }, 20))
        << "Right did not bring the crosshair back to " << first << " (" << back << ")";
}

// A candlestick chart opened in the start page's board cell shows its default layout: the price pane, VOL and MACD,
// each pane closed by a separator in the frame colour across the plot, as the title row and the time axis are.
TEST_F(ChartDrawingScreen, AChartOpenedFromTheStartPageShowsItsVolumeAndMacdPanes) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    ASSERT_NO_FATAL_FAILURE(OpenCandlestickChart(frame, "panes"));
    const uint32_t line = SchemeColour(13);
    std::vector<int> rows;
    for (int y = 40; y < chart_.height - 40; ++y)
        if (chart_.Count(line, 150, y, 1250, y + 1) >= 1000) rows.push_back(y);
    std::string found;
    for (int y : rows) found += " " + std::to_string(y);
    // The title row, the two pane separators and the time axis's row.
    EXPECT_EQ(rows.size(), 4u) << "rows across the plot:" << found;
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
