// The futures exchanges' blocks of the synthetic market.
#include "tools/marketgen/exchange_blocks.h"

namespace marketgen {

namespace {

// The exchanges' block names are short forms of their own (the Dalian and Zhengzhou blocks say 期交所), which the
// terminal's default settings look up by name.
struct ExchangeBlockName {
    uint16_t marketId;
    const char* name;
};
constexpr ExchangeBlockName kExchangeBlocks[] = {{2100, "上海期货交易所"},
                                                 {2200, "大连商品期交所"},
                                                 {2000, "郑州商品期交所"},
                                                 {2300, "中国金融期交所"},
                                                 {2400, "上海能源中心"}};
constexpr uint8_t kFuturesBlockType = 1;

}  // namespace

std::vector<BlockTypeDef> ExchangeBlocks(const SyntheticMarket& market) {
    BlockTypeDef futures{kFuturesBlockType, "期货", {}};
    for (const ExchangeBlockName& exchange : kExchangeBlocks) {
        const MarketDef* m = market.FindMarket(exchange.marketId);
        if (!m) continue;
        BlockDef block{exchange.marketId, exchange.name, {}};
        for (const InstrumentDef& instrument : m->instruments) {
            const uint8_t kind = m->varieties[instrument.variety].kind;
            if (kind == kVarietyFutures || kind == kVarietyTreasuryFutures)
                block.members.push_back({m->id, instrument.code});
        }
        if (!block.members.empty()) futures.blocks.push_back(std::move(block));
    }
    return {futures};
}

}  // namespace marketgen
