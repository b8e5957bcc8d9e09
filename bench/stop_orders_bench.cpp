// The automatic orders at a busy account's size: a position's stops after one trailing move (a node added, the list
// sorted, trimmed and its file written; under 1 ms), and one pass of the order-script engine over 200 ready close
// steps (under 2 ms) against the paper exchange in process, each close checked against the held lots and left
// working. The exchange does not re-match its working orders at each insert (its own cost, which grows with every
// close left working): the pass measures the engine and the library call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/user_path.h"
#include "tools/simtrader/sim_exchange.h"
#include "trading/order_scripts.h"
#include "trading/stop_orders.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"

namespace {

std::filesystem::path MakeAccountFolder(const char* name) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::create_directories(folder / "8001");
    snprintf(UserPath, sizeof UserPath, "%s/", folder.c_str());
    TraderApi.GetInvestor = [](char*, char* id, void*) {
        strcpy(id, "8001");
        return 0;
    };
    return folder;
}

void BM_StopsAfterATrailingMove(benchmark::State& state) {
    const auto folder = MakeAccountFolder("vx_stop_orders_bench_");
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    strcpy(p.code, "rb2510");
    p.direction = '2';
    p.hedgeFlag = '1';
    p.volume = 10;
    p.stkptr = kInvalidStkPtr;
    area.Stores().positions.Add(p);
    InvestorPosition_Lite& line = area.Stores().positions.GetItems()[0];
    for (int i = 0; i < 5; ++i) AddStopOrder(area.Stores().positions, line, 2, 3000 - i, 5, 3300 + i, 3100, 0);
    double stop = 3000;
    for (auto _ : state) {
        stop += 1;
        line.stopList->Head()->stop = stop;
        line.stopList->Head()->reference = stop + 100;
        AddStopOrder(area.Stores().positions, line, 1, stop - 7, 0, 0, 0, 0);
        SortStopOrders(line);
        TrimStopOrders(area.Stores().positions, line);
        area.Stops().Save(&line, false);
    }
    ReleasePositionStopOrders(area.Stores().positions);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StopsAfterATrailingMove)->Unit(benchmark::kMicrosecond);

constexpr int kTen = 10 * 3600;
simtrader::Exchange* paper = nullptr;
std::vector<simtrader::Event> answers;
std::vector<std::string> sent;

// The paper library's insert without its posting thread: the exchange's answer events are dropped.
int PaperInsert(const char* code, const char* exchange, double price, int volume, char direction, char offset,
                char hedge, char priceType, char* orderRef, char* message) {
    std::string ref, text;
    answers.clear();
    const int result =
        paper->Insert(code, exchange, price, volume, direction, offset, hedge, priceType, kTen, ref, text, answers);
    sent.push_back(ref);
    snprintf(orderRef, 32, "%s", ref.c_str());
    snprintf(message, 1024, "%s", text.c_str());
    return result;
}

// An exchange whose account holds 200 lots of cu2601 bought today.
std::unique_ptr<simtrader::Exchange> PaperHolding200() {
    auto e = std::make_unique<simtrader::Exchange>(20260105, 20260105, 1e12);
    const int cu = e->Find("cu2601");
    std::string ref, text;
    std::vector<simtrader::Event> out;
    e->Insert("cu2601", "SHFE", e->PriceOf(cu, e->BookOf(cu, kTen).upper), 200, '0', '0', '1', '2', kTen, ref, text,
              out);
    for (int second = kTen + 1; e->WorkingCount() > 0 && second < kTen + 600; ++second) e->MatchSecond(second, out);
    return e;
}

void BM_ScriptPassOver200CloseSteps(benchmark::State& state) {
    const auto folder = MakeAccountFolder("vx_script_bench_");
    TraderApi.OrderInsert = PaperInsert;
    std::unique_ptr<simtrader::Exchange> exchange = PaperHolding200();
    paper = exchange.get();
    paper->MatchOnInsert(false);
    const int cu = paper->Find("cu2601");
    if (cu < 0 || paper->WorkingCount() != 0) {
        state.SkipWithError("the paper account holds no 200 lots");
        return;
    }
    // Above every bid: the closes stay working.
    const double ask = paper->PriceOf(cu, paper->BookOf(cu, kTen).upper);
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    TradingOptions.TimeOut = 0;
    CContractInfo c;
    memset(&c, 0, sizeof c);
    strcpy(c.code, "cu2601");
    strcpy(c.exchangeId, "SHFE");
    c.priceTick = 10;
    c.stkptr = kInvalidStkPtr;
    area.Stores().contracts.Add(c);
    OrderScript step;
    memset(&step, 0, sizeof step);
    strcpy(step.code, "cu2601");
    strcpy(step.description, "对 沪铜2601(cu2601) 快捷转今");
    step.direction = '1';
    step.offsetFlag = '3';
    step.hedgeFlag = '1';
    step.priceMode = 2;  // fixed: no quote needed
    step.priceValue = ask;
    step.volume = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass's closes cancelled: the 200 lots are free to close again.
        for (const std::string& ref : sent) paper->Cancel(ref, kTen, answers);
        sent.clear();
        if (paper->Orders().size() > 20000) {
            exchange = PaperHolding200();
            paper = exchange.get();
            paper->MatchOnInsert(false);
        }
        answers.clear();
        for (int i = 0; i < 200; ++i) area.Scripts().Queue().Add(step);
        state.ResumeTiming();
        area.Scripts().RunOrderScript();
    }
    state.counters["working"] = paper->WorkingCount();
    sent.clear();
    paper = nullptr;
    TraderApi = {};
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScriptPassOver200CloseSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
