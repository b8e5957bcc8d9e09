// The market table built offline at start-up: 40 markets and 30,000 instruments read from mkinfo.cfg, their
// name tables and quote snapshots, with every market's clock and trading day set.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/current_packed_time.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMarkets = 40;
constexpr int kInstrumentsPerMarket = 750;

void CopyField(char* field, size_t size, const std::string& text) {
    memcpy(field, text.data(), std::min(text.size(), size - 1));
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A runtime tree of 40 markets with a night session each second market.
class MarketsTree {
  public:
    MarketsTree() {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "vexa/program");
        std::string table(kMarketTableFileSize, '\0');
        uint16_t count = kMarkets;
        memcpy(&table[8], &count, 2);
        for (int i = 0; i < kMarkets; ++i) {
            MKTINFO m;
            memset(&m, 0, sizeof m);
            m.id = static_cast<int16_t>(2000 + i);
            m.kind = i % 3 == 0 ? 1 : 0;
            CopyField(m.folder, sizeof m.folder, "mkt" + std::to_string(i));
            m.zoneHours = 8;
            m.capacity = 1000;
            m.openMinute = i % 2 ? 2100 : 900;
            m.closeMinute = i % 2 ? 3900 : 1500;
            m.varietyCount = 8;
            for (int v = 0; v < 8; ++v) {
                VARIETYINFO& var = m.varieties[v];
                var.kind = 100;
                CopyField(var.code, sizeof var.code, "V" + std::to_string(v));
                var.sessionCount = 3;
                uint16_t starts[3] = {900, 1030, 1330}, ends[3] = {1015, 1130, 1500};
                memcpy(var.sessionStart, starts, sizeof starts);
                memcpy(var.sessionEnd, ends, sizeof ends);
            }
            strcpy(m.extension, "vx");
            memcpy(&table[kMarketTableHeader + i * sizeof(MKTINFO)], &m, sizeof m);

            std::string names, quotes;
            for (int k = 0; k < kInstrumentsPerMarket; ++k) {
                NAMEITEM item;
                memset(&item, 0, sizeof item);
                item.variety = static_cast<uint8_t>(k % 8);
                CopyField(item.code, sizeof item.code, "C" + std::to_string(i * 10000 + k) + "  ");
                CopyField(item.name, sizeof item.name, "合约" + std::to_string(k));
                item.divisor = 1000;
                names.append(reinterpret_cast<const char*>(&item), sizeof item);
                QuoteRecord q;
                memset(&q, 0, sizeof q);
                q.last = 1000 + k;
                quotes.append(reinterpret_cast<const char*>(&q), sizeof q);
            }
            fs::path folder = root_ / "vexa/data" / m.folder;
            WriteBytes(folder / "nametbl.vx", names);
            WriteBytes(folder / "real.vx", quotes);
        }
        WriteBytes(root_ / "vexa/cfg/mkinfo.cfg", table);
        uint32_t version = kDataVersion;
        WriteBytes(root_ / "vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));
        previous_ = fs::current_path();
        fs::current_path(root_ / "vexa/program");
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
    }
    ~MarketsTree() {
        DestroyMarkets();
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

  private:
    fs::path root_, previous_;
};

void BM_InitMarketsOffline(benchmark::State& state) {
    MarketsTree tree;
    for (auto _ : state) {
        if (!InitMarkets(1, nullptr)) state.SkipWithError("InitMarkets failed");
        state.PauseTiming();
        int instruments = 0;
        for (int i = 0; i < kMarkets; ++i) instruments += GetMarket(i)->instrumentCount;
        if (instruments != kMarkets * kInstrumentsPerMarket) state.SkipWithError("instruments missing");
        DestroyMarkets();  // writes the quote files back, as shutdown does
        state.ResumeTiming();
    }
    state.counters["instruments"] = kMarkets * kInstrumentsPerMarket;
}
BENCHMARK(BM_InitMarketsOffline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
