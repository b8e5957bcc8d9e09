// The stop monitor at a busy account's size: 500 armed stop nodes over 100 contracts, one quote after another that
// fires nothing (under 50 µs a quote, the settings read from the profile cache), and one quote that moves a trailing
// stop, which saves the position's stop file and logs every list (under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/application_main.h"
#include "bench/market_fixtures.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/stop_monitor.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "trading/trader_api.h"

namespace {

class NoFrame : public TradeFrame {
  public:
    HWND AreaWindow() const override { return nullptr; }
};

constexpr int kContracts = 100;

// A market of 100 contracts, each held long with five stop nodes far below the price.
struct Account {
    bench::Tree tree{{bench::IndexFutures(kContracts)}};
    NoFrame frame;
    std::unique_ptr<TradeArea> area;
    bool ok = false;

    Account() {
        if (!tree.Made() || !InitMarkets(1, nullptr)) return;
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
        std::filesystem::create_directories(tree.Root() / "VexaUser/8001/stoporder");
        TraderApi = {};
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        FeatureRightBytes[0] = 0x04 | 0x08;
        area = std::make_unique<TradeArea>(frame);
        area->Events().Session().AutoOrdersArmed = true;
        TMarketData* m = GetMarket(0);
        for (int k = 0; k < kContracts; ++k) {
            strcpy(m->extraCodes[k], m->nameTable[k].code);
            CContractInfo c;
            memset(&c, 0, sizeof c);
            strcpy(c.code, m->nameTable[k].code);
            strcpy(c.exchangeId, "CFFEX");
            c.priceTick = 0.2;
            c.contractMultiple = 300;
            c.stkptr = STKPTR(&m->nameTable[k]).ToInt();
            area->Stores().contracts.Add(c);
            InvestorPosition_Lite p;
            memset(&p, 0, sizeof p);
            strcpy(p.code, c.code);
            p.direction = '2';
            p.hedgeFlag = '1';
            p.volume = 10;
            p.openAvgPrice = p.positionAvgPrice = 3000;
            p.stkptr = c.stkptr;
            area->Stores().positions.Add(p);
        }
        for (int k = 0; k < kContracts; ++k)
            for (int n = 0; n < 5; ++n)
                AddStopOrder(*area, area->Stores().positions.GetItems()[k], 2, 2000 - n, 0, 5000 + n, 0, 0);
        ok = true;
    }
    ~Account() {
        if (area) ReleasePositionStopOrders(*area);
        area.reset();
        TraderApi = {};
    }
};

// The integers of one price unit in the market's quotes.
int32_t Scale() {
    const uint32_t divisor = GetMarket(0)->nameTable[0].divisor;
    return divisor ? int32_t(divisor) : 1000;
}

void BM_QuoteFiringNothingOver500Stops(benchmark::State& state) {
    Account account;
    if (!account.ok) {
        state.SkipWithError("no market");
        return;
    }
    TMarketData* m = GetMarket(0);
    const int32_t scale = Scale();
    int k = 0;
    int32_t last = 3000 * scale;
    for (auto _ : state) {
        QuoteRecord& q = m->quotes[k];
        last = last == 3000 * scale ? 3001 * scale : 3000 * scale;
        q.last = last;
        q.bid[0].price = last - scale;
        q.ask[0].price = last;
        account.area->Monitor().CheckStopOrders(STKPTR(&m->nameTable[k]), q);
        k = (k + 1) % kContracts;
    }
}
BENCHMARK(BM_QuoteFiringNothingOver500Stops)->Unit(benchmark::kMicrosecond);

void BM_OneTrailingMoveWithItsSave(benchmark::State& state) {
    Account account;
    if (!account.ok) {
        state.SkipWithError("no market");
        return;
    }
    TMarketData* m = GetMarket(0);
    const int32_t scale = Scale();
    InvestorPosition_Lite& line = account.area->Stores().positions.GetItems()[0];
    AddStopOrder(*account.area, line, 2, 2500, 1, 0, 3000, 0);
    StopOrder* trailing = nullptr;
    for (StopOrder* n = line.stopList->Head(); n; n = n->next)
        if (n->trail > 0) trailing = n;
    QuoteRecord& q = m->quotes[0];
    int32_t last = 3000 * scale;
    for (auto _ : state) {
        // A whole step up each quote; far below the take-profits, the stops come back down now and then.
        last += scale;
        if (last > 4000 * scale) {
            state.PauseTiming();
            last = 3001 * scale;
            trailing->reference = 3000;
            trailing->stop = 2500;
            state.ResumeTiming();
        }
        q.last = last;
        q.bid[0].price = last - scale;
        q.ask[0].price = last;
        account.area->Monitor().CheckStopOrders(STKPTR(&m->nameTable[0]), q);
    }
    if (trailing->stop < 2500 + 1) state.SkipWithError("the stop never moved");
}
BENCHMARK(BM_OneTrailingMoveWithItsSave)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
