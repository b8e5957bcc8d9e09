// The layer's own entry points (not Win32): the application object, message loops, cross-thread calls, and the
// hooks the test harness sets (message-box responder, clock, resolver, fault injection, program path).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "win32/wintypes.h"

struct MSG;

// Application object and loops (GUI thread).
VX_API void VxInitApplication(int& argc, char** argv);  // creates the Qt application; the caller is the GUI thread
VX_API bool VxHasApplication();
VX_API void VxShutdownApplication();
VX_API bool VxIsGuiThread();
VX_API int VxRunMessageLoop();  // until WM_QUIT on this thread; returns its exit code
// Runs a nested loop (modal forms, popup menus) until done() is true or WM_QUIT arrives; posted messages, timers
// and input keep flowing.
VX_API void VxRunModalLoop(const std::function<bool()>& done);
VX_API void VxProcessEvents();  // handles what is pending now, without waiting
// Sees every queued message of the GUI thread before dispatch; returning true marks it handled. The filter is
// owned by the GUI thread: a worker's loop never reads it, and a worker that sets or reads it is carried there.
VX_API void VxSetMessageFilter(std::function<bool(MSG&)> filter);
VX_API std::function<bool(MSG&)> VxGetMessageFilter();

// Cross-thread calls: runs fn on the GUI thread and blocks until it ran (direct when already there).
VX_API void VxRunOnGuiThread(const std::function<void()>& fn);
// Serves the cross-thread SendMessage and MessageBox requests pending for the calling thread; waits on a thread
// that owns windows call this so a worker that needs it never deadlocks the waiter. Returns how many were served.
VX_API int VxServeCrossThreadCalls();
// Blocks until ready() or timeoutMs elapse (INFINITE = -1u), serving cross-thread calls meanwhile. The condition
// is re-checked whenever VxWakeWaiters is called, and at least every few milliseconds.
VX_API bool VxWaitServing(const std::function<bool()>& ready, uint32_t timeoutMs);
VX_API void VxWakeWaiters();

// Message boxes: a responder answers every MessageBox when set (tests); it gets the converted UTF-8 texts.
struct VxMessageBoxRequest {
    std::string textUtf8;
    std::string captionUtf8;
    std::string textGbk;
    std::string captionGbk;
    UINT type;
    bool fromGuiThread;
};
// MessageBeep calls since the process started (no sound plays), so tests can see a refusal that only beeps.
VX_API int VxMessageBeepCount();
VX_API void VxSetMessageBoxResponder(std::function<int(const VxMessageBoxRequest&)> responder);
VX_API int VxDefaultMessageBoxAnswer(UINT type);  // the id of the default button

// Clock: when set, GetLocalTime/GetSystemTime/GetTickCount read a settable clock (UTC milliseconds since 1970);
// timers and Sleep keep real time.
VX_API void VxSetClockOverride(std::optional<int64_t> utcMillis);
VX_API void VxAdvanceClock(int64_t millis);
VX_API int64_t VxNowUtcMillis();                  // the clock the layer answers with, overridden or real
VX_API std::optional<int64_t> VxClockOverride();  // the overridden clock, or none when real
// GetTickCount's count at this moment (tests of its 32-bit wrap); it runs on from there.
VX_API void VxSetTickCount(uint64_t ticks);

// Name resolution: when set, every host-name lookup asks the hook; false means the name does not resolve.
// Numeric addresses never reach it.
VX_API void VxSetResolverHook(std::function<bool(const std::string& host, uint32_t& ipv4NetworkOrder)> hook);
VX_API std::function<bool(const std::string& host, uint32_t& ipv4NetworkOrder)> VxResolverHook();

// Fault injection for failure paths that root cannot provoke: the nth call of the kind (1-based) fails.
enum class VxFault { Allocation, FileWrite, SocketCall, kCount };
VX_API void VxInjectFault(VxFault kind, int nth);
VX_API void VxClearFaults();
VX_API bool VxFaultHit(VxFault kind);  // counts a call of the kind; true when this one must fail

// The program's own file (GetModuleFileName(NULL)); tests point it into their temporary runtime tree.
VX_API void VxSetModuleFileName(const std::string& nativePath);
VX_API std::string VxModuleFileName();
// The file of a module handle from LoadLibrary or GetModuleHandle (an empty path names the program), for
// GetModuleFileName; the module table defines it. Without it only a null handle names the program.
VX_API bool VxModulePath(HMODULE module, std::string& path);
// The process command line (GetCommandLine): the real one unless a test set its own; empty text restores it.
VX_API void VxSetCommandLine(const std::string& commandLine);
VX_API std::string VxCommandLine();

// Path resolution: a system path (either separator, any case, GBK) to the native path on disk.
VX_API std::string VxResolvePath(const char* systemPath);

// GBK conversions at the layer's edges; a character GBK lacks becomes "?".
VX_API std::u16string VxGbkToUtf16(const std::string& gbk);
VX_API std::string VxUtf16ToGbk(const std::u16string& text);
VX_API std::string VxGbkToUtf8(const std::string& gbk);
VX_API std::string VxUtf8ToGbk(const std::string& utf8);

// Registry stand-in: a value the test puts in place (creating its key) and the reset that empties the store.
VX_API void VxRegistrySet(HKEY root, const std::string& subKey, const std::string& valueName, DWORD type,
                          const std::string& data);
VX_API void VxRegistryClear();
