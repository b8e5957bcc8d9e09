// The quote board's sorting: client columns sorted in place, every other column ranked by the info server, and
// the reply file turned into one value per row.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "analytics/data_center.h"
#include "board/board_settings.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data.h"
#include "analytics/options_data_center.h"
#include "board/board_rows.h"
#include "board/board_sorts.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "core/common_calculator.h"
#include "core/field_at.h"
#include "core/guarded_heap.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "views/quote_fields.h"
#include "views/ranking_columns.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Sorting takes one of two paths. SortRows orders client columns at once, but for the others it
// just sends a request and leaves the rows as they are; LoadRankingResult later rebuilds rows and
// values from the reply file, sorts them locally and drops hidden codes. Both paths end by
// choosing a row through AfterSortSelection, storing its contract in attr and posting a
// subscription update to the main window. RankingValue turns one record into a number, but for
// some columns it also writes the reply's figures into the shared quote or option data.
constexpr int kMaxListedMembers = 320;
constexpr int kReferenceRecord = 12;

// This decides the path in SortRows. The range tests depend on the numeric order of the field
// constants, so a field added inside a range becomes a client column too.
bool IsClientColumn(int c) {
    return c == kFieldSerial || c == kFieldName || c == kFieldCode ||
           (c >= kFieldNetAssets && c <= kFieldTotalLiabilities) || c == kFieldWeight || c == kFieldAccruedInterest ||
           c == kFieldIntrinsicValue || (c >= kFieldOptionExpiry && c <= kFieldStrike);
}

// A value equal to InvalidQuoteValue counts as 0, which is why the cases that divide by a
// converted value test it as well as the raw one.
double VoZ(int32_t v) {
    return v == InvalidQuoteValue ? 0.0 : double(v);
}

OptionsDataCenter* OptionCenter() {
    return static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
}

}  // namespace

