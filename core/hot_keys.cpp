// Built-in hot-key defaults, and loading and saving the user's keys.
#include "core/hot_keys.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/gui_thread.h"
#include "core/user_path.h"
#include "win32/profile.h"

// Holds the program-wide hot-key table and moves it between the built-in rows, memory and
// HotKey.ini. Loading takes order and name from the built-in row and only the key text from the
// user's file; saving writes just the key texts back. Both directions use the text form of a key,
// so a file written by SaveHotKeys is read by the same parser as the defaults. UserPath has to be
// set before either call, because the file's path is built from it each time.
HotKeyEntry HotKeyTable[kHotKeySlots];

namespace {

// One command's defaults. The order is independent of the row: kCmdMinuteTrend stands near the end
// but has order 1, right after the tick chart. Key texts may repeat, as "1+ENTER" does for
// kCmdMinute1Chart and kCmdShABoard.
struct BuiltInKey {
    HotKeyCommand command;
    // Empty for a command without a default key.
    const char* keyText;
    const char* name;
    uint16_t order;
};

// Entry i is row i - 1, for command i.
constexpr BuiltInKey kBuiltIn[kHotKeyCount] = {
    {kCmdTickChart, "0+ENTER", "闪电图", 0},
    {kCmdMinute1Chart, "1+ENTER", "1分钟线", 2},
    {kCmdMinute3Chart, "", "3分钟线", 3},
    {kCmdMinute5Chart, "2+ENTER", "5分钟线", 4},
    {kCmdMinute15Chart, "3+ENTER", "15分钟线", 5},
    {kCmdMinute30Chart, "4+ENTER", "30分钟线", 6},
    {kCmdMinute60Chart, "5+ENTER", "60分钟线", 7},
    {kCmdMinute120Chart, "", "120分钟线", 8},
    {kCmdMinute240Chart, "", "240分钟线", 9},
    {kCmdDayChart, "6+ENTER", "日线", 10},
    {kCmdWeekChart, "7+ENTER", "周线", 11},
    {kCmdMonthChart, "8+ENTER", "月线", 12},
    {kCmdQuarterChart, "9+ENTER", "季线", 13},
    {kCmdAnyMinutesChart, "M+ENTER", "任意分钟", 14},
    {kCmdAnyDaysChart, "D+ENTER", "任意天", 15},
    {kCmdShABoard, "1+ENTER", "上证Ａ股", 16},
    {kCmdShBBoard, "2+ENTER", "上证Ｂ股", 17},
    {kCmdShBondBoard, "5+ENTER", "上证国债", 18},
    {kCmdSzABoard, "3+ENTER", "深证Ａ股", 19},
    {kCmdSzBBoard, "4+ENTER", "深证Ｂ股", 20},
    {kCmdSzBondBoard, "6+ENTER", "深证国债", 21},
    {kCmdShARise, "61+ENTER", "上证Ａ股涨幅", 22},
    {kCmdShBRise, "62+ENTER", "上证Ｂ股涨幅", 23},
    {kCmdShBondRise, "65+ENTER", "上证国债涨幅", 24},
    {kCmdSzARise, "63+ENTER", "深证Ａ股涨幅", 25},
    {kCmdSzBRise, "64+ENTER", "深证Ｂ股涨幅", 26},
    {kCmdSzBondRise, "66+ENTER", "深证国债涨幅", 27},
    {kCmdDealList, "F1", "成交明细", 28},
    {kCmdDealListTyped, "01+ENTER", "成交明细", 29},
    {kCmdPriceVolume, "F2", "价量分布", 30},
    {kCmdPriceVolumeTyped, "02+ENTER", "价量分布", 31},
    {kCmdShLeadingIndex, "F3", "上证领先指标", 32},
    {kCmdShLeadingIndexTyped, "03+ENTER", "上证领先指标", 33},
    {kCmdSzLeadingIndex, "F4", "深证领先指标", 34},
    {kCmdSzLeadingIndexTyped, "04+ENTER", "深证领先指标", 35},
    {kCmdSwitchView, "F5", "图形切换", 36},
    {kCmdSwitchViewTyped, "05+ENTER", "图形切换", 37},
    {kCmdUserBlock, "F6", "自选品种", 38},
    {kCmdUserBlockTyped, "06+ENTER", "自选品种", 39},
    {kCmdZoomCell, "F7", "窗口缩放", 40},
    {kCmdZoomCellTyped, "07+ENTER", "窗口缩放", 41},
    {kCmdCyclePeriod, "F8", "周期循环", 42},
    {kCmdCyclePeriodTyped, "08+ENTER", "周期循环", 43},
    {kCmdNews, "F9", "新闻资讯", 45},
    {kCmdNewsTyped, "09+ENTER", "新闻资讯", 46},
    {kCmdF10, "F10", "基本面资料", 47},
    {kCmdF10Typed, "10+ENTER", "基本面资料", 48},
    {kCmdTradeArea, "F12", "网上交易", 50},
    {kCmdInfoMines, "", "", 51},
    {kCmdShInfo, "", "", 52},
    {kCmdSzInfo, "", "", 53},
    {kCmdShARanking, "81+ENTER", "沪Ａ综合排名", 54},
    {kCmdShBRanking, "82+ENTER", "沪Ｂ综合排名", 55},
    {kCmdShBondRanking, "85+ENTER", "沪国债综合排名", 56},
    {kCmdSzARanking, "83+ENTER", "深Ａ综合排名", 57},
    {kCmdSzBRanking, "84+ENTER", "深Ｂ综合排名", 58},
    {kCmdSzBondRanking, "86+ENTER", "深国债综合排名", 59},
    {kCmdQuoteCycling, "-", "循环报价", 60},
    {kCmdFullScreen, "CTRL+P", "全屏", 61},
    {kCmdCloseCell, "CTRL+F4", "关闭窗口", 62},
    {kCmdCyclePage, "CTRL+S", "页面循环", 63},
    {kCmdReload, "", "数据刷新", 65},
    {kCmdAddBlock, "CTRL+M", "添加板块", 66},
    {kCmdCloseBlock, "CTRL+C", "关闭板块", 67},
    {kCmdAddToUserBlock, "CTRL+Z", "加入自选", 68},
    {kCmdInfoWindow, "CTRL+L", "信息窗口", 69},
    {kCmdOverlay, "CTRL+O", "商品叠加", 70},
    {kCmdArbitrage, "CTRL+A", "套利分析", 71},
    {kCmdDrawingTools, "ALT+F12", "画线工具", 72},
    {kCmdForwardAdjust, "CTRL+V", "前复权", 73},
    {kCmdBackwardAdjust, "CTRL+B", "后复权", 74},
    {kCmdIndicatorManager, "CTRL+F", "指标管理", 75},
    {kCmdFlipAxis, "CTRL+R", "坐标反转", 76},
    {kCmdCyclePeriodBack, "SHIFT+F8", "反向周期循环", 44},
    {kCmdCyclePageBack, "SHIFT+CTRL+S", "反向页面循环", 64},
    {kCmdExit, "ALT+F4", "退出", 82},
    {kCmdIndicatorUp, "/", "指标上翻", 77},
    {kCmdIndicatorUpHome, "HOME", "指标上翻", 78},
    {kCmdIndicatorDown, "*", "指标下翻", 79},
    {kCmdIndicatorDownEnd, "END", "指标下翻", 80},
    {kCmdAlarmList, "", "预警设置", 81},
    {kCmdMinuteTrend, "", "分时图", 1},
    {kCmdTradingProgram, "F11", "第三方交易", 49},
};

// Evaluated by the compiler. LoadHotKeys takes row i - 1 for entry number i without looking at the
// command, so a row out of place would give its key and name to another command.
constexpr bool RowsInCommandOrder() {
    for (int i = 0; i < kHotKeyCount; ++i)
        if (kBuiltIn[i].command != i + 1) return false;
    return true;
}
static_assert(RowsInCommandOrder());

std::string HotKeyPath() {
    // No separator is added, so UserPath must end with one.
    return std::string(UserPath) + "HotKey.ini";
}

}  // namespace

