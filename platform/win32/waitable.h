// Kernel objects a wait can be satisfied by (threads, processes, events, mutexes, semaphores). Their state is
// guarded by one lock, so a wait on several objects sees and takes them all at once.
#pragma once

#include <mutex>
#include <vector>

#include "win32/handle_table.h"

struct VxWaiter;

class VxWaitable : public VxHandleObject {
  public:
    // Called with VxSyncMutex() held.
    virtual bool Signaled(DWORD threadId) const = 0;
    // Takes the object for a satisfied wait (resets an auto-reset event, counts a semaphore down, owns a mutex);
    // true when it was a mutex abandoned by its owner's end.
    virtual bool Acquire(DWORD threadId) {
        (void)threadId;
        return false;
    }
    std::vector<VxWaiter*> waiters;  // the blocked waits on this object, under VxSyncMutex()
};

VX_API std::mutex& VxSyncMutex();
// Threads started with CreateThread that have not ended yet: a test waits on it to know that the background work
// it started is over, and counts with it the jobs a command left waiting.
VX_API int VxUnfinishedThreads();
// Wakes every blocked wait to look again; called after a state change, without the lock held.
VX_API void VxSyncChanged();
