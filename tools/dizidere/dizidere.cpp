// The trade-log library: interface version 1; each open log is a text file that every record is appended to as
// one line "yyyy-mm-dd hh:mm:ss.mmm|code|text[|text…]".
#include <cstdio>
#include <mutex>

#include "win32/fileapi.h"
#include "win32/systime.h"

// Keeps append-only text logs behind opaque handles. Open creates a LogFile and hands it out as a
// void pointer, Log and Logs each write one complete line through it, and Close ends its life.
// Writers on the same handle take turns through its lock; separate handles share nothing here.
#define DIZIDERE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum ErrorCode { kOk = 0, kBadArgument = 1, kCannotOpen = 2, kBadMode = 3 };

// Mode 1 appends to the day's file, so a second login on one day goes on in the same log.
constexpr int kAppendMode = 1;

struct LogFile {
    FILE* file = nullptr;
    std::mutex lock;
};

// Writes only the start of a line, so the caller must hold the log's lock until it has added the
// rest.
void WriteStamp(FILE* f, int code) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    fprintf(f, "%04u-%02u-%02u %02u:%02u:%02u.%03u|%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
            t.wMilliseconds, code);
}

}  // namespace

DIZIDERE_EXPORT int GetDllVersion() {
    return 1;
}

DIZIDERE_EXPORT int Open(const char* path, int mode, void** handle) {
    // Once handle is known to be valid it is set to null, so every later failure leaves the caller
    // with a null handle.
    if (!handle) return kBadArgument;
    *handle = nullptr;
    if (!path || !*path) return kBadArgument;
    if (mode != kAppendMode) return kBadMode;
    FILE* f = VxFopen(path, "ab");
    if (!f) return kCannotOpen;
    auto* log = new LogFile;
    log->file = f;
    *handle = log;
    return kOk;
}

// Frees the lock along with the file, so no other call may be using the handle, or use it
// afterwards.
DIZIDERE_EXPORT void Close(void* handle) {
    auto* log = static_cast<LogFile*>(handle);
    if (!log) return;
    fclose(log->file);
    delete log;
}

DIZIDERE_EXPORT const char* GetErrorMsg(int code) {
    switch (code) {
        case kOk:
            return "成功";
        case kBadArgument:
            return "参数错误";
        case kCannotOpen:
            return "日志文件无法打开";
        case kBadMode:
            return "不支持的日志模式";
        default:
            return "未知错误";
    }
}

DIZIDERE_EXPORT int Log(void* handle, int code, const char* text, int, int) {
    auto* log = static_cast<LogFile*>(handle);
    if (!log) return kBadArgument;
    // Taken before the stamp, so lines stay whole and their stamps are read in writing order.
    std::lock_guard guard(log->lock);
    WriteStamp(log->file, code);
    fprintf(log->file, "|%s\r\n", text ? text : "");
    // Hands the line to the system now, so it is not lost in the stdio buffer if the process dies.
    fflush(log->file);
    return kOk;
}

DIZIDERE_EXPORT int Logs(void* handle, int code, const char** texts, int count, int, int) {
    auto* log = static_cast<LogFile*>(handle);
    if (!log || count < 0 || (count > 0 && !texts)) return kBadArgument;
    std::lock_guard guard(log->lock);
    WriteStamp(log->file, code);
    // A null entry keeps its place as an empty field: "a", null, "b" gives "|a||b".
    for (int i = 0; i < count; ++i) fprintf(log->file, "|%s", texts[i] ? texts[i] : "");
    fprintf(log->file, "\r\n");
    fflush(log->file);
    return kOk;
}
