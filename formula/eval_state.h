// Working state of the stateful built-in functions: one block per call site and pass, from the formula engine's
// three pools, kept in one list per function and dropped when a pass with another serial begins.
#pragma once

#include <cstdint>

#include "formula/deviation_tree.h"

class EBufferPool;

struct EvalStateHeader {
    int32_t serial;
    EvalStateHeader* next;
    const void* owner;  // the call's first argument: the call site inside the compiled indicator
    uint32_t lastBar;
};

struct WindowBlock {
    EvalStateHeader header;
    uint32_t start;
    double ring[1024];
    double running;
    double weighted;  // WMA's weighted sum beside the plain one in running
    // HHV and LLV: the bars that may still become the window's extreme, a queue from candidateFirst.
    uint32_t candidates[1024];
    uint32_t candidateFirst;
    uint32_t candidateCount;
    // CROSS: the latest bar before the current one where A and B differ, plus one (0: none since the rings began),
    // and whether A was below B there; LONGCROSS: the latest such bar where A was above B.
    uint32_t decided;
    bool decidedBelow;
};

struct WideWindowBlock {
    EvalStateHeader header;
    uint32_t start;
    double ring[8192];
    // The window's sums of values and squares less shift, carried from bar to bar.
    double shift;
    double sum;
    double squares;
    // AVEDEV over a long or cumulative window: the window's values less shift, in order.
    DeviationTree tree;
};

struct ValueBlock {
    EvalStateHeader header;
    double value;
};

struct ParabolicBlock {
    EvalStateHeader header;
    int32_t phase;
    double extreme;
    double factor;
    double lastStop;
    // The window extremes' queues of bars, four rings of queueCapacity (guarded heap, owned), filled for period:
    // the look-back window's highs and lows, then the extreme-point window's; taken[w] is the next bar window w
    // takes in.
    uint32_t* queues;
    uint32_t queueCapacity;
    uint32_t period;
    uint32_t queueFirst[4];
    uint32_t queueCount[4];
    uint32_t taken[2];
};

struct ZigPivot {
    uint32_t bar;
    int32_t price;
};

struct PivotBlock {
    EvalStateHeader header;
    uint32_t count;
    ZigPivot* pivots;  // guarded heap, owned
};

struct BitsBlock {
    EvalStateHeader header;
    uint8_t* bits;  // guarded heap, (barCount + 7) / 8 bytes, owned
};

EBufferPool& WindowPool();
EBufferPool& WideWindowPool();
EBufferPool& StatePool();

// The state list of one built-in function. Evaluation runs on the main thread only; the lists have no lock.
class EvalStateList {
  public:
    enum class Kind { Window, WideWindow, Value, Parabolic, Pivot, Bits };
    explicit EvalStateList(Kind kind);
    EvalStateList(const EvalStateList&) = delete;
    EvalStateList& operator=(const EvalStateList&) = delete;

    // A pass with another serial than the list's first block drops every block the list holds.
    void BeginCall(int32_t serial) {
        if (head_ && head_->serial != serial) ReleaseAll();
    }
    EvalStateHeader* Find(const void* owner) const {
        for (EvalStateHeader* block = head_; block; block = block->next)
            if (block->owner == owner) return block;
        return nullptr;
    }
    // Unlinks the block and gives it back with the heap array it owns.
    void Release(EvalStateHeader* block);
    void ReleaseAll();
    // A block from the function's pool, stamped and appended at the tail; null when the pool gives none.
    EvalStateHeader* Take(int32_t serial, const void* owner, uint32_t lastBar);
    int Count() const;

  private:
    EBufferPool& Pool() const;
    Kind kind_;
    EvalStateHeader* head_ = nullptr;
};

// Test hook: releases the blocks of every function's list, so each test starts from empty pools.
void ResetEvalStateForTest();
