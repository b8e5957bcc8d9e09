// Bar agents: history from the bar files with the current day's bars on top, merged into the week of the last
// history bar or appended, night hours and repeated dates normalised, and room kept for the day.
#include <gtest/gtest.h>

#include "core/util_globals.h"
#include "tests/shared/agent_fixture.h"

namespace {

using namespace vxtest;

BarRecord Bar(PackedDateTime t, int open, int high, int low, int close, double volume, float amount = 0) {
    BarRecord b{};
    b.time = t.Value();
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = volume;
    b.amount = amount;
    return b;
}

std::string BarFileBytes(const std::vector<BarRecord>& bars) {
    return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(BarRecord));
}

const BarRecord* Bars(const CDataAgent& a) {
    void* data = nullptr;
    a.GetData(&data, nullptr);
    return static_cast<const BarRecord*>(data);
}

PackedDateTime Day(int month, int day) {
    return PackedDateTime::Make(2024, month, day);
}

class BarAgentTest : public AgentTest {
  protected:
    void DayFile(const std::vector<BarRecord>& bars) { tree->DataFile("cffex/day/IF2403.da2", BarFileBytes(bars)); }
    // The day's quote before a deal of 30 at 118 reaches the trend and, through it, the bar agents.
    void TradeToday() {
        QuoteRecord& q = Quote(0);
        q.open = 116;
        q.high = 125;
        q.low = 112;
        Deal(0, 118, 30);
    }
};

TEST_F(BarAgentTest, TheDayJoinsTheWeekOfTheLastHistoryBarOrStartsANewOne) {
    struct Case {
        DateTimeParts now;
        std::vector<PackedDateTime> history;
        int count, lastOpen, lastHigh;
        double lastVolume;
    };
    for (const Case& c : std::vector<Case>{
             // Wednesday after history ending on Monday of the same week: Monday's bar takes in the day.
             {DateTimeParts(2024, 3, 13, 10, 0, 0), {Day(3, 8), Day(3, 11)}, 2, 106, 125, 530},
             // Monday after history ending on the Friday before: a new week begins.
             {DateTimeParts(2024, 3, 11, 10, 0, 0), {Day(3, 7), Day(3, 8)}, 2, 116, 125, 30},
         }) {
        SetTime(c.now);
        DayFile({Bar(c.history[0], 100, 110, 90, 105, 1000, 1e5), Bar(c.history[1], 106, 120, 100, 115, 500, 5e4)});
        AgentWindow view;
        int a = Request(0, kAgentWeekBars, 1, view);
        ASSERT_EQ(Agent(a).count, c.history[0].day == 7 ? 1 : 2);
        TradeToday();
        const CDataAgent& agent = Agent(a);
        ASSERT_EQ(agent.count, c.count);
        const BarRecord& last = Bars(agent)[agent.count - 1];
        EXPECT_EQ(last.time, PackedDateTime::Make(c.now.year, c.now.month, c.now.day).Value());
        EXPECT_EQ(+last.open, c.lastOpen);
        EXPECT_EQ(+last.high, c.lastHigh);
        EXPECT_EQ(+last.close, 118);
        EXPECT_EQ(+last.volume, c.lastVolume);
        // A second deal rebuilds the day from the history bar again: the day is never counted twice.
        Deal(0, 119, 5);
        EXPECT_EQ(+Bars(Agent(a))[Agent(a).count - 1].volume, c.lastVolume + 5);
        DataAgentRelease(a, view.Id(), 0);
        Quote(0) = QuoteRecord{};
    }
}

TEST_F(BarAgentTest, HistoryHoldingTodaysDayBarIsNotCountedTwice) {
    DayFile({Bar(Day(3, 11), 100, 110, 90, 105, 1000), Bar(Day(3, 12), 106, 120, 100, 115, 999)});
    AgentWindow view;
    int a = Request(0, kAgentDayBars, 1, view);
    TradeToday();
    const CDataAgent& agent = Agent(a);
    ASSERT_EQ(agent.count, 2);
    // The quote holds the day as it stands: its volume, not the stored bar's and not the two added.
    EXPECT_EQ(+Bars(agent)[1].volume, 30);
    EXPECT_EQ(+Bars(agent)[1].close, 118);
    EXPECT_EQ(agent.historyDone, 1);
    EXPECT_EQ(view.Codes(), std::vector<WPARAM>{0});
}

