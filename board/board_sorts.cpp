// The quote board's sorts. Each keeps the order that exchanging out-of-order neighbours gives (equal rows keep
// their order), reached by a stable merge over preallocated scratch so a 7168-row block sorts in n log n.
#include "board/board_sorts.h"

#include <cmath>
#include <cstring>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data.h"
#include "analytics/options_data_center.h"
#include "board/board_rows.h"
#include "core/exchange_sort.h"
#include "core/packed_date_time.h"
#include "marketdata/bond_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"

namespace {

// The rows of the largest block; the board's sorts run on the main thread only.
uint16_t order[kMaxBlockMembers];
// Scratch that the sorts share: StableOrder leaves its result in order, and ApplyOrder must use it
// before another sort starts.
uint16_t merged[kMaxBlockMembers];
BLKSTKPTR rowScratch[kMaxBlockMembers];
double valueScratch[kMaxBlockMembers];

// Sorts the permutation order[0..n) stably: after(a, b) says element a must come after element b.
template <typename After>
void StableOrder(int n, After after) {
    // Indices are merged instead of whole records. With keys 3, 1, 2 and smaller first, the pass
    // of width 1 gives 1, 0, 2 and the pass of width 2 gives 1, 2, 0.
    for (int i = 0; i < n; ++i) order[i] = uint16_t(i);
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            const int mid = lo + width < n ? lo + width : n;
            const int hi = lo + 2 * width < n ? lo + 2 * width : n;
            // The right run's element goes first only when the left one must come after it, so a
            // tie takes the left one and equal rows keep their order. A tail without a right run
            // has mid equal to hi and is copied through.
            int a = lo, b = mid, out = lo;
            while (a < mid && b < hi) merged[out++] = after(order[a], order[b]) ? order[b++] : order[a++];
            while (a < mid) merged[out++] = order[a++];
            while (b < hi) merged[out++] = order[b++];
        }
        memcpy(order, merged, sizeof order[0] * size_t(n));
    }
}

// order[i] is the old index of the row that ends up at i. Rows are gathered from a copy because
// writing in place would overwrite ones still to be read; values, when given, move by the same
// order and stay paired.
void ApplyOrder(BLKSTKPTR* rows, double* values, int n) {
    memcpy(rowScratch, rows, sizeof rows[0] * size_t(n));
    for (int i = 0; i < n; ++i) rows[i] = rowScratch[order[i]];
    if (!values) return;
    memcpy(valueScratch, values, sizeof values[0] * size_t(n));
    for (int i = 0; i < n; ++i) values[i] = valueScratch[order[i]];
}

// Keeps n within the scratch arrays; rows past kMaxBlockMembers are not sorted and stay where they
// are.
int Bounded(int n) {
    return n < 0 ? 0 : n > kMaxBlockMembers ? kMaxBlockMembers : n;
}

// Market outweighs variety: a variety up to 255 adds at most 65025, less than the 65536 of one
// market step. With ASCII codes the 128 lets a negative CodeDifference be added without passing
// below zero.
uint32_t CodeKey(const NAMEITEM* item) {
    return uint32_t(item->market) * 65536u + uint32_t(item->variety) * 255u + 128u;
}

// The difference of the first differing bytes of b's code and a's (0 when equal).
int CodeDifference(const NAMEITEM* b, const NAMEITEM* a) {
    for (size_t i = 0; i < sizeof a->code; ++i) {
        const int d = int(static_cast<unsigned char>(b->code[i])) - int(static_cast<unsigned char>(a->code[i]));
        if (d != 0) return d;
        if (a->code[i] == '\0') break;
    }
    return 0;
}

OptionsDataCenter* OptionCenter() {
    return static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
}

float DateValue(PackedDateTime date, float missing) {
    if (!IsValidDay(date)) return missing;
    return float(date.year * 10000 + date.month * 100 + date.day);
}

// A value that is no number sorts as a missing one.
double Finite(double v, bool descending) {
    // NaN compares false with any number, so it would tie with its neighbours and upset the merge.
    return std::isfinite(v) ? v : MissingValue(descending);
}

}  // namespace

