// Threads and synchronisation objects over pthreads. Every waitable object's state is guarded by one lock, so a
// wait for all of several objects takes them at once; blocked waits sleep in VxWaitServing, which serves the
// cross-thread calls pending for the waiting thread and wakes on VxWakeWaiters.
#include "win32/synch.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <new>
#include <optional>

#include "win32/layer.h"
#include "win32/waitable.h"

// One blocked or attempted wait. It lives on the stack of Wait, and the objects it waits for point
// back to it through their waiters lists, so Wait must unlink it before returning. The fields
// change only under VxSyncMutex() once it is linked.
struct VxWaiter {
    DWORD threadId;
    bool waitAll;
    std::vector<VxWaitable*> objects;
    // Once set, the result is final: TryAcquire returns at once without taking anything more, and
    // PulseEvent skips this waiter.
    std::optional<DWORD> result;  // set when the wait is satisfied (by the waiter, or by PulseEvent for it)
};

// The mutex is allocated once and never destroyed, so a thread still ending during process
// shutdown can lock it. It is not recursive: code that holds it must not call anything that locks
// it again, such as AbandonAll.
std::mutex& VxSyncMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Callers change the object state under VxSyncMutex(), release the lock and then call this. The
// woken waits run TryAcquire again, which needs that same lock.
void VxSyncChanged() {
    VxWakeWaiters();
}

