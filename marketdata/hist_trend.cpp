// Reading a past day from the history-trend file by binary search over its day blocks, and merging a downloaded day
// into it, the file replaced whole.
#include "marketdata/hist_trend.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/efile.h"
#include "core/whole_file.h"
#include "marketdata/base_price.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

constexpr uint32_t kPointSize = sizeof(HistTrendPoint);
constexpr uint32_t kHeaderSize = sizeof(TrendFileHeader);
constexpr uint32_t kCopyChunk = 13312;

int CompareDates(const DateTimeParts& a, const DateTimeParts& b) {
    if (a.year != b.year) return a.year < b.year ? -1 : 1;
    if (a.month != b.month) return a.month < b.month ? -1 : 1;
    if (a.day != b.day) return a.day < b.day ? -1 : 1;
    return 0;
}

// Points per day of the instrument's variety: its minutes and the point before the first; 0 when the variety
// does not fit a day.
uint32_t PointsPerDay(const TMarketData& m, int instrument) {
    int v = m.GetVarietyOfInstrument(instrument);
    if (v < 0 || v >= m.info.varietyCount) return 0;
    uint32_t n = m.info.varieties[v].totalMinutes + 1u;
    return n <= kMaxHistTrendPoints ? n : 0;
}

class HistFile {
  public:
    explicit HistFile(const std::string& path) : h_(path.empty() ? -1 : EFileOpen(path.c_str(), "rb", 0)) {}
    ~HistFile() {
        if (h_ > 0) EFileClose(h_);
    }
    HistFile(const HistFile&) = delete;
    HistFile& operator=(const HistFile&) = delete;
    bool IsOpen() const { return h_ > 0; }
    int32_t Handle() const { return h_; }
    // A failed read only fails: the file is never shortened by a reader, so one bad read loses no stored day.
    bool ReadAt(uint32_t offset, void* buffer, uint32_t size) {
        return EFileSeek(h_, static_cast<int32_t>(offset), kEFileBegin) == offset &&
               EFileRead(h_, buffer, 1, size) == size;
    }

  private:
    int32_t h_;
};

}  // namespace

