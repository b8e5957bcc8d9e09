// Instrument lookup by code, as the real-time client runs it for every pushed record: 100,000 lookups in a market
// of 8,000 instruments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "marketdata/data_io.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"

namespace {

namespace fs = std::filesystem;

constexpr int kInstruments = 8000;
constexpr int kLookups = 100000;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Code(int i) {
    char code[16];
    snprintf(code, sizeof code, "ab%04d", i);
    return code;
}

// A runtime tree with one futures market of kInstruments instruments, built through the market table.
class LookupTree {
  public:
    LookupTree() {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern);
        for (const char* dir : {"/vexa/program", "/vexa/cfg", "/vexa/data/fut", "/VexaUser"})
            fs::create_directories(root_ + dir);

        std::string table(kMarketTableFileSize, '\0');
        uint16_t count = 1;
        memcpy(&table[8], &count, 2);
        MKTINFO m;
        memset(&m, 0, sizeof m);
        m.id = 2000;
        m.kind = kMarketFutures;
        strcpy(m.folder, "fut");
        m.capacity = kInstruments;
        m.varietyCount = 1;
        m.openMinute = 900;
        m.closeMinute = 1500;
        m.varieties[0].kind = 100;
        m.varieties[0].sessionCount = 1;
        m.varieties[0].sessionStart[0] = 900;
        m.varieties[0].sessionEnd[0] = 1500;
        strcpy(m.extension, "vx");
        memcpy(&table[kMarketTableHeader], &m, sizeof m);
        WriteBytes(root_ + "/vexa/cfg/mkinfo.cfg", table);

        uint32_t version = kDataVersion;
        WriteBytes(root_ + "/vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));
        std::string names;
        for (int i = 0; i < kInstruments; ++i) {
            NAMEITEM item;
            memset(&item, 0, sizeof item);
            strcpy(item.code, Code(i).c_str());
            item.divisor = 1000;
            names.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
        WriteBytes(root_ + "/vexa/data/fut/nametbl.vx", names);

        previous_ = fs::current_path();
        fs::current_path(root_ + "/vexa/program");
        ok_ = InitMarkets(1, nullptr);
    }
    ~LookupTree() {
        DestroyMarkets();
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    bool Ok() const { return ok_; }

  private:
    std::string root_;
    fs::path previous_;
    bool ok_ = false;
};

// Codes as pushed records name them, upper-cased as a server may send them, in an order unrelated to the table's.
std::vector<std::string> PushedCodes() {
    std::vector<std::string> codes;
    uint32_t seed = 12345;
    for (int i = 0; i < kLookups; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string code = Code(static_cast<int>((seed >> 8) % kInstruments));
        code[0] = 'A';
        codes.push_back(code);
    }
    return codes;
}

void BM_FindInstrument100kIn8000(benchmark::State& state) {
    LookupTree tree;
    if (!tree.Ok()) {
        state.SkipWithError("the market table did not build");
        return;
    }
    std::vector<std::string> codes = PushedCodes();
    for (auto _ : state) {
        for (const std::string& code : codes) benchmark::DoNotOptimize(FindInstrument(code.c_str(), 0));
    }
    // Items are lookups: the per-item time is the time of one lookup.
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_FindInstrument100kIn8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
