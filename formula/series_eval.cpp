// Whole-series evaluation of a line. Every value is formed by the same operations in the same order as at the
// bar-by-bar evaluation; only the order in which bars and operands
// are visited differs, which the functions admitted here cannot observe: their state (the recursive averages'
// chains, the windows' running sums and queues) is stepped here from bar 0 as a pass steps it.
#include "formula/series_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/guarded_heap.h"
#include "core/gui_thread.h"
#include "formula/builtin_procs.h"
#include "formula/builtin_state.h"
#include "formula/deviation_tree.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "marketdata/data_records.h"

namespace {

// Longer expressions are left to the bar-by-bar evaluation, so the operand stack stays a local array.
constexpr uint32_t kMaxTokens = 64;
constexpr int kMaxDepth = 16;
// The lines after a line that one walk over the bars forms with it.
constexpr uint32_t kMostFollowers = 4;

enum class CallKind {
    None,
    Close,
    Open,
    High,
    Low,
    Volume,
    Abs,
    Max,
    Min,
    Ema,
    Sma,
    Dma,
    // The window functions over the last N bars.
    Ma,
    Sum,
    Count,
    Hhv,
    Llv,
    Wma,
    Var,
    VarP,
    Std,
    StdP,
    DevSq,
    AveDev
};

CallKind KindOf(BuiltinFunctionProc proc) {
    struct Entry {
        BuiltinFunctionProc proc;
        CallKind kind;
    };
    static const Entry kEntries[] = {
        {ProcC, CallKind::Close},     {ProcO, CallKind::Open},       {ProcH, CallKind::High},
        {ProcL, CallKind::Low},       {ProcV, CallKind::Volume},     {ProcABS, CallKind::Abs},
        {ProcMAX, CallKind::Max},     {ProcMIN, CallKind::Min},      {ProcEMA, CallKind::Ema},
        {ProcSMA, CallKind::Sma},     {ProcDMA, CallKind::Dma},      {ProcMA, CallKind::Ma},
        {ProcSUM, CallKind::Sum},     {ProcCOUNT, CallKind::Count},  {ProcHHV, CallKind::Hhv},
        {ProcLLV, CallKind::Llv},     {ProcEMA2, CallKind::Wma},     {ProcVAR, CallKind::Var},
        {ProcVARP, CallKind::VarP},   {ProcSTD, CallKind::Std},      {ProcSTDP, CallKind::StdP},
        {ProcDEVSQ, CallKind::DevSq}, {ProcAVEDEV, CallKind::AveDev}};
    for (const Entry& e : kEntries)
        if (e.proc == proc) return e.kind;
    return CallKind::None;
}

bool IsChain(CallKind kind) {
    return kind == CallKind::Ema || kind == CallKind::Sma || kind == CallKind::Dma;
}

bool IsWindow(CallKind kind) {
    return kind >= CallKind::Ma;
}

// Which call tokens the bar-by-bar evaluation may skip at some bars: the right side of AND and OR, the left side of
// a division. An operand waits unevaluated until its operator comes, so only a bare call is skipped with it.
bool MarkConditional(const CVxIndexExpression* e, bool (&conditional)[kMaxTokens]) {
    int32_t pending[kMaxTokens];  // per stack entry: the call token waiting there, or -1
    uint32_t depth = 0;
    for (uint32_t i = 0; i < e->tokenCount; ++i) {
        conditional[i] = false;
        const FormulaToken& token = e->tokens[i];
        if (token.kind != kTokenOperator) {
            pending[depth++] = token.kind == kTokenFunction ? static_cast<int32_t>(i) : -1;
            continue;
        }
        if (depth < 2) return false;
        const int32_t right = pending[--depth];
        const int32_t left = pending[depth - 1];
        const uint8_t op = token.value[0];
        if ((op == kOpAnd || op == kOpOr) && right >= 0) conditional[right] = true;
        if (op == kOpDiv && left >= 0) conditional[left] = true;
        pending[depth - 1] = -1;
    }
    return depth == 1;
}

// Whether the tree qualifies, and how many series of scratch it may take (at most one per token). Within a
// conditional part, only calls whose value at a bar does not depend on the bars they were evaluated at qualify.
bool Plan(const CVxIndexExpression* e, const IndexEvalContext* context, uint32_t& series, int depth, bool conditional) {
    if (!e || !e->tokens || e->tokenCount == 0 || e->tokenCount > kMaxTokens || depth > kMaxDepth) return false;
    // Anything but one value left is a sequence the bar-by-bar evaluation gives its own answer for.
    bool skipped[kMaxTokens];
    if (!MarkConditional(e, skipped)) return false;
    for (uint32_t i = 0; i < e->tokenCount; ++i) {
        const FormulaToken& token = e->tokens[i];
        switch (token.kind) {
            case kTokenOperator:
            case kTokenNumber:
            case kTokenParam:
                break;
            case kTokenVariable:
                if (!EarlierLine(context, TokenIndex(token))) return false;
                break;
            case kTokenFunction: {
                const CVxIndexFunction* call = e->GetFunction(TokenIndex(token));
                const CallKind kind = call ? KindOf(call->proc) : CallKind::None;
                const bool maybeSkipped = conditional || skipped[i];
                if (kind == CallKind::None) return false;
                // SMA reads N and M at the current bar only; the chain is one formula for all bars only if they are
                // the same at every bar.
                if (kind == CallKind::Sma &&
                    !(ConstantExpression(NthArg(call->arguments, 1)) && ConstantExpression(NthArg(call->arguments, 2))))
                    return false;
                // A window's running sum drifts differently from a sum formed afresh after a skipped bar.
                if (IsWindow(kind) && (maybeSkipped || !ConstantExpression(NthArg(call->arguments, 1)))) return false;
                for (const CVxIndexFunctionParam* arg = call->arguments; arg; arg = arg->next)
                    if (!Plan(arg, context, series, depth + 1, maybeSkipped)) return false;
                // A window may store its operand, form its values apart from the line and keep a queue of bars.
                if (IsWindow(kind)) series += 2;
                break;
            }
            default:
                return false;
        }
    }
    series += e->tokenCount;
    return true;
}

// An operand over the bars: a value for all of them, a series in memory, or a price read from the bars as needed.
struct Series {
    enum class Form : uint8_t { Constant, Data, Price, Volume };
    Form form = Form::Constant;
    const double* data = nullptr;
    double constant = 0;  // the value, or for a price the scale it is divided by
    const BarRecord* bars = nullptr;
    int32_t BarRecord::*field = nullptr;

