// Worker threads and the two kinds of lock.
#include "core/my_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "core/critical_section.h"
#include "core/my_mutex.h"
#include "testing/harness.h"
#include "win32/synch.h"

namespace {

// Runs until stopped, counting its runs; Stop breaks the wait through the event, as a subclass breaks its socket.
class Worker : public MyThread {
  public:
    Worker() : wake_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Worker() override { CloseHandle(wake_); }
    void Run() override {
        ++runs;
        started = true;
        while (IsRunning()) WaitForSingleObject(wake_, 20000);
    }
    void Stop() override {
        ++stops;
        SetEvent(wake_);
        MyThread::Stop();
    }
    std::atomic<int> runs{0}, stops{0};
    std::atomic<bool> started{false};

  private:
    HANDLE wake_;
};

class Thrower : public MyThread {
  public:
    void Run() override { throw std::runtime_error("worker failed"); }
};

class Quick : public MyThread {
  public:
    void Run() override { ran = true; }
    std::atomic<bool> ran{false};
};

// Runs fn on a thread of its own and reports what it returned; false when it did not finish in a generous time
// (the thread is then left blocked, and the test fails).
bool OnOtherThread(bool (*fn)(void*), void* arg) {
    struct Call {
        bool (*fn)(void*);
        void* arg;
        std::atomic<bool> result{false};
    };
    auto* call = new Call{fn, arg};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* c = static_cast<Call*>(p);
            c->result = c->fn(c->arg);
            return 0;
        },
        call, 0, nullptr);
    if (WaitForSingleObject(t, 20000) != WAIT_OBJECT_0) return false;
    CloseHandle(t);
    bool result = call->result;
    delete call;
    return result;
}

bool TryTake(void* section) {
    auto* cs = static_cast<CRITICAL_SECTION*>(section);
    if (!TryEnterCriticalSection(cs)) return false;
    LeaveCriticalSection(cs);
    return true;
}

TEST(MyThread, StopOnANeverStartedThreadReturns) {
    Quick q;
    q.Stop();
    EXPECT_FALSE(q.IsRunning());
    EXPECT_FALSE(q.ran);
}

TEST(MyThread, StartRunsUntilStopAndStopJoinsOnce) {
    Worker w;
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.IsRunning());
    EXPECT_NE(w.ThreadId(), 0u);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.started.load(); }));
    w.Stop();
    EXPECT_FALSE(w.IsRunning());
    w.Stop();  // the flag is clear: nothing to join
    EXPECT_EQ(w.runs, 1);
    // A joined thread object may be started again.
    w.started = false;
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return w.started.load(); }));
    w.Stop();
    EXPECT_EQ(w.runs, 2);
}

TEST(MyThread, ThrowingRunEndsWithExitCodeOneAndStillJoins) {
    Thrower t;
    EXPECT_EQ(ThreadStartRoutine(&t), 1u);
    EXPECT_EQ(ThreadStartRoutine(nullptr), 2u);
    Quick q;
    EXPECT_EQ(ThreadStartRoutine(&q), 0u);
    ASSERT_TRUE(t.Start());
    t.Join();  // returns though Run threw
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
}

TEST(MyLock, NestedLocksInOneThreadDoNotBlock) {
    MyMutex m;
    {
        MyLock outer(m, 1);
        MyLock inner(m, 1);
        MyLock innermost(m, 1);
    }
    // All left: another thread can take it.
    struct Probe {
        static bool Take(void* p) {
            MyLock lock(*static_cast<MyMutex*>(p), 1);
            return true;
        }
    };
    EXPECT_TRUE(OnOtherThread(Probe::Take, &m));
}

TEST(MyLock, DisabledLockDoesNotEnter) {
    MyMutex m;
    struct Probe {
        static bool Take(void* p) {
            MyLock lock(*static_cast<MyMutex*>(p), 1);
            return true;
        }
    };
    MyLock disabled(m, 0);
    EXPECT_TRUE(OnOtherThread(Probe::Take, &m));  // would wait on the mutex had the disabled lock entered it
}

TEST(EAutoLock, HoldsTheSectionForItsLifetime) {
    ECriticalSection section;
    {
        EAutoLock lock(&section);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(OnOtherThread(TryTake, static_cast<CRITICAL_SECTION*>(&section)));
    }
    EXPECT_TRUE(OnOtherThread(TryTake, static_cast<CRITICAL_SECTION*>(&section)));
}

TEST(EAutoLock, FailedLockDoesNotLeaveInItsDestructor) {
    ECriticalSection section;
    {
        EAutoLock outer(&section);
        {
            vxtest::ScopedFault fault(VxFault::Allocation, 1);
            EAutoLock failed(&section);
            EXPECT_FALSE(failed.IsLocked());
        }
        // Had the failed lock left, the outer hold would be gone.
        EXPECT_FALSE(OnOtherThread(TryTake, static_cast<CRITICAL_SECTION*>(&section)));
    }
    EXPECT_TRUE(OnOtherThread(TryTake, static_cast<CRITICAL_SECTION*>(&section)));
}

}  // namespace
