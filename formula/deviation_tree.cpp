// AVEDEV's ordered window: a treap whose priorities come from the bars, with counts and sums kept from the
// children at every change, never by adding and taking away, so they carry no rounding from earlier windows.
#include "formula/deviation_tree.h"

#include <cstring>

#include "core/guarded_heap.h"

namespace {

// A bar's priority: its bits mixed, so the tree stays shallow whatever order the keys come in.
uint32_t Priority(uint32_t bar) {
    uint32_t h = bar * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return h;
}

struct Treap {
    DeviationNode* n;

    // Node 0 stands for no node: it counts 0 and sums 0.
    void Pull(int32_t t) const {
        DeviationNode& node = n[t];
        const DeviationNode& l = n[node.child[0]];
        const DeviationNode& r = n[node.child[1]];
        node.count = 1 + l.count + r.count;
        node.sum = (l.sum + node.key) + r.sum;
    }
    // 1 when a comes after b: ordered by key, equal keys by bar.
    int After(int32_t a, int32_t b) const {
        return !(n[a].key < n[b].key || (n[a].key == n[b].key && n[a].bar < n[b].bar));
    }
    // Lifts c, the child of p on side d, above p.
    void Rotate(int32_t p, int32_t c, int d) const {
        n[p].child[d] = n[c].child[!d];
        Pull(p);
        n[c].child[!d] = p;
        Pull(c);
    }
    int32_t Insert(int32_t t, int32_t node) const {
        if (t == 0) return node;
        const int d = After(node, t);
        const int32_t c = Insert(n[t].child[d], node);
        n[t].child[d] = c;
        if (n[c].priority > n[t].priority) {
            Rotate(t, c, d);
            return c;
        }
        Pull(t);
        return t;
    }
    int32_t Merge(int32_t a, int32_t b) const {
        if (a == 0) return b;
        if (b == 0) return a;
        if (n[a].priority > n[b].priority) {
            n[a].child[1] = Merge(n[a].child[1], b);
            Pull(a);
            return a;
        }
        n[b].child[0] = Merge(a, n[b].child[0]);
        Pull(b);
        return b;
    }
    int32_t Erase(int32_t t, int32_t node) const {
        if (t == 0) return t;
        if (t == node) return Merge(n[t].child[0], n[t].child[1]);
        const int d = After(node, t);
        n[t].child[d] = Erase(n[t].child[d], node);
        Pull(t);
        return t;
    }
};

}  // namespace

bool DeviationTreeOpen(DeviationTree& tree, uint32_t capacity) {
    tree.root = 0;
    tree.capacity = 0;
    if (capacity == 0) capacity = 1;
    tree.nodes = static_cast<DeviationNode*>(GuardedAlloc(sizeof(DeviationNode) * (capacity + 1u)));
    if (!tree.nodes) return false;
    tree.capacity = capacity;
    tree.nodes[0] = DeviationNode{0, 0, 0, 0, 0, {0, 0}};
    DeviationTreeClear(tree);
    return true;
}

void DeviationTreeFree(DeviationTree& tree) {
    GuardedFree(tree.nodes);
    tree.nodes = nullptr;
    tree.capacity = 0;
    tree.root = 0;
}

void DeviationTreeClear(DeviationTree& tree) {
    tree.root = 0;
    // A slot counting 0 holds no bar.
    for (uint32_t i = 1; i <= tree.capacity; ++i) tree.nodes[i].count = 0;
}

bool DeviationTreeReserve(DeviationTree& tree, uint32_t bar) {
    if (bar < tree.capacity) return true;
    uint32_t capacity = tree.capacity;
    while (capacity <= bar) capacity = capacity > 0x40000000u ? bar + 1 : capacity * 2;
    auto* nodes = static_cast<DeviationNode*>(GuardedAlloc(sizeof(DeviationNode) * (capacity + 1u)));
    if (!nodes) return false;
    // The slots keep their places: below the old capacity a slot is its bar plus one.
    memcpy(nodes, tree.nodes, sizeof(DeviationNode) * (tree.capacity + 1u));
    for (uint32_t i = tree.capacity + 1; i <= capacity; ++i) nodes[i].count = 0;
    GuardedFree(tree.nodes);
    tree.nodes = nodes;
    tree.capacity = capacity;
    return true;
}

void DeviationTreeInsert(DeviationTree& tree, uint32_t bar, double key) {
    if (key != key) return;
    const int32_t slot = static_cast<int32_t>(1 + bar % tree.capacity);
    DeviationNode& node = tree.nodes[slot];
    node.key = key;
    node.sum = key;
    node.bar = bar;
    node.priority = Priority(bar);
    node.count = 1;
    node.child[0] = node.child[1] = 0;
    tree.root = Treap{tree.nodes}.Insert(tree.root, slot);
}

void DeviationTreeErase(DeviationTree& tree, uint32_t bar) {
    const int32_t slot = static_cast<int32_t>(1 + bar % tree.capacity);
    DeviationNode& node = tree.nodes[slot];
    if (node.count == 0 || node.bar != bar) return;
    tree.root = Treap{tree.nodes}.Erase(tree.root, slot);
    node.count = 0;
}

double DeviationTreeSum(const DeviationTree& tree, double centre) {
    if (tree.root == 0) return 0;
    // The keys at or below the centre, counted and summed in one descent whose side is chosen without a jump.
    const DeviationNode* n = tree.nodes;
    uint32_t below = 0;
    double belowSum = 0;
    for (int32_t t = tree.root; t != 0;) {
        const DeviationNode& node = n[t];
        const DeviationNode& l = n[node.child[0]];
        const bool at = node.key <= centre;
        below += at ? l.count + 1 : 0;
        belowSum += at ? l.sum + node.key : 0.0;
        t = node.child[at];
    }
    const uint32_t all = n[tree.root].count;
    const double above = n[tree.root].sum - belowSum;
    return (below * centre - belowSum) + (above - (all - below) * centre);
}