    static Series Value(double v) { return Series{Form::Constant, nullptr, v, nullptr, nullptr}; }
    static Series Of(const double* d) { return Series{Form::Data, d, 0, nullptr, nullptr}; }
    double At(uint32_t j) const {
        switch (form) {
            case Form::Data:
                return data[j];
            case Form::Price:
                return bars[j].*field / constant;
            case Form::Volume:
                return bars[j].volume;
            default:
                return constant;
        }
    }
};

double Apply(uint8_t op, double l, double r) {
    switch (op) {
        case kOpMul:
            return l * r;
        case kOpDiv:
            return r == 0 ? 0 : l / r;
        case kOpAdd:
            return l + r;
        case kOpSub:
            return l - r;
        case kOpLess:
            return l < r;
        case kOpGreater:
            return l > r;
        case kOpLessEqual:
            return l <= r;
        case kOpGreaterEqual:
            return l >= r;
        case kOpEqual:
            return l == r;
        case kOpNotEqual:
            return l != r;
        case kOpAnd:
            return l == 0 ? 0 : r != 0;
        case kOpOr:
            return l != 0 ? 1 : r != 0;
        default:
            return 0;
    }
}

// Both operands are in memory or constant, not both constant.
template <typename F>
void Combine(double* out, const Series& l, const Series& r, uint32_t n, F f) {
    if (l.data && r.data)
        for (uint32_t j = 0; j < n; ++j) out[j] = f(l.data[j], r.data[j]);
    else if (l.data)
        for (uint32_t j = 0; j < n; ++j) out[j] = f(l.data[j], r.constant);
    else
        for (uint32_t j = 0; j < n; ++j) out[j] = f(l.constant, r.data[j]);
}

// Dividing is most of the work of reading prices and of averaging them, so the divisions go side by side: four to
// an instruction where the processor has AVX, else two. Each lane divides exactly as one scalar division does, so
// the values are those of one division at a time.
typedef double Pair __attribute__((vector_size(16)));

#if defined(__x86_64__)
__attribute__((target("avx"))) void DividePricesAvx(double* out, const BarRecord* bars, int32_t BarRecord::*field,
                                                    double scale, uint32_t count) {
    const __m256d scales = _mm256_set1_pd(scale);
    uint32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i p = _mm_setr_epi32(bars[j].*field, bars[j + 1].*field, bars[j + 2].*field, bars[j + 3].*field);
        _mm256_storeu_pd(out + j, _mm256_div_pd(_mm256_cvtepi32_pd(p), scales));
    }
    for (; j < count; ++j) out[j] = bars[j].*field / scale;
}

__attribute__((target("avx"))) void DivideSumsAvx(double* sums, uint32_t filling, uint32_t n, uint32_t count) {
    uint32_t j = 0;
    for (; j + 4 <= filling; j += 4) {
        const __m256d counts = _mm256_setr_pd(j + 1.0, j + 2.0, j + 3.0, j + 4.0);
        _mm256_storeu_pd(sums + j, _mm256_div_pd(_mm256_loadu_pd(sums + j), counts));
    }
    for (; j < filling; ++j) sums[j] /= j + 1;
    const __m256d counts = _mm256_set1_pd(n);
    for (; j + 4 <= count; j += 4) _mm256_storeu_pd(sums + j, _mm256_div_pd(_mm256_loadu_pd(sums + j), counts));
    for (; j < count; ++j) sums[j] /= n;
}

bool HaveAvx() {
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}
#else
bool HaveAvx() {
    return false;
}
void DividePricesAvx(double*, const BarRecord*, int32_t BarRecord::*, double, uint32_t) {}
void DivideSumsAvx(double*, uint32_t, uint32_t, uint32_t) {}
#endif

// Every bar's price divided by the scale.
void DividePrices(double* out, const BarRecord* bars, int32_t BarRecord::*field, double scale, uint32_t count) {
    if (HaveAvx()) return DividePricesAvx(out, bars, field, scale, count);
    const Pair scales = {scale, scale};
    uint32_t j = 0;
    for (; j + 2 <= count; j += 2) {
        Pair p = {static_cast<double>(bars[j].*field), static_cast<double>(bars[j + 1].*field)};
        p /= scales;
        memcpy(out + j, &p, sizeof p);
    }
    for (; j < count; ++j) out[j] = bars[j].*field / scale;
}

// Each sum divided by the count of its bars: j + 1 at bar j while the window fills, n after.
void DivideSums(double* sums, uint32_t filling, uint32_t n, uint32_t count) {
    if (HaveAvx()) return DivideSumsAvx(sums, filling, n, count);
    uint32_t j = 0;
    for (; j + 2 <= filling; j += 2) {
        Pair p;
        memcpy(&p, sums + j, sizeof p);
        const Pair counts = {j + 1.0, j + 2.0};
        p /= counts;
        memcpy(sums + j, &p, sizeof p);
    }
    for (; j < filling; ++j) sums[j] /= j + 1;
    const Pair counts = {static_cast<double>(n), static_cast<double>(n)};
    for (; j + 2 <= count; j += 2) {
        Pair p;
        memcpy(&p, sums + j, sizeof p);
        p /= counts;
        memcpy(sums + j, &p, sizeof p);
    }
    for (; j < count; ++j) sums[j] /= n;
}

