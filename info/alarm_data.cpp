// A price-alarm item's unset thresholds and its reason text.
#include "info/alarm_data.h"

#include <cmath>
#include <cstring>

// Marks a threshold as unset with a NaN of all one bits, recognises a NaN of any pattern as unset,
// builds items with no limits, and picks the display text for trigger flags.
float UnsetAlarmLimit() {
    const uint32_t bits = 0xFFFFFFFFu;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool IsAlarmLimitSet(float limit) {
    return !std::isnan(limit);
}

AlarmData NewAlarmItem(const STKPTR& contract) {
    AlarmData item{};
    item.contract = contract;
    for (float& limit : item.limits) limit = UnsetAlarmLimit();
    return item;
}

const char* AlarmReasonText(uint32_t flags) {
    static const struct {
        uint32_t flag;
        const char* text;
    } kReasons[] = {{kAlarmPriceUp, "超过价格上限"},
                    {kAlarmPriceDown, "低于价格下限"},
                    {kAlarmCurrentVolume, "高出单笔上限"},
                    {kAlarmTotalVolume, "成交量上限"},
                    {kAlarmInterestOrAmount, "金额/持仓上限"}};
    // The table's order decides when several flags are set: 0x12 (0x10 and 0x02) gives the text of
    // 0x02, whose row comes first.
    for (const auto& reason : kReasons)
        if (flags & reason.flag) return reason.text;
    return "";
}