namespace {

// The pseudo-handles of the current process and thread never become signaled for their own thread.
class NeverSignaled : public VxWaitable {
  public:
    // A wait on such a handle can end only by its timeout, and a wait for all objects that
    // includes one can never be satisfied.
    bool Signaled(DWORD) const override { return false; }
};

// An auto-reset event is consumed by the wait it satisfies, so one SetEvent lets one wait through;
// a manual-reset event stays signaled until ResetEvent or PulseEvent.
class Event : public VxWaitable {
  public:
    Event(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
    bool Signaled(DWORD) const override { return signaled_; }
    bool Acquire(DWORD) override {
        if (!manual_) signaled_ = false;
        // The return value of Acquire tells whether the object was abandoned, not whether it was
        // taken; an event has no owner and so reports false.
        return false;
    }
    bool manual_;
    bool signaled_;
};

class Mutex;
// Declared ahead of Mutex because Acquire records ownership in a thread-local list that itself
// refers to Mutex.
void NoteOwned(const std::shared_ptr<Mutex>& mutex);
void NoteReleased(const Mutex* mutex);

// A mutex is free when owner_ is 0, which relies on thread ids being nonzero. The owner sees it as
// signaled too, so it can take it again without blocking; each successful wait then needs its own
// ReleaseMutex. Instances must be held by a shared_ptr, since Acquire calls shared_from_this().
class Mutex : public VxWaitable, public std::enable_shared_from_this<Mutex> {
  public:
    bool Signaled(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
    // Always runs on the acquiring thread, which keeps the list of what it owns.
    bool Acquire(DWORD threadId) override {
        if (owner_ == threadId) {
            // The mutex is already in this thread's list, so a nested acquisition only counts up
            // and adds no second entry.
            ++recursion_;
            return false;
        }
        owner_ = threadId;
        recursion_ = 1;
        NoteOwned(shared_from_this());
        // The abandoned mark is reported to one acquirer only: it is read and cleared here, so the
        // next owner gets a plain success unless the mutex is abandoned again.
        bool wasAbandoned = abandoned_;
        abandoned_ = false;
        return wasAbandoned;
    }
    DWORD owner_ = 0;
    int recursion_ = 0;
    bool abandoned_ = false;
};

// The count stays between 0 and maximum_: Acquire runs only after Signaled has seen a positive
// count under the same lock, and ReleaseSemaphore refuses to pass the maximum.
class Semaphore : public VxWaitable {
  public:
    Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
    bool Signaled(DWORD) const override { return count_ > 0; }
    bool Acquire(DWORD) override {
        --count_;
        return false;
    }
    LONG count_;
    LONG maximum_;
};

class Thread : public VxWaitable {
  public:
    bool Signaled(DWORD) const override { return finished_; }
    // One condition variable serves two waits with different conditions, threadId becoming nonzero
    // and suspendCount reaching 0, so it is signaled with notify_all and each side tests its own
    // condition.
    std::condition_variable cv;  // start-up handshake and the suspension gate, under VxSyncMutex()
    DWORD threadId = 0;
    int suspendCount = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    bool finished_ = false;
    DWORD exitCode = STILL_ACTIVE;
};

// The mutexes a thread owns; when the thread ends they are released as abandoned, so a waiter learns of it.
struct OwnedMutexes {
    // Weak references, so the list does not keep a mutex alive; entries whose mutex is gone are
    // skipped when the thread ends.
    std::vector<std::weak_ptr<Mutex>> list;
    void AbandonAll() {
        if (list.empty()) return;
        DWORD self = GetCurrentThreadId();
        {
            std::lock_guard lock(VxSyncMutex());
            for (auto& weak : list) {
                auto m = weak.lock();
                // Only mutexes this thread still owns are released; whatever their recursion
                // count, they become free in one step.
                if (!m || m->owner_ != self) continue;
                m->owner_ = 0;
                m->recursion_ = 0;
                m->abandoned_ = true;
            }
            list.clear();
        }
        VxSyncChanged();
    }
    // Covers threads that did not start through RunThread, whose thread-local data is destroyed at
    // their end. For a thread of this layer ThreadFinish has normally emptied the list already,
    // and the call returns at once.
    ~OwnedMutexes() { AbandonAll(); }
};
thread_local OwnedMutexes tOwned;

void NoteOwned(const std::shared_ptr<Mutex>& mutex) {
    tOwned.list.push_back(mutex);
}

void NoteReleased(const Mutex* mutex) {
    // Drops expired entries along with the released mutex, which keeps the list from growing with
    // dead references.
    std::erase_if(tOwned.list, [&](const std::weak_ptr<Mutex>& weak) {
        auto m = weak.lock();
        return !m || m.get() == mutex;
    });
}

std::shared_ptr<VxWaitable> WaitableOf(HANDLE handle) {
    auto value = reinterpret_cast<intptr_t>(handle);
    if (value == -1 || value == -2) {
        // One shared object stands for both pseudo-handles, and it is never freed, so waits may
        // still use it during shutdown.
        static auto* never = new std::shared_ptr<VxWaitable>(std::make_shared<NeverSignaled>());
        return *never;
    }
    return VxHandleGet<VxWaitable>(handle);
}

template <class T>
std::shared_ptr<T> ObjectOf(HANDLE handle) {
    auto object = VxHandleGet<T>(handle);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Called with VxSyncMutex() held: takes the objects when the wait's condition holds.
bool TryAcquire(VxWaiter& w) {
    if (w.result) return true;
    const auto& objects = w.objects;
    if (w.waitAll) {
        // All objects are tested before any is taken. If one is not ready, nothing has been
        // consumed, so a partly satisfied wait does not hold objects that other threads need.
        for (auto* o : objects)
            if (!o->Signaled(w.threadId)) return false;
        std::optional<DWORD> abandoned;
        // Every object must be acquired even after an abandoned one is found; only the first
        // abandoned index is reported. With objects 1 and 2 abandoned the result is 0x80 + 1 =
        // 0x81.
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->Acquire(w.threadId) && !abandoned) abandoned = static_cast<DWORD>(i);
        w.result = abandoned ? WAIT_ABANDONED_0 + *abandoned : WAIT_OBJECT_0;
        return true;
    }
    // The lowest ready index wins and only that object is taken. If objects 1 and 3 are ready, the
    // result is WAIT_OBJECT_0 + 1 and object 3 keeps its state.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->Signaled(w.threadId)) continue;
        bool abandoned = objects[i]->Acquire(w.threadId);
        w.result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        return true;
    }
    return false;
}

// Checks the handles, tries once without sleeping, then links the waiter to its objects and sleeps
// until TryAcquire succeeds or the time is up. Failures before the linking leave no trace in any
// object.
DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs) {
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<VxWaitable>> held;  // keeps the objects alive if a handle is closed meanwhile
    VxWaiter waiter{GetCurrentThreadId(), waitAll, {}, std::nullopt};
    for (DWORD i = 0; i < count; ++i) {
        auto object = WaitableOf(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // A duplicate would break the test-then-take order of a wait for all: a semaphore with
        // count 1 would pass Signaled twice and then be decremented to -1. Waits for any one
        // object may repeat a handle.
        if (waitAll && std::find(waiter.objects.begin(), waiter.objects.end(), object.get()) != waiter.objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        waiter.objects.push_back(object.get());
        held.push_back(std::move(object));
    }
    {
        std::lock_guard lock(VxSyncMutex());
        // The first attempt and the linking share one lock, so a PulseEvent cannot fall between
        // them and be missed. A zero timeout only polls and is never linked.
        if (TryAcquire(waiter)) return *waiter.result;
        if (timeoutMs == 0) return WAIT_TIMEOUT;
        for (auto* o : waiter.objects) o->waiters.push_back(&waiter);
    }
    VxWaitServing(
        [&] {
            std::lock_guard lock(VxSyncMutex());
            return TryAcquire(waiter);
        },
        timeoutMs);
    std::lock_guard lock(VxSyncMutex());
    // Unlinking must come before the return, because the lists hold pointers to this stack frame.
    // A pulse may set the result after the sleep timed out but before this lock; reading result
    // here still reports it as a success.
    for (auto* o : waiter.objects) std::erase(o->waiters, &waiter);
    return waiter.result ? *waiter.result : WAIT_TIMEOUT;
}

// Thread start: report the id, hold at the suspension gate, run, then record the exit code, abandon the mutexes
// still owned and signal the handle. ExitThread unwinds through here, so the record is made on that path too.
struct ThreadStart {
    std::shared_ptr<Thread> thread;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

// Under VxSyncMutex(), so a wait that sees a thread finished sees it uncounted too.
int gUnfinishedThreads = 0;

struct ThreadFinish {
    std::shared_ptr<Thread> thread;
    DWORD exitCode = 0;
    ~ThreadFinish() {
        // The mutexes are released before finished_ is set, so whoever sees the thread finished
        // also finds its mutexes free. The call takes VxSyncMutex() itself and therefore stays
        // outside the block below.
        tOwned.AbandonAll();
        {
            std::lock_guard lock(VxSyncMutex());
            thread->exitCode = exitCode;
            thread->finished_ = true;
            --gUnfinishedThreads;
        }
        VxSyncChanged();
    }
};
// Points to the ThreadFinish on the running thread's stack, through which ExitThread hands over
// its code; null on threads this layer did not start.
thread_local ThreadFinish* tFinish = nullptr;
// The thread object of a thread this layer started; other threads (the GUI thread) keep their priority here.
thread_local Thread* tSelf = nullptr;
thread_local int tOwnPriority = THREAD_PRIORITY_NORMAL;

void* RunThread(void* raw) {
    // Takes over the ThreadStart that CreateThread allocated; it is freed when this function
    // returns or is unwound.
    std::unique_ptr<ThreadStart> args(static_cast<ThreadStart*>(raw));
    {
        std::unique_lock lock(VxSyncMutex());
        // The id is published before the suspension gate, so CreateThread can return for a thread
        // created suspended. Waiting at the gate releases the lock.
        args->thread->threadId = GetCurrentThreadId();
        args->thread->cv.notify_all();
        args->thread->cv.wait(lock, [&] { return args->thread->suspendCount == 0; });
    }
    // Declared after args, so it is destroyed first, on a normal return as well as when ExitThread
    // unwinds the stack.
    ThreadFinish finish{args->thread};
    tFinish = &finish;
    tSelf = args->thread.get();
    finish.exitCode = args->start(args->parameter);
    tFinish = nullptr;
    return nullptr;
}

pthread_mutex_t* NativeOf(LPCRITICAL_SECTION section) {
    // The pthread mutex was built by placement new inside the opaque bytes; launder gives a valid
    // pointer to that object.
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->opaque));
}
// The public struct reserves 64 bytes aligned to 8; a platform whose mutex does not fit stops the
// build here.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION));

}  // namespace

// ---- threads ----

int VxUnfinishedThreads() {
    std::lock_guard lock(VxSyncMutex());
    return gUnfinishedThreads;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>();
    thread->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    // Ownership passes to RunThread if pthread_create succeeds; on failure it is deleted below.
    auto* args = new ThreadStart{thread, start, parameter};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The requested stack size is not used: sanitizers need more than a Windows program asks for.
    pthread_t native;
    {
        std::lock_guard lock(VxSyncMutex());
        // Counted before the thread exists: a very short thread could otherwise finish and count
        // itself down first.
        ++gUnfinishedThreads;
    }
    int rc = pthread_create(&native, &attr, RunThread, args);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        {
            std::lock_guard lock(VxSyncMutex());
            --gUnfinishedThreads;
        }
        delete args;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        std::unique_lock lock(VxSyncMutex());
        // Waits until the new thread has reported its id, so the caller gets a valid threadId even
        // when the thread stays suspended.
        thread->cv.wait(lock, [&] { return thread->threadId != 0; });
        if (threadId) *threadId = thread->threadId;
    }
    return VxHandleInsert(thread);
}

