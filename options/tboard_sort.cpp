// The option T-board's order, ranking replies and quote updates.
#include "options/tboard_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data.h"
#include "core/field_at.h"
#include "analytics/options_data_center.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "views/quote_fields.h"
#include "views/ranking_columns.h"
#include "win32/layer.h"

namespace {

// An unset quote figure counts as 0.
double V(int32_t v) {
    return v == InvalidQuoteValue ? 0.0 : double(v);
}

uint32_t CodeOrderKey(const BLKSTKPTR& record) {
    // Orders by market first, then variety: market 1 and variety 2 give 65536 + 510 + 128 = 66174.
    // The 16-bit cast makes a negative market a large number instead of letting its sign spread
    // through the sum.
    return uint32_t(uint16_t(record.market)) * 65536u + uint32_t(record.variety) * 255u + 128u;
}

// A side that has no contract has no key, whatever the column.
const BLKSTKPTR* SideOf(const TStlStk& row, int side) {
    if (side == kCallSide) return row.CallPresent ? &row.Call : nullptr;
    if (side == kPutSide) return row.PutPresent ? &row.Put : nullptr;
    return nullptr;
}

// The contract a reply record names, when the market table has it.
QuoteRecord* NamedQuote(const uint8_t* record) {
    // A reply record opens with a 16-bit market code and a 16-bit instrument index. They are
    // copied with memcpy because a byte buffer promises no alignment.
    uint16_t id, instrument;
    memcpy(&id, record, 2);
    memcpy(&instrument, record + 2, 2);
    TMarketData* market = GetMarketByCode(int16_t(id));
    if (!market || !market->quotes || instrument >= market->instrumentCount) return nullptr;
    return &market->quotes[instrument];
}

double IndexChange(const uint8_t* record) {
    // Percentage change of the price at byte 4 against the one at byte 8: 3030 against 3000 gives
    // 1.0. Both must be positive, which also rules out dividing by zero.
    const int32_t latest = FieldAt<int32_t>(record + 4), reference = FieldAt<int32_t>(record + 8);
    return latest > 0 && reference > 0 ? (double(latest) - reference) * 100 / reference : 0.0;
}

OptionsDataCenter* OptionCenter() {
    return static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
}

// The key of one reply record for the row's contract; the sentinel when the record gives none.
double ReplyKey(int column, const STKPTR& contract, const NAMEITEM& item, const uint8_t* record,
                const double indexChanges[2], double sentinel) {
    // This may be null, so each case that reads the market tests it first.
    TMarketData* market = GetMarket(contract.market);
    const double div = item.divisor;
    const int size = TBoardReplyRecordSize(column);
    // The bytes from offset 4 are read both as two 32-bit integers (a, b) and as one double (x);
    // the column decides which reading counts. The size test keeps b and x from using buffer bytes
    // that a shorter record never filled.
    const int32_t a = FieldAt<int32_t>(record + 4), b = size >= 12 ? FieldAt<int32_t>(record + 8) : 0;
    const double x = size >= 12 ? FieldAt<double>(record + 4) : 0.0;
    switch (column) {
        case kFieldPrevSettlement:
        case kFieldOpen:
        case kFieldHigh:
        case kFieldLow:
        case kFieldLast:
        case kFieldBid:
        case kFieldAsk:
        case kFieldSettlement:
        case kFieldPrevClose:
        case kFieldAveragePrice:
            // The key is the real price, so a raw 12345 with divisor 100 ranks as 123.45. A raw
            // zero ranks as no value.
            return div != 0 && a != 0 ? V(a) / div : sentinel;
        case kFieldOpenInterest:
        case kFieldPrevOpenInterest:
            return a;
        case kFieldVolume:
        case kFieldAmount:
        case kFieldCurrentVolume:
        case kFieldBidVolume:
        case kFieldAskVolume:
        case kFieldHistoricalVolatility:
        case kFieldImpliedVolatility:
        case kFieldMoneyness:
            return x;
        case kFieldChange:
            return a != 0 && div != 0 ? (V(a) - V(b)) / div : sentinel;
        case kFieldChangePercent:
            return a != 0 && b != 0 ? (V(a) - V(b)) * 100 / b : sentinel;
        case kFieldRelativeStrength: {
            // b is tested raw and again through V, because an unset figure turns into 0 and would
            // become the divisor.
            if (a == 0 || b == 0 || V(b) == 0) return sentinel;
            double change = (V(a) - V(b)) * 100 / V(b);
            // The market's own index change is deducted: a contract up 3.0 while its index is up
            // 1.0 ranks at 2.0. Other markets keep the plain change.
            if (market && market->marketId == 1000) change -= indexChanges[0];
            if (market && market->marketId == 1001) change -= indexChanges[1];
            return change;
        }
        case kFieldFastChange: {
            const double key = a != 0 && b != 0 && V(b) != 0 ? (V(a) - V(b)) * 100 / V(b) : sentinel;
            // Ranking has a side effect here: the figure is also stored in the quote of the
            // contract the record names.
            if (QuoteRecord* quote = NamedQuote(record)) quote->fastChange = float(key);
            return key;
        }
        case kFieldInterestChange: {
            // A missing market gets kind -1, which matches none of the accepted kinds and so
            // yields the sentinel.
            const int kind = market ? market->info.kind : -1;
            return kind == 1 || kind == 4 || kind == 5 ? double(a) - double(b) : sentinel;
        }
        case kFieldVolumeRatio: {
            const double y = FieldAt<double>(record + 12);
            // Written as a negated range so that NaN is rejected along with values too small or
            // too large to divide by. The variety is checked before it indexes the varieties
            // array.
            if (!(y > 0.01 && y < 1e8) || !market || item.variety >= kMaxVarieties) return sentinel;
            const VARIETYINFO& v = market->info.varieties[item.variety];
            // The added 1.0 keeps the divisor above zero at position 0. With 240 total minutes, x
            // 300, y 600 and position 59, the ratio is 120 / 60 = 2.
            return (double(v.totalMinutes) * x / y) / (v.currentPosition + 1.0);
        }
        case kFieldOrderRatio: {
            const double y = FieldAt<double>(record + 12);
            // The difference as a share of the total: x 300 and y 100 give 200 * 100 / 400 = 50.
            return x + y != 0 ? (x - y) * 100 / (x + y) : sentinel;
        }
        case kFieldAmplitude: {
            const int32_t ref = FieldAt<int32_t>(record + 12);
            // The spread between a and b is measured against a third price: 530 and 500 against
            // 500 give 6.
            return a != 0 && b != 0 && ref != 0 && V(ref) != 0 ? (V(a) - V(b)) * 100 / V(ref) : sentinel;
        }
        case kFieldTimeValue:
        case kFieldLeverage:
        case kFieldPremium:
        case kFieldEffectiveLeverage: {
            if (a == 0 && b == 0) return sentinel;
            if (QuoteRecord* quote = NamedQuote(record)) {
                // The reply's figures are stored before the calculator is called, and that order
                // must stay: the calculator receives only the contract, not the record. A zero in
                // the reply means no figure and leaves the stored price as it was.
                if (a != 0) quote->last = a;
                if (b != 0) quote->prevSettlement = b;
                if (column == kFieldEffectiveLeverage) {
                    const double delta = FieldAt<double>(record + 12);
                    if (OptionsDataCenter* center = OptionCenter())
                        center->SetOptionsField(contract, &delta, kOptionsFieldDelta, sizeof delta);
                }
            }
            const OptionsCalculator* calc = GetOptionsCalculator();
            double v = 0;
            if (!calc) return sentinel;
            // A time value of zero or less ranks as no value, unlike the other three figures,
            // which are taken as calculated.
            if (column == kFieldTimeValue) return calc->GetTimeValue(contract, v) && v > 0 ? v : sentinel;
            if (column == kFieldLeverage) return calc->GetLeverage(contract, v) ? v : sentinel;
            if (column == kFieldPremium) return calc->GetPremiumRate(contract, v) ? v : sentinel;
            return calc->GetRealLeverage(contract, v) ? v : sentinel;
        }
        default:
            return sentinel;
    }
}

}  // namespace

