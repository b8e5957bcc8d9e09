// The critical section wrapper.
#include "core/critical_section.h"

#include "win32/layer.h"

ECriticalSection::ECriticalSection() {
    InitializeCriticalSection(this);
}

ECriticalSection::~ECriticalSection() {
    DeleteCriticalSection(this);
}

int ECriticalSection::Lock() {
    // An enter can fail for want of memory; the caller then works without the lock rather than stopping.
    try {
        if (VxFaultHit(VxFault::Allocation)) return 0;
        EnterCriticalSection(this);
    } catch (...) {
        return 0;
    }
    return 1;
}

void ECriticalSection::Unlock() {
    LeaveCriticalSection(this);
}
