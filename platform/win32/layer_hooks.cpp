// Thread identity, the last-error slot and fault injection.
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "win32/layer.h"

namespace {

// Keeps the per-thread and process-wide state that other layer code reads. The last error and the
// thread id sit in thread-local slots, fault counters are atomics, and the clock, program path,
// command line and resolver hook share one mutex. Setters store a test's override under that
// mutex; the getters for time, path and command line return the override when there is one and
// otherwise ask the system. VX_CLOCK adds a fixed offset to the real clock and gives way to an
// override.
thread_local DWORD tLastError = 0;
thread_local DWORD tThreadId = 0;

// A failAt of 0 means the slot is disarmed, and calls are then not counted.
struct FaultSlot {
    std::atomic<int> failAt{0};
    std::atomic<int> calls{0};
};
std::array<FaultSlot, static_cast<size_t>(VxFault::kCount)> gFaults;

}  // namespace

DWORD GetLastError() {
    return tLastError;
}
void SetLastError(DWORD error) {
    tLastError = error;
}

DWORD GetCurrentThreadId() {
    // Linux gives no thread the id 0, so 0 can mark "not asked yet" and the system call runs once
    // per thread.
    if (tThreadId == 0) tThreadId = static_cast<DWORD>(syscall(SYS_gettid));
    return tThreadId;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

void VxInjectFault(VxFault kind, int nth) {
    auto& slot = gFaults[static_cast<size_t>(kind)];
    // The count is cleared before the slot is armed, so counting starts at this injection. With
    // nth 3, two calls pass, the third fails, and the slot disarms itself.
    slot.calls = 0;
    slot.failAt = nth;
}

void VxClearFaults() {
    for (auto& slot : gFaults) {
        slot.failAt = 0;
        slot.calls = 0;
    }
}

bool VxFaultHit(VxFault kind) {
    auto& slot = gFaults[static_cast<size_t>(kind)];
    int at = slot.failAt.load();
    if (at <= 0) return false;
    // The atomic increment gives each caller its own number, so only one of several racing threads
    // can match failAt.
    int n = ++slot.calls;
    if (n != at) return false;
    slot.failAt = 0;
    return true;
}

// ---- settable clock, program path and resolver hook (read by the time, file and socket parts) ----

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "win32/calendar_internal.h"
#include "win32/path_internal.h"

namespace {
// Guards the four values below; the getters copy a value out and release the lock before anything
// slower runs.
std::mutex gHookMutex;
std::optional<int64_t> gClockBase;  // overridden UTC milliseconds
std::string gModuleFileName;
std::string gCommandLine;
std::function<bool(const std::string&, uint32_t&)> gResolverHook;
}  // namespace

void VxSetClockOverride(std::optional<int64_t> utcMillis) {
    std::lock_guard lock(gHookMutex);
    gClockBase = utcMillis;
}

std::optional<int64_t> VxClockOverride() {
    std::lock_guard lock(gHookMutex);
    return gClockBase;
}

void VxAdvanceClock(int64_t millis) {
    std::lock_guard lock(gHookMutex);
    // Without an override this does nothing: the real clock cannot be advanced.
    if (gClockBase) *gClockBase += millis;
}

namespace {

int64_t SystemMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// VX_CLOCK="YYYY-MM-DD HH:MM:SS" (China time) starts the process's clock there and runs it on in real time: a
// program started by a test sees the same day and hour whenever and wherever the test runs. Read once.
int64_t StartClockOffset() {
    // The static initializer runs once, even with several threads asking, so later changes to the
    // environment variable have no effect.
    static const int64_t offset = [] {
        const char* text = getenv("VX_CLOCK");
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        char rest = 0;
        // The extra %c catches trailing text: "2024-01-02 03:04:05x" converts seven fields, not
        // six, and is ignored like any malformed value.
        if (!text || sscanf(text, "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &rest) != 6)
            return int64_t{0};
        // Negative values are refused before the casts to WORD, where -1 would turn into 65535.
        if (year < 1971 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || minute < 0 || second < 0)
            return int64_t{0};
        SYSTEMTIME wall{};
        wall.wYear = static_cast<WORD>(year);
        wall.wMonth = static_cast<WORD>(month);
        wall.wDay = static_cast<WORD>(day);
        wall.wHour = static_cast<WORD>(hour);
        wall.wMinute = static_cast<WORD>(minute);
        wall.wSecond = static_cast<WORD>(second);
        if (!vxcalendar::ValidSystemTime(&wall)) return int64_t{0};
        // China time is eight hours ahead of UTC, so 08:00 there becomes 00:00 UTC, then seconds
        // become milliseconds.
        const int64_t start = (vxcalendar::UtcSeconds(year, month, day, hour, minute, second) - 8 * 3600) * 1000;
        // Storing the distance from the real clock, not the start itself, lets time run on: ten
        // seconds later the sum is start plus ten seconds.
        return start - SystemMillis();
    }();
    return offset;
}

}  // namespace

int64_t VxNowUtcMillis() {
    {
        std::lock_guard lock(gHookMutex);
        if (gClockBase) return *gClockBase;
    }
    return SystemMillis() + StartClockOffset();
}

bool vxpath::ClockIsSystems() {
    {
        std::lock_guard lock(gHookMutex);
        if (gClockBase) return false;
    }
    // True only when neither an override nor VX_CLOCK shifts the layer's time away from the
    // system's.
    return StartClockOffset() == 0;
}

void VxSetModuleFileName(const std::string& nativePath) {
    std::lock_guard lock(gHookMutex);
    gModuleFileName = nativePath;
}

std::string VxModuleFileName() {
    {
        std::lock_guard lock(gHookMutex);
        if (!gModuleFileName.empty()) return gModuleFileName;
    }
    char buf[4096];
    // readlink adds no terminator, so the string is built from the returned count; a failure gives
    // an empty path.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void VxSetResolverHook(std::function<bool(const std::string&, uint32_t&)> hook) {
    std::lock_guard lock(gHookMutex);
    gResolverHook = std::move(hook);
}

std::function<bool(const std::string&, uint32_t&)> VxResolverHook() {
    std::lock_guard lock(gHookMutex);
    // Returns a copy, so the caller runs the hook without holding the mutex.
    return gResolverHook;
}

void VxSetCommandLine(const std::string& commandLine) {
    std::lock_guard lock(gHookMutex);
    gCommandLine = commandLine;
}

// The real command line as Win32 forms it: arguments separated by blanks, those with blanks or quotes quoted.
std::string VxCommandLine() {
    {
        std::lock_guard lock(gHookMutex);
        if (!gCommandLine.empty()) return gCommandLine;
    }
    std::string raw;
    if (FILE* f = fopen("/proc/self/cmdline", "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
        fclose(f);
    }
    std::string line;
    size_t i = 0;
    while (i < raw.size()) {
        // The kernel separates arguments with NUL bytes; a last one without its NUL runs to the
        // end of the data.
        size_t end = raw.find('\0', i);
        if (end == std::string::npos) end = raw.size();
        std::string arg = raw.substr(i, end - i);
        i = end + 1;
        if (!line.empty()) line += ' ';
        // An empty argument also takes the quoting path and comes out as "", otherwise it would
        // vanish from the line.
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            line += arg;
            continue;
        }
        line += '"';
        size_t slashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++slashes;
                continue;
            }
            // Backslashes count only before a quote, where each is doubled and the quote escaped.
            line.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
            slashes = 0;
            line += c;
        }
        line.append(slashes * 2, '\\');
        line += '"';
    }
    return line;
}