void SortRowsByCode(int* rowKeys, BLKSTKPTR* records, int n, bool descending) {
    std::vector<const NAMEITEM*> items(n > 0 ? size_t(n) : 0);
    for (int i = 0; i < n; ++i) {
        items[i] = GetNameItem(SideContract(records[i]));
        // One contract without a name entry cancels the whole sort before anything has moved, so
        // the arrays keep their incoming order.
        if (!items[i]) return;
    }
    // key(a) against key(b) plus the code difference, as unsigned numbers.
    auto swapped = [&](int a, int b) {
        const uint32_t ka = CodeOrderKey(records[a]);
        // Contracts of the same market and variety have equal base keys, so the sign of strcmp
        // decides between them. A negative result wraps when cast, and the unsigned sum then works
        // as a subtraction.
        const uint32_t kb = CodeOrderKey(records[b]) + uint32_t(strcmp(items[b]->code, items[a]->code));
        return descending ? ka > kb : ka < kb;
    };
    CocktailPasses(
        n, [&](int j) { return swapped(j, j + 1); },
        [&](int j) {
            // The three arrays must move together: the comparison reads records and items by
            // position, and rowKeys carries the resulting order back to the caller.
            std::swap(rowKeys[j], rowKeys[j + 1]);
            std::swap(records[j], records[j + 1]);
            std::swap(items[j], items[j + 1]);
        });
}

