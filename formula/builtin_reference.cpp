// Reference, pattern and trend functions: shifts, event counters and latches, crossings, signal shaping over the
// whole series, the two parabolic stop-and-reverse forms and the zigzag.
#include <algorithm>

#include "core/guarded_heap.h"
#include "formula/builtin_procs.h"
#include "formula/builtin_state.h"
#include "win32/winuser.h"

namespace {

EvalStateList barslastList(EvalStateList::Kind::Value);
EvalStateList barssinceList(EvalStateList::Kind::Value);
EvalStateList valuewhenList(EvalStateList::Kind::Value);
EvalStateList crossList(EvalStateList::Kind::Window);
EvalStateList longcrossList(EvalStateList::Kind::Window);
EvalStateList backsetList(EvalStateList::Kind::Bits);
EvalStateList filterList(EvalStateList::Kind::Bits);
EvalStateList sarList(EvalStateList::Kind::Parabolic);
EvalStateList sarVexaList(EvalStateList::Kind::Parabolic);
EvalStateList zigList(EvalStateList::Kind::Pivot);

// ---- Latches and counters kept as the value at the bar before

template <typename Step, typename Full>
double Latch(IndexEvalContext* context, CVxIndexFunctionParam* args, EvalStateList& list, Step step, Full full) {
    auto* block = reinterpret_cast<ValueBlock*>(ContinueState(list, context, args));
    if (block) {
        block->value = step(block->value);
        const double value = block->value;
        AdvanceState(list, &block->header, context);
        return value;
    }
    const double value = full();
    if (auto* fresh = NewState<ValueBlock>(list, context, args)) fresh->value = value;
    return value;
}

// ---- Crossings: two rings of 512 values, the first argument's then the second's, bar u at position u mod 512

constexpr uint32_t kCrossRing = 512;
// How far back a crossing looks for the bar that decides it.
constexpr uint32_t kCrossLookBack = 511;

struct CrossRings {
    WindowBlock* block;
    double A(uint32_t bar) const { return block->ring[bar % kCrossRing]; }
    double B(uint32_t bar) const { return block->ring[kCrossRing + bar % kCrossRing]; }
    void Store(uint32_t bar, double a, double b) {
        block->ring[bar % kCrossRing] = a;
        block->ring[kCrossRing + bar % kCrossRing] = b;
        // start: the oldest bar the rings still hold.
        if (bar < block->start)
            block->start = bar;
        else if (bar - block->start >= kCrossRing)
            block->start = bar - (kCrossRing - 1);
    }
};

// Crossing values read from the rings, or evaluated where the call keeps no rings.
class CrossValues {
  public:
    CrossValues(IndexEvalContext* context, CVxIndexFunctionParam* args, WindowBlock* block)
        : context_(context), args_(args), rings_{block} {}
    bool Ringed() const { return rings_.block != nullptr; }
    void Read(uint32_t bar, double& a, double& b) const {
        if (rings_.block) {
            a = rings_.A(bar);
            b = rings_.B(bar);
        } else {
            a = ArgValueAt(context_, args_, bar);
            b = ArgValueAt(context_, NthArg(args_, 1), bar);
        }
    }
    void Evaluate(uint32_t bar, double& a, double& b) {
        a = ArgValueAt(context_, args_, bar);
        b = ArgValueAt(context_, NthArg(args_, 1), bar);
        if (rings_.block) rings_.Store(bar, a, b);
    }

