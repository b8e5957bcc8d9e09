// The simulator program's day: left running across a new trading day, it lists that day's contracts on the same
// ports, as one started then does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/day_serving.h"

namespace {

using quotesim::Channel;

std::chrono::system_clock::time_point ChinaTime(int year, int month, int day, int hour, int minute) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return std::chrono::system_clock::from_time_t(timegm(&t) - 8 * 3600);
}

std::vector<std::string> Codes(const marketgen::SyntheticMarket& market, uint16_t id) {
    std::vector<std::string> codes;
    for (const auto& i : market.FindMarket(id)->instruments) codes.push_back(i.code);
    return codes;
}

bool Accepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    if (fd >= 0) close(fd);
    return connected;
}

// Copper's December month trades its last day on the 15th; from 18:00 the trading day is the 16th, whose market no
// longer lists it. Over a month's end (the 31st to the 4th) the list is January's whoever started it when.
TEST(DayServing, LeftRunningIntoANewTradingDayItListsThatDaysContractsAsAFreshStartDoes) {
    struct Case {
        const char* what;
        std::chrono::system_clock::time_point before, after;
        int dayBefore, dayAfter;
        const char* goneAfter;  // a contract the new day no longer lists (empty: none)
    };
    for (const Case& c : std::vector<Case>{
             {"the expiring month's evening", ChinaTime(2026, 12, 15, 17, 59), ChinaTime(2026, 12, 15, 18, 0), 20261215,
              20261216, "cu2612"},
             {"a month's end", ChinaTime(2026, 12, 31, 14, 55), ChinaTime(2027, 1, 4, 10, 0), 20261231, 20270104, ""},
         }) {
        SCOPED_TRACE(c.what);
        std::atomic<int64_t> now{std::chrono::system_clock::to_time_t(c.before)};
        quotesim::DaySetup setup;
        setup.feed.timed = false;
        setup.wallNow = [&now] { return std::chrono::system_clock::from_time_t(now.load()); };
        quotesim::DayServing serving(setup);
        ASSERT_TRUE(serving.Start());
        EXPECT_EQ(serving.TradingDay(), c.dayBefore);
        const uint16_t info = serving.Sim().Port(Channel::Info), realtime = serving.Sim().Port(Channel::Realtime);
        if (*c.goneAfter) {
            EXPECT_NE(serving.Sim().Market().FindInstrument(2100, c.goneAfter), nullptr);
        }
        // Nothing changes within the day.
        ASSERT_TRUE(serving.FollowClock());
        EXPECT_EQ(serving.TradingDay(), c.dayBefore);

        now = std::chrono::system_clock::to_time_t(c.after);
        ASSERT_TRUE(serving.FollowClock());
        EXPECT_EQ(serving.TradingDay(), c.dayAfter);
        const marketgen::SyntheticMarket fresh(setup.options.seed, c.dayAfter);
        for (const auto& m : fresh.Markets())
            EXPECT_EQ(Codes(serving.Sim().Market(), m.id), Codes(fresh, m.id)) << m.id;
        if (*c.goneAfter) {
            EXPECT_EQ(serving.Sim().Market().FindInstrument(2100, c.goneAfter), nullptr);
        }
        // The terminals find it where they left it.
        EXPECT_EQ(serving.Sim().Port(Channel::Info), info);
        EXPECT_EQ(serving.Sim().Port(Channel::Realtime), realtime);
        EXPECT_TRUE(Accepts(info));
        EXPECT_TRUE(Accepts(realtime));
    }
}

}  // namespace
