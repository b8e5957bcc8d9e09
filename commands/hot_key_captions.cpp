// The hot-key captions of the main window, and the views' own captions after them.
#include "commands/hot_key_captions.h"

#include <cstdio>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/hot_keys.h"
#include "views/mv_child.h"
#include "views/shell_page.h"

const std::vector<HotkeyCaptionRow>& HotkeyCaptionTable() {
    static const std::vector<HotkeyCaptionRow> table = {
        {"MenuItem95", false, 59, "全屏显示      %s"},
        {"N4", false, 59, "全屏显示      %s"},
        {"MenuItem109", false, 76, "退出系统      %s"},
        {"N57", false, 60, "关闭窗口      %s"},
        {"N65", false, 67, "商品叠加      %s"},
        {"A1", false, 68, "套利分析      %s"},
        {"CtrlR1", false, 73, "启用          %s"},
        {"MenuItem119", false, 10, "日线      %s"},
        {"MenuItem120", false, 11, "周线      %s"},
        {"MenuItem121", false, 12, "月线      %s"},
        {"N23", false, 13, "季线      %s"},
        {"N27", false, 15, "任意天    %s"},
        {"N28", false, 2, "1分钟     %s"},
        {"N31", false, 3, "3分钟     %s"},
        {"MenuItem122", false, 4, "5分钟     %s"},
        {"MenuItem123", false, 5, "15分钟    %s"},
        {"MenuItem124", false, 6, "30分钟    %s"},
        {"MenuItem125", false, 7, "60分钟    %s"},
        {"N1201", false, 8, "120分钟   %s"},
        {"N241", false, 9, "240分钟   %s"},
        {"N29", false, 14, "任意分    %s"},
        {"N42", false, 70, "前复权      %s"},
        {"N43", false, 71, "后复权      %s"},
        {"MenuItem128", false, 69, "画线工具      %s"},
        {"N81", false, 72, "指标管理      %s"},
        {"N26", false, 44, "即时新闻      %s"},
        {"F101", false, 46, "背景资料      %s"},
        {"N161", false, 49, "信息地雷      %s"},
        {"N44", false, 50, "上证信息      %s"},
        {"N45", false, 51, "深证信息      %s"},
        {"N37", false, 48, "衡舟交易  %s"},
        {"N55", false, 58, "循环报价      %s"},
        {"ToolButton5", true, 44, "新闻 %s"},
        {"ToolButton14", true, 46, "背景资料 %s"},
        {"ToolButton9", true, 62, "数据刷新 %s"},
        {"N22", false, 62, "数据刷新      %s"},
        {"ToolButton23", true, 61, "页面循环 %s"},
        {"LineBtn", true, 69, "画线工具 %s"},
        {"ToolButton17", true, 48, "交易 %s"},
        {"ToolButton19", true, 81, "预警设置 %s"},
        {"S1", false, 81, "预警设置    %s"},
    };
    return table;
}

void Commands::UpdateHotkeyCaptions() {
    for (const HotkeyCaptionRow& row : HotkeyCaptionTable()) {
        char keys[64] = {};
        HotKeyToText(HotKeyTable[row.command - 1], keys);
        char text[128];
        snprintf(text, sizeof text, row.format, keys);
        frame_.SetCommandText(row.component, row.hint, text);
    }
    // Each view rewrites its own popup menus, the last cell first.
    if (ShellPage* page = frame_.Page())
        for (int cell = page->CellCount() - 1; cell >= 0; --cell)
            if (TMultiViewChild* view = page->CellView(cell)) view->UpdateHotkeyCaptions();
}
