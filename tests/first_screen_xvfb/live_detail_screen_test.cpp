// The live detail of a chart end to end: a futures contract's trend chart opened from the start page through the
// keyboard wizard lists in its side panel the deals of the moment and goes on appending them as the feed trades.
#ifdef VX_FIRST_SCREEN_TESTS

#include <string>

#include "screen_session.h"

namespace {

using namespace screen;

constexpr const char* kCode = "cu2702";

class LiveDetailScreen : public ScreenSession {
  protected:
    Grab trend_;
};

// The deal rows of the side panel at the page's right (the book and the figures above them): some deal shown, and
// what they show moves on as the feed trades.
// A wait for the feed's next deals: the harness's limit, as a loaded machine needs it.
constexpr int kDealWaitS = vxtest::kWaitLimitMs / 1000;
constexpr int kDealsLeft = 1268, kDealsTop = 540, kDealsRight = 1615, kDealsBottom = 1030;

bool DealsShown(const Grab& s, uint32_t background) {
    const int area = (kDealsRight - kDealsLeft) * (kDealsBottom - kDealsTop);
    return s.width > 0 && area - s.Count(background, kDealsLeft, kDealsTop, kDealsRight, kDealsBottom) > 2000;
}

TEST_F(LiveDetailScreen, EveryChartsDealListGoesOnAppendingTheFeedsDeals) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    ASSERT_NO_FATAL_FAILURE(OpenTrendChart(frame, kCode, trend_));
    const uint32_t background = SchemeColour(0);
    // Ctrl+L shows the chart's side panel; Enter turns the trend chart into the candlestick chart, which keeps it.
    Click(900, 500);
    Key("ctrl+l");
    Grab first, later;
    for (const char* chart : {"trend", "candles"}) {
        if (std::string(chart) == "candles") {
            const Grab trend = later;
            Click(900, 500);
            Key("Return");
            MoveTo(1800, 1000);
            Grab switched;
            ASSERT_TRUE(GrabUntil(
                "switched", switched, [&](const Grab& s) { return s.Differing(trend, 100, 150, 1100, 1000) > 20000; },
                kDealWaitS))
                << "Enter in the trend chart did not show the candlestick chart";
        }
        MoveTo(1800, 1000);
        ASSERT_TRUE(GrabUntil(
            std::string(chart) + "_deals", first, [&](const Grab& s) { return DealsShown(s, background); }, kDealWaitS))
            << "no deal list in the " << chart << " chart's side panel";
        EXPECT_TRUE(GrabUntil(
            std::string(chart) + "_deals_later", later,
            [&](const Grab& s) {
                return DealsShown(s, background) &&
                       s.Differing(first, kDealsLeft, kDealsTop, kDealsRight, kDealsBottom) > 500;
            },
            kDealWaitS))
            << "the " << chart << " chart's deal list stayed as it was";
    }
}

// The chart below the title band (the title's figures change with every quote) and left of the side panel.
constexpr int kChartLeft = 5, kChartTop = 150, kChartRight = 1250, kChartBottom = 1000;

// The tick chart's deals end at the feed's last quote and go on with the deals it pushes: the line moves. A night
// session first makes each minute a pixel or two wide, so the wait runs past the next minute's first deals.
TEST_F(LiveDetailScreen, TheTickChartGoesOnDrawingTheFeedsDeals) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    // Enter on a row of the start page's futures board opens its trend cell as the tick chart.
    const uint32_t title = SchemeColour(33);
    Grab board;
    ASSERT_TRUE(GrabUntil(
        "tick_board", board, [&](const Grab& s) { return s.Count(title, 30, 60, 1600, 120) > 5000; }, 90))
        << "no start board";
    Click(200, 500);
    Key("Return");
    MoveTo(1800, 1000);
    Grab opened;
    ASSERT_TRUE(GrabUntil(
        "tick_opened", opened, [&](const Grab& s) { return s.Count(title, 30, 60, 1600, 120) < 100; }, 30))
        << "Enter on the board's row opened no chart";
    Grab first, later;
    ASSERT_TRUE(GrabUntil(
        "tick", first, [&](const Grab& s) { return s.width > 0; }, 30));
    EXPECT_TRUE(GrabUntil(
        "tick_later", later,
        [&](const Grab& s) { return s.Differing(first, kChartLeft, kChartTop, kChartRight, kChartBottom) > 40; }, 120))
        << "the tick chart stayed as it was";
}

// In the evening, past the close of a market that trades no night session, Enter on the board's first row opens the
// tick chart on that market's day as it closed, not on an empty body, while the feed goes on showing its quote.
class EveningTickScreen : public LiveDetailScreen {
  protected:
    void ChangeFeed(quotesim::FeedOptions& feed) override { feed.time = 210800; }
};

TEST_F(EveningTickScreen, TheTickChartDrawsTheDayAsItClosed) {
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    const uint32_t title = SchemeColour(33);
    Grab board;
    ASSERT_TRUE(GrabUntil(
        "evening_board", board, [&](const Grab& s) { return s.Count(title, 30, 60, 1600, 120) > 5000; }, 90))
        << "no start board";
    Click(200, 500);
    Key("Return");
    MoveTo(1800, 1000);
    // The price line in its colour across the price pane.
    const uint32_t line = SchemeColour(43);
    Grab drawn;
    EXPECT_TRUE(GrabUntil(
        "evening_tick", drawn,
        [&](const Grab& s) {
            return s.Count(title, 30, 60, 1600, 120) < 100 &&
                   s.Count(line, kChartLeft, kChartTop, kChartRight, 700) > 300;
        },
        30))
        << "the tick chart drew none of the day's deals";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
