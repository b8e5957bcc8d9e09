// The candlestick chart's deal on the newest bar: where nothing but the newest bar moved, only its strip and the
// text bands are drawn again, and the picture is pixel for pixel what a full render draws; a moved scale, a new bar
// or a chart scrolled away from the newest bar is handled as well.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/line_object.h"
#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

class TechNewestBar : public TechTest {
  protected:
    // Every colour of the scheme told apart, on a black background, so that any stale pixel shows.
    TechNewestBar() {
        for (int i = 1; i < kColorSlots; ++i)
            ColorScheme.colors[i] = static_cast<int32_t>(RGB(40 + i * 37 % 216, 40 + i * 91 % 216, 40 + i * 53 % 216));
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
    }
    // The stock's 300 day bars with MA on K, volume, MACD and KDJ, the side panel away so the information line shows.
    TTechForm* Chart() {
        MVCDATA_16 record = Record(4, {"K", "VOL", "MACD", "KDJ"});
        TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
        if (!chart) return nullptr;
        if (chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
        chart->FormResize(chart);
        vxtest::Drain(chart->GetHandle());
        chart->RenderNow();
        return chart;
    }
    static std::string Picture(const TTechForm* chart) {
        return std::string(reinterpret_cast<const char*>(chart->offscreen->bits), size_t(chart->offscreen->size));
    }
    // A deal the feed reports for the chart's bars, drawn as the queue's turn draws it.
    static void Deal(TTechForm* chart) {
        SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
        chart->RenderNow();
    }
};

TEST_F(TechNewestBar, DealsRedrawTheNewestBarAloneAsAFullRenderDrawsIt) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart();
    ASSERT_NE(chart, nullptr);
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    auto* bars = static_cast<BarRecord*>(agent->records);
    ASSERT_GT(GuardedSize(agent->records) / sizeof(BarRecord), size_t(agent->count) + 2);
    const int plotWidth = chart->plotRect.right - chart->plotRect.left;
    // A drawn line through the newest bar and the selected sub pane's frame, drawn over the picture.
    TLine* line = CreateLineObject(2);
    const double mid = (chart->paneRanges[0][0] + chart->paneRanges[0][1]) / 2;
    ASSERT_GE(line->anchorCount, 2);
    for (uint16_t i = 0; i < line->anchorCount; ++i) {
        line->anchors[i].time = chart->timeAxis[i == 0 ? chart->GetFirstVisibleBar() + 3 : chart->axisCount - 1];
        line->anchors[i].price = static_cast<float>(mid);
        line->anchors[i].flag = 1;
    }
    line->state = LINE_PLACED;
    chart->lines[chart->lineCount++] = line;
    chart->currentLine = chart->lineCount;
    chart->activeSubPane = 1;
    chart->RenderChart();
    chart->RedrawChart(true);