// The row value of one reply record for the contract of its member; missing when the record gives none.
double RankingValue(int column, const STKPTR& contract, const uint8_t* record, const double references[2],
                    double missing) {
    NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!item || !market) return missing;
    const double div = item->divisor;
    // Only the numbers the column's record holds are read.
    const int size = RankingRecordSize(column);
    // Bytes 0 to 3 hold the market id and instrument. The numbers start at byte 4, where a and b
    // cover the same eight bytes as x; the column's reading decides which view is meaningful.
    const int32_t a = FieldAt<int32_t>(record + 4), b = size >= 12 ? FieldAt<int32_t>(record + 8) : 0;
    const double x = size >= 12 ? FieldAt<double>(record + 4) : 0.0;
    // The index is checked against instrumentCount first, so a contract outside the market's
    // tables gives a null pointer here rather than a read past the array.
    QuoteRecord* quote =
        market->quotes && contract.index < market->instrumentCount ? &market->quotes[contract.index] : nullptr;
    const BondInfoRecord* bond =
        market->bondInfo && contract.index < market->instrumentCount ? &market->bondInfo[contract.index] : nullptr;
    const RankingColumn* entry = FindRankingColumn(column);
    if (!entry) return missing;
    switch (entry->reading) {
        case RankingReading::Price:
            // Prices arrive as integers scaled by the divisor: 12345 with divisor 100 gives
            // 123.45. A raw 0 means no price.
            return div != 0 && a != 0 ? VoZ(a) / div : missing;
        case RankingReading::TaxedPrice:
            return div != 0 && a != 0 ? VoZ(a) / div * BoardTaxRate(item->code) : missing;
        case RankingReading::Whole:
            return a;
        case RankingReading::Amount:
            return x;
        case RankingReading::Volume:
            return x / (item->volumeUnit ? item->volumeUnit : 1);
        case RankingReading::OptionFigure: {
            OptionsDataCenter* center = OptionCenter();
            return center && center->FindOptionsData(contract) ? x : missing;
        }
        case RankingReading::Change:
            return a != 0 && div != 0 ? (VoZ(a) - VoZ(b)) / div : missing;
        case RankingReading::ChangePercent:
            return a != 0 && b != 0 ? (VoZ(a) - VoZ(b)) * 100 / b : missing;
        case RankingReading::RelativeStrength: {
            // Contracts of other markets get 0, not the missing value, so they sort among the real
            // results. For the two markets, a = 1100 and b = 1000 give 10 percent, and a reference
            // of 4 leaves 6.
            if (market->marketId != 1000 && market->marketId != 1001) return 0;
            if (a == 0 || b == 0 || VoZ(b) == 0) return missing;
            return (VoZ(a) - VoZ(b)) * 100 / VoZ(b) - references[market->marketId == 1000 ? 0 : 1];
        }
        case RankingReading::FastChange: {
            // Without usable prices the speed is 0 rather than missing, and that 0 is also stored
            // in the quote.
            const double speed = a != 0 && b != 0 && VoZ(b) != 0 ? (VoZ(a) - VoZ(b)) * 100 / VoZ(b) : 0.0;
            uint16_t id, instrument;
            memcpy(&id, record, 2);
            memcpy(&instrument, record + 2, 2);
            // The quote to update is found from the ids inside the record, not from the contract
            // passed in.
            TMarketData* own = GetMarketByCode(int16_t(id));
            if (own && own->quotes && instrument < own->instrumentCount)
                own->quotes[instrument].fastChange = float(speed);
            return speed;
        }
        case RankingReading::InterestChange: {
            const int kind = market->info.kind;
            return kind == 1 || kind == 4 || kind == 5 ? double(a) - double(b) : missing;
        }
        case RankingReading::Amplitude: {
            // This reading uses a third integer, so the column's record size must be at least 16
            // bytes.
            const int32_t c = FieldAt<int32_t>(record + 12);
            return a != 0 && b != 0 && c != 0 && VoZ(c) != 0 ? (VoZ(a) - VoZ(b)) * 100 / VoZ(c) : missing;
        }
        case RankingReading::VolumeRatio: {
            const double y = FieldAt<double>(record + 12);
            // Written as a negated range so that NaN is rejected along with values near zero or
            // far too large. The variety test guards the array index on the next line.
            if (!(y > 0.01 && y < 1e8) || item->variety >= kMaxVarieties) return missing;
            const VARIETYINFO& v = market->info.varieties[item->variety];
            // Adding 1 keeps the divisor above zero at position 0. With x = 1200, y = 6000, 240
            // total minutes and position 119, the result is 1200 * 240 / 6000 / 120 = 0.4.
            return x * v.totalMinutes / y / (v.currentPosition + 1.0);
        }
        case RankingReading::OrderRatio: {
            const double y = FieldAt<double>(record + 12);
            // The difference as a percentage of the sum: 300 against 100 gives 50.
            return x + y != 0 ? (x - y) * 100 / (x + y) : missing;
        }
        case RankingReading::BondPrice: {
            // When the first price is 0 the second stands in for it, which makes the yield change
            // below come out as 0.
            const int32_t raw = a != 0 ? a : b;
            if (div == 0 || !bond || bond->code[0] == '\0' || raw == 0) return missing;
            const bool future = item->variety < kMaxVarieties && market->info.varieties[item->variety].kind == 102;
            auto yield = [&](double p) {
                return future ? TreasuryFutureYield(*bond, p) : BondYieldToMaturity(*bond, p);
            };
            const double p = VoZ(raw) / div;
            if (column == kFieldYield) return yield(p);
            if (column == kFieldDirtyPrice) return p + bond->accruedInterest;
            // The yield change is scaled to basis points: 0.0312 against 0.0310 gives 2.
            return (yield(p) - yield(VoZ(b) / div)) * 10000;
        }
        case RankingReading::TreasuryFigure: {
            // A bond needs its own record: without one there is no coupon to carry.
            if ((a == 0 && b == 0) || !bond || !quote || bond->code[0] == '\0' || div == 0) return missing;
            // The price is set on a copy, so the figure uses the reply's value while the shared
            // quote stays unchanged.
            QuoteRecord priced = *quote;
            priced.last = a != 0 ? a : b;
            const double v = TfColumnFigure(column, market, contract.index, item, priced, *bond);
            return v != 0 ? v : missing;
        }
        case RankingReading::OptionCalculation: {
            // The calculator is given just the contract, so the reply's prices are stored in the
            // shared quote before it is called. A zero leaves the previous price in place.
            if (quote) {
                if (a != 0) quote->last = a;
                if (b != 0) quote->prevSettlement = b;
            }
            if (column == kFieldEffectiveLeverage) {
                // The delta is a double at byte 12, so this column's records must be at least 20
                // bytes long. It is stored before the calculator runs.
                const double delta = FieldAt<double>(record + 12);
                if (OptionsDataCenter* center = OptionCenter())
                    center->SetOptionsField(contract, &delta, int(offsetof(OptionsData, delta)), sizeof delta);
            }
            OptionsCalculator* calc = GetOptionsCalculator();
            double v = 0;
            if ((a == 0 && b == 0) || !calc) return missing;
            switch (column) {
                case kFieldTimeValue:
                    // A time value of zero or less counts as missing, unlike the other three
                    // figures, which are taken whatever their sign.
                    return calc->GetTimeValue(contract, v) && v > 0 ? v : missing;
                case kFieldLeverage:
                    return calc->GetLeverage(contract, v) ? v : missing;
                case kFieldPremium:
                    return calc->GetPremiumRate(contract, v) ? v : missing;
                default:
                    return calc->GetRealLeverage(contract, v) ? v : missing;
            }
        }
    }
    return missing;
}

