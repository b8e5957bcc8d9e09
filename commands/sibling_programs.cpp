// The sibling programs the main window starts: the colour tool, the online-support programs and the messenger.
// Each gets a one-time ticket of its role on the peer channel in its environment, and the main window's alias in
// place of its handle, which means nothing outside this process.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/config_manager.h"
#include "core/window_messages.h"
#include "win32/peer_channel.h"
#include "win32/process.h"
#include "win32/winuser.h"

namespace {

// One argument of a command line as the C runtime splits it back: a login name with blanks or quotes stays one
// argument and can add none.
std::string QuoteArgument(const std::string& text) {
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) return text;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

void ShowError(HWND owner, const char* text) {
    MessageBoxA(owner, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

}  // namespace

void Commands::OpenSiblingChannel() {
    if (!VxPeerListening()) {
        std::string error;
        // Without the channel the siblings still start; they only cannot reach the terminal.
        if (!VxPeerListen(std::string(), &error)) {
            fprintf(stderr, "sibling programs cannot reach the terminal: %s\n", error.c_str());
            return;
        }
        siblingChannel_ = true;
    }
    HWND frame = frame_.Handle();
    VxPeerAlias(frame);
    VxPeerAllow(VxPeerRole::ColourTool, {{frame, WM_THEME_CHANGED, 0, 0, 5}}, {});
    VxPeerAllow(VxPeerRole::SupportClient, {}, {{nullptr, WM_PEER_CLOSE, 0, 0, 0}});
    VxPeerAllow(VxPeerRole::Messenger, {}, {});
    VxPeerAllow(VxPeerRole::OnlineSupport, {}, {});
    VxPeerAllow(VxPeerRole::Forum, {}, {});
}

bool Commands::StartSibling(int role, const char* application, const std::string& commandLine, const char* folder) {
    if (!VxPeerListening()) OpenSiblingChannel();
    std::string environment = VxPeerIssue(static_cast<VxPeerRole>(role));
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0,
                        environment.empty() ? nullptr : environment.data(), folder, &startup, &process)) {
        VxPeerWithdraw(environment);
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool Commands::StartColourTool(int scheme) {
    if (!VxPeerListening()) OpenSiblingChannel();
    const HWND alias = VxPeerAlias(frame_.Handle());
    char line[96];
    snprintf(line, sizeof line, ".\\acctool.exe HWND:%d MSG:%d THEME:%d",
             static_cast<int>(reinterpret_cast<uintptr_t>(alias)), static_cast<int>(WM_THEME_CHANGED), scheme);
    return StartSibling(static_cast<int>(VxPeerRole::ColourTool), nullptr, line, nullptr);
}

void Commands::RunColourTool(int scheme) {
    if (!StartColourTool(scheme)) ShowError(frame_.Handle(), "启动配置程序失败。  ");
}

void Commands::StartOnlineSupport(int mode, bool connected, const char* loginName) {
    if (mode == 0) {
        if (!connected) return;
        const std::string name(loginName ? loginName : "", loginName ? strnlen(loginName, 16) : 0);
        // Its failure is not reported.
        StartSibling(static_cast<int>(VxPeerRole::SupportClient), nullptr,
                     "..\\aidclient\\aidclient.exe " + QuoteArgument("-HIDE-" + name) + " 1", "..\\aidclient\\");
    } else if (mode == 1) {
        char program[260];
        ConfigureMgr* config = ConfigureMgr::Instance();
        config->CopyToBuffer(program, sizeof program,
                             config->GetString(CFG_USERSETTING, "Parameter", "OnlineSrvApp", "..\\helpdesksrv.exe"));
        if (!*program) {
            ShowError(frame_.Handle(), "未提供在线支持程序。  ");
            return;
        }
        if (!StartSibling(static_cast<int>(VxPeerRole::OnlineSupport), nullptr, program, nullptr))
            ShowError(frame_.Handle(), "启动在线支持程序失败。  ");
    } else if (mode == 2) {
        if (!StartSibling(static_cast<int>(VxPeerRole::Forum), nullptr, ".\\forumview.exe", nullptr))
            ShowError(frame_.Handle(), "forumview.exe文件未找到或损坏  ");
    }
}

void Commands::StartMessenger() {
    if (!VxPeerListening()) OpenSiblingChannel();
    char line[24];
    snprintf(line, sizeof line, "%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(VxPeerAlias(frame_.Handle()))));
    StartSibling(static_cast<int>(VxPeerRole::Messenger), ".\\VexaMsgr.dll", line, nullptr);
}