// A week, a month or a group of N days that takes in the day under way counts the day once, from the quote, whether
// the day file holds a bar of the day fetched earlier (a snapshot, already in the group the history ends on) or not;
// volumes in the same unit as the quote's, whatever the instrument's volume unit.
TEST_F(BarAgentTest, AGroupHoldingTodayCountsTheDayOnceWithOrWithoutItsStoredBar) {
    struct Case {
        const char* what;
        DataAgentType type;
        int period;
        int count;
        double lastVolume;
        float historyAmount;  // the group's amount before the day
    };
    // Friday 3/8 1000 lots, Monday 3/11 500; the quote's day 30 lots at 118.
    for (const Case& c : std::vector<Case>{
             {"week", kAgentWeekBars, 1, 2, 530, 5e4f},
             {"month", kAgentMonthBars, 1, 1, 1530, 1.5e5f},
             {"two days", kAgentDayBars, 2, 2, 30, 0},
         }) {
        for (int unit : {1, 10}) {
            for (bool stored : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (stored ? ", today's bar stored" : ", no bar of today") + ", unit " +
                             std::to_string(unit));
                std::vector<BarRecord> history{Bar(Day(3, 8), 100, 110, 90, 105, 1000 * unit, 1e5),
                                               Bar(Day(3, 11), 106, 120, 100, 115, 500 * unit, 5e4)};
                if (stored) history.push_back(Bar(Day(3, 12), 116, 119, 114, 117, 999 * unit, 9e4));
                DayFile(history);
                GetNameItem(Stock(0))->volumeUnit = uint16_t(unit);
                AgentWindow view;
                int a = Request(0, c.type, c.period, view);
                QuoteRecord& q = Quote(0);
                q.open = 116;
                q.high = 125;
                q.low = 112;
                Deal(0, 118, 30 * unit);
                const CDataAgent& agent = Agent(a);
                ASSERT_EQ(agent.count, c.count);
                const BarRecord& last = Bars(agent)[agent.count - 1];
                EXPECT_EQ(last.time, Day(3, 12).Value());
                EXPECT_EQ(+last.close, 118);
                EXPECT_EQ(+last.high, 125);
                EXPECT_EQ(+last.volume, c.lastVolume);
                EXPECT_FLOAT_EQ(last.amount, c.historyAmount + 118.0f * 30 * float(unit));
                // The next deal rebuilds the group from the same base.
                Deal(0, 119, 5 * unit);
                EXPECT_EQ(+Bars(Agent(a))[Agent(a).count - 1].volume, c.lastVolume + 5);
                DataAgentRelease(a, view.Id(), 0);
                Quote(0) = QuoteRecord{};
                GetNameItem(Stock(0))->volumeUnit = 1;
            }
        }
    }
}

// The newest day bar is the quote's to the price unit, whether the history ends the day before or holds a bar of the
// day fetched earlier (a snapshot, or a file kept from a start earlier in the day, whose range differs).
TEST_F(BarAgentTest, TheNewestDayBarIsTheQuotesWhateverTheStoredBarOfTheDay) {
    struct Case {
        const char* what;
        int open, high, low, last;
    };
    for (const Case& c : std::vector<Case>{
             {"10.16/9.99 at divisor 100", 1005, 1016, 999, 1010},
             {"a whole price stepping by 10", 59300, 59600, 59150, 59200},
             {"a 3-decimal price", 3412, 3419, 3401, 3417},
         }) {
        SCOPED_TRACE(c.what);
        for (int stored : {0, 1, 2}) {
            std::vector<BarRecord> history{Bar(Day(3, 8), 100, 110, 90, 105, 1000),
                                           Bar(Day(3, 11), 106, 120, 100, 115, 500)};
            // One unit wider than the quote, or the morning's narrower range.
            if (stored == 1) history.push_back(Bar(Day(3, 12), c.open, c.high + 1, c.low - 1, c.last, 41));
            if (stored == 2) history.push_back(Bar(Day(3, 12), c.open, c.open, c.open, c.open, 7));
            DayFile(history);
            AgentWindow view;
            int a = Request(0, kAgentDayBars, 1, view);
            QuoteRecord& q = Quote(0);
            q.open = c.open;
            q.high = c.high;
            q.low = c.low;
            Deal(0, c.last, 40);
            const CDataAgent& agent = Agent(a);
            ASSERT_EQ(agent.count, 3) << stored;
            const BarRecord& last = Bars(agent)[2];
            EXPECT_EQ(last.time, Day(3, 12).Value()) << stored;
            EXPECT_EQ(+last.open, c.open) << stored;
            EXPECT_EQ(+last.high, c.high) << stored;
            EXPECT_EQ(+last.low, c.low) << stored;
            EXPECT_EQ(+last.close, c.last) << stored;
            EXPECT_EQ(+last.volume, 40) << stored;
            DataAgentRelease(a, view.Id(), 0);
            Quote(0) = QuoteRecord{};
        }
    }
}

