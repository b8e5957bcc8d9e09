// Worker threads on the Win32 thread functions.
#include "core/my_thread.h"

#include "win32/handle_table.h"
#include "win32/synch.h"

// Runs a MyThread object's work on a Win32 thread, with running_ as the stop signal and Join as
// the wait.
DWORD ThreadStartRoutine(LPVOID object) {
    if (!object) return 2;
    try {
        static_cast<MyThread*>(object)->Run();
    } catch (...) {
        return 1;
    }
    return 0;
}

bool MyThread::Start() {
    // Set before the thread exists, so Run cannot find it still false.
    running_ = true;
    thread_ = CreateThread(nullptr, 0, ThreadStartRoutine, this, 0, &threadId_);
    return thread_ != nullptr;
}

void MyThread::Stop() {
    if (!running_) return;
    running_ = false;
    Join();
}

void MyThread::Join() {
    if (!thread_) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}
