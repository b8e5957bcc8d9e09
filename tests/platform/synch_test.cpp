// Threads and synchronisation: handles, waits on threads, events, mutexes and semaphores, critical sections,
// interlocked operations, and waits on the GUI thread that serve the calls workers make to it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "testing/harness.h"
#include "win32/waitable.h"
#include "win32/win32.h"

namespace {

// Drives the threading calls with real threads and checks return codes, last errors and how many
// waiters woke. Worker carries most of the thread bodies and hands back their result through the
// exit code, which Join fetches. WaitersReach holds a test back until the expected threads sleep
// on an object, so that a signal meets known waiters. Waits that should succeed get the long bound
// below, while waits of 0 to 50 ms show that something is not signalled yet. A handle that a
// worker waits on is closed only after that worker has been joined.
constexpr DWORD kLimit = 20000;  // generous bound for waits that must succeed

// Counts its Close calls through a pointer, so the count can still be read once the object is
// gone. The counter belongs to the test and must outlive the handle.
struct Probe : VxHandleObject {
    int* closes;
    explicit Probe(int* c) : closes(c) {}
    bool Close() override {
        ++*closes;
        return true;
    }
};

// Blocks until the given number of waits sleep on the object, so a test acts only once its waiters are there.
bool WaitersReach(HANDLE object, size_t count) {
    auto w = VxHandleGet<VxWaitable>(object);
    return vxtest::PumpUntil([&] {
        // Other threads add themselves to the waiter list while this one looks, so the list is
        // read under the lock that guards synchronisation state.
        std::lock_guard lock(VxSyncMutex());
        return w->waiters.size() >= count;
    });
}

// A worker thread that runs a function and returns its result as the exit code.
struct Worker {
    // The thread gets a pointer to this Worker and calls the body from here, so the Worker must
    // stay at its address until the thread has ended.
    std::function<DWORD()> body;
    HANDLE handle = nullptr;
    DWORD id = 0;
    // The body is stored before the thread is created, because the thread may run before
    // CreateThread returns. For the same reason a body must not count on handle or id being filled
    // in yet. Passing CREATE_SUSPENDED as flags holds the thread back until ResumeThread.
    explicit Worker(std::function<DWORD()> fn, DWORD flags = 0) : body(std::move(fn)) {
        handle = CreateThread(
            nullptr, 0, [](LPVOID self) { return static_cast<Worker*>(self)->body(); }, this, flags, &id);
    }
    // Waits with a bound, so a stuck thread shows up as a failed check. The handle stays open for
    // further queries and is closed by the destructor.
    DWORD Join() {
        EXPECT_EQ(WaitForSingleObject(handle, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(handle, &code));
        return code;
    }
    ~Worker() {
        // A test that leaves early through an ASSERT has not joined, and its body may still use
        // the test's locals. Waiting here keeps those alive long enough, provided they are
        // declared before the Worker. After a Join the wait returns at once, since an ended thread
        // stays signalled.
        WaitForSingleObject(handle, kLimit);
        CloseHandle(handle);
    }
};

LRESULT EchoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Doubling wParam gives an answer that DefWindowProcA would not, which proves that the message
    // reached this procedure.
    if (msg == WM_USER + 3) return static_cast<LRESULT>(wParam * 2);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(Handles, CloseRunsTheObjectsCloseOnceAndIdsAreNeverReused) {
    int closes = 0;
    std::set<HANDLE> seen;
    for (int i = 0; i < 50; ++i) {
        HANDLE h = VxHandleInsert(std::make_shared<Probe>(&closes));
        ASSERT_NE(h, nullptr);
        // The previous handle is already closed by now, so a table that hands out freed values
        // again would produce a duplicate here.
        EXPECT_TRUE(seen.insert(h).second);
        EXPECT_NE(VxHandleGet<Probe>(h), nullptr);
        EXPECT_TRUE(CloseHandle(h));
        EXPECT_EQ(VxHandleLookup(h), nullptr);
        // The error is cleared so that the code read below must come from the second close.
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // 50 objects saw 100 CloseHandle calls on their handles, and the refused half must not have
    // reached Close.
    EXPECT_EQ(closes, 50);
    // GetCurrentThread gives a pseudo-handle with no table entry to remove, and closing it still
    // reports success.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

TEST(Threads, ExitCodeIdAndHandleSignalledAtTheEnd) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The count is compared with this starting value, so threads that were already running do not
    // matter.
    const int running = VxUnfinishedThreads();
    std::atomic<DWORD> seenId{0};
    Worker worker([&] {
        seenId = GetCurrentThreadId();
        // The event keeps the thread alive while the test checks the still-active state. Without
        // it the thread might be over before the first query.
        WaitForSingleObject(go, kLimit);
        return DWORD{7};
    });
    ASSERT_NE(worker.handle, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(worker.handle, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(worker.handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(VxUnfinishedThreads(), running + 1);
    SetEvent(go);
    EXPECT_EQ(worker.Join(), 7u);
    EXPECT_EQ(VxUnfinishedThreads(), running);
    EXPECT_EQ(seenId.load(), worker.id);
    CloseHandle(go);
}

TEST(Threads, ExitThreadEndsTheThreadWithItsCode) {
    const int running = VxUnfinishedThreads();
    std::atomic<bool> after{false};
    Worker worker([&] {
        // ExitThread does not return, so the flag below stays false and the exit code is 42, not
        // the 0 of the return statement.
        ExitThread(42);
        after = true;
        return DWORD{0};
    });
    EXPECT_EQ(worker.Join(), 42u);
    EXPECT_FALSE(after);
    EXPECT_EQ(VxUnfinishedThreads(), running);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
    std::atomic<bool> ran{false};
    Worker worker(
        [&] {
            ran = true;
            return DWORD{1};
        },
        CREATE_SUSPENDED);
    EXPECT_NE(worker.id, 0u);
    EXPECT_EQ(WaitForSingleObject(worker.handle, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(ran);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, and 0 further down, where the thread has ended.
    EXPECT_EQ(ResumeThread(worker.handle), 1u);
    EXPECT_EQ(worker.Join(), 1u);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ResumeThread(worker.handle), 0u);
}

TEST(Threads, RuntimeStartWaitsSuspendedAndKeepsThePriorityGiven) {
    // Shared with the thread through its argument. priorityInside is a plain int because it is
    // read only after the wait for the thread has succeeded.
    struct Start {
        std::atomic<bool> ran{false};
        int priorityInside = 0;
    } start;
    unsigned id = 0;
    const uintptr_t started = _beginthreadex(
        nullptr, 0,
        [](void* p) -> unsigned {
            auto* s = static_cast<Start*>(p);
            s->priorityInside = GetThreadPriority(GetCurrentThread());
            s->ran = true;
            return 7;
        },
        &start, CREATE_SUSPENDED, &id);
    ASSERT_NE(started, 0u);
    HANDLE thread = reinterpret_cast<HANDLE>(started);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    // The priority is set while the thread cannot run yet, so the value it reads from inside can
    // only be one that was kept for its start.
    ASSERT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    EXPECT_FALSE(start.ran) << "suspended until resumed";
    EXPECT_EQ(ResumeThread(thread), 1u);
    ASSERT_EQ(WaitForSingleObject(thread, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(start.ran);
    EXPECT_EQ(start.priorityInside, THREAD_PRIORITY_IDLE) << "the thread sees the value set before it ran";
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);

    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(thread, 5)) << "not a priority of a normal process";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The refused call must leave the earlier priority in place.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_IDLE);
    EXPECT_TRUE(CloseHandle(thread));
    // The handle is closed by now, so the query gives its error value and not a priority.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ERROR_RETURN);
}

TEST(Threads, TerminateIsRefusedAndOwnThreadNeverSignals) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The result of the wait becomes the exit code. Joining with WAIT_OBJECT_0 rather than the 1
    // passed to TerminateThread shows that the thread ran on to its normal end.
    Worker worker([&] { return WaitForSingleObject(go, kLimit); });
    EXPECT_FALSE(TerminateThread(worker.handle, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    SetEvent(go);
    EXPECT_EQ(worker.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    // A thread that is asking has not ended, so its own handle cannot be signalled.
    EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(go);
}

TEST(GuiThreadWaits, JoiningAWorkerServesItsMessageBox) {
    vxtest::MessageBoxes boxes;
    // The answer is set before the worker starts, since the box may be asked for as soon as the
    // thread runs.
    boxes.Answer(IDYES);
    Worker worker([] { return static_cast<DWORD>(MessageBoxA(nullptr, "是否调整时区？  ", "提示", MB_YESNO)); });
    // This thread sits in Join when the box is asked for. If the wait did not serve the request,
    // each thread would wait for the other until the limit ran out.
    EXPECT_EQ(worker.Join(), static_cast<DWORD>(IDYES));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
}

TEST(GuiThreadWaits, JoiningAWorkerServesItsSendMessage) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = "VxTestEcho";
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, "VxTestEcho", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The window belongs to the test thread, so SendMessageA blocks the worker until that thread
    // runs EchoProc from inside its wait. 21 comes back as 42.
    Worker worker([hwnd] { return static_cast<DWORD>(SendMessageA(hwnd, WM_USER + 3, 21, 0)); });
    EXPECT_EQ(worker.Join(), 42u);
    // The same holds for a wait on an event the worker sets after its call.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> result{0};
    Worker second([&] {
        // The result is stored before the event is set, so once the wait below succeeds it can be
        // read without joining first.
        result = SendMessageA(hwnd, WM_USER + 3, 50, 0);
        SetEvent(done);
        return DWORD{0};
    });
    EXPECT_EQ(WaitForSingleObject(done, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(result.load(), 100);
    CloseHandle(done);
    DestroyWindow(hwnd);
}

TEST(Events, AutoResetEventWakesOneWaiterPerSet) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> woke{0};
    auto waitOnce = [&] {
        DWORD r = WaitForSingleObject(event, kLimit);
        ++woke;
        return r;
    };
    Worker a(waitOnce), b(waitOnce);
    // Both threads must be asleep before the set, so that they compete for a single signal.
    ASSERT_TRUE(WaitersReach(event, 2));
    SetEvent(event);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return woke.load() >= 1; }));
    // A second waiter woken by mistake gets 30 ms to show itself in the count.
    vxtest::PumpFor(30);
    EXPECT_EQ(woke.load(), 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // taken by the one it woke
    // The other waiter needs a signal of its own. Which of the two woke first is left open, so
    // both are joined only now.
    SetEvent(event);
    EXPECT_EQ(a.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(b.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(woke.load(), 2);
    CloseHandle(event);
}

TEST(Events, ManualResetEventReleasesEveryWaiterUntilReset) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto wait = [&] { return WaitForSingleObject(event, kLimit); };
    Worker a(wait), b(wait);
    ASSERT_TRUE(WaitersReach(event, 2));
    SetEvent(event);
    EXPECT_EQ(a.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(b.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    // Two released waiters have not used up the signal: a manual-reset event stays set until
    // ResetEvent.
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(event);
}

TEST(Events, PulseReleasesCurrentWaitersAndLeavesTheEventReset) {
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    PulseEvent(manual);  // nobody waits: nothing stays signalled
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    auto waitManual = [&] { return WaitForSingleObject(manual, kLimit); };
    Worker a(waitManual), b(waitManual);
    // A pulse reaches only threads already waiting. A worker that came late would sleep until its
    // limit, because the event is left reset.
    ASSERT_TRUE(WaitersReach(manual, 2));
    PulseEvent(manual);
    EXPECT_EQ(a.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(b.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    std::atomic<int> woke{0};
    auto waitAuto = [&] {
        DWORD r = WaitForSingleObject(automatic, kLimit);
        ++woke;
        return r;
    };
    Worker c(waitAuto), d(waitAuto);
    ASSERT_TRUE(WaitersReach(automatic, 2));
    PulseEvent(automatic);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return woke.load() >= 1; }));
    vxtest::PumpFor(30);
    EXPECT_EQ(woke.load(), 1);
    // The pulse released one of the two workers, and this set frees the one still asleep,
    // whichever it is.
    SetEvent(automatic);
    c.Join();
    d.Join();
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Mutexes, OwnerReentersAndOthersWaitUntilFullyReleased) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    // The mutex is now held twice, once from its creation with an initial owner and once from this
    // wait, so two releases are needed.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // owner enters again
    Worker other([&] {
        DWORD r = WaitForSingleObject(mutex, kLimit);
        ReleaseMutex(mutex);
        return r;
    });
    ASSERT_TRUE(WaitersReach(mutex, 1));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(other.handle, 30), static_cast<DWORD>(WAIT_TIMEOUT));  // still held once
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(other.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    SetLastError(0);
    // The worker has taken and released the mutex, so this thread no longer owns it and may not
    // release it.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(mutex);
}

TEST(Mutexes, OwnerEndingAbandonsTheMutex) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE plain = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The worker ends while it still owns the mutex, which is what marks it abandoned.
    Worker owner([&] { return WaitForSingleObject(mutex, kLimit); });
    EXPECT_EQ(owner.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    HANDLE both[2] = {plain, mutex};
    // The event at index 0 is not signalled, so the result names index 1. This wait also takes
    // ownership, although it reports the mutex as abandoned.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_ABANDONED_0 + 1));
    // Now owned here and no longer abandoned.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // One release for the wait on both objects and one for the wait after it.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
    CloseHandle(plain);
}

TEST(Semaphores, CountLimitsWaitersAndReleaseBeyondMaximumFails) {
    // The count starts at 2 of at most 3, so two waits pass and the third times out.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 2, 3, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(semaphore, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    // The count goes from 0 to 3, exactly the maximum, and the old value 0 is handed back. One
    // more would make 4 and is refused.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    // An initial count of 4 above a maximum of 3 yields no handle.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 4, 3, nullptr), nullptr);
    CloseHandle(semaphore);
}

TEST(MultipleWaits, WaitAllTakesNothingUntilEveryObjectIsSignalled) {
    HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE pair[2] = {a, b};
    Worker waiter([&] { return WaitForMultipleObjects(2, pair, TRUE, kLimit); });
    ASSERT_TRUE(WaitersReach(a, 1));
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(waiter.handle, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // a was left alone
    // The check above took the signal of a, so b alone does not satisfy the waiter. Setting a
    // again completes the pair.
    SetEvent(b);
    SetEvent(a);
    EXPECT_EQ(waiter.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // both consumed
    HANDLE twice[2] = {a, a};
    // A wait for all objects rejects the same handle given twice.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(MultipleWaits, WaitAnyGivesTheLowestSignalledIndexOrTimesOut) {
    HANDLE e[3];
    // Manual-reset events keep their state through a wait, so one check does not disturb the next.
    for (auto& h : e) h = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(e[2]);
    SetEvent(e[1]);
    // Index 2 was set first, but the lowest signalled index is reported, not the earliest set.
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(WaitForMultipleObjects(0, e, FALSE, 0), WAIT_FAILED);
    for (auto& h : e) CloseHandle(h);
}

TEST(CriticalSections, ReentrantForTheOwnerExclusiveForOthers) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // The owner gets in a third time, so three leaves are needed before another thread can enter.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    std::atomic<int> otherGot{-1};
    // The attempt must come from another thread, since the owner would succeed. Joining at once
    // means otherGot is settled before it is read.
    std::thread([&] { otherGot = TryEnterCriticalSection(&section); }).join();
    EXPECT_EQ(otherGot, FALSE);
    for (int i = 0; i < 3; ++i) LeaveCriticalSection(&section);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&section);
        // The section is left on the thread that entered it, so that nobody owns it when it is
        // deleted.
        if (otherGot) LeaveCriticalSection(&section);
    }).join();
    EXPECT_EQ(otherGot, TRUE);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, OperationsReturnWin32Values) {
    LONG v = 5;
    // Increment and decrement return the new value, while the exchange calls return the old one:
    // adding 10 to 1 below returns 1 and leaves 11.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 1);
    EXPECT_EQ(v, 11);

    LONG counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads add 10000 each. Increments that were not atomic could overwrite one
            // another and end below 40000.
            for (int i = 0; i < 10000; ++i) InterlockedIncrement(&counter);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 40000);
}
