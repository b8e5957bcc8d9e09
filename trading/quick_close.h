// The quick operations on positions and filled opening orders: 快捷转让 closes, 快捷反手 closes and opens the same
// volume the other way, 快捷锁仓 opens the opposite side, 全部转让 closes every position. Each only queues order-script
// steps and starts the engine, which prices, sends and follows them.
#pragma once

#include <vector>

#include "trading/trade_records.h"

struct TradeStores;
class TradeFrame;
class TradeEventsView;
class AutoOrders;

enum class QuickOp { Close, Reverse, Lock };

// What a double click on a position row asks of the frame.
enum class PositionDoubleClick {
    Nothing,  // no row, or neither long nor short
    Frozen,   // nothing closable: the box was shown
    Queued,   // closed at once (FastClosePosition)
    Prepare,  // the frame fills its order panel with the close
};

class QuickClose {
  public:
    QuickClose(TradeStores& stores, TradeFrame& frame, TradeEventsView& eventsView, AutoOrders& scripts)
        : stores_(stores), frame_(frame), eventsView_(eventsView), scripts_(scripts) {}

    // The position list's 快捷转让, 快捷反手 and 快捷锁仓 over the selected rows (position indices in list order).
    // rows: how many the list shows; positionsShown: 持仓 is checked.
    void OnPositions(QuickOp op, const std::vector<int>& selected, int rows, bool positionsShown);
    // 全部转让: after the question, every position of the store.
    void CloseAll();
    // The order list's 快捷转让, 快捷反手 and 快捷锁仓 over the selected rows (order indices in list order).
    void OnOrders(QuickOp op, const std::vector<int>& selected);
    // A double click on the position at index (-1: no row).
    PositionDoubleClick OnPositionDoubleClick(int index);

  private:
    // Queues a position's steps when it is taken; adds its frozen volume to frozen.
    void QueuePosition(QuickOp op, const InvestorPosition_Lite& p, int& frozen, bool all);
    void Queue(QuickOp op, const char* code, bool isBuy, char hedge, int volume, bool today, const char* closeText);
    int Box(const char* text, unsigned icon);
    void RestoreFocus();

    TradeStores& stores_;
    TradeFrame& frame_;
    TradeEventsView& eventsView_;
    AutoOrders& scripts_;
};
