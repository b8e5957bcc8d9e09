// The tradable-contract table rebuilt after a renewed code table: 10,000 and 60,000 kept contracts over five futures
// markets of 2,000 and 12,000 instruments, each mapped again, its defaults read, the table sorted and grouped; the
// time grows with the count, no faster.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_tree.h"
#include "core/user_path.h"
#include "marketdata/market_table.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"

namespace {

constexpr int kMarkets = 5;

// Market 0 starts at "a2601"; the longest code, "e14600" for market 4 and k 11999, has six
// characters. The letter keeps codes of different markets apart.
std::string Code(int market, int k) {
    return std::string(1, char('a' + market)) + std::to_string(2601 + k);
}

// Stands in for the trading interface's investor query. The id it writes must match the
// VexaUser/8001 folder and the "8001" passed with each contract event below.
int Investor(char*, char* id, void*) {
    if (id) snprintf(id, 16, "8001");
    return 0;
}

void BM_ReloadContractDefaults(benchmark::State& state) {
    const int kPerMarket = int(state.range(0));
    std::vector<bench::Market> markets;
    for (int m = 0; m < kMarkets; ++m) {
        bench::Market& market = markets.emplace_back();
        market.id = int16_t(2000 + m);
        market.folder = "fut" + std::to_string(m);
        market.capacity = kPerMarket;
        for (int k = 0; k < kPerMarket; ++k) bench::AppendRecord(market.names, bench::NameItem(Code(m, k)));
    }
    bench::Tree tree(markets);
    for (int m = 0; m < kMarkets; ++m) {
        std::string codes;
        for (int k = 0; k < kPerMarket; ++k) {
            // Each code takes a fixed field of 21 bytes with no separator. The copy leaves out the
            // terminator, which the zero fill supplies, so a code must stay under 21 characters.
            std::string field(21, '\0');
            const std::string code = Code(m, k);
            memcpy(&field[0], code.data(), code.size());
            codes += field;
        }
        bench::WriteBytes(tree.DataFolder(markets[size_t(m)].folder) / "nametble.vx", codes);
    }
    // The section is present but holds no key, so reading the defaults finds the file and no entry
    // for any contract.
    bench::WriteBytes(tree.Root() / "VexaUser/8001/Consign.ini", "[DefVol]\r\n");
    if (!tree.Made() || !InitMarkets(1, nullptr)) {
        state.SkipWithError("no market table");
        return;
    }
    // UserPath is a global buffer, so its old value is kept here and put back after the loop for
    // whatever runs later in the process.
    char savedUserPath[260];
    strcpy(savedUserPath, UserPath);
    strcpy(UserPath, "..\\..\\VexaUser\\");
    // Clearing the table first leaves GetInvestor as its one filled entry while the trade area is
    // built and used.
    TraderApi = {};
    TraderApi.GetInvestor = Investor;
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    // The contract list reports its progress through these steps; empty ones keep dialogs and
    // session handling out of the setup.
    struct : ContractListSteps {
        void CloseSession(const char*) override {}
        void ShowProgress(const char*) override {}
        void Loaded() override {}
        void LoadAutoStopDefaults() override {}
    } steps;
    for (int m = 0; m < kMarkets; ++m)
        for (int k = 0; k < kPerMarket; ++k) {
            CVexaInstrumentField r;
            // The zero fill also terminates exchangeId, of which only the first character is set.
            memset(&r, 0, sizeof r);
            snprintf(r.code, sizeof r.code, "%s", Code(m, k).c_str());
            r.exchangeId[0] = char('A' + m);
            r.contractMultiple = 10;
            r.priceTick = 1;
            r.tradable = 1;
            area.Events().Contracts().OnEvent(0, &r, nullptr, "8001", area.Stores().contracts,
                                              area.Stores().productGroups, steps);
        }
    // A null record follows the last contract, and the count is checked only after it.
    area.Events().Contracts().OnEvent(0, nullptr, nullptr, "8001", area.Stores().contracts, area.Stores().productGroups,
                                      steps);
    // No return is needed: once the state is skipped, the timing loop runs zero times and control
    // still reaches the lines that restore the globals.
    if (area.Stores().contracts.GetCount() != kMarkets * kPerMarket) state.SkipWithError("contracts missing");
    for (auto _ : state) area.ReloadContractDefaults(GetFuturesMarketIndex(0));
    // A reload must keep every contract, 10,000 or 60,000 here; a table that shrank would make the
    // timing meaningless.
    if (area.Stores().contracts.GetCount() != kMarkets * kPerMarket) state.SkipWithError("contracts lost");
    state.counters["contracts"] = area.Stores().contracts.GetCount();
    TraderApi = {};
    strcpy(UserPath, savedUserPath);
}
// The second size is six times the first, so linear growth shows as about six times the time.
BENCHMARK(BM_ReloadContractDefaults)->Arg(2000)->Arg(12000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