bool IsTBoardSortColumn(int c) {
    return (c >= 0 && c <= 14) || c == 20 || c == 21 || (c >= 24 && c <= 30) || c == 45 || (c >= 59 && c <= 87);
}

// SortRows ranks these columns at once from data already held; any other sortable column needs a
// reply from the info client.
bool IsTBoardLocalColumn(int c) {
    return c == 0 || c == 1 || c == 9 || (c >= 46 && c <= 53) || c == 57 || c == 63 || c == 74 || (c >= 76 && c <= 81);
}

int TBoardReplyRecordSize(int column) {
    // The T-board reads no taxed, bond or treasury figures.
    const RankingColumn* entry = FindRankingColumn(column);
    // A size of 0 means the column has no reply the board can read, and ApplySortResult stops on
    // it.
    if (!entry || entry->reading == RankingReading::TaxedPrice || entry->reading == RankingReading::BondPrice ||
        entry->reading == RankingReading::TreasuryFigure)
        return 0;
    return entry->recordSize;
}

double TBoardSorter::LocalKey(const TStlStk& row, int c, bool descending) const {
    const double sentinel = TBoardSentinel(descending);
    const BLKSTKPTR* side = SideOf(row, NewSortSide);
    // A row without a contract on the sorted side still gets a key, the sentinel for the current
    // direction, so it stays in the list.
    if (!side) return sentinel;
    const STKPTR contract = SideContract(*side);
    if (!GetNameItem(contract)) return sentinel;
    if ((c >= 46 && c <= 53) || c == 57 || c == 63) {
        const TMarketData* market = GetMarket(contract.market);
        return market && market->finance && contract.index < market->instrumentCount ? 0.0 : sentinel;
    }
    // The cast reads the position as unsigned, so large positions do not turn negative.
    if (c == 0) return uint16_t(side->position);
    const OptionsCalculator* calc = GetOptionsCalculator();
    if (!calc) return sentinel;
    double v = 0;
    int32_t i = 0;
    PackedDateTime date = PackedDateTime::FromValue(0);
    switch (c) {
        case kFieldIntrinsicValue:
            // An option without positive intrinsic value ranks with those that have none.
            return calc->GetIntrinsicValue(contract, v) && v > 0 ? v : sentinel;
        case kFieldOptionExpiry:
        case kFieldExerciseStart:
        case kFieldExerciseEnd: {
            const bool found = c == 76   ? calc->GetExpiryDate(contract, date)
                               : c == 77 ? calc->GetExerciseStartDate(contract, date)
                                         : calc->GetExerciseEndDate(contract, date);
            if (!found || !IsValidDay(date)) return sentinel;
            // Packs the date into one number whose size follows the calendar, year first, then
            // month, then day.
            return double(date.year) * 10000 + date.month * 100 + date.day;
        }
        case kFieldOptionType:
            return calc->GetExerciseStyle(contract, i) ? double(i) : sentinel;
        case kFieldExerciseRatio:
            return calc->GetExerciseRatio(contract, i) && i > 0 ? double(i) : sentinel;
        case kFieldStrike:
            i = calc->GetStrikePrice(contract);
            return i > 0 ? double(i) : sentinel;
        default:
            return sentinel;
    }
}

