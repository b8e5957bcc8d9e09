// Reading the newest bars of a bar file, loading the bars of a chart period, and the day-bar search over a
// read-only mapping of the day file.
#include "marketdata/bar_files.h"

#include <cstring>
#include <string>

#include "core/efile.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "marketdata/bar_aggregate.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

// The files hold BarRecord as it lies in memory, so file sizes and offsets are counted in this
// unit and a change to the structure would make stored files unreadable.
constexpr uint32_t kBarSize = sizeof(BarRecord);

struct BarFile {
    const char* folder;
    const char* extension;
};

// Only these four periods are stored: one, five and sixty minutes and the day. The rest are built
// from them by AggregateBars.
bool BarFileOf(int type, BarFile& file) {
    switch (type) {
        case 1:
            file = {"min1", "m12"};
            return true;
        case 4:
            file = {"min5", "mi2"};
            return true;
        case 7:
            file = {"min60", "hr2"};
            return true;
        case 8:
            file = {"day", "da2"};
            return true;
        default:
            return false;
    }
}

// The largest number of records a data series keeps, as the start-up settled it.
int MaxSeriesRecords() {
    return MaxDataRecords > 0 ? MaxDataRecords : 0;
}

// The shared work buffer the stored bars are read into before they are grouped.
BarRecord* BarScratchBuffer() {
    return reinterpret_cast<BarRecord*>(GetBarScratchBuffer());
}

// How many whole bars a guarded-heap buffer holds.
int BarsRoom(const BarRecord* buffer) {
    // Rounds down, so a partial record at the end is not counted. The buffer must come from the
    // guarded heap, which knows its size.
    return static_cast<int>(GuardedSize(buffer) / kBarSize);
}

}  // namespace

