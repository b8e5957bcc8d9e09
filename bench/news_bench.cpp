// A news list filled from a full index: 5,000 records of one type, a branch of 16 keywords that only the last
// matches, and the conversion of every time to a display zone eight hours on. Budget: under 50 ms a fill.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/refer_mgr.h"
#include "info/news_list.h"

namespace {

namespace fs = std::filesystem;

void NewsListFill(benchmark::State& state) {
    char pattern[] = "/tmp/vxbench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    for (const char* dir : {"/vexa/program", "/vexa/cfg", "/VexaUser"}) fs::create_directories(root + dir);
    std::ofstream(root + "/vexa/cfg/TimeZone.ini") << "[Parameter]\nTotalNum=1\n[Refer1]\nTimeZone=8\nName=Z8\n";
    const fs::path previous = fs::current_path();
    fs::current_path(root + "/vexa/program");
    CReferMgr zones;
    zones.Load();
    zones.SetCurrent(1);

    std::vector<NewsIndexRecord> records(kNewsIndexSaved);
    for (int i = 0; i < kNewsIndexSaved; ++i) {
        NewsIndexRecord& r = records[size_t(i)];
        r.typeWord = 2u + uint32_t(i % 7 == 0);
        r.timeWord = uint32_t(260000 + 1201 + i / 300) | (uint32_t((i % 24) * 100 + i % 60) << 20);
        r.newsId = i;
        snprintf(r.title, sizeof r.title, "第%d条 期货市场综合消息 %s", i, i % 3 ? "原油" : "黄金");
    }
    NewsBranch branch{};
    for (int k = 0; k < kNewsKeywordCount; ++k)
        snprintf(branch.keywords[k], sizeof branch.keywords[k], "关键词%d", k % 16);
    snprintf(branch.keywords[15], sizeof branch.keywords[15], "原油");
    NewsListFilter filter;
    filter.branch = &branch;
    for (auto _ : state) benchmark::DoNotOptimize(BuildNewsLines(records.data(), kNewsIndexSaved, filter, zones));

    fs::current_path(previous);
    fs::remove_all(root);
}
BENCHMARK(NewsListFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