TEST_F(BarAgentTest, ANightBarPastMidnightMovesToTheNextCalendarDay) {
    tree->DataFile("cffex/min5/IF2403.mi2",
                   BarFileBytes({Bar(PackedDateTime::Make(2024, 3, 8, 21, 5), 1, 1, 1, 1, 1),
                                 Bar(PackedDateTime::Make(2024, 3, 8, 25, 5), 2, 2, 2, 2, 1),
                                 // a repeated stamp is dropped
                                 Bar(PackedDateTime::Make(2024, 3, 9, 1, 5), 3, 3, 3, 3, 1),
                                 Bar(PackedDateTime::Make(2024, 3, 11, 9, 5), 4, 4, 4, 4, 1)}));
    AgentWindow view;
    int a = Request(0, kAgentMinuteBars, 5, view);
    const CDataAgent& agent = Agent(a);
    ASSERT_EQ(agent.count, 3);
    EXPECT_EQ(Bars(agent)[1].time, PackedDateTime::Make(2024, 3, 9, 1, 5).Value());
    EXPECT_EQ(+Bars(agent)[1].close, 2);
    EXPECT_EQ(+Bars(agent)[2].close, 4);
    EXPECT_EQ(agent.historyCount, 3);
}

TEST_F(BarAgentTest, TodaysMinuteBarsComeFromTheTrendAndEndTheirMinute) {
    Quote(0).prevSettlement = 3400000;
    AgentWindow view;
    int a = Request(0, kAgentMinuteBars, 5, view);
    SetClock(9, 3);
    Deal(0, 3401000, 4);
    SetClock(9, 7);
    Deal(0, 3405000, 6);
    const CDataAgent& agent = Agent(a);
    // Minutes 09:00 .. 09:07 in two five-minute bars, stamped at the end of their last minute.
    ASSERT_EQ(agent.count, 2);
    EXPECT_EQ(agent.historyCount, 0);
    const BarRecord* b = Bars(agent);
    EXPECT_EQ(b[0].time, PackedDateTime::Make(2024, 3, 12, 9, 5).Value());
    EXPECT_EQ(b[1].time, PackedDateTime::Make(2024, 3, 12, 9, 8).Value());
    EXPECT_EQ(+b[0].close, 3401000);
    EXPECT_EQ(+b[0].volume, 4);
    EXPECT_EQ(+b[1].close, 3405000);
    EXPECT_EQ(+b[1].high, 3405000);
    EXPECT_EQ(+b[1].volume, 6);
    // History only: the day's layer is left out.
    BarAgentsHistoryOnly = true;
    Agent(a).BuildBars(true, false, false);
    EXPECT_EQ(Agent(a).count, 0);
    BarAgentsHistoryOnly = false;
    Agent(a).BuildBars(false, false, false);
    EXPECT_EQ(Agent(a).count, 2);
}

TEST_F(BarAgentTest, TodayMinOnlyLeavesShortMinuteBarsWithoutHistory) {
    tree->Tree().WriteFile("vexa/cfg/defui.ini", "[UI]\nTodayMinOnly=1\n");
    BarRecord old = Bar(PackedDateTime::Make(2024, 3, 11, 14, 0), 1, 1, 1, 1, 1);
    tree->DataFile("cffex/min5/IF2403.mi2", BarFileBytes({old}));
    tree->DataFile("cffex/min60/IF2403.hr2", BarFileBytes({old}));
    AgentWindow five, sixty;
    int a = Request(0, kAgentMinuteBars, 5, five);
    int b = Request(0, kAgentMinuteBars, 60, sixty);
    Deal(0, 3401000, 4);
    EXPECT_EQ(Agent(a).historyCount, 0);
    EXPECT_EQ(Agent(a).count, 13);  // 09:00 .. 10:00
    EXPECT_EQ(Agent(b).historyCount, 1);
    EXPECT_EQ(Agent(b).count, 3);  // and 09:00 .. 10:00 in two
}

