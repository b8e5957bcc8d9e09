/*
 * Checks how a new alarm item marks its thresholds as unset, and which text is given for a set of
 * fired flags. Unset is a NaN, which leaves 0 usable as a real limit.
 */
#include "info/alarm_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

TEST(AlarmData, NewItemHasEveryThresholdUnsetAsTheAllOnesPattern) {
    const AlarmData item = NewAlarmItem(STKPTR(1, 2, 3));
    EXPECT_EQ(item.flags, 0u);
    EXPECT_EQ(item.soundPath[0], '\0');
    for (float limit : item.limits) {
        uint32_t bits;
        // The bits are copied out because a NaN is unequal even to itself, so comparing floats
        // could not show the pattern.
        std::memcpy(&bits, &limit, sizeof bits);
        EXPECT_EQ(bits, 0xFFFFFFFFu);
        EXPECT_FALSE(IsAlarmLimitSet(limit));
    }
    // Any NaN counts as unset, not only the pattern the dialogs write.
    EXPECT_FALSE(IsAlarmLimitSet(std::nanf("")));
    EXPECT_TRUE(IsAlarmLimitSet(0.0f));
}

TEST(AlarmData, ReasonIsTheFirstFlagInTheFixedOrder) {
    struct Case {
        uint32_t flags;
        std::string reason;
    };
    // With several flags the lowest bit wins: 0x60 holds 0x20 and 0x40 and gives the text of 0x20.
    // No flag gives an empty text.
    for (const Case& c : std::vector<Case>{{0x01, "超过价格上限"},
                                           {0x02, "低于价格下限"},
                                           {0x10, "高出单笔上限"},
                                           {0x20, "成交量上限"},
                                           {0x40, "金额/持仓上限"},
                                           {0x01 | 0x10, "超过价格上限"},
                                           {0x40 | 0x02, "低于价格下限"},
                                           {0x60, "成交量上限"},
                                           {0, ""}})
        EXPECT_EQ(AlarmReasonText(c.flags), c.reason) << c.flags;
}
