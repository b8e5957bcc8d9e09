// The trading-event dispatcher's hot paths: 1,000 trade pushes into the trade list (detail and per order) and the
// position book with 5,000 orders stored (under 100 ms), one order push with 10,000 orders stored (under 1 ms),
// a new order's push re-sorting 5,000 stored orders that hold orders kept for the open (under 2 ms), and a contract
// list of 10,000 contracts from the first event to its end (under 2 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "bench/trade_fields.h"
#include "core/user_path.h"
#include "marketdata/market_table.h"
#include "tests/shared/trader_stand_in.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_sort.h"
#include "trading/trade_words.h"

namespace {

// Copies the record bytewise into a fresh malloc block and returns its address as a message
// parameter. The benchmarks do not free the block after passing it to OnTradeEvent, so ownership
// goes with the call. T must be trivially copyable.
template <typename T>
LPARAM Block(const T& record) {
    void* b = malloc(sizeof record);
    memcpy(b, &record, sizeof record);
    return reinterpret_cast<LPARAM>(b);
}

using bench::ContractCode;

// The record is zeroed first, so whatever is not set below, the traded volume among it, starts at
// 0. The number decides the direction: order 7 gets '1', order 8 gets '0'. Callers overwrite the
// status fields when they need another state.
CVexaOrderField Order(int ref, int contract) {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    snprintf(o.code, sizeof o.code, "%s", ContractCode(contract).c_str());
    snprintf(o.orderRef, sizeof o.orderRef, "%d", ref);
    snprintf(o.insertTime, sizeof o.insertTime, "10:00:00");
    o.direction = ref % 2 ? '1' : '0';
    o.offsetFlag = '0';
    o.hedgeFlag = '1';
    o.orderStatus = '3';
    o.submitStatus = '3';
    o.priceType = '2';
    o.price = 3000;
    o.volume = 10;
    return o;
}

// Members are built in the order tree, frame, area, and the area keeps working on that frame, so
// the order of declaration matters. The constructor's body then fills the stores directly, without
// going through events. A contract count of 0 is allowed only with 0 orders, since the orders take
// their contract by remainder.
struct Session {
    bench::Tree tree{{}};
    vxtest::TradeFrameStandIn frame;
    TradeArea area{frame, ProgramStopDialog()};
    Session(int contracts, int orders) {
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
        std::filesystem::create_directories(tree.Root() / "VexaUser/8001");
        vxtest::BindTraderStandIn();
        IsForlinkSystem = 1;
        for (int i = 0; i < contracts; ++i) {
            CContractInfo k;
            memset(&k, 0, sizeof k);
            snprintf(k.code, sizeof k.code, "%s", ContractCode(i).c_str());
            snprintf(k.exchangeId, sizeof k.exchangeId, "%s", i % 2 ? "DCE" : "SHFE");
            k.contractMultiple = 10;
            k.priceTick = 1;
            area.Stores().contracts.Add(k);
        }
        // Order numbers start at 1, so order r lies on contract (r - 1) % contracts. The
        // benchmarks below repeat this formula to make their pushes fit a stored order.
        for (int i = 0; i < orders; ++i) AddOrderMerged(area.Stores().orders, Order(i + 1, i % contracts));
        area.Events().Session().TradingPage = TradingPage::Trade;
    }
    // Runs before the members are destroyed, so the area is torn down with the trader's function
    // table already cleared.
    ~Session() {
        IsForlinkSystem = 0;
        TraderApi = {};
    }
};

// The trade number keeps rising over all iterations, so no push repeats an earlier trade's number
// even though the stores are emptied in between.
void BM_ThousandTradePushes(benchmark::State& state) {
    Session s(50, 5000);
    s.area.Events().Session().TradeListMode = int(state.range(0));
    s.area.Events().Session().PlayDealSound = false;
    int id = 0;
    for (auto _ : state) {
        // The lists are emptied outside the timing, and the rebuild brings the shown rows back in
        // line with the empty store. Without this the later iterations would work on ever longer
        // lists.
        state.PauseTiming();
        s.area.Stores().trades.SetCount(0);
        s.area.Stores().positions.SetCount(0);
        s.area.TradingLists().RebuildTrades();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            TradeLibTradeRecord t;
            memset(&t, 0, sizeof t);
            // Steps through the orders by 7: trade 0 goes to order 1, trade 1 to order 8, and
            // trade 715 wraps round to order 6. As 7 and 5000 share no factor, the 1,000 trades
            // hit 1,000 different orders. The code on the next line follows from the number as in
            // Session: order 8 is on c0007.
            const int order = 1 + (i * 7) % 5000;
            snprintf(t.code, sizeof t.code, "%s", ContractCode((order - 1) % 50).c_str());
            snprintf(t.orderRef, sizeof t.orderRef, "%d", order);
            snprintf(t.tradeId, sizeof t.tradeId, "%d", ++id);
            snprintf(t.tradeTime, sizeof t.tradeTime, "10:00:01");
            t.direction = i % 3 ? '0' : '1';
            t.offsetFlag = i % 4 == 3 ? '1' : '0';
            t.hedgeFlag = '1';
            t.price = 3000 + i % 17;
            t.volume = 1 + i % 3;
            s.area.OnTradeEvent(MAKEWPARAM(22, 0), Block(t));
        }
    }
    state.counters["trades"] = s.area.Stores().trades.GetCount();
}
// The argument becomes TradeListMode, so the same pushes are timed once with mode 0 and once with
// mode 1.
BENCHMARK(BM_ThousandTradePushes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Order 9999 was stored by Session on contract 9998 % 50 = 48, and the push names the same pair,
// so it meets an order already in the store and the store's size is not meant to grow.
void BM_OrderPushWithTenThousandStored(benchmark::State& state) {
    Session s(50, 10000);
    int traded = 0;
    for (auto _ : state) {
        CVexaOrderField o = Order(9999, 9998 % 50);
        // Runs 1, 2, … 9, 0 and round again. Consecutive pushes therefore differ, and the traded
        // volume stays below the order's volume of 10.
        o.tradedVolume = ++traded % 10;
        o.orderStatus = '1';
        s.area.OnTradeEvent(MAKEWPARAM(21, 0), Block(o));
    }
}
BENCHMARK(BM_OrderPushWithTenThousandStored)->Unit(benchmark::kMicrosecond);

void BM_NewOrderPushResortsWhilePendingOrdersAreHeld(benchmark::State& state) {
    Session s(50, 5000);
    // Ten orders kept for the open, numbered above the broker's, among the stored ones.
    EArray<CVexaOrderField>& orders = s.area.Stores().orders;
    // These are added straight to the end of the store, with numbers 10000001 to 10000010, so that
    // a new broker order of 5001 or above has to be placed before them.
    for (int i = 0; i < 10; ++i) {
        CVexaOrderField p = Order(10000001 + i, i);
        p.orderStatus = 'p';
        orders.Add(p);
    }
    int ref = 5000;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the order pushed by the previous iteration, which brings the store back to
        // 5,010. The status test is needed because the ten held orders also have numbers above
        // 5000. The loop runs from the end, so a deletion does not shift entries still to be
        // looked at.
        for (int i = orders.GetCount() - 1; i >= 0; --i)
            if (atoi(orders.GetItems()[i].orderRef) > 5000 && orders.GetItems()[i].orderStatus != 'p')
                orders.Delete(i, 1);
        state.ResumeTiming();
        ++ref;
        CVexaOrderField o = Order(ref, ref % 50);
        o.orderStatus = '3';
        o.submitStatus = '0';
        s.area.OnTradeEvent(MAKEWPARAM(21, 0), Block(o));
    }
    state.counters["orders"] = orders.GetCount();
}
BENCHMARK(BM_NewOrderPushResortsWhilePendingOrdersAreHeld)->Unit(benchmark::kMicrosecond);

