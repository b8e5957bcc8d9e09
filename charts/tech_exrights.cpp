// Ex-rights adjustment of the candlestick chart.
#include "charts/tech_exrights.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/guarded_heap.h"
#include "core/packed_date_time.h"
#include "core/price_text.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/normal_clnt.h"
#include "win32/win32.h"

namespace {

// Adjusted prices are truncated into the bars' 32-bit prices; a result beyond them stays at the nearest end.
int32_t Saturate(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(value));
}

struct Terms {
    double shares;  // 10 + S + R + Z
    double rightsCost;
    double dividend;
};

// One event's forward price of a price held as a double, as Saturate truncates it. The shares are at least 10 and
// every term is finite, so the quotient is never NaN and clamping to the 32-bit ends before the conversion gives
// Saturate's result without its branches and without a call for the truncation.
inline double ForwardStep(double price, const Terms& t) {
    double v = (10.0 * price - t.dividend + t.rightsCost) / t.shares;
    v = v < -2147483648.0 ? -2147483648.0 : v;
    v = v > 2147483647.0 ? 2147483647.0 : v;
    return static_cast<double>(static_cast<int32_t>(v));
}

// ForwardStep over an even number of prices, two at a time where the processor has the packed operations: the same
// operations in the same order on each price, so the results are the same bits.
void ForwardSteps(double* prices, uint32_t n, const Terms& t) {
#if defined(__SSE2__)
    const __m128d ten = _mm_set1_pd(10.0), dividend = _mm_set1_pd(t.dividend), cost = _mm_set1_pd(t.rightsCost);
    const __m128d shares = _mm_set1_pd(t.shares), low = _mm_set1_pd(-2147483648.0), high = _mm_set1_pd(2147483647.0);
    for (uint32_t k = 0; k + 1 < n; k += 2) {
        __m128d v = _mm_loadu_pd(prices + k);
        v = _mm_div_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(ten, v), dividend), cost), shares);
        v = _mm_min_pd(_mm_max_pd(v, low), high);
        _mm_storeu_pd(prices + k, _mm_cvtepi32_pd(_mm_cvttpd_epi32(v)));
    }
    if (n % 2) prices[n - 1] = ForwardStep(prices[n - 1], t);
#else
    for (uint32_t k = 0; k < n; ++k) prices[k] = ForwardStep(prices[k], t);
#endif
}

Terms TermsOf(const WeightRecord& r) {
    const double s = r.bonus * 0.0001, rr = r.rights * 0.0001, z = r.capitalisation * 0.0001;
    return Terms{10 + s + rr + z, rr * static_cast<double>(r.rightsPrice), static_cast<double>(r.dividend)};
}

void ForwardBar(BarRecord& bar, const Terms& t) {
    bar.open = Saturate((10.0 * bar.open - t.dividend + t.rightsCost) / t.shares);
    bar.high = Saturate((10.0 * bar.high - t.dividend + t.rightsCost) / t.shares);
    bar.low = Saturate((10.0 * bar.low - t.dividend + t.rightsCost) / t.shares);
    bar.close = Saturate((10.0 * bar.close - t.dividend + t.rightsCost) / t.shares);
}

void BackwardBar(BarRecord& bar, const Terms& t) {
    bar.open = Saturate((t.shares * bar.open - t.rightsCost + t.dividend) * 0.1);
    bar.high = Saturate((t.shares * bar.high - t.rightsCost + t.dividend) * 0.1);
    bar.low = Saturate((t.shares * bar.low - t.rightsCost + t.dividend) * 0.1);
    bar.close = Saturate((t.shares * bar.close - t.rightsCost + t.dividend) * 0.1);
}

int CompareDates(uint32_t a, uint32_t b) {
    return ComparePackedDate(PackedDateTime::FromValue(a), PackedDateTime::FromValue(b));
}

