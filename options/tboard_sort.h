// The option T-board's order: local sorts of a side or the strikes, ranking requests for the server's columns and
// the reading of their replies, and the change flashes and visible contracts that follow quote updates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/exchange_sort.h"
#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"
#include "options/option_chain.h"
#include "options/tboard_table_defs.h"

// Market, variety, then code in byte order with descending set (the reverse of the numeric sorts), rows moving with
// their records; nothing moves when a record has no name-table entry.
void SortRowsByCode(int* rowKeys, BLKSTKPTR* records, int n, bool descending);

// A row without a value for the sort: last whichever the direction.
inline double TBoardSentinel(bool descending) {
    return descending ? -1e15 : 1e15;
}

// Whether a side may be sorted by the column, and whether the terminal sorts it itself.
bool IsTBoardSortColumn(int column);
bool IsTBoardLocalColumn(int column);
// Bytes of one ranking reply record for the column, the contract included; 0 for a column without a reading rule.
int TBoardReplyRecordSize(int column);

// What a ranking request carries: the sequence, the column and the side's contracts in ascending strike order.
struct TBoardSortRequest {
    int32_t requestId = 0;
    int32_t column = 0;
    std::vector<STKMS> contracts;
};

enum class TBoardSortResult {
    Refused,    // the column cannot be sorted, or the rows are empty
    Applied,    // RowOrder is in the new order; the view applies it
    Requested,  // request holds the ranking request to send
    NotSent,    // a server column without an info client, or one the view's table lacks
};

class TBoardSorter {
  public:
    TBoardSorter(OptionChain& chain, TBoardLayout& layout) : chain_(chain), layout_(layout) {}

    // Sorts by the new sort members, or fills request for a server column (only with a client).
    TBoardSortResult SortRows(bool haveInfoClient, TBoardSortRequest* request);
    // Reads a reply file of the latest request and reorders; false when it was ignored.
    bool ApplySortResult(const std::string& path);
    // The applied sort becomes the layout's; written into the table buffer when the column is one of its ids.
    void CommitSort();

    int32_t RequestId = 0;
    int32_t NewSortColumn = 0;
    int32_t NewSortSide = kStrikeSide;
    uint8_t NewSortDescending = 0;
    int32_t RebuildCause = 0;
    // One key per row, sized to the rows at each sort.
    std::vector<double> SortKeys;

  private:
    double LocalKey(const TStlStk& row, int column, bool descending) const;
    OptionChain& chain_;
    TBoardLayout& layout_;
};

// The change flash: FlashTick counts 100-ms ticks modulo 65000; a record flashes while fewer than 16 ticks passed.
class TBoardFlash {
  public:
    void Tick() { FlashTick = FlashTick >= 64999 ? 0 : uint16_t(FlashTick + 1); }
    // Ends an expired flash (its change bits cleared).
    bool IsFlashing(BLKSTKPTR& record) const;
    // Whether the column's flag is among the record's change bits and it still flashes.
    bool IsFieldFlashing(int column, BLKSTKPTR& record) const;

    uint16_t FlashTick = 0;
};

// A quote update of one contract against the visible grid rows top .. top + visible: the row and side whose
// contract it is (flash recorded when mask is non-zero), or 0 when none is in view.
struct TBoardQuoteHit {
    int row = 0;
    int side = -1;
};
TBoardQuoteHit RecordQuoteUpdate(OptionChain& chain, const STKPTR& contract, int32_t mask, uint16_t tick, int topRow,
                                 int visibleRows);

// The contracts of the visible rows (calls and puts, each once, until the list holds 256), then the underlying.
// Nothing when the rows are empty or the grid is not laid out for them.
void CollectVisibleStocks(const OptionChain& chain, int topRow, int visibleRows, std::vector<STKMS>& list);
