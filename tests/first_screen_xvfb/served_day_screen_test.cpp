// The program against the simulator as the quotesim program runs it, on a wall clock of its own that starts at a
// chosen time of the session's day: the evening's starts again on the morning's files, and the night's open.
#ifdef VX_FIRST_SCREEN_TESTS

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "screen_session.h"
#include "tools/marketgen/quote_book.h"
#include "tools/quotesim/day_serving.h"

namespace {

using namespace screen;
namespace fs = std::filesystem;

constexpr const char* kStock = "600001";
// Copper trades a night session, 21:00 to 01:00, the first of its trading day.
constexpr const char* kNightContract = "cu2702";
// The chart page, above the trading area that stays below it, right of nothing that moves after the close.
constexpr int kPageLeft = 0, kPageTop = 60, kPageRight = 1500, kPageBottom = 800;
// The cursor box down the chart's left, the figures of the bar under the crosshair: date, change, close, open, high,
// low, volume and turnover.
constexpr int kBoxLeft = 26, kBoxTop = 100, kBoxRight = 90, kBoxBottom = 368;
// The trend chart's price pane, between the axes and above the volume bars.
constexpr int kTrendLeft = 115, kTrendTop = 108, kTrendRight = 1500, kTrendBottom = 596;
// The newest quote's time in brackets in the chart's title row, which is the clock's at each start.
constexpr int kClockLeft = 205, kClockTop = 68, kClockRight = 280, kClockBottom = 92;
// The title row's text above the line where the crosshair begins.
constexpr int kTitleBottom = 88;

// A day bar as the program's day file holds it: the packed time, then close, open, high and low.
struct StoredDayBar {
    uint32_t time = 0;
    int32_t close = 0, open = 0, high = 0, low = 0;
};
constexpr size_t kStoredBarSize = 48;

uint32_t PackedDay(uint32_t yyyymmdd) {
    return (yyyymmdd / 10000) << 20 | (yyyymmdd / 100 % 100) << 16 | (yyyymmdd % 100) << 11;
}

class ServedDayScreen : public ScreenSession {
  protected:
    void TearDown() override {
        if (day_) day_->Stop();
        ScreenSession::TearDown();
    }
    // The simulator as the quotesim program serves the session's day, its wall clock starting at that China time
    // (HHMMSS) and running on; the program's clock starts there too.
    void ServeDayAt(uint32_t time) {
        if (feed_) feed_->Stop();
        sim_.Stop();
        if (day_) day_->Stop();
        tm at{};
        at.tm_year = int(kSessionDay / 10000) - 1900;
        at.tm_mon = int(kSessionDay / 100 % 100) - 1;
        at.tm_mday = int(kSessionDay % 100);
        at.tm_hour = int(time / 10000) - 8;  // China time is eight hours ahead of UTC
        at.tm_min = int(time / 100 % 100);
        at.tm_sec = int(time % 100);
        const auto wall = std::chrono::system_clock::from_time_t(timegm(&at));
        const auto start = std::chrono::steady_clock::now();
        quotesim::DaySetup setup;
        setup.options = SimOptions();
        setup.wallNow = [wall, start] {
            return wall + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::steady_clock::now() - start);
        };
        day_ = std::make_unique<quotesim::DayServing>(setup);
        ASSERT_TRUE(day_->Start());
        WriteServerIni(day_->Sim().Port(quotesim::Channel::Info), day_->Sim().Port(quotesim::Channel::Realtime));
        char clock[32];
        snprintf(clock, sizeof clock, "%04u-%02u-%02u %02u:%02u:%02u", kSessionDay / 10000, kSessionDay / 100 % 100,
                 kSessionDay % 100, time / 10000, time / 100 % 100, time % 100);
        programClock_ = clock;
    }
    // The program started against the simulator of that time and its page taken once two grabs in a row show the
    // same candlestick chart of the stock: at the first start the stock's trend chart opened from the start page and
    // Enter in it; later starts come back to the page they left.
    void ChartAt(uint32_t time, const std::string& name, Grab& chart, Grab& cursor) {
        ASSERT_NO_FATAL_FAILURE(ServeDayAt(time));
        const bool first = runs_ == 0;
        Window frame;
        ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
        Grab trend;
        if (first) {
            ASSERT_NO_FATAL_FAILURE(OpenTrendChart(frame, kStock, trend, name));
            Click(900, 300);
            Key("Return");
        }
        Grab last;
        EXPECT_TRUE(GrabUntil(
            name + "_candles", chart,
            [&](const Grab& g) {
                const bool settled = last.width == g.width && (!first || PageDiffering(g, trend) > 1000) &&
                                     PageDiffering(g, last) == 0 && CandlesOf(g);
                last = g;
                return settled;
            },
            60))
            << "no settled candlestick chart of " << kStock << " at " << time;
        // The first Left puts the crosshair on the last bar, its figures in the cursor box.
        Click(900, 150);
        MoveTo(1800, 300);
        Key("Left");
        const Grab bare = chart;
        EXPECT_TRUE(GrabUntil(
            name + "_cursor", cursor, [&](const Grab& g) { return PageDiffering(g, bare) > 200; }, 30))
            << "the first Left showed no crosshair";
        ASSERT_TRUE(StopProgram());
    }
    // The last bar of the stock's day file the program wrote, false when there is none.
    bool LastStoredDayBar(StoredDayBar& bar) const {
        for (const auto& entry : fs::recursive_directory_iterator(tree_.Data())) {
            if (entry.path().filename() != std::string(kStock) + ".da2" ||
                entry.path().parent_path().filename() != "day")
                continue;
            const std::string bytes = ReadPath(entry.path().string());
            if (bytes.size() < kStoredBarSize) return false;
            memcpy(&bar, bytes.data() + bytes.size() / kStoredBarSize * kStoredBarSize - kStoredBarSize, sizeof bar);
            return true;
        }
        return false;
    }
    // The simulator's quote of the stock at a time of the session's day.
    marketgen::Book QuoteAt(uint32_t time) {
        const marketgen::SyntheticMarket& market = day_->Sim().Market();
        for (const marketgen::MarketDef& m : market.Markets())
            for (size_t i = 0; i < m.instruments.size(); ++i)
                if (m.instruments[i].code == kStock) {
                    marketgen::QuoteBook book(market);
                    return book.At(m.id, int(i), int(kSessionDay),
                                   int(time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100));
                }
        ADD_FAILURE() << "the simulator lists no " << kStock;
        return {};
    }
    // The pixels of the page that differ, the time of the newest quote in the chart's title row left out.
    static int PageDiffering(const Grab& a, const Grab& b) {
        return a.Differing(b, kPageLeft, kPageTop, kPageRight, kPageBottom) -
               a.Differing(b, kClockLeft, kClockTop, kClockRight, kClockBottom);
    }
    // The pixels that differ in the figures of the last bar and of the quote: the cursor box and the title row.
    static int FiguresDiffering(const Grab& a, const Grab& b) {
        return a.Differing(b, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom) +
               a.Differing(b, kClockRight, kClockTop, kPageRight, kTitleBottom);
    }
    // The candlestick chart's up bars (yellow outlines) fill the price pane, not the start board's rows.
    static bool CandlesOf(const Grab& g) { return g.Count(0x00FFFF, 80, 100, 1300, 520) > 2000; }

