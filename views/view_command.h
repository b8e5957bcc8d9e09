// What the main window, the page and the views tell a view through its ViewCommand entry, with what a and b carry
// for each; a view ignores a command it has no use for.
#pragma once

#include <cstdint>

enum class ViewCommand : int32_t {
    QuoteChanged = 0,     // a contract's quote changed; b: the change flags of the quote record
    ShowContract = 1,     // show the contract; a: its block id, b: non-zero when the page's broadcast record opens it
    Periodic = 8,         // a: the PeriodicTask due
    BlocksChanged = 10,   // a block's members or the block list changed; a: the block id
    RedrawContract = 14,  // the contract's chart is drawn again
    ZoomStep = 15,        // a: 1 larger, -1 smaller
    WeightsPushed = 17,   // the contract's weights (splits and dividends) came again
    TrendDayPushed = 18,  // a past day's trend came again; a: that day (packed date and time)
    ToggleInfoMines = 19,

    // What the main window's menus and hot keys ask of the active view, each done as the view's own menu item does
    // it. Quote boards:
    ShowBlockTab = 20,      // a: the block id; answered 1 when its tab shows, 0 when no tab is left for it
    AddBlockTab = 21,       // 添加板块: the block picker for a new tab
    CloseBlockTab = 22,     // 关闭板块: the tab shown closed
    EditColumns = 23,       // 编辑栏目: the column editor
    GridLines = 24,         // a: 1 the grid drawn with lines, 0 without
    NewRowStepList = 25,    // the rows as a new list to step through: answered its id (0: none)
    CurrentRowIndex = 26,   // answered the current row's index in that list
    SelectedContract = 27,  // a ranking board: answered the selected row's contract (STKPTR::ToInt), -1 when none
    AddToUserBlock = 28,    // a board's current row or a chart's contract joins the user block a
    // News: an open article goes back to the list.
    BackToNewsList = 29,
    // Charts:
    ReloadData = 30,           // the chart loads its data again
    ShowSubPage = 31,          // a: the hot-key command of the side page
    ToggleInfoWindow = 32,     // 信息窗口
    AddOverlay = 33,           // 商品叠加: the contract picker for an overlay
    Arbitrage = 34,            // 套利分析 (candlestick)
    ToggleLineTools = 35,      // 画线工具 (candlestick)
    ShowPeriod = 36,           // a: the period (candlestick)
    ExRights = 37,             // a: 0 不除权, 1 前复权, 2 后复权 (candlestick)
    IndicatorManager = 38,     // 指标管理 (candlestick)
    ToggleReverseAxis = 39,    // 坐标反转 启用 (candlestick)
    ToggleReverseSub = 40,     // 反转副图 (candlestick)
    OverlayAxis = 41,          // a: the Tag of the item chosen, as the chart's 相对坐标/绝对坐标 read it
    ValueAxis = 42,            // a: 0 数值, 1 百分比, 2 对数坐标 (candlestick)
    ZoneStatistics = 43,       // 区间统计 (candlestick)
    IndicatorParameters = 44,  // 变更参数 (candlestick)
    ReferenceLines = 45,       // 参考线 (candlestick)
    ApplyIndicator = 46,       // a: the indicator's place in the store (IndicatorOrdinal) (candlestick)
    RecallHistory = 47,        // a: the Tag of the 历史回忆 item (trend)
    AnalysisState = 48,        // answered the AnalysisBits of the chart's state (candlestick)
};

// What a candlestick chart answers ViewCommand::AnalysisState with: its ex-rights mode in the low two bits.
enum AnalysisBits : int32_t {
    kAnalysisExRightsMask = 0x03,
    kAnalysisOverlayAxis = 0x04,  // an overlaid contract has its own axis choice
    kAnalysisOverlayRelative = 0x08,
    kAnalysisPercentAxis = 0x10,  // not in arbitrage: the percent axis is offered
    kAnalysisReverseAxis = 0x20,  // 坐标反转 is on
};

// The main window's timers, each at its own interval.
enum class PeriodicTask : int32_t {
    NextPage = 0,   // page rotation
    Rerank = 1,     // the ranked columns asked for again
    Speeds = 2,     // the speed figures asked for again
    Recompute = 3,  // charts compute their indicators again
};
