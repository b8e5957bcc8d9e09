// Anonymous pipes and a started program's standard handles: bytes arrive in order, a peek leaves them waiting, the
// closed write end reads as the end, and a program started with the pipes as its standard handles echoes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/harness.h"
#include "win32/win32.h"

namespace fs = std::filesystem;

namespace {

// Pushes text through pipes, first inside the test process and then through a started probe
// program that answers on its output and error handles. Pipe owns the two ends, Write fills one,
// and ReadToEnd drains the other until no copy of the write end is open. That makes order matter:
// start the program, close our copies of the ends it was given, write, close the write end, then
// read. kLimit is the longest wait, in milliseconds, for a started program to end.
constexpr DWORD kLimit = 20000;

// Owns both ends. A closed end becomes null, so a test may close one early and the destructor will
// not close it twice.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    explicit Pipe(bool inheritable = false) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, inheritable ? TRUE : FALSE};
        EXPECT_TRUE(CreatePipe(&read, &write, &sa, 0));
    }
    void CloseWrite() {
        if (write) CloseHandle(write);
        write = nullptr;
    }
    void CloseRead() {
        if (read) CloseHandle(read);
        read = nullptr;
    }
    ~Pipe() {
        CloseWrite();
        CloseRead();
    }
};

// A short write counts as failure. Nothing runs after WriteFile fails, so callers can still read
// its GetLastError.
bool Write(HANDLE h, const std::string& text) {
    DWORD written = 0;
    return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// Everything until the write end is closed; the last read fails with ERROR_BROKEN_PIPE.
std::string ReadToEnd(HANDLE h) {
    std::string all;
    // Longer text arrives over several rounds; appending by count keeps any NUL bytes.
    char buffer[64];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr)) all.append(buffer, n);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    // The failing read must also set the count to zero, not leave the previous round's.
    EXPECT_EQ(n, 0u);
    return all;
}

}  // namespace

TEST(Pipes, PeekLeavesBytesWaitingAndReadTakesWhatHasArrived) {
    Pipe pipe;
    // Starts at 99 so that the zero below must have come from the peek.
    DWORD available = 99;
    ASSERT_TRUE(PeekNamedPipe(pipe.read, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u) << "an empty pipe that is still open";

    ASSERT_TRUE(Write(pipe.write, "IF2506,3850.2\n"));
    char peeked[4];
    DWORD got = 0;
    ASSERT_TRUE(PeekNamedPipe(pipe.read, peeked, sizeof peeked, &got, &available, nullptr));
    // The buffer takes the first 4 of the 14 bytes, while available counts all 14.
    EXPECT_EQ(std::string(peeked, got), "IF25");
    EXPECT_EQ(available, 14u);

    // A read asks for more than is there and returns with what is there, without waiting for the rest.
    char buffer[64];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(pipe.read, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "IF2506,3850.2\n");
}

TEST(Pipes, ClosedWriteEndIsTheEndOnceDrainedAndWritingToAClosedReaderFails) {
    Pipe pipe;
    ASSERT_TRUE(Write(pipe.write, "last"));
    pipe.CloseWrite();
    DWORD available = 0;
    ASSERT_TRUE(PeekNamedPipe(pipe.read, nullptr, 0, nullptr, &available, nullptr)) << "bytes still wait";
    EXPECT_EQ(available, 4u);
    EXPECT_EQ(ReadToEnd(pipe.read), "last");
    SetLastError(0);
    // Once drained, the peek itself fails instead of reporting zero bytes, which is how it differs
    // from an empty pipe that is still open.
    EXPECT_FALSE(PeekNamedPipe(pipe.read, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));

    Pipe other;
    other.CloseRead();
    SetLastError(0);
    EXPECT_FALSE(Write(other.write, "x")) << "no reader left";
    // A writer without a reader gets ERROR_NO_DATA; ERROR_BROKEN_PIPE is the reading side's
    // answer.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
}

TEST(Pipes, StartedProgramReadsAndWritesThroughItsStandardHandles) {
    vxtest::RuntimeTree tree;
    fs::copy_file(VX_ECHO_PROBE, tree.Program() + "/echo_probe", fs::copy_options::overwrite_existing);
    Pipe input(true), output(true), errors(true);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // Without this flag the three handles below are ignored.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.read;
    si.hStdOutput = output.write;
    si.hStdError = errors.write;
    PROCESS_INFORMATION pi{};
    // A writable array, because CreateProcessA may change the command line in place.
    char line[] = ".\\echo_probe.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    // The program holds its own copies now; ours must go, or its ends would never see the other side close.
    input.CloseRead();
    output.CloseWrite();
    errors.CloseWrite();

    const std::string orders = "买入 IF2506 1手\n卖出 IF2506 2手\n";
    ASSERT_TRUE(Write(input.write, orders));
    // Ends the program's input; left open, the reads below could wait for ever.
    input.CloseWrite();
    EXPECT_EQ(ReadToEnd(output.read), orders);
    // size() counts bytes, not characters. Reading errors second works because this one line is
    // too short to fill its pipe and block the program.
    EXPECT_EQ(ReadToEnd(errors.read), "copied " + std::to_string(orders.size()) + "\n");
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(Pipes, HandlesNotInheritableAreNotGivenToTheProgram) {
    vxtest::RuntimeTree tree;
    fs::copy_file(VX_ECHO_PROBE, tree.Program() + "/echo_probe", fs::copy_options::overwrite_existing);
    // Only input may be inherited. The output end is still named in si, and inheritance is on for
    // the call as a whole.
    Pipe input(true), output(false);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.read;
    si.hStdOutput = output.write;
    PROCESS_INFORMATION pi{};
    char line[] = ".\\echo_probe.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    input.CloseRead();
    output.CloseWrite();
    ASSERT_TRUE(Write(input.write, "echo"));
    input.CloseWrite();
    // Our own write end was the only one and is closed, so the read ends at once with nothing.
    EXPECT_EQ(ReadToEnd(output.read), "") << "the program's output went nowhere, not into our pipe";
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
