// The state protocol the stateful built-in functions share: a call continues its block from the bar before, and
// anything else (another pass, a bar that does not follow, the last bar) drops it.
#pragma once

#include <cmath>
#include <cstdint>

#include "formula/builtin_args.h"
#include "formula/eval_state.h"
#include "formula/index_record.h"

// The call's block when it holds the bar just before the current one; a block held for another bar is released.
inline EvalStateHeader* ContinueState(EvalStateList& list, const IndexEvalContext* context, const void* owner) {
    list.BeginCall(context->serial);
    EvalStateHeader* block = list.Find(owner);
    if (block && context->current == block->lastBar + 1) return block;
    list.Release(block);
    return nullptr;
}

// After an incremental step: the block now holds the current bar, and at the last bar the pass is done with it.
inline void AdvanceState(EvalStateList& list, EvalStateHeader* block, const IndexEvalContext* context) {
    if (IsLastBar(context))
        list.Release(block);
    else
        block->lastBar = context->current;
}

// A block for a full computation at the current bar; none at the last bar, where nothing follows to continue.
template <typename Block>
Block* NewState(EvalStateList& list, const IndexEvalContext* context, const void* owner) {
    if (IsLastBar(context)) return nullptr;
    return reinterpret_cast<Block*>(list.Take(context->serial, owner, context->current));
}

// Releases a block of any kind; null is ignored.
template <typename Block>
void DropState(EvalStateList& list, Block* block) {
    list.Release(reinterpret_cast<EvalStateHeader*>(block));
}

// ---- One step of the recursive averages, shared by the bar-by-bar and the whole-series evaluation

// EMA's N as the whole number of days its step weighs with.
inline double EmaDays(double period) {
    const int32_t t = FormulaToInt(period);
    return t < 0 ? 0 : t;
}

// The weight of the new value in EMA's step, 2 / (t + 1), divided out once for a whole series.
inline double EmaFactor(double days) {
    return 2 / (days + 1);
}

// One step of (2X + (t - 1)Y) / (t + 1) as Y + f(X - Y): a multiplication where the written form divides at every
// bar. It rounds differently, within 1e-12 of the written form relative to the values; one day still gives X and
// no days 2X - Y exactly, and a constant stays exactly itself.
inline double EmaStepFactor(double x, double days, double factor, double previous) {
    if (days == 1) return x;
    if (days == 0) return 2 * x - previous;
    return previous + factor * (x - previous);
}

inline double EmaNext(double x, double period, double previous) {
    const double days = EmaDays(period);
    return EmaStepFactor(x, days, EmaFactor(days), previous);
}

inline double DmaNext(double x, double a, double previous) {
    return a > 0 && a <= 1 ? a * x + (1 - a) * previous : previous;
}

inline double SmaNext(double x, double weight, int32_t k, double previous) {
    return (weight * x + (k - weight) * previous) / k;
}

// SMA's period as a whole number of bars; 0 (the average is 0) for a period or weight it cannot use.
inline int32_t SmaPeriod(double period, double weight) {
    const int32_t k = period <= 0 ? 0 : FormulaToInt(period);
    return k == 0 || weight <= 0 || weight > k ? 0 : k;
}

// ---- The windows' arithmetic, shared by the bar-by-bar and the whole-series evaluation

// The window functions' rings: a window no longer than its ring steps from bar to bar bar-by-bar.
constexpr uint32_t kWindowRing = 1024;
constexpr uint32_t kSpreadRing = 8192;

// A window of n >= 1 holds the bars from max(0, current - n + 1); n = 0 is every bar since bar 0.
inline uint32_t WindowFirst(uint32_t current, uint32_t n) {
    return n == 0 || current + 1 <= n ? 0 : current - n + 1;
}

// Whether a window's running sums are taken afresh as this value leaves the window: a NaN or an infinity taken out
// of a running sum leaves it NaN, though the window no longer holds one. Both evaluations ask it at the same bars.
inline bool SumsAfreshAsItLeaves(double leaving) {
    return !std::isfinite(leaving);
}

enum class SpreadKind { Var, VarP, DevSq, AveDev };

// The sums of the values at first..last (positions taken through mask) less shift, a value near them: the shift
// leaves the spread unchanged in exact arithmetic and keeps the squares from swamping it.
inline void ShiftedSums(const double* values, uint32_t first, uint32_t last, uint32_t mask, double shift, double& sum,
                        double& squares) {
    sum = 0;
    squares = 0;
    for (uint32_t u = first; u <= last; ++u) {
        const double d = values[u & mask] - shift;
        sum += d;
        squares += d * d;
    }
}

// A window's plain sum and its sum weighted 1, 2, … from its oldest value, taken afresh over the bars first..last,
// value(u) giving the value at bar u: four interleaved partial sums of each, so the additions overlap instead of each
// waiting for the one before; both evaluations call it.
template <typename Value>
inline void WeightedSums(Value value, uint32_t first, uint32_t last, double& plain, double& weighted) {
    double p[4] = {0, 0, 0, 0}, w[4] = {0, 0, 0, 0};
    uint32_t u = first;
    for (; u + 3 <= last; u += 4)
        for (uint32_t i = 0; i < 4; ++i) {
            const double x = value(u + i);
            p[i] += x;
            w[i] += static_cast<double>(u + i - first + 1) * x;
        }
    for (; u <= last; ++u) {
        const double x = value(u);
        p[0] += x;
        w[0] += static_cast<double>(u - first + 1) * x;
    }
    plain = (p[0] + p[1]) + (p[2] + p[3]);
    weighted = (w[0] + w[1]) + (w[2] + w[3]);
}