// The re-sort alone: 5,000 broker orders and ten kept for the open, with the pushed order appended last.
void BM_ResortOfFiveThousandOrdersByNumber(benchmark::State& state) {
    std::vector<CVexaOrderField> sorted;
    for (int i = 0; i < 5000; ++i) sorted.push_back(Order(i + 1, i % 50));
    for (int i = 0; i < 10; ++i) {
        sorted.push_back(Order(10000001 + i, i));
        sorted.back().orderStatus = 'p';
    }
    // Number 5001 stands behind the ten numbers from 10000001 on, so the input is sorted except
    // for its last element.
    sorted.push_back(Order(5001, 1));
    std::vector<CVexaOrderField> orders;
    for (auto _ : state) {
        state.PauseTiming();
        // qsort works in place, so the unsorted order is restored before each run; otherwise the
        // second run would get sorted input.
        orders = sorted;
        state.ResumeTiming();
        qsort(orders.data(), orders.size(), sizeof(CVexaOrderField), CompareOrderNumber);
    }
}
BENCHMARK(BM_ResortOfFiveThousandOrdersByNumber)->Unit(benchmark::kMicrosecond);

void BM_ContractListOfTenThousand(benchmark::State& state) {
    // Four futures markets of 2,500 contracts each, their trading codes as the contract list names them.
    std::vector<bench::Market> markets;
    // The index m * 2500 + i runs from 0 to 9999 over the four markets, so the codes c0000 to
    // c9999 are all different and match those InstrumentField makes below.
    for (int m = 0; m < 4; ++m) {
        bench::Market market;
        market.id = int16_t(2000 + m);
        market.folder = "f" + std::to_string(m);
        market.capacity = 2500;
        for (int i = 0; i < 2500; ++i) bench::AppendRecord(market.names, bench::NameItem(ContractCode(m * 2500 + i)));
        markets.push_back(market);
    }
    bench::Tree tree(markets);
    // Each code takes a field of 21 bytes padded with zeros, in the same order as the market's
    // names, so that entry i of both belongs to the same contract. The files are written before
    // InitMarkets is called.
    for (int m = 0; m < 4; ++m) {
        std::string codes;
        for (int i = 0; i < 2500; ++i) {
            std::string field(21, '\0');
            const std::string code = ContractCode(m * 2500 + i);
            memcpy(&field[0], code.data(), code.size());
            codes += field;
        }
        bench::WriteBytes(tree.DataFolder("f" + std::to_string(m)) / "nametble.vx", codes);
    }
    if (!InitMarkets(1, nullptr) || GetFuturesMarketCount() != 4) {
        state.SkipWithError("the markets did not load");
        return;
    }
    snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
    std::filesystem::create_directories(tree.Root() / "VexaUser/8001");
    vxtest::BindTraderStandIn();
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    for (auto _ : state) {
        area.Events().Session().TradingPage = TradingPage::LoginComplete;
        for (int i = 0; i < 10000; ++i) {
            area.OnTradeEvent(MAKEWPARAM(8, 0), Block(bench::InstrumentField(i)));
        }
        // A null block in place of a record marks the end of the list, so the time covers the
        // closing work as well as the 10,000 records.
        area.OnTradeEvent(MAKEWPARAM(8, 0), 0);
    }
    state.counters["contracts"] = area.Stores().contracts.GetCount();
    TraderApi = {};
}
// Limited to one iteration because the contract store is not emptied between runs; a second one
// would start with the contracts of the first.
BENCHMARK(BM_ContractListOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
