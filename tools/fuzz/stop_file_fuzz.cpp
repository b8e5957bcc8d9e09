// Random bytes as a position's stop file or as a value of the old stop ini: the first byte picks which. A file may
// hold either magic and any tail; every node kept must be valid and finite, no more nodes than whole records, and
// a day node older than the trade date never kept. Nothing may crash or read past the bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "trading/stop_orders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const std::string value = rest.substr(0, 63).c_str();
        double stop, trail, profit, reference;
        if (ParseStopIniValue(value.c_str(), stop, trail, profit, reference))
            for (double v : {stop, trail, profit, reference})
                if (!std::isfinite(v)) abort();
        return 0;
    }
    constexpr int kTradeDate = 20240312;
    StopOrderPointer list;
    bool torn = false;
    if (!ParseStopFile(rest, kTradeDate, list, torn)) {
        if (list.Head()) abort();
        return 0;
    }
    size_t count = 0;
    for (const StopOrder* n = list.Head(); n; n = n->next, ++count) {
        if (!n->Valid() || !std::isfinite(n->stop) || !std::isfinite(n->trail) || !std::isfinite(n->profit) ||
            !std::isfinite(n->reference))
            abort();
        if (n->expiry != 0 && n->expiry < kTradeDate) abort();
    }
    if (rest.size() < 8 || count > (rest.size() - 8) / 48) abort();
    return 0;
}
