// Base prices of instruments and bars.
#include "marketdata/base_price.h"

#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

// The instrument's market, when the entry belongs to a loaded one.
const TMarketData* MarketOf(const NAMEITEM* item) {
    // Null stands for both a missing entry and a market position past the loaded ones, so the
    // functions below need a single check.
    if (!item || item->market >= MarketCount) return nullptr;
    return GetMarket(item->market);
}

}  // namespace

bool UsesSettlementPrice(const NAMEITEM* item) {
    const TMarketData* m = MarketOf(item);
    if (!m) return false;
    int kind = m->GetVariety(item)->kind;
    // Kinds 100 to 199 except 130, plus 204, are measured from settlement: 129 and 204 give true,
    // 130 and 200 give false.
    return (kind >= 100 && kind <= 199 && kind != 130) || kind == 204;
}

int32_t GetBasePrice(const NAMEITEM* item) {
    const TMarketData* m = MarketOf(item);
    if (!m || !m->quotes || item->ownIndex >= m->instrumentCount) return 0;
    const QuoteRecord& q = m->quotes[item->ownIndex];
    if (UsesSettlementPrice(item)) return q.prevSettlement != 0 ? q.prevSettlement : q.prevClose;
    return q.prevClose != 0 ? q.prevClose : q.prevSettlement;
}

int32_t GetBasePriceOf(const STKPTR& p) {
    return GetBasePrice(GetNameItem(p));
}

// An entry outside the loaded markets counts as not settlement-based, so its bar gives the close
// first; only a null entry gives 0.
int32_t GetBarBasePrice(const BarRecord& bar, const NAMEITEM* item) {
    if (!item) return 0;
    if (UsesSettlementPrice(item)) return bar.settlement != 0 ? bar.settlement : bar.close;
    return bar.close != 0 ? bar.close : bar.settlement;
}
