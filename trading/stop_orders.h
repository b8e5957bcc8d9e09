// The stop orders of the positions: per contract, direction and hedge flag one list of stop-loss, take-profit and
// trailing-stop nodes, shared by the position records of that line (yesterday's and today's part), and the account's
// stop files that keep them from one login to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ctime32.h"
#include "core/earray.h"
#include "trading/trade_records.h"

class TradeFrame;
class TradeLog;

// One stop node. Valid when it covers some volume and has a stop-loss or a take-profit.
struct StopOrder {
    uint32_t reserved = 0;
    CTime32 setTime;
    int32_t volume = 0;
    StopOrder* next = nullptr;
    double stop = 0;       // stop-loss trigger price
    double trail = 0;      // trailing step; 0 for a fixed stop
    double profit = 0;     // take-profit trigger price
    double reference = 0;  // the price the trailing stop last moved at; 0 while not armed
    int32_t expiry = 0;    // YYYYMMDD trading day it lapses on; 0 keeps it until it fires

    bool Valid() const;
};

// The head of one list and the number of position records holding it.
class StopOrderPointer {
  public:
    StopOrderPointer() = default;
    // A list of its own (count 1) holding copies of the other's valid nodes.
    StopOrderPointer(const StopOrderPointer& other);
    StopOrderPointer& operator=(const StopOrderPointer&) = delete;
    ~StopOrderPointer();

    StopOrder* Head() const { return head_; }
    int Count() const { return count_; }

    // This list's nodes freed, then a copy of each valid node of the other appended.
    void Assign(const StopOrderPointer& other);
    StopOrderPointer* AddRef();
    // True when that was the last holder: the nodes are freed and the caller deletes the list.
    bool Release();
    // Merges into a node of the same prices and kind, or appends one. stkptr: the contract whose last price arms a
    // trailing stop given without a reference. False only when a new node cannot be allocated.
    bool AddStop(uint32_t stkptr, int volume, double stop, double trail, double profit, double reference,
                 int expiresToday);
    // Frees every invalid node but the one at keep (its place when the call began; negative keeps none).
    void RemoveEmpty(int keep);
    // The node the market reaches first comes first.
    void Sort(char direction);
    // Cuts the volumes down to what the records of that line hold; true when anything changed.
    bool TrimToPosition(const EArray<InvestorPosition_Lite>& positions, const InvestorPosition_Lite& line);
    // Unlinks and frees one node of this list; false when it is not in it.
    bool Remove(StopOrder* node);
    // Appends a node taken over from a file (its link is cleared).
    void Append(StopOrder* node);

    int StopLossVolume() const;
    int TakeProfitVolume() const;
    int PricedVolume() const;
    int TotalVolume() const;

  private:
    void FreeNodes();

    StopOrder* head_ = nullptr;
    int count_ = 1;
};

// The stop file's records, as stored.
#pragma pack(push, 1)
struct StopFileNode {
    uint32_t reserved;
    uint32_t setTime;  // CTime32 packing
    int32_t volume;
    uint32_t link;  // written 0, ignored on load
    double stop;
    double trail;
    double profit;
    double reference;
    int32_t expiry;
    uint32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(StopFileNode) == 56 && offsetof(StopFileNode, stop) == 16 && offsetof(StopFileNode, expiry) == 48);
constexpr size_t kStopFileNode1Size = 48;  // the older format: the same fields without the expiry date
constexpr char kStopMagic1[8] = {'v', 'x', 's', 't', 'o', 'p', '1', 0};
constexpr char kStopMagic2[8] = {'v', 'x', 's', 't', 'o', 'p', '2', 0};

// A stop file's bytes: the magic, then each valid node.
std::string StopFileBytes(const StopOrderPointer* list);
// The nodes of a stop file's bytes, into list (expired day nodes and invalid ones left out). false for another
// magic; torn is set when a partial record trails the whole ones.
bool ParseStopFile(const std::string& bytes, int tradeDate, StopOrderPointer& list, bool& torn);
// A stopordr.ini value "stop,trail,profit,reference,…": false with fewer than four commas.
bool ParseStopIniValue(const char* value, double& stop, double& trail, double& profit, double& reference);

// The file-name character of a position's direction: '2' long, '3' short, '1' otherwise.
char StopDirectionChar(char direction);
// The stop file of a record, "" when the account or the code cannot make a plain file name.
std::string StopFilePath(const InvestorPosition_Lite& position);

// Position operations.
void SortStopOrders(InvestorPosition_Lite& position);
int CountPositionStopOrders(const InvestorPosition_Lite& position);
// The nearest stop-loss and take-profit with the volumes at exactly those prices; all 0 without nodes.
void GetStopSummary(const InvestorPosition_Lite& position, double& stop, int& stopVolume, double& profit,
                    int& profitVolume);
bool TrimStopOrders(EArray<InvestorPosition_Lite>& positions, InvestorPosition_Lite& position);
// A list made for a position without one goes to every record of the same line; false when it cannot be made.
bool AddStopOrder(EArray<InvestorPosition_Lite>& positions, InvestorPosition_Lite& position, int volume, double stop,
                  double trail, double profit, double reference, int expiresToday);
// Every record lets go of its list (the files stay).
void ReleasePositionStopOrders(EArray<InvestorPosition_Lite>& positions);

// The account's stop files of the trading stores' positions, and the stop state in the trade log. A failed write is
// logged every time and shown over the frame once a session.
class StopFiles {
  public:
    StopFiles(EArray<InvestorPosition_Lite>& positions, TradeLog& log, TradeFrame& frame)
        : positions_(positions), log_(log), frame_(frame) {}
    StopFiles(const StopFiles&) = delete;
    StopFiles& operator=(const StopFiles&) = delete;

    // Rebuilds every record's list from the account's stop files for that trade date, converts the older formats
    // and rewrites the files. The files of lines no longer held are deleted, and logged, only when the positions came
    // as a whole list (positionsWhole): a line missing from a cut list may still be held. True when an allocation
    // failed.
    bool Load(int tradeDate, bool positionsWhole);
    // Writes the file of one record, or of every record for null; notify logs the whole stop state after. True when
    // a file could not be written.
    bool Save(InvestorPosition_Lite* position, bool notify);
    // The stop state to the trade log: one 3006 record per node, a list shared by two parts once, then an empty one.
    void Log();
    // A new session shows its first failed write again.
    void NewSession() { failureShown_ = false; }

  private:
    bool SaveOne(const InvestorPosition_Lite& position);
    void ReportSaveFailure();

    EArray<InvestorPosition_Lite>& positions_;
    TradeLog& log_;
    TradeFrame& frame_;
    bool failureShown_ = false;
};

// The broker library's trade date as a number; 0 when it gives none.
int CurrentTradeDate();
