// Working state of the stateful built-in functions and the formula engine's three pools.
#include "formula/eval_state.h"

#include <algorithm>

#include "core/guarded_heap.h"
#include "formula/buffer_pool.h"

namespace {

// Value, Parabolic, Pivot and Bits blocks share one pool, so its slot is as large as the largest
// of the four and a released slot fits whichever kind is taken next.
constexpr uint32_t kStateBlockSize = static_cast<uint32_t>(
    std::max({sizeof(ValueBlock), sizeof(ParabolicBlock), sizeof(PivotBlock), sizeof(BitsBlock)}));

// Both are initialised before constructors of globals run, so a list that is itself a global can
// register at start-up in whatever order the files initialise.
EvalStateList* registeredLists[64];
int registeredCount = 0;

}  // namespace

EBufferPool& WindowPool() {
    static EBufferPool pool(sizeof(WindowBlock), 32, 1, false);
    return pool;
}

EBufferPool& WideWindowPool() {
    static EBufferPool pool(sizeof(WideWindowBlock), 2, 1, false);
    return pool;
}

EBufferPool& StatePool() {
    static EBufferPool pool(kStateBlockSize, 128, 1, false);
    return pool;
}

EvalStateList::EvalStateList(Kind kind) : kind_(kind) {
    if (registeredCount < 64) registeredLists[registeredCount++] = this;
}

EBufferPool& EvalStateList::Pool() const {
    switch (kind_) {
        case Kind::Window:
            return WindowPool();
        case Kind::WideWindow:
            return WideWindowPool();
        default:
            return StatePool();
    }
}

// The walk goes over the links rather than the blocks, so unlinking the head needs no case of its
// own. An owned array or tree has to be freed before the slot returns to the pool, because the
// block holds the pointer to it.
void EvalStateList::Release(EvalStateHeader* block) {
    if (!block) return;
    EvalStateHeader** link = &head_;
    while (*link && *link != block) link = &(*link)->next;
    if (*link) *link = block->next;
    if (kind_ == Kind::Pivot) {
        auto* pivot = reinterpret_cast<PivotBlock*>(block);
        GuardedFree(pivot->pivots);
        pivot->pivots = nullptr;
    } else if (kind_ == Kind::Bits) {
        auto* bits = reinterpret_cast<BitsBlock*>(block);
        GuardedFree(bits->bits);
        bits->bits = nullptr;
    } else if (kind_ == Kind::Parabolic) {
        auto* parabolic = reinterpret_cast<ParabolicBlock*>(block);
        GuardedFree(parabolic->queues);
        parabolic->queues = nullptr;
    } else if (kind_ == Kind::WideWindow) {
        DeviationTreeFree(reinterpret_cast<WideWindowBlock*>(block)->tree);
    }
    Pool().Release(block);
}

void EvalStateList::ReleaseAll() {
    while (head_) Release(head_);
}

// No search for an existing block of owner happens here, and Find returns the first match, so a
// second block for the same owner would stay hidden behind the first. Beyond the header, just the
// fields that describe heap storage are set; the caller has to fill the rest, such as a window's
// start or a value.
EvalStateHeader* EvalStateList::Take(int32_t serial, const void* owner, uint32_t lastBar) {
    auto* block = static_cast<EvalStateHeader*>(Pool().Get());
    if (!block) return nullptr;
    block->serial = serial;
    block->next = nullptr;
    block->owner = owner;
    block->lastBar = lastBar;
    // The heap arrays start absent, so a release before they are filled frees nothing.
    if (kind_ == Kind::Pivot) {
        reinterpret_cast<PivotBlock*>(block)->count = 0;
        reinterpret_cast<PivotBlock*>(block)->pivots = nullptr;
    } else if (kind_ == Kind::Bits) {
        reinterpret_cast<BitsBlock*>(block)->bits = nullptr;
    } else if (kind_ == Kind::Parabolic) {
        reinterpret_cast<ParabolicBlock*>(block)->queues = nullptr;
        reinterpret_cast<ParabolicBlock*>(block)->queueCapacity = 0;
    } else if (kind_ == Kind::WideWindow) {
        reinterpret_cast<WideWindowBlock*>(block)->tree = DeviationTree{nullptr, 0, 0};
    }
    EvalStateHeader** link = &head_;
    while (*link) link = &(*link)->next;
    *link = block;
    return block;
}

int EvalStateList::Count() const {
    int n = 0;
    for (EvalStateHeader* block = head_; block; block = block->next) ++n;
    return n;
}

void ResetEvalStateForTest() {
    // The lists stay registered after they are emptied, so this can run before each test.
    for (int i = 0; i < registeredCount; ++i) registeredLists[i]->ReleaseAll();
}