void LoadHotKeys() {
    AssertGuiThread();
    // The clearing also ends each name with a NUL, which the copy below does not write, and leaves
    // slots past the last command with number 0, where SaveHotKeys stops.
    memset(HotKeyTable, 0, sizeof HotKeyTable);
    std::string path = HotKeyPath();
    for (int i = 1; i <= kHotKeyCount; ++i) {
        const BuiltInKey& builtIn = kBuiltIn[i - 1];
        char key[32];
        snprintf(key, sizeof key, "h%u", static_cast<unsigned>(i));
        char text[256] = "";
        // The default applies only when the key is missing from the file. A present but empty
        // "h12=" gives an empty text, so a key the user removed does not come back as "8+ENTER".
        GetPrivateProfileStringA("HotKey", key, builtIn.keyText, text, sizeof text, path.c_str());
        HotKeyEntry& entry = HotKeyTable[i - 1];
        entry.order = builtIn.order;
        entry.number = static_cast<uint16_t>(i);
        // Parsing edits its text in place, so it gets this local buffer, never the constant
        // default.
        ParseHotKeyText(entry, text);
        // At most 15 bytes are copied; a longer name is cut by bytes.
        memcpy(entry.name, builtIn.name, strnlen(builtIn.name, sizeof entry.name - 1));
    }
}

BOOL SaveHotKeys() {
    // The section is replaced in one write, so a crash leaves the old keys or the new, never half of each.
    std::string section;
    // Entries must stand without gaps: the first slot with number 0 ends the list, and anything
    // behind it would not be saved.
    for (int slot = 0; slot < kHotKeySlots && HotKeyTable[slot].number != 0; ++slot) {
        char line[96];
        char text[64];
        HotKeyToText(HotKeyTable[slot], text);
        snprintf(line, sizeof line, "h%u=%s", static_cast<unsigned>(HotKeyTable[slot].number), text);
        // The section is a run of NUL-terminated lines, so each line carries its own NUL into the
        // string.
        section.append(line).push_back('\0');
    }
    // One more NUL ends the list. With no entries, the terminator that c_str() supplies makes up
    // the second.
    section.push_back('\0');
    // This replaces the whole [HotKey] section, so lines in it other than those built here are
    // lost. The result is FALSE when the write fails.
    return WritePrivateProfileSectionA("HotKey", section.c_str(), HotKeyPath().c_str());
}
