// A night-session contract's minute charts across midnight: bars keep their whole date and time, so the axis stays
// ascending with the bar past midnight on its new date, and the chart keeps following the newest bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/current_packed_time.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

// Minute and hour bars that run from the evening of 11 March 2024 into the 12th are written as
// data files, and a chart is opened on them for two periods. The time axis must be strictly
// ascending, end on the 12th and stay so when one more bar is put into the agent's records and
// announced by message. The packed current time is global state, so the fixture replaces it for
// the test and puts it back afterwards.
class TechNight : public TechTest {
  protected:
    // A day bar supplies the prices; its time is then replaced by one that carries the hour and
    // minute as well.
    static BarRecord At(int day, int hour, int minute, int32_t close) {
        BarRecord b = DayBar(2024, 3, day, close);
        PackedDateTime t = PackedDateTime::Make(2024, 3, day, hour, minute);
        b.time = t.Value();
        return b;
    }
    static std::string Bytes(const std::vector<BarRecord>& bars) {
        return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(BarRecord));
    }
    // Equal neighbours fail as well as falling ones. An axis of one slot or none passes, so
    // callers check the count first.
    static void ExpectAscending(const TTechForm* chart) {
        for (uint32_t i = 1; i < chart->axisCount; ++i)
            ASSERT_LT(chart->timeAxis[i - 1], chart->timeAxis[i]) << "slot " << i;
    }
    // The real time is saved in the initialiser list, before the body overwrites it with half past
    // midnight.
    TechNight() : savedNow(CurrentPackedTime) { CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 0, 30); }
    ~TechNight() override { CurrentPackedTime = savedNow; }
    PackedDateTime savedNow;
};

TEST_F(TechNight, MinuteBarsPastMidnightStayInOrderAndTheChartFollowsTheNewest) {
    ASSERT_TRUE(ready);
    std::vector<BarRecord> minutes;
    // Ten bars from 23:50 to 23:59, then five from 00:00 to 00:04. Sorted by time of day alone,
    // the last five would come first.
    for (int m = 50; m < 60; ++m) minutes.push_back(At(11, 23, m, 4500 + m));
    for (int m = 0; m < 5; ++m) minutes.push_back(At(12, 0, m, 4600 + m));
    markets.DataFile("shfe/min1/au2406.m12", Bytes(minutes));
    std::vector<BarRecord> hours;
    for (int h = 21; h < 24; ++h) hours.push_back(At(11, h, 0, 4500 + h));
    for (int h = 0; h < 3; ++h) hours.push_back(At(12, h, 0, 4600 + h));
    markets.DataFile("shfe/min60/au2406.hr2", Bytes(hours));

    for (int period : {1, 14}) {
        TTechForm* chart = Open(Ref(kNight, 0), period);
        ASSERT_GT(chart->axisCount, 1u) << period;
        ExpectAscending(chart);
        const PackedDateTime last = PackedDateTime::FromValue(chart->timeAxis[chart->axisCount - 1]);
        EXPECT_EQ(last.day, 12u) << period;
        EXPECT_EQ(chart->fixedFirstBar, -1);

        CDataAgent* agent = GetDataAgent(chart->barAgent);
        ASSERT_NE(agent, nullptr);
        const uint32_t before = chart->axisCount;
        auto* records = static_cast<BarRecord*>(agent->records);
        // The record fills the slot just past the count, which needs room in the buffer, and the
        // count is raised afterwards. Its time follows the last bar: 00:05 after 00:04, or 04:00
        // after 02:00.
        records[agent->count] = At(12, period == 1 ? 0 : 4, period == 1 ? 5 : 0, 4700);
        agent->count += 1;
        // SendMessage returns after the window has handled the message, so the axis can be checked
        // without pumping.
        SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
        ASSERT_EQ(chart->axisCount, before + 1) << period;
        ExpectAscending(chart);
        EXPECT_EQ(chart->fixedFirstBar, -1);
        // The first visible bar plus the visible count reaches the end of the axis, so the new bar
        // is in view.
        EXPECT_EQ(chart->GetFirstVisibleBar() + chart->GetVisibleBarCount() >= chart->axisCount, true) << period;
    }
}

}  // namespace
}  // namespace vxtest
