// Time2 over the layer's performance counter and wall clock.
#include "core/time2.h"

#include <cstdio>

#include "win32/systime.h"
#include "win32/layer.h"

namespace {

double& CounterFrequency() {
    static double frequency = -1;
    return frequency;
}

// The frequency is taken before anything stamps, as a static initialiser of this unit would.
const bool kFrequencyReady = (Time2::InitFrequency(), true);

int64_t WallClockMicros() {
    int64_t ms = VxNowUtcMillis();
    int64_t seconds = ms / 1000;
    return seconds * 1000000 + (ms - seconds * 1000) * 1000;
}

}  // namespace

void Time2::InitFrequency() {
    LARGE_INTEGER f;
    if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) CounterFrequency() = static_cast<double>(f.QuadPart);
}

double Time2::Frequency() {
    (void)kFrequencyReady;
    return CounterFrequency();
}

Time2 Time2::Now(bool highResolution) {
    double frequency = Frequency();
    if (highResolution && frequency > 0) {
        LARGE_INTEGER count;
        // A counter that cannot be read falls back to the wall clock rather than ending the stamping caller.
        if (QueryPerformanceCounter(&count))
            return Time2(static_cast<int64_t>(static_cast<double>(count.QuadPart) / frequency * 1000000.0));
    }
    return Time2(WallClockMicros());
}

std::string Time2::ToText(Time2 value) {
    int64_t v = value.Get();
    int64_t micros = v % 1000000;
    int64_t total = v / 1000000;
    int64_t seconds = total % 60, minutes = total / 60 % 60, hours = total / 3600 % 24, days = total / 86400;
    char text[80];
    int n = 0;
    if (days != 0) n = snprintf(text, sizeof text, "%lldd ", static_cast<long long>(days));
    n += snprintf(text + n, sizeof text - n, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
    if (micros != 0) snprintf(text + n, sizeof text - n, ".%03lld", static_cast<long long>(micros / 1000));
    return text;
}
