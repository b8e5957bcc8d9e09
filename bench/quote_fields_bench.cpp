// The quote board's evaluator over the 800 cells of a 40 x 20 board of price, volume and change fields, as every
// repaint of a full board asks for them; it must allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/bench_tree.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/quote_fields.h"

namespace {

// Atomic because the replaced operator new serves every thread of the program. Its constant
// initial value is in place before any static constructor can allocate.
std::atomic<uint64_t> allocations{0};

}  // namespace

#ifndef __SANITIZE_ADDRESS__
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the program's global new to count calls. A size of zero asks malloc for one byte,
// because malloc(0) may return null while new must not. In an address sanitizer build this block
// is left out and the count stays at zero.
void* operator new(size_t size) {
    ++allocations;
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 40;
// A board's usual columns: prices, volumes, open interest, changes and the book.
constexpr int32_t kColumns[20] = {6, 10, 11, 7, 8, 24, 25, 26, 28, 29, 59, 30, 3, 4, 5, 2, 12, 13, 20, 45};

// Sets up one market of 40 contracts in a folder tree and fills its quotes directly. The tree is
// built first, then the user folder, then the markets are initialised from them; if that fails, no
// quote is written and Ok() returns false, so callers must check it before using the market.
class BoardMarket {
  public:
    BoardMarket() : tree_({Futures()}) {
        fs::create_directories(tree_.Root() / "VexaUser");
        ok_ = InitMarkets(1, nullptr);
        if (!ok_) return;
        TMarketData* m = GetMarket(0);
        for (int i = 0; i < kRows; ++i) {
            QuoteRecord& q = m->quotes[i];
            // Row 0 closes at 3000000 and row 39 at 3039000. The other prices are offsets from the
            // close that keep low < open < last < high.
            q.prevSettlement = q.prevClose = 3000000 + i * 1000;
            q.open = q.prevClose + 2000;
            q.high = q.prevClose + 9000;
            q.low = q.prevClose - 7000;
            q.last = q.prevClose + 3000;
            q.totalVolume = 120000 + i;
            q.amount = q.totalVolume * 3000.0 * 10;
            q.openInterest = 50000;
            q.prevOpenInterest = 49000;
            for (int level = 0; level < 5; ++level) {
                // For row 0 the best bid is the last price, 3003000, and the best ask 3004000.
                // Each deeper level moves 1000 further away, so bids and asks never cross.
                q.bid[level] = {q.last - level * 1000, static_cast<uint32_t>(10 + level)};
                q.ask[level] = {q.last + (level + 1) * 1000, static_cast<uint32_t>(12 + level)};
            }
        }
    }
    bool Ok() const { return ok_; }

  private:
    static bench::Market Futures() {
        bench::Market m;
        m.folder = "fut";
        m.capacity = kRows;
        for (int i = 0; i < kRows; ++i) {
            char code[16];
            snprintf(code, sizeof code, "cu%04d", i);
            bench::AppendRecord(m.names, bench::NameItem(code));
        }
        return m;
    }
    bench::Tree tree_;
    bool ok_ = false;
};

void BM_BoardOfQuoteFields(benchmark::State& state) {
    BoardMarket market;
    if (!market.Ok()) return state.SkipWithError("market not set up");
    // The row pointers are prepared before the allocation count is read, so that setting up the
    // market and rows is not charged to the loop.
    STKPTR rows[kRows];
    for (int i = 0; i < kRows; ++i) rows[i] = STKPTR(GetMarket(0)->nameTable + i);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        double sum = 0;
        for (const STKPTR& row : rows) {
            for (int32_t column : kColumns) {
                double value = 0;
                // A cell for which the evaluator returns false adds nothing to the sum.
                if (GetStockFieldValue(row, column, &value)) sum += value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // The calls to new during the loop, averaged per pass over the 800 cells.
    state.counters["allocations"] =
        benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoardOfQuoteFields)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
