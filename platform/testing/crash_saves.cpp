// Saves killed half-way, in child processes, at seeded points.
#include "testing/crash_saves.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace vxtest {

namespace {

// Reads the bytes unchanged. A file that cannot be opened comes back as an empty string, so the
// caller's whole check decides about that case too.
std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A busy wait, not a sleep: the kill lands wherever the child is after the drawn time, inside a save or between two.
void Spin(std::chrono::microseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// The process's threads, each as "id name".
std::vector<std::string> Threads() {
    std::vector<std::string> threads;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        // A thread may end between the listing and this open; its name is then empty but its id is
        // still listed.
        std::ifstream comm(it->path() / "comm");
        std::string name;
        std::getline(comm, name);
        threads.push_back(it->path().filename().string() + " " + name);
    }
    return threads;
}

}  // namespace

pid_t ForkAlone(std::string& why, int limitMs) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's background thread, started with the process's first other thread, never ends; its runtime
    // holds its own locks across a fork.
    constexpr size_t kAlone = 2;
#else
    constexpr size_t kAlone = 1;
#endif
    // Thread ends are awaited by polling, since a joined thread can remain in /proc for a moment.
    // The names in why are read afresh after the wait.
    if (!WaitFor([] { return Threads().size() <= kAlone; }, limitMs)) {
        why = "other threads are running, so a forked child could hang on a lock one of them holds:";
        for (const std::string& thread : Threads()) why += " [" + thread + "]";
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) why = "no fork";
    return child;
}

std::vector<std::string> KillDuringSaves(const std::string& nativePath, int rounds, uint32_t seed,
                                         const std::function<void(uint32_t save)>& save,
                                         const std::function<bool(const std::string& bytes)>& whole,
                                         std::chrono::microseconds spread) {
    std::vector<std::string> failures;
    // One generator serves all rounds, so a seed gives the same series of delays on each run,
    // though not the same kill points.
    std::mt19937 draw(seed);
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        if (pipe(ready) != 0) return {"no pipe"};
        std::string why;
        const pid_t child = ForkAlone(why);
        if (child < 0) {
            close(ready[0]);
            close(ready[1]);
            return {why};
        }
        if (child == 0) {
            close(ready[0]);
            // The child never leaves this loop by itself. It reports once, after save 0, and if
            // the pipe fails it uses _exit so that the parent's exit handlers and buffered output
            // do not run a second time.
            for (uint32_t n = 0;; ++n) {
                save(n);
                if (n == 0) {
                    const char byte = 1;
                    if (write(ready[1], &byte, 1) != 1) _exit(3);
                }
            }
        }
        // With the parent's write end closed, a child that dies before reporting ends the pipe:
        // poll wakes at once and read returns 0, instead of the full 60 seconds passing.
        close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        const bool started = poll(&wait, 1, 60000) == 1 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        // The default spread of 4000 gives a delay of 0 to 3999 microseconds. The max keeps a zero
        // spread from dividing by zero.
        if (started) Spin(std::chrono::microseconds(draw() % uint32_t(std::max<int64_t>(spread.count(), 1))));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child before the file is read makes sure that nothing is still writing to
        // it, and its status tells the kill from an end of its own.
        waitpid(child, &status, 0);
        const std::string prefix = "round " + std::to_string(round) + ": ";
        if (!started) {
            failures.push_back(prefix + "the first save never ended");
        } else if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            failures.push_back(prefix + "the child ended on its own");
        } else if (!whole(ReadNative(nativePath))) {
            failures.push_back(prefix + "torn file of " + std::to_string(ReadNative(nativePath).size()) + " bytes");
        }
    }
    return failures;
}

}  // namespace vxtest
