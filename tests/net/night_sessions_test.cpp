// Night sessions by exchange, as the simulator's clock and the terminal's market clock meet: the login's heads set
// the clock in the server's form (a night market's small hours and next morning past 24:00), a quote a minute later
// moves it on, and a deal then shows its own calendar time while the trend places the minute on the trading day's
// timeline, the night first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

// Each exchange with the night it trades: a night market's day runs from 21:00 to the next afternoon's close.
std::vector<vxtest::MarketSetup> Exchanges() {
    auto market = [](int16_t id, const char* folder, uint16_t open, uint16_t close,
                     std::vector<vxtest::VarietySetup> varieties) {
        vxtest::MarketSetup m;
        m.id = id;
        m.kind = 1;
        m.folder = folder;
        m.open = open;
        m.close = close;
        m.varieties = std::move(varieties);
        return m;
    };
    const std::vector<vxtest::SessionSetup> day = {{900, 1015}, {1030, 1130}, {1330, 1500}};
    auto withNight = [&](uint16_t end) {
        std::vector<vxtest::SessionSetup> s = {{2100, end}};
        s.insert(s.end(), day.begin(), day.end());
        return s;
    };
    return {market(2100, "shfe", 2100, 3900,
                   {{1, "cu", withNight(2500)}, {1, "au", withNight(2630)}, {1, "rb", withNight(2300)}}),
            market(2200, "dce", 2100, 3900, {{1, "i", withNight(2300)}}),
            market(2000, "czce", 2100, 3900, {{1, "SR", withNight(2300)}}),
            market(2400, "ine", 2100, 3900, {{1, "sc", withNight(2630)}}),
            market(3000, "cffex", 930, 1500, {{1, "IF", {{930, 1130}, {1300, 1500}}}})};
}

}  // namespace

TEST(NightSessions, EachExchangesDealsShowTheirOwnTimeAndTheTrendPlacesThemOnTheTradingDay) {
    vxtest::MarketTree tree(Exchanges());
    ASSERT_TRUE(tree.Init());
    struct Case {
        int16_t market;
        int variety;
        uint32_t date, time;  // China calendar time of the heads; the quote comes a minute later
        const char* shown;    // the deal's time
        int x;                // its trend point (point 0 stands before the open)
    };
    const std::vector<Case> cases = {
        {2400, 0, 20260105, 210500, "01-05 21:06", 7},    // crude oil's night, Monday evening
        {2400, 0, 20260106, 3000, "01-06 00:31", 212},    // past midnight
        {2400, 0, 20260106, 22800, "01-06 02:29", 330},   // its night's last minute
        {2400, 0, 20260106, 90000, "01-06 09:01", 332},   // the morning after the night
        {2100, 0, 20260105, 233000, "01-05 23:31", 152},  // copper to 01:00
        {2100, 0, 20260106, 93000, "01-06 09:31", 272},   // copper's morning after 240 night minutes
        {2100, 1, 20260106, 15800, "01-06 01:59", 300},   // gold to 02:30
        {2100, 2, 20260105, 225800, "01-05 22:59", 120},  // rebar to 23:00
        {2200, 0, 20260105, 213000, "01-05 21:31", 32},   // iron ore
        {2000, 0, 20260105, 220000, "01-05 22:01", 62},   // sugar
        {3000, 0, 20260106, 94500, "01-06 09:46", 17},    // no night at CFFEX
        {2400, 0, 20260109, 210000, "01-09 21:01", 2},    // a Friday's night
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.market) + " " + std::to_string(c.date) + " " + std::to_string(c.time));
        TMarketData* m = GetMarketByCode(c.market);
        ASSERT_NE(m, nullptr);
        const auto [date, time] =
            quotesim::NightMarketClock(m->info.openMinute / 60 * 100 + m->info.openMinute % 60,
                                       m->info.closeMinute / 60 * 100 + m->info.closeMinute % 60, c.date, c.time);
        m->SetServerTime(DateTimeParts(date, time));
        m->marketState = kMarketRunning;
        m->AdvanceClock(time + 100);
        DateTimeParts deal;
        DateTimeParts::NormalizeExtendedHour(deal, m->marketClock, m->GetFridayExMinute());
        char shown[16];
        snprintf(shown, sizeof shown, "%02d-%02d %02d:%02d", deal.month, deal.day, deal.hour, deal.minute);
        EXPECT_STREQ(shown, c.shown);
        EXPECT_EQ(m->MinuteToIndex(m->currentMinute, c.variety) + 1, c.x);
    }
}
