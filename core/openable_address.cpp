// The addresses the terminal hands to the desktop to open.
#include "core/openable_address.h"

#include <cstring>

#include "core/text_case.h"
#include "win32/process.h"
#include "win32/winuser.h"

namespace {

// Lets only http, https and mailto addresses reach the shell, matching the scheme without regard
// to case. OpenAddress applies the test itself before starting anything.
bool HasScheme(const std::string& address, const char* scheme) {
    return StartsWithNoCase(address, scheme) && address.size() > strlen(scheme);
}

}  // namespace

bool WebAddress(const std::string& address) {
    return HasScheme(address, "http://") || HasScheme(address, "https://");
}

bool OpenableAddress(const std::string& address) {
    return WebAddress(address) || HasScheme(address, "mailto:");
}

bool OpenAddress(const std::string& address) {
    if (!OpenableAddress(address)) return false;
    // ShellExecuteA reports success by a value above 32; otherwise the address goes to its default
    // handler.
    if (reinterpret_cast<intptr_t>(
            ShellExecuteA(nullptr, "open", "IEXPLORE.EXE", address.c_str(), nullptr, SW_SHOWDEFAULT)) > 32)
        return true;
    return reinterpret_cast<intptr_t>(
               ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWDEFAULT)) > 32;
}
