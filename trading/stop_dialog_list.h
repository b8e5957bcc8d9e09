// The stop-loss and take-profit dialog's working copy of one position key's stops: the rows it shows (priced nodes
// and the unpriced rows that stand for uncovered volume), the in-place edits and their checks against the last price,
// the price steps, the save into the position's shared list, and how a trade on the key changes the copy.
#pragma once

#include <cstdint>
#include <string>

#include "core/order_codes.h"
#include "trading/stop_orders.h"
#include "trading/trade_records.h"

class TradeArea;

// How the uncovered volume is cut into unpriced rows.
enum class StopRowUnit { Automatic, OneLot, DefaultVolume };

// The stop dialog's notices, posted to itself and shown when they arrive.
enum StopDialogNotice {
    kNoticeNone = 0,
    kNoticeLongStopAtLast = 1,
    kNoticeShortStopAtLast = 2,
    kNoticeLongProfitAtLast = 3,
    kNoticeShortProfitAtLast = 4,
    kNoticeTrailWithoutLast = 5,
    kNoticeTrimmedByTrade = 6,
    kNoticeStopAdded = 8,
};
// The text of a notice; null for a code that has none.
const char* StopDialogNoticeText(int code);

// The price fields of a node that the dialog edits in place.
enum class StopField { Stop, Trail, Profit };

// What a trade on the positions means for the open dialog.
enum class StopKeyChange {
    OtherKey,        // not the dialog's key
    Close,           // the key holds nothing more: the dialog closes
    Rebuilt,         // the rows were made again (the open edit is dropped)
    RebuiltTrimmed,  // the same, after the trade cut priced nodes: notice 6
    StopAdded,       // an opening trade's automatic stop joined the copy: notice 8
    VolumeChanged,   // rows unchanged; the volume editor's maximum may have moved
};

class StopDialogList {
  public:
    // The key is copied from position: the record may move or vanish while the dialog is open. tick and
    // defaultVolume: the contract's entry of the tradable contracts (0 when it has none).
    StopDialogList(TradeArea& area, const InvestorPosition_Lite& position, double tick, int defaultVolume);
    StopDialogList(const StopDialogList&) = delete;
    StopDialogList& operator=(const StopDialogList&) = delete;

    const InvestorPosition_Lite& Key() const { return key_; }
    bool IsLong() const { return key_.direction == kPositionLong; }
    double Tick() const { return tick_; }
    int DefaultVolume() const { return defaultVolume_; }
    StopRowUnit Unit = StopRowUnit::Automatic;
    // "为 %s （%s）设置止损止盈。" with or without the hedge flag's name.
    std::string Title(bool onlySpeculation) const;

    // The key's held volume over every record of the area.
    int OpenVolume() const;
    // The first record of the key, or null when the key is no longer held.
    InvestorPosition_Lite* Line() const;
    // The contract's last price, 0 when it has none.
    double LastPrice() const;

    // The rows again: with dropUnpriced the previous unpriced rows go first; the uncovered volume becomes unpriced
    // rows of the chosen unit.
    void Rebuild(bool dropUnpriced);
    int RowCount() const;
    StopOrder* Node(int row) const;
    // Column texts 0 to 5 of a row: set time, volume, stop, trail, profit, expiry.
    std::string Cell(int row, int column) const;
    // The most the 数量 editor may give the row.
    int VolumeMax(int row) const;

    // In-place edits. The volume edit makes the rows again; the others change one node and return the notice that
    // refused the value (kNoticeNone when taken).
    void CommitVolume(int row, const char* text);
    int CommitPrice(StopField field, int row, const char* text);
    void CommitExpiry(int row, bool today);
    // The text after one step of the spin of a field (up or down) from text; text unchanged when the tick is 0.
    std::string Step(StopField field, const char* text, bool up) const;

    // Checks the copy against the last price (dropping unpriced rows and setting the trailing references); the
    // error message, or "" when it may be saved.
    std::string CheckForSave();
    // Puts the copy in place of the key's shared list, sorts, trims and writes the key's stop file. False when the
    // key is no longer held.
    bool Save();
    // "全部删除": every node of the copy goes, the whole open volume comes back as unpriced rows.
    void DeleteAll();

    // A trade or a positions reply changed position; added: the automatic stop an opening trade just attached
    // (its expiry field holds the expiry kind), or null.
    StopKeyChange OnPositionChanged(const InvestorPosition_Lite& position, const StopOrder* added);

    const StopOrderPointer& Working() const { return working_; }

  private:
    bool OfKey(const InvestorPosition_Lite& p) const;
    std::string Price(double value) const;

    TradeArea& area_;
    InvestorPosition_Lite key_;
    StopOrderPointer working_;
    double tick_;
    int defaultVolume_;
    int decimals_ = 2;
};

// The trade log's text of the dialog opening ('3') or closing ('4') on a key.
std::string StopDialogLogText(char event, const InvestorPosition_Lite& key);
