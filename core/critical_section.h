// A critical section whose lock survives a failing enter, and its scoped lock.
#pragma once

#include "win32/synch.h"

// Is the critical section itself, so a pointer to it also serves as one to the section.
class ECriticalSection : public CRITICAL_SECTION {
  public:
    ECriticalSection();
    ~ECriticalSection();
    ECriticalSection(const ECriticalSection&) = delete;
    ECriticalSection& operator=(const ECriticalSection&) = delete;

    // 1 when entered; 0 when entering failed (low memory), and then the section is not held.
    int Lock();
    void Unlock();
};

// Locks for its lifetime; leaves only a section it actually entered.
class EAutoLock {
  public:
    explicit EAutoLock(ECriticalSection* section) : locked_(section ? section->Lock() : 0), section_(section) {}
    ~EAutoLock() {
        if (locked_ == 1) section_->Unlock();
    }
    EAutoLock(const EAutoLock&) = delete;
    EAutoLock& operator=(const EAutoLock&) = delete;
    bool IsLocked() const { return locked_ == 1; }

  private:
    int locked_;
    ECriticalSection* section_;
};