float FieldSortValue(const STKPTR& contract, int column, bool descending) {
    const float missing = float(MissingValue(descending));
    TMarketData* market = contract.market < MarketCount ? GetMarket(contract.market) : nullptr;
    if (!market || contract.index >= market->instrumentCount) return missing;
    if ((column >= 46 && column <= 53) || column == 57) {
        if (!market->finance) return missing;
        float fields[9];
        memcpy(fields, &market->finance[contract.index], sizeof fields);
        // Columns 46 to 53 take floats 0 to 7 of the finance record and column 57 takes float 8;
        // column 50, for one, reads fields[4].
        const float v = fields[column == 57 ? 8 : column - 46];
        return std::isfinite(v) ? v : missing;
    }
    if (column == 63) {
        if (!market->bondInfo || market->bondInfo[contract.index].code[0] == '\0') return missing;
        const double v = market->bondInfo[contract.index].accruedInterest;
        return std::isfinite(v) ? float(v) : missing;
    }
    if (column == 74) {
        double v = 0;
        OptionsCalculator* calc = GetOptionsCalculator();
        // A value of zero counts as missing, so such options sink to the end in either direction.
        return calc && calc->GetIntrinsicValue(contract, v) && v > 0 && std::isfinite(v) ? float(v) : missing;
    }
    if (column >= 76 && column <= 81) {
        OptionsDataCenter* center = OptionCenter();
        const OptionsData* data = center ? center->FindOptionsData(contract) : nullptr;
        if (!data) return missing;
        switch (column) {
            case 76:
                return DateValue(data->expiryDate, missing);
            case 77:
                return DateValue(data->exerciseStart, missing);
            case 78:
                return DateValue(data->exerciseEnd, missing);
            case 79:
                return float(data->exerciseStyle);
            case 80:
                return data->exerciseRatio > 0 ? float(data->exerciseRatio) : missing;
            default:
                return data->strike > 0 ? float(data->strike) : missing;
        }
    }
    return missing;
}

void SortRowsByOrder(BLKSTKPTR* rows, int n, bool descending) {
    n = Bounded(n);
    StableOrder(n, [rows, descending](int a, int b) {
        // Read unsigned, so a position above 32767 does not turn negative. The comparison runs
        // opposite to the value sorts: descending puts the smallest position first.
        const uint16_t pa = uint16_t(rows[a].position), pb = uint16_t(rows[b].position);
        return descending ? pa > pb : pa < pb;
    });
    ApplyOrder(rows, nullptr, n);
}

void SortRowsByCode(BLKSTKPTR* rows, int n, bool descending) {
    n = Bounded(n);
    static const NAMEITEM* items[kMaxBlockMembers];
    for (int i = 0; i < n; ++i) {
        items[i] = GetNameItem(RowContract(rows[i]));
        if (!items[i]) return;
    }
    StableOrder(n, [descending](int a, int b) {
        const uint32_t ka = CodeKey(items[a]);
        // Only b's key carries the code difference, which decides when market and variety are
        // equal: with code 600000 in a and 000001 in b it is -6, so ka exceeds kb and descending
        // puts b first.
        const uint32_t kb = CodeKey(items[b]) + uint32_t(CodeDifference(items[b], items[a]));
        return descending ? ka > kb : ka < kb;
    });
    ApplyOrder(rows, nullptr, n);
}

void SortRowsByField(BLKSTKPTR* rows, int n, bool descending, int column) {
    n = Bounded(n);
    static float keys[kMaxBlockMembers];
    // Each key is worked out once before the merge, so comparisons stay cheap and their answers
    // cannot change while it runs.
    for (int i = 0; i < n; ++i) keys[i] = FieldSortValue(RowContract(rows[i]), column, descending);
    StableOrder(n, [descending](int a, int b) { return descending ? keys[a] < keys[b] : keys[a] > keys[b]; });
    ApplyOrder(rows, nullptr, n);
}

void ShakerSortByValue(BLKSTKPTR* rows, double* values, int n, bool descending) {
    n = Bounded(n);
    // Writes into the caller's array: values that are no number come back as the missing value.
    for (int i = 0; i < n; ++i) values[i] = Finite(values[i], descending);
    StableOrder(
        n, [values, descending](int a, int b) { return descending ? values[a] < values[b] : values[a] > values[b]; });
    ApplyOrder(rows, values, n);
}

void ShellSortByValue(BLKSTKPTR* rows, double* values, int n, bool descending) {
    n = Bounded(n);
    for (int i = 0; i < n; ++i) values[i] = Finite(values[i], descending);
    // The closing merge completes the order whatever these passes leave, and ties keep the order
    // they have after them.
    HalvingGapPasses(rows, values, n, descending);
    ShakerSortByValue(rows, values, n, descending);
}

void PartialSortTop(STKPTR* contracts, double* values, int n, int top, bool descending) {
    if (!contracts || !values || n <= 0) return;
    if (top > n) top = n;
    // Pass i carries the best remaining pair up to place i, so the cost is about top * n
    // comparisons. For 5, 9, 7, 9 with descending and top 2, the first pass gives 9, 5, 9, 7 and
    // the second 9, 9, 5, 7; pairs past top are not put in full order.
    for (int i = 0; i < top; ++i) {
        for (int j = n - 1; j > i; --j) {
            const bool out = descending ? values[j] > values[j - 1] : values[j] < values[j - 1];
            if (!out) continue;
            std::swap(values[j], values[j - 1]);
            STKPTR held = contracts[j];
            contracts[j] = contracts[j - 1];
            contracts[j - 1] = held;
        }
    }
}
