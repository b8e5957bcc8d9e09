// Moving statistics: the window functions over the last N values of an expression and the recursive averages.
// Each call keeps its window or its last average from one bar to the next within a pass.
#include <algorithm>
#include <cmath>

#include "core/guarded_heap.h"
#include "formula/builtin_procs.h"
#include "formula/builtin_state.h"
#include "formula/deviation_tree.h"

namespace {

constexpr uint32_t kRing = kWindowRing;
constexpr uint32_t kWideRing = kSpreadRing;

// ---- Window functions over a ring of 1024 values

enum class WindowKind { Sum, Count, High, Low, Weighted };

// Folds the window's values oldest first; the weights of the weighted sum run 1, 2, … with the position.
class WindowFold {
  public:
    explicit WindowFold(WindowKind kind) : kind_(kind) {}
    void Add(double x) {
        ++k_;
        switch (kind_) {
            case WindowKind::Sum:
                total_ += x;
                break;
            case WindowKind::Count:
                total_ += x != 0;
                break;
            case WindowKind::High:
                if (k_ == 1 || x > total_) total_ = x;
                break;
            case WindowKind::Low:
                if (k_ == 1 || x < total_) total_ = x;
                break;
            case WindowKind::Weighted:
                total_ += static_cast<double>(k_) * x;
                break;
        }
    }
    uint32_t Size() const { return k_; }
    double Total() const { return total_; }