TBoardSortResult TBoardSorter::SortRows(bool haveInfoClient, TBoardSortRequest* request) {
    const int c = NewSortColumn;
    // Any side other than calls or puts is treated as the strike column, for which NewSortColumn
    // is not checked.
    const int s = NewSortSide == kCallSide || NewSortSide == kPutSide ? NewSortSide : kStrikeSide;
    if (s != kStrikeSide && !IsTBoardSortColumn(c)) return TBoardSortResult::Refused;
    // Raised for local sorts and for requests that end up not sent as well, so the number of an
    // earlier request no longer equals the current one.
    ++RequestId;
    if (chain_.RowOrder.empty()) return TBoardSortResult::Refused;
    const bool descending = NewSortDescending != 0;
    if (s != kStrikeSide && !IsTBoardLocalColumn(c)) {
        // The rows keep their order until the reply arrives.
        if (!haveInfoClient || !layout_.HasColumn(c)) return TBoardSortResult::NotSent;
        if (request) {
            request->requestId = RequestId;
            request->column = c;
            request->contracts.clear();
            // Contracts are listed in the order of chain_.Rows, leaving out rows without this
            // side. ApplySortResult walks the same map with the same test to match records to
            // rows, so the two loops must stay alike.
            for (const auto& [key, row] : chain_.Rows)
                if (const BLKSTKPTR* side = SideOf(row, s)) request->contracts.push_back(STKMS(SideContract(*side)));
        }
        // Nothing is committed yet: the NewSort fields stay pending until ApplySortResult has read
        // the reply.
        return TBoardSortResult::Requested;
    }
    std::vector<int>& order = chain_.RowOrder;
    order.clear();
    SortKeys.assign(chain_.Rows.size(), 0.0);
    if (s == kStrikeSide) {
        for (const auto& [key, row] : chain_.Rows) {
            // The size of order before the push is this row's index, which keeps each key beside
            // its row.
            SortKeys[order.size()] = key;
            order.push_back(key);
        }
    } else if (c == 1 || c == 9) {
        std::vector<BLKSTKPTR> records;
        for (const auto& [key, row] : chain_.Rows) {
            if (!SideOf(row, s)) continue;
            order.push_back(key);
            records.push_back(*SideOf(row, s));
        }
        if (!order.empty()) SortRowsByCode(order.data(), records.data(), int(order.size()), descending);
        // Rows without a contract on this side are appended after sorting, so they come last in
        // both directions.
        for (const auto& [key, row] : chain_.Rows)
            if (!SideOf(row, s)) order.push_back(key);
        CommitSort();
        return TBoardSortResult::Applied;
    } else {
        for (const auto& [key, row] : chain_.Rows) {
            SortKeys[order.size()] = LocalKey(row, c, descending);
            order.push_back(key);
        }
    }
    // Row keys and sort keys are passed together because each position in one belongs to the same
    // position in the other.
    ShellPass(order.data(), SortKeys.data(), int(order.size()), descending);
    CommitSort();
    return TBoardSortResult::Applied;
}

bool TBoardSorter::ApplySortResult(const std::string& path) {
    const int s = NewSortSide;
    // A strike sort is done locally, so a reply arriving while the strike side is chosen is
    // ignored.
    if (chain_.Rows.empty() || (s != kCallSide && s != kPutSide)) return false;
    const int c = NewSortColumn;
    const int size = TBoardReplyRecordSize(c);
    if (size == 0) return false;
    // The path is in the program's form (the temporary folder under the user folder), as the info client wrote it.
    const std::string native = VxResolvePath(path.c_str());
    std::error_code error;
    // A reply is a file the info client wrote: anything else at that path is not read.
    if (native.empty() || !std::filesystem::is_regular_file(native, error)) return false;
    FILE* file = fopen(native.c_str(), "rb");
    if (!file) return false;
    double indexChanges[2] = {0, 0};
    if (c == 14) {
        uint8_t index[2][12];
        // For this column the reply opens with two 12-byte index records ahead of the contracts.
        // If they cannot be read in full, both changes stay 0 and nothing is deducted.
        if (fread(index, 1, sizeof index, file) == sizeof index) {
            indexChanges[0] = IndexChange(index[0]);
            indexChanges[1] = IndexChange(index[1]);
        }
    }
    const bool descending = NewSortDescending != 0;
    const double sentinel = TBoardSentinel(descending);
    std::vector<int> order;
    // Starting from the sentinel lets the loop below skip a row with continue and still leave it a
    // valid key.
    std::vector<double> keys(chain_.Rows.size(), sentinel);
    for (const auto& [key, row] : chain_.Rows) {
        const size_t i = order.size();
        order.push_back(key);
        const BLKSTKPTR* side = SideOf(row, s);
        // No record is read here, because the request left this row out; reading one would shift
        // the records of all later rows.
        if (!side) continue;
        const STKPTR contract = SideContract(*side);
        const NAMEITEM* item = GetNameItem(contract);
        if (!item) {
            fclose(file);
            // Order and keys are still local at this point, so the board keeps its present rows
            // and sort.
            return false;
        }
        // ReplyKey reads at most a double at offset 12, which ends at byte 20. A larger record
        // size in the ranking table would need a larger buffer here.
        uint8_t record[20];
        if (fread(record, 1, size_t(size), file) != size_t(size)) continue;
        // The record must name a contract of the market table before any of it is written into a quote record.
        uint16_t id, instrument;
        memcpy(&id, record, 2);
        memcpy(&instrument, record + 2, 2);
        const TMarketData* named = GetMarketByCode(int16_t(id));
        // The record has already been consumed, so skipping it leaves the file at the next row's
        // record.
        if (!named || instrument >= named->instrumentCount) continue;
        keys[i] = ReplyKey(c, contract, *item, record, indexChanges, sentinel);
    }
    fclose(file);
    // The board's order is replaced only once the whole reply has been gone through.
    chain_.RowOrder = std::move(order);
    SortKeys = std::move(keys);
    ShellPass(chain_.RowOrder.data(), SortKeys.data(), int(chain_.RowOrder.size()), descending);
    CommitSort();
    return true;
}