// The prices and volumes of the bars as doubles, each read out of the bar records once in a calculation and
// reused by every function and line of it (and of the indicators chained to it) that reads them whole. Valid only
// while a calculation runs, during which its bars do not change; the room is kept for the next one. The GUI
// thread's, as the whole engine is.
struct Column {
    const BarRecord* bars = nullptr;
    uint32_t count = 0;
    double scale = 0;
    double* data = nullptr;
    size_t room = 0;
};
enum ColumnSlot { kColumnClose, kColumnOpen, kColumnHigh, kColumnLow, kColumnVolume, kColumnSlots };
Column columns[kColumnSlots];
int columnScopes = 0;

// The column of a price (field, divided by scale) or, without a field, of the volumes, read now unless only one
// already read is wanted; null outside a calculation or without memory for it.
const double* ColumnOf(const BarRecord* bars, uint32_t count, int32_t BarRecord::*field, double scale,
                       bool readNow = true) {
    if (columnScopes == 0) return nullptr;
    const ColumnSlot slot = !field                       ? kColumnVolume
                            : field == &BarRecord::close ? kColumnClose
                            : field == &BarRecord::open  ? kColumnOpen
                            : field == &BarRecord::high  ? kColumnHigh
                                                         : kColumnLow;
    if (slot == kColumnLow && field != &BarRecord::low) return nullptr;
    Column& c = columns[slot];
    if (c.data && c.bars == bars && c.count == count && c.scale == scale) return c.data;
    if (!readNow) return nullptr;
    if (c.room < count) {
        GuardedFree(c.data);
        c = Column{};
        c.data = static_cast<double*>(GuardedAlloc(static_cast<size_t>(count) * sizeof(double)));
        if (!c.data) return nullptr;
        c.room = count;
    }
    if (field)
        DividePrices(c.data, bars, field, scale, count);
    else
        for (uint32_t j = 0; j < count; ++j) c.data[j] = bars[j].volume;
    c.bars = bars;
    c.count = count;
    c.scale = scale;
    return c.data;
}

struct Chain {
    CallKind kind = CallKind::None;
    CVxIndexFunctionParam* args = nullptr;
    Series x, period;
    double days = 0;    // EMA's days when N is the same at every bar
    double factor = 0;  // and the weight of the new value for them
    double weight = 0;
    int32_t k = 0;
    double* out = nullptr;

    double Next(uint32_t j, double previous) const {
        switch (kind) {
            case CallKind::Ema:
                if (period.form == Series::Form::Constant) return EmaStepFactor(x.At(j), days, factor, previous);
                return EmaNext(x.At(j), period.At(j), previous);
            case CallKind::Dma:
                return DmaNext(x.At(j), period.At(j), previous);
            default:
                return SmaNext(x.At(j), weight, k, previous);
        }
    }
};

class Evaluator {
  public:
    Evaluator(IndexEvalContext* context, uint32_t n, double* scratch) : context_(context), n_(n), scratch_(scratch) {}

    // The expression's series; with into, a series the expression forms itself is formed there.
    Series Expression(const CVxIndexExpression* e, double* into = nullptr) {
        // The recursive averages of this expression first, side by side in one walk over the bars: their chains
        // are independent, so the processor overlaps their divisions.
        Series calls[kMaxTokens];
        Chain chains[kMaxTokens];
        uint32_t chainCount = 0;
        for (uint32_t i = 0; i < e->tokenCount; ++i) {
            if (e->tokens[i].kind != kTokenFunction) continue;
            CVxIndexFunction* call = e->GetFunction(TokenIndex(e->tokens[i]));
            const CallKind kind = KindOf(call->proc);
            if (IsChain(kind))
                chains[chainCount++] = Prepare(kind, call->arguments, e->tokenCount == 1 ? into : nullptr);
        }
        RunChains(chains, chainCount);
        uint32_t nextChain = 0;
        for (uint32_t i = 0; i < e->tokenCount; ++i) {
            if (e->tokens[i].kind != kTokenFunction) continue;
            CVxIndexFunction* call = e->GetFunction(TokenIndex(e->tokens[i]));
            const CallKind kind = KindOf(call->proc);
            calls[i] = IsChain(kind) ? Output(chains[nextChain++])
                                     : Plain(kind, call->arguments, e->tokenCount == 1 ? into : nullptr);
        }

        Series stack[kMaxTokens];
        uint32_t depth = 0;
        for (uint32_t i = 0; i < e->tokenCount; ++i) {
            const FormulaToken& token = e->tokens[i];
            switch (token.kind) {
                case kTokenNumber:
                    stack[depth++] = Series::Value(TokenNumber(token));
                    break;
                case kTokenParam:
                    stack[depth++] = Param(TokenIndex(token));
                    break;
                case kTokenVariable:
                    stack[depth++] = Line(TokenIndex(token));
                    break;
                case kTokenFunction:
                    stack[depth++] = calls[i];
                    break;
                default: {
                    const Series r = stack[--depth];
                    const Series l = stack[depth - 1];
                    stack[depth - 1] = Operate(token.value[0], l, r, i == e->tokenCount - 1 ? into : nullptr);
                    break;
                }
            }
        }
        return stack[0];
    }

