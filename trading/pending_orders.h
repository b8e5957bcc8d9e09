// Orders kept for the open: an order the trading server refused because its exchange was not open stays among
// today's orders with status 'p', numbered from 10000001, and is saved per investor in Pending.dat ("VXPO03" and
// 288-byte order records) until it is sent at the open or deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/earray.h"
#include "trading/trade_records.h"

struct TradeStores;
class TradeLog;
struct TradeSession;
class TradeFrame;
class TradeLists;

inline constexpr char kPendingFileMagic[6] = {'V', 'X', 'P', 'O', '0', '3'};
inline constexpr uint32_t kFirstPendingNumber = 10000001;

// What reading the records behind the magic came to: the records appended, the records left out (with why, one
// trade-log text each) and whether the store stopped growing.
struct PendingReadResult {
    int added = 0;
    std::vector<std::string> skipped;
    bool noMemory = false;
};
// The records after the magic of a Pending.dat held in bytes (a trailing part of a record is ignored): each
// record's texts are cut to their fields, and only a pending order ('p') with side '0' or '1', a volume of at least 1
// and a finite price of 0 or more is appended.
PendingReadResult ReadPendingRecords(const char* data, size_t size, EArray<CVexaOrderField>& orders);
// Whether the bytes begin with the file's magic.
bool HasPendingMagic(const std::string& bytes);

class PendingOrders {
  public:
    PendingOrders(TradeStores& stores, TradeLog& log, TradeSession& session, TradeFrame& frame, TradeLists& lists)
        : stores_(stores), log_(log), session_(session), frame_(frame), lists_(lists) {}

    // The account's Config/Pending of Consign.ini (10000001 when absent), stored again one higher.
    uint32_t NextPendingNumber();
    bool HasPendingOrders() const;
    // Pending.dat written whole from the store's pending orders, in store order; then the trade-log list and a
    // repaint of the views that show orders.
    void SavePendingOrders();
    // The store's pending orders replaced by the file's, the store sorted by order number. A file with another
    // magic is moved aside and a file with the magic only written in its place.
    void LoadPendingOrders();
    // Pending orders the trader cancelled (submit status '1') removed, the list rebuilt and the file saved.
    void PurgeCancelledPendingOrders();
    // Sends the pending orders of an exchange (every exchange for null) once automatic orders are armed. Each
    // leaves Pending.dat before it is sent, so a crash cannot send it twice; a refusal for a closed exchange puts
    // it back for the next opening, any other refusal drops it and the box tells of it after the pass.
    void FirePendingOrders(const char* exchange);
    // Records 3005: one per pending order, then an empty one.
    void LogPendingOrders();
    // A refused order kept for the open: numbered, added, sorted into the store, saved and listed. False (with the
    // record and the box) when the store cannot grow.
    bool KeepPendingOrder(CVexaOrderField order);

    // The account's file; empty while no investor is logged in.
    static std::string PendingFile();

  private:
    // Pending.dat from the store; false when it could not be written.
    bool WritePendingFile();
    void SortOrders();
    void RebuildOrderList();
    int Box(const char* text, UINT icon);

    TradeStores& stores_;
    TradeLog& log_;
    TradeSession& session_;
    TradeFrame& frame_;
    TradeLists& lists_;
};
