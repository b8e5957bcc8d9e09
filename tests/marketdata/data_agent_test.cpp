// The data-agent table: sharing and release, the order of notifications, and the routing of quote updates,
// download notices and market reloads.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shared/agent_fixture.h"

namespace {

using namespace vxtest;

// Checks how windows share agents, how agents are told of changes and when they are freed. Request
// gives the index of an agent matching instrument, type and period that still has room, or sets up
// a new one, and DataAgentRelease takes the window out again. Deals, download notices and reloads
// pick out the agents concerned, which send a code to their windows. Bar agents draw on a trend
// agent, so its updates travel on to them and its life depends on theirs.
TEST_F(AgentTest, SixtyFiveWindowsShareTwoAgents) {
    // Held by pointer so that a growing vector does not move a window while agents refer to it.
    std::vector<std::unique_ptr<AgentWindow>> windows;
    std::vector<int> indexes;
    for (int i = 0; i < 65; ++i) {
        windows.push_back(std::make_unique<AgentWindow>());
        indexes.push_back(Request(0, kAgentTrend, 0, *windows.back()));
    }
    // An agent holds 64 windows, so indexes 0 to 63 are equal and the 65th request opens a second
    // agent.
    EXPECT_TRUE(std::all_of(indexes.begin(), indexes.begin() + 64, [&](int i) { return i == indexes[0]; }));
    EXPECT_NE(indexes[64], indexes[0]);
    EXPECT_EQ(Agent(indexes[0]).windowCount, 64u);
    EXPECT_EQ(Agent(indexes[64]).windowCount, 1u);
    EXPECT_EQ(Agent(indexes[0]).windows[63], windows[63]->Handle());
    // A freed place in the first agent takes the next request before the second agent does.
    DataAgentRelease(indexes[0], windows[5]->Id(), 0);
    // The list closes up on release: window 6 moves down to place 5, and the free place is at the
    // end.
    EXPECT_EQ(Agent(indexes[0]).windows[5], windows[6]->Handle());
    EXPECT_EQ(Request(0, kAgentTrend, 0, *windows[5]), indexes[0]);
    // Each set-up took its own request tag.
    EXPECT_NE(Agent(indexes[0]).requestTag, Agent(indexes[64]).requestTag);
}

// No window asks for the trend agent here; the day agent brings it in and the minute agent shares
// it. Its dependentCount goes 1, 2 and back down with each release, and with no dependents and no
// windows left it is freed.
TEST_F(AgentTest, ReleasingTheLastWindowOfABarAgentFreesTheTrendAgentItAloneUsed) {
    AgentWindow dayChart, minuteChart;
    int day = Request(0, kAgentDayBars, 1, dayChart);
    ASSERT_GE(day, 0);
    int trend = Agent(day).sourceAgent;
    ASSERT_GE(trend, 0);
    EXPECT_EQ(Agent(trend).type, kAgentTrend);
    EXPECT_EQ(Agent(trend).dependentCount, 1u);
    int minute = Request(0, kAgentMinuteBars, 5, minuteChart);
    EXPECT_EQ(Agent(minute).sourceAgent, trend);
    EXPECT_EQ(Agent(trend).dependentCount, 2u);

    DataAgentRelease(day, dayChart.Id(), 0);
    EXPECT_FALSE(Agent(day).IsActive());
    EXPECT_TRUE(Agent(trend).IsActive());
    DataAgentRelease(minute, minuteChart.Id(), 0);
    EXPECT_FALSE(Agent(minute).IsActive());
    EXPECT_FALSE(Agent(trend).IsActive());
    // A freed slot stays in the table, so its index can still be read and must show no records and
    // no source.
    EXPECT_EQ(Agent(trend).records, nullptr);
    EXPECT_EQ(Agent(trend).sourceAgent, -1);
    // The freed slots are taken again before the table grows.
    int count = DataAgentTable().GetCount();
    AgentWindow again;
    // Any of the three freed slots will do, hence the largest of them as the limit.
    EXPECT_LE(Request(1, kAgentTicks, 0, again), std::max({day, minute, trend}));
    EXPECT_EQ(DataAgentTable().GetCount(), count);
}

TEST_F(AgentTest, ReleaseOfAStrangerChangesNothing) {
    AgentWindow view, stranger;
    int a = Request(0, kAgentTicks, 0, view);
    DataAgentRelease(a, stranger.Id(), 0);
    // The window's id alone is not enough: the last argument must match too, and this window is
    // held under 0. A negative index is ignored as well.
    DataAgentRelease(a, view.Id(), 1);
    DataAgentRelease(a, view.Id(), 7);
    DataAgentRelease(-1, view.Id(), 0);
    EXPECT_EQ(Agent(a).windowCount, 1u);
    EXPECT_TRUE(Agent(a).IsActive());
}

TEST_F(AgentTest, TheTableGrowsAndIndexesStayValid) {
    std::vector<std::unique_ptr<AgentWindow>> windows;
    std::vector<int> indexes;
    // Each instrument and period its own agent: more than the first 64 slots.
    for (int i = 0; i < 70; ++i) {
        windows.push_back(std::make_unique<AgentWindow>());
        // The period differs each time, so no request can share an agent even though only three
        // instruments are used.
        indexes.push_back(Request(static_cast<uint16_t>(i % 3), kAgentTrend, i, *windows.back()));
    }
    EXPECT_GE(DataAgentTable().GetCapacity(), 128);
    // Looks each agent up by index after the growth: period and window must still belong to the
    // request that got that index.
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(Agent(indexes[i]).period, static_cast<uint32_t>(i));
        EXPECT_EQ(Agent(indexes[i]).windows[0], windows[i]->Handle());
    }
}

