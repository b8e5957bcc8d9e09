// Time2: a signed count of microseconds, read from the performance counter (time since the computer started) or,
// at low resolution, from the wall clock to the millisecond; and its text form for the latency files.
#pragma once

#include <cstdint>
#include <string>

class Time2 {
  public:
    Time2() = default;
    explicit Time2(int64_t micros) : value_(micros) {}

    // Stores the counter frequency once; it stays -1 on a computer without a performance counter.
    static void InitFrequency();
    static double Frequency();

    // High resolution reads the performance counter when its frequency is known; otherwise the wall clock.
    static Time2 Now(bool highResolution);
    // "[<days>d ]hh:mm:ss[.mmm]": the milliseconds only when the sub-second microseconds are not zero.
    static std::string ToText(Time2 value);

    void Set(int64_t micros) { value_ = micros; }
    void Clear() { value_ = 0; }
    int64_t Get() const { return value_; }

  private:
    int64_t value_ = 0;
};