TEST_F(BarAgentTest, ABufferTooSmallForHistoryAndADayDropsTheOldestHistory) {
    std::vector<BarRecord> history;
    for (int i = 0; i < 1000; ++i) {
        int k = i % 54;
        history.push_back(Bar(PackedDateTime::Make(2023, 1, 1 + i / 54, 9 + k * 5 / 60, k * 5 % 60), i, i, i, i, 1));
    }
    tree->DataFile("cffex/min5/IF2403.mi2", BarFileBytes(history));
    int saved = MaxDataRecords;
    MaxDataRecords = 600;
    AgentWindow view;
    int a = Request(0, kAgentMinuteBars, 5, view);
    ASSERT_GT(Agent(a).historyCount, 0);
    // The limit grows after the buffer was made: the history now fills it.
    MaxDataRecords = 2000;
    Deal(0, 3401000, 4);
    Agent(a).BuildBars(true, false, false);
    MaxDataRecords = saved;
    const CDataAgent& agent = Agent(a);
    EXPECT_EQ(agent.historyCount, 600 - 270);
    ASSERT_EQ(agent.count, agent.historyCount + 13);  // 09:00 .. 10:00 in five-minute bars
    EXPECT_EQ(Bars(agent)[agent.count - 1].time, PackedDateTime::Make(2024, 3, 12, 10, 1).Value());
}

TEST_F(BarAgentTest, MoreHistoryIsAskedForByKindAndMultiple) {
    struct Case {
        DataAgentType type;
        int period, kind, multiple;
    };
    ScriptedClient::Log log;
    struct Recorder : ScriptedClient {
        using ScriptedClient::ScriptedClient;
        std::vector<std::vector<int>> asked;
        void RequestHistoryBars(int market, int instrument, int refresh, int kind, int multiple, int extend,
                                int) override {
            asked.push_back({market, instrument, refresh, kind, multiple, extend});
        }
    };
    auto* client = new Recorder(&log);
    SetInfoClient(client);
    for (Case c : std::vector<Case>{{kAgentMinuteBars, 120, 7, 2},
                                    {kAgentMinuteBars, 15, 4, 3},
                                    {kAgentMinuteBars, 3, 1, 3},
                                    {kAgentDayBars, 5, 8, 5},
                                    {kAgentMonthBars, 1, 10, 1}}) {
        AgentWindow view;
        int a = Request(1, c.type, c.period, view);
        client->asked.clear();
        Agent(a).RequestMoreHistory();
        ASSERT_EQ(client->asked.size(), 1u) << c.period;
        EXPECT_EQ(client->asked[0], (std::vector<int>{0, 1, 0, c.kind, c.multiple, 1})) << c.period;
        // A full series asks for nothing.
        Agent(a).count = MaxDataRecords;
        Agent(a).RequestMoreHistory();
        EXPECT_EQ(client->asked.size(), 1u);
        DataAgentRelease(a, view.Id(), 0);
    }
    DestroyInfoClient();
}

TEST_F(BarAgentTest, AFinishedExtensionRebuildsAndTellsTheWindowsCode0) {
    DayFile({Bar(Day(3, 11), 100, 110, 90, 105, 1000)});
    AgentWindow view;
    int a = Request(0, kAgentDayBars, 1, view);
    EXPECT_EQ(Agent(a).count, 1);
    DayFile({Bar(Day(3, 8), 99, 99, 99, 99, 1), Bar(Day(3, 11), 100, 110, 90, 105, 1000)});
    DataAgentOnDataArrived(Stock(0), kAgentDayBars, 1, 255, false);
    EXPECT_EQ(view.Codes(), std::vector<WPARAM>{0});
    EXPECT_EQ(Agent(a).count, 2);
}

TEST_F(BarAgentTest, AFinishedDownloadIsLoadedWithoutAskingAgain) {
    DayFile({Bar(Day(3, 11), 100, 110, 90, 105, 1000)});
    AgentWindow view;
    int a = Request(0, kAgentDayBars, 1, view);
    ScriptedClient::Log log;
    struct Counter : ScriptedClient {
        using ScriptedClient::ScriptedClient;
        int asked = 0;
        void RequestHistoryBars(int, int, int, int, int, int, int) override { ++asked; }
    };
    auto* client = new Counter(&log);
    SetInfoClient(client);
    // Each answer to a request of the newest bars ends with this code; asking again would be answered the same way.
    DayFile({Bar(Day(3, 8), 99, 99, 99, 99, 1), Bar(Day(3, 11), 100, 110, 90, 105, 1000)});
    DataAgentOnDataArrived(Stock(0), kAgentDayBars, 1, 255, false);
    EXPECT_EQ(client->asked, 0);
    EXPECT_EQ(Agent(a).count, 2);
    // A plain reload still lets the file decide whether to ask.
    DataAgentOnDataArrived(Stock(0), kAgentDayBars, 1, kAgentLoaded, false);
    EXPECT_EQ(client->asked, 1);
    DataAgentRelease(a, view.Id(), 0);
    DestroyInfoClient();
}

}  // namespace
