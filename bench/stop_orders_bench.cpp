// The automatic orders at a busy account's size: a position's stops after one trailing move (a node added, the list
// sorted, trimmed and its file written; under 1 ms), and one pass of the order-script engine over 200 ready close
// steps (under 2 ms), here against a broker stand-in that accepts at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/user_path.h"
#include "trading/order_scripts.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"

namespace {

class NoFrame : public TradeFrame {
  public:
    HWND AreaWindow() const override { return nullptr; }
};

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
    NoFrame frame;
    TradeArea area(frame);
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    strcpy(p.code, "rb2510");
    p.direction = '2';
    p.hedgeFlag = '1';
    p.volume = 10;
    p.stkptr = kInvalidStkPtr;
    area.Stores().positions.Add(p);
    InvestorPosition_Lite& line = area.Stores().positions.GetItems()[0];
    for (int i = 0; i < 5; ++i) AddStopOrder(area, line, 2, 3000 - i, 5, 3300 + i, 3100, 0);
    double stop = 3000;
    for (auto _ : state) {
        stop += 1;
        line.stopList->Head()->stop = stop;
        line.stopList->Head()->reference = stop + 100;
        AddStopOrder(area, line, 1, stop - 7, 0, 0, 0, 0);
        SortStopOrders(line);
        TrimStopOrders(area, line);
        SaveStopOrderFile(area, &line, false);
    }
    ReleasePositionStopOrders(area);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StopsAfterATrailingMove)->Unit(benchmark::kMicrosecond);

int AcceptAtOnce(const char*, const char*, double, int, char, char, char, char, char* orderRef, char* message) {
    static unsigned next = 1;
    snprintf(orderRef, 32, "%u", next++);
    message[0] = 0;
    return 0;
}

void BM_ScriptPassOver200CloseSteps(benchmark::State& state) {
    const auto folder = MakeAccountFolder("vx_script_bench_");
    TraderApi.OrderInsert = AcceptAtOnce;
    NoFrame frame;
    TradeArea area(frame);
    TradingOptions.TimeOut = 0;
    CContractInfo c;
    memset(&c, 0, sizeof c);
    strcpy(c.code, "rb2510");
    strcpy(c.exchangeId, "SHFE");
    c.priceTick = 1;
    c.stkptr = kInvalidStkPtr;
    area.Stores().contracts.Add(c);
    OrderScript step;
    memset(&step, 0, sizeof step);
    strcpy(step.code, "rb2510");
    strcpy(step.description, "对 螺纹2510(rb2510) 快捷转让");
    step.direction = '1';
    step.offsetFlag = '1';
    step.hedgeFlag = '1';
    step.priceMode = 2;  // fixed: no quote needed
    step.priceValue = 3100;
    step.volume = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 200; ++i) area.Scripts().Queue().Add(step);
        state.ResumeTiming();
        area.Scripts().RunOrderScript();
    }
    TraderApi = {};
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScriptPassOver200CloseSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