TEST_F(AgentTest, WindowsAreToldBeforeDependentsAndDependentsRebuildFirst) {
    AgentWindow trendChart, kline;
    int trend = Request(0, kAgentTrend, 0, trendChart);
    int bars = Request(0, kAgentMinuteBars, 1, kline);
    // The bar agent takes the trend agent that a window already holds instead of setting up its
    // own.
    ASSERT_EQ(Agent(bars).sourceAgent, trend);
    Quote(0).prevSettlement = 3500000;
    Deal(0, 3501000, 5);
    // All windows write to one list of notices, so positions 0 and 1 show the order in which they
    // were told.
    ASSERT_EQ(AgentNotices().size(), 2u);
    EXPECT_EQ(AgentNotices()[0].window, trendChart.Handle());
    EXPECT_EQ(AgentNotices()[0].agent, trend);
    EXPECT_EQ(AgentNotices()[0].code, 0u);
    EXPECT_EQ(AgentNotices()[1].window, kline.Handle());
    EXPECT_EQ(AgentNotices()[1].agent, bars);

    // A reload sends 100 to the windows and on to the dependents.
    AgentNotices().clear();
    DataAgentReload(trend);
    ASSERT_EQ(AgentNotices().size(), 2u);
    EXPECT_EQ(AgentNotices()[0].code, 100u);
    EXPECT_EQ(AgentNotices()[1].window, kline.Handle());
    EXPECT_EQ(AgentNotices()[1].code, 100u);
}

TEST_F(AgentTest, QuoteUpdatesReachOnlyTheInstrumentsAgents) {
    AgentWindow a, b;
    Request(0, kAgentTicks, 0, a);
    Request(1, kAgentTicks, 0, b);
    Deal(1, 3600000, 2);
    EXPECT_TRUE(a.Codes().empty());
    EXPECT_EQ(b.Codes(), std::vector<WPARAM>{0});
    // Without a new deal nothing is appended, and the window still hears of the update.
    int ticks = Request(1, kAgentTicks, 1, a);  // period 1 matches the agent with one appended tick
    EXPECT_EQ(Agent(ticks).count, 1);
    // The quote is sent again unchanged, so there is no deal to append.
    DataAgentNotify(Stock(1).ToInt(), Quote(1), 0);
    EXPECT_EQ(Agent(ticks).count, 1);
    EXPECT_EQ(b.Codes(), (std::vector<WPARAM>{0, 0}));
}

TEST_F(AgentTest, ATickAgentThatAppendedNoLongerMatchesAFreshRequest) {
    AgentWindow first, second;
    int a = Request(0, kAgentTicks, 0, first);
    Deal(0, 3600000, 2);
    // The period of a tick agent counts the ticks appended since its load. A fresh request asks
    // for period 0, so it gets an agent of its own instead of one already carrying live ticks.
    EXPECT_EQ(Agent(a).period, 1u);
    int b = Request(0, kAgentTicks, 0, second);
    EXPECT_NE(a, b);
    EXPECT_EQ(Agent(b).count, 0);  // loaded from the (missing) file
}

