// Trend agents: the trend file cleaned up and cut at the current minute, minutes carried on by quote updates with
// silent minutes filled, and the average price.
#include <gtest/gtest.h>

#include <cmath>

#include "marketdata/info_client.h"
#include "tests/shared/agent_fixture.h"

namespace {

using namespace vxtest;

const TrendPoint* Points(const CDataAgent& a) {
    void* data = nullptr;
    a.GetData(&data, nullptr);
    return static_cast<const TrendPoint*>(data);
}

TEST_F(AgentTest, ATrendFileIsCutAtTheCurrentMinuteAndItsEmptyMinutesFilled) {
    TrendFileHeader header{};
    header.prevSettlement = 3400000;
    header.prevClose = 3390000;
    header.prevOpenInterest = 5000;
    header.outerVolume = 7;
    header.innerVolume = 3;
    std::vector<TrendPoint> points(100, Point(3410000, 20, 2e6));
    points[0] = TrendPoint{};  // before the open: no deal yet
    points[1] = Point(3405000, 10, 1e6);
    points[2] = TrendPoint{};
    points[3] = TrendPoint{};
    points[4].volume = 5;  // a volume that fell back
    points[5].amount = std::nan("");
    tree->DataFile("cffex/trend/IF2403.tr4", TrendFileBytes(today, header, points));
    AgentWindow view;
    int a = Request(0, kAgentTrend, 0, view);
    const CDataAgent& agent = Agent(a);
    // 10:00 is session position 60: points 0..61 are the day so far.
    ASSERT_EQ(agent.count, 62);
    const TrendPoint* p = Points(agent);
    EXPECT_EQ(+p[0].price, 3400000);  // the previous settlement of a futures contract
    EXPECT_EQ(+p[0].openInterest, 5000u);
    EXPECT_EQ(+p[0].open, 0);
    EXPECT_EQ(+p[2].price, 3405000);
    EXPECT_EQ(+p[3].price, 3405000);
    EXPECT_EQ(+p[3].volume, 10);
    EXPECT_EQ(+p[3].open, 3405000);
    EXPECT_EQ(+p[4].volume, 10);
    EXPECT_EQ(+p[5].amount, 2e6);
    EXPECT_EQ(+p[2].averagePrice, p[1].averagePrice);
    EXPECT_FLOAT_EQ(agent.outerVolume, 7);
    EXPECT_FLOAT_EQ(agent.innerVolume, 3);
}

TEST_F(AgentTest, SilentMinutesAreFilledWithThePreviousPriceBeforeTheCurrentMinute) {
    Quote(0).prevSettlement = 3400000;
    AgentWindow view;
    int a = Request(0, kAgentTrend, 0, view);
    ASSERT_EQ(Agent(a).count, 0);
    Deal(0, 3401000, 4);
    ASSERT_EQ(Agent(a).count, 62);
    EXPECT_EQ(+Points(Agent(a))[0].price, 3400000);
    EXPECT_EQ(+Points(Agent(a))[60].price, 3400000);
    EXPECT_EQ(+Points(Agent(a))[61].price, 3401000);
    EXPECT_EQ(+Points(Agent(a))[61].volume, 4);

    SetClock(10, 4, 30);
    Deal(0, 3403000, 2);
    const CDataAgent& agent = Agent(a);
    ASSERT_EQ(agent.count, 66);
    const TrendPoint* p = Points(agent);
    for (int k = 62; k <= 64; ++k) {
        EXPECT_EQ(+p[k].price, 3401000) << k;
        EXPECT_EQ(+p[k].volume, 4) << k;
        EXPECT_EQ(+p[k].high, 3401000) << k;
    }
    EXPECT_EQ(+p[65].price, 3403000);
    EXPECT_EQ(+p[65].volume, 6);
    EXPECT_EQ(+p[65].open, 3403000);

    // A later deal in the same minute updates that point.
    Deal(0, 3399000, 1);
    EXPECT_EQ(agent.count, 66);
    EXPECT_EQ(+p[65].price, 3399000);
    EXPECT_EQ(+p[65].low, 3399000);
    EXPECT_EQ(+p[65].high, 3403000);
    EXPECT_EQ(+p[65].volume, 7);
    EXPECT_EQ(view.Codes(), (std::vector<WPARAM>{0, 0, 0}));
}

// A deal after minutes the agent never saw (its page was hidden) that traded more than the deal itself: those minutes
// are asked for again instead of being left flat; minutes that were merely quiet are not.
TEST_F(AgentTest, UnseenMinutesThatTradedAreAskedForAgain) {
    ScriptedClient::Log log;
    ScriptedClient client(&log);
    SetInfoClient(&client);
    struct Unset {
        ~Unset() { SetInfoClient(nullptr); }
    } unset;
    Quote(0).prevSettlement = 3400000;
    AgentWindow view;
    int a = Request(0, kAgentTrend, 0, view);
    Deal(0, 3401000, 4);
    ASSERT_EQ(Agent(a).count, 62);
    log.trends.clear();
    SetClock(10, 3);
    Deal(0, 3402000, 1);
    EXPECT_TRUE(log.trends.empty()) << "quiet minutes";
    SetClock(10, 20);
    Quote(0).totalVolume += 500;
    Deal(0, 3405000, 2);
    EXPECT_EQ(log.trends, (std::vector<int>{0}));
}

TEST_F(AgentTest, TheAveragePriceCountsUpdates) {
    m->nameTable[2].divisor = 1;
    m->nameTable[2].multiplier = 1;
    ASSERT_EQ(m->GetAvgSet(), 0);
    AgentWindow view;
    int a = Request(2, kAgentTrend, 0, view);
    EXPECT_EQ(Agent(a).GetAveragePrice(1), 0);  // no volume yet
    for (int i = 0; i < 10; ++i) Deal(2, 100, 1);
    for (int i = 0; i < 10; ++i) Deal(2, 102, 1);
    const CDataAgent& agent = Agent(a);
    EXPECT_EQ(+Points(agent)[agent.count - 1].averagePrice, 101);
    EXPECT_DOUBLE_EQ(agent.GetAveragePrice(1), 101);
}

TEST_F(AgentTest, AFailedTrendUpdateTellsTheWindowsButNotTheDependents) {
    AgentWindow trendChart, kline;
    Request(0, kAgentTrend, 0, trendChart);
    Request(0, kAgentMinuteBars, 5, kline);
    SetClock(16, 0);
    Deal(0, 3500000, 1);
    EXPECT_EQ(trendChart.Codes(), std::vector<WPARAM>{0});
    EXPECT_TRUE(kline.Codes().empty());
}

}  // namespace