void TBoardSorter::CommitSort() {
    layout_.SortColumn = NewSortColumn;
    layout_.SortSide = NewSortSide;
    layout_.SortDescending = NewSortDescending;
    // The sort is in force either way, but it is stored only when the layout contains the column.
    if (layout_.HasColumn(layout_.SortColumn)) StoreSortState(layout_);
}

bool TBoardFlash::IsFlashing(BLKSTKPTR& record) const {
    const uint16_t stamp = FlashStampOf(record);
    // The tick counter wraps at 65000: stamp 64995 and tick 5 give 5 + 65000 - 64995 = 10, which
    // is still flashing.
    const int elapsed = FlashTick >= stamp ? FlashTick - stamp : FlashTick + 65000 - stamp;
    if (elapsed > 15) {
        // Clearing the mask ends the flash for every column of the record, so a later check fails
        // on the mask without looking at the stamp.
        SetChangeMask(record, 0);
        return false;
    }
    return true;
}

bool TBoardFlash::IsFieldFlashing(int column, BLKSTKPTR& record) const {
    int32_t bit;
    switch (column) {
        case kFieldLast:
            bit = 0x01;
            break;
        case kFieldVolume:
            bit = 0x80;
            break;
        case kFieldCurrentVolume:
            bit = 0x02;
            break;
        case kFieldBid:
            bit = 0x08;
            break;
        case kFieldAsk:
            bit = 0x10;
            break;
        case kFieldBidVolume:
            bit = 0x20;
            break;
        case kFieldAskVolume:
            bit = 0x40;
            break;
        default:
            return false;
    }
    // The column's bit is tested first, so IsFlashing, which may clear the mask, runs only for a
    // column that changed.
    return (ChangeMaskOf(record) & 0xFF & bit) != 0 && IsFlashing(record);
}

TBoardQuoteHit RecordQuoteUpdate(OptionChain& chain, const STKPTR& contract, int32_t mask, uint16_t tick, int topRow,
                                 int visibleRows) {
    TBoardQuoteHit hit;
    const int first = std::max(topRow, 1);
    // Row 0 is the title, so the search starts no earlier than row 1. The end includes one row
    // beyond visibleRows, which CollectVisibleStocks does not take in.
    for (int r = first; r <= topRow + visibleRows && r <= int(chain.RowOrder.size()); ++r) {
        TStlStk* row = chain.GridRow(r);
        if (!row) continue;
        for (int side = kCallSide; side <= kPutSide; ++side) {
            BLKSTKPTR& record = side == kCallSide ? row->Call : row->Put;
            if (!(side == kCallSide ? row->CallPresent : row->PutPresent) || !SideIs(record, contract)) continue;
            // A zero mask leaves a running flash alone, yet the hit is still reported so the
            // caller learns the row and side.
            if (mask != 0) SetFlash(record, tick, mask);
            hit.row = r;
            hit.side = side;
            return hit;
        }
    }
    return hit;
}

void CollectVisibleStocks(const OptionChain& chain, int topRow, int visibleRows, std::vector<STKMS>& list) {
    if (chain.RowOrder.empty()) return;
    auto add = [&list](const STKMS& entry) {
        // The list may arrive with entries in it; a contract already there is not added twice.
        if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
    };
    const int first = std::max(topRow, 1);
    // The limit is checked once per row, so a row begun at 255 entries can still add both its
    // contracts, and the underlying is added on top.
    for (int r = first; r <= topRow + visibleRows - 1 && list.size() < 256; ++r) {
        const TStlStk* row = chain.GridRow(r);
        if (!row) break;
        if (row->CallPresent) add(STKMS(SideContract(row->Call)));
        if (row->PutPresent) add(STKMS(SideContract(row->Put)));
    }
    // The underlying is included even when no row was in range, provided the board has rows.
    add(STKMS(SideContract(chain.Underlying)));
}
