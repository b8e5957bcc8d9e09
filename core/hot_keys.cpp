// Built-in hot-key defaults, and loading and saving the user's keys.
#include "core/hot_keys.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/gui_thread.h"
#include "core/user_path.h"
#include "win32/profile.h"

HotKeyEntry HotKeyTable[kHotKeySlots];

namespace {

struct BuiltInKey {
    const char* keyText;
    const char* name;
    uint16_t order;
};

// Entry i is row i - 1. Several commands have two entries, a function key and a typed code; each runs its own
// number.
const BuiltInKey kBuiltIn[kHotKeyCount] = {
    {"0+ENTER", "闪电图", 0},
    {"1+ENTER", "1分钟线", 2},
    {"", "3分钟线", 3},
    {"2+ENTER", "5分钟线", 4},
    {"3+ENTER", "15分钟线", 5},
    {"4+ENTER", "30分钟线", 6},
    {"5+ENTER", "60分钟线", 7},
    {"", "120分钟线", 8},
    {"", "240分钟线", 9},
    {"6+ENTER", "日线", 10},
    {"7+ENTER", "周线", 11},
    {"8+ENTER", "月线", 12},
    {"9+ENTER", "季线", 13},
    {"M+ENTER", "任意分钟", 14},
    {"D+ENTER", "任意天", 15},
    {"1+ENTER", "上证Ａ股", 16},
    {"2+ENTER", "上证Ｂ股", 17},
    {"5+ENTER", "上证国债", 18},
    {"3+ENTER", "深证Ａ股", 19},
    {"4+ENTER", "深证Ｂ股", 20},
    {"6+ENTER", "深证国债", 21},
    {"61+ENTER", "上证Ａ股涨幅", 22},
    {"62+ENTER", "上证Ｂ股涨幅", 23},
    {"65+ENTER", "上证国债涨幅", 24},
    {"63+ENTER", "深证Ａ股涨幅", 25},
    {"64+ENTER", "深证Ｂ股涨幅", 26},
    {"66+ENTER", "深证国债涨幅", 27},
    {"F1", "成交明细", 28},
    {"01+ENTER", "成交明细", 29},
    {"F2", "价量分布", 30},
    {"02+ENTER", "价量分布", 31},
    {"F3", "上证领先指标", 32},
    {"03+ENTER", "上证领先指标", 33},
    {"F4", "深证领先指标", 34},
    {"04+ENTER", "深证领先指标", 35},
    {"F5", "图形切换", 36},
    {"05+ENTER", "图形切换", 37},
    {"F6", "自选品种", 38},
    {"06+ENTER", "自选品种", 39},
    {"F7", "窗口缩放", 40},
    {"07+ENTER", "窗口缩放", 41},
    {"F8", "周期循环", 42},
    {"08+ENTER", "周期循环", 43},
    {"F9", "新闻资讯", 45},
    {"09+ENTER", "新闻资讯", 46},
    {"F10", "基本面资料", 47},
    {"10+ENTER", "基本面资料", 48},
    {"F12", "网上交易", 50},
    {"", "", 51},
    {"", "", 52},
    {"", "", 53},
    {"81+ENTER", "沪Ａ综合排名", 54},
    {"82+ENTER", "沪Ｂ综合排名", 55},
    {"85+ENTER", "沪国债综合排名", 56},
    {"83+ENTER", "深Ａ综合排名", 57},
    {"84+ENTER", "深Ｂ综合排名", 58},
    {"86+ENTER", "深国债综合排名", 59},
    {"-", "循环报价", 60},
    {"CTRL+P", "全屏", 61},
    {"CTRL+F4", "关闭窗口", 62},
    {"CTRL+S", "页面循环", 63},
    {"", "数据刷新", 65},
    {"CTRL+M", "添加板块", 66},
    {"CTRL+C", "关闭板块", 67},
    {"CTRL+Z", "加入自选", 68},
    {"CTRL+L", "信息窗口", 69},
    {"CTRL+O", "商品叠加", 70},
    {"CTRL+A", "套利分析", 71},
    {"ALT+F12", "画线工具", 72},
    {"CTRL+V", "前复权", 73},
    {"CTRL+B", "后复权", 74},
    {"CTRL+F", "指标管理", 75},
    {"CTRL+R", "坐标反转", 76},
    {"SHIFT+F8", "反向周期循环", 44},
    {"SHIFT+CTRL+S", "反向页面循环", 64},
    {"ALT+F4", "退出", 82},
    {"/", "指标上翻", 77},
    {"HOME", "指标上翻", 78},
    {"*", "指标下翻", 79},
    {"END", "指标下翻", 80},
    {"", "预警设置", 81},
    {"", "分时图", 1},
    {"F11", "第三方交易", 49},
};

std::string HotKeyPath() {
    return std::string(UserPath) + "HotKey.ini";
}

}  // namespace

void LoadHotKeys() {
    AssertGuiThread();
    memset(HotKeyTable, 0, sizeof HotKeyTable);
    std::string path = HotKeyPath();
    for (int i = 1; i <= kHotKeyCount; ++i) {
        const BuiltInKey& builtIn = kBuiltIn[i - 1];
        char key[32];
        snprintf(key, sizeof key, "h%u", static_cast<unsigned>(i));
        char text[256] = "";
        GetPrivateProfileStringA("HotKey", key, builtIn.keyText, text, sizeof text, path.c_str());
        HotKeyEntry& entry = HotKeyTable[i - 1];
        entry.order = builtIn.order;
        entry.number = static_cast<uint16_t>(i);
        ParseHotKeyText(entry, text);
        memcpy(entry.name, builtIn.name, strnlen(builtIn.name, sizeof entry.name - 1));
    }
}

BOOL SaveHotKeys() {
    // The section is replaced in one write, so a crash leaves the old keys or the new, never half of each.
    std::string section;
    for (int slot = 0; slot < kHotKeySlots && HotKeyTable[slot].number != 0; ++slot) {
        char line[96];
        char text[64];
        HotKeyToText(HotKeyTable[slot], text);
        snprintf(line, sizeof line, "h%u=%s", static_cast<unsigned>(HotKeyTable[slot].number), text);
        section.append(line).push_back('\0');
    }
    section.push_back('\0');
    return WritePrivateProfileSectionA("HotKey", section.c_str(), HotKeyPath().c_str());
}