    std::unique_ptr<quotesim::DayServing> day_;
};

// The same evening started again: the program and the simulator stopped after the day's close and started again a few
// minutes later on the same tree (the morning's chart files kept). A stock's candlestick chart shows the same last bar
// and the same quote at both starts, and the same as a start whose chart files were never written; the day file's
// bar of the day is the quote's day.
TEST_F(ServedDayScreen, ADayChartStartedAgainTheSameEveningShowsTheSameLastBarAndQuote) {
    // The morning writes the chart's files with the day's bar as it stood at 10:00.
    Grab morning, morningCursor;
    ASSERT_NO_FATAL_FAILURE(ChartAt(100000, "morning", morning, morningCursor));
    ASSERT_TRUE(fs::exists(tree_.Data())) << "the morning wrote no chart files";

    // Both evening starts show the same page: the bars, the last bar's figures in the cursor box and the quote's in
    // the title row.
    Grab first, firstCursor, second, secondCursor;
    ASSERT_NO_FATAL_FAILURE(ChartAt(181000, "evening_1810", first, firstCursor));
    ASSERT_NO_FATAL_FAILURE(ChartAt(181500, "evening_1815", second, secondCursor));
    EXPECT_EQ(PageDiffering(first, second), 0) << "pixels differ between the charts of 18:10 and 18:15";
    EXPECT_EQ(PageDiffering(firstCursor, secondCursor), 0) << "pixels differ between the cursors of 18:10 and 18:15";
    // The day's bar the simulator's history gave the program is its quote's day.
    StoredDayBar stored;
    ASSERT_TRUE(LastStoredDayBar(stored)) << "no day file of " << kStock;
    const marketgen::Book quote = QuoteAt(181500);
    EXPECT_EQ(stored.time, PackedDay(kSessionDay));
    EXPECT_EQ(stored.open, quote.open);
    EXPECT_EQ(stored.high, quote.high);
    EXPECT_EQ(stored.low, quote.low);
    EXPECT_EQ(stored.close, quote.last);

    // The same evening on a tree whose bar files were never written: the chart's bars all come from the simulator
    // and the day under way from the quote. How many older bars it holds may differ from the kept files'; the last
    // bar's figures and the quote's may not.
    for (const auto& entry : fs::recursive_directory_iterator(tree_.Data()))
        if (entry.is_regular_file() && entry.path().filename().string().find(kStock) != std::string::npos)
            fs::remove(entry.path());
    Grab fresh, freshCursor;
    ASSERT_NO_FATAL_FAILURE(ChartAt(181500, "evening_fresh", fresh, freshCursor));
    EXPECT_EQ(FiguresDiffering(secondCursor, freshCursor), 0)
        << "the last bar or the quote differs between the kept files and none";
    // And the morning's last bar was another one: the box compared holds the figures that moved since.
    EXPECT_GT(FiguresDiffering(morningCursor, freshCursor), 0) << "the cursor box compared holds no figures";
}

