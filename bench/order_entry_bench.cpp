// The order panel's quote step without the form: 10,000 quotes over 256 instruments, one of them the panel's. A
// quote of another contract must leave at once (goal under 2 µs); the panel's own recomputes both captions (goal
// under 30 µs with the form's captions).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "trading/order_entry.h"
#include "trading/trading_settings.h"

namespace {

constexpr int kInstruments = 256;
constexpr int kQuotes = 10000;

struct Market {
    std::vector<QuoteRecord> quotes = std::vector<QuoteRecord>(kInstruments);
    EArray<CContractInfo> contracts{kInstruments};
    OrderEntry entry;
    Market() {
        for (int i = 0; i < kInstruments; ++i) {
            QuoteRecord& q = quotes[size_t(i)];
            memset(&q, 0, sizeof q);
            q.bid[0].price = 3500000 + i;
            q.ask[0].price = 3501000 + i;
            q.last = 3500500 + i;
            CContractInfo c;
            memset(&c, 0, sizeof c);
            snprintf(c.code, sizeof c.code, "rb%04d", 2500 + i);
            c.priceTick = 1;
            c.stkptr = uint32_t(i) << 16;
            contracts.Add(c);
        }
        entry.Sources.contracts = &contracts;
        entry.Sources.quote = [this](uint32_t c) { return PanelQuote{&quotes[c >> 16], 1000, 2}; };
        entry.Contract = 7u << 16;
    }
};

void OrderPanelQuoteOfAnotherContract(benchmark::State& state) {
    Market m;
    PanelAView view{"对手价", false, "", ""};
    for (auto _ : state) {
        for (int n = 0; n < kQuotes; ++n) {
            const int i = (n * 37) % kInstruments == 7 ? 8 : (n * 37) % kInstruments;
            benchmark::DoNotOptimize(m.entry.RefreshA(view, uint32_t(i) << 16, &m.quotes[size_t(i)]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
}
BENCHMARK(OrderPanelQuoteOfAnotherContract)->Unit(benchmark::kMillisecond);

void OrderPanelQuoteOfItsOwnContract(benchmark::State& state) {
    Market m;
    PanelAView view{"对手价", false, "", ""};
    for (auto _ : state) {
        for (int n = 0; n < kQuotes; ++n) {
            m.quotes[7].ask[0].price = 3501000 + n % 50;
            benchmark::DoNotOptimize(m.entry.RefreshA(view, 7u << 16, &m.quotes[7]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
}
BENCHMARK(OrderPanelQuoteOfItsOwnContract)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
