#pragma once
// What the quote-path benchmarks share: an index futures market of IF instruments, a view window procedure that
// fetches its data agent's buffer as a view does, and an info client that requests nothing.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_tree.h"
#include "core/window_messages.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "win32/win32.h"

namespace bench {

// The cffex market with one variety IF in a day session split at noon: instruments IF0000, IF0001, ….
inline Market IndexFutures(int instruments) {
    Market m;
    m.folder = "cffex";
    m.varieties = {{"IF", 100, {{900, 1130}, {1300, 1500}}}};
    for (int k = 0; k < instruments; ++k) {
        char code[16];
        snprintf(code, sizeof code, "IF%04d", k);
        NAMEITEM item = NameItem(code);
        item.multiplier = 300;
        item.volumeUnit = 1;
        AppendRecord(m.names, item);
    }
    return m;
}

inline LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DATA_AGENT) {
        // What a view does first: fetch the buffer afresh.
        void* data = nullptr;
        int n = 0;
        if (CDataAgent* agent = GetDataAgent(static_cast<int>(lParam))) agent->GetData(&data, &n);
        benchmark::DoNotOptimize(data);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class NoRequests : public InfoClientRequests {
  public:
    int DownloadNameTableHeads(int) override { return 0; }
    int DownloadNameTable(int) override { return 0; }
    int DownloadFinanceTable(int) override { return 0; }
    int DownloadBondValues(int) override { return 0; }
    void RequestTicks(int, int, int) override {}
    void RequestTickDetail(int, int, int, int) override {}
    void RequestTrend(int, int, int) override {}
    void RequestHistoryTrend(int, int, PackedDateTime, int) override {}
    void RequestHistoryBars(int, int, int, int, int, int, int) override {}
};

}  // namespace bench