  private:
    IndexEvalContext* context_;
    CVxIndexFunctionParam* args_;
    CrossRings rings_;
};

// ---- Whole-series functions: one bit per bar

void ShowMemoryShortage() {
    MessageBoxA(nullptr, "内存不足，无法计算指标。  ", "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

// The call's bit block for the pass, computed by fill at the first call; null (and nothing kept) without memory.
template <typename Fill>
BitsBlock* WholeSeriesBits(IndexEvalContext* context, CVxIndexFunctionParam* args, EvalStateList& list, Fill fill) {
    list.BeginCall(context->serial);
    if (auto* block = reinterpret_cast<BitsBlock*>(list.Find(args))) return block;
    auto* block = reinterpret_cast<BitsBlock*>(list.Take(context->serial, args, context->current));
    if (block) block->bits = static_cast<uint8_t*>(GuardedAlloc((context->barCount + 7) / 8 + 1));
    if (!block || !block->bits) {
        DropState(list, block);
        if (context->current == 0) ShowMemoryShortage();
        return nullptr;
    }
    std::fill_n(block->bits, (context->barCount + 7) / 8 + 1, 0);
    fill(block->bits);
    return block;
}

bool Bit(const uint8_t* bits, uint32_t bar) {
    return bits[bar / 8] >> (bar % 8) & 1;
}
void SetBit(uint8_t* bits, uint32_t bar, bool on) {
    if (on)
        bits[bar / 8] |= static_cast<uint8_t>(1u << (bar % 8));
    else
        bits[bar / 8] &= static_cast<uint8_t>(~(1u << (bar % 8)));
}

double ReadBits(IndexEvalContext* context, EvalStateList& list, BitsBlock* block) {
    if (!block) return 0;
    const double value = context->current < context->barCount && Bit(block->bits, context->current);
    if (IsLastBar(context)) list.Release(&block->header);
    return value;
}

// ---- Parabolic stop-and-reverse

struct Parabola {
    double step;
    double limit;
    uint32_t n;
    uint32_t lookFirst, lookLast;        // the n bars before the current one (bar 0 alone at bar 0)
    uint32_t extremeFirst, extremeLast;  // the extreme-point window
};

double High(const IndexEvalContext* context, uint32_t bar) {
    return ScaledPrice(context, context->bars[bar].high);
}
double Low(const IndexEvalContext* context, uint32_t bar) {
    return ScaledPrice(context, context->bars[bar].low);
}
double Close(const IndexEvalContext* context, uint32_t bar) {
    return ScaledPrice(context, context->bars[bar].close);
}
double Open(const IndexEvalContext* context, uint32_t bar) {
    return ScaledPrice(context, context->bars[bar].open);
}

double HighestHigh(const IndexEvalContext* context, uint32_t first, uint32_t last) {
    double best = High(context, first);
    for (uint32_t u = first + 1; u <= last; ++u) best = std::max(best, High(context, u));
    return best;
}

double LowestLow(const IndexEvalContext* context, uint32_t first, uint32_t last) {
    double best = Low(context, first);
    for (uint32_t u = first + 1; u <= last; ++u) best = std::min(best, Low(context, u));
    return best;
}

// Reads N, S and M at the current bar; false when N gives no period or there is no bar to stand on.
bool ReadParabola(IndexEvalContext* context, CVxIndexFunctionParam* args, Parabola& p) {
    if (!CurrentBar(context)) return false;
    const double period = ArgValue(context, args);
    const int32_t n = FormulaToInt(period);
    if (period <= 0 || n == 0) return false;
    p.n = static_cast<uint32_t>(n);
    p.step = ArgValue(context, NthArg(args, 1)) * 0.01;
    p.limit = ArgValue(context, NthArg(args, 2)) * 0.01;
    const uint32_t current = context->current;
    p.lookFirst = current > static_cast<uint32_t>(n) ? current - n : 0;
    p.lookLast = current > 0 ? current - 1 : 0;
    p.extremeFirst = std::min(p.lookFirst + 1, current);
    p.extremeLast = current;
    return true;
}

// The extremes of the look-back and the extreme-point window at the current bar. Neither window's first bar moves
// back from one bar to the next while N stays, so a continued call keeps, for each window and each of the highs and
// the lows, a queue of the bars that no later bar of the window beats, oldest first: every bar enters and leaves each
// queue once whatever N, and the front is the window's extreme. Windows of a few bars are walked, which costs less
// than keeping four queues; so are the windows without a block (the last bar) or room for the queues.
constexpr uint32_t kWalkedWindow = 32;

class ParabolicWindows {
  public:
    ParabolicWindows(const IndexEvalContext* context, const Parabola& p, ParabolicBlock* block, bool start)
        : context_(context), p_(p), block_(Prepare(block, start)) {
        if (!block_) return;
        Take(0, p.lookFirst, p.lookLast);
        Take(1, p.extremeFirst, p.extremeLast);
    }
    double LookHigh() const { return block_ ? Front(kLookHigh) : HighestHigh(context_, p_.lookFirst, p_.lookLast); }
    double LookLow() const { return block_ ? Front(kLookLow) : LowestLow(context_, p_.lookFirst, p_.lookLast); }
    double ExtremeHigh() const {
        return block_ ? Front(kExtremeHigh) : HighestHigh(context_, p_.extremeFirst, p_.extremeLast);
    }
    double ExtremeLow() const {
        return block_ ? Front(kExtremeLow) : LowestLow(context_, p_.extremeFirst, p_.extremeLast);
    }

  private:
    enum Queue { kLookHigh, kLookLow, kExtremeHigh, kExtremeLow };

    // The block with its queues filled for N up to the bar before the window's first bar; null without room.
    ParabolicBlock* Prepare(ParabolicBlock* block, bool start) const {
        if (!block || p_.n <= kWalkedWindow) return nullptr;
        if (!start && block->queues && block->period == p_.n) return block;
        // A queue holds at most a window and the bar that is about to leave it.
        const uint32_t capacity = std::min(p_.n, context_->barCount) + 2;
        if (block->queueCapacity < capacity) {
            GuardedFree(block->queues);
            block->queues = static_cast<uint32_t*>(GuardedAlloc(sizeof(uint32_t) * 4 * capacity));
            block->queueCapacity = block->queues ? capacity : 0;
            if (!block->queues) return nullptr;
        }
        block->period = p_.n;
        for (int q = 0; q < 4; ++q) block->queueFirst[q] = block->queueCount[q] = 0;
        block->taken[0] = p_.lookFirst;
        block->taken[1] = p_.extremeFirst;
        return block;
    }

    int32_t Raw(Queue q, uint32_t bar) const {
        const BarRecord& b = context_->bars[bar];
        return q == kLookHigh || q == kExtremeHigh ? b.high : b.low;
    }
    // A position from the queue's first, which lies below the capacity, so it wraps at most once.
    uint32_t& At(Queue q, uint32_t position) const {
        const uint32_t capacity = block_->queueCapacity;
        return block_->queues[q * capacity + (position < capacity ? position : position - capacity)];
    }
    // Window w (0: look-back, 1: extreme-point) takes in its bars up to last and lets go of those before first.
    void Take(int w, uint32_t first, uint32_t last) {
        const Queue high = w == 0 ? kLookHigh : kExtremeHigh, low = w == 0 ? kLookLow : kExtremeLow;
        for (; block_->taken[w] <= last; ++block_->taken[w]) {
            Enter(high, block_->taken[w]);
            Enter(low, block_->taken[w]);
        }
        for (Queue q : {high, low})
            while (block_->queueCount[q] > 0 && At(q, block_->queueFirst[q]) < first) {
                if (++block_->queueFirst[q] == block_->queueCapacity) block_->queueFirst[q] = 0;
                --block_->queueCount[q];
            }
    }
    void Enter(Queue q, uint32_t bar) {
        const int32_t v = Raw(q, bar);
        const bool high = q == kLookHigh || q == kExtremeHigh;
        while (block_->queueCount[q] > 0) {
            const int32_t last = Raw(q, At(q, block_->queueFirst[q] + block_->queueCount[q] - 1));
            if (high ? v < last : v > last) break;
            --block_->queueCount[q];
        }
        At(q, block_->queueFirst[q] + block_->queueCount[q]) = bar;
        ++block_->queueCount[q];
    }
    double Front(Queue q) const { return ScaledPrice(context_, Raw(q, At(q, block_->queueFirst[q]))); }

    const IndexEvalContext* context_;
    const Parabola& p_;
    ParabolicBlock* block_;
};

struct ParabolicState {
    int32_t phase = 0;
    double extreme = 0;
    double factor = 0;
    double stop = 0;
};

template <typename Step>
double ParabolicFunction(IndexEvalContext* context, CVxIndexFunctionParam* args, EvalStateList& list, Step step) {
    auto* block = reinterpret_cast<ParabolicBlock*>(ContinueState(list, context, args));
    Parabola p;
    if (!ReadParabola(context, args, p)) {
        DropState(list, block);
        return 0;
    }
    ParabolicState s;
    const bool start = block == nullptr;
    if (block)
        s = {block->phase, block->extreme, block->factor, block->lastStop};
    else
        block = NewState<ParabolicBlock>(list, context, args);
    const ParabolicWindows windows(context, p, block, start);
    step(p, windows, s, start);
    if (!block) return s.stop;
    block->phase = s.phase;
    block->extreme = s.extreme;
    block->factor = s.factor;
    block->lastStop = s.stop;
    AdvanceState(list, &block->header, context);
    return s.stop;
}

// ---- Zigzag

struct ZigRules {
    const BarRecord* bars;
    uint32_t count;
    uint32_t k;
    double threshold;

    // The price of a bar; with k = 4 the high or the low, by the role the caller gives.
    int32_t Price(uint32_t bar, bool high) const {
        const BarRecord& b = bars[bar];
        switch (k) {
            case 0:
                return b.open;
            case 1:
                return b.high;
            case 2:
                return b.low;
            case 3:
                return b.close;
            default:
                return high ? b.high : b.low;
        }
    }

    // Runs the rules; writes the pivots when out is given and returns how many there are.
    uint32_t Run(ZigPivot* out) const {
        if (count <= 2) {
            for (uint32_t i = 0; out && i < count; ++i) out[i] = {i, k == 4 ? bars[i].close : Price(i, true)};
            return count;
        }
        uint32_t pivots = 2;
        uint32_t r = 0;
        uint32_t q = 1;
        bool rising = bars[0].close <= bars[1].close;
        if (out) {
            out[0] = {0, Price(0, !rising)};
            out[1] = {1, Price(1, rising)};
        }
        for (uint32_t j = 2; j < count; ++j) {
            rising = bars[r].close <= bars[q].close;
            const double qp = Price(q, rising);
            const double v = Price(j, !rising);
            const double w = Price(j, rising);
            const bool reversal = rising ? (qp - v) / qp >= threshold : (v - qp) / qp >= threshold;
            if (reversal) {
                if (out) out[pivots] = {j, static_cast<int32_t>(v)};
                ++pivots;
                r = q;
                q = j;
            } else if (j == count - 1) {
                if (rising ? w < qp : w > qp) {
                    if (out) out[pivots] = {j, static_cast<int32_t>(v)};
                    ++pivots;
                } else if (out) {
                    out[pivots - 1] = {j, static_cast<int32_t>(w)};
                }
            } else if (rising ? w >= qp : w <= qp) {
                if (out) out[pivots - 1] = {j, static_cast<int32_t>(w)};
                q = j;
            }
        }
        return pivots;
    }
};

double ZigValue(const IndexEvalContext* context, const PivotBlock* block) {
    const ZigPivot* pivots = block->pivots;
    const uint32_t count = block->count;
    if (count == 0) return 0;
    const uint32_t i = context->current;
    if (i <= pivots[0].bar) return ScaledPrice(context, pivots[0].price);
    if (i >= pivots[count - 1].bar) return ScaledPrice(context, pivots[count - 1].price);
    // The last pivot at or before the bar; the next one lies after it.
    const ZigPivot* after =
        std::upper_bound(pivots, pivots + count, i, [](uint32_t bar, const ZigPivot& p) { return bar < p.bar; });
    const ZigPivot& p1 = after[-1];
    const ZigPivot& p2 = after[0];
    const double value = p1.price + (static_cast<double>(i) - p1.bar) * (static_cast<double>(p2.price) - p1.price) /
                                        (static_cast<double>(p2.bar) - p1.bar);
    return value / (context->priceScale ? context->priceScale : 1u);
}

}  // namespace

// ---- Shifts

double ProcREF(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double shift = ArgValue(context, NthArg(args, 1));
    if (shift < 0) return 0;
    const uint32_t s = static_cast<uint32_t>(FormulaToInt(shift));
    return ArgValueAt(context, args, s >= context->current ? 0 : context->current - s);
}

double ProcREFX(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double shift = ArgValue(context, NthArg(args, 1));
    if (shift < 0) return 0;
    const uint64_t bar = uint64_t{context->current} + static_cast<uint32_t>(FormulaToInt(shift));
    const uint32_t last = context->barCount ? context->barCount - 1 : 0;
    return ArgValueAt(context, args, bar > last ? last : static_cast<uint32_t>(bar));
}

// ---- Event counters and latches

double ProcBARSLAST(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return Latch(
        context, args, barslastList, [&](double previous) { return ArgValue(context, args) != 0 ? 0 : previous + 1; },
        [&] {
            // Bar 0 counts as an event, so a condition never met gives the bar's own index.
            uint32_t bar = context->current;
            while (bar > 0 && ArgValueAt(context, args, bar) == 0) --bar;
            return static_cast<double>(context->current - bar);
        });
}

// The first bar where X holds counts as 1, and every later bar one more: the same rule on both paths.
double ProcBARSSINCE(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return Latch(
        context, args, barssinceList,
        [&](double previous) { return previous != 0                  ? previous + 1
                                      : ArgValue(context, args) != 0 ? 1
                                                                     : 0; },
        [&] {
            for (uint32_t bar = 0; bar <= context->current; ++bar)
                if (ArgValueAt(context, args, bar) != 0) return context->current - bar + 1.0;
            return 0.0;
        });
}

double ProcVALUEWHEN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    CVxIndexFunctionParam* what = NthArg(args, 1);
    return Latch(
        context, args, valuewhenList,
        [&](double previous) { return ArgValue(context, args) != 0 ? ArgValue(context, what) : previous; },
        [&] {
            for (uint32_t bar = context->current + 1; bar-- > 0;)
                if (ArgValueAt(context, args, bar) != 0) return ArgValueAt(context, what, bar);
            return 0.0;
        });
}

// ---- Crossings

// A continued call keeps the latest bar that decided, so each step looks at the current bar only; the full
// computation searches back from the previous bar, evaluating and storing as it goes.
double ProcCROSS(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const uint32_t current = context->current;
    const uint32_t floor = current > kCrossLookBack ? current - kCrossLookBack : 0;
    auto* block = reinterpret_cast<WindowBlock*>(ContinueState(crossList, context, args));
    const bool continued = block != nullptr;
    if (!continued) {
        block = NewState<WindowBlock>(crossList, context, args);
        if (block) block->start = current;
    }
    CrossValues values(context, args, block);
    double a = 0;
    double b = 0;
    values.Evaluate(current, a, b);

    // The first bar back from the previous one where A and B differ: equal bars are passed over.
    uint32_t decided = 0;  // that bar plus one, 0 for none within the look-back
    bool below = false;
    if (continued) {
        decided = block->decided > floor ? block->decided : 0;
        below = block->decidedBelow;
    } else {
        for (uint32_t bar = current; bar > floor;) {
            --bar;
            double pa, pb;
            values.Evaluate(bar, pa, pb);
            if (pa != pb) {
                decided = bar + 1;
                below = pa < pb;
                break;
            }
        }
    }
    const double value = a > b && decided != 0 && below;
    if (block) {
        block->decided = decided;
        block->decidedBelow = below;
        if (a != b) {
            block->decided = current + 1;
            block->decidedBelow = a < b;
        }
        if (continued) AdvanceState(crossList, &block->header, context);
    }
    return value;
}

// Equal values at bar current − n do not count as below: the crossing needs A < B there, on both paths. A continued
// call keeps the latest bar where A was above B, so a step reads only the current bar and bar current − n.
double ProcLONGCROSS(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const uint32_t current = context->current;
    uint32_t n = static_cast<uint32_t>(FormulaToInt(ArgValue(context, NthArg(args, 2))));
    if (n > kCrossLookBack) n = kCrossLookBack;
    const uint32_t oldest = current >= n ? current - n : 0;

    auto* block = reinterpret_cast<WindowBlock*>(ContinueState(longcrossList, context, args));
    if (block && oldest < block->start) {
        // A longer length than the rings were filled for.
        longcrossList.Release(&block->header);
        block = nullptr;
    }
    const bool continued = block != nullptr;
    if (!continued) {
        block = NewState<WindowBlock>(longcrossList, context, args);
        if (block) block->start = oldest;
    }
    CrossValues values(context, args, block);
    double a = 0, b = 0;
    uint32_t above = 0;  // the latest bar before the current one with A > B, plus one; 0 for none since oldest
    if (continued) {
        values.Evaluate(current, a, b);
        above = block->decided;
    } else {
        // Oldest first, so that the arguments' own state runs forward.
        for (uint32_t bar = oldest; bar <= current; ++bar) {
            values.Evaluate(bar, a, b);
            if (bar < current && a > b) above = bar + 1;
        }
    }

    double value = 0;
    // None of the bars current − n + 1 … current − 1 above, and A < B at bar current − n.
    if (n > 0 && current >= n && a > b && above <= current - n + 1) {
        double pa, pb;
        values.Read(current - n, pa, pb);
        value = pa < pb;
    }
    if (block) {
        block->decided = a > b ? current + 1 : above;
        if (continued) AdvanceState(longcrossList, &block->header, context);
    }
    return value;
}

// ---- Signal shaping over the whole series

double ProcBACKSET(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    BitsBlock* block = WholeSeriesBits(context, args, backsetList, [&](uint8_t* bits) {
        // Taken as unsigned, a negative length reaches back to bar 0.
        const uint32_t n = static_cast<uint32_t>(FormulaToInt(ArgValue(context, NthArg(args, 1)) + 0.5));
        for (uint32_t j = 0; j < context->barCount; ++j) SetBit(bits, j, ArgValueAt(context, args, j) != 0);
        // From the last bar back: a signal at j marks j and the n − 1 bars before it.
        uint32_t remaining = 0;
        for (uint32_t j = context->barCount; j-- > 0;) {
            if (Bit(bits, j)) remaining = std::max(remaining, n);
            SetBit(bits, j, remaining > 0);
            if (remaining > 0) --remaining;
        }
    });
    return ReadBits(context, backsetList, block);
}

double ProcFILTER(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    BitsBlock* block = WholeSeriesBits(context, args, filterList, [&](uint8_t* bits) {
        // A length below zero would step the scan backward for ever; a signal blanks out nothing then.
        const int32_t n = std::max(FormulaToInt(ArgValue(context, NthArg(args, 1)) + 0.5), 0);
        for (uint64_t j = 0; j < context->barCount; ++j) {
            if (ArgValueAt(context, args, static_cast<uint32_t>(j)) != 0) {
                SetBit(bits, static_cast<uint32_t>(j), true);
                j += static_cast<uint32_t>(n);
            }
        }
    });
    return ReadBits(context, filterList, block);
}

// ---- Parabolic stop-and-reverse

double ProcSAR(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return ParabolicFunction(context, args, sarList,
                             [&](const Parabola& p, const ParabolicWindows& w, ParabolicState& s, bool start) {
                                 const uint32_t current = context->current;
                                 const double acceleration = std::min(p.step, p.limit);
                                 const double high = High(context, current);
                                 const double low = Low(context, current);
                                 int32_t phase = s.phase;
                                 if (start) phase = Close(context, p.lookLast) < Open(context, p.lookFirst) ? -1 : 1;
                                 if (phase == 1) {
                                     s.stop = w.LookLow();
                                     if (low >= s.stop) {
                                         s.phase = 2;
                                         s.factor = acceleration;
                                         s.extreme = w.ExtremeHigh();
                                     } else {
                                         s.phase = -1;
                                     }
                                 } else if (phase == -1) {
                                     s.stop = w.LookHigh();
                                     if (high > s.stop) {
                                         s.phase = 1;
                                     } else {
                                         s.phase = -2;
                                         s.factor = acceleration;
                                         s.extreme = w.ExtremeLow();
                                     }
                                 } else if (phase == 2) {
                                     s.stop = s.stop + (s.extreme - s.stop) * s.factor;
                                     if (s.stop <= low) {
                                         if (high > s.extreme) s.factor = std::min(s.factor + p.step, p.limit);
                                         s.extreme = w.ExtremeHigh();
                                     } else {
                                         s.phase = -1;
                                     }
                                 } else {
                                     s.stop = s.stop + (s.extreme - s.stop) * s.factor;
                                     if (high > s.stop) {
                                         s.phase = 1;
                                     } else {
                                         if (low < s.extreme) s.factor = std::min(s.factor + p.step, p.limit);
                                         s.extreme = w.ExtremeLow();
                                     }
                                 }
                             });
}

double ProcSARVEXA(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return ParabolicFunction(context, args, sarVexaList,
                             [&](const Parabola& p, const ParabolicWindows& w, ParabolicState& s, bool start) {
                                 const uint32_t current = context->current;
                                 const double lowest = w.LookLow();
                                 const double highest = w.LookHigh();
                                 const double close = Close(context, current);
                                 int32_t phase = s.phase;
                                 if (start) phase = Close(context, p.lookLast) < Open(context, p.lookFirst) ? -1 : 1;
                                 if (phase == 1) {
                                     s.factor = std::min(p.step, p.limit);
                                     s.stop = lowest + (highest - lowest) * s.factor;
                                     s.phase = s.stop <= close ? 2 : -1;
                                 } else if (phase == -1) {
                                     s.factor = std::min(p.step, p.limit);
                                     s.stop = highest + (lowest - highest) * s.factor;
                                     s.phase = close <= s.stop ? -2 : 1;
                                 } else if (phase == 2) {
                                     if (current == 0 || High(context, current) > High(context, current - 1))
                                         s.factor = std::min(s.factor + p.step, p.limit);
                                     s.stop = s.stop + (highest - s.stop) * s.factor;
                                     s.phase = s.stop <= close ? 2 : -1;
                                 } else {
                                     if (current == 0 || Low(context, current) < Low(context, current - 1))
                                         s.factor = std::min(s.factor + p.step, p.limit);
                                     s.stop = s.stop + (lowest - s.stop) * s.factor;
                                     s.phase = close <= s.stop ? -2 : 1;
                                 }
                             });
}

// ---- Zigzag

double ProcZIG(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    if (context->barCount == 0 || !context->bars) return 0;
    zigList.BeginCall(context->serial);
    auto* block = reinterpret_cast<PivotBlock*>(zigList.Find(args));
    if (!block) {
        uint32_t k = static_cast<uint32_t>(FormulaToInt(ArgValue(context, args)));
        if (k > 4) k = 3;
        const ZigRules rules{context->bars, context->barCount, k, ArgValue(context, NthArg(args, 1)) * 0.01};
        block = reinterpret_cast<PivotBlock*>(zigList.Take(context->serial, args, context->current));
        const uint32_t count = block ? rules.Run(nullptr) : 0;
        if (block) block->pivots = static_cast<ZigPivot*>(GuardedAlloc(sizeof(ZigPivot) * (count ? count : 1)));
        if (!block || !block->pivots) {
            DropState(zigList, block);
            if (context->current == 0) ShowMemoryShortage();
            return 0;
        }
        block->count = rules.Run(block->pivots);
    }
    const double value = ZigValue(context, block);
    if (IsLastBar(context)) zigList.Release(&block->header);
    return value;
}
