// The F10 section text on its way to the screen: 100,000 Chinese characters of UTF-8 (about 300 KB) converted to
// GBK by the one converter, whose buffers are kept from the conversion before.
#include <benchmark/benchmark.h>

#include <string>

#include "info/utf8_converter.h"

namespace {

void BM_F10TextToGbk(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += i % 50 == 49 ? "\n" : "\xe9\x93\x9c";  // 铜, a line every 50
    ConVertUtf8ToChar converter;
    converter.Convert(text.c_str());  // grown once, as the first long page grows it
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.Convert(text.c_str()));
        benchmark::DoNotOptimize(converter.Result());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_F10TextToGbk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
