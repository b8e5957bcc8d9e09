// The trading lists' rebuilds and recounts: the order list of 5,000 orders (under 50 ms), the trade list summed per
// order over 10,000 trades (under 100 ms), the full frozen-volume recount of 5,000 orders over 200 positions (under
// 5 ms) and one order push's recount (under 0.5 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_tree.h"
#include "core/user_path.h"
#include "tests/shared/trader_stand_in.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_lists.h"

namespace {

// Pads to four digits: 7 becomes "c0007".
std::string Code(int i) {
    char code[16];
    snprintf(code, sizeof code, "c%04d", i);
    return code;
}

// Fills the stores directly with the given numbers of orders and trades, over a fixed 100
// contracts with two positions each. Nothing passes through the event dispatcher, so the
// benchmarks start from raw stores and call the rebuild or recount themselves.
struct Lists {
    bench::Tree tree{{}};
    vxtest::TradeFrameStandIn frame;
    TradeArea area{frame, ProgramStopDialog()};
    static constexpr int kContracts = 100;
    Lists(int orders, int trades) {
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
        std::filesystem::create_directories(tree.Root() / "VexaUser/8001");
        vxtest::BindTraderStandIn();
        TradeStores& s = area.Stores();
        for (int i = 0; i < kContracts; ++i) {
            CContractInfo k;
            memset(&k, 0, sizeof k);
            snprintf(k.code, sizeof k.code, "%s", Code(i).c_str());
            snprintf(k.exchangeId, sizeof k.exchangeId, "%s", i % 2 ? "DCE" : "SHFE");
            k.contractMultiple = 10;
            s.contracts.Add(k);
            // One position for each of the two directions, which makes 200 over the 100 contracts.
            for (char direction : {'2', '3'}) {
                InvestorPosition_Lite p;
                memset(&p, 0, sizeof p);
                snprintf(p.code, sizeof p.code, "%s", Code(i).c_str());
                p.direction = direction;
                p.hedgeFlag = '1';
                p.volume = 50;
                // No market is loaded in this fixture, so the positions are marked as having no
                // quote entry rather than left at the zero of the memset.
                p.stkptr = kInvalidStkPtr;
                s.positions.Add(p);
            }
        }
        // With 5,000 orders each contract gets 50. As 100 is divisible by 2 and by 5, all orders
        // of one contract share direction and offset flag: those on c0007 have '1' and '3'. The
        // status does vary within a contract, since 100 is not divisible by 3; every third order
        // has '0', the others '3'.
        for (int i = 0; i < orders; ++i) {
            CVexaOrderField o;
            memset(&o, 0, sizeof o);
            snprintf(o.code, sizeof o.code, "%s", Code(i % kContracts).c_str());
            snprintf(o.orderRef, sizeof o.orderRef, "%d", i + 1);
            snprintf(o.insertTime, sizeof o.insertTime, "10:00:00");
            o.direction = i % 2 ? '1' : '0';
            o.offsetFlag = "01356"[i % 5];
            o.hedgeFlag = '1';
            o.orderStatus = i % 3 ? '3' : '0';
            o.priceType = '2';
            o.price = 3000 + i % 50;
            o.volume = 2;
            s.orders.Add(o);
        }
        // Two consecutive trades carry the same order number: trades 0 and 1 name order 1, trades
        // 2 and 3 order 2. The 10,000 trades thus refer to 5,000 numbers.
        for (int i = 0; i < trades; ++i) {
            Trade_Lite t;
            memset(&t, 0, sizeof t);
            snprintf(t.code, sizeof t.code, "%s", Code(i % kContracts).c_str());
            snprintf(t.orderRef, sizeof t.orderRef, "%d", i / 2 + 1);
            snprintf(t.tradeTime, sizeof t.tradeTime, "10:00:01");
            t.direction = '0';
            t.offsetFlag = '0';
            t.hedgeFlag = '1';
            t.price = 3000 + i % 7;
            t.volume = 1;
            s.trades.Add(t);
        }
        area.Events().Session().TradingPage = TradingPage::Trade;
    }
    ~Lists() { TraderApi = {}; }
};

// The stores do not change between iterations, so each rebuild starts from the same 5,000 orders.
// Reading the row count through DoNotOptimize keeps the result in use.
void OrderListRebuilt(benchmark::State& state) {
    Lists l(5000, 0);
    for (auto _ : state) {
        l.area.TradingLists().RebuildOrders();
        benchmark::DoNotOptimize(l.area.TradingLists().OrderRows().size());
    }
}
BENCHMARK(OrderListRebuilt)->Unit(benchmark::kMillisecond);

void TradesSummedPerOrder(benchmark::State& state) {
    Lists l(0, 10000);
    // Set before the first rebuild, as the mode selects how the rows are formed.
    l.area.Events().Session().TradeListMode = 1;
    for (auto _ : state) {
        l.area.TradingLists().RebuildTrades();
        benchmark::DoNotOptimize(l.area.TradingLists().TradeRows().size());
    }
}
BENCHMARK(TradesSummedPerOrder)->Unit(benchmark::kMillisecond);

void FullFrozenRecount(benchmark::State& state) {
    Lists l(5000, 0);
    for (auto _ : state) l.area.TradingLists().RecalcFrozenVolumes();
}
BENCHMARK(FullFrozenRecount)->Unit(benchmark::kMillisecond);

void OrderPushRecount(benchmark::State& state) {
    Lists l(5000, 0);
    // A copy, so the argument does not point into the store the recount reads. It is order 2 on
    // c0001, with status '3', offset flag '1' and volume 2.
    const CVexaOrderField pushed = l.area.Stores().orders.GetItems()[1];
    for (auto _ : state) l.area.TradingLists().RecalcFrozenVolumesForOrder(pushed);
}
BENCHMARK(OrderPushRecount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
