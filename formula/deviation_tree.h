// The values of a moving window kept in order, each subtree with its count and sum, so the sum of the absolute
// deviations about the window's mean takes one descent instead of a walk of the window: AVEDEV's state on both of
// its evaluations.
#pragma once

#include <cstdint>

struct DeviationNode {
    double key;  // the value less the tree's shift
    double sum;  // of the keys in the subtree
    uint32_t bar;
    uint32_t priority;
    uint32_t count;
    int32_t child[2];  // the keys before it, then those after it; 0 for none
};

// A treap over nodes (guarded heap, owned) in slots 1 + bar mod capacity, node 0 standing for none: a window of
// capacity bars never has two bars in one slot. Its shape follows from the keys and the bars alone, whatever order they
// came in, so the sums in it are the same however the window was reached. A key that is NaN stays out of it.
struct DeviationTree {
    DeviationNode* nodes;
    uint32_t capacity;
    int32_t root;  // 0 when empty
};

// Windows shorter than this are walked, which costs less than a descent.
constexpr uint32_t kDeviationTreeWindow = 4096;

// An empty tree with room for capacity bars; false without memory. The tree must be empty or freed before.
bool DeviationTreeOpen(DeviationTree& tree, uint32_t capacity);
void DeviationTreeFree(DeviationTree& tree);
void DeviationTreeClear(DeviationTree& tree);
// Room for bars up to bar (the cumulative window, whose slot is its bar); false without memory, the tree unchanged.
bool DeviationTreeReserve(DeviationTree& tree, uint32_t bar);
void DeviationTreeInsert(DeviationTree& tree, uint32_t bar, double key);
// Takes out the bar's key; a bar that is not in the tree (a NaN) is passed over.
void DeviationTreeErase(DeviationTree& tree, uint32_t bar);
// The sum of |key - centre| over the tree's keys.
double DeviationTreeSum(const DeviationTree& tree, double centre);