TEST_F(AgentTest, MinuteBarNoticesReachTheAgentsOfTheirBaseFile) {
    struct Case {
        int base;
        std::vector<int> reached;
    };
    // Periods 10, 15 and 30 are built from the 5-minute file and 120 from the 60-minute one. The
    // rest, including 7, which 5 does not divide, come from the 1-minute file.
    std::vector<int> periods{1, 3, 5, 10, 15, 30, 60, 120, 7};
    std::vector<std::unique_ptr<AgentWindow>> windows;
    std::vector<int> agents;
    for (int p : periods) {
        windows.push_back(std::make_unique<AgentWindow>());
        agents.push_back(Request(0, kAgentMinuteBars, p, *windows.back()));
    }
    AgentWindow day;
    Request(0, kAgentDayBars, 1, day);
    for (const Case& c : std::vector<Case>{{5, {5, 10, 15, 30}}, {60, {60, 120}}, {1, {1, 3, 7}}}) {
        // Cleared for each base, so that a window's codes hold nothing but the current notice.
        AgentNotices().clear();
        DataAgentOnDataArrived(Stock(0), kAgentMinuteBars, c.base, 40, false);
        std::vector<int> reached;
        for (size_t i = 0; i < periods.size(); ++i)
            if (windows[i]->Codes() == std::vector<WPARAM>{40}) reached.push_back(periods[i]);
        // Reached periods are gathered in the order of the periods list, so each expected list has
        // to keep that order.
        EXPECT_EQ(reached, c.reached) << c.base;
        EXPECT_TRUE(day.Codes().empty());
    }
}

TEST_F(AgentTest, DayNoticesReachDayWeekMonthAndQuarterAgents) {
    AgentWindow day, threeDays, week, month, quarter, minutes, trend;
    Request(0, kAgentDayBars, 1, day);
    Request(0, kAgentDayBars, 3, threeDays);
    Request(0, kAgentWeekBars, 1, week);
    Request(0, kAgentMonthBars, 1, month);
    Request(0, kAgentQuarterBars, 1, quarter);
    Request(0, kAgentMinuteBars, 60, minutes);
    Request(0, kAgentTrend, 0, trend);
    // Week, month, quarter and three-day agents are all built from day bars, so one notice for
    // period 1 of the day type concerns them all.
    DataAgentOnDataArrived(Stock(0), kAgentDayBars, 1, 30, false);
    for (AgentWindow* w : {&day, &threeDays, &week, &month, &quarter}) EXPECT_EQ(w->Codes(), std::vector<WPARAM>{30});
    EXPECT_TRUE(minutes.Codes().empty());
    EXPECT_TRUE(trend.Codes().empty());
    // Trend notices reach trend agents of the period given; code 100 reloads and reaches the dependents too.
    DataAgentOnDataArrived(Stock(0), kAgentTrend, 0, 100, false);
    EXPECT_EQ(trend.Codes(), std::vector<WPARAM>{100});
    // The minute agent was passed over by the day notice; it hears this one only because it draws
    // on the trend agent.
    EXPECT_EQ(minutes.Codes(), std::vector<WPARAM>{100});
}

TEST_F(AgentTest, AMarketReloadReloadsItsAgentsAndSends100) {
    AgentWindow view;
    Request(2, kAgentTickDetail, 0, view);
    DataAgentReloadMarket(1, 255);  // another market
    EXPECT_TRUE(view.Codes().empty());
    DataAgentReloadMarket(0, 7);  // another variety
    EXPECT_TRUE(view.Codes().empty());
    // 255 stands for any market or any variety, so this call reaches the agent that the two
    // narrower ones passed over.
    DataAgentReloadMarket(255, 255);
    EXPECT_EQ(view.Codes(), std::vector<WPARAM>{100});
}

TEST_F(AgentTest, ChartPeriodCodesSelectTypeAndPeriod) {
    struct Case {
        int code, n, type, period;
    };
    // The second number counts only for codes 3 and 12, where it becomes the period, 9 here. Codes
    // outside the known range, such as 0, -3 and 15, fall back to type 7 with period 1.
    for (Case c : std::vector<Case>{{1, 9, 6, 1},
                                    {2, 9, 6, 3},
                                    {3, 9, 6, 9},
                                    {7, 9, 6, 60},
                                    {8, 9, 7, 1},
                                    {11, 9, 10, 1},
                                    {12, 9, 7, 9},
                                    {14, 9, 6, 240},
                                    {0, 9, 7, 1},
                                    {-3, 9, 7, 1},
                                    {15, 9, 7, 1}}) {
        // Neither starting value is expected in any row, so an output left unset fails the check.
        DataAgentType type = 0;
        int period = -1;
        ChartPeriodToAgentType(static_cast<char>(c.code), c.n, type, period);
        EXPECT_EQ(type, c.type) << c.code;
        EXPECT_EQ(period, c.period) << c.code;
    }
}

}  // namespace
