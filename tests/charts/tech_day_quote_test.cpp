// The day chart's newest bar on a running market: its high and low are the quote's, to the price unit, in the bar
// the chart draws, the information box at the bar and the bar table, at every price scale, though the stored day
// file already holds a bar of the day with another range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charts/tech_bar_grid.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "platform/testing/harness.h"
#include "platform/vcl/label.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

struct MorningClock {
    TestClock clock{2024, 3, 12, 9, 59, 0};
};

// History and, one unit wider on each side than the quotes below, a bar of the day itself.
std::string DayFileWithToday(int32_t base, int32_t high, int32_t low) {
    BarRecord today = DayBar(2024, 3, 12, (high + low) / 2);
    today.high = high + 1;
    today.low = low - 1;
    return DayBars(300, base) + std::string(reinterpret_cast<const char*>(&today), sizeof today);
}

// Stocks at a divisor of 100, of 1 (a whole price stepping by 10, as copper's) and of 1000 with three decimals.
class TechDayQuote : private MorningClock, public TechTest {
  protected:
    TechDayQuote()
        : TechTest(TechMarketSetups(), [](MarketTree& t) {
              t.NameTable("sh", {{"600000", "浦发银行", 0, 1000, 2},
                                 {"600001", "邯郸钢铁", 0, 100, 2},
                                 {"600002", "齐鲁石化", 0, 1, 0},
                                 {"600003", "东北高速", 0, 1000, 3}});
              t.DataFile("sh/day/600001.da2", DayFileWithToday(1000, 1016, 999));
              t.DataFile("sh/day/600002.da2", DayFileWithToday(60000, 59600, 59150));
              t.DataFile("sh/day/600003.da2", DayFileWithToday(3400, 3419, 3401));
          }) {}
};

TEST_F(TechDayQuote, TheNewestDayBarReadsTheQuotesHighAndLow) {
    ASSERT_TRUE(ready);
    struct Case {
        int market, index;
        int32_t open, high, low, last;
        const char *high_text, *low_text;
    };
    for (const Case& c : std::vector<Case>{
             {kStock, 1, 1005, 1016, 999, 1010, "10.16", "9.99"},
             {kStock, 2, 59300, 59600, 59150, 59200, "59600", "59150"},
             {kStock, 3, 3412, 3419, 3401, 3417, "3.419", "3.401"},
         }) {
        SCOPED_TRACE(c.high_text);
        TMarketData* m = GetMarket(c.market);
        ASSERT_NE(m, nullptr);
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 5));
        QuoteRecord& q = m->quotes[c.index];
        q.prevClose = q.prevSettlement = c.open;
        q.open = c.open;
        q.high = c.high;
        q.low = c.low;
        q.last = c.last;
        TTechForm* chart = Open(Ref(c.market, c.index), kPeriodDay);
        ASSERT_NE(chart, nullptr);
        q.totalVolume += 40;
        DataAgentNotify(Ref(c.market, c.index).ToInt(), q, kTradeHappened | kTradeAtAsk);
        ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
        ASSERT_GT(chart->barCount, 0u);
        const BarRecord& last = chart->bars[chart->barCount - 1];
        EXPECT_EQ(last.time, PackedDateTime::Make(2024, 3, 12).Value());
        EXPECT_EQ(+last.high, c.high);
        EXPECT_EQ(+last.low, c.low);

        // The information box at the newest bar, shown by a double click on it.
        const int x = chart->Strip().SlotCentre(static_cast<int>(chart->axisCount) - 1);
        DoubleClick(chart->GetHandle(), x, chart->paneRects[0].top + kPaneLegendRow + 3);
        ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
        EXPECT_EQ(chart->cursorBar, static_cast<int>(chart->axisCount) - 1);
        EXPECT_EQ(std::string(chart->Label16->GetText().c_str()), c.high_text);
        EXPECT_EQ(std::string(chart->Label17->GetText().c_str()), c.low_text);

        BarGridSource source;
        source.bars = chart->bars;
        source.count = chart->barCount;
        source.period = kPeriodDay;
        source.item = chart->nameEntry;
        const int row = static_cast<int>(chart->barCount);
        auto cell = [&](int col) {
            std::string text = BarGridCellOf(source, col, row).text;
            return text.substr(0, text.find(' '));
        };
        EXPECT_EQ(cell(2), c.high_text);
        EXPECT_EQ(cell(3), c.low_text);
        DoubleClick(chart->GetHandle(), x, chart->paneRects[0].top + kPaneLegendRow + 3);
        ASSERT_TRUE(PumpUntil([&] { return !chart->crosshairOn; }));
    }
}

}  // namespace
}  // namespace vxtest
