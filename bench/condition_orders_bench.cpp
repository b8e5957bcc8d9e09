// The condition orders at a busy account's size: 500 armed price orders over 100 contracts, one quote after another
// that fires none of them, through the whole per-quote check of the stop monitor (under 50 µs a quote).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/application_main.h"
#include "bench/market_fixtures.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/condition_orders.h"
#include "trading/stop_monitor.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "trading/trader_api.h"

namespace {

class NoFrame : public TradeFrame {
  public:
    HWND AreaWindow() const override { return nullptr; }
};

constexpr int kContracts = 100;

// A market of 100 contracts, each with five price orders: at or above far over the price on the last, bid and ask,
// and at or below far under it, with runs of one to three quotes.
struct Account {
    bench::Tree tree{{bench::IndexFutures(kContracts)}};
    NoFrame frame;
    std::unique_ptr<TradeArea> area;
    bool ok = false;

    Account() {
        if (!tree.Made() || !InitMarkets(1, nullptr)) return;
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
        std::filesystem::create_directories(tree.Root() / "VexaUser/8001");
        TraderApi = {};
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        FeatureRightBytes[0] = 0x08;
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
    ~Account() {
        area.reset();
        TraderApi = {};
    }
};

void BM_QuoteFiringNoneOf500ConditionOrders(benchmark::State& state) {
    Account account;
    if (!account.ok) {
        state.SkipWithError("no market");
        return;
    }
    TMarketData* m = GetMarket(0);
    const uint32_t divisor = m->nameTable[0].divisor;
    const int32_t scale = divisor ? int32_t(divisor) : 1000;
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
    if (account.area->Scripts().Conditions().GetCount() != 5 * kContracts) state.SkipWithError("an order fired");
}
BENCHMARK(BM_QuoteFiringNoneOf500ConditionOrders)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
