// Threads and synchronisation: threads, waits, events, mutexes, semaphores, critical sections and interlocked
// operations. A wait on a thread that owns a message queue serves the cross-thread SendMessage and MessageBox
// calls pending for it, so a worker that needs that thread never deadlocks the thread that waits for it.
#pragma once

#include "win32/handle_table.h"
#include "win32/wintypes.h"

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED 0xFFFFFFFF
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

// A re-entrant lock for the threads of one process. The storage is the lock itself, so a class may embed it.
struct CRITICAL_SECTION {
    alignas(8) unsigned char opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

WINAPI_EXPORT HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD flags, LPDWORD threadId);
WINAPI_EXPORT __attribute__((noreturn)) void ExitThread(DWORD exitCode);
WINAPI_EXPORT BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
WINAPI_EXPORT BOOL TerminateThread(HANDLE thread, DWORD exitCode);
WINAPI_EXPORT DWORD ResumeThread(HANDLE thread);
WINAPI_EXPORT HANDLE GetCurrentThread();
// The C runtime's thread start: a thread handle (0 on failure) for the same threads CreateThread makes.
WINAPI_EXPORT uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                                       unsigned flags, unsigned* threadId);
// A thread's priority is kept as a value that GetThreadPriority reads back; scheduling is left to the system.
WINAPI_EXPORT BOOL SetThreadPriority(HANDLE thread, int priority);
WINAPI_EXPORT int GetThreadPriority(HANDLE thread);

WINAPI_EXPORT DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs);
WINAPI_EXPORT DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD timeoutMs);

WINAPI_EXPORT HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
WINAPI_EXPORT BOOL SetEvent(HANDLE event);
WINAPI_EXPORT BOOL ResetEvent(HANDLE event);
WINAPI_EXPORT BOOL PulseEvent(HANDLE event);
WINAPI_EXPORT HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
WINAPI_EXPORT BOOL ReleaseMutex(HANDLE mutex);
WINAPI_EXPORT HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount,
                                      LPCSTR name);
WINAPI_EXPORT BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

WINAPI_EXPORT void InitializeCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void EnterCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void LeaveCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void DeleteCriticalSection(LPCRITICAL_SECTION section);

WINAPI_EXPORT LONG InterlockedIncrement(LONG volatile* target);
WINAPI_EXPORT LONG InterlockedDecrement(LONG volatile* target);
WINAPI_EXPORT LONG InterlockedExchange(LONG volatile* target, LONG value);
WINAPI_EXPORT LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
WINAPI_EXPORT LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);

#define CreateEvent CreateEventA
#define CreateMutex CreateMutexA
#define CreateSemaphore CreateSemaphoreA
