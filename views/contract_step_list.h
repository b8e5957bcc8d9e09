// ContractStepList: the reference-counted list of contracts a chart or F10 view steps through, handed from the view
// shown before. The attributes carry a list by its 32-bit id, never by its address, since they go to files.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"

struct ContractStepList {
    STKPTR* Items;  // in the same block, right after these fields
    int32_t Count;
    int32_t RefCount;  // 0 when made
};

// A list of count contracts from the guarded heap (RefCount 0), with its id; 0 when the heap refuses.
uint32_t NewContractStepList(const STKPTR* contracts, int32_t count);
// The list of an id; null for 0 or a list already freed.
ContractStepList* FindContractStepList(uint32_t id);
// A holder takes or lets go of a list; the list is freed when its count falls below 1.
void AddStepListRef(uint32_t id);
void ReleaseStepList(uint32_t id);