// The link flag matters for client columns alone: the server path returns before reaching it, and
// LoadRankingResult makes its own decision about linking.
void TReport::SortRows(bool link) {
    LooksMayChange();
    if (!rows) return;
    const int c = attr.sortColumn;
    if (!IsClientColumn(c)) {
        // With no client, or one of another type, the cast gives null and the rows keep their
        // current order.
        auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient());
        if (!client || !block || !block->members || block->memberCount == 0) return;
        // These columns are asked for under the column the server ranks them by.
        int asked = c;
        if (c == kFieldTurnover) asked = kFieldVolume;
        if (c == kFieldPriceEarnings || c == kFieldFloatMarketValue || c == kFieldMarketValue ||
            c == kFieldPriceToBook || c == kFieldContribution)
            asked = kFieldChange;
        // Blocks of kinds 2 to 5 send their contracts one by one, and the third argument is their
        // count. Other blocks send no list, and the same argument carries the block id.
        if (block->kind >= 2 && block->kind <= 5) {
            // Members past this limit are not sent; in LoadRankingResult a member without a record
            // gets the missing value.
            const int n = std::min<int>(block->memberCount, kMaxListedMembers);
            auto* list = static_cast<STKMS*>(GuardedAlloc(sizeof(STKMS) * size_t(n)));
            if (!list) return;
            for (int i = 0; i < n; ++i) {
                STKMS entry(uint16_t(uint8_t(block->members[i].market)), uint16_t(block->members[i].index));
                memcpy(list + i, &entry, sizeof entry);
            }
            client->RequestSortData(uint32_t(rankingSequence), asked, n, list, uint32_t(requestBase), 0);
        } else {
            client->RequestSortData(uint32_t(rankingSequence), asked, block->blockId, nullptr, uint32_t(requestBase),
                                    0);
        }
        return;
    }
    // Never past the rows in use: a board without rows still has one empty grid row.
    const int n = std::min(DrawGrid1->RowCount - 1, rowCount);
    if (c == kFieldSerial)
        SortRowsByOrder(rows, n, sortDescending);
    else if (c == kFieldName || c == kFieldCode)
        SortRowsByCode(rows, n, sortDescending);
    else
        SortRowsByField(rows, n, sortDescending, c);
    RowsChanged();
    AfterSortSelection();
    // AfterSortSelection may have moved to another row, so the contract is read back from the grid
    // to keep both in agreement. Grid rows count from 1 below the header, hence the - 1.
    if (rowCount > 0) attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
    if (link && active)
        if (ViewServices* services = GetViewServices())
            services->LinkContractToOrderPanel(STKPTR(uint8_t(255), uint8_t(255), uint16_t(0xFFFF)), 1);
    // The message is posted, not sent, so the subscription update is handled after this call and
    // not in the middle of the sort.
    if (ViewServices* services = GetViewServices())
        if (HWND main = services->MainWindow()) PostMessageA(main, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

// After a sort: the first row when asked to reset, else the current contract's row by the one-third rule.
void TReport::AfterSortSelection() {
    // The reset works once: the flag is cleared here, and later sorts follow the current contract
    // again.
    if (resetToTop) {
        SelectRow(1);
        DrawGrid1->TopRow = 1;
        resetToTop = 0;
        return;
    }
    // A negative result means the contract is no longer among the rows, for instance because its
    // code was filtered out as hidden.
    const int r = FindRow(attr.contract.Get());
    if (r >= 0) {
        PlaceRow(r);
    } else {
        SelectRow(1);
        DrawGrid1->TopRow = 1;
    }
}

// The early exits leave the previous rows and values untouched. Past the file read, the rows are
// rebuilt from the block even if the reply turns out empty.
void TReport::LoadRankingResult(const char* path) {
    LooksMayChange();
    if (!rows || !values || !block || !block->members || block->memberCount == 0) return;
    const int c = attr.sortColumn;
    const int size = RankingRecordSize(c);
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    if (size == 0) {
        CloseHandle(file);
        return;
    }
    // Never more than one record per member, whatever the file holds.
    const int members = std::min<int>(block->memberCount, kMaxBlockMembers);
    // For relative strength the file opens with two reference records. With 100 members and
    // 12-byte records that makes 24 + 1200 = 1224 bytes.
    const size_t wanted = (c == kFieldRelativeStrength ? 2 * kReferenceRecord : 0) + size_t(members) * size_t(size);
    std::string bytes(wanted, '\0');
    DWORD got = 0;
    // A failed read is treated as an empty file, and a short one is cut to the bytes received, so
    // the bounds checks below see real data alone.
    if (!ReadFile(file, bytes.data(), DWORD(wanted), &got, nullptr)) got = 0;
    CloseHandle(file);
    bytes.resize(got);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t at = 0;

    // Taken before the selection can change, for the comparison that decides on linking at the
    // end.
    const STKPTR remembered = attr.contract.Get();
    double references[2] = {0, 0};
    if (c == kFieldRelativeStrength) {
        // The first reference serves market 1000, the second 1001. Values 3060 and 3000 give 2
        // percent. A reference left at 0 turns relative strength into the plain percentage change.
        // The offset advances even when a record holds zeros, so the member records stay aligned.
        for (double& ref : references) {
            if (at + kReferenceRecord > bytes.size()) break;
            const int32_t ra = FieldAt<int32_t>(p + at + 4), rb = FieldAt<int32_t>(p + at + 8);
            if (ra != 0 && rb != 0) ref = (double(ra) - rb) * 100 / rb;
            at += kReferenceRecord;
        }
    }
    // This value depends on the sort direction, so it must come from the same flag that is passed
    // to the sort below.
    const double missing = MissingValue(sortDescending);
    rowCount = members;
    for (int i = 0; i < members; ++i) {
        // Records are paired with members by position, so rows must be filled in block order here
        // and sorted afterwards.
        rows[i] = block->members[i];
        ClearRowFlash(rows[i]);
        values[i] = missing;
        // A partial record counts as none, and because the offset then stands still, later members
        // go without too. With 12-byte records and 30 bytes, the first two members get values and
        // the rest are missing.
        if (at + size_t(size) > bytes.size()) continue;
        values[i] = RankingValue(c, RowContract(rows[i]), p + at, references, missing);
        at += size_t(size);
    }
    ShellSortByValue(rows, values, rowCount, sortDescending);
    // Blocks of kind kBlockUser and above keep all their rows; the hidden list applies to the
    // kinds below it.
    if (block->kind < kBlockUser) {
        const std::string hidden = HiddenCodes(block->name);
        int kept = 0;
        // Compacts both arrays in place. kept never passes i, so nothing unread is overwritten,
        // and rows and values move together in sorted order. A row without a name item stays.
        for (int i = 0; i < rowCount; ++i) {
            const NAMEITEM* item = GetNameItem(RowContract(rows[i]));
            if (item && IsCodeInList(hidden, item->code)) continue;
            values[kept] = values[i];
            rows[kept++] = rows[i];
        }
        rowCount = kept;
    }
    RowsChanged();
    // One row is added for the header, with a minimum of 2. The count must be set before a row is
    // selected, since the new list may be longer or shorter than the old one.
    DrawGrid1->RowCount = std::max(rowCount + 1, 2);
    AfterSortSelection();
    if (rowCount > 0) attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
    // Unlike a linked client sort, a reply reaches the order panel only if the selected contract
    // really changed and this board is active.
    if (attr.contract.Get() != remembered && active)
        if (ViewServices* services = GetViewServices())
            services->LinkContractToOrderPanel(STKPTR(uint8_t(255), uint8_t(255), uint16_t(0xFFFF)), 1);
    DrawGrid1->Invalidate();
    if (ViewServices* services = GetViewServices())
        if (HWND main = services->MainWindow()) PostMessageA(main, WM_UPDATE_SUBSCRIPTION, 0, 0);
}
