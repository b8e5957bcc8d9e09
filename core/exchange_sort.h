// Sorts that only exchange pairs found out of order, so rows with equal keys never swap; each row moves with its
// key. The quote board and the option T-board order their rows with them.
#pragma once

#include <utility>

// Whether second must come before first.
inline bool KeysOutOfOrder(double first, double second, bool descending) {
    return descending ? second > first : second < first;
}

// Passes up and down exchanging neighbours j and j + 1 while outOfOrder(j) holds, each pass ending where its last
// exchange was, until a pass exchanges nothing.
template <typename OutOfOrder, typename Exchange>
void CocktailPasses(int n, OutOfOrder outOfOrder, Exchange exchange) {
    int lo = 0, hi = n - 1;
    while (hi > lo) {
        int b = lo;
        for (int j = lo; j < hi; ++j)
            if (outOfOrder(j)) exchange(j), b = j;
        int c = lo;
        for (int j = b; j > lo; --j)
            if (outOfOrder(j - 1)) exchange(j - 1), c = j;
        lo = c;
        hi = b;
    }
}

template <typename Row>
void CocktailSort(Row* rows, double* keys, int n, bool descending) {
    CocktailPasses(
        n, [&](int j) { return KeysOutOfOrder(keys[j], keys[j + 1], descending); },
        [&](int j) {
            std::swap(keys[j], keys[j + 1]);
            std::swap(rows[j], rows[j + 1]);
        });
}

// Halving-gap passes of one comparison per pair: they bring far rows near, a neighbour sort finishes.
template <typename Row>
void HalvingGapPasses(Row* rows, double* keys, int n, bool descending) {
    for (int gap = n / 2; gap >= 1; gap /= 2) {
        for (int start = 0; start < gap; ++start) {
            for (int j = start + gap; j < n; j += gap) {
                if (!KeysOutOfOrder(keys[j - gap], keys[j], descending)) continue;
                std::swap(keys[j], keys[j - gap]);
                std::swap(rows[j], rows[j - gap]);
            }
        }
    }
}

// The gap passes, then CocktailSort. Descending puts the largest key first.
template <typename Row>
void ShellPass(Row* rows, double* keys, int n, bool descending) {
    HalvingGapPasses(rows, keys, n, descending);
    CocktailSort(rows, keys, n, descending);
}