    // A line of two recursive averages joined by an operator, together with the lines right after it that are each
    // a recursive average of it (MACD's DIF and DEA): one walk over the bars forms them all, so the followers'
    // chains overlap the line's own instead of waiting for a walk of their own. Each value is formed by the same
    // operations as apart. The followers' series are written here; how many there are is returned (0: nothing
    // done, the line goes the usual way).
    uint32_t Fused(const CVxIndexExpression* e, double* out, Chain (&followers)[kMostFollowers]) {
        if (e->tokenCount != 3 || e->tokens[0].kind != kTokenFunction || e->tokens[1].kind != kTokenFunction ||
            e->tokens[2].kind != kTokenOperator)
            return 0;
        CVxIndexFunction* first = e->GetFunction(TokenIndex(e->tokens[0]));
        CVxIndexFunction* second = e->GetFunction(TokenIndex(e->tokens[1]));
        const CallKind kindA = first ? KindOf(first->proc) : CallKind::None;
        const CallKind kindB = second ? KindOf(second->proc) : CallKind::None;
        if (!IsChain(kindA) || !IsChain(kindB)) return 0;
        const CVxIndex* index = context_->index;
        const CVxIndexVariable* line = index->currentVariable;
        int32_t position = 0;
        for (const CVxIndexVariable* v = index->variables; v && v != line; v = v->next) ++position;
        uint32_t count = 0;
        for (CVxIndexVariable* w = line ? line->next : nullptr; w && count < kMostFollowers; w = w->next) {
            CVxIndexFunction* call = FollowerCall(w, position);
            if (!call) break;
            followers[count] =
                PrepareOver(KindOf(call->proc), call->arguments, Series::Of(out), static_cast<double*>(w->series));
            if (followers[count].kind == CallKind::Sma && followers[count].k == 0) break;
            ++count;
        }
        if (count == 0) return 0;
        const Chain a = Prepare(kindA, first->arguments, nullptr);
        const Chain b = Prepare(kindB, second->arguments, nullptr);
        const uint8_t op = e->tokens[2].value[0];
        switch (op) {
            case kOpSub:
                RunFused(a, b, out, followers, count, [](double l, double r) { return l - r; });
                break;
            case kOpAdd:
                RunFused(a, b, out, followers, count, [](double l, double r) { return l + r; });
                break;
            default:
                RunFused(a, b, out, followers, count, [op](double l, double r) { return Apply(op, l, r); });
                break;
        }
        if (!(a.kind == CallKind::Sma && a.k == 0)) Record(a);
        if (!(b.kind == CallKind::Sma && b.k == 0)) Record(b);
        return count;
    }

    // The last bars' values for the line's next pass, as the bar-by-bar evaluation keeps them.
    void Record(const Chain& c) {
        if (c.kind == CallKind::Sma && c.k == 0) return;
        IndexEvalContext at = *context_;
        for (uint32_t j = n_ > BarCheckpoints::kCapacity ? n_ - BarCheckpoints::kCapacity : 0; j < n_; ++j) {
            at.current = j;
            RecordCheckpoint(c.args, &at, c.out[j]);
        }
    }

  private:
    // The call of a line that is one recursive average of line number `of` with constant periods and weights, into
    // a series of doubles for every bar; null for any other line.
    CVxIndexFunction* FollowerCall(const CVxIndexVariable* w, int32_t of) const {
        const CVxIndexExpression* e = w->expression;
        if (!e || !e->tokens || e->tokenCount != 1 || e->tokens[0].kind != kTokenFunction) return nullptr;
        if (!w->series || w->lineKind > kLineSslInternal || IndexSeriesElementSize(w->lineKind) != sizeof(double) ||
            GuardedSize(w->series) / sizeof(double) < n_)
            return nullptr;
        CVxIndexFunction* call = e->GetFunction(TokenIndex(e->tokens[0]));
        const CallKind kind = call ? KindOf(call->proc) : CallKind::None;
        if (!IsChain(kind)) return nullptr;
        const CVxIndexFunctionParam* x = call->arguments;
        if (!x || !x->tokens || x->tokenCount != 1 || x->tokens[0].kind != kTokenVariable ||
            TokenIndex(x->tokens[0]) != of)
            return nullptr;
        if (!ConstantExpression(NthArg(call->arguments, 1))) return nullptr;
        if (kind == CallKind::Sma && !ConstantExpression(NthArg(call->arguments, 2))) return nullptr;
        return call;
    }

    // An EMA of a constant period over more than one day: its step is Y + f(X - Y) at every bar.
    static bool PlainEma(const Chain& c) {
        return c.kind == CallKind::Ema && c.period.form == Series::Form::Constant && c.days > 1;
    }

    template <typename F>
    void RunFused(const Chain& a, const Chain& b, double* out, const Chain* followers, uint32_t count, F f) {
        bool plain = PlainEma(a) && PlainEma(b) && a.x.form == Series::Form::Price && b.x.form == Series::Form::Price &&
                     a.x.bars == b.x.bars;
        for (uint32_t c = 0; c < count; ++c) plain = plain && PlainEma(followers[c]);
        if (plain) return RunFusedEma(a, b, out, followers, count, f);
        double va = a.x.At(0), vb = b.x.At(0);
        a.out[0] = va;
        b.out[0] = vb;
        out[0] = f(va, vb);
        double vf[kMostFollowers];
        for (uint32_t c = 0; c < count; ++c) followers[c].out[0] = vf[c] = out[0];
        for (uint32_t j = 1; j < n_; ++j) {
            va = a.Next(j, va);
            vb = b.Next(j, vb);
            a.out[j] = va;
            b.out[j] = vb;
            out[j] = f(va, vb);
            for (uint32_t c = 0; c < count; ++c) {
                vf[c] = followers[c].Next(j, vf[c]);
                followers[c].out[j] = vf[c];
            }
        }
    }

    // RunFused for EMAs of prices (MACD's form): the steps written out, so no step is a call or asks its kind. The
    // operations are EmaStepFactor's and the price's as At reads it, in the same order.
    template <typename F>
    void RunFusedEma(const Chain& a, const Chain& b, double* out, const Chain* followers, uint32_t count, F f) {
        const BarRecord* bars = a.x.bars;
        int32_t BarRecord::*const fieldA = a.x.field;
        int32_t BarRecord::*const fieldB = b.x.field;
        const double scaleA = a.x.constant, scaleB = b.x.constant;
        const double factorA = a.factor, factorB = b.factor;
        double factors[kMostFollowers] = {};
        double* outs[kMostFollowers] = {};
        double vf[kMostFollowers] = {};
        double va = bars[0].*fieldA / scaleA, vb = bars[0].*fieldB / scaleB;
        a.out[0] = va;
        b.out[0] = vb;
        out[0] = f(va, vb);
        for (uint32_t c = 0; c < count; ++c) {
            factors[c] = followers[c].factor;
            outs[c] = followers[c].out;
            outs[c][0] = vf[c] = out[0];
        }
        auto walk = [&](auto followersCount) {
            for (uint32_t j = 1; j < n_; ++j) {
                const double xa = bars[j].*fieldA / scaleA;
                const double xb = bars[j].*fieldB / scaleB;
                va = va + factorA * (xa - va);
                vb = vb + factorB * (xb - vb);
                a.out[j] = va;
                b.out[j] = vb;
                const double v = f(va, vb);
                out[j] = v;
                for (uint32_t c = 0; c < decltype(followersCount)::value; ++c) {
                    vf[c] = vf[c] + factors[c] * (v - vf[c]);
                    outs[c][j] = vf[c];
                }
            }
        };
        static_assert(kMostFollowers == 4, "a walk for each count of followers");
        switch (count) {
            case 1:
                return walk(std::integral_constant<uint32_t, 1>());
            case 2:
                return walk(std::integral_constant<uint32_t, 2>());
            case 3:
                return walk(std::integral_constant<uint32_t, 3>());
            default:
                return walk(std::integral_constant<uint32_t, 4>());
        }
    }

