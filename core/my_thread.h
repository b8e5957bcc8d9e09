// The base of the long-lived worker threads: start, cooperative stop and join.
#pragma once

#include <atomic>

#include "win32/wintypes.h"

class MyThread {
  public:
    MyThread() = default;
    // Frees nothing and does not stop the thread: an owner stops it first.
    virtual ~MyThread() = default;
    MyThread(const MyThread&) = delete;
    MyThread& operator=(const MyThread&) = delete;

    // Sets the running flag and creates the thread on ThreadStartRoutine; true when a handle was made.
    virtual bool Start();
    // Clears the running flag and joins; nothing when the flag is already clear. Subclasses first break their
    // blocking work, then call this.
    virtual void Stop();
    // The thread's work; it watches IsRunning to know when to end.
    virtual void Run() = 0;

    // Waits for the thread to end without time limit and closes its handle.
    void Join();
    bool IsRunning() const { return running_; }
    DWORD ThreadId() const { return threadId_; }

  protected:
    std::atomic<bool> running_{false};
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
};

// 2 for a null object, 0 when Run returned, 1 when an exception escaped it.
DWORD ThreadStartRoutine(LPVOID object);
