// Indicator evaluation over a bar series and the default colours of its lines.
#include "formula/index_calc.h"

#include <algorithm>
#include <cstring>

#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "core/gui_thread.h"
#include "formula/eval_context.h"
#include "formula/index_draw_eval.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "formula/series_eval.h"
#include "marketdata/data_records.h"
#include "win32/winuser.h"

// Turns a bar series into the stored results of a compiled indicator and gives its lines default
// colours. CalcIndex walks the chain; for each indicator CalcOne picks the first bar to recompute,
// has the buffers sized, then evaluates the variables and after them the drawing statements.
// Buffer sizing and the room check before writing both take the bytes per bar from this switch, so
// a line kind with its own record type must be known here. computedCount carries state between
// calls: it decides where an incremental run resumes.
size_t IndexSeriesElementSize(uint8_t lineKind) {
    switch (lineKind) {
        case kLineKStick:
        case kLineBarStick:
            return sizeof(BarRecord);
        case kLineTowerStick:
            return sizeof(TowerRecord);
        case kLinePointFigure:
            return 16;
        default:
            return sizeof(double);
    }
}

namespace {

// Buffers grow in steps of 2048 bars so that appended bars rarely need a new one.
constexpr uint64_t kBarStep = 2048;

// Makes the buffer hold at least need bytes; a new one gets capacity bytes, zeroed, and with keep the old contents.
bool SizeBuffer(void*& buffer, uint64_t need, uint64_t capacity, bool keep) {
    // A missing buffer counts as 0 bytes, so a need of 0 succeeds and leaves it null. On failure
    // the old buffer stays in place with its contents; it is freed only after they have been
    // copied.
    const uint64_t have = buffer ? GuardedSize(buffer) : 0;
    if (have >= need) return true;
    if (capacity > SIZE_MAX) return false;
    void* grown = GuardedAlloc(static_cast<size_t>(capacity));
    if (!grown) return false;
    if (keep && buffer) std::memcpy(grown, buffer, static_cast<size_t>(std::min(have, capacity)));
    GuardedFree(buffer);
    buffer = grown;
    return true;
}

// A T*& cannot bind to the void*& that SizeBuffer takes, so the pointer goes through a local and
// is written back, unchanged if the call failed.
template <typename T>
bool SizeTyped(T*& buffer, uint64_t need, uint64_t capacity, bool keep) {
    void* raw = buffer;
    const bool ok = SizeBuffer(raw, need, capacity, keep);
    buffer = static_cast<T*>(raw);
    return ok;
}

// A false return can leave some buffers grown and the later ones as they were; CalcOne then leaves
// computedCount at 0.
bool SizeBuffers(CVxIndex* index, uint32_t count, uint32_t start, bool incremental) {
    // Rounds up in 64 bits to whole steps: 2048 bars give 2048, 2049 give 4096 and 0 gives 0. The
    // result is a multiple of 8, so cap / 8 bytes hold exactly one mask bit per bar.
    const uint64_t cap = (count + kBarStep - 1) / kBarStep * kBarStep;
    for (CVxIndexVariable* v = index->variables; v; v = v->next) {
        const uint64_t element = IndexSeriesElementSize(v->lineKind);
        if (!SizeBuffer(v->series, count * element, cap * element, incremental)) return false;
    }
    for (CVxIndexDraw* d = index->draws; d; d = d->next) {
        const uint32_t wanted = DrawKindSeries(d->kind);
        if (DrawKindHasMask(d->kind)) {
            const uint64_t bytes = (static_cast<uint64_t>(count) + 7) / 8;
            if (!SizeTyped(d->mask, bytes, cap / 8, incremental)) return false;
            if (incremental) {
                // Bits of the restart byte below the restart bar stay; everything after it goes.
                if (start < count) {
                    // With start 13 this is byte 1 and the mask is 31: bits 0 to 4, bars 8 to 12,
                    // survive, and clearing goes on from byte 2. A start divisible by 8 gives mask
                    // 0 and empties the byte.
                    d->mask[start / 8] &= static_cast<uint8_t>((1u << (start % 8)) - 1);
                    const uint64_t from = start / 8 + 1;
                    if (from < bytes) std::memset(d->mask + from, 0, static_cast<size_t>(bytes - from));
                }
            } else if (bytes) {
                std::memset(d->mask, 0, static_cast<size_t>(bytes));
            }
        }
        for (int k = 0; k < 4; ++k) {
            if (!(wanted & (1u << k))) continue;
            if (!SizeTyped(d->series[k], count * sizeof(double), cap * sizeof(double), incremental)) return false;
            // Values before the restart bar are kept; the rest go back to 0, so nothing of the
            // previous run remains on bars about to be evaluated again.
            const uint32_t from = incremental ? start : 0;
            if (from < count) std::fill(d->series[k] + from, d->series[k] + count, 0.0);
        }
    }
    return true;
}

// Seeds the chain from one bar. Close 12 over open 10 gives state 1 with rise 12/10, close 10
// under open 12 gives state 4 with fall 10/12, and equal prices give state 0 with two flat blocks.
TowerRecord FirstTower(const BarRecord& bar) {
    const int32_t c = bar.close, o = bar.open;
    if (c > o) return {1, c, o, 0, 0};
    if (c < o) return {4, 0, 0, c, o};
    return {0, c, o, c, o};
}

// The fields of the block a state does not hold keep what the record held before.
void NextTower(const TowerRecord& p, int32_t c, TowerRecord& r) {
    auto rising = [&](int32_t high, int32_t low) {
        r.riseHigh = high;
        r.riseLow = low;
    };
    auto falling = [&](int32_t a, int32_t b) {
        r.fallA = a;
        r.fallB = b;
    };
    // Trace from state 1 with rise 110/100: close 95 gives state 3, rise 110/100 and fall 95/100;
    // close 98 then gives state 5, fall 95/98; close 99 gives state 6, rise 99/98 and fall 98/95.
    switch (p.state) {
        case 3:
            // The step into state 3 stores the old riseLow as fallB too, so both hold the same
            // turning price here.
            if (c > p.riseLow) {
                r.state = 6;
                rising(c, p.fallB);
                // fallA gets the higher price here, the reverse of states 3 to 5, so a reader has
                // to order the pair itself.
                falling(p.fallB, p.fallA);
            } else if (c < p.fallA) {
                r.state = 4;
                falling(c, p.fallA);
            } else {
                r.state = 5;
                falling(p.fallA, c);
            }
            break;
        case 4:
        case 5:
            if (c < p.fallA) {
                r.state = 4;
                falling(c, p.fallA);
            } else if (c > p.fallB) {
                r.state = 6;
                rising(c, p.fallB);
                falling(p.fallB, p.fallA);
            } else {
                r.state = 5;
                falling(p.fallA, c);
            }
            break;
        default:  // 0, 1, 2 and 6
            if (p.state == 6 && c < p.riseLow) {
                r.state = 3;
                rising(p.riseHigh, p.riseLow);
                falling(c, p.riseLow);
            } else if (c > p.riseHigh) {
                r.state = 1;
                rising(c, p.riseHigh);
            } else if (p.state != 6 && c < p.riseLow) {
                r.state = 3;
                rising(p.riseHigh, p.riseLow);
                falling(c, p.riseLow);
            } else {
                // A close within the block is no turn: the high stays and the low moves to the
                // close. Rise 110/100 with close 105 becomes 110/105, and the next turn down needs
                // a close below 105.
                r.state = 2;
                rising(p.riseHigh, c);
            }
            break;
    }
}

// For first = 100 the chain is seeded at bar 68 and run to the end of the range; bars 68 to 99
// then get their saved records back. With first = 0 there is nothing to save.
void EvaluateTower(TowerRecord* records, const BarRecord* bars, uint32_t first, uint32_t count) {
    // The chain of states restarts up to 32 bars back; only the bars of the range change.
    const uint32_t back = std::min<uint32_t>(32, first);
    TowerRecord kept[32];
    std::memcpy(kept, records + first - back, back * sizeof(TowerRecord));
    const uint32_t from = first - back, end = first + count;
    const TowerRecord start = FirstTower(bars[from]);
    records[from].state = start.state;
    if (start.state != 4) {
        records[from].riseHigh = start.riseHigh;
        records[from].riseLow = start.riseLow;
    }
    if (start.state != 1) {
        records[from].fallA = start.fallA;
        records[from].fallB = start.fallB;
    }
    for (uint32_t j = from + 1; j < end; ++j) NextTower(records[j - 1], bars[j].close, records[j]);
    std::memcpy(records + from, kept, back * sizeof(TowerRecord));
}

// Stop also ends the walk over the chain in CalcIndex, while Done lets it go on to the next
// indicator.
enum class Outcome { Done, Stop };

Outcome CalcOne(CVxIndex* index, HWND window, const char* code, uint8_t periodKind, int32_t periodParam,
                NAMEITEM* contract, BarRecord* bars, uint32_t count, bool incremental) {
    // An incremental call leaves such an indicator's results and computedCount untouched; only a
    // whole run refreshes them.
    if (incremental && (index->flags & kIndexWholeRecompute)) return Outcome::Done;
    const uint32_t previous = index->computedCount;
    // Fewer bars than last time means the series was replaced, not extended: the kept values would be stale.
    if (incremental && count < previous) incremental = false;
    if (!incremental) {
        if (index->variables) index->variables->Subscribe(window, periodKind, periodParam);
        if (index->draws) index->draws->Subscribe(window, periodKind, periodParam);
    }
    index->contract = contract;
    // The last two computed bars are redone along with the new ones: 500 bars before and 501 now
    // give start 498 and n = 3.
    const uint32_t start = incremental && previous > 2 ? previous - 2 : 0;
    // Cleared before the checks, so that both Stop returns below leave no bars marked as valid.
    index->computedCount = 0;
    if (!contract) return Outcome::Stop;
    if (!SizeBuffers(index, count, start, incremental)) {
        MessageBoxA(nullptr, "内存不足，无法计算指标。  ", "错误", MB_OK | MB_ICONERROR);
        return Outcome::Stop;
    }
    index->computedCount = count;
    if (count < start || !bars) return Outcome::Done;
    const uint32_t n = count - start;
    // A zero divisor falls back to 1000, so evaluation gets a nonzero scale.
    const uint32_t priceScale = contract->divisor ? contract->divisor : 1000;
    // List order is evaluation order: a line's series is filled before the lines after it and
    // before the drawing statements.
    for (CVxIndexVariable* v = index->variables; v; v = v->next) {
        index->currentVariable = v;
        v->Evaluate(index, code, periodKind, periodParam, contract, bars, start, n, priceScale);
        index->currentVariable = nullptr;
    }
    for (CVxIndexDraw* d = index->draws; d; d = d->next)
        d->Evaluate(index, code, periodKind, periodParam, contract, bars, start, n, priceScale);
    return Outcome::Done;
}

}  // namespace

