// The last trading day of a contract by exchange rule, on the trading calendar of its market.
#include "marketdata/contract_expiry.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/shared/table_fixture.h"
#include "win32/layer.h"

namespace {

using namespace vxtest;

// Checks the date that GetContractExpiryDate gives for a market id, a contract code and an option
// flag against tables of expected packed dates. The fixture describes four markets, and a test
// calls Build, which writes the holiday file and then initialises the tree, before it asks for a
// date. Expires makes the call and hands back the raw packed value, where 0 stands for no date.
// The tests go from plain weekdays to odd codes, one-digit years read against an overridden clock,
// holidays, and calendars with no trading day at all.
MarketSetup Market(int16_t id, const std::string& folder) {
    MarketSetup m;
    m.id = id;
    m.folder = folder;
    return m;
}

class Expiry : public ::testing::Test {
  protected:
    Expiry() : tree({Market(2000, "shfe"), Market(2100, "dce"), Market(2200, "zce"), Market(2300, "cffex")}) {}
    // The calendar is read when the table is built.
    void Build(const std::string& holidays = "") {
        tree.Tree().WriteFile("vexa/cfg/holiday.ini", holidays);
        // ASSERT_TRUE compiles only in a function returning void, so Build has to keep that return
        // type.
        ASSERT_TRUE(tree.Init());
    }
    static uint32_t Expires(int marketId, const char* code, bool option) {
        // Starts from all ones so that a call that leaves the output untouched cannot pass for the
        // 0 of "no date".
        PackedDateTime out = PackedDateTime::FromValue(0xFFFFFFFF);
        PackedDateTime result = GetContractExpiryDate(out, static_cast<uint16_t>(marketId), code, option);
        // The date comes back twice, as the return value and through the first argument, and the
        // two must agree.
        EXPECT_EQ(result.Value(), out.Value());
        return out.Value();
    }
    // Also packs month 0 or 13, to spell out what codes with an impossible month give.
    static uint32_t Day(int y, int m, int d) { return PackedDateTime::Make(y, m, d).Value(); }
    MarketTree tree;
};

struct Case {
    int marketId;
    const char* code;
    bool option;
    uint32_t expected;
};

// No holiday is set, so 1 May 2024, a Wednesday, counts as a trading day. The tenth of that May is
// then the 14th: 1, 2, 3, 6 to 10, 13, 14.
TEST_F(Expiry, EachExchangeRuleOnWeekdaysOnly) {
    Build();
    auto day = Day;
    // The rule depends on the market, the option flag and the product letters in either case; AB
    // stands for a product without a rule of its own. On 2200 a May option ends on the last
    // trading day of March, TC on the fifth of May and AB on the tenth. Market 9999 has no rule
    // and gives day 1 of the contract month.
    for (auto c : std::vector<Case>{{2300, "IF2403", false, day(2024, 3, 15)},  // third Friday
                                    {2300, "ih2403", false, day(2024, 3, 15)},
                                    {2300, "TF2406", false, day(2024, 6, 14)},  // second Friday
                                    {2300, "AB2403", false, day(2024, 2, 29)},  // last day of the month before
                                    {2300, "IO2403", true, day(2024, 3, 15)},
                                    {2300, "HO2403", true, day(2024, 3, 15)},
                                    {2300, "MO2406", true, day(2024, 5, 31)},
                                    {2300, "AB2406", false, day(2024, 5, 31)},
                                    {2000, "AB2405", false, day(2024, 5, 15)},
                                    {2000, "FU2405", false, day(2024, 4, 30)},
                                    {2000, "fu2405", false, day(2024, 4, 30)},
                                    {2000, "AB2405", true, day(2024, 4, 24)},   // fifth-last trading day of April
                                    {2000, "AB2406", false, day(2024, 6, 17)},  // the 15th is a Saturday
                                    {2100, "AB2405", false, day(2024, 5, 14)},  // tenth trading day
                                    {2100, "AB2405", true, day(2024, 4, 19)},   // fifteenth trading day of April
                                    {2200, "AB2405", true, day(2024, 3, 29)},
                                    {2200, "TC2405", false, day(2024, 5, 7)},
                                    {2200, "AB2405", false, day(2024, 5, 14)},
                                    {9999, "AB2405", false, day(2024, 5, 1)},
                                    {2000, "A2405", false, day(2024, 5, 15)},
                                    {2300, "2403", false, day(2024, 2, 29)}})
        EXPECT_EQ(Expires(c.marketId, c.code, c.option), c.expected) << c.marketId << " " << c.code;
}

TEST_F(Expiry, CodesWithoutAContractMonth) {
    Build();
    // A code without usable digits gives 0. Where digits are found but the month is not a real
    // one, no exchange rule is applied: AB24 holds only a year, so its month stays 0, and the
    // result is day 1 of that month.
    for (auto c : std::vector<Case>{{2300, "IF", false, 0},
                                    {2300, "ABCD2405", false, 0},  // first digit at position 4
                                    {2300, "ABC2405", false, 0},   // and at 3
                                    {2300, "", false, 0},
                                    {2300, nullptr, false, 0},
                                    {2300, "AB2413", false, Day(2024, 13, 1)},  // the month as it stands, unstepped
                                    {2300, "AB24", false, Day(2024, 0, 1)},
                                    {2300, "AB2", false, Day(2002, 0, 1)},
                                    {2300, "AB2420", false, 0}})  // no packed month 20 to give
        EXPECT_EQ(Expires(c.marketId, c.code, c.option), c.expected) << (c.code ? c.code : "(null)");
}

TEST_F(Expiry, AOneDigitYearIsTheNearestEndingInIt) {
    Build();
    using namespace std::chrono;
    struct YearCase {
        int today;
        int marketId;
        const char* code;
        bool option;
        uint32_t expected;
    };
    // In 2026 the digit 7 may mean 2017 or 2027, and 2027 is nearer. In 2031 it is still 2027, 4
    // years back against 6 ahead, while in 2020 it is 2017. The strike digits after the C of an
    // option play no part.
    for (auto c : std::vector<YearCase>{{2026, 2200, "SR707", false, Day(2027, 7, 14)},  // tenth trading day
                                        {2026, 2200, "SR707C6000", true, Day(2027, 5, 31)},
                                        {2026, 2200, "sr701", false, Day(2027, 1, 14)},
                                        {2026, 2200, "CF609", false, Day(2026, 9, 14)},
                                        {2031, 2200, "SR707", false, Day(2027, 7, 14)},  // a past contract
                                        {2029, 2200, "SR003", false, Day(2030, 3, 14)},  // next decade's
                                        {2030, 2200, "SR909", false, Day(2029, 9, 14)},
                                        {2020, 2200, "SR707", false, Day(2017, 7, 14)},
                                        {2026, 2200, "SR2707", false, Day(2027, 7, 14)},  // two digits as written
                                        {2026, 2200, "SR713", false, Day(2027, 13, 1)}}) {
        // The clock takes milliseconds since the epoch. A day in mid-June keeps the year the same
        // in every time zone.
        VxSetClockOverride(duration_cast<milliseconds>(sys_days{year{c.today} / June / 15}.time_since_epoch()).count());
        EXPECT_EQ(Expires(c.marketId, c.code, c.option), c.expected) << c.today << " " << c.code;
    }
    // The override outlives the test unless cleared. EXPECT_EQ does not leave the loop on a
    // mismatch, so this line is still reached.
    VxSetClockOverride(std::nullopt);
}

TEST_F(Expiry, HolidaysMoveTheDayOrAreSkippedInCounts) {
    // A section is named by market folder and year, and each key is a month with its closed days.
    Build("[cffex-2024]\n03=15\n[shfe-2024]\n05=15\n04=30\n[dce-2024]\n05=1,2,3\n04=1\n");
    // With 1 to 3 May closed, the tenth trading day on 2100 is counted from the 6th and falls on
    // the 17th. With 1 April closed, the fifteenth moves from Friday the 19th to Monday the 22nd.
    for (auto c : std::vector<Case>{{2300, "IF2403", false, Day(2024, 3, 18)},   // to the next trading day
                                    {2000, "AB2405", false, Day(2024, 5, 16)},   // the 15th moves on
                                    {2000, "FU2405", false, Day(2024, 4, 29)},   // counted back past it
                                    {2100, "AB2405", false, Day(2024, 5, 17)},   // not counted
                                    {2100, "AB2405", true, Day(2024, 4, 22)},    // not counted
                                    {2200, "AB2405", false, Day(2024, 5, 14)}})  // another market's holidays
        EXPECT_EQ(Expires(c.marketId, c.code, c.option), c.expected) << c.marketId << " " << c.code;
}

TEST_F(Expiry, ACalendarWithoutTradingDaysEndsTheSearchWithNoDate) {
    std::string holidays;
    for (const char* market : {"cffex", "shfe", "dce", "zce"}) {
        // The years on both sides of 2024 are closed too, so a search from June 2024 meets closed
        // days whether it steps forward or back.
        for (int year = 2023; year <= 2025; ++year) {
            holidays += "[" + std::string(market) + "-" + std::to_string(year) + "]\n";
            for (int month = 1; month <= 12; ++month) {
                char line[128];
                int n = snprintf(line, sizeof line, "%02d=", month);
                // The longest line is 87 characters, 3 for the month and 84 for the days with
                // their separators, so it fits the buffer with its terminator.
                for (int d = 1; d <= 31; ++d) n += snprintf(line + n, sizeof line - n, d < 31 ? "%d," : "%d\n", d);
                holidays += line;
            }
        }
    }
    Build(holidays);
    // The rows cover stepping forward to an open day, stepping back and counting days; each has to
    // give up with 0 instead of a closed day.
    for (auto c : std::vector<Case>{{2300, "IF2406", false, 0},
                                    {2300, "AB2406", false, 0},
                                    {2000, "AB2406", false, 0},
                                    {2000, "AB2406", true, 0},
                                    {2100, "AB2406", false, 0},
                                    {2100, "AB2406", true, 0},
                                    {2200, "AB2406", true, 0}})
        EXPECT_EQ(Expires(c.marketId, c.code, c.option), c.expected) << c.marketId << " " << c.code;
}

}  // namespace