    double* Take() {
        double* p = scratch_ + used_;
        used_ += n_;
        return p;
    }

    Series Param(int32_t which) {
        const CVxIndexParam* param = context_->index ? context_->index->GetParam(which) : nullptr;
        return Series::Value(param ? param->value : 0);
    }

    // An earlier line's own series when it holds doubles for every bar; otherwise its values as it reads them.
    Series Line(int32_t which) {
        const CVxIndexVariable* v = context_->index->GetVariable(which);
        if (!v) return Series::Value(0);
        if (v->series && v->lineKind <= kLineSslInternal && IndexSeriesElementSize(v->lineKind) == sizeof(double) &&
            GuardedSize(v->series) / sizeof(double) >= n_)
            return Series::Of(static_cast<const double*>(v->series));
        double* out = Take();
        for (uint32_t j = 0; j < n_; ++j) out[j] = v->GetValue(j);
        return Series::Of(out);
    }

    // A price or volume read from the bars, put in memory for the operators that go over whole series.
    Series Stored(const Series& s) {
        if (s.form != Series::Form::Price && s.form != Series::Form::Volume) return s;
        if (const double* column = ColumnOf(s.bars, n_, s.form == Series::Form::Price ? s.field : nullptr, s.constant))
            return Series::Of(column);
        double* out = Take();
        if (s.form == Series::Form::Volume)
            for (uint32_t j = 0; j < n_; ++j) out[j] = s.bars[j].volume;
        else
            DividePrices(out, s.bars, s.field, s.constant, n_);
        return Series::Of(out);
    }

    // The operand's value at every bar, in memory.
    const double* Values(const Series& s) {
        if (s.form == Series::Form::Data) return s.data;
        if (s.form != Series::Form::Constant) return Stored(s).data;
        double* out = Take();
        for (uint32_t j = 0; j < n_; ++j) out[j] = s.constant;
        return out;
    }

    Series Operate(uint8_t op, const Series& left, const Series& right, double* into) {
        if (left.form == Series::Form::Constant && right.form == Series::Form::Constant)
            return Series::Value(Apply(op, left.constant, right.constant));
        const Series l = Stored(left), r = Stored(right);
        double* out = into ? into : Take();
        switch (op) {
            case kOpMul:
                Combine(out, l, r, n_, [](double a, double b) { return a * b; });
                break;
            case kOpAdd:
                Combine(out, l, r, n_, [](double a, double b) { return a + b; });
                break;
            case kOpSub:
                Combine(out, l, r, n_, [](double a, double b) { return a - b; });
                break;
            default:
                Combine(out, l, r, n_, [op](double a, double b) { return Apply(op, a, b); });
                break;
        }
        return Series::Of(out);
    }

    Series Argument(const CVxIndexFunctionParam* arg) { return arg ? Expression(arg) : Series::Value(0); }

    Series Plain(CallKind kind, CVxIndexFunctionParam* args, double* into) {
        switch (kind) {
            case CallKind::Close:
            case CallKind::Open:
            case CallKind::High:
            case CallKind::Low: {
                Series s;
                s.form = Series::Form::Price;
                s.bars = context_->bars;
                s.constant = static_cast<double>(context_->priceScale ? context_->priceScale : 1u);
                s.field = kind == CallKind::Close  ? &BarRecord::close
                          : kind == CallKind::Open ? &BarRecord::open
                          : kind == CallKind::High ? &BarRecord::high
                                                   : &BarRecord::low;
                return s;
            }
            case CallKind::Volume: {
                Series s;
                s.form = Series::Form::Volume;
                s.bars = context_->bars;
                return s;
            }
            case CallKind::Abs: {
                const Series x = Argument(args);
                if (x.form == Series::Form::Constant) return Series::Value(std::fabs(x.constant));
                double* out = Take();
                for (uint32_t j = 0; j < n_; ++j) out[j] = std::fabs(x.At(j));
                return Series::Of(out);
            }
            case CallKind::Max:
            case CallKind::Min:
                break;
            default:
                return Window(kind, args, into);
        }
        {  // MAX and MIN fold their arguments from the first
            const bool high = kind == CallKind::Max;
            const Series first = Argument(args);
            double* out = Take();
            for (uint32_t j = 0; j < n_; ++j) out[j] = first.At(j);
            for (const CVxIndexFunctionParam* arg = args ? args->next : nullptr; arg; arg = arg->next) {
                const Series x = Argument(arg);
                for (uint32_t j = 0; j < n_; ++j) {
                    const double v = x.At(j);
                    if (high ? v > out[j] : v < out[j]) out[j] = v;
                }
            }
            return Series::Of(out);
        }
    }

