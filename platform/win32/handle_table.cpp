// The kernel-object handle table behind CloseHandle.
#include "win32/handle_table.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex gHandleMutex;
std::unordered_map<uintptr_t, std::shared_ptr<VxHandleObject>>& Table() {
    static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<VxHandleObject>>;
    return *table;
}
// Multiples of four as Win32's are, far from small integers and from the pseudo-handles -1 and -2.
uintptr_t gNextHandle = 0x10000;

}  // namespace

HANDLE VxHandleInsert(std::shared_ptr<VxHandleObject> object) {
    if (!object) return nullptr;
    std::lock_guard lock(gHandleMutex);
    uintptr_t id = gNextHandle;
    gNextHandle += 4;
    Table().emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<VxHandleObject> VxHandleLookup(HANDLE handle) {
    std::lock_guard lock(gHandleMutex);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    return it == Table().end() ? nullptr : it->second;
}

bool VxHandleClose(HANDLE handle) {
    std::shared_ptr<VxHandleObject> object;
    {
        std::lock_guard lock(gHandleMutex);
        auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
        if (it == Table().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        object = std::move(it->second);
        Table().erase(it);
    }
    // Closed outside the table lock: closing may wait on the object (a file flushes, a view unmaps).
    return object->Close();
}

BOOL CloseHandle(HANDLE handle) {
    // The pseudo-handles of the current process and thread close as a no-op, as in Win32.
    auto value = reinterpret_cast<intptr_t>(handle);
    if (value == -1 || value == -2) return TRUE;
    return VxHandleClose(handle) ? TRUE : FALSE;
}