// Binary search for an exact time, so the bars must be in ascending order; -1 when the time is
// absent or count is 0. The stamp is taken from the first four bytes of each record.
int FindBarByTime(const BarRecord* bars, int count, uint32_t time) {
    if (!bars) return -1;
    int low = 0, high = count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        uint32_t stamp;
        memcpy(&stamp, &bars[middle], sizeof stamp);
        if (stamp == time) return middle;
        if (stamp < time)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

bool TMarketData::ReadBarFile(BarRecord** buffer, const char* code, int& count, int type, int wanted) {
    BarFile kind;
    if (!buffer || !code || !BarFileOf(type, kind)) return false;
    count = 0;
    std::string folder = MarketFolder();
    if (folder.empty() || !IsPlainFileName(code)) return false;
    // Room for the bars of the current day, which the data agents add after the stored ones.
    int dayRoom = longestVariety + 16;
    int32_t h = EFileOpen((folder + kind.folder + "\\" + code + "." + kind.extension).c_str(), "rb", 0);
    // A file that cannot be opened is no failure: the caller gets a buffer with room for the
    // current day, a count of 0 and true.
    if (h <= 0) {
        if (!*buffer) *buffer = static_cast<BarRecord*>(GuardedAlloc(static_cast<size_t>(dayRoom) * kBarSize));
        return *buffer != nullptr;
    }
    int inFile = static_cast<int>(EFileSize(h) / kBarSize);
    int take = inFile;
    // Zero asks for every stored bar. Otherwise wanted includes the day's room: with
    // longestVariety 240 that room is 256, so a wanted of 1000 reads at most 744 stored bars, and
    // a wanted below 256 reads none.
    if (wanted != 0) {
        take = wanted - dayRoom;
        if (take >= inFile) take = inFile;
        if (take < 0) take = 0;
    }
    // A buffer allocated here passes to the caller, who frees it from the guarded heap.
    if (!*buffer) {
        *buffer = static_cast<BarRecord*>(GuardedAlloc(static_cast<size_t>(dayRoom + take) * kBarSize));
        if (!*buffer) {
            EFileClose(h);
            return false;
        }
    } else if (take > BarsRoom(*buffer)) {
        // A caller's buffer gets the newest bars it has room for, never more.
        take = BarsRoom(*buffer);
    }
    // Starts at the first of the newest bars: with 1000 in the file and 744 to take, at record
    // 256. The count comes from the bytes really read, so a short read yields fewer bars and a
    // failed seek leaves 0.
    if (take > 0 && EFileSeek(h, static_cast<int32_t>((inFile - take) * kBarSize), kEFileBegin) != 0xFFFFFFFF)
        count = static_cast<int>(EFileRead(h, *buffer, kBarSize, static_cast<uint32_t>(take)) / kBarSize);
    EFileClose(h);
    return true;
}

bool LoadBars(BarRecord** buffer, int market, const char* code, int& count, int type, int n, int wanted,
              int requestOption, int tag, int& complete, int secondRequestOption) {
    // Success does not mean that bars were found, so callers go by count. complete is written only
    // when stored bars were read and grouped; otherwise it keeps the caller's value.
    count = 0;
    if (!buffer || !code || !*code || market < 0 || market >= MarketCount) return false;
    TMarketData* m = GetMarket(market);
    BarRecord* scratch = BarScratchBuffer();
    if (!m || !scratch) return false;

    // Class 3 reads hourly bars, 2 five-minute bars and 1 one-minute bars: 120 is class 3, 15
    // class 2 and 7 class 1.
    int nClass = n % 60 == 0 ? 3 : n % 5 == 0 ? 2 : 1;
    int longest = m->longestVariety;
    int fileType = 0, readWanted = 0;
    if (type >= kBarsDay && type <= kBarsNDays) {
        fileType = 8;
        readWanted = wanted - 1;
    } else if ((type >= kBars5Min && type <= kBars30Min) || (type == kBarsNMin && nClass == 2)) {
        fileType = 4;
        // Leaves out one day's worth of source bars and one more: for a longest day of 240 minutes
        // that is 48 + 1, so 1000 wanted become 951. The hourly case takes off 4 + 1 in the same
        // way.
        readWanted = wanted - longest / 5 - 1;
    } else if (type == kBars60Min || type == kBars120Min || type == kBars240Min || (type == kBarsNMin && nClass == 3)) {
        fileType = 7;
        readWanted = wanted - longest / 60 - 1;
    } else if (type == kBars1Min || type == kBars3Min || (type == kBarsNMin && nClass == 1)) {
        fileType = 1;
        readWanted = wanted - longest;
    }

    int read = 0;
    // The scratch buffer is already allocated, so ReadBarFile fills it only as far as it has room.
    if (fileType != 0) m->ReadBarFile(&scratch, code, read, fileType, readWanted);
    if (read > 0) {
        if (!*buffer)
            *buffer = static_cast<BarRecord*>(GuardedAlloc(static_cast<size_t>(MaxSeriesRecords()) * kBarSize + 768));
        if (!*buffer) return false;
        // Grouping can yield as many bars as it reads, as a plain copy does, so the input is held
        // to what the target can take.
        if (read > BarsRoom(*buffer)) read = BarsRoom(*buffer);
        AggregateBars(type, n, scratch, read, *buffer, count, market, complete);
    }
    InfoClientRequests* client = GetInfoClient();
    // The request goes out whether or not stored bars were found; a tag of 0 suppresses it.
    if (tag && client)
        client->RequestHistoryBars(market, m->FindCodeIndex(code), secondRequestOption ? 1 : 0, type, n, requestOption,
                                   tag);
    return true;
}

// Puts the day's bar in twoBars[1] and the one before it in twoBars[0]. For the first bar in the
// file only close and settlement of twoBars[0] are filled in.
bool TMarketData::FindDayBar(const char* code, PackedDateTime date, BarRecord* twoBars) {
    std::string folder = MarketFolder();
    if (!twoBars || !code || folder.empty() || !IsPlainFileName(code)) return false;
    HANDLE file = CreateFileA((folder + "day\\" + code + ".da2").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    int bars = static_cast<int>(GetFileSize(file, nullptr) / kBarSize);
    bool found = false;
    // Windows refuses to map an empty file, so the mapping is attempted only when there is at
    // least one whole bar.
    HANDLE mapping = bars > 0 ? CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    const uint8_t* view =
        mapping ? static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (view) {
        // The search matches the whole stamp, so the clock part is zeroed to match by day alone.
        // date is a copy, and the caller's value is unchanged.
        date.hour = 0;
        date.minute = 0;
        int at = FindBarByTime(reinterpret_cast<const BarRecord*>(view), bars, date.Value());
        if (at >= 0) {
            found = true;
            memcpy(&twoBars[1], view + static_cast<size_t>(at) * kBarSize, kBarSize);
            if (at > 0) {
                memcpy(&twoBars[0], view + static_cast<size_t>(at - 1) * kBarSize, kBarSize);
            } else {
                // The first day has no bar before it: it counts from its own open.
                twoBars[0].close = twoBars[1].open;
                twoBars[0].settlement = twoBars[1].open;
            }
        }
        UnmapViewOfFile(view);
    }
    if (mapping) CloseHandle(mapping);
    CloseHandle(file);
    return found;
}

bool FindDayBar(int market, const char* code, PackedDateTime date, BarRecord* twoBars) {
    if (!twoBars || !code || !*code || market < 0 || market >= MarketCount) return false;
    TMarketData* m = GetMarket(market);
    return m && m->FindDayBar(code, date, twoBars);
}
