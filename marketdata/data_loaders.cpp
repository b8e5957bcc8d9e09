// The data agents' loaders over the market objects' file readers.
#include "marketdata/data_loaders.h"

#include "core/guarded_heap.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

// Makes sure *buffer holds count records, reallocating from the guarded heap; false (count 0) when it cannot.
template <typename T>
bool FitBuffer(T** buffer, int& count) {
    // For 1000 ticks of 21 bytes this is 21000. A buffer that is already large enough is kept, so
    // callers can reuse one across loads; a smaller one is freed before the new allocation, and
    // its contents are lost.
    size_t needed = static_cast<size_t>(count) * sizeof(T);
    if (*buffer && GuardedSize(*buffer) < needed) {
        GuardedFree(*buffer);
        *buffer = nullptr;
    }
    if (!*buffer) *buffer = static_cast<T*>(GuardedAlloc(needed));
    if (*buffer) return true;
    count = 0;
    return false;
}

enum class TickFile { Ticks, Detail };

bool LoadTickFile(TickFile kind, TickRecord** buffer, const STKPTR& p, int& count, int tag) {
    // A reference that does not resolve returns before count is set or anything is requested. The
    // market pointer below is used unchecked on the strength of this test.
    if (!buffer || !GetNameItem(p)) return false;
    TMarketData* m = GetMarket(p.market);
    auto ask = [&] {
        InfoClientRequests* client = GetInfoClient();
        // Tag 0 means local data only: no request goes out.
        if (!tag || !client) return;
        if (kind == TickFile::Ticks)
            client->RequestTicks(p.market, p.index, tag);
        else
            client->RequestTickDetail(p.market, p.index, 50, tag);
    };
    count = kind == TickFile::Ticks ? m->CountTicks(p.index) : m->CountTickDetail(p.index);
    // An empty store is a success with count 0, and the buffer is left untouched, possibly still
    // null.
    if (count == 0) {
        ask();
        return true;
    }
    if (!FitBuffer(buffer, count)) return false;
    bool read =
        kind == TickFile::Ticks ? m->ReadTicks(*buffer, p.index, count) : m->ReadTickDetail(*buffer, p.index, count);
    // The request goes out even if the read failed, but not when the buffer could not be
    // allocated.
    ask();
    return read;
}

}  // namespace

bool LoadTicks(TickRecord** buffer, const STKPTR& p, int& count, int tag) {
    return LoadTickFile(TickFile::Ticks, buffer, p, count, tag);
}

bool LoadTickDetail(TickRecord** buffer, const STKPTR& p, int& count, int tag) {
    return LoadTickFile(TickFile::Detail, buffer, p, count, tag);
}

// Follows the same steps as LoadTickFile. The header is handed only to ReadTrend, so with count 0
// the function returns true and leaves the header unfilled; callers must check count before using
// it.
bool LoadTrend(TrendPoint** buffer, const STKPTR& p, int& count, TrendFileHeader* header, int tag) {
    if (!buffer || !GetNameItem(p)) return false;
    TMarketData* m = GetMarket(p.market);
    auto ask = [&] {
        InfoClientRequests* client = GetInfoClient();
        if (tag && client) client->RequestTrend(p.market, p.index, tag);
    };
    count = m->CountTrendPoints(p.index);
    if (count == 0) {
        ask();
        return true;
    }
    if (!FitBuffer(buffer, count)) return false;
    bool read = m->ReadTrend(*buffer, p.index, count, header);
    ask();
    return read;
}

int CountTicksOf(uint32_t packed) {
    STKPTR p(packed);
    // An unresolved reference gives 0, the same as an instrument without ticks.
    if (!GetNameItem(p)) return 0;
    return GetMarket(p.market)->CountTicks(p.index);
}

bool ReadTrendHeader(int market, const char* code, const DateTimeParts& date, TrendFileHeader* header) {
    // The instrument is named by code here, not by index, so no name-table check applies; the
    // market number is range-checked before GetMarket sees it.
    if (!header || !code || !*code || market < 0 || market >= MarketCount) return false;
    TMarketData* m = GetMarket(market);
    return m && m->ReadTrendHeader(code, date, header);
}
