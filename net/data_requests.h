// Data requests: the bar classes, the file market time of a data file, and the merge of a bar reply into its bar
// file. The request operations themselves are members of TNormalClnt (normal_clnt.h).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/date_time_parts.h"
#include "core/packed_date_time.h"
#include "marketdata/data_records.h"

// The bar file class (1 one-minute, 4 five-minute, 7 sixty-minute, 8 day) of a bar period and its minutes.
int BarClassOfPeriod(int period, int minutes);

// A bar reply of several packets merged into its bar file in memory and saved once, at its last packet.
class BarReplyMerge {
  public:
    // Reads the stored bars; false when the file is there but cannot be read (it is then left as it is).
    bool Begin(const char* path);
    // Merges one packet's 46-byte bars by time; false for a broken packet (a bar of year 0), which is left out.
    bool Add(const char* records, int count, int barKind);
    // Writes the merged bars whole and stamps the file with the market clock; false when nothing was merged or the
    // write failed. The merge is over either way.
    bool Save(int market);
    void Clear();
    bool Active() const { return active_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::vector<BarRecord> bars_;
    bool active_ = false;
    bool changed_ = false;
};

// What this run did with each bar file: the market clock it last wrote the file at, which the file's own time may
// not show (a coarse or skewed file system), and when it last asked for the file's newest bars, so that a file that
// still reads stale after its download is not asked for again at once.
class BarFileAsks {
  public:
    static constexpr uint32_t kFirstWaitMs = 1000;
    static constexpr uint32_t kLongestWaitMs = 60000;
    // A repeat that comes later than its wait by more than this is a new ask: the wait starts over.
    static constexpr uint32_t kCalmMs = 5000;

    void Written(const std::string& path, const DateTimeParts& marketClock);
    // The later of the time the file reads and the clock this run last wrote it at.
    DateTimeParts WrittenAt(const std::string& path, const DateTimeParts& fileTime) const;
    // Whether the newest bars of the file, whose last bar is lastBar, may be asked for at tick. Asking again while
    // the file still ends at the same bar is refused until the wait is over; each such repeat soon after it doubles
    // the wait, up to a minute.
    bool MayAsk(const std::string& path, uint32_t lastBar, uint32_t tick);

  private:
    struct File {
        DateTimeParts written;
        bool haveWritten = false;
        bool asked = false;
        uint32_t lastBar = 0;
        uint32_t askedTick = 0;
        uint32_t waitMs = 0;
    };
    std::unordered_map<std::string, File> files_;
};

// Writes the 46-byte reply bars into the bar file, merged by time with the bars it holds, and stamps the file with
// the market clock. False when the reply was discarded (a bar of year 0) or a write failed (the file is deleted).
bool MergeBarReply(const char* file, const char* records, int count, int barKind, int market);

// The last-write time of a data file read back as a time of the market (night hours counted on past 24); false
// when the file does not exist.
bool FileMarketTime(const char* path, int market, DateTimeParts& out);
// Sets a file's last-write time to a time of the base zone (seconds 0).
bool SetFileWriteTimeUtc(const char* path, PackedDateTime utc);
