// Decoding of compressed reply bodies: 10,000 bodies of 8 KB of bar records, as the info client receives them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/frame_header.h"
#include "net/lcompress_lite.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/wmc15_encoder.h"

namespace {

// 8 KB of 48-byte bars drawn from one instrument's price walk.
std::string BarBody(marketgen::PriceWalk& walk, uint32_t& minute) {
    std::string body;
    while (body.size() + 48 <= 8192) {
        int32_t fields[12] = {};
        fields[0] = static_cast<int32_t>(minute++);
        int32_t open = walk.Current();
        int32_t close = walk.Next();
        fields[1] = close;
        fields[2] = open;
        fields[3] = open > close ? open + 10 : close + 10;
        fields[4] = open < close ? open - 10 : close - 10;
        fields[5] = 100 + (close & 0xFF);
        fields[6] = 250000;
        body.append(reinterpret_cast<const char*>(fields), sizeof fields);
    }
    body.resize(8192, '\0');
    return body;
}

std::vector<std::string> CompressedBodies(int count) {
    marketgen::SyntheticMarket market(20260105, 20260105);
    std::vector<std::string> bodies;
    for (const auto& m : market.Markets())
        for (const auto& instrument : m.instruments) {
            if (static_cast<int>(bodies.size()) == count) return bodies;
            marketgen::PriceWalk walk = market.WalkOf(m, instrument);
            uint32_t minute = 0;
            bodies.push_back(quotesim::EncodeWmc15(BarBody(walk, minute)));
        }
    return bodies;
}

void DecodeTenThousandBodies(benchmark::State& state) {
    static const std::vector<std::string> bodies = CompressedBodies(64);
    static LCompressLite decoder;
    static char out[kDecompressBufferSize];
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const std::string& body = bodies[static_cast<size_t>(i) % bodies.size()];
            int length = 0;
            int result = decoder.Decode(body.data(), static_cast<int>(body.size()), out, sizeof out, &length);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(length);
        }
    }
    state.counters["per_body"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DecodeTenThousandBodies)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