void ExitThread(DWORD exitCode) {
    if (tFinish) tFinish->exitCode = exitCode;
    pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The pseudo-handle means the caller itself, which is necessarily still running.
    if (reinterpret_cast<intptr_t>(handle) == -2) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto thread = ObjectOf<Thread>(handle);
    if (!thread) return FALSE;
    std::lock_guard lock(VxSyncMutex());
    *exitCode = thread->finished_ ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

// A thread cannot be stopped from outside without leaving its locks and heap in an unknown state.
BOOL TerminateThread(HANDLE, DWORD) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = ObjectOf<Thread>(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard lock(VxSyncMutex());
    // Returns the count before the call: 1 means this call let the thread go, 0 that it was not
    // held. A count of 0 is not lowered further.
    int previous = thread->suspendCount;
    if (previous > 0 && --thread->suspendCount == 0) thread->cv.notify_all();
    return static_cast<DWORD>(previous);
}

HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument, unsigned flags,
                         unsigned* threadId) {
    DWORD id = 0;
    HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, start, argument, flags, &id);
    if (h && threadId) *threadId = id;
    return reinterpret_cast<uintptr_t>(h);
}

namespace {

// Accepts -15, -2 to 2 and 15; values between these, such as 3 or -3, are refused.
bool IsThreadPriority(int priority) {
    return priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
           (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
}

// The priority slot of a thread handle (the current-thread pseudo-handle included), or null.
int* PrioritySlot(HANDLE handle, std::shared_ptr<Thread>& hold) {
    // The slot is returned without the lock, which the callers take before they read or write it.
    // For a real handle, hold keeps the Thread alive while the pointer is in use.
    if (reinterpret_cast<intptr_t>(handle) == -2) return tSelf ? &tSelf->priority : &tOwnPriority;
    hold = ObjectOf<Thread>(handle);
    return hold ? &hold->priority : nullptr;
}

}  // namespace

BOOL SetThreadPriority(HANDLE handle, int priority) {
    if (!IsThreadPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<Thread> hold;
    int* slot = PrioritySlot(handle, hold);
    if (!slot) return FALSE;
    std::lock_guard lock(VxSyncMutex());
    *slot = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    std::shared_ptr<Thread> hold;
    int* slot = PrioritySlot(handle, hold);
    if (!slot) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard lock(VxSyncMutex());
    return *slot;
}

// ---- waits ----

DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs) {
    return Wait(1, &object, false, timeoutMs);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD timeoutMs) {
    return Wait(count, objects, waitAll != FALSE, timeoutMs);
}

// ---- events, mutexes, semaphores ----

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    return VxHandleInsert(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE handle) {
    auto event = ObjectOf<Event>(handle);
    if (!event) return FALSE;
    {
        std::lock_guard lock(VxSyncMutex());
        event->signaled_ = true;
    }
    VxSyncChanged();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = ObjectOf<Event>(handle);
    if (!event) return FALSE;
    std::lock_guard lock(VxSyncMutex());
    event->signaled_ = false;
    return TRUE;
}

// Releases the threads waiting at this moment (one for an auto-reset event) and leaves the event reset. Only
// waits for any one object are released this way.
BOOL PulseEvent(HANDLE handle) {
    auto event = ObjectOf<Event>(handle);
    if (!event) return FALSE;
    {
        std::lock_guard lock(VxSyncMutex());
        // Pulsed waiters get their result written directly, because the event is reset again
        // before they can wake and test it. Waiters that already have a result are passed over, so
        // an auto-reset pulse is not spent on one of them.
        for (VxWaiter* w : event->waiters) {
            if (w->result || w->waitAll) continue;
            auto at = std::find(w->objects.begin(), w->objects.end(), event.get()) - w->objects.begin();
            w->result = WAIT_OBJECT_0 + static_cast<DWORD>(at);
            if (!event->manual_) break;
        }
        event->signaled_ = false;
    }
    VxSyncChanged();
    return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR) {
    auto mutex = std::make_shared<Mutex>();
    if (initialOwner) {
        std::lock_guard lock(VxSyncMutex());
        // Acquire runs on the creating thread, so the mutex enters that thread's list and starts
        // with recursion 1; one ReleaseMutex frees it.
        mutex->Acquire(GetCurrentThreadId());
    }
    return VxHandleInsert(mutex);
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = ObjectOf<Mutex>(handle);
    if (!mutex) return FALSE;
    {
        std::lock_guard lock(VxSyncMutex());
        if (mutex->owner_ != GetCurrentThreadId()) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        // An inner release only counts down: from 2 to 1 the thread keeps the mutex and no waiter
        // is woken.
        if (--mutex->recursion_ > 0) return TRUE;
        mutex->owner_ = 0;
        NoteReleased(mutex.get());
    }
    VxSyncChanged();
    return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return VxHandleInsert(std::make_shared<Semaphore>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
    auto semaphore = ObjectOf<Semaphore>(handle);
    if (!semaphore) return FALSE;
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard lock(VxSyncMutex());
        // Comparing with the room left avoids overflow in the sum. With count 3 and maximum 5,
        // releasing 3 exceeds the 2 left and fails, changing neither the count nor previousCount.
        if (releaseCount > semaphore->maximum_ - semaphore->count_) {
            SetLastError(ERROR_TOO_MANY_POSTS);
            return FALSE;
        }
        if (previousCount) *previousCount = semaphore->count_;
        semaphore->count_ += releaseCount;
    }
    VxSyncChanged();
    return TRUE;
}

// ---- critical sections ----

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // The recursive type lets the owning thread enter again; each enter needs its own leave.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    auto* native = new (section->opaque) pthread_mutex_t;
    pthread_mutex_init(native, &attr);
    pthread_mutexattr_destroy(&attr);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_lock(NativeOf(section));
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return pthread_mutex_trylock(NativeOf(section)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_unlock(NativeOf(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_destroy(NativeOf(section));
}

// ---- interlocked operations ----

LONG InterlockedIncrement(LONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(LONG volatile* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    // On a mismatch the builtin stores the current value in comparand; on a match comparand
    // already equals it. Either way the value returned is the one before the call.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    // Returns the value before the addition, unlike InterlockedIncrement and InterlockedDecrement,
    // which return the new one.
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
