// The trade log over the logging library's Open, Log, Logs and Close.
#include "trading/trade_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "marketdata/safe_name.h"
#include "trading/trader_api.h"
#include "win32/fileapi.h"
#include "win32/process.h"
#include "win32/winuser.h"

namespace {

// Counts days from 1970-01-01, with years starting in March so that the leap day falls at a year's
// end and month lengths follow one formula. 1970-01-01 becomes year 1969, era 4, day 135080 of the
// era, and 4 * 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

// Inverse of DaysFromCivil, giving the date packed as yyyymmdd: 0 gives 19700101. January and
// February are counted in the previous March-based year, hence the 1 added to the year when m <=
// 2.
int CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = int64_t(yoe) + era * 400 + (m <= 2);
    return int(y * 10000 + m * 100 + d);
}

bool IsDate(int yyyymmdd) {
    const int y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    // A day the month lacks rolls over in the round trip and no longer matches: 20230229 comes
    // back as 20230301.
    return CivilFromDays(DaysFromCivil(y, unsigned(m), unsigned(d))) == yyyymmdd;
}

// The decimal number a log's name starts with, when it is a date.
int DateOfName(const char* name) {
    int value = 0, digits = 0;
    // Up to nine digits are read, so a longer number fails the test for exactly eight instead of
    // passing by its first eight; nine digits still fit an int.
    for (; name[digits] >= '0' && name[digits] <= '9' && digits < 9; ++digits)
        value = value * 10 + (name[digits] - '0');
    return digits == 8 && IsDate(value) ? value : 0;
}

typedef BOOL (*DiskFreeExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

}  // namespace

// Steps over month and year ends through the day count: 20240131 plus 30 gives 20240301. An
// invalid date gives 0.
int AddDaysToDate(int yyyymmdd, int days) {
    if (!IsDate(yyyymmdd)) return 0;
    return CivilFromDays(DaysFromCivil(yyyymmdd / 10000, unsigned(yyyymmdd / 100 % 100), unsigned(yyyymmdd % 100)) +
                         days);
}

// Returns 1 with the handle kept for Write and WriteArgs, else 0. Any log already open is closed
// first, even when the new one then fails.
int TradeLog::Open(const char* account, int day) {
    Close();
    char path[MAX_PATH + 64];
    snprintf(path, sizeof path, "%s%s\\tradelog\\%i.phl", UserPath, account ? account : "", day);
    if (!LoggerOpen) return 0;  // no logging library: trading is not bound either
    const char* error = nullptr;
    if (!account || !IsPlainFileName(account)) {
        // An account id with a separator or ".." would put the log outside the user folder.
        error = LoggerGetErrorMsg(1);
    } else {
        char folder[MAX_PATH + 64];
        snprintf(folder, sizeof folder, "%s%s\\", UserPath, account);
        // CreateDirectoryA makes one level at a time, so the account folder comes before tradelog.
        // The results go unchecked because an existing folder also reports failure.
        CreateDirectoryA(folder, nullptr);
        snprintf(folder, sizeof folder, "%s%s\\tradelog\\", UserPath, account);
        CreateDirectoryA(folder, nullptr);
        void* handle = nullptr;
        const int result = LoggerOpen(path, 1, &handle);
        if (result == 0 && handle) {
            handle_ = handle;
            return 1;
        }
        error = LoggerGetErrorMsg(result);
    }
    char text[MAX_PATH + 400];
    snprintf(text, sizeof text, "无法创建日志，%s。\n\n%s", error ? error : "", path);
    MessageBoxA(static_cast<HWND>(owner_), text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    return 0;
}

void TradeLog::Close() {
    if (handle_ && LoggerClose) LoggerClose(handle_);
    handle_ = nullptr;
}

// The account comes from the trading library, so nothing is purged until GetInvestor is bound and
// yields a plain file name.
void TradeLog::PurgeOld(int today) {
    if (!TraderApi.GetInvestor) return;
    char investor[16] = {};
    TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    if (!IsPlainFileName(investor)) return;
    const std::string folder = std::string(UserPath) + investor + "\\tradelog\\";
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*.phl").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const int date = DateOfName(found.cFileName);
        // A log is kept through its 30th day: 20240115 has the limit 20240214 and goes from
        // 20240215 on. A name without a valid date gets limit 0, so it is deleted for any positive
        // today.
        const int limit = date ? AddDaysToDate(date, 30) : 0;
        if (limit < today) DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

void TradeLog::CheckDiskSpace() {
    uint64_t free = 0;
    // Looked up at run time, with the cluster-based GetDiskFreeSpaceA as the fallback where
    // kernel32 doesn't export it.
    auto ex = reinterpret_cast<DiskFreeExFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA"));
    if (ex) {
        ULARGE_INTEGER available, total, totalFree;
        if (!ex(UserPath, &available, &total, &totalFree)) return;
        free = available.QuadPart;
    } else {
        DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
        if (!GetDiskFreeSpaceA(UserPath, &sectors, &bytes, &freeClusters, &clusters)) return;
        // Widened before multiplying, since the product can exceed 32 bits.
        free = uint64_t(freeClusters) * sectors * bytes;
    }
    char text[64];
    // Whole mebibytes after the drive letter: 5368709120 bytes free on C gives "1|C:|5120M".
    snprintf(text, sizeof text, "1|%c:|%iM", UserPath[0], int(free / 1048576));
    Write(3001, text);
}

// Without an open log the entry is dropped and 0 returned, so callers needn't check whether Open
// succeeded.
int TradeLog::Write(int code, const char* text) {
    if (!handle_ || !LoggerLog) return 0;
    return LoggerLog(handle_, code, text, 0, 0);
}

int TradeLog::WriteArgs(int code, const char* text1, const char* text2) {
    if (!handle_ || !LoggerLogs) return 0;
    const char* texts[2] = {text1, text2};
    return LoggerLogs(handle_, code, texts, 2, 0, 0);
}
