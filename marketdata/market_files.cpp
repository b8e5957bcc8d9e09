// The tick and trend files of a market's instruments: the stale test against the market clock, counts and reads.
#include <cstring>

#include "core/efile.h"
#include "marketdata/market_data.h"
#include "marketdata/safe_name.h"
#include "win32/fileapi.h"

namespace {

// Reads the tick and trend files of a market's instruments and clears out those left from a
// finished session. The counting and reading methods build the path, let IsStale compare the time
// at the head of the file with marketClock, delete a stale file, and only then open it, so
// yesterday's records are not taken for today's. OpenFile closes its handle on leaving scope,
// which means the handle IsStale used is closed before DeleteFileA runs. The results depend on
// marketClock, marketState and info.openMinute being current.
class OpenFile {
  public:
    explicit OpenFile(const std::string& path) : h_(path.empty() ? -1 : EFileOpen(path.c_str(), "rb", 0)) {}
    ~OpenFile() {
        if (h_ > 0) EFileClose(h_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool IsOpen() const { return h_ > 0; }
    int32_t Handle() const { return h_; }
    int64_t Size() const { return IsOpen() ? EFileSize(h_) : 0; }

  private:
    int32_t h_;
};

}  // namespace

// A file of another day, or one begun before the market opened while the market is dormant or running, holds
// data of a session that is over.
bool TMarketData::IsStale(const std::string& path) const {
    OpenFile file(path);
    DateTimeParts created;
    // A file too short to say when it was made is left to its writer.
    if (!file.IsOpen() || EFileRead(file.Handle(), &created, sizeof created, 1) != sizeof created) return false;
    if (!created.IsSameDate(marketClock)) return true;
    // With an opening at 09:00 (minute 540), a file begun at 08:50 (530) is stale and one begun at
    // 09:00 is kept. In the initialising state only the date decides.
    return IsDormantOrRunning() && created.hour * 60 + created.minute < info.openMinute;
}

void TMarketData::DeleteStaleFile(int instrument, const char* subFolder, const char* extension) {
    std::string path = InstrumentFile(subFolder, instrument, extension);
    if (!path.empty() && IsStale(path)) DeleteFileA(path.c_str());
}

int TMarketData::CountRecords(int instrument, const char* subFolder, const char* extension, int headerSize,
                              int recordSize) {
    std::string path = InstrumentFile(subFolder, instrument, extension);
    if (path.empty()) return 0;
    if (IsStale(path)) DeleteFileA(path.c_str());
    OpenFile file(path);
    // A partial record at the end is dropped by the division: with a 100-byte header and 20-byte
    // records, 165 bytes give 3. A missing or too short file gives a negative or zero result,
    // returned as 0.
    int64_t records = (file.Size() - headerSize) / recordSize;
    return file.IsOpen() && records > 0 ? static_cast<int>(records) : 0;
}

// On entry count is the room in buffer, in records; on success it is the number read, taken from
// the start of the file. A stale file is deleted first, so the open fails and the result is false
// with count unchanged.
bool TMarketData::ReadTickFile(TickRecord* buffer, int instrument, int& count, const char* extension) {
    std::string path = InstrumentFile("tick", instrument, extension);
    if (!buffer || path.empty()) return false;
    if (IsStale(path)) DeleteFileA(path.c_str());
    OpenFile file(path);
    if (!file.IsOpen()) return false;
    int64_t inFile =
        (file.Size() - static_cast<int64_t>(sizeof(TickFileHeader))) / static_cast<int64_t>(sizeof(TickRecord));
    if (inFile < 0) inFile = 0;
    if (count > inFile) count = static_cast<int>(inFile);
    if (count <= 0) {
        count = 0;
        return true;
    }
    EFileSeek(file.Handle(), sizeof(TickFileHeader), kEFileBegin);
    // EFileRead returns bytes, hence the division back to records.
    count = static_cast<int>(EFileRead(file.Handle(), buffer, sizeof(TickRecord), static_cast<uint32_t>(count)) /
                             sizeof(TickRecord));
    return true;
}

bool TMarketData::ReadTrend(TrendPoint* points, int instrument, int& count, TrendFileHeader* header) {
    std::string path = InstrumentFile("trend", instrument, "tr4");
    if (path.empty()) return false;
    if (IsStale(path)) DeleteFileA(path.c_str());
    OpenFile file(path);
    if (!file.IsOpen()) return false;
    int64_t size = file.Size();
    // A file without a whole header holds nothing the caller may count on.
    if (size < static_cast<int64_t>(sizeof(TrendFileHeader))) {
        count = 0;
        return true;
    }
    int64_t inFile = (size - static_cast<int64_t>(sizeof(TrendFileHeader))) / static_cast<int64_t>(sizeof(TrendPoint));
    if (count > inFile) count = static_cast<int>(inFile);
    if (count < 0) count = 0;
    TrendFileHeader read;
    // This read also moves the file position to the first point, so it is needed even when the
    // caller passes no header.
    EFileRead(file.Handle(), &read, sizeof read, 1);
    if (header) memcpy(header, &read, sizeof read);
    // Without a points buffer, count stays the number of points available, limited by what the
    // caller asked for.
    if (points && count > 0)
        count = static_cast<int>(EFileRead(file.Handle(), points, sizeof(TrendPoint), static_cast<uint32_t>(count)) /
                                 sizeof(TrendPoint));
    return true;
}

bool TMarketData::ReadTrendHeader(const char* code, const DateTimeParts& date, TrendFileHeader* header) {
    if (!header || !code || !*code) return false;
    // Past days' headers live in the history-trend files.
    if (!date.IsSameDate(marketClock)) {
        int instrument = FindCodeIndex(code), count = 0;
        int32_t basePrice = 0;
        return instrument >= 0 && ReadHistTrendDay(instrument, date, nullptr, count, basePrice, header);
    }
    std::string folder = MarketFolder();
    // The code becomes part of a path here, so one that is not a plain file name is refused.
    if (folder.empty() || !IsPlainFileName(code)) return false;
    OpenFile file(folder + "trend\\" + code + ".tr4");
    if (!file.IsOpen()) return false;
    EFileRead(file.Handle(), header, sizeof *header, 1);
    return true;
}