bool TMarketData::ReadHistTrendDay(int instrument, const DateTimeParts& date, HistTrendPoint* points, int& count,
                                   int32_t& basePrice, TrendFileHeader* header) {
    HistFile file(InstrumentFile("htrend", instrument, "ot4"));
    if (!file.IsOpen()) return false;
    uint32_t n = 0;
    uint32_t expected = PointsPerDay(*this, instrument);
    // A count that no longer matches the variety (its sessions changed), or that no day can have: no day is read, and
    // the next merge starts the file again.
    if (EFileRead(file.Handle(), &n, 4, 1) != 4 || expected == 0 || n != expected) return false;
    uint32_t block = n * kPointSize + kHeaderSize;
    uint32_t size = EFileSize(file.Handle());
    uint32_t days = size > 4 ? (size - 4) / block : 0;
    if (days == 0) return false;
    DateTimeParts target = date;
    target.ClearTime();
    auto blockAt = [&](uint32_t day) { return 4 + day * block; };

    TrendFileHeader found;
    int64_t day = -1;
    int64_t low = 0, high = static_cast<int64_t>(days) - 1;
    while (low <= high) {
        int64_t middle = (low + high) / 2;
        uint32_t at = blockAt(static_cast<uint32_t>(middle));
        if (!file.ReadAt(at, &found, kHeaderSize)) return false;
        int order = CompareDates(found.clock, target);
        if (order == 0) {
            day = middle;
            break;
        }
        if (order > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (day < 0) return false;

    const NAMEITEM* item = &nameTable[instrument];
    basePrice = UsesSettlementPrice(item) ? found.prevSettlement : found.prevClose;
    if (header) memcpy(header, &found, sizeof found);
    count = static_cast<int>(n);
    if (!points) return true;
    uint32_t at = blockAt(static_cast<uint32_t>(day));
    if (!file.ReadAt(at + kHeaderSize, points, n * kPointSize)) return false;
    if (info.kind == kMarketFutures || info.kind == kMarketSpot) {
        // Minutes before the first deal show the open interest the first deal carries.
        uint32_t first = 0;
        while (first < n && !(points[first].volume > 0.00001)) ++first;
        if (first < n)
            for (uint32_t i = first; i > 0; --i) points[i - 1].openInterest = points[i].openInterest;
    }
    return true;
}

namespace {

void ClearVolumes(HistTrendPoint& p) {
    p.volume = p.amount = p.restVolume = p.separateVolume = 0;
}

// Takes the price-like fields of a point with a price; an empty minute shows the price it last stood at.
void TakePrice(HistTrendPoint& p, const HistTrendPoint& from) {
    p.price = from.price;
    p.averagePrice = from.averagePrice;
    p.openInterest = from.openInterest;
    p.indexCount1 = from.indexCount1;
    p.indexCount2 = from.indexCount2;
    p.indexCount3 = from.indexCount3;
    ClearVolumes(p);
}

void FillEmptyMinutes(HistTrendPoint* points, uint32_t n) {
    if (points[0].price == 0) {
        uint32_t first = 1;
        while (first < n && points[first].price == 0) ++first;
        if (first < n)
            for (uint32_t i = 0; i < first; ++i) TakePrice(points[i], points[first]);
    }
    for (uint32_t i = 1; i < n; ++i)
        if (points[i].price == 0) TakePrice(points[i], points[i - 1]);
}

}  // namespace

bool TMarketData::MergeHistTrendDay(int instrument, const DateTimeParts& date) {
    std::string path = InstrumentFile("htrend", instrument, "ot4");
    if (path.empty()) return false;
    char dayName[32];
    snprintf(dayName, sizeof dayName, "%u.ot4", date.ToPacked().Value());
    std::string dayPath = path.substr(0, path.size() - 4) + dayName;

    int32_t dayFile = EFileOpen(dayPath.c_str(), "rb", 0);
    if (dayFile <= 0) return false;
    struct DayFileCloser {
        int32_t h;
        ~DayFileCloser() { EFileClose(h); }
    } closeDayFile{dayFile};
    TrendFileHeader dayHeader;
    uint32_t n = PointsPerDay(*this, instrument);
    if (n == 0 || EFileSize(dayFile) <= 100 || EFileRead(dayFile, &dayHeader, kHeaderSize, 1) != kHeaderSize)
        return false;
    uint32_t block = n * kPointSize + kHeaderSize;

    // The day's points are read first: a day file that brings none leaves the store as it is.
    std::vector<uint8_t> dayBlock(block);
    memcpy(dayBlock.data(), &dayHeader, kHeaderSize);
    HistTrendPoint* points = reinterpret_cast<HistTrendPoint*>(dayBlock.data() + kHeaderSize);
    uint32_t copied = 0;
    while (copied < n * kPointSize) {
        uint32_t chunk = std::min(kCopyChunk, n * kPointSize - copied);
        uint32_t got = EFileRead(dayFile, reinterpret_cast<uint8_t*>(points) + copied, 1, chunk);
        copied += got;
        if (got < chunk) break;
    }
    const uint32_t whole = copied / kPointSize;
    if (whole == 0) return false;
    for (uint32_t i = whole; i < n; ++i) {
        points[i] = points[whole - 1];
        ClearVolumes(points[i]);
    }
    FillEmptyMinutes(points, n);

    // The store is rebuilt in memory and replaced whole, so a crash leaves the old days or the new; a store that
    // cannot be read is left as it is.
    std::string stored;
    if (!ReadFileWhole(path, stored) && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const uint32_t days = stored.size() > 4 ? uint32_t((stored.size() - 4) / block) : 0;
    uint32_t storedN = 0;
    if (stored.size() >= 4) memcpy(&storedN, stored.data(), 4);
    auto headerAt = [&](uint32_t day) {
        TrendFileHeader h;
        memcpy(&h, stored.data() + 4 + size_t(day) * block, kHeaderSize);
        return h.clock;
    };
    DateTimeParts target = date;
    target.ClearTime();
    std::string image(reinterpret_cast<const char*>(&n), 4);
    if (days > 0 && storedN == n) {
        uint32_t place = 0;  // the first day not earlier than the target
        uint32_t low = 0, high = days;
        while (low < high) {
            uint32_t middle = (low + high) / 2;
            if (CompareDates(headerAt(middle), target) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        place = low;
        const bool replaces = place < days && CompareDates(headerAt(place), target) == 0;
        image.reserve(4 + (size_t(days) + 1) * block);
        image.append(stored, 4, size_t(place) * block);
        image.append(reinterpret_cast<const char*>(dayBlock.data()), block);
        const uint32_t after = place + (replaces ? 1 : 0);
        image.append(stored, 4 + size_t(after) * block, size_t(days - after) * block);
    } else {
        // An empty file, or one of other sessions: the older days cannot be read with today's N.
        image.append(reinterpret_cast<const char*>(dayBlock.data()), block);
    }
    return ReplaceFileWhole(path, image.data(), image.size());
}

bool LoadHistTrend(const STKPTR& p, const DateTimeParts& date, HistTrendPoint* points, int& count, int32_t& basePrice,
                   int tag, TrendFileHeader* header) {
    if (!GetNameItem(p)) return false;
    bool read = GetMarket(p.market)->ReadHistTrendDay(p.index, date, points, count, basePrice, header);
    InfoClientRequests* client = GetInfoClient();
    if (!read && tag && client) client->RequestHistoryTrend(p.market, p.index, date.ToPacked(), tag);
    return read;
}

bool UpdateHistTrendFiles(const STKPTR& p, const DateTimeParts& date) {
    if (!GetNameItem(p)) return false;
    TMarketData* m = GetMarket(p.market);
    m->MergeHistTrendDay(p.index, date);
    std::string path = m->InstrumentFile("htrend", p.index, "ot4");
    int32_t h = path.empty() ? -1 : EFileOpen(path.c_str(), "rb", 0);
    if (h <= 0) return false;
    bool holdsDays = EFileSize(h) > 0;
    EFileClose(h);
    return holdsDays;
}
