// Random bytes as a stock's ex-rights weight file: the records taken as the chart takes them, both adjustments of a
// fixed day series, the range test and the tip text over the whole span. Any bytes give some records or none,
// never a crash, a read past the data, a tip past its buffer or undefined arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "charts/tech_exrights.h"
#include "core/packed_date_time.h"
#include "marketdata/data_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WeightTable table;
    if (!table.Take(data, size)) return 0;
    if (table.count > size / sizeof(WeightRecord)) abort();

    static std::vector<BarRecord> series = [] {
        std::vector<BarRecord> bars(400);
        PackedDateTime t = PackedDateTime::Make(2015, 1, 1);
        for (size_t i = 0; i < bars.size(); ++i) {
            BarRecord b{};
            b.time = t.Value();
            b.open = 1000 + static_cast<int32_t>(i % 50);
            b.high = b.open + 30;
            b.low = b.open - 30;
            b.close = b.open + 5;
            bars[i] = b;
            for (int d = 0; d < 9; ++d) NextDay(t);
        }
        return bars;
    }();
    std::vector<BarRecord> bars = series;
    ApplyForwardAdjustment(bars.data(), static_cast<uint32_t>(bars.size()), table.records, table.count);
    bars = series;
    ApplyBackwardAdjustment(bars.data(), static_cast<uint32_t>(bars.size()), table.records, table.count);

    NAMEITEM entry{};
    entry.decimals = size ? data[0] : 0;  // any decimals: the price text bounds them
    entry.divisor = size > 1 ? data[1] : 0;
    char tip[1024];
    const uint32_t from = series.front().time, to = series.back().time;
    if (FormatExRightsText(table.records, table.count, &entry, tip, sizeof tip, from, to) && strlen(tip) >= sizeof tip)
        abort();
    char small[40];
    FormatExRightsText(table.records, table.count, &entry, small, sizeof small, 0, 0xFFFFFFFFu);
    if (strlen(small) >= sizeof small) abort();
    HasExRightsInRange(table.records, table.count, from, to);
    return 0;
}
