// The indicator manager dialog opening over a store of 600 indicators in 20 groups: the form with its tree and two
// lists filled (the user waits for it after Ctrl+F), and a later refill after an import.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/application_main.h"
#include "formula/index_manager.h"
#include "formula/index_record.h"
#include "formula/index_store.h"

namespace {

void FillStore() {
    CVxIndexManager* store = CVxIndexManager::Instance();
    store->Clear();
    for (int g = 0; g < 20; ++g) {
        auto* group = new CVxIndexGroup;
        group->SetName(("分组" + std::to_string(g)).c_str());
        for (int i = 0; i < 30; ++i) {
            auto* index = new CVxIndex;
            snprintf(index->name, sizeof index->name, "I%03d", g * 30 + i);
            strcpy(index->description, "基准指标的描述");
            index->SetFormula("MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);");
            index->SetNotes("用法说明");
            // A third are the user's own, shown on the "自编" tab as well.
            index->flags = i % 3 == 0 ? 0u : static_cast<uint32_t>(kIndexSystem);
            group->AddIndex(index);
        }
        store->AddGroup(group);
    }
}

void BM_ManagerFirstFill600(benchmark::State& state) {
    FillStore();
    for (auto _ : state) {
        auto* dialog = new TIndexManagerDlg(nullptr, false);
        benchmark::DoNotOptimize(dialog->ListBox1->Items->Count);
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
    CVxIndexManager::Instance()->Clear();
}
BENCHMARK(BM_ManagerFirstFill600)->Unit(benchmark::kMillisecond);

void BM_ManagerRefill600(benchmark::State& state) {
    FillStore();
    auto* dialog = new TIndexManagerDlg(nullptr, false);
    for (auto _ : state) {
        dialog->FillLists();
        benchmark::DoNotOptimize(dialog->TreeView1->Items->Count);
    }
    delete dialog;
    CVxIndexManager::Instance()->Clear();
}
BENCHMARK(BM_ManagerRefill600)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN();
