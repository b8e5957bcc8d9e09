// The price-alarm evaluation on the road of every quote: a full list of 100 items, ten of them on the quoted contract,
// none reached, so each quote walks the whole list. The heap must not grow over the run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/user_path.h"
#include "info/alarm_engine.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"

namespace {

namespace fs = std::filesystem;

// Creates no folders, so the parent must already exist; a file of the same name is replaced.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// One futures market "shfe" of 50 contracts c0..c49 in a temporary runtime tree, loaded as at start-up.
class AlarmTree {
  public:
    // Files first, then the change of directory, then InitMarkets, which loads what the earlier
    // steps laid out.
    AlarmTree() {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern);
        for (const char* dir : {"/vexa/program", "/vexa/cfg", "/vexa/data/shfe", "/VexaUser"})
            fs::create_directories(root_ + dir);
        // Zero-filled to the full table size, so market slots not set below read as zero. The
        // market count goes in as two raw bytes at offset 8.
        std::string table(kMarketTableFileSize, '\0');
        const uint16_t count = 1;
        std::memcpy(&table[8], &count, 2);
        MKTINFO m;
        std::memset(&m, 0, sizeof m);
        m.id = 2100;
        m.kind = kMarketFutures;
        std::strcpy(m.folder, "shfe");
        m.capacity = 64;
        m.varietyCount = 1;
        m.openMinute = 900;
        m.closeMinute = 1500;
        m.varieties[0].kind = 100;
        m.varieties[0].sessionCount = 1;
        m.varieties[0].sessionStart[0] = 900;
        m.varieties[0].sessionEnd[0] = 1500;
        std::strcpy(m.extension, "vx");
        std::memcpy(&table[kMarketTableHeader], &m, sizeof m);
        WriteBytes(root_ + "/vexa/cfg/mkinfo.cfg", table);
        const uint32_t version = kDataVersion;
        WriteBytes(root_ + "/vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));
        std::string names;
        // Records are appended back to back, so c7 sits at position 7 of the name table.
        for (int i = 0; i < 50; ++i) {
            NAMEITEM item;
            std::memset(&item, 0, sizeof item);
            std::snprintf(item.code, sizeof item.code, "c%d", i);
            item.decimals = 2;
            item.divisor = 1000;
            item.volumeUnit = 1;
            names.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
        WriteBytes(root_ + "/vexa/data/shfe/nametbl.vx", names);
        // Kept before the move, so that the destructor can return there. UserPath is relative to
        // the program folder: two levels up is the tree's root, which holds VexaUser.
        previous_ = fs::current_path();
        fs::current_path(root_ + "/vexa/program");
        std::snprintf(UserPath, sizeof UserPath, "%s", "..\\..\\VexaUser\\");
        ok_ = InitMarkets(1, nullptr);
    }
    // The markets go first, while their folder still exists, and the process leaves the tree
    // before it is deleted.
    ~AlarmTree() {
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

void BM_CheckQuoteFullList(benchmark::State& state) {
    AlarmTree tree;
    if (!tree.Ok()) {
        state.SkipWithError("the market did not load");
        return;
    }
    // Declared after the tree, so it is destroyed before the tree's destructor takes the markets
    // away.
    TAlarm alarm(nullptr);
    alarm.StopSoundThread();
    TMarketData* market = GetMarket(0);
    const STKPTR quoted(market->FindByCode("c7"));
    for (int i = 0; i < kMaxAlarmItems; ++i) {
        char code[8];
        // i = 0, 10, ... 90 give c7, the quoted contract. The rest fall on c21 to c49, for
        // instance i = 31 gives 20 + 1, so none of them adds to the ten.
        std::snprintf(code, sizeof code, "c%d", i % 10 == 0 ? 7 : 20 + i % 30);
        AlarmData item = NewAlarmItem(STKPTR(market->FindByCode(code)));
        // The quote set below is 12345 raw, or 12.345 over the divisor of 1000. Both lie between
        // 0.001 and 1e9, and its volume of 100 stays under 1e12.
        item.limits[kLimitPriceUp] = 1e9f;
        item.limits[kLimitPriceDown] = 0.001f;
        item.limits[kLimitTotalVolume] = 1e12f;
        alarm.AddItem(item);
    }
    QuoteRecord& quote = market->quotes[quoted.index];
    quote.last = 12345;
    quote.totalVolume = 100;
    // The heap in use before and after the run (glibc's count; a sanitizer build keeps its own heap, where it reads 0).
    const size_t before = mallinfo2().uordblks;
    for (auto _ : state) {
        alarm.CheckQuote(quoted, &quote);
        benchmark::DoNotOptimize(alarm.Item(0).flags);
    }
    // Both counts are unsigned; converting before the subtraction lets a shrunken heap show as a
    // negative number instead of wrapping. Read before Clear, so that freeing the items does not
    // hide growth.
    state.counters["heap_growth_bytes"] = double(mallinfo2().uordblks) - double(before);
    alarm.Clear();
}
BENCHMARK(BM_CheckQuoteFullList);

}  // namespace

BENCHMARK_MAIN();
