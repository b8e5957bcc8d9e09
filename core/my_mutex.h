// A critical section as an object, and its scoped lock that can also be made to lock nothing.
#pragma once

#include "win32/synch.h"

class MyMutex {
  public:
    MyMutex() { InitializeCriticalSection(&section_); }
    virtual ~MyMutex() { DeleteCriticalSection(&section_); }
    MyMutex(const MyMutex&) = delete;
    MyMutex& operator=(const MyMutex&) = delete;

    // Re-entrant for the owning thread.
    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

// Enters the mutex for its lifetime; with enable 0 it locks nothing, so one code path serves both kinds of caller.
class MyLock {
  public:
    MyLock(MyMutex& mutex, int enable) : mutex_(enable ? &mutex : nullptr) {
        if (mutex_) mutex_->Enter();
    }
    virtual ~MyLock() {
        if (mutex_) mutex_->Leave();
    }
    MyLock(const MyLock&) = delete;
    MyLock& operator=(const MyLock&) = delete;

  private:
    MyMutex* mutex_;
};
