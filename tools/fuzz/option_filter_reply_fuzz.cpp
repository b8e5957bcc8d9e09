// Random bytes as a quote reply read by the option filter's run: the first byte picks the column asked (the four
// with a record layout and one without), the rest is the file. Nothing may crash or read past the file, and a reply
// whose size is not a whole number of records changes no quote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "options/option_filter.h"
#include "tools/fuzz/fuzz_tree.h"

namespace {

constexpr int kColumns[] = {6, 7, 10, 59, 8};
constexpr int kRecordSizes[] = {8, 12, 12, 8, 0};

// The quotes of both fuzz markets, byte for byte.
std::string Quotes() {
    std::string all;
    for (int m = 0; m < 2; ++m)
        if (const TMarketData* market = GetMarket(m); market && market->quotes)
            all.append(reinterpret_cast<const char*>(market->quotes),
                       sizeof(QuoteRecord) * size_t(market->instrumentCount));
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    if (size < 1) return 0;
    const size_t pick = data[0] % std::size(kColumns);
    const std::string path = fuzztree::Root() + "/VexaUser/filter.tmp";
    fuzztree::WriteBytes(path, data + 1, size - 1);
    const std::string before = Quotes();
    const bool applied = ApplyOptionFilterReply(path, kColumns[pick]);
    const size_t record = size_t(kRecordSizes[pick]);
    const bool whole = record != 0 && size > 1 && (size - 1) % record == 0;
    if (applied && !whole) abort();
    if (!applied && Quotes() != before) abort();
    return 0;
}