void CVxIndexVariable::Evaluate(CVxIndex* index, const char* code, uint8_t periodKind, int32_t periodParam,
                                NAMEITEM* contract, BarRecord* bars, uint32_t first, uint32_t count,
                                uint32_t priceScale) {
    if (count == 0 || !series || !bars) return;
    // Nothing is written beyond the buffer, whoever sized it.
    const uint64_t room = GuardedSize(series) / IndexSeriesElementSize(lineKind);
    // The sum is formed in 64 bits so it cannot wrap, and a range that does not fit is dropped
    // whole, not cut short.
    if (static_cast<uint64_t>(first) + count > room) return;
    switch (lineKind) {
        case kLineKStick:
        case kLineBarStick:
            std::memcpy(static_cast<BarRecord*>(series) + first, bars + first, count * sizeof(BarRecord));
            return;
        case kLineTowerStick:
            EvaluateTower(static_cast<TowerRecord*>(series), bars, first, count);
            return;
        case kLinePointFigure:
            return;
        default:
            break;
    }
    IndexEvalContext context =
        MakeEvalContext(index, code, periodKind, periodParam, contract, bars, first, count, priceScale);
    context.serial = NextEvalSerial();
    if (expression) {
        // The expression remembers its latest pass number: the context receives the old one with
        // the count of bars before this range, and the new one is left for the next evaluation.
        context.pass = NextEvalPass();
        context.previousPass = expression->lastPass;
        context.settledBars = first;
        expression->lastPass = context.pass;
    }
    double* values = static_cast<double*>(series);
    // A whole evaluation goes over one operand series at a time where the line allows it.
    if (first == 0 && EvaluateLineSeries(expression, &context, count, values)) return;
    for (uint32_t j = first; j < first + count; ++j) {
        // The value is stored after it is computed, so a line that reads itself sees the bar as it was.
        values[j] = expression ? expression->Evaluate(&context) : 0;
        // Evaluate is given only the context, so its position has to move in step with j.
        ++context.current;
    }
}

