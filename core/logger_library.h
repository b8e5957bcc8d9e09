// The binding of the logging library dizidere.dll, which writes the trade logs: its interface version must be 1,
// then its five log functions are taken by name into process-wide pointers the trading core calls.
#pragma once

constexpr int kLoggerInterfaceVersion = 1;

typedef int (*LoggerGetDllVersionFn)();
// 0 on success with *handle set; otherwise an error code for GetErrorMsg.
typedef int (*LoggerOpenFn)(const char* path, int mode, void** handle);
typedef void (*LoggerCloseFn)(void* handle);
typedef const char* (*LoggerGetErrorMsgFn)(int code);
typedef int (*LoggerLogFn)(void* handle, int code, const char* text, int reserved1, int reserved2);
typedef int (*LoggerLogsFn)(void* handle, int code, const char** texts, int count, int reserved1, int reserved2);

// Bound once at start-up on the GUI thread before any worker starts; the library itself may be called from any
// thread.
extern LoggerGetDllVersionFn LoggerGetDllVersion;
extern LoggerOpenFn LoggerOpen;
extern LoggerCloseFn LoggerClose;
extern LoggerGetErrorMsgFn LoggerGetErrorMsg;
extern LoggerLogFn LoggerLog;
extern LoggerLogsFn LoggerLogs;

// True when the library is loaded (or was already) and reports version 1. Another version or a missing version
// export gives false and leaves the library loaded; the next call asks again. A library without one of the five
// log functions counts as absent.
bool LoadLoggerLibrary();
