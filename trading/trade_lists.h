// The trading lists: today's orders, trades and positions as the trading area shows them, the frozen volumes of the
// positions, the single-position answers, and what the lists' buttons do with the rows the trader selected.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "trading/trade_records.h"
#include "trading/trading_page.h"
#include "win32/wintypes.h"

struct TradeStores;
class TradeLog;
struct TradeSession;
class TradeFrame;
class PendingPurge;
struct PositionRowTexts;

// The order list's columns in their order on screen, the first shown as the item's caption.
enum OrderListColumn : int {
    kOrderTimeColumn,
    kOrderCodeColumn,
    kOrderDirectionColumn,
    kOrderOffsetColumn,
    kOrderPriceColumn,
    kOrderVolumeColumn,
    kOrderTradedColumn,
    kOrderAvgPriceColumn,  // 成交均价, kept hidden and empty
    kOrderStatusColumn,
    kOrderCancelTimeColumn,
    kOrderRemarkColumn,
    kOrderHedgeColumn,
    kOrderRefColumn,
    kOrderColumns
};
// The trade list's columns, the first shown as the item's caption.
enum TradeListColumn : int {
    kTradeTimeColumn,
    kTradeCodeColumn,
    kTradeDirectionColumn,
    kTradeOffsetColumn,
    kTradePriceColumn,
    kTradeVolumeColumn,
    kTradeHedgeColumn,
    kTradeOrderRefColumn,
    kTradeCloseProfitColumn,
    kTradeFeeColumn,
    kTradeColumns
};
// The position list's columns, the first shown as the item's caption.
enum PositionListColumn : int {
    kPositionCodeColumn,
    kPositionDirectionColumn,
    kPositionKindColumn,  // 属性: today's or yesterday's part
    kPositionVolumeColumn,
    kPositionClosableColumn,    // 可用
    kPositionOpenPriceColumn,   // 订立均价
    kPositionHeldPriceColumn,   // 持仓均价
    kPositionFloatingColumn,    // 浮动盈亏
    kPositionProfitColumn,      // 持仓盈亏
    kPositionStopColumn,        // 止损/数量
    kPositionTakeProfitColumn,  // 止盈/数量
    kPositionHedgeColumn,
    kPositionMarginColumn,
    kPositionOpenDateColumn,
    kPositionOpenTradeNoColumn,
    kPositionColumns
};

// One row of the order list; the order's index in the store as data.
struct OrderListRow {
    std::array<std::string, kOrderColumns> columns;
    int data = -1;
};
// One row of the trade list; the trade's index as data.
struct TradeListRow {
    std::array<std::string, kTradeColumns> columns;
    int data = -1;
};
// One row of the position list; row i shows position i.
struct PositionListRow {
    std::array<std::string, kPositionColumns> columns;
};

// The nearest stop-loss and take-profit of a position's stop list, with their volumes.
struct StopSummary {
    double stop = 0;
    int stopVolume = 0;
    double profit = 0;
    int profitVolume = 0;
};

// What the lists ask of the frame: its list views follow the rows, and the order panels are filled from a row.
class TradeListsView {
  public:
    virtual ~TradeListsView() = default;
    virtual void ShowOrderRows() = 0;
    virtual void ShowOrderRow(int row, bool inserted) = 0;
    virtual void ShowTradeRows() = 0;
    virtual void ShowPositionRows() = 0;
    virtual void ShowPositionRow(int row) = 0;
    // 改单: the active panel filled with the order's code, offset and price and the volume proposed.
    virtual void FillPanelFromOrder(const CVexaOrderField& order, int volume) = 0;
    // A double click on a filled opening order: the close of its position prepared in the active panel.
    virtual void PrepareCloseFromOrder(const CVexaOrderField& order, bool closeToday) = 0;
    virtual void ShowClosableVolumes() = 0;
    virtual void RestoreTradeAreaFocus() = 0;
    virtual void RestoreOrderPanelFocus() = 0;
};

// Sums a trade into the trade list's rows (top first) by the mode: 0 a row of its own on top, 1 into the row of its
// order and code, 2 into the row of its code, direction, offset and hedge; without a match a new row on top. The
// sums are made from the texts shown, as the list shows them.
void AddTradeToRows(std::deque<TradeListRow>& rows, const Trade_Lite& trade, int index, int mode);

// The full text of one order row.
OrderListRow OrderRowOf(const CVexaOrderField& order, int index);

// Colours of a list's cells (COLORREF) where its rules colour them; -1 for the list's own font colour.
int OrderCellColour(int column, const std::string& text);
int TradeCellColour(int column, const std::string& text);
int PositionCellColour(int column, const std::string& text);

// The share of the list area the position panel keeps when Splitter3 is dragged, in millionths (side by side of the
// width, stacked of the height), kept in the settings' bounds.
int DraggedListShare(bool sideBySide, int panelSize, int areaSize);
// Splitter2's banner while the link to the trading server is lost; empty for a state of 0 or more.
const char* LinkBannerText(int state);
// Splitter2's height for the link state: tall enough for the banner while the link is lost.
int LinkBannerHeight(int state);