  private:
    WindowKind kind_;
    uint32_t k_ = 0;
    double total_ = 0;
};

double Finish(WindowKind kind, bool average, double total, uint32_t k) {
    if (k == 0) return 0;
    if (kind == WindowKind::Weighted) return total / (static_cast<double>(k) * (k + 1.0) / 2.0);
    return average ? total / k : total;
}

// HHV and LLV keep the bars of the window that no later bar of it beats, oldest first, so the front is the window's
// extreme: each bar enters once and leaves once. An equal value does not beat an earlier one, so the front is the
// earliest of equal extremes, as the fold finds it. A NaN beats nothing and enters no queue; the fold answers NaN
// when the window's oldest value is NaN, so the front is read only when it is not. Within the ring a candidate's
// value is the ring's at its bar; beyond it the ring holds the candidates' values beside their bars, at the same
// queue positions, and a queue that would outgrow it gives up.
bool Beats(WindowKind kind, double x, double held) {
    return kind == WindowKind::High ? x > held : x < held;
}

double CandidateValue(const WindowBlock* block, uint32_t position, bool wide) {
    return wide ? block->ring[position] : block->ring[block->candidates[position] % kRing];
}

// False when the queue is full (beyond the ring only).
bool EnterCandidate(WindowBlock* block, WindowKind kind, uint32_t bar, double x, bool wide) {
    if (x != x) return true;
    while (block->candidateCount > 0) {
        const uint32_t last = (block->candidateFirst + block->candidateCount - 1) % kRing;
        if (!Beats(kind, x, CandidateValue(block, last, wide))) break;
        --block->candidateCount;
    }
    if (block->candidateCount == kRing) return false;
    const uint32_t at = (block->candidateFirst + block->candidateCount) % kRing;
    block->candidates[at] = bar;
    if (wide) block->ring[at] = x;
    ++block->candidateCount;
    return true;
}

void DropCandidatesBefore(WindowBlock* block, uint32_t first) {
    while (block->candidateCount > 0 && block->candidates[block->candidateFirst] < first) {
        block->candidateFirst = (block->candidateFirst + 1) % kRing;
        --block->candidateCount;
    }
}

double WindowExtreme(const WindowBlock* block, double oldest, bool wide) {
    if (oldest != oldest || block->candidateCount == 0) return oldest;
    return CandidateValue(block, block->candidateFirst, wide);
}

// The plain (and for WMA the weighted) sum of a full window taken afresh at every bar that is a multiple of n, so
// the rounding of the running sums never builds up beyond one window's worth and a pass starting at any bar forms
// the same sums as one from bar 0; beyond the ring the values are evaluated again at their bars. WMA's sums are
// formed as the whole-series evaluation forms them.
void Resum(IndexEvalContext* context, CVxIndexFunctionParam* args, WindowBlock* block, WindowKind kind, uint32_t first,
           uint32_t current, bool wide) {
    if (kind == WindowKind::Weighted) {
        auto value = [&](uint32_t u) { return wide ? ArgValueAt(context, args, u) : block->ring[u % kRing]; };
        WeightedSums(value, first, current, block->running, block->weighted);
        return;
    }
    WindowFold plain(WindowKind::Sum);
    for (uint32_t u = first; u <= current; ++u) plain.Add(wide ? ArgValueAt(context, args, u) : block->ring[u % kRing]);
    block->running = plain.Total();
    block->weighted = 0;
}

// The ring keeps bar u at position u modulo its size, so a window never needs its values moved; the block's start
// field holds the period the ring was filled for. Every kind takes one step per bar whatever its window: running
// sums, running weighted sums and the extremes' candidate queue. A window longer than the ring reads the value
// leaving it (and the extremes the window's oldest) by evaluating the argument again at that bar, and sums
// afresh once a window as the whole-series evaluation does, so both give the same values.
double WindowFunction(IndexEvalContext* context, CVxIndexFunctionParam* args, EvalStateList& list, WindowKind kind,
                      bool average) {
    const double period = ArgValue(context, NthArg(args, 1));
    if (period < 0) return 0;
    const uint32_t n = static_cast<uint32_t>(FormulaToInt(period));
    const uint32_t current = context->current;
    const bool cumulative = n == 0;
    const bool wide = !cumulative && n > kRing;
    const bool extreme = kind == WindowKind::High || kind == WindowKind::Low;

    auto* block = reinterpret_cast<WindowBlock*>(ContinueState(list, context, args));
    if (block && block->start != n) {
        // The period changed within the pass: only the full computation is defined for the new one.
        list.Release(&block->header);
        block = nullptr;
    }
    if (block) {
        const double x = ArgValue(context, args);
        double value = 0;
        const uint32_t first = WindowFirst(current, n);
        auto valueAt = [&](uint32_t u) {
            return u == current ? x : wide ? ArgValueAt(context, args, u) : block->ring[u % kRing];
        };
        if (cumulative) {
            switch (kind) {
                case WindowKind::Sum:
                    block->running += x;
                    break;
                case WindowKind::Count:
                    block->running += x != 0;
                    break;
                case WindowKind::High:
                    if (x > block->running) block->running = x;
                    break;
                case WindowKind::Low:
                    if (x < block->running) block->running = x;
                    break;
                case WindowKind::Weighted:
                    block->running += (current + 1.0) * x;
                    break;
            }
            value = Finish(kind, average, block->running, current + 1);
        } else if (kind == WindowKind::Sum || kind == WindowKind::Count) {
            // A full window steps by the difference of the value entering and the one leaving, as the
            // whole-series evaluation does.
            const double entering = kind == WindowKind::Count ? (x != 0) : x;
            bool afresh = false;
            if (current >= n) {
                const double leaving = valueAt(current - n);
                afresh = SumsAfreshAsItLeaves(leaving);
                block->running += entering - (kind == WindowKind::Count ? (leaving != 0) : leaving);
            } else {
                block->running += entering;
            }
            if (!wide) block->ring[current % kRing] = x;
            if (kind == WindowKind::Sum && current >= n && (current % n == 0 || afresh))
                Resum(context, args, block, kind, first, current, wide);
            value = Finish(kind, average, block->running, current + 1 < n ? current + 1 : n);
        } else if (extreme) {
            DropCandidatesBefore(block, first);
            if (!wide) block->ring[current % kRing] = x;
            if (!EnterCandidate(block, kind, current, x, wide)) {
                // More candidates than the ring holds: this bar is folded whole and the next starts afresh.
                list.Release(&block->header);
                WindowFold fold(kind);
                for (uint32_t u = first; u <= current; ++u) fold.Add(u == current ? x : ArgValueAt(context, args, u));
                return fold.Total();
            }
            value = WindowExtreme(block, valueAt(first), wide);
        } else {
            // Weighted: a full window's weights all drop by one as it moves, which takes the plain sum off.
            const uint32_t k = current - first + 1;
            bool afresh = false;
            if (current >= n) {
                const double leaving = valueAt(current - n);
                afresh = current % n == 0 || SumsAfreshAsItLeaves(leaving);
                block->weighted -= block->running;
                block->running -= leaving;
            }
            if (!wide) block->ring[current % kRing] = x;
            block->running += x;
            block->weighted += static_cast<double>(k) * x;
            if (afresh) Resum(context, args, block, kind, first, current, wide);
            value = Finish(kind, average, block->weighted, k);
        }
        AdvanceState(list, &block->header, context);
        return value;
    }

    // Full computation.
    block = NewState<WindowBlock>(list, context, args);
    if (block) block->candidateFirst = block->candidateCount = 0;
    WindowFold fold(kind);
    WindowFold plain(WindowKind::Sum);
    bool queued = true;
    for (uint32_t u = WindowFirst(current, n); u <= current; ++u) {
        const double x = ArgValueAt(context, args, u);
        if (block && !cumulative) {
            if (!wide) block->ring[u % kRing] = x;
            if (extreme) queued = queued && EnterCandidate(block, kind, u, x, wide);
        }
        fold.Add(x);
        plain.Add(x);
    }
    if (block && !queued) {
        list.Release(&block->header);
        block = nullptr;
    }
    double total = fold.Total();
    if (kind == WindowKind::Sum && !cumulative && current > n && current % n != 0) {
        // The running sum as a pass from bar 0 holds it here: taken afresh at the last multiple of n, then stepped.
        const uint32_t anchor = current - current % n;
        WindowFold anchored(WindowKind::Sum);
        for (uint32_t u = anchor - n + 1; u <= anchor; ++u) anchored.Add(ArgValueAt(context, args, u));
        total = anchored.Total();
        for (uint32_t u = anchor + 1; u <= current; ++u) {
            const double leaving = ArgValueAt(context, args, u - n);
            total += ArgValueAt(context, args, u) - leaving;
            if (SumsAfreshAsItLeaves(leaving)) {
                WindowFold window(WindowKind::Sum);
                for (uint32_t w = u + 1 - n; w <= u; ++w) window.Add(ArgValueAt(context, args, w));
                total = window.Total();
            }
        }
    }
    if (block) {
        block->start = n;
        block->running = total;
        if (!cumulative && kind == WindowKind::Weighted) {
            block->running = plain.Total();
            block->weighted = fold.Total();
        }
    }
    return Finish(kind, average, total, fold.Size());
}

// ---- Window functions over a ring of 8192 values: variance, deviations

// The whole window at once, from sums shifted by its oldest value.
double Spread(SpreadKind kind, const double* values, uint32_t first, uint32_t last, uint32_t mask) {
    const double shift = values[first & mask];
    double sum, squares;
    ShiftedSums(values, first, last, mask, shift, sum, squares);
    return SpreadValue(kind, sum, squares, shift, last - first + 1, values, first, mask);
}

// The block's running sums taken afresh over the window, shifted by its oldest value, and AVEDEV's ordered values
// with them when it keeps them; beyond the ring the values are evaluated again at their bars.
void Resum(IndexEvalContext* context, CVxIndexFunctionParam* args, WideWindowBlock* block, uint32_t first,
           uint32_t current, bool wide, bool treed) {
    if (treed) DeviationTreeClear(block->tree);
    if (!wide) {
        block->shift = block->ring[first % kWideRing];
        ShiftedSums(block->ring, first, current, kWideRing - 1, block->shift, block->sum, block->squares);
        if (treed)
            for (uint32_t u = first; u <= current; ++u)
                DeviationTreeInsert(block->tree, u, block->ring[u % kWideRing] - block->shift);
        return;
    }
    block->shift = ArgValueAt(context, args, first);
    block->sum = 0;
    block->squares = 0;
    for (uint32_t u = first; u <= current; ++u) {
        const double d = ArgValueAt(context, args, u) - block->shift;
        block->sum += d;
        block->squares += d * d;
        if (treed) DeviationTreeInsert(block->tree, u, d);
    }
}

// Within the ring every kind steps from bar to bar, and so does every kind beyond it: VAR and its kin keep their
// sums (the window since bar 0 drops nothing; a longer window reads the value leaving it by evaluating the argument
// again at that bar and sums afresh once a window, as the whole-series evaluation does). AVEDEV's deviations are
// about a mean that moves with every bar: a short window walks its values, a long or cumulative one keeps them in
// order and sums the deviations in one descent.
double SpreadFunction(IndexEvalContext* context, CVxIndexFunctionParam* args, EvalStateList& list, SpreadKind kind) {
    const double period = ArgValue(context, NthArg(args, 1));
    if (period < 0) return 0;
    const uint32_t current = context->current;
    uint32_t n = static_cast<uint32_t>(FormulaToInt(period));
    const uint32_t marker = n;  // what the block was filled for: 0 grows with the bars
    if (n == 0) n = current + 1;
    const uint32_t first = WindowFirst(current, n);
    const bool wide = n > kWideRing;
    const bool treed = kind == SpreadKind::AveDev && (marker == 0 || marker >= kDeviationTreeWindow);

    auto* block = reinterpret_cast<WideWindowBlock*>(ContinueState(list, context, args));
    if (block && (block->start != marker || (treed && marker == 0 && !DeviationTreeReserve(block->tree, current)))) {
        list.Release(&block->header);
        block = nullptr;
    }
    if (block) {
        const double x = ArgValue(context, args);
        // A window as long as the ring puts the new bar where the leaving one was.
        double leaving = 0;
        if (first > 0 && marker != 0) {
            leaving =
                (wide ? ArgValueAt(context, args, first - 1) : block->ring[(first - 1) % kWideRing]) - block->shift;
            if (treed) DeviationTreeErase(block->tree, first - 1);
        }
        if (!wide) block->ring[current % kWideRing] = x;
        block->sum -= leaving;
        block->squares -= leaving * leaving;
        const double d = x - block->shift;
        block->sum += d;
        block->squares += d * d;
        if (treed) DeviationTreeInsert(block->tree, current, d);
        // Afresh once a window, so the rounding of what left never builds up beyond one window's worth. The leaving
        // value is less the shift, so a shift that is not finite is taken afresh too once its value has left.
        if (marker != 0 && first > 0 && (current % n == 0 || SumsAfreshAsItLeaves(leaving)))
            Resum(context, args, block, first, current, wide, treed);
        const uint32_t k = current - first + 1;
        const double value =
            treed ? DeviationTreeSum(block->tree, block->sum / k) / k
                  : SpreadValue(kind, block->sum, block->squares, block->shift, k, block->ring, first, kWideRing - 1);
        AdvanceState(list, &block->header, context);
        return value;
    }

    // A block for the steps to come, AVEDEV's with room for its ordered values; none without memory.
    auto take = [&] {
        auto* fresh = NewState<WideWindowBlock>(list, context, args);
        if (fresh && treed &&
            !DeviationTreeOpen(fresh->tree, marker == 0 ? std::max(current + 1, kWideRing) : marker)) {
            list.Release(&fresh->header);
            fresh = nullptr;
        }
        if (fresh) fresh->start = marker;
        return fresh;
    };
    if (!wide) {
        block = take();
        if (block) {
            for (uint32_t u = first; u <= current; ++u) block->ring[u % kWideRing] = ArgValueAt(context, args, u);
            Resum(context, args, block, first, current, false, treed);
            return Spread(kind, block->ring, first, current, kWideRing - 1);
        }
    }
    // Beyond the ring (or without a block): the window's values in a buffer of their own, since the deviations
    // need them twice.
    const uint32_t k = current - first + 1;
    auto* values = static_cast<double*>(GuardedAlloc(sizeof(double) * k));
    if (!values) return 0;
    for (uint32_t u = first; u <= current; ++u) values[u - first] = ArgValueAt(context, args, u);
    // The buffer holds the window from position 0; an all-ones mask keeps the positions as they are.
    const double value = Spread(kind, values, 0, k - 1, 0xFFFFFFFFu);
    if (wide) {
        block = take();
        if (block) {
            block->shift = values[0];
            ShiftedSums(values, 0, k - 1, 0xFFFFFFFFu, block->shift, block->sum, block->squares);
            if (treed)
                for (uint32_t u = first; u <= current; ++u)
                    DeviationTreeInsert(block->tree, u, values[u - first] - block->shift);
        }
    }
    GuardedFree(values);
    return value;
}

EvalStateList maList(EvalStateList::Kind::Window);
EvalStateList sumList(EvalStateList::Kind::Window);
EvalStateList countList(EvalStateList::Kind::Window);
EvalStateList hhvList(EvalStateList::Kind::Window);
EvalStateList llvList(EvalStateList::Kind::Window);
EvalStateList wmaList(EvalStateList::Kind::Window);
EvalStateList varList(EvalStateList::Kind::WideWindow);
EvalStateList varpList(EvalStateList::Kind::WideWindow);
EvalStateList devsqList(EvalStateList::Kind::WideWindow);
EvalStateList avedevList(EvalStateList::Kind::WideWindow);
EvalStateList emaList(EvalStateList::Kind::Value);
EvalStateList smaList(EvalStateList::Kind::Value);
EvalStateList dmaList(EvalStateList::Kind::Value);

// ---- Recursive averages: each starts from X at bar 0 and takes one step per later bar

double EmaStep(IndexEvalContext* context, CVxIndexFunctionParam* args, uint32_t bar, double previous) {
    const double x = ArgValueAt(context, args, bar);
    return EmaNext(x, ArgValueAt(context, NthArg(args, 1), bar), previous);
}

double DmaStep(IndexEvalContext* context, CVxIndexFunctionParam* args, uint32_t bar, double previous) {
    const double x = ArgValueAt(context, args, bar);
    return DmaNext(x, ArgValueAt(context, NthArg(args, 1), bar), previous);
}

// ---- Whether an argument's values at the final bars are those the line's previous pass saw

// Functions of the bars up to the one they are evaluated at and of their arguments, with no state of their own
// (the recursive averages carry theirs exactly through their own checkpoints).
bool BackwardOnly(BuiltinFunctionProc proc) {
    static const BuiltinFunctionProc kProcs[] = {
        ProcABS,     ProcACOS,    ProcAMOUNT,  ProcASIN,   ProcATAN,    ProcBARPOS, ProcBETWEEN,  ProcC,
        ProcCEILING, ProcCOS,     ProcDATE,    ProcDAY,    ProcEXP,     ProcFLOOR,  ProcFRACPART, ProcH,
        ProcHOUR,    ProcIF,      ProcINTPART, ProcISDOWN, ProcISEQUAL, ProcISUP,   ProcL,        ProcLN,
        ProcLOG,     ProcMAX,     ProcMIN,     ProcMINUTE, ProcMOD,     ProcMONTH,  ProcNOT,      ProcO,
        ProcPOW,     ProcRANGE,   ProcREVERSE, ProcSGN,    ProcSIN,     ProcSQRT,   ProcTAN,      ProcTIME,
        ProcV,       ProcWEEKDAY, ProcYEAR,    ProcREF,    ProcEMA,     ProcDMA,    ProcSMA};
    for (BuiltinFunctionProc p : kProcs)
        if (p == proc) return true;
    return false;
}

bool Settled(const CVxIndexExpression* e, const IndexEvalContext* context, int depth);

// A call whose value at a final bar is what it was in the previous pass. SMA reads N and M at the current bar only,
// so a continued chain equals its full computation only while they stay the same.
bool SettledCall(const CVxIndexFunction* call, const IndexEvalContext* context, int depth) {
    if (!call || !BackwardOnly(call->proc)) return false;
    if (call->proc == ProcSMA &&
        !(ConstantExpression(NthArg(call->arguments, 1)) && ConstantExpression(NthArg(call->arguments, 2))))
        return false;
    for (const CVxIndexFunctionParam* arg = call->arguments; arg; arg = arg->next)
        if (!Settled(arg, context, depth + 1)) return false;
    return true;
}

// Every token reads a number, a parameter, a line computed before the current one (its final bars stay as they
// were) or a backward-only function; the current line itself, later lines and other contracts never qualify.
bool Settled(const CVxIndexExpression* e, const IndexEvalContext* context, int depth) {
    if (!e || !e->tokens || depth > 64) return false;
    for (uint32_t i = 0; i < e->tokenCount; ++i) {
        const FormulaToken& token = e->tokens[i];
        switch (token.kind) {
            case kTokenOperator:
            case kTokenNumber:
            case kTokenParam:
            case kTokenString:
                break;
            case kTokenVariable:
                if (!EarlierLine(context, TokenIndex(token))) return false;
                break;
            case kTokenFunction:
                if (!SettledCall(e->GetFunction(TokenIndex(token)), context, depth)) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// The call's value at the bar before the current one, carried from the line's previous pass when that bar is
// final and the call's arguments read nothing that could have changed there.
bool ResumeValue(IndexEvalContext* context, CVxIndexFunctionParam* args, double& value) {
    if (!CheckpointBefore(args, context, value)) return false;
    for (const CVxIndexFunctionParam* arg = args; arg; arg = arg->next)
        if (!Settled(arg, context, 0)) return false;
    return true;
}

template <typename Step>
double Recursive(IndexEvalContext* context, CVxIndexFunctionParam* args, EvalStateList& list, Step step) {
    auto* block = reinterpret_cast<ValueBlock*>(ContinueState(list, context, args));
    if (block) {
        block->value = step(context->current, block->value);
        const double value = block->value;
        RecordCheckpoint(args, context, value);
        AdvanceState(list, &block->header, context);
        return value;
    }
    double value = 0;
    if (ResumeValue(context, args, value)) {
        value = step(context->current, value);
    } else {
        value = ArgValueAt(context, args, 0);
        for (uint32_t bar = 1; bar <= context->current; ++bar) value = step(bar, value);
    }
    RecordCheckpoint(args, context, value);
    if (auto* fresh = NewState<ValueBlock>(list, context, args)) fresh->value = value;
    return value;
}

}  // namespace

double ProcMA(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return WindowFunction(context, args, maList, WindowKind::Sum, true);
}

double ProcSUM(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return WindowFunction(context, args, sumList, WindowKind::Sum, false);
}

double ProcCOUNT(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return WindowFunction(context, args, countList, WindowKind::Count, false);
}

double ProcHHV(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return WindowFunction(context, args, hhvList, WindowKind::High, false);
}

double ProcLLV(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return WindowFunction(context, args, llvList, WindowKind::Low, false);
}

double ProcEMA2(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return WindowFunction(context, args, wmaList, WindowKind::Weighted, false);
}

double ProcVAR(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return SpreadFunction(context, args, varList, SpreadKind::Var);
}

double ProcVARP(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return SpreadFunction(context, args, varpList, SpreadKind::VarP);
}

double ProcDEVSQ(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return SpreadFunction(context, args, devsqList, SpreadKind::DevSq);
}

double ProcAVEDEV(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return SpreadFunction(context, args, avedevList, SpreadKind::AveDev);
}

// STD and STDP keep no state of their own: VAR's and VARP's blocks serve them.
double ProcSTD(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double variance = ProcVAR(context, args);
    return variance > 0 ? std::sqrt(variance) : 0;
}

double ProcSTDP(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double variance = ProcVARP(context, args);
    return variance > 0 ? std::sqrt(variance) : 0;
}

double ProcEMA(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return Recursive(context, args, emaList,
                     [&](uint32_t bar, double previous) { return EmaStep(context, args, bar, previous); });
}

double ProcDMA(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return Recursive(context, args, dmaList,
                     [&](uint32_t bar, double previous) { return DmaStep(context, args, bar, previous); });
}

double ProcSMA(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    // N and M are read once, at the current bar.
    const double period = ArgValue(context, NthArg(args, 1));
    const double weight = ArgValue(context, NthArg(args, 2));
    const int32_t k = SmaPeriod(period, weight);
    if (k == 0) {
        // The state is not advanced, so the next bar starts over with a full computation.
        smaList.BeginCall(context->serial);
        smaList.Release(smaList.Find(args));
        return 0;
    }
    return Recursive(context, args, smaList, [&](uint32_t bar, double previous) {
        return SmaNext(ArgValueAt(context, args, bar), weight, k, previous);
    });
}