// Sum of |v - mean| over the values at first..last in four interleaved partial sums (the u-th value into sum u mod
// 4), so the additions overlap instead of each waiting for the one before, two sums to an instruction; both
// evaluations call it.
inline double AbsoluteDeviations(const double* values, uint32_t first, uint32_t last, uint32_t mask, double mean) {
    typedef double Pair __attribute__((vector_size(16)));
    typedef int64_t Bits __attribute__((vector_size(16)));
    const Pair centre = {mean, mean};
    const Bits magnitude = {INT64_MAX, INT64_MAX};  // clearing the sign bit is fabs
    Pair ab = {0, 0}, cd = {0, 0};
    uint32_t u = first;
    if (mask == ~0u) {
        // Values in one piece are read through a pointer: with 32-bit positions the compiler works out every index
        // afresh, and how it lays those steps out moved this loop's time by half with unrelated changes around it.
        const double* v = values + first;
        for (const double* end = values + last + 1; end - v >= 4; v += 4) {
            const Pair p = {v[0], v[1]};
            const Pair q = {v[2], v[3]};
            ab += (Pair)((Bits)(p - centre) & magnitude);
            cd += (Pair)((Bits)(q - centre) & magnitude);
        }
        u = first + static_cast<uint32_t>(v - (values + first));
    } else {
        for (; u + 3 <= last; u += 4) {
            const Pair p = {values[u & mask], values[(u + 1) & mask]};
            const Pair q = {values[(u + 2) & mask], values[(u + 3) & mask]};
            ab += (Pair)((Bits)(p - centre) & magnitude);
            cd += (Pair)((Bits)(q - centre) & magnitude);
        }
    }
    double a = ab[0];
    const double b = ab[1], c = cd[0], d = cd[1];
    for (; u <= last; ++u) a += std::fabs(values[u & mask] - mean);
    return (a + b) + (c + d);
}

// The spread of a window of k values from its sums less shift; AVEDEV's deviations are from the window's mean,
// which moves with every bar, so it walks the window's values once about the mean its sums give (a long window
// keeps its values in order instead and sums them in a descent).
inline double SpreadValue(SpreadKind kind, double sum, double squares, double shift, uint32_t k, const double* values,
                          uint32_t first, uint32_t mask) {
    switch (kind) {
        case SpreadKind::Var:
            return k < 2 ? 0 : (k * squares - sum * sum) / (static_cast<double>(k) * (k - 1.0));
        case SpreadKind::VarP:
            return (k * squares - sum * sum) / (static_cast<double>(k) * k);
        case SpreadKind::DevSq:
            return squares - sum * sum / k;
        case SpreadKind::AveDev:
            return AbsoluteDeviations(values, first, first + k - 1, mask, shift + sum / k) / k;
    }
    return 0;
}

// Numbers, parameters and operators only: one value for every bar of a pass.
inline bool ConstantExpression(const CVxIndexExpression* e) {
    if (!e || !e->tokens) return false;
    for (uint32_t i = 0; i < e->tokenCount; ++i) {
        const uint8_t kind = e->tokens[i].kind;
        if (kind != kTokenNumber && kind != kTokenParam && kind != kTokenOperator) return false;
    }
    return true;
}

// ---- Checkpoints of the recursive averages from one pass of a line to its next

// Whether line number which comes before the line being computed, so its series is complete for this pass.
inline bool EarlierLine(const IndexEvalContext* context, int32_t which) {
    const CVxIndex* index = context->index;
    if (which < 0 || !index || !index->currentVariable) return false;
    int32_t position = 0;
    for (const CVxIndexVariable* v = index->variables; v && v != index->currentVariable; v = v->next) ++position;
    return which < position;
}

// The call's checkpoints as this pass sees them: on the first look in a pass, those the line's previous pass left
// below this pass's first bar are final and stay; every other one goes.
inline BarCheckpoints& PassCheckpoints(CVxIndexFunctionParam* args, const IndexEvalContext* context) {
    BarCheckpoints& h = args->checkpoints;
    if (h.pass != context->pass) {
        uint32_t kept = 0;
        if (h.pass != 0 && h.pass == context->previousPass)
            for (uint32_t i = 0; i < h.count; ++i)
                if (h.bars[i] < context->settledBars) {
                    h.bars[kept] = h.bars[i];
                    h.values[kept] = h.values[i];
                    ++kept;
                }
        h.count = kept;
        h.pass = context->pass;
    }
    return h;
}

// The value the call had at the bar before the current one, when that bar is final and the previous pass kept it.
inline bool CheckpointBefore(CVxIndexFunctionParam* args, const IndexEvalContext* context, double& value) {
    const uint32_t current = context->current;
    if (!context->pass || !args || current == 0 || current > context->settledBars) return false;
    const BarCheckpoints& h = PassCheckpoints(args, context);
    for (uint32_t i = 0; i < h.count; ++i)
        if (h.bars[i] == current - 1) {
            value = h.values[i];
            return true;
        }
    return false;
}

// Keeps the value at one of the last bars of a pass; a value at a bar replaces those at it and after it.
inline void RecordCheckpoint(CVxIndexFunctionParam* args, const IndexEvalContext* context, double value) {
    const uint32_t current = context->current;
    if (!context->pass || !args || uint64_t{current} + BarCheckpoints::kCapacity < context->barCount) return;
    BarCheckpoints& h = PassCheckpoints(args, context);
    uint32_t n = 0;
    while (n < h.count && h.bars[n] < current) ++n;
    if (n == BarCheckpoints::kCapacity) {
        for (uint32_t i = 1; i < n; ++i) {
            h.bars[i - 1] = h.bars[i];
            h.values[i - 1] = h.values[i];
        }
        --n;
    }
    h.bars[n] = current;
    h.values[n] = value;
    h.count = n + 1;
}
