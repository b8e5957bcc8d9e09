// Step lists by id: ids are never reused, so a stale id in an attribute record finds nothing.
#include "views/contract_step_list.h"

#include <cstring>
#include <map>
#include <new>

#include "core/guarded_heap.h"

namespace {

// Keeps the step lists in one map from id to memory block. A new list has no holders yet, so
// whoever takes its id adds a reference and later releases it.
std::map<uint32_t, ContractStepList*>& Lists() {
    static std::map<uint32_t, ContractStepList*> lists;
    return lists;
}
uint32_t gNextId = 1;

}  // namespace

uint32_t NewContractStepList(const STKPTR* contracts, int32_t count) {
    if (count < 0) count = 0;
    // Fields and contracts share one block, so a single GuardedFree releases both.
    const size_t bytes = sizeof(ContractStepList) + sizeof(STKPTR) * static_cast<size_t>(count);
    void* block = GuardedAlloc(bytes);
    if (!block) return 0;
    auto* list = static_cast<ContractStepList*>(block);
    list->Items = reinterpret_cast<STKPTR*>(static_cast<uint8_t*>(block) + sizeof(ContractStepList));
    list->Count = count;
    list->RefCount = 0;
    if (count > 0) memcpy(static_cast<void*>(list->Items), contracts, sizeof(STKPTR) * static_cast<size_t>(count));
    const uint32_t id = gNextId++;
    // After a wrap the counter skips 0, which callers read as no list.
    if (gNextId == 0) gNextId = 1;
    Lists()[id] = list;
    return id;
}

ContractStepList* FindContractStepList(uint32_t id) {
    auto it = Lists().find(id);
    return it == Lists().end() ? nullptr : it->second;
}

void AddStepListRef(uint32_t id) {
    if (ContractStepList* list = FindContractStepList(id)) ++list->RefCount;
}

void ReleaseStepList(uint32_t id) {
    auto it = Lists().find(id);
    if (it == Lists().end()) return;
    // Releasing a list nobody has taken brings 0 to -1, so it is freed as well.
    if (--it->second->RefCount < 1) {
        GuardedFree(it->second);
        Lists().erase(it);
    }
}