void CalcIndex(CVxIndex* index, HWND window, const char* code, uint8_t periodKind, int32_t periodParam,
               NAMEITEM* contract, BarRecord* bars, uint32_t count, bool chained, bool incremental) {
    AssertGuiThread();
    const SeriesColumnsScope columns;
    for (CVxIndex* i = index; i; i = chained ? i->next : nullptr)
        if (CalcOne(i, window, code, periodKind, periodParam, contract, bars, count, incremental) == Outcome::Stop)
            return;
}

// Only drawn lines of the kinds listed here, without a given colour, use up a slot. From start 9,
// three such lines get 9, 10 and 3, and 4 is returned; a null index returns start unchanged.
uint32_t AssignLineColors(CVxIndex* index, uint32_t start) {
    uint32_t i = start;
    for (CVxIndexVariable* v = index ? index->variables : nullptr; v; v = v->next) {
        const uint8_t kind = v->lineKind;
        const bool line = kind == kLinePlain || kind == kLineCircleDot || kind == kLineStick || kind == kLinePointDot ||
                          kind == kLineCrossDot || kind == kLineSslInternal;
        if (!(v->flags & kVariableDrawn) || !line || (v->flags & kVariableColourGiven)) continue;
        // A start beyond the scheme's table would read past it; the default colours begin at 3.
        if (i >= static_cast<uint32_t>(kColorSlots)) i = kColorIndicatorCycle;
        v->colour = static_cast<uint32_t>(ColorScheme.colors[i]);
        if (++i == kColorIndicatorCycleEnd + 1) i = kColorIndicatorCycle;
    }
    return i;
}