    struct Case {
        const char* what;
        std::function<void(BarRecord* b, int& n)> change;
        int deals;
        bool alone;  // the newest bar's strip and the text bands alone are drawn again
    };
    const std::vector<Case> cases = {
        {"the close moves inside the range", [](BarRecord* b, int& n) { b[n - 1].close += 7; }, 1, true},
        {"the volume grows", [](BarRecord* b, int& n) { b[n - 1].volume *= 1.5; }, 1, true},
        {"ticks up and down, each drawn over the last",
         [](BarRecord* b, int& n) { b[n - 1].close += (b[n - 1].close % 2) ? 9 : -8; }, 12, true},
        {"a new high that moves the scale",
         [](BarRecord* b, int& n) {
             b[n - 1].high += 5000;
             b[n - 1].close = b[n - 1].high;
         },
         1, false},
        {"the close moves under the high mark the newest bar keeps", [](BarRecord* b, int& n) { b[n - 1].close -= 30; },
         1, true},
        {"a new bar",
         [](BarRecord* b, int& n) {
             b[n] = b[n - 2];
             PackedDateTime t = PackedDateTime::FromValue(b[n - 1].time);
             NextDay(t);
             b[n].time = t.Value();
             ++n;
         },
         1, false},
        {"the close back inside the range on the new bar", [](BarRecord* b, int& n) { b[n - 1].close -= 20; }, 1, true},
    };
    for (const Case& c : cases) {
        for (int deal = 0; deal < c.deals; ++deal) {
            const uint32_t partial = chart->lastBarRenders;
            c.change(bars, agent->count);
            Deal(chart);
            EXPECT_EQ(chart->lastBarRenders, partial + (c.alone ? 1 : 0)) << c.what << ", deal " << deal;
        }
        const std::string drawn = Picture(chart);
        vxtest::Drain(chart->GetHandle());
        const WindowImage shown = GrabWindow(chart->GetHandle());
        ASSERT_TRUE(shown.Valid());
        if (c.alone) {
            ASSERT_FALSE(chart->lastBarRects.empty()) << c.what;
            const RECT strip = chart->lastBarRects.front();
            EXPECT_GT(strip.right - strip.left, 0) << c.what;
            EXPECT_LT(strip.right - strip.left, plotWidth / 2) << c.what;
        }
        chart->RenderChart();
        EXPECT_TRUE(drawn == Picture(chart)) << c.what << ": the picture differs from a full render";
        chart->RedrawChart(true);
        vxtest::Drain(chart->GetHandle());
        EXPECT_TRUE(shown.pixels == GrabWindow(chart->GetHandle()).pixels)
            << c.what << ": the window differs from a whole composition";
    }
}

// A deal at every turn of the queue: the chart renders at most once a screen frame, and what it then holds is what a
// full render of the last deal draws.
TEST_F(TechNewestBar, ADealAtEveryTurnOfTheQueueIsRenderedAtMostOnceAFrame) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart();
    ASSERT_NE(chart, nullptr);
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    auto* bars = static_cast<BarRecord*>(agent->records);
    const uint32_t before = chart->renderCount;
    const auto start = ChartRenderQueue::Clock::now();
    constexpr int kDeals = 40;
    for (int i = 0; i < kDeals; ++i) {
        bars[agent->count - 1].close += i % 2 ? -7 : 9;
        bars[agent->count - 1].volume += 3;
        SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
        vxtest::Drain(chart->GetHandle());
    }
    const auto frames = (ChartRenderQueue::Clock::now() - start) / ChartRenderQueue::kFrame;
    ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
    const uint32_t renders = chart->renderCount - before;
    EXPECT_GE(renders, 1u);
    // The first may come at once and the last after the deals; every other waited a frame for its turn.
    EXPECT_LE(renders, uint32_t(frames) + 2) << kDeals << " deals in " << frames << " frames";
    const std::string drawn = Picture(chart);
    chart->RenderChart();
    EXPECT_TRUE(drawn == Picture(chart)) << "the picture differs from a full render of the last deal";
}

TEST_F(TechNewestBar, AChartScrolledAwayFromTheNewestBarRedrawsNoBars) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart();
    ASSERT_NE(chart, nullptr);
    chart->fixedFirstBar = 0;
    chart->RenderChart();
    ASSERT_LT(chart->GetFirstVisibleBar() + uint32_t(chart->GetVisibleBarCount()), chart->barCount)
        << "the newest bar is out of view";
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    auto* bars = static_cast<BarRecord*>(agent->records);
    const uint32_t partial = chart->lastBarRenders;
    bars[agent->count - 1].close += 7;
    bars[agent->count - 1].volume += 40;
    Deal(chart);
    EXPECT_EQ(chart->lastBarRenders, partial + 1);
    ASSERT_FALSE(chart->lastBarRects.empty());
    const RECT strip = chart->lastBarRects.front();
    EXPECT_LE(strip.right - strip.left, 0) << "no bar column is drawn again";
    const std::string drawn = Picture(chart);
    chart->RenderChart();
    EXPECT_TRUE(drawn == Picture(chart)) << "the legends follow the newest bar as a full render draws them";
}

}  // namespace
}  // namespace vxtest