    // The window functions as a pass over the bars forms them: each takes one step per bar whatever its window,
    // operation for operation as the bar-by-bar evaluation steps, so the values are the same bit for bit.
    Series Window(CallKind kind, CVxIndexFunctionParam* args, double* into) {
        const double period = Argument(NthArg(args, 1)).constant;
        if (period < 0) return Series::Value(0);
        const uint32_t n = static_cast<uint32_t>(FormulaToInt(period));
        const double* x = Values(Argument(args));
        double* out = into ? into : Take();
        switch (kind) {
            case CallKind::Ma:
            case CallKind::Sum:
                Running(kind, x, n, out);
                break;
            case CallKind::Count:
                Counts(x, n, out);
                break;
            case CallKind::Hhv:
            case CallKind::Llv:
                if (kind == CallKind::Hhv)
                    Extremes<true>(x, n, out);
                else
                    Extremes<false>(x, n, out);
                break;
            case CallKind::Wma:
                Weighted(x, n, out);
                break;
            default:
                Spreads(kind, x, n, out);
                break;
        }
        return Series::Of(out);
    }

    // COUNT: the values that are not zero among the window's, counted in whole numbers: the bar-by-bar running
    // count is a double that only ever holds whole numbers, so it is the same count exactly.
    void Counts(const double* x, uint32_t n, double* out) const {
        const uint32_t filling = n == 0 || n > n_ ? n_ : n;  // the bars before the window is full
        uint32_t count = 0;
        uint32_t j = 0;
        for (; j < filling; ++j) {
            count += x[j] != 0;
            out[j] = count;
        }
        for (; j < n_; ++j) {
            count += x[j] != 0;
            count -= x[j - n] != 0;
            out[j] = count;
        }
    }

    // MA and SUM: a running total that takes each new value in and the one leaving out.
    void Running(CallKind kind, const double* x, uint32_t n, double* out) const {
        if (kind == CallKind::Ma)
            Running<true>(x, n, out);
        else
            Running<false>(x, n, out);
    }
    template <bool average>
    void Running(const double* x, uint32_t n, double* out) const {
        const uint32_t filling = n == 0 || n > n_ ? n_ : n;  // the bars before the window is full
        double running = 0;
        uint32_t j = 0;
        for (; j < filling; ++j) {
            running += x[j];
            out[j] = running;
        }
        // Whether every total was finite, looked at once a window: a value that is not finite leaves every total
        // after it so until the next fresh sum.
        bool finite = std::isfinite(running);
        // The bar-by-bar evaluation sums the window afresh at every multiple of n, and so here. From one multiple to
        // the next the total depends on nothing before it, so four long stretches of whole windows go side by side,
        // their additions overlapping instead of each waiting on the one before.
        const uint32_t stretch = j < n_ ? (n_ - j) / n / 4 * n : 0;
        if (stretch > 0) {
            finite = RunningSideBySide(x, n, stretch, out) && finite;
            j += 4 * stretch;
        }
        // The rest one at a time; the multiples are counted down rather than found by a division at every bar.
        uint32_t untilAfresh = j < n_ ? (n - j % n) % n : 0;
        // The fresh sum is taken as the bars pass, in the same order from zero, so it is the same to the bit; summed
        // all at once at the multiple, a long window's additions would wait on each other there.
        double fresh = 0;
        if (j < n_)
            for (uint32_t u = j + untilAfresh + 1 - n; u < j; ++u) fresh += x[u];
        for (; j < n_; ++j) {
            // The step taken as one difference: the running total waits on one addition a bar, not two.
            running += x[j] - x[j - n];
            fresh += x[j];
            if (untilAfresh == 0) {
                finite = finite && std::isfinite(running);
                running = fresh;
                fresh = 0;
                untilAfresh = n;
            }
            --untilAfresh;
            out[j] = running;
        }
        finite = finite && std::isfinite(running);
        // A NaN or an infinity stays in a running total after it leaves the window; a total that was never one
        // means no value was, else the sums are formed again minding them.
        if (!finite) Mended(x, n, filling, out);
        // Apart from the sums, the divisions wait on nothing; beside them they would hold up the running total.
        if (average) DivideSums(out, filling, n, n_);
    }

    // The running sums as the bar-by-bar evaluation forms them where values are not finite: besides at every
    // multiple of n, the window is summed afresh (from zero, in order) at each bar where such a value leaves it.
    void Mended(const double* x, uint32_t n, uint32_t filling, double* out) const {
        double running = filling > 0 ? out[filling - 1] : 0;
        for (uint32_t j = filling; j < n_; ++j) {
            running += x[j] - x[j - n];
            if (j % n == 0 || SumsAfreshAsItLeaves(x[j - n])) {
                running = 0;
                for (uint32_t u = j + 1 - n; u <= j; ++u) running += x[u];
            }
            out[j] = running;
        }
    }

    // Four stretches of whole windows from bar n on, each `stretch` bars long, each step as the one-at-a-time loop
    // takes it: at a multiple of n the sum taken afresh (from zero, in order), at the other bars the running total
    // plus the difference of the value entering and the one leaving.
    // Whether every total was finite.
    bool RunningSideBySide(const double* x, uint32_t n, uint32_t stretch, double* out) const {
        double fresh[4];
        uint32_t start[4];
        for (uint32_t k = 0; k < 4; ++k) {
            start[k] = n + k * stretch;
            fresh[k] = 0;
            for (uint32_t u = start[k] + 1 - n; u < start[k]; ++u) fresh[k] += x[u];
        }
        double r0 = 0, r1 = 0, r2 = 0, r3 = 0;
        double f0 = fresh[0], f1 = fresh[1], f2 = fresh[2], f3 = fresh[3];
        const uint32_t s0 = start[0], s1 = start[1], s2 = start[2], s3 = start[3];
        bool finite = true;
        for (uint32_t block = 0; block < stretch; block += n) {
            finite = finite && std::isfinite(r0 + r1 + r2 + r3);
            auto afresh = [&](double& r, double& f, uint32_t j) {
                f += x[j];
                r = f;
                f = 0;
                out[j] = r;
            };
            afresh(r0, f0, s0 + block);
            afresh(r1, f1, s1 + block);
            afresh(r2, f2, s2 + block);
            afresh(r3, f3, s3 + block);
            for (uint32_t i = block + 1; i < block + n; ++i) {
                auto step = [&](double& r, double& f, uint32_t j) {
                    r += x[j] - x[j - n];
                    f += x[j];
                    out[j] = r;
                };
                step(r0, f0, s0 + i);
                step(r1, f1, s1 + i);
                step(r2, f2, s2 + i);
                step(r3, f3, s3 + i);
            }
        }
        return finite && std::isfinite(r0 + r1 + r2 + r3);
    }

