// The order panel's quote step without the form: 10,000 quotes over 256 instruments, one of them the panel's. A
// quote of another contract must leave at once (goal under 2 µs); the panel's own recomputes both captions (goal
// under 30 µs with the form's captions).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/market_fixtures.h"
#include "core/current_packed_time.h"
#include "core/packed_date_time.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "trading/order_entry.h"
#include "trading/trading_settings.h"

namespace {

constexpr int kInstruments = 256;
constexpr int kQuotes = 10000;

// The instruments' quotes in the market table, where the real-time client writes them and the panel reads them.
struct Market {
    bench::Tree tree{{bench::IndexFutures(kInstruments)}};
    EArray<CContractInfo> contracts{kInstruments};
    OrderEntry entry;
    QuoteRecord* quotes = nullptr;
    bool ok = false;
    Market() {
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
        if (!tree.Made() || !InitMarkets(1, nullptr)) return;
        TMarketData* market = GetMarket(0);
        if (!market || market->instrumentCount < kInstruments) return;
        quotes = market->quotes;
        for (int i = 0; i < kInstruments; ++i) {
            market->nameTable[i].decimals = 2;
            QuoteRecord& q = quotes[i];
            memset(&q, 0, sizeof q);
            q.bid[0].price = 3500000 + i;
            q.ask[0].price = 3501000 + i;
            q.last = 3500500 + i;
            CContractInfo c;
            memset(&c, 0, sizeof c);
            snprintf(c.code, sizeof c.code, "rb%04d", 2500 + i);
            c.priceTick = 1;
            c.stkptr = STKPTR(&market->nameTable[i]).ToInt();
            contracts.Add(c);
        }
        entry.Sources.contracts = &contracts;
        entry.Contract = contracts.GetItems()[7].stkptr;
        ok = true;
    }
};

void OrderPanelQuoteOfAnotherContract(benchmark::State& state) {
    Market m;
    if (!m.ok) {
        state.SkipWithError("the market did not load");
        return;
    }
    PanelAView view{"对手价", false, "", ""};
    for (auto _ : state) {
        for (int n = 0; n < kQuotes; ++n) {
            const int i = (n * 37) % kInstruments == 7 ? 8 : (n * 37) % kInstruments;
            benchmark::DoNotOptimize(m.entry.RefreshA(view, m.contracts.GetItems()[i].stkptr, &m.quotes[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
}
BENCHMARK(OrderPanelQuoteOfAnotherContract)->Unit(benchmark::kMillisecond);

void OrderPanelQuoteOfItsOwnContract(benchmark::State& state) {
    Market m;
    if (!m.ok) {
        state.SkipWithError("the market did not load");
        return;
    }
    PanelAView view{"对手价", false, "", ""};
    for (auto _ : state) {
        for (int n = 0; n < kQuotes; ++n) {
            m.quotes[7].ask[0].price = 3501000 + n % 50;
            benchmark::DoNotOptimize(m.entry.RefreshA(view, m.entry.Contract, &m.quotes[7]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
}
BENCHMARK(OrderPanelQuoteOfItsOwnContract)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
