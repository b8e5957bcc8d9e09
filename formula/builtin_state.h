// The state protocol the stateful built-in functions share: a call continues its block from the bar before, and
// anything else (another pass, a bar that does not follow, the last bar) drops it.
#pragma once

#include "formula/builtin_args.h"
#include "formula/eval_state.h"

// The call's block when it holds the bar just before the current one; a block held for another bar is released.
inline EvalStateHeader* ContinueState(EvalStateList& list, const IndexEvalContext* context, const void* owner)
{
    list.BeginCall(context->serial);
    EvalStateHeader* block = list.Find(owner);
    if (block && context->current == block->lastBar + 1)
        return block;
    list.Release(block);
    return nullptr;
}

// After an incremental step: the block now holds the current bar, and at the last bar the pass is done with it.
inline void AdvanceState(EvalStateList& list, EvalStateHeader* block, const IndexEvalContext* context)
{
    if (IsLastBar(context))
        list.Release(block);
    else
        block->lastBar = context->current;
}

// A block for a full computation at the current bar; none at the last bar, where nothing follows to continue.
template <typename Block>
Block* NewState(EvalStateList& list, const IndexEvalContext* context, const void* owner)
{
    if (IsLastBar(context))
        return nullptr;
    return reinterpret_cast<Block*>(list.Take(context->serial, owner, context->current));
}

// Releases a block of any kind; null is ignored.
template <typename Block>
void DropState(EvalStateList& list, Block* block)
{
    list.Release(reinterpret_cast<EvalStateHeader*>(block));
}
