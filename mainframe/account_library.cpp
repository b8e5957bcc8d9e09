/*
 * Finds the account library and its two entry points by name at run time: a module from the load
 * functions is passed to a Bind function, which gives the entry or else null and a refusal text.
 */
#include "mainframe/account_library.h"

#include <cstdio>

#include "win32/process.h"

namespace {
constexpr const char* kLibraryName = ".\\acctbridge.dll";

void SetText(char* out, int size, const char* text) {
    if (out && size > 0) snprintf(out, static_cast<size_t>(size), "%s", text);
}
}  // namespace

HMODULE LoadAccountLibrary() {
    // A module already loaded is reused, so repeated calls add no reference to it.
    HMODULE library = GetModuleHandleA(kLibraryName);
    return library ? library : LoadLibraryA(kLibraryName);
}

HMODULE LoadedAccountLibrary() {
    return GetModuleHandleA(kLibraryName);
}

BIVerifyAccountFn BindVerifyAccount(HMODULE library, char* errorText, int size) {
    // A null library takes the same path as a missing entry; success empties errorText.
    auto entry = library ? reinterpret_cast<BIVerifyAccountFn>(GetProcAddress(library, "BIVerifyAccount")) : nullptr;
    SetText(errorText, size, entry ? "" : "文件 acctbridge.dll 不正确。  ");
    return entry;
}

BIModifyAccountPWFn BindModifyAccountPW(HMODULE library, char* errorText, int size) {
    auto entry =
        library ? reinterpret_cast<BIModifyAccountPWFn>(GetProcAddress(library, "BIModifyAccountPW")) : nullptr;
    SetText(errorText, size, entry ? "" : "acctbridge.dll 不正确，无法修改密码。  ");
    return entry;
}