// First record dated at or after from (the first of equal dates).
uint32_t FirstFrom(const WeightRecord* records, uint32_t count, uint32_t from) {
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (records[mid].date < from)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// One past the last record dated at or before to.
uint32_t EndTo(const WeightRecord* records, uint32_t count, uint32_t to) {
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (records[mid].date <= to)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first record dated after the bar's date: the records a forward adjustment applies to the bar start there.
uint32_t FirstLaterRecord(const WeightRecord* records, uint32_t count, uint32_t barTime) {
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (CompareDates(barTime, records[mid].date) >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool OutsideRecords(const WeightRecord* records, uint32_t count, uint32_t from, uint32_t to) {
    return !records || count == 0 || to < records[0].date || records[count - 1].date < from;
}

std::string PriceLine(const char* head, uint32_t units, const NAMEITEM* entry) {
    // A name entry without a price scale would divide by 0; such a price is shown as it is stored.
    const double scale = entry && entry->divisor ? entry->divisor : 1;
    char number[64];
    FormatPriceText(number, sizeof number, units / scale, entry ? entry->decimals : 0);
    return std::string(head) + number + "元\r\n";
}

}  // namespace

WeightTable::~WeightTable() {
    Free();
}

void WeightTable::Free() {
    if (records) GuardedFree(records);
    records = nullptr;
    count = 0;
}

bool WeightTable::Take(const uint8_t* data, size_t size) {
    count = 0;
    const size_t n = data ? size / sizeof(WeightRecord) : 0;
    if (n == 0) return true;
    if (!records || GuardedSize(records) < n * sizeof(WeightRecord)) {
        Free();
        records = static_cast<WeightRecord*>(GuardedAlloc((n + 31) * sizeof(WeightRecord)));
        if (!records) return false;
    }
    for (size_t i = 0; i < n; ++i) {
        memcpy(&records[i], data + i * sizeof(WeightRecord), sizeof(WeightRecord));
        if (i > 0 && records[i].date < records[i - 1].date) break;
        count = static_cast<uint32_t>(i + 1);
    }
    return true;
}

bool LoadWeightFile(const STKPTR& contract, WeightTable& table, int requester) {
    table.Clear();
    TMarketData* market = contract.variety == 255 ? nullptr : GetMarket(contract.market);
    if (!market || market->info.kind != kMarketStocks || contract.variety >= kMaxVarieties ||
        market->info.varieties[contract.variety].kind != kStockVarietyKind)
        return false;
    if (auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient()))
        client->RequestWeights(contract.market, contract.index, requester);
    if (!GetNameItem(contract)) return false;
    const std::string path = market->InstrumentFile("weight", contract.index, "wgt");
    if (path.empty()) return true;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    const DWORD size = GetFileSize(file, nullptr);
    const size_t whole = size == INVALID_FILE_SIZE ? 0 : size / sizeof(WeightRecord) * sizeof(WeightRecord);
    std::string bytes(whole, '\0');
    DWORD read = 0;
    if (whole > 0 && ReadFile(file, bytes.data(), static_cast<DWORD>(whole), &read, nullptr))
        table.Take(reinterpret_cast<const uint8_t*>(bytes.data()), read);
    CloseHandle(file);
    return true;
}

int32_t ExRightsForwardPrice(int32_t price, const WeightRecord& record) {
    const Terms t = TermsOf(record);
    return Saturate((10.0 * price - t.dividend + t.rightsCost) / t.shares);
}

int32_t ExRightsBackwardPrice(int32_t price, const WeightRecord& record) {
    const Terms t = TermsOf(record);
    return Saturate((t.shares * price - t.rightsCost + t.dividend) * 0.1);
}

void AdjustBarForward(BarRecord& bar, const WeightRecord* records, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (CompareDates(bar.time, records[i].date) < 0) ForwardBar(bar, TermsOf(records[i]));
}

void AdjustBarBackward(BarRecord& bar, const WeightRecord* records, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
        if (CompareDates(records[i].date, bar.time) > 0) break;
        BackwardBar(bar, TermsOf(records[i]));
    }
}

void ApplyForwardAdjustment(BarRecord* bars, uint32_t barCount, const WeightRecord* records, uint32_t count) {
    if (!bars || !records || barCount == 0 || count == 0) return;
    std::vector<Terms> terms(count);
    for (uint32_t i = 0; i < count; ++i) terms[i] = TermsOf(records[i]);
    // Bars that share the tail of later events take the same events in turn, so they go event by event over a batch
    // of prices: the divisions of one event are independent of each other and pipeline, where one bar's chain of
    // events would wait for each division in turn. Each step truncates exactly as the price formula does.
    constexpr uint32_t kBatch = 256;
    double prices[kBatch * 4];
    uint32_t b = 0;
    while (b < barCount) {
        const uint32_t first = FirstLaterRecord(records, count, bars[b].time);
        uint32_t end = b + 1;
        while (end < barCount && end - b < kBatch && FirstLaterRecord(records, count, bars[end].time) == first) ++end;
        if (first < count) {
            const uint32_t n = end - b;
            for (uint32_t k = 0; k < n; ++k) {
                prices[4 * k] = bars[b + k].open;
                prices[4 * k + 1] = bars[b + k].high;
                prices[4 * k + 2] = bars[b + k].low;
                prices[4 * k + 3] = bars[b + k].close;
            }
            for (uint32_t i = first; i < count; ++i) ForwardSteps(prices, 4 * n, terms[i]);
            for (uint32_t k = 0; k < n; ++k) {
                bars[b + k].open = static_cast<int32_t>(prices[4 * k]);
                bars[b + k].high = static_cast<int32_t>(prices[4 * k + 1]);
                bars[b + k].low = static_cast<int32_t>(prices[4 * k + 2]);
                bars[b + k].close = static_cast<int32_t>(prices[4 * k + 3]);
            }
        }
        b = end;
    }
}

void ApplyBackwardAdjustment(BarRecord* bars, uint32_t barCount, const WeightRecord* records, uint32_t count) {
    if (!bars || !records || barCount == 0 || count == 0) return;
    uint32_t i = 0;
    for (uint32_t b = 0; b < barCount; ++b) {
        while (i < count && CompareDates(records[i].date, bars[b].time) <= 0) ++i;
        AdjustBarBackward(bars[b], records, i);
    }
}

bool HasExRightsInRange(const WeightRecord* records, uint32_t count, uint32_t from, uint32_t to) {
    if (OutsideRecords(records, count, from, to)) return false;
    const uint32_t at = FirstFrom(records, count, from);
    if (at >= count) return false;
    return records[at].date == from || records[at].date <= to;
}

bool FormatExRightsText(const WeightRecord* records, uint32_t count, const NAMEITEM* entry, char* buffer, size_t size,
                        uint32_t from, uint32_t to) {
    if (!buffer || size == 0) return false;
    buffer[0] = 0;
    if (OutsideRecords(records, count, from, to)) return false;
    const uint32_t first = FirstFrom(records, count, from);
    const uint32_t end = EndTo(records, count, to);
    std::string text;
    bool full = false;
    // A line that would reach the buffer's end ends the whole text there.
    auto add = [&](const std::string& line) {
        if (full || text.size() + line.size() >= size) {
            full = true;
            return;
        }
        text += line;
    };
    char line[128];
    for (uint32_t i = first; i < end && i < first + 3 && !full; ++i) {
        const WeightRecord& r = records[i];
        if (i > first && text.size() + 2 < size) text += "\r\n";
        const PackedDateTime d = PackedDateTime::FromValue(r.date);
        snprintf(line, sizeof line, "除权日 %04d-%02d-%02d\r\n", int(d.year), int(d.month), int(d.day));
        add(line);
        if (r.bonus) {
            snprintf(line, sizeof line, "每10股送%.3f股\r\n", r.bonus * 0.0001);
            add(line);
        }
        if (r.rights) {
            snprintf(line, sizeof line, "每10股配%.3f股\r\n", r.rights * 0.0001);
            add(line);
        }
        if (r.rightsPrice) add(PriceLine("配股价", r.rightsPrice, entry));
        if (r.dividend) add(PriceLine("每10股送红利", r.dividend, entry));
        if (r.capitalisation) {
            snprintf(line, sizeof line, "每10股转增%.3f股\r\n", r.capitalisation * 0.0001);
            add(line);
        }
        const bool sharesOnly = !r.bonus && !r.rights && !r.rightsPrice && !r.dividend && !r.capitalisation;
        if (sharesOnly && r.floatShares) {
            snprintf(line, sizeof line, "上市后流通股本%u万股\r\n", r.floatShares);
            add(line);
        }
        if (sharesOnly && r.totalShares) {
            snprintf(line, sizeof line, "上市后总股本%u万股\r\n", r.totalShares);
            add(line);
        }
    }
    if (text.size() > 1 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    memcpy(buffer, text.c_str(), text.size() + 1);
    return !text.empty();
}
