// Chart periods: the base files a forced reload deletes and the reload throttle per contract.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/tech_period.h"

namespace {

// Checks how a period code and its count pick the base folder, and how soon one contract may be
// reloaded again, with tick values passed in so that nothing waits on a clock.
TEST(TechPeriod, BaseFileOfEachPeriod) {
    struct Case {
        int code, n;
        const char* folder;
    };
    for (auto c : std::vector<Case>{{1, 0, "min1"},
                                    {2, 0, "min1"},
                                    {3, 120, "min60"},
                                    {3, 10, "min5"},
                                    {3, 7, "min1"},
                                    {4, 0, "min5"},
                                    {6, 0, "min5"},
                                    {7, 0, "min60"},
                                    {8, 0, "day"},
                                    {12, 3, "day"},
                                    {14, 0, "min60"}})
        EXPECT_STREQ(PeriodBaseFile(c.code, c.n).folder, c.folder) << c.code << "/" << c.n;
    EXPECT_STREQ(PeriodBaseFile(8, 0).extension, "da2");
}

TEST(TechPeriod, ForcedReloadOncePerContractWithinTwoSeconds) {
    // The throttle remembers contracts between calls, so it is cleared here and again at the end.
    ResetForcedReload();
    const STKPTR a(uint8_t(0), uint8_t(0), uint16_t(3)), b(uint8_t(0), uint8_t(0), uint16_t(4));
    EXPECT_TRUE(TakeForcedReload(a, 10000));
    EXPECT_FALSE(TakeForcedReload(a, 11999));
    EXPECT_TRUE(TakeForcedReload(b, 12000));
    // Accepted 2001 after the reload at 10000: the refusal at 11999 did not restart the wait. The
    // next one comes after exactly 2000.
    EXPECT_TRUE(TakeForcedReload(a, 12001));
    EXPECT_TRUE(TakeForcedReload(a, 14001));
    ResetForcedReload();
}

}  // namespace