// Across 21:00: the trend chart of a night contract opened a moment before the night's open draws the night's first
// minutes at the left of its plot, where its trading day begins, and nothing past them: not the day before run on,
// nor a line flat to the morning.
TEST_F(ServedDayScreen, ANightContractsTrendBeginsItsDayAtTheLeftWithTheNightsOpen) {
    ASSERT_NO_FATAL_FAILURE(ServeDayAt(205945));
    Window frame;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    Grab trend;
    ASSERT_NO_FATAL_FAILURE(OpenTrendChart(frame, kNightContract, trend, "night"));
    MoveTo(1800, 1000);
    // The average line's columns in the price pane (the price line is drawn in the grid's white), the axes' figures
    // and the line's caption above the pane left out.
    const uint32_t line = SchemeColour(44);
    int left = -1, right = -1;
    auto lineColumns = [&](const Grab& g) {
        left = right = -1;
        for (int x = kTrendLeft; x < kTrendRight; ++x)
            if (g.Count(line, x, kTrendTop, x + 1, kTrendBottom) > 0) {
                if (left < 0) left = x;
                right = x;
            }
    };
    Grab night;
    // Each minute of the day's 465 is some 3 pixels wide: the first minutes of the night stand within a few tens of
    // pixels of the left.
    EXPECT_TRUE(GrabUntil(
        "night_open", night,
        [&](const Grab& g) {
            lineColumns(g);
            return left >= 0 && left < kTrendLeft + 20 && right - left >= 3;
        },
        180))
        << "no night minutes at the trend's left: the line runs " << left << " to " << right;
    EXPECT_LT(right - left, 40) << "the line runs past the night's first minutes";
    ASSERT_TRUE(StopProgram());
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
