// The clock-check thread and the two system changes it may make.
#include "startup/clock_check.h"

#include <cmath>
#include <cstring>

#include "startup/sntp_client.h"
#include "win32/win32.h"

// Compares the computer's zone and clock with China time and a time server, and changes either one
// only after the user agrees to a question. The thread routine looks up the host and runs a single
// check. With the right zone, the SNTP offset decides whether to ask about the clock. With another
// zone, that question comes first, and a successful change is followed by a clock correction
// without further asking. Both paths add the measured offset to a fresh reading of the clock.
const char* const kDefaultTimeServer = "cn.pool.ntp.org";

namespace {

// Eight hours ahead of UTC is 8 × 60 = 480 minutes, negative because the bias is added to local
// time: 08:00 local − 480 minutes = 00:00 UTC.
constexpr LONG kChinaBias = -480;  // minutes: UTC = local + bias
constexpr double kAcceptedError = 300;
constexpr double kLeftAloneError = 3600;
constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_TOPMOST;
constexpr UINT kWarning = MB_OK | MB_ICONWARNING | MB_TOPMOST;
constexpr UINT kInformation = MB_OK | MB_ICONINFORMATION | MB_TOPMOST;

const char* const kZoneQuestion = "时区设置为东8区（北京）时，衡舟才能正常运行。是否调整时区？  ";
const char* const kZoneFailed = "调整时区失败，衡舟可能无法正常运行。  ";
const char* const kZoneChanged = "调整时区成功，请退出并重新运行衡舟。  ";
const char* const kClockQuestion = "系统时间误差大于5分钟，衡舟可能无法正常运行。是否自动调整？  ";
const char* const kClockChanged = "调整系统时间成功，请退出并重新运行衡舟。  ";
const char* const kClockFailed = "调整系统时间失败，衡舟可能无法正常运行。  ";

bool Query(const ClockCheckTarget& target, SntpResult& result) {
    SntpSettings settings;
    settings.timeoutMs = target.timeoutMs;
    return SntpQuery(settings, target.host.c_str(), result, target.port);
}

// Widens byte by byte, which is right for ASCII text only. Stops at slots − 1 characters so the
// terminator fits; slots must be at least 1.
void CopyWide(WCHAR* destination, size_t slots, const char* text) {
    size_t i = 0;
    for (; text[i] && i + 1 < slots; ++i) destination[i] = static_cast<WCHAR>(text[i]);
    destination[i] = 0;
}

}  // namespace

std::string ClockServerHost() {
    char host[256] = {};
    GetPrivateProfileStringA("Parameter", "TimeServer", kDefaultTimeServer, host, sizeof host, "..\\cfg\\Setting.ini");
    // An entry that is present but blank comes back as an empty string, not as the default passed
    // above, so the fallback is repeated here.
    return host[0] ? host : kDefaultTimeServer;
}

DWORD ClockCheckThread(LPVOID) {
    ClockCheckTarget target;
    target.host = ClockServerHost();
    RunClockCheck(target);
    return 0;
}

void RunClockCheck(const ClockCheckTarget& target) {
    TIME_ZONE_INFORMATION zone;
    // If the call below fails without filling the structure, Bias stays 0 and the zone question is
    // asked.
    memset(&zone, 0, sizeof zone);
    GetTimeZoneInformation(&zone);
    SntpResult result;
    if (zone.Bias == kChinaBias) {
        if (!Query(target, result)) return;
        double error = std::fabs(result.offset);
        // Errors are in seconds, in either direction: 299 and 3600 both end silently, while 420
        // leads to the question.
        if (error < kAcceptedError || error >= kLeftAloneError) return;
        if (MessageBoxA(nullptr, kClockQuestion, "提示", kQuestion) != IDYES) return;
        // The user must not be told the clock was set when the system refused it.
        if (SetSystemClock(NtpTimestamp::AddSeconds(NtpTimestamp::Now(), result.offset)))
            MessageBoxA(nullptr, kClockChanged, "提示", kInformation);
        else
            MessageBoxA(nullptr, kClockFailed, "警告", kWarning);
        return;
    }
    if (MessageBoxA(nullptr, kZoneQuestion, "提示", kQuestion) != IDYES) return;
    if (!SetChinaTimeZone()) {
        MessageBoxA(nullptr, kZoneFailed, "警告", kWarning);
        return;
    }
    // A failed query skips the correction but not the message, which reports the zone alone.
    if (Query(target, result)) SetSystemClock(NtpTimestamp::AddSeconds(NtpTimestamp::Now(), result.offset));
    MessageBoxA(nullptr, kZoneChanged, "提示", kInformation);
}

bool SetSystemClock(const NtpTimestamp& time) {
    SYSTEMTIME utc = time.ToSystemTime();
    return SetSystemTime(&utc) != FALSE;
}

bool SetChinaTimeZone() {
    // The privilege a Windows desktop needs for this has no counterpart here; the system's own refusal decides.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\China Standard Time", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return false;
    uint8_t tzi[44] = {};
    DWORD size = sizeof tzi;
    DWORD type = 0;
    LONG status = RegQueryValueExA(key, "TZI", nullptr, &type, tzi, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size > sizeof tzi) return false;
    TIME_ZONE_INFORMATION zone;
    memset(&zone, 0, sizeof zone);
    // Offsets follow the registry's TZI layout: bias at 0, daylight bias at 8, then two 16-byte
    // dates at 12 and 28, ending at 44.
    memcpy(&zone.Bias, tzi, 4);
    memcpy(&zone.DaylightBias, tzi + 8, 4);
    memcpy(&zone.StandardDate, tzi + 12, sizeof(SYSTEMTIME));
    memcpy(&zone.DaylightDate, tzi + 28, sizeof(SYSTEMTIME));
    CopyWide(zone.StandardName, 32, "China Standard Time");
    CopyWide(zone.DaylightName, 32, "China Standard Time");
    return SetTimeZoneInformation(&zone) != FALSE;
}
