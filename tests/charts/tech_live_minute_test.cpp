// The candlestick chart on a live minute feed: deals pushed to the data agents as the main frame pushes quotes, the
// market clock moving on the test clock. A new minute's bar shows with every pane's indicators computed for it, and
// a burst of deals is drawn once, when the message queue turns, not once per deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/window_messages.h"
#include "formula/index_record.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

// The clock is set before the markets load, so that they start on the same trading morning.
struct MorningClock {
    TestClock clock{2024, 3, 12, 9, 59, 0};
};

class TechLiveMinute : private MorningClock, public TechTest {
  protected:
    // A one-minute chart of the index future with K, VOL and MACD, its market running at 10:00:05.
    TTechForm* OpenRunning() {
        TMarketData* m = GetMarket(kIndexFutures);
        if (!m) return nullptr;
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 5));
        QuoteRecord& q = m->quotes[0];
        q.prevClose = q.prevSettlement = 3500000;
        q.open = q.high = q.low = q.last = 3500000;
        q.prevOpenInterest = q.openInterest = 1000;
        MVCDATA_16 record = Record(3, {"K", "VOL", "MACD"});
        return Open(Ref(kIndexFutures, 0), 1, &record);
    }
    // A deal at hh:mm:ss of the market clock, pushed to the agents.
    static void Deal(int hhmmss, int32_t price, float lots) {
        TMarketData* m = GetMarket(kIndexFutures);
        m->AdvanceClock(static_cast<uint32_t>(hhmmss));
        QuoteRecord& q = m->quotes[0];
        q.last = price;
        if (price > q.high) q.high = price;
        if (price < q.low) q.low = price;
        q.currentVolume = lots;
        q.totalVolume += lots;
        q.amount += price / 1000.0 * 300 * lots;
        DataAgentNotify(Ref(kIndexFutures, 0).ToInt(), q, kTradeHappened | kTradeAtAsk);
    }
    // Every output of every indicator in every pane at the newest bar, by name; "-" where none is computed.
    static std::vector<std::string> Newest(const TTechForm* chart) {
        std::vector<std::string> out;
        const uint32_t last = chart->barCount - 1;
        for (int p = 0; p < chart->PaneCount(); ++p)
            for (const CVxIndex* c = chart->panes[p]; c; c = c->next)
                for (CVxIndexVariable* v = c->variables; v; v = v->next) {
                    std::string value = "-";
                    if (last < c->computedCount)
                        value = v->lineKind == kLineKStick ? "bar" : std::to_string(v->GetValue(int(last)));
                    out.push_back(std::string(c->name) + "." + v->name + "=" + value);
                }
        return out;
    }
};

TEST_F(TechLiveMinute, ANewMinutesFirstDealShowsItsBarWithEveryIndicator) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenRunning();
    ASSERT_NE(chart, nullptr);
    Deal(100010, 3501000, 3);
    Deal(100030, 3502000, 2);
    PumpUntil([&] { return !chart->RenderPosted(); });
    ASSERT_GT(chart->barCount, 0u);
    const uint32_t before = chart->barCount;
    const uint32_t renders = chart->renderCount;

    // The next minute's first deal: its bar and, in the same message, the indicators of every pane.
    Deal(100105, 3499000, 4);
    ASSERT_EQ(chart->barCount, before + 1);
    const double lots = chart->bars[chart->barCount - 1].volume;
    EXPECT_EQ(lots, 4.0);
    EXPECT_TRUE(chart->RenderPosted());
    ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
    EXPECT_EQ(chart->renderCount, renders + 1);
    const std::vector<std::string> live = Newest(chart);
    for (const std::string& value : live) EXPECT_EQ(value.find("=-"), std::string::npos) << value;
    chart->CalcIndicators(nullptr, false);
    EXPECT_EQ(live, Newest(chart));
    EXPECT_NE(std::find(live.begin(), live.end(), "VOL.VOLUME=4.000000"), live.end()) << ::testing::PrintToString(live);
}

TEST_F(TechLiveMinute, ABurstOfDealsIsDrawnOnceWhateverItsLengthOverHours) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenRunning();
    ASSERT_NE(chart, nullptr);
    // Each burst is a minute's deals and the next minute's first, climbing, so the last one is the high the picture
    // must reach; a burst is as long as the minute is busy.
    int32_t price = 3500000;
    for (int minute = 0; minute < 180; ++minute) {
        // 10:00 to 11:28, then 13:00 to 14:30.
        const int clock = minute < 89 ? 10 * 60 + minute : 13 * 60 + minute - 89;
        const int hour = clock / 60, min = clock % 60;
        const int deals = 2 + minute % 25;
        const uint32_t renders = chart->renderCount, barsBefore = chart->barCount;
        for (int d = 0; d < deals; ++d) Deal((hour * 100 + min) * 100 + d * 59 / deals, price += 1000, 1);
        Deal(((clock + 1) / 60 * 100 + (clock + 1) % 60) * 100 + 1, price += 1000, 1);
        EXPECT_EQ(chart->renderCount, renders) << minute << ": nothing is drawn inside the burst";
        ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
        ASSERT_GT(chart->barCount, barsBefore) << minute;
        EXPECT_EQ(chart->renderCount - renders, 1u) << minute << ": " << deals + 1 << " deals";
        EXPECT_GE(chart->paneRanges[0][1], price / 1000.0) << minute;
    }
}

}  // namespace
}  // namespace vxtest
