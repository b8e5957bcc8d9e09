// A price-alarm item: the contract, what has fired, the five thresholds, the item's own sound and when it fired.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "platform/win32/wintypes.h"

// Trigger flags; one evaluation may set several.
constexpr uint32_t kAlarmPriceUp = 0x01;
constexpr uint32_t kAlarmPriceDown = 0x02;
constexpr uint32_t kAlarmCurrentVolume = 0x10;
constexpr uint32_t kAlarmTotalVolume = 0x20;
constexpr uint32_t kAlarmInterestOrAmount = 0x40;

// The threshold positions, in the order the item, the file and the edit dialog keep them.
enum AlarmLimit { kLimitPriceUp, kLimitPriceDown, kLimitCurrentVolume, kLimitTotalVolume, kLimitInterest, kLimitCount };

constexpr int kAlarmSoundPathSize = 260;
// The list never holds more items.
constexpr int kMaxAlarmItems = 100;

struct AlarmData {
    STKPTR contract{0, 0, 0};
    uint32_t flags;                       // 0: armed
    float limits[kLimitCount];            // any NaN: not set
    char soundPath[kAlarmSoundPathSize];  // empty: the default sound
    SYSTEMTIME triggerTime;               // local time of the evaluation that set the flags; zero while armed
};

// The bit pattern the dialogs write for a threshold left unset.
float UnsetAlarmLimit();
bool IsAlarmLimitSet(float limit);
// A zeroed item of the contract with every threshold unset and no sound.
AlarmData NewAlarmItem(const STKPTR& contract);
// What the triggered-alarm window says of an item: the first flag set in the order up, down, current volume, total
// volume, open interest or amount; empty for an armed item.
const char* AlarmReasonText(uint32_t flags);
