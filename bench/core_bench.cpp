// Core services on their hot paths: a setting read through the configuration store, whose profile files are
// cached by the layer, as the trading-day test and bar rebuilds read it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/config_manager.h"
#include "core/earray.h"
#include "core/user_path.h"

namespace {

namespace fs = std::filesystem;

// A runtime tree with a 500-key default Setting.ini and a user copy overriding every tenth key.
class SettingsTree {
  public:
    SettingsTree() {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ + "/vexa/program");
        fs::create_directories(root_ + "/vexa/cfg");
        fs::create_directories(root_ + "/VexaUser");
        {
            std::ofstream shipped(root_ + "/vexa/cfg/Setting.ini"), user(root_ + "/VexaUser/Setting.ini");
            shipped << "[Parameter]\n";
            user << "[Parameter]\n";
            for (int i = 0; i < 500; ++i) {
                shipped << "Key" << i << "=" << i << "\n";
                if (i % 10 == 0) user << "Key" << i << "=" << i + 1 << "\n";
            }
        }
        // Settled files, as settings are between changes: the layer re-checks a file changed moments ago.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 0}};
        for (const char* file : {"/vexa/cfg/Setting.ini", "/VexaUser/Setting.ini"})
            utimensat(AT_FDCWD, (root_ + file).c_str(), times, 0);
        previous_ = fs::current_path();
        fs::current_path(root_ + "/vexa/program");
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    ~SettingsTree() {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

  private:
    std::string root_;
    fs::path previous_;
};

void BM_ConfigureMgrGetInt(benchmark::State& state) {
    SettingsTree tree;
    ConfigureMgr* mgr = ConfigureMgr::Instance();
    const char* key = state.range(0) ? "Key200" : "Key250";  // 1: the user copy wins; 0: the default copy
    for (auto _ : state) benchmark::DoNotOptimize(mgr->GetInt(CFG_SETTING, "Parameter", key, 0));
}
BENCHMARK(BM_ConfigureMgrGetInt)->Arg(0)->Arg(1);

void BM_EArrayAdd(benchmark::State& state) {
    for (auto _ : state) {
        EArray<int64_t> arr(32);
        for (int64_t i = 0; i < state.range(0); ++i) arr.Add(i);
        benchmark::DoNotOptimize(arr.GetItems());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EArrayAdd)->Arg(1500)->Arg(15000)->Arg(150000)->ArgName("items");

}  // namespace

BENCHMARK_MAIN();
