// The web menus, the trading programs and the sibling tools of the main menu.
#include "commands/dynamic_menus.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "core/openable_address.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// Builds the web and trading menus from ini settings and starts what their items name. This code
// keeps no menu state: an item carries only its tag, and WebAddress or StartTradingProgram reads
// the setting again when it is chosen. Web tags count from 0, while trading tags are the program
// index plus 1 and StartTradingProgram takes the bare index. A launch that fails ends in a message
// box, and the caller learns of it only from OpenWebAddress.
constexpr const char* kTradingIni = "..\\cfg\\Trading.ini";

// The text cut to at most max bytes without splitting a GBK character.
std::string CutText(std::string text, size_t max) {
    if (text.size() <= max) return text;
    size_t end = 0;
    while (end < max) {
        // A byte from 0x81 up leads a two-byte character, unless it is the very last byte. With
        // max 3, two letters and one Chinese character stop at 2 bytes, because the next step
        // would reach 4.
        const size_t step = static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.size() ? 2 : 1;
        if (end + step > max) break;
        end += step;
    }
    text.resize(end);
    return text;
}

// The numbers run together, so menu 2, entry 11 is Web211. That stays unambiguous only while menu
// is one digit, which both callers ensure by their check against kWebMenus.
std::string WebValue(int menu, int entry, size_t max) {
    char key[32];
    snprintf(key, sizeof key, "Web%d%d", menu, entry);
    return CutText(ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "WEB", key, ""), max);
}

std::string TradingValue(const char* key, int index, DWORD size) {
    char name[16];
    snprintf(name, sizeof name, "%s%d", key, index);
    // The size includes the terminating null. The zero-filled buffer is trimmed to its text
    // afterwards, or the padding would keep empty() from ever being true.
    std::string value(size, '\0');
    GetPrivateProfileStringA("CONSIGN", name, "", value.data(), size, kTradingIni);
    value.resize(strlen(value.c_str()));
    return CutText(value, size - 1);
}

// ShellExecute returns no real handle: a value above 32 means success, anything lower is an error
// code.
bool Started(HINSTANCE result) {
    return reinterpret_cast<intptr_t>(result) > 32;
}

void ReportError(HWND owner, const char* text) {
    MessageBoxA(owner, text, "错误", MB_OK | MB_ICONSTOP | MB_TOPMOST);
}

}  // namespace

std::vector<WebEntry> ReadWebMenu(int menu) {
    std::vector<WebEntry> entries;
    if (menu < 1 || menu > kWebMenus) return entries;
    // The first gap ends the menu, so an entry's place in the vector is always its number minus 1,
    // the tag WebAddress expects.
    for (int n = 1;; ++n) {
        const std::string value = WebValue(menu, n, 255);
        if (value.empty()) break;
        const size_t colon = value.find(':');
        if (colon == std::string::npos)
            entries.push_back({value, ""});
        else
            entries.push_back({value.substr(0, colon), value.substr(colon + 1)});
    }
    return entries;
}

std::string WebAddress(int menu, int tag) {
    if (menu < 1 || menu > kWebMenus || tag < 0) return "";
    const std::string value = WebValue(menu, tag + 1, 511);
    const size_t colon = value.find(':');
    return colon == std::string::npos ? "" : value.substr(colon + 1);
}

bool OpenWebAddress(HWND owner, const std::string& address) {
    bool opened = false;
    if (OpenableAddress(address)) {
        // The second call runs only when the first did not start. A refused address reaches
        // neither and goes straight to the message.
        opened = Started(ShellExecuteA(owner, "open", "IEXPLORE.EXE", address.c_str(), nullptr, SW_SHOWDEFAULT)) ||
                 Started(ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
    }
    if (!opened) ReportError(owner, "无法启动浏览器。  ");
    return opened;
}

std::string TradingProgramCaption(const std::string& name, const char* keyText) {
    if (!keyText) return name;
    const std::string tail = std::string(12, ' ') + keyText;
    // Dropping as many blanks as the name has bytes lines the keys up: a 4-byte name keeps 8
    // blanks, so the key starts at byte 12. The limit of 11 leaves one blank after longer names.
    const size_t len = name.size() < 11 ? name.size() : 11;
    return name + tail.substr(len);
}

std::vector<TradingProgramItem> ReadTradingPrograms(bool brokerBound) {
    std::vector<TradingProgramItem> items;
    for (int i = 0; i < 4; ++i) {
        const std::string name = TradingValue("Name", i, 260);
        if (name.empty()) continue;
        // 0 means no hot key. Such a program shows its bare name, and the lookup below must be
        // skipped, as it would index the table at -1.
        int command = 0;
        if (i == 0) command = brokerBound ? kCmdTradingProgram : kCmdTradeArea;
        if (i == 1 && !brokerBound) command = kCmdTradingProgram;
        std::string caption = name;
        if (command) {
            char keys[64] = {};
            HotKeyToText(HotKeyTable[command - 1], keys);
            caption = TradingProgramCaption(name, keys);
        }
        // The tag follows the ini index, not the place in the list: if Name0 is empty, the program
        // of Name1 comes first but still has tag 2.
        items.push_back({caption, i + 1});
    }
    return items;
}

void StartTradingProgram(HWND owner, int index) {
    if (index < 0) return;
    const std::string exe = TradingValue("Exe", index, 260);
    const std::string name = TradingValue("Name", index, 64);
    if (exe.empty()) return;
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(exe.c_str(), sizeof full, full, nullptr);
    char text[160];
    // GetFullPathName returns 0 on failure and, when the buffer is too small, the size it needs,
    // so MAX_PATH or more means that full holds no usable path.
    if (length == 0 || length >= MAX_PATH) {
        snprintf(text, sizeof text, "无法运行下单程序 %s ，安装路径太深。  ", name.c_str());
        ReportError(owner, text);
        return;
    }
    std::string folder(full);
    const size_t slash = folder.find_last_of("\\/");
    // The slash is kept, so a program in a drive's root gets "C:\" and not "C:", which would mean
    // the current directory of that drive.
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    // A folder would be opened in the file manager, which is not the program starting.
    const DWORD attributes = GetFileAttributesA(full);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would
    // pass for a folder.
    const bool folderNamed = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (folderNamed || !Started(ShellExecuteA(owner, "open", full, nullptr, folder.empty() ? nullptr : folder.c_str(),
                                              SW_SHOWDEFAULT))) {
        snprintf(text, sizeof text, "无法运行下单程序 %s 。  ", name.c_str());
        ReportError(owner, text);
    }
}

void StartCalculator(HWND owner) {
    if (!Started(ShellExecuteA(owner, "open", "pnlcalc.exe", nullptr, nullptr, SW_SHOWDEFAULT)))
        ReportError(owner, "无法启动计算器。   ");
}

void StartNetworkProbe(HWND owner) {
    if (!Started(ShellExecuteA(owner, "open", ".\\netprobe.exe", nullptr, nullptr, SW_SHOWDEFAULT)))
        ReportError(owner, "无法启动网络诊断工具。   ");
}

void StartUpdater(HWND owner) {
    // CreateProcessA takes a non-const command line, hence a local array instead of a literal.
    char commandLine[] = ".\\DAVor.exe -runbyvexa";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        MessageBoxA(owner, "无法启动更新程序，升级失败。  ", "提示", MB_OK | MB_ICONSTOP | MB_TOPMOST);
        return;
    }
    // Closing the handles does not end the updater; it only gives up this process's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
