// Detail kinds from the market table's definitions.
#include "marketdata/detail_kind.h"

#include "core/detail_items.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"

// Maps an instrument to the number that selects its detail item list, which loading and saving
// share. The first matching test wins, and variety kinds 202, 102 and 204 come before the market's
// kind: variety 202 in a market of kind 6 gives 7, not 4.
int GetDetailKind(const STKPTR& instrument) {
    TMarketData* market = instrument.market < MarketCount ? GetMarket(instrument.market) : nullptr;
    if (!market) return 0;
    const MKTINFO& info = market->info;
    // A reference whose variety is out of range has no variety kind; only the market's kind decides.
    int varietyKind = instrument.variety < info.varietyCount && instrument.variety < kMaxVarieties
                          ? info.varieties[instrument.variety].kind
                          : -1;
    if (varietyKind == 202) return 7;
    if (varietyKind == 102) return 8;
    if (varietyKind == 204) return 6;
    if (info.kind == 6) return 4;
    // In a market of kind 0, variety 201 falls to the next test and gives 2, variety 100 ends at
    // 0, and an out-of-range variety (-1) gives 1.
    if (info.kind == 0 && varietyKind != 100 && varietyKind != 201) return 1;
    if (varietyKind == 201 || info.kind == 2) return 2;
    if (info.kind == 3) return 3;
    if (info.kind == 4) return 5;
    return 0;
}

void LoadDetailItemsOf(const STKPTR& instrument, uint8_t* items, bool defaultsOnly) {
    LoadDetailItems(GetDetailKind(instrument), items, defaultsOnly);
}

void SaveDetailItemsOf(const STKPTR& instrument, const uint8_t* items) {
    SaveDetailItems(GetDetailKind(instrument), items);
}
