// A desktop opener that records what it is handed: an xdg-open in a folder of the test's own, first on PATH while
// the object lives, which adds one line per call to a log beside it (the argument count, then each argument, '|'
// between) and opens nothing.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/harness.h"

class RecordingOpener {
  public:
    // status: what the opener ends with; xdg-open ends with 3 or 4 when no program takes what it is handed.
    explicit RecordingOpener(const std::string& folder, int status = 0)
        : folder_(folder), log_(folder + "/xdg-open.log") {
        std::filesystem::create_directories(folder_);
        const std::string script = folder_ + "/xdg-open";
        // The line is built first and written in one go, so a reader never sees half of it.
        std::ofstream(script) << "#!/bin/sh\nline=\"$#\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
                                 "printf '%s\\n' \"$line\" >> '"
                              << log_ << "'\nexit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* old = getenv("PATH");
        hadPath_ = old != nullptr;
        oldPath_ = old ? old : "";
        setenv("PATH", (folder_ + (hadPath_ ? ":" + oldPath_ : std::string())).c_str(), 1);
    }
    ~RecordingOpener() {
        if (hadPath_)
            setenv("PATH", oldPath_.c_str(), 1);
        else
            unsetenv("PATH");
    }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The calls so far, one line each ("1|https://127.0.0.1/a").
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) calls.push_back(line);
        return calls;
    }
    // Waits (bounded, serving the event loop) until that many calls are recorded.
    bool WaitCalls(size_t count, int limitMs = vxtest::kWaitLimitMs) const {
        return vxtest::PumpUntil([&] { return Calls().size() >= count; }, limitMs);
    }
    // Waits (bounded, serving the event loop) until no opener this process started is still running, so every call
    // handed to one so far is in the log.
    bool WaitIdle(int limitMs = vxtest::kWaitLimitMs) const {
        return vxtest::PumpUntil([] { return !Running(); }, limitMs);
    }
    // The first argument of the last call; empty when there was none.
    std::string LastTarget() const {
        const std::vector<std::string> calls = Calls();
        if (calls.empty()) return "";
        const std::string& last = calls.back();
        const size_t first = last.find('|');
        if (first == std::string::npos) return "";
        const size_t end = last.find('|', first + 1);
        return last.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
    }
    void Forget() const { std::filesystem::remove(log_); }

  private:
    // A child of this process running the script (its command is the script's name) that has not ended.
    static bool Running() {
        const std::string self = std::to_string(getpid());
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            std::ifstream in(entry.path() / "stat");
            std::string stat;
            if (!in || !std::getline(in, stat)) continue;
            // "pid (command) state ppid ...": the command may hold spaces, so it is read up to the last ')'.
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close < open) continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state, parent;
            rest >> state >> parent;
            if (parent == self && state != "Z" && stat.substr(open + 1, close - open - 1) == "xdg-open") return true;
        }
        return false;
    }

    std::string folder_;
    std::string log_;
    bool hadPath_ = false;
    std::string oldPath_;
};
