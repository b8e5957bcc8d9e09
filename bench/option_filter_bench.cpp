// The option filter's two passes over 1,200 futures underlyings, 100 products of 12 months, and their 19,200
// options, eight strikes a side around each price (goal: both passes under 100 ms): the first pass keeps two levels
// either side of the money, the second compares each candidate's volume and open interest with its underlying's and
// its premium rate with a limit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data_center.h"
#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "core/calc_center.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "options/option_filter.h"

namespace {

// Times candidate building and filtering together over a synthetic futures and options market.
// FilterMarket composes the instrument records and a parallel code table, loads them through the
// real market start-up, initialises the option index and then writes quotes straight into the
// market table. The benchmark takes the calculator from it, lists the products once outside the
// timed loop, and runs both passes per iteration. The market and the user path are process-wide
// state, so the fixture puts the path back when it goes.
constexpr int kProducts = 100, kMonths = 12, kStrikes = 8;

// Product names of two level-1 characters, distinct for the 100 products.
std::string ProductName(int n) {
    // The arithmetic needs two bytes per character in the compiled string, as in GBK. That gives
    // 17 characters and 289 distinct pairs; n = 20 takes characters 3 and 1, counting from 0.
    static const char kChars[] = "豆粕玉米棉花白糖菜油铁矿焦煤铜铝锌";
    const int count = int(sizeof kChars - 1) / 2;
    return std::string(kChars + 2 * (n % count), 2) + std::string(kChars + 2 * (n / count % count), 2);
}

// Declaration order matters: codes must be constructed before tree, because tree's initializer
// calls Market, which appends to codes.
struct FilterMarket {
    FilterMarket() : tree({Market(codes)}) {
        bench::WriteBytes(tree.DataFolder("opt") / "nametble.vx", codes);
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // Either early return leaves calc null, which the benchmark reports as a skip. The path is
        // already saved by then, so the destructor can still restore it.
        if (!InitMarkets(1, nullptr)) return;
        auto* index = static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
        if (!index) return;
        index->Init(nullptr);
        calc = GetOptionsCalculator();
        // Every underlying at 3000 with volume and open interest; the options with their own.
        TMarketData* market = GetMarket(0);
        for (int i = 0; i < market->instrumentCount; ++i) {
            QuoteRecord& q = market->quotes[i];
            const bool underlying = market->nameTable[i].variety == 0;
            q.last = underlying ? 3000000 : 20000 + 1000 * (i % 40);
            // Option volumes reach at most 699 against 10000, and open interest 8990 against
            // 20000, so the ratios span 0 to about 0.07 and 0.45, with the benchmark's 0.01 and
            // 0.05 limits inside.
            q.totalVolume = underlying ? 10000 : double(i % 700);
            q.openInterest = underlying ? 20000 : uint32_t(i % 900) * 10;
        }
    }
    // Members are destroyed after this body, so the tree outlasts the centers released here.
    ~FilterMarket() {
        DataCenter::FreeInstance();
        CalcCenter::Instance()->Clear();
        strcpy(UserPath, savedUserPath);
    }
    static bench::Market Market(std::string& tradeCodes) {
        bench::Market m;
        m.id = 2100;
        m.kind = kMarketFutures;
        m.folder = "opt";
        // 1,200 groups of 17 records plus 16 spare make 20,416, which fits 16 bits.
        m.capacity = uint16_t(kProducts * kMonths * (1 + 2 * kStrikes) + 16);
        m.varieties = {{"F", 100, {{900, 1130}, {1300, 1500}}}, {"FO", 110, {{900, 1130}, {1300, 1500}}}};
        auto add = [&](const std::string& code, const std::string& name, uint8_t variety) {
            NAMEITEM item = bench::NameItem(code);
            bench::CopyField(item.name, sizeof item.name, name);
            item.variety = variety;
            item.decimals = 2;
            item.multiplier = 10;
            item.volumeUnit = 1;
            bench::AppendRecord(m.names, item);
            std::string field(21, '\0');
            // At most 20 of the 21 bytes are filled, so a terminating zero always remains.
            memcpy(&field[0], code.data(), code.size() < 20 ? code.size() : 20);
            tradeCodes += field;
        };
        for (int p = 0; p < kProducts; ++p)
            for (int month = 1; month <= kMonths; ++month) {
                char code[32];
                // Product 0 in January is aa2701 and product 99 is vd2701; the name reuses the
                // digits from offset 2.
                snprintf(code, sizeof code, "%c%c27%02d", 'a' + p % 26, 'a' + p / 26, month);
                add(code, ProductName(p) + std::string(code + 2), 0);
                for (int k = 0; k < kStrikes; ++k)
                    for (char side : {'C', 'P'}) {
                        char option[48];
                        // Strikes run from 2800 to 3150, with k = 4 at the 3000 price, so two
                        // levels either side reach 2900 and 3100.
                        snprintf(option, sizeof option, "%s-%c-%d", code, side, 2800 + 50 * k);
                        add(option, "", 1);
                    }
            }
        return m;
    }

    std::string codes;
    bench::Tree tree;
    char savedUserPath[260] = {};
    const OptionsCalculator* calc = nullptr;
};

void BM_OptionFilterBothPasses(benchmark::State& state) {
    FilterMarket market;
    if (!market.calc) return state.SkipWithError("the option index was not made");
    const std::vector<std::string> products = OptionFilterUnderlyings(*market.calc, true, true);
    OptionFilterCriteria criteria;
    criteria.AtmLevels = 2;
    criteria.VolumeRatio = 0.01f;
    criteria.OpenInterestRatio = 0.05f;
    criteria.ValueMode = 2;
    criteria.PremiumLimit = 5.0f;
    size_t results = 0;
    int total = 0;
    for (auto _ : state) {
        // Fresh for each iteration, so no candidates carry over from the previous one.
        OptionCandidates candidates;
        total = BuildCandidates(*market.calc, criteria, products, candidates);
        results = FilterAll(*market.calc, criteria, candidates).size();
        benchmark::DoNotOptimize(results);
    }
    if (products.size() != size_t(kProducts)) state.SkipWithError("not every product was indexed");
    state.counters["products"] = double(products.size());
    state.counters["candidates"] = total;
    state.counters["results"] = double(results);
}
BENCHMARK(BM_OptionFilterBothPasses)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