    // HHV and LLV over blocks of n bars from bar 0: a full window is the tail of one block and the head of the
    // next, so two sweeps give every window's extreme with no branch on the values (a queue of candidates pops
    // as the prices wander, which the processor cannot foresee). An equal value does not beat an earlier one, so
    // the extreme is the earliest of equal ones (0 and -0 stay apart); a NaN beats nothing, and a window whose
    // oldest value is NaN is that NaN, as the fold over it finds.
    template <bool high>
    void Extremes(const double* x, uint32_t n, double* out) {
        // A NaN counts as the value every other beats or equals; it is the answer only through the oldest value.
        constexpr double kLoses = high ? -HUGE_VAL : HUGE_VAL;
        auto counted = [](double v) { return std::isnan(v) ? kLoses : v; };
        auto pick = [](double earlier, double later) {
            return (high ? later > earlier : later < earlier) ? later : earlier;
        };
        const uint32_t filling = n == 0 || n > n_ ? n_ : n;  // the bars whose window starts at bar 0
        double head = kLoses;
        uint32_t j = 0;
        for (; j < filling; ++j) {
            head = pick(head, counted(x[j]));
            out[j] = std::isnan(x[0]) ? x[0] : head;
        }
        if (j == n_) return;
        // Each bar's extreme up to the end of its block.
        double* tail = Take();
        for (uint32_t start = (n_ - 1) / n * n;; start -= n) {
            double extreme = kLoses;
            for (uint32_t u = std::min(start + n, n_); u-- > start;) extreme = tail[u] = pick(counted(x[u]), extreme);
            if (start == 0) break;
        }
        uint32_t untilBlock = 0;  // bars until the next block starts, where the head starts afresh
        for (; j < n_; ++j) {
            if (untilBlock == 0) {
                head = kLoses;
                untilBlock = n;
            }
            --untilBlock;
            head = pick(head, counted(x[j]));
            const double oldest = x[j - n + 1];
            out[j] = std::isnan(oldest) ? oldest : pick(tail[j - n + 1], head);
        }
    }

    // WMA: a full window's weights all drop by one as it moves, which takes the plain sum off; both sums are taken
    // afresh once a window and where a NaN or an infinity leaves it.
    void Weighted(const double* x, uint32_t n, double* out) const {
        auto divisor = [](uint32_t k) { return static_cast<double>(k) * (k + 1.0) / 2.0; };
        const uint32_t filling = n == 0 || n > n_ ? n_ : n;  // the bars before the window is full
        double plain = 0, weighted = 0;
        uint32_t j = 0;
        for (; j < filling; ++j) {
            plain += x[j];
            weighted += (j + 1.0) * x[j];
            out[j] = weighted / divisor(j + 1);
        }
        const double full = divisor(n);
        uint32_t resumAt = n;  // the next multiple of n, where both sums are taken afresh
        for (; j < n_; ++j) {
            const double leaving = x[j - n];
            weighted -= plain;
            plain -= leaving;
            plain += x[j];
            weighted += static_cast<double>(n) * x[j];
            if (j == resumAt || SumsAfreshAsItLeaves(leaving)) {
                if (j == resumAt) resumAt += n;
                WeightedSums([x](uint32_t u) { return x[u]; }, j - n + 1, j, plain, weighted);
            }
            out[j] = weighted / full;
        }
    }

    // VAR, VARP, STD, STDP, DEVSQ and AVEDEV from sums of the values less a shift near them (the window's oldest
    // value when the sums were last taken afresh, which is once a window and where a NaN or an infinity leaves it);
    // one loop per kind, so the kind is not asked again at every bar.
    void Spreads(CallKind kind, const double* x, uint32_t n, double* out) const {
        switch (kind) {
            case CallKind::Var:
                return Spreads<SpreadKind::Var, false>(x, n, out);
            case CallKind::Std:
                return Spreads<SpreadKind::Var, true>(x, n, out);
            case CallKind::VarP:
                return Spreads<SpreadKind::VarP, false>(x, n, out);
            case CallKind::StdP:
                return Spreads<SpreadKind::VarP, true>(x, n, out);
            case CallKind::DevSq:
                return Spreads<SpreadKind::DevSq, false>(x, n, out);
            default:
                return Spreads<SpreadKind::AveDev, false>(x, n, out);
        }
    }
    template <SpreadKind spread, bool root>
    void Spreads(const double* x, uint32_t n, double* out) const {
        // AVEDEV over a long or cumulative window keeps the window's values in order, as the bar-by-bar steps do.
        DeviationTree tree{nullptr, 0, 0};
        const bool treed = spread == SpreadKind::AveDev && (n == 0 || n >= kDeviationTreeWindow) &&
                           DeviationTreeOpen(tree, n == 0 || n > n_ ? n_ : n);
        double shift = x[0], sum = 0, squares = 0;
        uint32_t resumAt = n;  // the next multiple of n, where the sums are taken afresh
        for (uint32_t j = 0; j < n_; ++j) {
            const uint32_t first = WindowFirst(j, n);
            double leaving = 0;
            if (first > 0 && n != 0) {
                leaving = x[first - 1] - shift;
                sum -= leaving;
                squares -= leaving * leaving;
                if (treed) DeviationTreeErase(tree, first - 1);
            }
            const double d = x[j] - shift;
            sum += d;
            squares += d * d;
            if (treed) DeviationTreeInsert(tree, j, d);
            if (n != 0 && (j == resumAt || SumsAfreshAsItLeaves(leaving))) {
                if (j == resumAt) resumAt += n;
                shift = x[first];
                ShiftedSums(x, first, j, ~0u, shift, sum, squares);
                if (treed) {
                    DeviationTreeClear(tree);
                    for (uint32_t u = first; u <= j; ++u) DeviationTreeInsert(tree, u, x[u] - shift);
                }
            }
            const uint32_t k = j - first + 1;
            const double value = treed ? DeviationTreeSum(tree, sum / k) / k
                                       : SpreadValue(spread, sum, squares, shift, k, x, first, ~0u);
            out[j] = !root ? value : value > 0 ? std::sqrt(value) : 0;
        }
        DeviationTreeFree(tree);
    }

