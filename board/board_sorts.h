// The quote board's sorts: block order, code, a value the terminal holds, and rows with a parallel array of values
// (the ranking replies), and the partial sort that brings the best pairs of a ranking to the front. All of them
// order alike to exchanging neighbours that are out of order: rows that compare equal keep their order.
#pragma once

#include <cstdint>

#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"

// A row without a value: sinks last whichever way the rows are ordered.
constexpr double kMissingHigh = 1e15;
inline double MissingValue(bool descending) {
    return descending ? -kMissingHigh : kMissingHigh;
}

// Block position ascending with descending set (block order), else reversed.
void SortRowsByOrder(BLKSTKPTR* rows, int n, bool descending);
// Market, variety, then code in byte order (ascending with descending set); names sort the same way. Rows are
// left as they are when one of them has no name-table entry.
void SortRowsByCode(BLKSTKPTR* rows, int n, bool descending);
// Columns 46 to 53, 57 (finance), 63 (accrued interest), 74 (intrinsic value), 76 to 81 (option dates, style,
// ratio, strike), as single-precision numbers; larger first with descending set.
void SortRowsByField(BLKSTKPTR* rows, int n, bool descending, int column);
// The value of such a column for one contract, or the missing value.
float FieldSortValue(const STKPTR& contract, int column, bool descending);
// Rows with their values, larger first with descending set.
void ShakerSortByValue(BLKSTKPTR* rows, double* values, int n, bool descending);
// Halving-gap passes, then the same finish as ShakerSortByValue.
void ShellSortByValue(BLKSTKPTR* rows, double* values, int n, bool descending);
// The best top of n (contract, value) pairs to the front, best first; ties keep their order.
void PartialSortTop(STKPTR* contracts, double* values, int n, int top, bool descending);
