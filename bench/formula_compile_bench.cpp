// The formula compiler: what start-up pays per indicator when the store compiles every stored formula.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "formula/formula_compiler.h"
#include "formula/index_record.h"

namespace {

// Times CompileFormulaText over three formulas, one benchmark run for each place in the table. The
// parameter names go into the index once, before the clock starts, and every pass then compiles
// the same text into that same index.
const char* const kFormulas[] = {
    "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\nDEA:EMA(DIFF,M);\nMACD:2*(DIFF-DEA),COLORSTICK;",
    "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\nK:SMA(RSV,M1,1);\nD:SMA(K,M2,1);\nJ:3*K-2*D;"
    "REFLINE:0,20,80,100;",
    "MID:MA(CLOSE,N);\nUPPER:MID+2*STD(CLOSE,N),COLORRED;\nLOWER:MID-2*STD(CLOSE,N),COLORGREEN;\n"
    "DRAWTEXT(CROSS(CLOSE,UPPER),HIGH,'SELL'),COLORRED,FONTSIZE12;\nSTICKLINE(C>O,C,O,4,0),COLORSYSCOLOR20;",
};

void AddParam(CVxIndex& index, const char* name) {
    CVxIndexParam p{};
    std::strcpy(p.name, name);
    index.AddParam(p);
}

void BM_CompileIndicator(benchmark::State& state) {
    CVxIndex index;
    // These names cover the parameters the three texts use between them: SHORT, LONG and M in the
    // first, N, M1 and M2 in the second, N in the third.
    for (const char* name : {"SHORT", "LONG", "M", "N", "M1", "M2"}) AddParam(index, name);
    const char* text = kFormulas[state.range(0)];
    for (auto _ : state) {
        const bool ok = CompileFormulaText(&index, text, true);
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("compile failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::strlen(text)));
}
// Both ends are included, so a fourth formula is measured only once the upper bound becomes 3.
BENCHMARK(BM_CompileIndicator)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
