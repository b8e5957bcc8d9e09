// The condition orders at a busy account's size: 500 armed price orders over 100 contracts, one quote after another
// that fires none of them, through the whole per-quote check of the stop monitor (under 50 µs a quote).
#include <benchmark/benchmark.h>

#include <cstring>

#include "trading/order_scripts.h"
#include "bench/application_main.h"
#include "bench/trade_account.h"
#include "trading/condition_orders.h"

namespace {

constexpr int kContracts = 100;

// Each contract with five price orders: at or above far over the price on the last, bid and ask, and at or below far
// under it, with runs of one to three quotes.
struct Account : bench::TradeAccount {
    bool ok = false;

    Account() : bench::TradeAccount(kContracts, 0x08) {
        if (!made) return;
        for (int k = 0; k < kContracts; ++k) {
            const CContractInfo& c = area->Stores().contracts.GetItems()[k];
            for (int n = 0; n < 5; ++n) {
                ConditionOrder o;
                memset(&o, 0, sizeof o);
                strcpy(o.code, c.code);
                o.direction = '0';
                o.offsetFlag = '0';
                o.hedgeFlag = '1';
                o.triggerKind = n < 3 ? 0 : 1;
                o.priceSource = uint8_t(n % 3);
                o.consecutive = uint8_t(1 + n % 3);
                o.trigger = n < 3 ? 9000 + n : 100 + n;
                o.priceKind = 1;
                o.volume = 1;
                o.stkptr = c.stkptr;
                area->Scripts().AddConditionOrder(o);
            }
        }
        ok = area->Scripts().Conditions().GetCount() == 5 * kContracts;
    }
};

void BM_QuoteFiringNoneOf500ConditionOrders(benchmark::State& state) {
    Account account;
    if (!account.ok) {
        state.SkipWithError("no market");
        return;
    }
    bench::AlternatingQuotes(state, *account.area, kContracts);
    if (account.area->Scripts().Conditions().GetCount() != 5 * kContracts) state.SkipWithError("an order fired");
}
BENCHMARK(BM_QuoteFiringNoneOf500ConditionOrders)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
