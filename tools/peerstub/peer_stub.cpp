// A stand-in for the sibling programs, built on the layer as they would be. It acts as the role its program file
// names, appends what it sees to "<program>.report" beside itself, and runs the lines of "<program>.script" once it
// has started: posts a test asks for, including those the terminal must refuse. With "--terminal" it is instead a
// terminal's listener run as an unprivileged user, for the check of another user's connection.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/user_path.h"
#include "win32/layer.h"
#include "win32/peer_channel.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

std::string gProgram;
HWND gTold = nullptr;  // the handle its command line gave
UINT gToldMessage = 0;
int gTheme = 0;

void Report(const std::string& line) {
    std::ofstream out(gProgram + ".report", std::ios::app);
    out << line << "\n";
}

std::string Self() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

LRESULT CALLBACK StubProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_CLOSE) {
        Report("received " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        if (message == 0x602) PostQuitMessage(0);
        return 0;
    }
    // It ends with the terminal's channel, or after a minute whatever happens.
    if (message == WM_TIMER && (wParam == 1 || !VxPeerConnected())) PostQuitMessage(2);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND Handle(const std::string& word) {
    if (word == "told") return gTold;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoull(word.c_str(), nullptr, 0)));
}

// The colour tool's own work: a new quote-strip colour of the scheme in the user's colour file.
void WriteStripColour(int value) {
    char folder[260] = {};
    GetPrivateProfileStringA("Path", "UserPath", "", folder, sizeof folder, "..\\cfg\\UserPath.ini");
    snprintf(UserPath, sizeof UserPath, "%s", folder);
    ConfigureMgr::Instance()->WriteInt(CFG_CLRFONT, "Color" + std::to_string(gTheme), "COLOR17", value);
}

// False when the script asks the program to end at once.
bool RunScript() {
    std::ifstream script(gProgram + ".script");
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "colour") {
            int value = 0;
            words >> value;
            WriteStripColour(value);
            Report("posted " + std::to_string(PostMessageA(gTold, gToldMessage, 0, 1)));
        } else if (verb == "post" || verb == "flood") {
            int count = 1;
            if (verb == "flood") words >> count;
            std::string target;
            unsigned long long message = 0, wParam = 0;
            long long lParam = 0;
            words >> target >> message >> wParam >> lParam;
            int sent = 0;
            for (int i = 0; i < count; ++i)
                sent += PostMessageA(Handle(target), UINT(message), WPARAM(wParam), LPARAM(lParam)) ? 1 : 0;
            Report("posted " + std::to_string(sent));
        } else if (verb == "quit") {
            Report("done");
            return false;
        }
    }
    Report("done");
    return true;
}

int Terminal(int argc, char** argv) {
    // argv: --terminal <private folder> <report, without its ".report">
    if (argc < 4) return 1;
    gProgram = argv[3];
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    VxInitApplication(argc, argv);
    std::string error;
    if (!VxPeerListen(argv[2], &error)) {
        Report("listen failed " + error);
        return 4;
    }
    VxPeerSetObserver([](const VxPeerEvent& e) {
        Report(std::string(e.kind == VxPeerEventKind::Refused ? "refused " : "event ") + e.reason);
        if (e.kind == VxPeerEventKind::Refused || e.kind == VxPeerEventKind::Admitted) _exit(0);
    });
    const std::string block = VxPeerIssue(VxPeerRole::ColourTool);
    for (size_t at = 0; at < block.size();) {
        const size_t end = block.find('\0', at);
        const std::string entry = block.substr(at, end - at);
        if (entry.rfind("VX_PEER_", 0) == 0) Report(entry);
        at = end + 1;
    }
    Report("listening");
    sleep(60);
    _exit(5);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--terminal") == 0) return Terminal(argc, argv);
    gProgram = Self();
    const bool ticket = getenv("VX_PEER_TOKEN") != nullptr;
    VxInitApplication(argc, argv);
    std::string args;
    for (int i = 0; i < argc; ++i) {
        args += i ? "|" : "";
        args += argv[i];
        if (strncmp(argv[i], "HWND:", 5) == 0) gTold = Handle(argv[i] + 5);
        if (strncmp(argv[i], "MSG:", 4) == 0) gToldMessage = UINT(atoi(argv[i] + 4));
        if (strncmp(argv[i], "THEME:", 6) == 0) gTheme = atoi(argv[i] + 6);
    }
    // The messenger's whole command line is the handle.
    if (!gTold && argc == 1) gTold = Handle(argv[0]);
    char folder[4096] = {};
    if (!getcwd(folder, sizeof folder)) folder[0] = 0;
    Report(std::string("started ") + gProgram.substr(gProgram.rfind('/') + 1) + " args=" + args + " folder=" + folder +
           " ticket=" + (ticket ? "yes" : "no") + " inherited=" + (getenv("VX_PEER_TOKEN") ? "yes" : "no") +
           " connected=" + (VxPeerConnected() ? "yes" : "no"));
    WNDCLASSA wc{};
    wc.lpfnWndProc = StubProc;
    wc.lpszClassName = "PeerStub";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "PeerStub", "stub", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A stand-in never outlives its test by much.
    SetTimer(window, 1, 60000, nullptr);
    SetTimer(window, 2, 100, nullptr);
    // From here a post to this peer reaches a window; before it the terminal's post would find none.
    Report("ready");
    if (RunScript()) {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        Report("closing");
    }
    DestroyWindow(window);
    VxShutdownApplication();
    return 0;
}
