// The candlestick chart kept live: a changed or appended newest bar computes pane 0 at once and the rest in the
// deferred pass, each from two bars back with the working state carried over, and leaves every indicator of every
// pane as a whole computation over the same bars does.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

using TechLiveBar = TechTest;

// Every byte every variable and drawing of every indicator of every pane holds for the computed bars, by name.
struct Results {
    std::vector<std::string> names;
    std::vector<std::string> bytes;
};

// Names and bytes grow together, so one index serves both. A null pointer still adds its name,
// with empty bytes, so a series that only one of the two computations allocated shows up as a
// difference.
void Keep(Results& r, const std::string& name, const void* data, size_t size) {
    r.names.push_back(name);
    r.bytes.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
}

Results Snapshot(const TTechForm* chart) {
    Results r;
    for (int p = 0; p < chart->PaneCount(); ++p) {
        for (const CVxIndex* c = chart->panes[p]; c; c = c->next) {
            const std::string at = std::to_string(p) + "." + c->name;
            // The count is kept as an entry of its own, so a pass that covers too few bars is
            // reported by name besides the shorter series that follow from it.
            Keep(r, at + " bars", &c->computedCount, sizeof c->computedCount);
            for (const CVxIndexVariable* v = c->variables; v; v = v->next)
                Keep(r, at + "." + v->name, v->series, c->computedCount * IndexSeriesElementSize(v->lineKind));
            int k = 0;
            for (const CVxIndexDraw* d = c->draws; d; d = d->next, ++k) {
                const std::string draw = at + " draw " + std::to_string(k);
                // The mask holds one bit per bar, rounded up to whole bytes: 10 bars take (10 + 7)
                // / 8 = 2 bytes. The spare bits of the last byte are compared too.
                if (d->mask) Keep(r, draw + " mask", d->mask, (c->computedCount + 7) / 8);
                for (int s = 0; s < 4; ++s)
                    if (d->series[s]) Keep(r, draw + " " + std::to_string(s), d->series[s], c->computedCount * 8);
            }
        }
    }
    return r;
}

// A live change to the agent's bars, as the quote feed makes them.
struct Live {
    const char* what;
    // The count is the agent's own, by reference, so a case that appends a bar must raise it. An
    // empty function selects the tick loop in the test.
    std::function<void(BarRecord* bars, int& count)> change;
};

// Makes the following day's bar, opening at the previous close with high and low 15 beyond the
// body. An open of 10410 and a close of 10200 give a high of 10425 and a low of 10185. Fields not
// set here are copied from the previous bar.
BarRecord After(const BarRecord& last, int32_t close) {
    BarRecord b = last;
    PackedDateTime t = PackedDateTime::FromValue(last.time);
    NextDay(t);
    b.time = t.Value();
    b.open = last.close;
    b.close = close;
    b.high = std::max(b.open, close) + 15;
    b.low = std::min(b.open, close) - 15;
    b.volume = 700;
    return b;
}

TEST_F(TechLiveBar, QuickPassesLeaveEveryPaneAsAWholeComputation) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(5, {"K", "VOL", "MACD", "KDJ", "RSI"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->PaneCount(), 5);
    ASSERT_NE(chart->panes[0]->next, nullptr) << "MA on K";
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    auto* agentBars = static_cast<BarRecord*>(agent->records);
    // The cases write new bars directly behind the last one without growing the block, so its
    // capacity in bars is worked out from the heap block's size.
    const uint32_t room = static_cast<uint32_t>(GuardedSize(agent->records) / sizeof(BarRecord));

    const std::vector<Live> cases = {
        {"the last close up", [](BarRecord* b, int& n) { b[n - 1].close += 37; }},
        {"the last close down past the low",
         [](BarRecord* b, int& n) {
             b[n - 1].close -= 90;
             b[n - 1].low = b[n - 1].close;
         }},
        {"the last bar's high, low and volume",
         [](BarRecord* b, int& n) {
             b[n - 1].high += 60;
             b[n - 1].low -= 40;
             b[n - 1].volume += 321;
         }},
        {"a new bar", [](BarRecord* b, int& n) { b[n] = After(b[n - 1], 10480), ++n; }},
        {"the last bar changed and a new bar",
         [](BarRecord* b, int& n) {
             b[n - 1].close += 12;
             b[n] = After(b[n - 1], 10390), ++n;
         }},
        {"three new bars at once",
         [](BarRecord* b, int& n) {
             // The count rises after each bar, so b[n - 1] is the bar just added and each new one
             // opens at its predecessor's close.
             for (int32_t close : {10410, 10410, 10200}) b[n] = After(b[n - 1], close), ++n;
         }},
        {"twenty ticks, each with its quick passes, then a new bar", nullptr},
    };
    // Runs both passes by hand: the agent's update message, then the periodic recompute task.
    // Nothing waits for a timer, so the results are complete when the snapshot is taken.
    auto quick = [&] {
        SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
        chart->ViewCommand(ViewCommand::Periodic, chart->attr.contract.Get(), int32_t(PeriodicTask::Recompute), 0);
    };
    // The cases share one chart and one set of bars and undo nothing, so each starts from the bars
    // the previous one left and from the whole computation that ended it.
    for (const Live& c : cases) {
        // Three is the most bars a single case appends.
        ASSERT_LT(static_cast<uint32_t>(agent->count) + 3, room) << c.what;
        if (c.change) {
            c.change(agentBars, agent->count);
            quick();
        } else {
            for (int i = 0; i < 20; ++i) {
                // Over 20 ticks the close drops 25 seven times and rises 18 thirteen times, a net
                // gain of 59, so the newest bar is recomputed while moving both ways.
                agentBars[agent->count - 1].close += (i % 3 == 0 ? -25 : 18);
                agentBars[agent->count - 1].volume += 5;
                quick();
            }
            agentBars[agent->count] = After(agentBars[agent->count - 1], 10300), ++agent->count;
            quick();
        }
        ASSERT_EQ(chart->barCount, static_cast<uint32_t>(agent->count)) << c.what;
        // This copy must be taken before CalcIndicators, which recomputes the same indicators that
        // the second snapshot reads.
        const Results live = Snapshot(chart);
        chart->CalcIndicators(nullptr, false);
        const Results whole = Snapshot(chart);
        // Equal name lists are required first, since the loop below uses one index for both byte
        // lists. The bytes are then compared exactly, with no tolerance for rounding.
        ASSERT_EQ(live.names, whole.names) << c.what;
        for (size_t k = 0; k < whole.names.size(); ++k)
            EXPECT_TRUE(live.bytes[k] == whole.bytes[k]) << c.what << ": " << whole.names[k];
    }
}

}  // namespace
}  // namespace vxtest
