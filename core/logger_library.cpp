// Binding of the logging library from the program folder.
#include "core/logger_library.h"

#include "win32/process.h"

LoggerGetDllVersionFn LoggerGetDllVersion = nullptr;
LoggerOpenFn LoggerOpen = nullptr;
LoggerCloseFn LoggerClose = nullptr;
LoggerGetErrorMsgFn LoggerGetErrorMsg = nullptr;
LoggerLogFn LoggerLog = nullptr;
LoggerLogsFn LoggerLogs = nullptr;

namespace {

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

}  // namespace

bool LoadLoggerLibrary() {
    // The name carries no folder, so the layer opens it from the program folder and nowhere else.
    HMODULE module = GetModuleHandleA("dizidere.dll");
    if (!module) module = LoadLibraryA("dizidere.dll");
    if (!module) return false;
    LoggerGetDllVersion = Bind<LoggerGetDllVersionFn>(module, "GetDllVersion");
    if (!LoggerGetDllVersion || LoggerGetDllVersion() != kLoggerInterfaceVersion) {
        LoggerGetDllVersion = nullptr;
        return false;
    }
    LoggerOpen = Bind<LoggerOpenFn>(module, "Open");
    LoggerClose = Bind<LoggerCloseFn>(module, "Close");
    LoggerGetErrorMsg = Bind<LoggerGetErrorMsgFn>(module, "GetErrorMsg");
    LoggerLog = Bind<LoggerLogFn>(module, "Log");
    LoggerLogs = Bind<LoggerLogsFn>(module, "Logs");
    // The trading core calls all five without checking, so a library lacking one counts as absent.
    if (!LoggerOpen || !LoggerClose || !LoggerGetErrorMsg || !LoggerLog || !LoggerLogs) {
        LoggerGetDllVersion = nullptr;
        return false;
    }
    return true;
}
