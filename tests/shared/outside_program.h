#pragma once
// Driving the installed program as an outside process: shell commands, files it reads, its windows as the display
// server lists them (xdotool), and the account the shipped settings give the account library.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace outside {

// Runs a shell command and returns what it wrote on its standard output (its errors are dropped).
inline std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int code = pclose(pipe);
    if (status) *status = code;
    return out;
}

// The text in single quotes for the shell (texts with a quote of their own are not expected).
inline std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

inline std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The account of the [UserInfo] section of the shipped usersetting.ini, added to the accounts a server takes; its
// name (empty when the file names none).
inline std::string AddBridgeAccount(std::map<std::string, std::string>& accounts, const std::string& settingsPath) {
    std::istringstream in(ReadPath(settingsPath));
    std::string line, section, user, password;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] == '[') section = line;
        if (section != "[UserInfo]") continue;
        if (line.rfind("BridgeUser=", 0) == 0) user = line.substr(11);
        if (line.rfind("BridgePassword=", 0) == 0) password = line.substr(15);
    }
    if (!user.empty()) accounts[user] = password;
    return user;
}

// Points the program's start-up clock check of a settings folder at this machine, where nothing answers it: the
// shipped settings leave it to a public time server, and no packet of a test leaves the machine.
inline void KeepClockCheckLocal(const std::string& cfgFolder) {
    const std::string path = cfgFolder + "/Setting.ini";
    std::string text = ReadPath(path);
    const std::string section = "[Parameter]\r\n";
    const size_t at = text.find(section);
    if (at == std::string::npos || text.find("\nTimeServer=") != std::string::npos) return;
    text.insert(at + section.size(), "TimeServer=127.0.0.1\r\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Starts the installed program in its folder on this display, what it says going to the log; its process id. Its
// clock starts at chinaClock ("YYYY-MM-DD HH:MM:SS", China time) and runs on, so the test's day and hour are the
// same whenever it runs. Its paper broker trades the contracts of that clock's trading day, as run.sh runs it.
inline pid_t StartProgram(const std::string& folder, const std::string& log, const std::string& chinaClock) {
    // The test's own servers run threads that allocate: a forked child that allocated before its exec could wait
    // for ever on a lock one of them held at the fork. Everything the child needs is made here, before the fork.
    const std::map<std::string, std::string> set = {{"TZ", "Asia/Shanghai"},       {"VX_CLOCK", chinaClock},
                                                    {"QT_QPA_PLATFORM", "xcb"},    {"QT_ENABLE_HIGHDPI_SCALING", "0"},
                                                    {"QT_SCALE_FACTOR", "1"},      {"ASAN_OPTIONS", "detect_leaks=0"},
                                                    {"VX_SIM_MARKET_DAY", "clock"}};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // No desktop session's bus on the test's display.
        if (!set.count(name) && name != "DBUS_SESSION_BUS_ADDRESS") environment.push_back(text);
    }
    for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>("vexan"), nullptr};
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    const pid_t pid = fork();
    if (pid != 0) {
        if (out >= 0) close(out);
        return pid;
    }
    // Only system calls from here on.
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    execve("./vexan", argv, envp.data());
    _exit(127);
}

struct Window {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The process's visible windows.
inline std::vector<Window> VisibleWindows(pid_t pid) {
    std::vector<Window> out;
    std::istringstream ids(Shell("xdotool search --onlyvisible --pid " + std::to_string(pid)));
    for (std::string id; ids >> id;) {
        Window w;
        w.id = id;
        std::istringstream shell(Shell("xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(shell, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = atoi(line.c_str() + eq + 1);
            if (key == "X") w.x = value;
            if (key == "Y") w.y = value;
            if (key == "WIDTH") w.width = value;
            if (key == "HEIGHT") w.height = value;
        }
        out.push_back(w);
    }
    return out;
}

// Polls an outside program's windows (no event reaches this process from them) within a bounded time; false when
// the program ends first.
inline bool WaitForWindow(pid_t pid, int minWidth, int minHeight, Window& found, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        for (const Window& w : VisibleWindows(pid))
            if (w.width >= minWidth && w.height >= minHeight) {
                found = w;
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Waits within a bounded time until the display server gives the keyboard to the window: keys sent before it has
// the focus go to the window that had it.
inline bool WaitForFocus(const Window& window, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::istringstream focus(Shell("xdotool getwindowfocus"));
        std::string id;
        if (focus >> id && id == window.id) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace outside
