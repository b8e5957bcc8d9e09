// The automatic orders at login: nothing fires until the trader has seen the pending, stop and condition orders on
// the confirmation page and pressed 确认; rows may be deleted one by one or all at once before that.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TradeStores;
class TradeLog;
struct TradeSession;
class TradeLists;
class PendingOrders;
class AutoOrders;
class StopFiles;
struct StopOrder;
class StopOrderPointer;

// What a confirmation row shows, so that a delete reaches exactly that order however the stores moved meanwhile.
struct ConfirmRow {
    enum Kind { Separator, Pending, Stop, Condition } kind = Separator;
    std::string caption, code, volume, condition, action;
    uint32_t data = 0;                       // the list item's data word
    std::string pendingNumber;               // Pending
    const StopOrderPointer* list = nullptr;  // Stop: the list and the node
    const StopOrder* node = nullptr;
    uint32_t conditionId = 0;  // Condition: the condition order's identity
};

class AutoConfirm {
  public:
    AutoConfirm(TradeStores& stores, TradeLog& log, TradeSession& session, TradeLists& lists, PendingOrders& pending,
                AutoOrders& scripts, StopFiles& stopFiles)
        : stores_(stores),
          log_(log),
          session_(session),
          lists_(lists),
          pending_(pending),
          scripts_(scripts),
          stopFiles_(stopFiles) {}

    // True when an active condition order, a pending order or a stop order exists.
    bool HasActiveAutoOrders() const;
    // The page's rows, rebuilt from the stores.
    const std::vector<ConfirmRow>& FillAutoOrderConfirmList();
    const std::vector<ConfirmRow>& Rows() const { return rows_; }
    // Deletes the order of row (ignored for a separator or a stale row); true when something was deleted (the rows
    // are then refilled).
    bool DeleteRow(int row);
    // 全部删除: every pending order, stop order and condition order, without asking; the rows emptied.
    void DeleteAll();
    // 确认's trading-area part: the settings, stop, condition and pending lists logged, "4|" logged, the stop
    // columns refreshed, automatic orders armed and the pending orders sent.
    void Arm();
    // Record 3004: the trading settings in 34 fields.
    void LogTradeSettings();

  private:
    void AddConditionRows(bool stopRows);
    TradeStores& stores_;
    TradeLog& log_;
    TradeSession& session_;
    TradeLists& lists_;
    PendingOrders& pending_;
    AutoOrders& scripts_;
    StopFiles& stopFiles_;
    std::vector<ConfirmRow> rows_;
};

// The text padded with blanks to a width in bytes, which for GBK text are its columns.
std::string PadColumns(const std::string& text, int width);
