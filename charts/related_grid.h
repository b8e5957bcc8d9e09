// The related-contract grid of a chart's side panel (the "权" page): the options of the view's contract, their
// process-wide sort order and the comparison behind it.
#pragma once

#include <string>
#include <vector>

#include "marketdata/stkptr.h"

// One sort order for the grids of every chart view: column 0 label, 1 price, 2 change, 3 change in percent.
struct RelatedSortState {
    int column = 0;
    bool ascending = true;
};
RelatedSortState& RelatedSort();

// True when a comes before b under the process-wide sort state; a contract without a name entry or market never
// comes first.
bool CompareRelatedContracts(const STKPTR& a, const STKPTR& b);

// Sorts the contracts with their short labels kept beside them (labels[i] is the label of contracts[i]), so the
// label column compares stored text rather than formatting it per comparison.
void SortRelatedContracts(std::vector<STKPTR>& contracts, std::vector<std::string>& labels);
