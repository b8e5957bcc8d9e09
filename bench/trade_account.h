#pragma once
// What the automatic-order benchmarks share: account 8001 over an index futures market whose every contract is
// tradable (tick 0.2, multiple 300), its trading area armed, and a quote stream that alternates the last price of
// each contract in turn by one unit around 3000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/market_fixtures.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/stop_monitor.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"

namespace bench {

struct TradeAccount {
    Tree tree;
    vxtest::TradeFrameStandIn frame;
    std::unique_ptr<TradeArea> area;
    bool made = false;

    // rights: the first byte of the feature rights (0x04 stops, 0x08 condition orders).
    TradeAccount(int contracts, uint8_t rights) : tree({IndexFutures(contracts)}) {
        if (!tree.Made() || !InitMarkets(1, nullptr)) return;
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
        std::filesystem::create_directories(tree.Root() / "VexaUser/8001/stoporder");
        TraderApi = {};
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        FeatureRightBytes[0] = rights;
        area = std::make_unique<TradeArea>(frame, ProgramStopDialog());
        area->Events().Session().AutoOrdersArmed = true;
        TMarketData* m = GetMarket(0);
        for (int k = 0; k < contracts; ++k) {
            strcpy(m->extraCodes[k], m->nameTable[k].code);
            CContractInfo c;
            memset(&c, 0, sizeof c);
            strcpy(c.code, m->nameTable[k].code);
            strcpy(c.exchangeId, "CFFEX");
            c.priceTick = 0.2;
            c.contractMultiple = 300;
            c.stkptr = STKPTR(&m->nameTable[k]).ToInt();
            area->Stores().contracts.Add(c);
        }
        made = true;
    }
    ~TradeAccount() {
        area.reset();
        TraderApi = {};
    }
};

// The integers of one price unit in the market's quotes.
inline int32_t QuoteScale() {
    const uint32_t divisor = GetMarket(0)->nameTable[0].divisor;
    return divisor ? int32_t(divisor) : 1000;
}

// One quote per iteration, contract after contract, the last price alternating between 3000 and 3001, each through
// the stop monitor's whole per-quote check.
inline void AlternatingQuotes(benchmark::State& state, TradeArea& area, int contracts) {
    TMarketData* m = GetMarket(0);
    const int32_t scale = QuoteScale();
    int k = 0;
    int32_t last = 3000 * scale;
    for (auto _ : state) {
        QuoteRecord& q = m->quotes[k];
        last = last == 3000 * scale ? 3001 * scale : 3000 * scale;
        q.last = last;
        q.bid[0].price = last - scale;
        q.ask[0].price = last;
        area.Monitor().CheckStopOrders(STKPTR(&m->nameTable[k]), q);
        k = (k + 1) % contracts;
    }
}

}  // namespace bench
