// The real-time quote path: 10,000 pushed records of ten-level quotes (kind 3) over 256 subscribed instruments in
// four markets of 10,000 instruments each, cut from the stream, parsed and applied to the market table; beside it
// the bare copy of the same records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "net/real_clnt.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMarkets = 4;
constexpr int kInstruments = 10000;
constexpr int kSubscribed = 256;
constexpr int kRecords = 10000;
constexpr int kRecordsPerFrame = 30;

std::string Code(int market, int i) {
    char code[16];
    snprintf(code, sizeof code, "m%dc%05d", market, i);
    return code;
}

uint16_t MarketId(int market) {
    return uint16_t(2000 + 100 * market);
}

std::vector<bench::Market> FuturesMarkets() {
    std::vector<bench::Market> markets;
    for (int market = 0; market < kMarkets; ++market) {
        bench::Market& m = markets.emplace_back();
        m.id = int16_t(MarketId(market));
        m.folder = {'f', char('0' + market)};
        m.zoneHours = 0;
        m.capacity = kInstruments;
        m.openMinute = 540;
        m.closeMinute = 900;
        for (int i = 0; i < kInstruments; ++i) bench::AppendRecord(m.names, bench::NameItem(Code(market, i)));
    }
    return markets;
}

// A runtime tree with four futures markets, built through the market table, all running.
class QuoteTree {
  public:
    QuoteTree() : tree_(FuturesMarkets()) {
        fs::create_directories(tree_.Root() / "VexaUser");
        ok_ = InitMarkets(1, nullptr) && MarketCount == kMarkets;
        for (int market = 0; ok_ && market < kMarkets; ++market) GetMarket(market)->marketState = kMarketRunning;
    }
    bool Ok() const { return ok_; }

  private:
    bench::Tree tree_;
    bool ok_ = false;
};

// The pushed records (with their 2-byte headers), the subscribed instruments in turn with moving prices.
std::vector<std::string> Records() {
    std::vector<std::string> records;
    for (int r = 0; r < kRecords; ++r) {
        const int n = r % kSubscribed;
        const int market = n % kMarkets;
        quotesim::QuoteFields q;
        q.marketId = MarketId(market);
        q.code = Code(market, n * 37 % kInstruments);
        q.time = 100000 + uint32_t(r / 1000);
        q.last = 5000 + (r * 7) % 50;
        q.high = 5100;
        q.low = 4900;
        q.totalVolume = 100 + r;
        q.currentVolume = 1;
        for (int i = 0; i < 10; ++i) {
            q.bids[size_t(i)] = {q.last - 1 - i, uint32_t(10 + (r + i) % 30)};
            q.asks[size_t(i)] = {q.last + 1 + i, uint32_t(10 + (r + 2 * i) % 30)};
        }
        records.push_back(quotesim::QuoteRecordBytes(3, q));
    }
    return records;
}

// The records in plain frames of kRecordsPerFrame.
std::string Stream() {
    std::string stream, records;
    const std::vector<std::string> all = Records();
    for (size_t r = 0; r < all.size(); ++r) {
        records += all[r];
        if ((r + 1) % kRecordsPerFrame == 0 || r + 1 == all.size()) {
            stream += quotesim::RecordsFrame(records, quotesim::Packing::Plain);
            records.clear();
        }
    }
    return stream;
}

void BM_ApplyKind3Records10kOver256(benchmark::State& state) {
    QuoteTree tree;
    if (!tree.Ok()) {
        state.SkipWithError("the market table did not build");
        return;
    }
    const std::string stream = Stream();
    TRealDataClnt client;
    for (auto _ : state) {
        // In receive-sized pieces, as a socket delivers them.
        for (size_t at = 0; at < stream.size(); at += 4096) {
            const int length = int(stream.size() - at < 4096 ? stream.size() - at : 4096);
            if (!client.FeedReceived(stream.data() + at, length)) {
                state.SkipWithError("the stream broke");
                return;
            }
        }
    }
    // Items are records: the per-item time is the time of one record.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ApplyKind3Records10kOver256)->Unit(benchmark::kMillisecond);

// The reference beside it: each record's bytes copied by memcpy into its instrument's place in a table of 256, the
// least any apply of it does.
void BM_CopyKind3Records10kOver256(benchmark::State& state) {
    const std::vector<std::string> records = Records();
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    const size_t size = records[0].size();
    std::vector<char> table(size * kSubscribed);
    for (auto _ : state) {
        for (int r = 0; r < kRecords; ++r)
            memcpy(&table[size * size_t(r % kSubscribed)], bytes.data() + size * size_t(r), size);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CopyKind3Records10kOver256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
