// The drawing tools: one composition of 128 placed objects of every kind on a 15,000-slot axis into a 1920x1080
// bitmap (each object maps its anchors, derives its points and draws), and one chart's load and save in a
// drawn-line file of 5,000 records.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "charts/line_files.h"
#include "charts/line_object.h"
#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "marketdata/data_records.h"
#include "win32/wingdi.h"

namespace {

// Measures drawn-line objects in two settings: recalculating and drawing 128 of them into a
// bitmap, and loading or saving the 50 that belong to one chart in a shared file. Axis supplies
// synthetic bars and their times, and PlacedObjects hangs objects on its last 300 slots. LineFile
// uses such objects to write a temporary file for the load and save runs. The objects' contexts
// are made from pointers into an Axis, so each benchmark keeps its Axis alive longer than the
// objects.
constexpr int kSlots = 15000;
constexpr int kVisible = 300;
constexpr int kObjects = 128;
constexpr int kFileRecords = 5000;
const RECT kPlot{61, 18, 1859, 1040};

// Bars and times share one slot index, and both hold the same time for a slot. Bar prices are a
// thousand times the scale used for the anchors: a close of 3,000,000 goes with an anchor price of
// 3000.
struct Axis {
    Axis() : bars(kSlots), times(kSlots) {
        for (int i = 0; i < kSlots; ++i) {
            BarRecord& b = bars[i];
            b = BarRecord{};
            b.time = times[i] = static_cast<uint32_t>(1000 + 5 * i);
            b.close = (3000 + (i % 97)) * 1000;
            b.high = b.close + 8000;
            b.low = b.close - 8000;
        }
    }
    // The vectors get their size in the constructor and are not resized later, so the raw pointers
    // handed over here stay valid as long as the Axis lives.
    CLineContext Context() const {
        CLineContext c;
        c.Init(0, STKPTR(0, 255, 0), times.data(), kSlots, bars.data(), kSlots, kSlots - kVisible, kVisible, &kPlot,
               2950, 3150, 4.5, 1.5);
        return c;
    }
    std::vector<BarRecord> bars;
    std::vector<uint32_t> times;
};

// Objects of every kind but the text, anchored in the visible stretch of the axis.
std::vector<std::unique_ptr<TLine>> PlacedObjects(const Axis& axis) {
    // With 25 kinds and 128 objects, the first three kinds occur six times and the others five.
    // The first 50 objects, which the file benchmarks use, hold each kind twice.
    const unsigned kinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 29};
    std::vector<std::unique_ptr<TLine>> lines;
    for (int i = 0; i < kObjects; ++i) {
        std::unique_ptr<TLine> line(CreateLineObject(kinds[i % (sizeof kinds / sizeof kinds[0])]));
        line->context = axis.Context();
        line->state = LINE_PLACED;
        // The first anchor falls in slots 14700 to 14899 and the second at most 79 later, so both
        // stay on the axis. For i = 10 they are slots 14770 and 14800, at prices 3010 and 3050.
        const int first = kSlots - kVisible + (i * 7) % 200;
        line->anchors[0].time = axis.times[first];
        line->anchors[0].price = static_cast<float>(3000 + (i % 40));
        if (line->anchorCount > 1) {
            line->anchors[1].time = axis.times[first + 20 + i % 60];
            line->anchors[1].price = static_cast<float>(3060 - (i % 50));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_ComposeLines(benchmark::State& state) {
    ColorScheme.colors[0] = 0;
    ColorScheme.colors[34] = 0x00FFFF;
    Axis axis;
    auto lines = PlacedObjects(axis);
    HDC dc = CreateCompatibleDC(nullptr);
    EDibBitmap dib;
    dib.Create(dc, 1920, 1080);
    HGDIOBJ previous = dib.Select(dc);
    for (auto _ : state) {
        // The bitmap is not cleared between iterations, so later passes draw over the same shapes.
        for (auto& line : lines) line->RecalcAndDraw(dc, false);
        benchmark::DoNotOptimize(dib.bits);
    }
    // The bitmap leaves the DC before the DC is deleted; dib itself goes at the end of the
    // function.
    dib.Deselect(previous);
    DeleteDC(dc);
}
BENCHMARK(BM_ComposeLines)->Unit(benchmark::kMillisecond);

class LineFile {
  public:
    LineFile() {
        char folder[] = "/tmp/line_bench_XXXXXX";
        dir_ = mkdtemp(folder) ? folder : "/tmp";
        path = dir_ + "/linerec.dat";
        // 5,000 records of 50 contracts and two periods; the measured chart owns 50 of them.
        std::vector<std::unique_ptr<TLine>> all = PlacedObjects(axis);
        std::vector<TLine*> own;
        for (int i = 0; i < 50; ++i) own.push_back(all[i % kObjects].get());
        const char* names[] = {"KLINE"};
        // Writes 100 charts of 50 records, c0 to c99, with 8 for even numbers and 4 for odd ones.
        // The key measured below, c40 with 8, is therefore among them.
        for (int chart = 0; chart < kFileRecords / 50; ++chart) {
            const std::string code = "c" + std::to_string(chart);
            SaveChartLines(path, LineChartKey{"SHFE", code.c_str(), chart % 2 ? 4 : 8}, names, 1, own.data(), 50);
        }
    }
    ~LineFile() {
        // The file goes first because rmdir removes only an empty directory.
        unlink(path.c_str());
        rmdir(dir_.c_str());
    }
    Axis axis;
    std::string path;

  private:
    std::string dir_;
};

void BM_LoadChartLines(benchmark::State& state) {
    LineFile file;
    LinePane pane{"KLINE", file.axis.Context()};
    TLine* table[kMaxChartLines];
    for (auto _ : state) {
        const int n = LoadChartLines(file.path, LineChartKey{"SHFE", "c40", 8}, &pane, 1, table, kMaxChartLines);
        if (n != 50) state.SkipWithError("the chart's records were not loaded");
        // The loaded objects belong to the caller and are deleted within the timing. SkipWithError
        // does not leave the loop body, so this also runs after a wrong count.
        for (int i = 0; i < n; ++i) delete table[i];
    }
}
BENCHMARK(BM_LoadChartLines)->Unit(benchmark::kMillisecond);

void BM_SaveChartLines(benchmark::State& state) {
    LineFile file;
    // Declared after file, so the objects are destroyed before the axis their contexts were made
    // from.
    auto lines = PlacedObjects(file.axis);
    std::vector<TLine*> own;
    for (int i = 0; i < 50; ++i) own.push_back(lines[i].get());
    const char* names[] = {"KLINE"};
    for (auto _ : state) {
        if (!SaveChartLines(file.path, LineChartKey{"SHFE", "c40", 8}, names, 1, own.data(), 50))
            state.SkipWithError("the file was not written");
    }
}
BENCHMARK(BM_SaveChartLines)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
