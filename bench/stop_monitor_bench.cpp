// The stop monitor at a busy account's size: 500 armed stop nodes over 100 contracts, one quote after another that
// fires nothing (under 50 µs a quote, the settings read from the profile cache), and one quote that moves a trailing
// stop, which saves the position's stop file and logs every list (under 1 ms).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/application_main.h"
#include "bench/trade_account.h"
#include "trading/stop_orders.h"

namespace {

constexpr int kContracts = 100;

// Each contract held long with five stop nodes far below the price.
struct Account : bench::TradeAccount {
    bool ok = false;

    Account() : bench::TradeAccount(kContracts, 0x04 | 0x08) {
        if (!made) return;
        for (int k = 0; k < kContracts; ++k) {
            const CContractInfo& c = area->Stores().contracts.GetItems()[k];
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
                AddStopOrder(area->Stores().positions, area->Stores().positions.GetItems()[k], 2, 2000 - n, 0, 5000 + n,
                             0, 0);
        ok = true;
    }
    ~Account() {
        if (area) ReleasePositionStopOrders(area->Stores().positions);
    }
};

void BM_QuoteFiringNothingOver500Stops(benchmark::State& state) {
    Account account;
    if (!account.ok) {
        state.SkipWithError("no market");
        return;
    }
    bench::AlternatingQuotes(state, *account.area, kContracts);
}
BENCHMARK(BM_QuoteFiringNothingOver500Stops)->Unit(benchmark::kMicrosecond);

void BM_OneTrailingMoveWithItsSave(benchmark::State& state) {
    Account account;
    if (!account.ok) {
        state.SkipWithError("no market");
        return;
    }
    TMarketData* m = GetMarket(0);
    const int32_t scale = bench::QuoteScale();
    InvestorPosition_Lite& line = account.area->Stores().positions.GetItems()[0];
    AddStopOrder(account.area->Stores().positions, line, 2, 2500, 1, 0, 3000, 0);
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
