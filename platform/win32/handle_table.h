// Kernel-object handles: one table from never-reused HANDLE ids to the layer objects behind them (files, find
// handles, mappings, threads, processes, events, mutexes, semaphores), so CloseHandle serves every kind.
#pragma once

#include <memory>

#include "win32/wintypes.h"

WINAPI_EXPORT BOOL CloseHandle(HANDLE handle);

// An object a handle names. Close runs once, when its handle is closed; waiters may still hold the object.
class VxHandleObject {
  public:
    virtual ~VxHandleObject() = default;
    virtual bool Close() { return true; }
};

// Gives the object a new handle id; ids are never handed out twice in a process.
VX_API HANDLE VxHandleInsert(std::shared_ptr<VxHandleObject> object);
VX_API std::shared_ptr<VxHandleObject> VxHandleLookup(HANDLE handle);
// Removes the handle and runs the object's Close; false (ERROR_INVALID_HANDLE) for an unknown handle.
VX_API bool VxHandleClose(HANDLE handle);

// The object of a handle when it is of kind T, or null.
template <class T>
std::shared_ptr<T> VxHandleGet(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(VxHandleLookup(handle));
}
