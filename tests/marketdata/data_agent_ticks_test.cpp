// Tick agents: the tick file cleaned up on load, real-time ticks appended and kept across a reload, the outer and
// inner volume of loaded and appended deals alike, and detail ticks.
#include <gtest/gtest.h>

#include "tests/shared/agent_fixture.h"

namespace {

using namespace vxtest;

const TickRecord* Ticks(const CDataAgent& a) {
    void* data = nullptr;
    a.GetData(&data, nullptr);
    return static_cast<const TickRecord*>(data);
}

TEST_F(AgentTest, LoadedTicksGetPricesAndTheirOwnVolumes) {
    // No base price: a first tick without price takes the price divisor.
    tree->DataFile("cffex/tick/IF2403.tk1", TickFileBytes(today, {{0, 10}, {0, 15}, {3501000, 12}, {3502000, 20}}));
    AgentWindow view;
    int a = Request(0, kAgentTicks, 0, view);
    ASSERT_EQ(Agent(a).count, 4);
    const TickRecord* t = Ticks(Agent(a));
    EXPECT_EQ(+t[0].price, 1000);
    EXPECT_EQ(+t[1].price, 1000);
    EXPECT_EQ(+t[2].price, 3501000);
    // A falling cumulative volume is held, so that tick's own volume is 0.
    EXPECT_EQ(+t[0].volume, 10);
    EXPECT_EQ(+t[1].volume, 5);
    EXPECT_EQ(+t[2].volume, 0);
    EXPECT_EQ(+t[3].volume, 5);
    EXPECT_TRUE(view.Codes().empty());  // a request sends nothing
}

TEST_F(AgentTest, AFirstTickWithoutPriceTakesTheBasePrice) {
    Quote(0).prevSettlement = 3400000;
    tree->DataFile("cffex/tick/IF2403.tk1", TickFileBytes(today, {{0, 10}, {3401000, 11}}));
    AgentWindow view;
    int a = Request(0, kAgentTicks, 0, view);
    EXPECT_EQ(+Ticks(Agent(a))[0].price, 3400000);
}

TEST_F(AgentTest, LiveTicksTheFileLacksAreAppendedAgainAfterAReload) {
    AgentWindow view;
    int a = Request(0, kAgentTicks, 0, view);
    ASSERT_EQ(Agent(a).count, 0);
    std::vector<TickSetup> file;
    double cumulative = 0;
    for (int i = 0; i < 10; ++i) {
        Deal(0, 3500000 + i * 1000, i + 1);
        cumulative += i + 1;
        if (i < 6) file.push_back({3500000 + i * 1000, cumulative, 1, 0, 9, 59, i});
    }
    EXPECT_EQ(Agent(a).count, 10);
    EXPECT_EQ(Agent(a).period, 10u);
    tree->DataFile("cffex/tick/IF2403.tk1", TickFileBytes(today, file));
    DataAgentOnDataArrived(Stock(0), kAgentTicks, 0, 100, false);
    EXPECT_EQ(view.Codes().back(), 100u);
    const CDataAgent& agent = Agent(a);
    ASSERT_EQ(agent.count, 10);
    EXPECT_EQ(agent.period, 4u);
    const TickRecord* t = Ticks(agent);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(+t[i].price, 3500000 + i * 1000) << i;
        EXPECT_EQ(+t[i].volume, i + 1) << i;
    }
}

TEST_F(AgentTest, LoadedAndAppendedDealsAtTheAskCountAsOuterVolume) {
    // Side 1 is a deal at the ask in the file as in real-time appends.
    tree->DataFile("cffex/tick/IF2403.tk1",
                   TickFileBytes(today, {{3500000, 10, 1}, {3500000, 14, 1}, {3499000, 20, 2}, {3500000, 30, 3}}));
    Quote(0).totalVolume = 30;
    Quote(0).last = 3500000;
    AgentWindow view;
    int a = Request(0, kAgentTicks, 0, view);
    EXPECT_FLOAT_EQ(Agent(a).outerVolume, 10 + 4 + 5);
    EXPECT_FLOAT_EQ(Agent(a).innerVolume, 6 + 5);
    EXPECT_DOUBLE_EQ(Agent(a).volumeSum, 30);
    EXPECT_DOUBLE_EQ(Agent(a).amountSum, 3500000.0 * 24 + 3499000.0 * 6);

    Deal(0, 3501000, 3, kTradeAtAsk);
    Deal(0, 3500000, 2, kTradeAtBid);
    Deal(0, 3500000, 4, 0);
    EXPECT_FLOAT_EQ(Agent(a).outerVolume, 19 + 3 + 2);
    EXPECT_FLOAT_EQ(Agent(a).innerVolume, 11 + 2 + 2);
    const TickRecord* t = Ticks(Agent(a));
    EXPECT_EQ(+t[4].side, 1);
    EXPECT_EQ(+t[5].side, 2);
    EXPECT_EQ(+t[6].side, 3);
    // Reloaded, the appended deals count the same way.
    float outer = Agent(a).outerVolume, inner = Agent(a).innerVolume;
    DataAgentReload(a);
    EXPECT_FLOAT_EQ(Agent(a).outerVolume, outer);
    EXPECT_FLOAT_EQ(Agent(a).innerVolume, inner);
    EXPECT_NEAR(Agent(a).GetAveragePrice(1000), Agent(a).amountSum / Agent(a).volumeSum / 10, 1e-9);
}

TEST_F(AgentTest, NoTicksAreAppendedOutsideTradingHours) {
    AgentWindow view;
    int a = Request(0, kAgentTicks, 0, view);
    SetClock(15, 30);
    Deal(0, 3500000, 1);
    EXPECT_EQ(Agent(a).count, 0);
    EXPECT_TRUE(view.Codes().empty());
}

TEST_F(AgentTest, AnOpenInterestJumpLargerThanTheDealAsksForTheTickFile) {
    ScriptedClient::Log log;
    SetInfoClient(new ScriptedClient(&log));
    AgentWindow view;
    int a = Request(0, kAgentTicks, 0, view);
    EXPECT_EQ(log.ticks, std::vector<int>{0});  // the request asks for the file
    Quote(0).openInterest = 1000;
    Deal(0, 3500000, 2);
    Quote(0).openInterest = 1010;
    Deal(0, 3500000, 2);
    EXPECT_EQ(+Ticks(Agent(a))[1].volume, 10);
    EXPECT_EQ(log.ticks, (std::vector<int>{0, 0}));
    Quote(0).openInterest = 1011;
    Deal(0, 3500000, 2);
    EXPECT_EQ(log.ticks.size(), 2u);
    DestroyInfoClient();  // before the log goes
}

TEST_F(AgentTest, DetailTicksShowTheNewestFifty) {
    std::vector<TickSetup> ticks;
    for (int i = 0; i < 120; ++i) ticks.push_back({3500000 + i, static_cast<double>(i + 1)});
    tree->DataFile("cffex/tick/IF2403.nt2", TickFileBytes(today, ticks));
    AgentWindow view;
    int a = Request(0, kAgentTickDetail, 0, view);
    EXPECT_EQ(Agent(a).count, 120);
    void* data = nullptr;
    int n = 0;
    Agent(a).GetData(&data, &n);
    EXPECT_EQ(n, 50);
    EXPECT_EQ(+static_cast<TickRecord*>(data)[0].price, 3500070);
    EXPECT_FLOAT_EQ(Agent(a).outerVolume, 0);  // detail ticks keep no side sums
}

}  // namespace
