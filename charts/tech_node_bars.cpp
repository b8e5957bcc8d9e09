// What the candlestick chart reads of an overlay or arbitrage-leg node's contract.
#include "charts/tech_node_bars.h"

#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"

// count is zeroed before the first test, so each early return fits its null. A null node or a
// negative agent id ends there without a lookup.
const BarRecord* NodeBars(const COverlappedStock* node, uint32_t& count) {
    count = 0;
    CDataAgent* agent = node && node->agent1 >= 0 ? GetDataAgent(node->agent1) : nullptr;
    if (!agent) return nullptr;
    void* buffer = nullptr;
    int n = 0;
    agent->GetData(&buffer, &n);
    if (!buffer || n <= 0) return nullptr;
    count = static_cast<uint32_t>(n);
    return static_cast<const BarRecord*>(buffer);
}

// A null item also gives 1.0, so callers can divide by the result untested.
double ChartPriceScale(const NAMEITEM* item) {
    return item && item->divisor ? static_cast<double>(item->divisor) : 1.0;
}
