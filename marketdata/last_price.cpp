// The last price of an instrument as the calculators read it: the last trade, else the base price.
#include "core/common_calculator.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

int32_t CommonCalculator::GetLastPrice(const STKPTR& p) const {
    if (p.market >= MarketCount) return 0;
    const TMarketData* m = GetMarket(p.market);
    if (!m || !m->quotes || p.index >= m->instrumentCount) return 0;
    int32_t last = m->quotes[p.index].last;
    return last != 0 ? last : GetBasePriceOf(p);
}

int32_t CommonCalculator::GetLastPrice(const NAMEITEM* item) const {
    return GetLastPrice(STKPTR(item));
}
