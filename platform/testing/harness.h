// The test harness every suite shares: pumping the event loop until a condition holds, answering message boxes,
// a settable clock in China time, a temporary runtime tree, fault injection and the name-resolver hook.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/layer.h"

namespace vxtest {

// Runs the GUI thread's events (posted messages, timers, socket events) until cond() holds or limitMs pass.
bool PumpUntil(const std::function<bool()>& cond, int limitMs = 20000);
// Runs what is pending now, repeatedly, for the given real time (for checks that something does NOT happen).
void PumpFor(int ms);

// Answers message boxes in order while alive; a box beyond the queued answers fails the test and gets the default.
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes& Answer(int id);             // queue one answer
    MessageBoxes& AnswerAllWith(int id);      // answer every box with id, none unexpected
    std::vector<VxMessageBoxRequest> Asked() const;
    size_t Count() const;
    std::string LastText() const;            // UTF-8

private:
    struct State;
    State* state_;
};

// A settable clock: GetLocalTime reads China local time, GetSystemTime UTC, GetTickCount follows it.
class TestClock {
public:
    TestClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    ~TestClock();
    void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void Advance(int64_t millis);
    static int64_t ChinaLocalToUtcMillis(int year, int month, int day, int hour, int minute, int second);
};

// A temporary runtime tree laid out as run/ is: user folder, program folder (the current directory and the
// module's folder while alive), cfg and data.
class RuntimeTree {
public:
    RuntimeTree();
    ~RuntimeTree();
    const std::string& Root() const { return root_; }
    std::string User() const { return root_ + "/VexaUser"; }
    std::string Program() const { return root_ + "/vexa/program"; }
    std::string Cfg() const { return root_ + "/vexa/cfg"; }
    std::string Data() const { return root_ + "/vexa/data"; }
    // Writes a file (creating folders) below the root; the path is relative to the root, with '/'.
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string root_;
    std::string previousDir_;
};

class ScopedFault {
public:
    ScopedFault(VxFault kind, int nth) { VxInjectFault(kind, nth); }
    ~ScopedFault() { VxClearFaults(); }
};

// Names the hook resolves while alive; any other name does not resolve. Without one, the suite's default hook
// resolves only "localhost".
class ScopedResolver {
public:
    explicit ScopedResolver(std::map<std::string, std::string> hosts);
    ~ScopedResolver();
    std::vector<std::string> Asked() const;

private:
    struct State;
    State* state_;
};

// The suite's defaults: a message box nobody expected fails the test; only "localhost" resolves.
void InstallDefaultMessageBoxResponder();
void InstallDefaultResolver();

// The test source folder's data and the project root, for fixtures shipped in the tree.
std::string ProjectRoot();

}  // namespace vxtest
