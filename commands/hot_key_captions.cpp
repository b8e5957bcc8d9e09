// The hot-key captions of the main window, and the views' own captions after them.
#include "commands/hot_key_captions.h"

#include <cstdio>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/hot_keys.h"
#include "views/mv_child.h"
#include "views/shell_page.h"

// Pairs the main window's menu items and tool buttons with commands and writes each command's
// current key into their texts. The table is built on the first call and shared from then on.
// UpdateHotkeyCaptions walks it, looks up the key in HotKeyTable, and then has the views of the
// current page do the same for their own menus. It has to run again after HotKeyTable changes, as
// EditHotKeys does when its dialog ends with OK.
const std::vector<HotkeyCaptionRow>& HotkeyCaptionTable() {
    // A command may have several rows, such as a menu item and a tool button. The blanks fill the
    // names of a menu to one width, a Chinese character counting as two: the chart periods take 10
    // columns, so "1分钟" has five blanks and "120分钟" three.
    static const std::vector<HotkeyCaptionRow> table = {
        {"MenuItem95", false, kCmdFullScreen, "全屏显示      %s"},
        {"N4", false, kCmdFullScreen, "全屏显示      %s"},
        {"MenuItem109", false, kCmdExit, "退出系统      %s"},
        {"N57", false, kCmdCloseCell, "关闭窗口      %s"},
        {"N65", false, kCmdOverlay, "商品叠加      %s"},
        {"A1", false, kCmdArbitrage, "套利分析      %s"},
        {"CtrlR1", false, kCmdFlipAxis, "启用          %s"},
        {"MenuItem119", false, kCmdDayChart, "日线      %s"},
        {"MenuItem120", false, kCmdWeekChart, "周线      %s"},
        {"MenuItem121", false, kCmdMonthChart, "月线      %s"},
        {"N23", false, kCmdQuarterChart, "季线      %s"},
        {"N27", false, kCmdAnyDaysChart, "任意天    %s"},
        {"N28", false, kCmdMinute1Chart, "1分钟     %s"},
        {"N31", false, kCmdMinute3Chart, "3分钟     %s"},
        {"MenuItem122", false, kCmdMinute5Chart, "5分钟     %s"},
        {"MenuItem123", false, kCmdMinute15Chart, "15分钟    %s"},
        {"MenuItem124", false, kCmdMinute30Chart, "30分钟    %s"},
        {"MenuItem125", false, kCmdMinute60Chart, "60分钟    %s"},
        {"N1201", false, kCmdMinute120Chart, "120分钟   %s"},
        {"N241", false, kCmdMinute240Chart, "240分钟   %s"},
        {"N29", false, kCmdAnyMinutesChart, "任意分    %s"},
        {"N42", false, kCmdForwardAdjust, "前复权      %s"},
        {"N43", false, kCmdBackwardAdjust, "后复权      %s"},
        {"MenuItem128", false, kCmdDrawingTools, "画线工具      %s"},
        {"N81", false, kCmdIndicatorManager, "指标管理      %s"},
        {"N26", false, kCmdNews, "即时新闻      %s"},
        {"F101", false, kCmdF10, "背景资料      %s"},
        {"N161", false, kCmdInfoMines, "信息地雷      %s"},
        {"N44", false, kCmdShInfo, "上证信息      %s"},
        {"N45", false, kCmdSzInfo, "深证信息      %s"},
        {"N37", false, kCmdTradeArea, "衡舟交易  %s"},
        {"N55", false, kCmdQuoteCycling, "循环报价      %s"},
        {"ToolButton5", true, kCmdNews, "新闻 %s"},
        {"ToolButton14", true, kCmdF10, "背景资料 %s"},
        {"ToolButton9", true, kCmdReload, "数据刷新 %s"},
        {"N22", false, kCmdReload, "数据刷新      %s"},
        {"ToolButton23", true, kCmdCyclePage, "页面循环 %s"},
        {"LineBtn", true, kCmdDrawingTools, "画线工具 %s"},
        {"ToolButton17", true, kCmdTradeArea, "交易 %s"},
        {"ToolButton19", true, kCmdAlarmList, "预警设置 %s"},
        {"S1", false, kCmdAlarmList, "预警设置    %s"},
    };
    return table;
}

void Commands::UpdateHotkeyCaptions() {
    for (const HotkeyCaptionRow& row : HotkeyCaptionTable()) {
        char keys[64] = {};
        // Commands count from 1 and the table from 0, so a row with command 0 would read before
        // its start.
        HotKeyToText(HotKeyTable[row.command - 1], keys);
        char text[128];
        // The format comes from the table, so each row must hold exactly one %s and no other
        // conversion. Longer texts are cut at 127 bytes.
        snprintf(text, sizeof text, row.format, keys);
        frame_.SetCommandText(row.component, row.hint, text);
    }
    // Each view rewrites its own popup menus, the last cell first.
    if (ShellPage* page = frame_.Page())
        for (int cell = page->CellCount() - 1; cell >= 0; --cell)
            if (TMultiViewChild* view = page->CellView(cell)) view->UpdateHotkeyCaptions();
}
