// The info client's speed measurement: timed echo requests over the configured path, on a speed-test thread.
#include <cstring>

#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/systime.h"

namespace {

constexpr char kSpeedIni[] = ".\\Server.ini";
constexpr int kEchoReplyMinimum = 32;
constexpr DWORD kPauseStepMs = 50;

// The low 32 bits of a time as a file time, in 100-nanosecond units.
uint32_t LowFileTime(const SYSTEMTIME& t) {
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return f.dwLowDateTime;
}

}  // namespace

int TNormalClnt::MeasureSpeed(const char* host, UINT port) {
    if (!Create(SOCK_STREAM, 0, AF_INET)) {
        strcpy(errorText_, "网络初始化失败。");
        ESock::Close();
        return -1;
    }
    const int interval = static_cast<int>(GetPrivateProfileIntA("SpeedTest", "TestInterval", 1000, kSpeedIni));
    if (ConnectVia(host, port) != kPathOpen) {
        strcpy(errorText_, "服务器连接失败。");
        ESock::Close();
        return -1;
    }
    const int count = static_cast<int>(GetPrivateProfileIntA("SpeedTest", "SpeedTestCount", 5, kSpeedIni));
    // No echo means no measurement, never an average formed by dividing by nothing.
    if (count <= 0) return -1;

    uint64_t sum = 0;
    int done = 0;
    for (; done < count; ++done) {
        RequestRecord r{};
        r.Kind = kRequestClock;
        if (SendRequest(r) <= 0) break;
        if (!ReadReplyHeader() || ReadReplyBody() < 0) break;
        if (header_.type != kFrameClock || currentBodyLength_ < kEchoReplyMinimum) break;
        SYSTEMTIME sent{};
        memcpy(&sent, currentBody_, sizeof sent);
        SYSTEMTIME now{};
        GetSystemTime(&now);
        // Only the low halves are compared: an echo slower than about 429 seconds wraps.
        sum += static_cast<uint32_t>(LowFileTime(now) - LowFileTime(sent));
        for (int step = 0; step < interval / static_cast<int>(kPauseStepMs); ++step) {
            if (GetSocket() == INVALID_SOCKET) break;
            Sleep(kPauseStepMs);
        }
    }
    if (done < count) return -1;
    const int average = static_cast<int>(sum / static_cast<uint64_t>(count) / 10000u);
    // 0 stands for "untested" in the server list and would win as the fastest; a loopback echo is that fast.
    return average > 0 ? average : 1;
}
