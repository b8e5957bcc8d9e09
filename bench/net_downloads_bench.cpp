// Renewing a market's 10,000-entry name table from its reply packets (target: under 50 ms), and merging 5,000 bond
// records into a bond file that already holds 5,000 (target: under 200 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_tree.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/normal_clnt.h"
#include "net/startup_downloads.h"

namespace {

constexpr int kInstruments = 10000;
constexpr int kPerReply = 150;
constexpr uint16_t kMarketId = 2100;

// One futures market with room for the table and none of it yet.
bench::Market Copper() {
    bench::Market m;
    m.id = int16_t(kMarketId);
    m.folder = "bench";
    m.capacity = kInstruments + 100;
    m.varieties = {{"cu"}};
    return m;
}

// The runtime tree with the market built; the program folder is the current directory.
class BenchTree {
  public:
    BenchTree() : tree_({Copper()}) { InitMarkets(1, nullptr); }

  private:
    bench::Tree tree_;
};

// The info client's reply dispatch, fed one packet at a time.
class ReplyFeeder : public TNormalClnt {
  public:
    void Feed(uint8_t type, const std::string& body) {
        header_ = FrameHeader{kFrameMagic, type, 1, 0, uint16_t(body.size()), 0, 0, 0};
        DispatchReply(body.data(), int(body.size()));
    }
};

std::vector<std::string> NameTableReplies() {
    std::vector<std::string> replies;
    for (int first = 0; first < kInstruments; first += kPerReply) {
        const int count = first + kPerReply <= kInstruments ? kPerReply : kInstruments - first;
        std::string body(kNameTableHeadSize, '\0');
        const uint16_t fields[] = {kMarketId, uint16_t(first), uint16_t(count), uint16_t(kInstruments)};
        memcpy(&body[6], fields, sizeof fields);
        for (int i = first; i < first + count; ++i) {
            std::string entry(kServerNameItemSize, '\0');
            std::string code = "cu" + std::to_string(100000 + i) + "  ";
            memcpy(&entry[2], code.data(), code.size());
            body += entry;
        }
        replies.push_back(body);
    }
    return replies;
}

void BM_RenewNameTable(benchmark::State& state) {
    BenchTree tree;
    ReplyFeeder client;
    const std::vector<std::string> replies = NameTableReplies();
    for (auto _ : state) {
        for (const std::string& reply : replies) client.Feed(kFrameNameTableUpdate, reply);
        benchmark::DoNotOptimize(GetMarketByCode(kMarketId)->instrumentCount);
    }
    state.counters["instruments"] = GetMarketByCode(kMarketId)->instrumentCount;
}
BENCHMARK(BM_RenewNameTable)->Unit(benchmark::kMillisecond);

std::string BondRecords(int first, int count) {
    std::string records;
    for (int i = first; i < first + count; ++i) {
        std::string r(kBondInfoFileRecord, char(i));
        const int16_t market = 1000;
        memcpy(&r[0], &market, 2);
        memset(&r[2], 0, 21);
        std::string code = "B" + std::to_string(i);
        memcpy(&r[2], code.data(), code.size());
        records += r;
    }
    return records;
}

void BM_MergeBondRecords(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vx_bond_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "BondsInfo.dat").string();
    const std::string held = BondRecords(0, 5000);
    // Half the merged records replace held ones, half are new.
    const std::string fresh = BondRecords(2500, 5000);
    for (auto _ : state) {
        state.PauseTiming();
        bench::WriteBytes(path, held);
        state.ResumeTiming();
        MergeBondRecords(path.c_str(), fresh.data(), 5000, kBondInfoFileRecord);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MergeBondRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
