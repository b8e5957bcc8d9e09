// The shared main of every test suite: China time, the offscreen application, and hooks that keep tests from
// blocking on dialogs or reaching the system resolver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "testing/harness.h"
#include "vcl/form.h"
#include "win32/layer.h"

namespace vxtest {

void InstallDefaultMessageBoxResponder() {
    VxSetMessageBoxResponder([](const VxMessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected message box: [" << r.captionUtf8 << "] " << r.textUtf8;
        return VxDefaultMessageBoxAnswer(r.type);
    });
}

void InstallDefaultResolver() {
    VxSetResolverHook([](const std::string& host, uint32_t& ip) {
        if (host != "localhost") return false;
        const unsigned char loopback[4] = {127, 0, 0, 1};
        memcpy(&ip, loopback, 4);
        return true;
    });
}

void InstallDefaultModalFormResponder() {
    SetModalFormResponder([](TCustomForm* form) {
        ADD_FAILURE() << "unexpected modal form: " << form->ClassName() << " [" << VxGbkToUtf8(form->GetText().Str())
                      << "]";
        return mrCancel;
    });
}

// Threads the shutdown ended may still be leaving the process, and the leak check stops every thread by tracing it:
// a half-gone one makes it fail the suite. Waits, within thirty seconds (a loaded machine is slow to end them), until
// for a few checks in a row the process's threads are the same and every one but this is asleep (a thread on its
// way out runs: a count alone holds while a thread that was told to end has not yet started leaving).
void WaitForEndingThreads() {
    auto look = [](std::string& threads) {
        threads.clear();
        bool asleep = true;
        const std::string self = std::to_string(gettid());
        std::error_code error;
        for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
             it.increment(error)) {
            const std::string tid = it->path().filename().string();
            threads += tid + ' ';
            if (tid == self) continue;
            std::ifstream stat(it->path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The state follows the name in parentheses, which may itself hold blanks or parentheses.
            const size_t close = line.rfind(')');
            const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
            if (state != 'S') asleep = false;
        }
        return asleep;
    };
    std::string last, now;
    look(last);
    for (int i = 0, held = 0; i < 3000 && held < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool asleep = look(now);
        held = asleep && now == last ? held + 1 : 0;
        last = now;
    }
}

}  // namespace vxtest

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // The sibling programs' channel of every main window a test makes lives in the suite's own private folder.
    char peerFolder[] = "/tmp/vxpeer-XXXXXX";
    const bool ownPeerFolder = mkdtemp(peerFolder) != nullptr;
    if (ownPeerFolder) setenv("XDG_RUNTIME_DIR", peerFolder, 1);
    // A desktop session's message bus (and its accessibility service, started on first use) is no part of a test on
    // a display of its own: left set, the first programs of parallel suites may wait on its start-up. Unset, Qt's
    // accessibility bridge has the bus library start one at the first window shown: a fork and exec from the
    // threaded test process while the window waits. A bus that is not there is refused at once.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vx-test-bus", 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    VxInitApplication(argc, argv);
    vxtest::InstallDefaultMessageBoxResponder();
    vxtest::InstallDefaultResolver();
    vxtest::InstallDefaultPopupMenuChooser();
    vxtest::InstallDefaultModalFormResponder();
    vxtest::InstallDefaultCommonDialogResponder();
    int result = RUN_ALL_TESTS();
    VxSetMessageBoxResponder(nullptr);
    SetModalFormResponder(nullptr);
    vxtest::WaitForEndingThreads();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check while the application still stands, rather than at exit or after its end: its end unloads Qt's
    // plugins, whose thread-local blocks the check's tracer would then read where they were and fault on ("Tracer
    // caught signal 11"), and the statics' destructors end threads of their own just before exit. Now its threads
    // are asleep and what the application holds is still reachable.
    __lsan_do_leak_check();
#endif
    VxShutdownApplication();
    if (ownPeerFolder) std::filesystem::remove_all(peerFolder);
    return result;
}