// Panel21's children for its size: the notice, the list (and its condition column) and the three buttons.
struct ConfirmPageLayout {
    int labelWidth, labelHeight;
    int listTop, listWidth, listHeight, conditionWidth;
    int buttonTop, confirmRight, leaveLeft;
};
// lineHeight: the notice's line height in its font; the notice is never cut below a whole line.
ConfirmPageLayout LayOutConfirmPage(int width, int height, int buttonHeight, int lineHeight);

// What the lists ask of the pending orders when orders are cancelled: the pending orders are made after the lists.
class PendingPurge {
  public:
    virtual ~PendingPurge() = default;
    // Pending orders whose cancellation came through are dropped, logged and saved.
    virtual void PurgeCancelledPendingOrders() = 0;
};

class TradeLists {
  public:
    TradeLists(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame, PendingPurge& pendingPurge,
               const char& accountCalcFlag, TradeListsView& view);

    // The order list -------------------------------------------------------------------------------------------------
    // 可撤 checked: only cancellable orders are listed.
    bool CancellableOnly = false;
    // The filter kept for the pages (XPListView1's Tag): tens for 交易, units for 当日委托, 1 meaning 可撤.
    int OrderTag = 10;
    // The filter remembered for the page, then the list rebuilt from the store, the newest order on top.
    void OnOrderRadioClick(TradingPage page);
    void RebuildOrders();
    // An order pushed into the store at index: its row rewritten, or added on top when it has none and the filter
    // lets it in.
    void OrderChanged(int index);
    const std::vector<OrderListRow>& OrderRows() const { return orderRows_; }

    // 撤单 of the orders at these store indices, in list order.
    void CancelOrders(const std::vector<int>& indices, TradingPage page);
    // 全部撤单: every cancellable order, pending ones marked and purged.
    void CancelAll(TradingPage page);
    // 改单 of the order at the store index, for the panel mode.
    void ModifyOrder(int index, int panelMode);
    // A double click on the order at the store index (-1: none under the point).
    void OrderDoubleClick(int index);
    // The pending orders marked as cancelled leave the store; the list and the pending file follow.
    void PurgeCancelledPendingOrders();

    // The trade list -------------------------------------------------------------------------------------------------
    // Rebuilt from the store in the session's trade-list mode.
    void RebuildTrades();
    // A trade stored at index after the list was built: summed into its row, or a row of its own on top.
    void AddTrade(const Trade_Lite& trade, int index);
    // Top first, in the session's trade-list mode.
    const std::deque<TradeListRow>& TradeRows() const { return tradeRows_; }

    // The position list ----------------------------------------------------------------------------------------------
    // 持仓 checked; on the 套利 page the list stays empty.
    bool PositionPageShown = true;
    void RebuildPositions();
    const std::vector<PositionListRow>& PositionRows() const { return positionRows_; }
    // Every stored position line as the query page's 持仓明细 lists it: a heading, then a line each.
    std::string PositionDetailText();
    // The open date and open trade number of the row last selected in the by-trade view; orders sent take them.
    char SelectedPositionDetail[2][32] = {};
    // A position line the position book changed: its volume, closable, price and profit columns, then its stops.
    void ShowBookRow(int index, const PositionRowTexts& texts);
    // The two profit cells of one row at a new quote (empty texts clear them); the row repaints when they changed.
    void ShowProfitCells(int row, const char* floating, const char* held);
    // Columns 9 and 10 of every row showing the stop list the position shares (row -1), or of one row.
    void UpdatePositionStopColumns(const InvestorPosition_Lite& position, int row);
    // Frozen volumes: every position recounted from the working close orders, or those of one order's contract.
    void RecalcFrozenVolumes();
    void RecalcFrozenVolumesForOrder(const CVexaOrderField& order);
    // The order panel's closable line counted again from the position lines (a booked trade changed them).
    void ShowClosableVolumes() { View().ShowClosableVolumes(); }
    // A single-position answer (event 16) applied to its line and its row.
    void ApplySinglePositionReply(const TradeLibPositionRecord& reply);
    // 按品种 (true) or 按单子: the store emptied and the list asked for in that view.
    void ChoosePositionView(bool byProduct);
    // A press on a row's stop column: the stop dialog opens with the right (true), else the rights message.
    bool StopColumnPressed(int row, const std::function<void(int position)>& openDialog);

  private:
    int Box(const char* text, const char* title, UINT flags);
    int FindOrder(const CVexaOrderField& key) const;
    bool CancelOne(int index, TradingPage page, int& cancelled, int& refused);
    void FillPositionRow(int index, PositionListRow& row);
    void WriteClosable(int index);
    void RecountFrozen(const char* code, char hedge, bool all);

    TradeStores& stores_;
    TradeLog& log_;
    TradeSession& session_;
    TradeFrame& frame_;
    PendingPurge& pendingPurge_;
    const char& accountCalcFlag_;
    TradeListsView& view_;
    std::vector<OrderListRow> orderRows_;
    std::deque<TradeListRow> tradeRows_;
    std::vector<PositionListRow> positionRows_;
    TradeListsView& View() { return view_; }
};