    Chain Prepare(CallKind kind, CVxIndexFunctionParam* args, double* into) {
        double* out = into ? into : Take();
        return PrepareOver(kind, args, Argument(args), out);
    }

    Chain PrepareOver(CallKind kind, CVxIndexFunctionParam* args, const Series& x, double* out) {
        Chain c;
        c.kind = kind;
        c.args = args;
        c.out = out;
        c.x = x;
        if (kind == CallKind::Sma) {
            const double period = Argument(NthArg(args, 1)).constant;
            c.weight = Argument(NthArg(args, 2)).constant;
            c.k = SmaPeriod(period, c.weight);
        } else {
            c.period = Argument(NthArg(args, 1));
            c.days = EmaDays(c.period.constant);
            c.factor = EmaFactor(c.days);
        }
        return c;
    }

    void RunChains(Chain* chains, uint32_t count) {
        uint32_t i = 0;
        for (; i + 1 < count; i += 2) RunPair(chains[i], chains[i + 1]);
        if (i < count) RunOne(chains[i]);
        for (uint32_t c = 0; c < count; ++c) Record(chains[c]);
    }

    void RunOne(const Chain& a) {
        double v = a.x.At(0);
        a.out[0] = v;
        for (uint32_t j = 1; j < n_; ++j) {
            v = a.Next(j, v);
            a.out[j] = v;
        }
    }

    void RunPair(const Chain& a, const Chain& b) {
        double va = a.x.At(0), vb = b.x.At(0);
        a.out[0] = va;
        b.out[0] = vb;
        for (uint32_t j = 1; j < n_; ++j) {
            va = a.Next(j, va);
            vb = b.Next(j, vb);
            a.out[j] = va;
            b.out[j] = vb;
        }
    }

    // An SMA whose N or M it cannot use is 0 at every bar and keeps nothing for the next pass.
    Series Output(const Chain& c) {
        if (c.kind == CallKind::Sma && c.k == 0) return Series::Value(0);
        return Series::Of(c.out);
    }

    IndexEvalContext* context_;
    uint32_t n_;
    double* scratch_;
    size_t used_ = 0;
};

// Kept from one line to the next: a whole evaluation of a long series needs the same room again and again. The
// GUI thread's, as the whole engine is.
double* scratch = nullptr;
size_t scratchDoubles = 0;

// The lines a fused walk formed ahead of their turn: each is taken at its own evaluation, which is the pass right
// after the line before it, over the same bars.
struct Formed {
    const CVxIndexExpression* expression = nullptr;
    uint64_t pass = 0;
    const BarRecord* bars = nullptr;
    uint32_t count = 0;
    Chain chain;
};
Formed formed[kMostFollowers];

// A line formed ahead: its chain's last values are kept for its next pass, as its own walk would keep them.
bool TakeFormed(const CVxIndexExpression* expression, IndexEvalContext* context, uint32_t count, double* out) {
    for (Formed& f : formed) {
        if (f.expression != expression) continue;
        const bool same = f.pass == context->pass && f.bars == context->bars && f.count == count && f.chain.out == out;
        f.expression = nullptr;
        if (!same) return false;
        Evaluator(context, count, nullptr).Record(f.chain);
        return true;
    }
    return false;
}

}  // namespace

bool EvaluateLineSeries(CVxIndexExpression* expression, IndexEvalContext* context, uint32_t count, double* out) {
    AssertGuiThread();
    if (!expression || !context || !context->bars || !context->index || count == 0 || context->current != 0 ||
        context->barCount != count)
        return false;
    if (TakeFormed(expression, context, count, out)) return true;
    uint32_t series = 0;
    if (!Plan(expression, context, series, 0, false)) return false;
    const size_t need = static_cast<size_t>(series) * count;
    if (need > scratchDoubles) {
        GuardedFree(scratch);
        scratchDoubles = 0;
        scratch = static_cast<double*>(GuardedAlloc(need * sizeof(double)));
        if (!scratch) return false;
        scratchDoubles = need;
    }
    Evaluator evaluator(context, count, scratch);
    Chain followers[kMostFollowers];
    const uint32_t ahead = evaluator.Fused(expression, out, followers);
    for (uint32_t i = 0; i < kMostFollowers; ++i) formed[i].expression = nullptr;
    if (ahead > 0) {
        const CVxIndexVariable* w = context->index->currentVariable->next;
        for (uint32_t i = 0; i < ahead; ++i, w = w->next)
            formed[i] = Formed{w->expression, context->pass + 1 + i, context->bars, count, followers[i]};
        return true;
    }
    const Series result = evaluator.Expression(expression, out);
    if (result.form == Series::Form::Price || result.form == Series::Form::Volume) {
        // A column another line read is copied; else the line reads the bars itself, into its own series.
        const bool price = result.form == Series::Form::Price;
        if (const double* column = ColumnOf(result.bars, count, price ? result.field : nullptr, result.constant, false))
            std::memcpy(out, column, count * sizeof(double));
        else if (price)
            DividePrices(out, result.bars, result.field, result.constant, count);
        else
            for (uint32_t j = 0; j < count; ++j) out[j] = result.bars[j].volume;
    } else if (result.data != out) {
        for (uint32_t j = 0; j < count; ++j) out[j] = result.At(j);
    }
    return true;
}

SeriesColumnsScope::SeriesColumnsScope() {
    ++columnScopes;
}

SeriesColumnsScope::~SeriesColumnsScope() {
    if (--columnScopes > 0) return;
    for (Column& c : columns) c.bars = nullptr;
}
