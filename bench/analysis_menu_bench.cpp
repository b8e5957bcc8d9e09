// Opening the main window's "分析" menu with a store of 300 indicators in 20 groups: the menu follows the active view
// and its indicator submenu is built again, every item freed and made anew.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/application_main.h"
#include "bench/frame_fixtures.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "mainframe/tmframe.h"
#include "vcl/menus.h"

namespace {

constexpr int kGroups = 20;
constexpr int kPerGroup = 15;

// The store holds kGroups groups of kPerGroup indicators with descriptions long enough to be cut.
void FillStore() {
    CVxIndexManager* store = CVxIndexManager::Instance();
    store->Clear();
    for (int g = 0; g < kGroups; ++g) {
        auto* group = new CVxIndexGroup;
        char name[32];
        snprintf(name, sizeof name, "分组%02u", unsigned(g % 100));
        group->SetName(name);
        for (int i = 0; i < kPerGroup; ++i) {
            auto* index = new CVxIndex;
            snprintf(index->name, sizeof index->name, "IDX%02u%02u", unsigned(g % 100), unsigned(i % 100));
            for (size_t c = 0; c + 2 < 140; c += 2) memcpy(index->description + c, "均", 2);
            index->description[140] = 0;
            group->AddIndex(index);
        }
        store->AddGroup(group);
    }
}

void BM_AnalysisMenuOpening(benchmark::State& state) {
    bench::FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    bench::ShownFrame frame(market.Block());
    FillStore();
    for (auto _ : state) frame->MenuItem117->Click();
    if (frame->I1->Count != kGroups) state.SkipWithError("the indicator submenu was not built");
    CVxIndexManager::Instance()->Clear();
}
BENCHMARK(BM_AnalysisMenuOpening)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
