// The hot-key table: 83 keyboard commands (entry number = command), filled from the built-in defaults and the
// user's HotKey.ini, saved back by the hot-key dialog, and searched on every key press.
#pragma once

#include <cstdint>

#include "core/hot_key_text.h"
#include "win32/wintypes.h"

constexpr int kHotKeyCount = 83;
constexpr int kHotKeySlots = 128;

// The keyboard commands: each is its entry's number in the table and in HotKey.ini ("h<number>"). Several commands
// come twice, a function key and a typed code ("…Typed"), each with its own number; the table names them.
enum HotKeyCommand : int {
    kCmdTickChart = 1,        // 1
    kCmdMinute1Chart,         // 2
    kCmdMinute3Chart,         // 3
    kCmdMinute5Chart,         // 4
    kCmdMinute15Chart,        // 5
    kCmdMinute30Chart,        // 6
    kCmdMinute60Chart,        // 7
    kCmdMinute120Chart,       // 8
    kCmdMinute240Chart,       // 9
    kCmdDayChart,             // 10
    kCmdWeekChart,            // 11
    kCmdMonthChart,           // 12
    kCmdQuarterChart,         // 13
    kCmdAnyMinutesChart,      // 14
    kCmdAnyDaysChart,         // 15
    kCmdShABoard,             // 16
    kCmdShBBoard,             // 17
    kCmdShBondBoard,          // 18
    kCmdSzABoard,             // 19
    kCmdSzBBoard,             // 20
    kCmdSzBondBoard,          // 21
    kCmdShARise,              // 22
    kCmdShBRise,              // 23
    kCmdShBondRise,           // 24
    kCmdSzARise,              // 25
    kCmdSzBRise,              // 26
    kCmdSzBondRise,           // 27
    kCmdDealList,             // 28
    kCmdDealListTyped,        // 29
    kCmdPriceVolume,          // 30
    kCmdPriceVolumeTyped,     // 31
    kCmdShLeadingIndex,       // 32
    kCmdShLeadingIndexTyped,  // 33
    kCmdSzLeadingIndex,       // 34
    kCmdSzLeadingIndexTyped,  // 35
    kCmdSwitchView,           // 36
    kCmdSwitchViewTyped,      // 37
    kCmdUserBlock,            // 38
    kCmdUserBlockTyped,       // 39
    kCmdZoomCell,             // 40
    kCmdZoomCellTyped,        // 41
    kCmdCyclePeriod,          // 42
    kCmdCyclePeriodTyped,     // 43
    kCmdNews,                 // 44
    kCmdNewsTyped,            // 45
    kCmdF10,                  // 46
    kCmdF10Typed,             // 47
    kCmdTradeArea,            // 48
    kCmdInfoMines,            // 49
    kCmdShInfo,               // 50
    kCmdSzInfo,               // 51
    kCmdShARanking,           // 52
    kCmdShBRanking,           // 53
    kCmdShBondRanking,        // 54
    kCmdSzARanking,           // 55
    kCmdSzBRanking,           // 56
    kCmdSzBondRanking,        // 57
    kCmdQuoteCycling,         // 58
    kCmdFullScreen,           // 59
    kCmdCloseCell,            // 60
    kCmdCyclePage,            // 61
    kCmdReload,               // 62
    kCmdAddBlock,             // 63
    kCmdCloseBlock,           // 64
    kCmdAddToUserBlock,       // 65
    kCmdInfoWindow,           // 66
    kCmdOverlay,              // 67
    kCmdArbitrage,            // 68
    kCmdDrawingTools,         // 69
    kCmdForwardAdjust,        // 70
    kCmdBackwardAdjust,       // 71
    kCmdIndicatorManager,     // 72
    kCmdFlipAxis,             // 73
    kCmdCyclePeriodBack,      // 74
    kCmdCyclePageBack,        // 75
    kCmdExit,                 // 76
    kCmdIndicatorUp,          // 77
    kCmdIndicatorUpHome,      // 78
    kCmdIndicatorDown,        // 79
    kCmdIndicatorDownEnd,     // 80
    kCmdAlarmList,            // 81
    kCmdMinuteTrend,          // 82
    kCmdTradingProgram,       // 83
};
static_assert(kCmdTradingProgram == kHotKeyCount);

// Slot i - 1 holds entry i for i = 1..83; the other slots stay zero. The GUI thread's.
extern HotKeyEntry HotKeyTable[kHotKeySlots];

// Zeroes the table and fills entries 1..83 from the defaults and "%sHotKey.ini" of UserPath.
void LoadHotKeys();
// Writes every entry to the user's HotKey.ini as one section; FALSE when the file could not be written.
BOOL SaveHotKeys();
// The command (1..83) whose key is the virtual key with the modifiers held now, or 0.
int FindHotKeyCommand(UINT vk);
