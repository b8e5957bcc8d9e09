// The trading timer's position poll on the round that sends, over 500 position lines none of which is flagged
// (under 20 µs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"

namespace {

int sent = 0;
int Query(InvestorPosition_Lite*, char, char, int) {
    return ++sent, 0;
}

void BM_PollUnflaggedPositions(benchmark::State& state) {
    TraderApi = {};
    TraderApi.QuerySinglePosition = Query;
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    area.Events().Session().TradingPage = TradingPage::Trade;
    for (int i = 0; i < 500; ++i) {
        InvestorPosition_Lite p;
        memset(&p, 0, sizeof p);
        snprintf(p.code, sizeof p.code, "c%04d", i);
        p.direction = i % 2 ? '3' : '2';
        p.hedgeFlag = '1';
        p.volume = 1 + i % 7;
        area.Stores().positions.Add(p);
    }
    for (auto _ : state) {
        // Three ticks, one of which walks the lines; the two quiet ones only count.
        area.PollDirtyPositions();
        area.PollDirtyPositions();
        area.PollDirtyPositions();
    }
    if (sent != 0) state.SkipWithError("an unflagged line was queried");
    TraderApi = {};
}
BENCHMARK(BM_PollUnflaggedPositions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
