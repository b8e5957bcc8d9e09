#pragma once
// The main of the benchmarks that need the application object (windows, fonts, the GUI thread): offscreen unless
// a display is asked for.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "win32/layer.h"

#define VX_BENCHMARK_APPLICATION_MAIN()                                            \
    int main(int argc, char** argv) {                                              \
        if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1); \
        VxInitApplication(argc, argv);                                             \
        benchmark::Initialize(&argc, argv);                                        \
        benchmark::RunSpecifiedBenchmarks();                                       \
        benchmark::Shutdown();                                                     \
        VxShutdownApplication();                                                   \
        return 0;                                                                  \
    }
