// Ending on request: SIGTERM asks the program to close as a user's quit does, from its own message loop; a second
// SIGTERM, or a close that has not ended the process within its grace, ends the process at once.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "win32/end_signal.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace {

// The signal handler's side: async-signal-safe state only.
int gWakeRead = -1;
int gWakeWrite = -1;
volatile sig_atomic_t gRequests = 0;
unsigned gGraceSeconds = 0;

std::function<void()>& Handler() {
    static auto* handler = new std::function<void()>;
    return *handler;
}

// Dies of SIGTERM itself, so whoever sent it sees the signal as the cause.
void EndNow() {
    signal(SIGTERM, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTERM);
    _exit(128 + SIGTERM);
}

void OnTerminate(int) {
    const int saved = errno;
    if (gRequests > 0) EndNow();
    gRequests = 1;
    // The close gets its grace from here; a hung close never keeps the process.
    alarm(gGraceSeconds);
    const char wake = 1;
    if (write(gWakeWrite, &wake, 1) < 0) EndNow();
    errno = saved;
}

void OnGraceOver(int) {
    EndNow();
}

void RunRequest() {
    char drained[16];
    while (read(gWakeRead, drained, sizeof drained) > 0) {
    }
    static bool ran = false;
    if (ran) return;
    ran = true;
    std::function<void()> handler = Handler();
    if (handler)
        handler();
    else
        PostQuitMessage(0);
}

}  // namespace

bool VxCatchEndSignal(std::function<void()> onRequest, unsigned graceSeconds) {
    if (!VxIsGuiThread() || gWakeRead >= 0) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    gWakeRead = ends[0];
    gWakeWrite = ends[1];
    gGraceSeconds = graceSeconds > 0 ? graceSeconds : 1;
    Handler() = std::move(onRequest);
    auto* notifier = new QSocketNotifier(gWakeRead, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { RunRequest(); });
    struct sigaction grace {};
    grace.sa_handler = OnGraceOver;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
    struct sigaction terminate {};
    terminate.sa_handler = OnTerminate;
    sigemptyset(&terminate.sa_mask);
    terminate.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &terminate, nullptr) == 0;
}
