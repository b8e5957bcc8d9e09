// The unhandled-exception filter on fatal signals: the handler runs the program's filter once with the signal,
// the faulting address and the backtrace, then lets the signal take its default course.
#include <execinfo.h>
#include <signal.h>

#include <atomic>
#include <cstring>

#include "win32/process.h"

namespace {

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
std::atomic<bool> gInFilter{false};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load();
    // A fault inside the filter itself ends the process by the default course, never in a loop.
    if (filter && !gInFilter.exchange(true)) {
        EXCEPTION_RECORD record{};
        record.ExceptionCode = DWORD(signal);
        record.ExceptionAddress = info ? info->si_addr : nullptr;
        VX_CRASH_CONTEXT context{};
        context.frameCount = backtrace(context.frames, 64);
        EXCEPTION_POINTERS pointers{&record, &context};
        filter(&pointers);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    LPTOP_LEVEL_EXCEPTION_FILTER previous = gFilter.exchange(filter);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (filter) {
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO;
    } else {
        action.sa_handler = SIG_DFL;
    }
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
    return previous;
}
