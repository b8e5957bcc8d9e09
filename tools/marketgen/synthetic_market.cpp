// The exchanges and products of the synthetic market, and the instruments drawn from them.
#include "tools/marketgen/synthetic_market.h"

#include <cstdio>

namespace marketgen {

namespace {

struct ExchangeSetup {
    uint16_t id;
    const char* name;
    const char* folder;
    const char* extension;
    MarketKind kind;
    std::vector<VarietyDef> varieties;
};

// Stock varieties list their instruments by count; futures varieties run one contract per month.
std::vector<ExchangeSetup> Exchanges() {
    return {
        {1000, "上海证券交易所", "sh", "sh", MarketKind::DomesticStock, {{"A", "上证A股", 1, 100, 2, 100, 1200, 10}}},
        {1001, "深圳证券交易所", "sz", "sz", MarketKind::DomesticStock, {{"A", "深证A股", 1, 100, 2, 100, 1500, 10}}},
        {2100,
         "上海期货交易所",
         "shfe",
         "sf",
         MarketKind::DomesticFutures,
         {{"cu", "沪铜", 10, 1, 0, 5, 72000, 8},
          {"al", "沪铝", 5, 1, 0, 5, 19500, 7},
          {"au", "沪金", 2, 100, 2, 1000, 56000, 8},
          {"rb", "螺纹钢", 1, 1, 0, 10, 3600, 7}}},
        {2200,
         "大连商品交易所",
         "dce",
         "dc",
         MarketKind::DomesticFutures,
         {{"m", "豆粕", 1, 1, 0, 10, 3100, 7}, {"i", "铁矿石", 5, 10, 1, 100, 8000, 11}}},
        {2000,
         "郑州商品交易所",
         "czce",
         "zc",
         MarketKind::DomesticFutures,
         {{"SR", "白糖", 1, 1, 0, 10, 6200, 7}, {"CF", "棉花", 5, 1, 0, 5, 15000, 7}}},
        {2300,
         "中国金融期货交易所",
         "cffex",
         "cf",
         MarketKind::DomesticFutures,
         {{"IF", "沪深300", 2, 10, 1, 300, 38000, 10}, {"T", "十年国债", 5, 1000, 3, 10000, 101000, 2}}},
    };
}

constexpr int kStocksPerBoard = 12;
constexpr int kContractMonths = 6;

std::string StockCode(uint16_t marketId, int n) {
    char code[8];
    snprintf(code, sizeof code, marketId == 1000 ? "6%05d" : "00%04d", n + 1);
    return code;
}

}  // namespace

SyntheticMarket::SyntheticMarket(uint64_t seed, int tradingDate) : seed_(seed), tradingDate_(tradingDate) {
    SeededRandom root(seed);
    int year = tradingDate / 10000 % 100;
    int month = tradingDate / 100 % 100;
    for (auto& setup : Exchanges()) {
        MarketDef market{setup.id, setup.name, setup.folder, setup.extension, setup.kind, setup.varieties, {}};
        SeededRandom random = root.Fork(setup.id);
        for (size_t v = 0; v < market.varieties.size(); ++v) {
            const VarietyDef& variety = market.varieties[v];
            int count = setup.kind == MarketKind::DomesticStock ? kStocksPerBoard : kContractMonths;
            for (int n = 0; n < count; ++n) {
                InstrumentDef instrument;
                instrument.variety = static_cast<uint8_t>(v);
                if (setup.kind == MarketKind::DomesticStock) {
                    instrument.code = StockCode(setup.id, n);
                    char name[32];
                    snprintf(name, sizeof name, "%s样本%02d", setup.id == 1000 ? "沪" : "深", n + 1);
                    instrument.name = name;
                } else {
                    int m = month - 1 + n;
                    int yy = (year + m / 12) % 100;
                    char code[16];
                    char name[48];
                    snprintf(code, sizeof code, "%s%02d%02d", variety.code.c_str(), yy, m % 12 + 1);
                    snprintf(name, sizeof name, "%s%02d%02d", variety.name.c_str(), yy, m % 12 + 1);
                    instrument.code = code;
                    instrument.name = name;
                }
                // Base prices spread 10% around the product's reference, on its price step.
                int32_t spread = variety.referencePrice / 10;
                int32_t base = variety.referencePrice + random.Between(-spread, spread);
                base -= base % variety.tick;
                instrument.basePrice = base > variety.tick ? base : variety.tick;
                instrument.walkSeed = random.Next();
                market.instruments.push_back(instrument);
            }
        }
        markets_.push_back(std::move(market));
    }
}

const MarketDef* SyntheticMarket::FindMarket(uint16_t id) const {
    for (auto& m : markets_)
        if (m.id == id) return &m;
    return nullptr;
}

const InstrumentDef* SyntheticMarket::FindInstrument(uint16_t marketId, const std::string& code) const {
    const MarketDef* market = FindMarket(marketId);
    if (!market) return nullptr;
    for (auto& i : market->instruments)
        if (i.code == code) return &i;
    return nullptr;
}

PriceWalk SyntheticMarket::WalkOf(const MarketDef& market, const InstrumentDef& instrument) const {
    const VarietyDef& variety = market.varieties[instrument.variety];
    return PriceWalk(instrument.walkSeed, instrument.basePrice, variety.tick, variety.limitPercent);
}

}  // namespace marketgen
