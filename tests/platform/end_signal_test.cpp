// SIGTERM as a request to end: the program closes its main form as a user's quit does and leaves its loop; a close
// that hangs ends within its grace, and a second SIGTERM ends it at once. Each case runs the probe as a child.
#include "win32/end_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

extern char** environ;

namespace {

constexpr int kLimitMs = 30000;

// The probe with its standard input and output on pipes; the input stays open, so a close that waits on it hangs.
class EndProbe {
  public:
    EndProbe(unsigned graceSeconds, const char* closing) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string grace = std::to_string(graceSeconds);
        char* argv[] = {const_cast<char*>(VX_END_PROBE), const_cast<char*>(grace.c_str()), const_cast<char*>(closing),
                        nullptr};
        if (posix_spawn(&pid_, VX_END_PROBE, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~EndProbe() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
    }
    bool Started() const { return pid_ > 0; }
    void Terminate() const { kill(pid_, SIGTERM); }
    // Reads what the probe writes until the text holds the line or the output ends; false at the limit.
    bool ReadUntil(const std::string& line) {
        return Read([&] { return said_.find(line) != std::string::npos; });
    }
    // Reads to the end of the output and collects the exit status; false when the probe is still running at the
    // limit.
    bool WaitEnd(int& status) {
        if (!Read([] { return false; }) || !ended_) return false;
        const bool reaped = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped;
    }
    const std::string& Said() const { return said_; }

  private:
    template <class Done>
    bool Read(const Done& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (!done() && !ended_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(output_, buffer, sizeof buffer);
            if (n > 0)
                said_.append(buffer, size_t(n));
            else if (n == 0)
                ended_ = true;
        }
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string said_;
};

TEST(EndSignal, TermClosesTheMainFormAsAQuitAndLeavesTheLoop) {
    EndProbe probe(60, "saves");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.ReadUntil("ready\n")) << probe.Said();
    probe.Terminate();
    int status = 0;
    ASSERT_TRUE(probe.WaitEnd(status)) << probe.Said();
    EXPECT_EQ(probe.Said(), "ready\nsaved\nended\n");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A close that never ends (a dialog nobody answers, a peer that never replies) cannot keep the program.
struct HungCase {
    const char* name;
    unsigned graceSeconds;
    bool secondTerm;
};

class EndSignalHungClose : public ::testing::TestWithParam<HungCase> {};

TEST_P(EndSignalHungClose, EndsByTheSignalWithoutLeavingTheLoop) {
    const HungCase c = GetParam();
    EndProbe probe(c.graceSeconds, "hangs");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.ReadUntil("ready\n")) << probe.Said();
    probe.Terminate();
    ASSERT_TRUE(probe.ReadUntil("closing\n")) << probe.Said();
    if (c.secondTerm) probe.Terminate();
    int status = 0;
    ASSERT_TRUE(probe.WaitEnd(status)) << "still running: " << probe.Said();
    EXPECT_EQ(probe.Said(), "ready\nclosing\n");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A grace far past the wait's limit shows that the second signal, not the grace, ended the program.
INSTANTIATE_TEST_SUITE_P(Ways, EndSignalHungClose,
                         ::testing::Values(HungCase{"GraceRunsOut", 1, false}, HungCase{"SecondTerm", 3600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
