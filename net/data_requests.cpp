// Data requests: what views, data agents and the main frame ask of the info client while the terminal runs. Each
// operation looks at the local file first and queues a request only for what is missing; the bar replies are merged
// into their files here.
#include "core/minute_step.h"
#include "net/data_requests.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/efile.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "core/whole_file.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/request_queue.h"
#include "net/wire_fields.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/process.h"
#include "win32/systime.h"

namespace {

constexpr int kBarSize = sizeof(BarRecord);
// A bar as it travels in a reply: two bytes that Add skips, the 4-byte time at offset 2, then 40
// bytes that go unchanged into the BarRecord after its time.
constexpr int kReplyBarSize = 46;
// The trimming reads at most this many bars back: a day of one-minute bars and a few more.
constexpr int kTrimWindow = 1444;
constexpr int kMinutesPerDay = 1440;

bool SameDate(PackedDateTime a, PackedDateTime b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool ReadWriteTime(const char* path, FILETIME& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    out = data.ftLastWriteTime;
    return true;
}

// Changes only the last-write time; the two null pointers leave creation and access time alone.
// OPEN_EXISTING makes a missing file fail here rather than come into being empty.
bool WriteWriteTime(const char* path, const FILETIME& time) {
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return set != 0;
}

// The market's name-table entry of an instrument position, when the market grants the right to it.
struct Instrument {
    TMarketData* market = nullptr;
    NAMEITEM* item = nullptr;

    Instrument(int marketIndex, int instrument) {
        TMarketData* m = GetMarket(marketIndex);
        if (!m || !m->nameTable || instrument < 0 || instrument >= m->instrumentCount) return;
        if (!HasMarketRight(marketIndex, m->nameTable[instrument].variety)) return;
        market = m;
        item = &m->nameTable[instrument];
    }
    explicit operator bool() const { return item != nullptr; }
};

// The record starts zeroed, so a shorter code is padded with zeros. A code that fills all 20 bytes
// is copied without a terminator.
RequestRecord RecordFor(RequestKind kind, int market, const NAMEITEM* item, int requester) {
    RequestRecord r{};
    r.Kind = kind;
    r.Market = uint16_t(market);
    if (item) memcpy(r.Code, item->code, strnlen(item->code, 20));
    r.Requester = uint32_t(requester);
    return r;
}

// The folder and extension choices must stay in step with each other and with BarClassOfPeriod; a
// class other than 8, 7 or 4 falls through to the one-minute files.
const char* BarFolder(int barClass) {
    return barClass == 8 ? "day" : barClass == 7 ? "min60" : barClass == 4 ? "min5" : "min1";
}
const char* BarExtension(int barClass) {
    return barClass == 8 ? "da2" : barClass == 7 ? "hr2" : barClass == 4 ? "mi2" : "m12";
}

// The earliest time a following bar can have, used as the start of a request for newer bars. A day
// bar of 5 June gives 6 June 00:00; a minute bar of 14:59 gives 15:00, whatever the minute class.
PackedDateTime AfterBar(PackedDateTime t, int barClass) {
    if (barClass == 8) {
        t.hour = 0;
        t.minute = 0;
        NextDay(t);
        return t;
    }
    NextMinute(t);
    return t;
}

// The last time before a bar: the day before for day bars, the minute before for minute bars.
PackedDateTime BeforeBar(PackedDateTime t, int barClass) {
    if (barClass == 8) {
        t.hour = 0;
        t.minute = 0;
        PrevDay(t);
        return t;
    }
    // Borrows by hand: 10:00 becomes 09:59 of the same day, and 00:00 becomes 23:59 of the day
    // before.
    if (t.minute > 0) {
        t.minute = t.minute - 1;
    } else if (t.hour > 0) {
        t.minute = 59;
        t.hour = t.hour - 1;
    } else {
        t.minute = 59;
        t.hour = 23;
        PrevDay(t);
    }
    return t;
}

// The time of the file's last bar; 0 when it has none.
uint32_t LastBarTime(const std::string& path) {
    int32_t file = EFileOpen(path.c_str(), "rb", 1);
    if (file == -1) return 0;
    // Whole division ignores an incomplete record at the end, so the seek lands on the last
    // complete bar.
    const uint32_t bars = EFileSize(file) / kBarSize;
    BarRecord last{};
    const bool read = bars > 0 && EFileSeek(file, int32_t((bars - 1) * kBarSize), kEFileBegin) != 0xFFFFFFFFu &&
                      EFileRead(file, &last, kBarSize, 1) == kBarSize;
    EFileClose(file);
    return read ? last.time : 0;
}

// Cuts the tail of a bar file that the next download brings again: the last five day bars, or every bar of the
// last date of a minute file (the whole file when more than a day's minutes share that date). The file keeps its
// last-write time, which says when it was last downloaded.
void TrimBarFile(const std::string& path, int barClass) {
    FILETIME stamp;
    // The stamp is taken before the file is opened for writing; without it the old time could not
    // be put back, so nothing is cut.
    if (!ReadWriteTime(path.c_str(), stamp)) return;
    int32_t file = EFileOpen(path.c_str(), "r+b", 1);
    if (file == -1) return;
    const uint32_t n = EFileSize(file) / kBarSize;
    uint32_t keep = 0;
    if (barClass == 8) {
        // Eight day bars keep three; five or fewer keep none.
        keep = n > 5 ? n - 5 : 0;
    } else if (n > 1) {
        const uint32_t window = n < uint32_t(kTrimWindow) ? n : uint32_t(kTrimWindow);
        std::vector<BarRecord> bars(window);
        EFileSeek(file, int32_t((n - window) * kBarSize), kEFileBegin);
        const uint32_t read = EFileRead(file, bars.data(), kBarSize, window) / kBarSize;
        // A failed read cuts nothing.
        if (read < window) {
            EFileClose(file);
            return;
        }
        {
            const PackedDateTime lastDate = PackedDateTime::FromValue(bars[read - 1].time);
            // With 1440 bars or fewer there is no bar 1440 places before the last, and the
            // short-circuit keeps the index from going below zero. If that bar exists and shares
            // the last date, keep stays 0 and the whole file goes.
            if (read <= uint32_t(kMinutesPerDay) ||
                !SameDate(lastDate, PackedDateTime::FromValue(bars[read - 1 - kMinutesPerDay].time))) {
                uint32_t firstOfDate = read - 1;
                while (firstOfDate > 0 && SameDate(PackedDateTime::FromValue(bars[firstOfDate - 1].time), lastDate))
                    --firstOfDate;
                // firstOfDate counts within the window, so the bars in front of the window are
                // added. With n = 2000 the window is 1444; if the last date starts at 1200 in it,
                // keep = 556 + 1200 = 1756 and 244 bars are cut.
                keep = (n - read) + firstOfDate;
            }
        }
    }
    EFileTruncate(file, keep * kBarSize);
    EFileClose(file);
    // Must come after the close. With a fresh write time the file would look current to
    // BarFileStale, and PlanHistoryRequest would not ask for the bars just cut.
    WriteWriteTime(path.c_str(), stamp);
}

}  // namespace

int BarClassOfPeriod(int period, int minutes) {
    // The order of the tests matters, since every multiple of 60 is also one of 5: 120 minutes
    // gives class 7, 15 gives class 4 and 7 gives class 1. The minutes count for period 3 alone.
    if (period == 3) return minutes % 60 == 0 ? 7 : minutes % 5 == 0 ? 4 : 1;
    if (period >= 8 && period <= 12) return 8;
    if ((period >= 0 && period <= 2) || (period >= 128 && period <= 255)) return 1;
    if (period == 7 || period == 13 || period == 14) return 7;
    // Periods 4 to 6 end here, as does any value outside the ranges above.
    return 4;
}

bool SetFileWriteTimeUtc(const char* path, PackedDateTime utc) {
    SYSTEMTIME st{};
    st.wYear = WORD(utc.year);
    st.wMonth = WORD(utc.month);
    st.wDay = WORD(utc.day);
    st.wHour = WORD(utc.hour);
    st.wMinute = WORD(utc.minute);
    FILETIME time;
    // A date that cannot be converted stops here and leaves the file's time as it was.
    return SystemTimeToFileTime(&st, &time) && WriteWriteTime(path, time);
}

// Reads back the stamp that BarReplyMerge::Save sets, undoing its two conversions: base zone to
// market zone, then normal hours to the extended hours that the market clock uses. Seconds are
// dropped on the way. On false, out is not filled.
bool FileMarketTime(const char* path, int market, DateTimeParts& out) {
    FILETIME written;
    SYSTEMTIME st;
    TMarketData* m = GetMarket(market);
    if (!m || !ReadWriteTime(path, written) || !FileTimeToSystemTime(&written, &st)) return false;
    const PackedDateTime local = PackedDateTime::Make(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    const DateTimeParts inMarket(ReferMgr().LocalToMarket(uint8_t(market), local));
    DateTimeParts::ToExtendedHour(out, inMarket, m->GetFridayExMinute(), m->HasNightSession() ? 1 : 0,
                                  m->info.closeMinute);
    return true;
}

namespace {

// A file's time holds whole minutes: the clock's seconds within the minute the file was written leave it current.
bool ClockPastFileTime(const DateTimeParts& clock, DateTimeParts written) {
    DateTimeParts minute = clock;
    minute.second = 0;
    written.second = 0;
    return minute > written;
}

}  // namespace

// Call order is Begin, then Add for each packet, then Save. Clearing first means a failed Begin
// leaves the merge inactive, and Add and Save then refuse. A missing file is no failure: the merge
// starts with no bars.
bool BarReplyMerge::Begin(const char* path) {
    Clear();
    // The stored bars are read whole first: a file that cannot be read is left as it is, never shortened.
    std::string stored;
    if (!path || (!ReadFileWhole(path, stored) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)) return false;
    // An incomplete record at the end of the file is dropped, so the next save writes whole
    // records only.
    bars_.resize(stored.size() / kBarSize);
    if (!bars_.empty()) memcpy(bars_.data(), stored.data(), bars_.size() * kBarSize);
    path_ = path;
    active_ = true;
    return true;
}

// The packet is first decoded into a list of its own, and bars_ is touched only after every record
// has passed. A broken packet therefore leaves the bars merged so far as they were.
bool BarReplyMerge::Add(const char* records, int n, int barKind) {
    if (!active_ || !records || n <= 0) return false;
    std::vector<BarRecord> fresh;
    fresh.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const char* r = records + i * kReplyBarSize;
        BarRecord bar;
        memcpy(&bar.time, r + 2, 4);
        // The record has no 2-byte lead, so fields sit two bytes earlier than in the reply: the
        // double at 22 lands at 20 and the float at 42 lands at 40. The last field, at 44, is not
        // sent but computed below.
        memcpy(reinterpret_cast<char*>(&bar) + 4, r + 6, 40);
        double total;
        float part;
        memcpy(&total, r + 22, 8);
        memcpy(&part, r + 42, 4);
        // Subtracted in double and narrowed only afterwards, which keeps the precision of a large
        // total.
        const float rest = float(total - part);
        memcpy(reinterpret_cast<char*>(&bar) + 44, &rest, 4);
        PackedDateTime t = PackedDateTime::FromValue(bar.time);
        // Day-type bars are filed under midnight, so a bar sent with a time of day still meets the
        // stored bar of its date as an equal.
        if (barKind >= 8 && barKind <= 12) {
            t.hour = 0;
            t.minute = 0;
            bar.time = t.Value();
        }
        // A bar without a year means a broken packet: it is left out whole.
        if (t.year == 0) return false;
        // Keeps the fresh bars strictly rising, which the merge below relies on: times 10:01,
        // 10:02, 10:02, 10:03 leave three bars, with the first 10:02 kept. The first record is
        // either stored or ends the call, so fresh is not empty below.
        if (!fresh.empty() && bar.time <= fresh.back().time) continue;
        fresh.push_back(bar);
    }

    const uint32_t heldBars = uint32_t(bars_.size());
    std::vector<BarRecord> merged;
    if (heldBars == 0) {
        merged = std::move(fresh);
    } else {
        // Only the newest bars up to the history limit stay; older ones leave the file.
        const uint32_t limit = MaxDataRecords > 0 ? uint32_t(MaxDataRecords) : 0;
        // With 100 held bars and a limit of 60, the last 60 take part in the merge.
        const uint32_t keep = heldBars < limit ? heldBars : limit;
        std::vector<BarRecord> old(bars_.end() - keep, bars_.end());
        merged.reserve(old.size() + fresh.size());
        if (old.empty()) {
            merged = std::move(fresh);
        } else if (fresh.back().time < old.front().time) {
            // The whole packet lies before the stored bars, as when older history was asked for,
            // so it goes in front.
            merged = fresh;
            merged.insert(merged.end(), old.begin(), old.end());
        } else if (old.back().time < fresh.front().time) {
            merged = old;
            merged.insert(merged.end(), fresh.begin(), fresh.end());
        } else {
            // The ranges touch or overlap, so both sorted lists are walked together and the
            // earlier bar is taken each time.
            size_t i = 0, j = 0;
            while (i < old.size() || j < fresh.size()) {
                if (j == fresh.size() || (i < old.size() && old[i].time < fresh[j].time)) {
                    merged.push_back(old[i++]);
                } else {
                    // At equal times the stored bar is skipped and the fresh one wins. Stored 1,
                    // 2, 3 with fresh 3, 4 gives 1, 2, the fresh 3, then 4.
                    if (i < old.size() && old[i].time == fresh[j].time) ++i;
                    merged.push_back(fresh[j++]);
                }
            }
        }
    }
    bars_ = std::move(merged);
    changed_ = true;
    return true;
}

bool BarReplyMerge::Save(int market) {
    // Everything needed is moved out before Clear, so each return below leaves the object ready
    // for the next Begin.
    const bool changed = active_ && changed_;
    const std::string path = path_;
    std::vector<BarRecord> bars = std::move(bars_);
    Clear();
    if (!changed) return false;
    // Replaced whole, so a crash leaves the old bars or the merged ones.
    if (!ReplaceFileWhole(path, bars.data(), bars.size() * kBarSize)) return false;
    // The file carries the market clock of this download in the base zone, which the next request reads back.
    if (TMarketData* m = GetMarket(market)) {
        // The market clock may count night hours past 24, which a file time cannot hold; it is
        // brought back to a normal date and hour before the change of zone.
        DateTimeParts clock;
        DateTimeParts::NormalizeExtendedHour(clock, m->marketClock, m->GetFridayExMinute());
        PackedDateTime local = ReferMgr().MarketToLocal(uint8_t(market), clock.ToPacked());
        SetFileWriteTimeUtc(path.c_str(), local);
    }
    return true;
}

void BarReplyMerge::Clear() {
    path_.clear();
    bars_.clear();
    active_ = changed_ = false;
}

// For a reply that fits in one call. The chain stops at the first failure, so a file that cannot
// be read or a broken packet leads to no write.
bool MergeBarReply(const char* path, const char* records, int n, int barKind, int market) {
    if (!records || n <= 0) return false;
    BarReplyMerge merge;
    return merge.Begin(path) && merge.Add(records, n, barKind) && merge.Save(market);
}

// Creates the entry if the path is new. haveWritten tells such an entry from one that MayAsk
// created, whose written time means nothing.
void BarFileAsks::Written(const std::string& path, const DateTimeParts& marketClock) {
    File& file = files_[path];
    file.written = marketClock;
    file.haveWritten = true;
}

DateTimeParts BarFileAsks::WrittenAt(const std::string& path, const DateTimeParts& fileTime) const {
    auto it = files_.find(path);
    if (it == files_.end() || !it->second.haveWritten || !(it->second.written > fileTime)) return fileTime;
    return it->second.written;
}

// A first ask, or one after the last bar has changed, passes with no wait set. The second for the
// same bar also passes but sets a wait of 1000 ms; further prompt repeats make it 2000, 4000 and
// so on up to 60000.
bool BarFileAsks::MayAsk(const std::string& path, uint32_t lastBar, uint32_t tick) {
    File& file = files_[path];
    if (file.asked && file.lastBar == lastBar) {
        // Unsigned subtraction gives the right distance even when the tick counter wraps past zero
        // between two asks.
        const uint32_t since = tick - file.askedTick;
        // A refusal changes nothing, so the wait runs from the last permitted ask and frequent
        // calls do not prolong it.
        if (since < file.waitMs) return false;
        const uint32_t doubled = file.waitMs * 2 > kFirstWaitMs ? file.waitMs * 2 : kFirstWaitMs;
        // With a wait of 2000, a repeat after 3000 ms doubles it to 4000, while one after 7000 ms
        // or more resets it to 0.
        file.waitMs = since < file.waitMs + kCalmMs ? (doubled < kLongestWaitMs ? doubled : kLongestWaitMs) : 0;
    } else {
        file.waitMs = 0;
    }
    file.asked = true;
    file.lastBar = lastBar;
    file.askedTick = tick;
    return true;
}

// An unknown market or a missing file counts as not stale. For a missing file this does no harm,
// since PlanHistoryRequest asks for everything when the open fails.
bool TNormalClnt::BarFileStale(const char* file, int market) const {
    TMarketData* m = GetMarket(market);
    DateTimeParts written;
    return m && FileMarketTime(file, market, written) &&
           ClockPastFileTime(m->marketClock, barAsks_.WrittenAt(file, written));
}

// Returns whether to ask at all. On true, first and last bound the request: both 0 means no bound,
// first alone asks for bars after those held, last alone for bars before them. For weights both
// stay 0, and an outdated file is deleted on the way.
bool TNormalClnt::PlanHistoryRequest(RequestKind kind, int market, const char* file, int barClass, bool refresh,
                                     bool older, uint32_t& first, uint32_t& last) {
    first = last = 0;
    TMarketData* m = GetMarket(market);
    if (!m) return false;
    if (kind == kRequestWeights) {
        DateTimeParts written;
        if (!FileMarketTime(file, market, written)) return true;
        // Weights fetched before the opening belong to the trading day before.
        if (written.hour * 60 + written.minute < m->info.openMinute) {
            for (int step = 0; step < 31; ++step) {
                written.PrevDay();
                if (m->IsTradingDay(written)) break;
            }
        }
        if (written.IsSameDate(m->sessionDate)) return false;
        DeleteFileA(file);
        return true;
    }

    int32_t handle = EFileOpen(file, "rb", 1);
    if (handle == -1) return true;
    const uint32_t bars = EFileSize(handle) / kBarSize;
    BarRecord firstBar{}, lastBar{};
    // The first bar is read at the position the open leaves, before the seek to the last. An empty
    // or unreadable file counts as holding nothing, and the whole history is asked for.
    bool read = bars > 0 && EFileRead(handle, &firstBar, kBarSize, 1) == kBarSize &&
                EFileSeek(handle, int32_t((bars - 1) * kBarSize), kEFileBegin) != 0xFFFFFFFFu &&
                EFileRead(handle, &lastBar, kBarSize, 1) == kBarSize;
    EFileClose(handle);
    if (!read) return true;

    const PackedDateTime lastTime = PackedDateTime::FromValue(lastBar.time);
    DateTimeParts dayAfter(lastTime);
    dayAfter.ClearTime();
    dayAfter.NextDay();
    DateTimeParts today = m->TradingDayOfNow();
    today.ClearTime();
    // A gap means at least one calendar day between the last bar and today: a last bar of Monday
    // is behind on Wednesday but not on Tuesday. A Friday bar is behind on Monday too, so the
    // staleness test decides whether to ask. An older request passes by this branch unless refresh
    // is set.
    if (refresh || (dayAfter < today && !older)) {
        if (refresh || BarFileStale(file, market)) {
            first = AfterBar(lastTime, barClass).Value();
            return true;
        }
        return false;
    }
    // Older bars are asked for only while the file is below the history limit, because Add would
    // drop the excess from the front again. The signed comparison makes a negative limit refuse.
    if (older && int64_t(bars) < int64_t(MaxDataRecords)) {
        last = BeforeBar(PackedDateTime::FromValue(firstBar.time), barClass).Value();
        return true;
    }
    return false;
}

void TNormalClnt::RequestHistoryBars(int market, int instrument, int refresh, int period, int minutes, int older,
                                     int requester) {
    Instrument target(market, instrument);
    if (!target) return;
    const int barClass = BarClassOfPeriod(period, minutes);
    // Tested before the file is touched, so a repeated call while a request is pending neither
    // trims the file nor queues a second one.
    if (TheRequestQueue.IsBarRequestPending(target.item->code, market, barClass)) return;
    const std::string path = target.market->InstrumentFile(BarFolder(barClass), instrument, BarExtension(barClass));
    if (path.empty()) return;
    if (BarFileStale(path.c_str(), market)) {
        // A file that still ends at the bar it ended at when its newest bars were last asked for waits its turn,
        // untrimmed, so a reply that leaves it stale does not bring the same request back at once. The user's own
        // refresh is asked at once.
        if (!barAsks_.MayAsk(path, LastBarTime(path), GetTickCount()) && !refresh) return;
        TrimBarFile(path, barClass);
    }
    uint32_t first = 0, last = 0;
    // Plans from the file as the trim left it, so first falls right after the last bar kept and
    // the cut bars are included.
    if (!PlanHistoryRequest(kRequestHistoryBars, market, path.c_str(), barClass, refresh != 0, older != 0, first, last))
        return;
    RequestRecord r = RecordFor(kRequestHistoryBars, market, target.item, requester);
    r.Param = barClass;
    r.Value1 = first;
    r.Value2 = last;
    TheRequestQueue.Enqueue(r);
}

// The request carries the number of ticks held. A file of another day, or one without a readable
// header, is deleted and the count goes back to 0.
void TNormalClnt::RequestTicks(int market, int instrument, int requester) {
    Instrument target(market, instrument);
    if (!target) return;
    TMarketData* m = target.market;
    const std::string path = m->InstrumentFile("tick", instrument, "tk1");
    if (path.empty()) return;
    uint32_t held = 0;
    int32_t file = EFileOpen(path.c_str(), "rb", 1);
    if (file != -1) {
        const uint32_t size = EFileSize(file);
        held = size > sizeof(TickFileHeader) ? (size - sizeof(TickFileHeader)) / sizeof(TickRecord) : 0;
        if (TheRequestQueue.IsTickRequestPending(target.item->code, market, held)) {
            EFileClose(file);
            return;
        }
        TickFileHeader header;
        const bool readHeader = EFileRead(file, &header, sizeof header, 1) == sizeof header;
        // Closed before the branches below, which may delete the file.
        EFileClose(file);
        if (!readHeader || !header.clock.IsSameDate(m->marketClock)) {
            // Another day's ticks: all of today's are asked for.
            DeleteFileA(path.c_str());
            held = 0;
        } else if (m->IsDormantOrRunning()) {
            // A header clock of today but before the opening marks ticks from before this session,
            // so they are dropped and fetched anew.
            if (header.clock.hour * 60 + header.clock.minute < m->info.openMinute) {
                DeleteFileA(path.c_str());
                held = 0;
            }
        } else if (held >= header.dayTotal) {
            return;
        }
    }
    RequestRecord r = RecordFor(kRequestTicks, market, target.item, requester);
    r.Value1 = held;
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestTrend(int market, int instrument, int requester) {
    Instrument target(market, instrument);
    if (!target) return;
    TMarketData* m = target.market;
    if (TheRequestQueue.IsTrendRequestPending(target.item->code, market)) return;
    const std::string path = m->InstrumentFile("trend", instrument, "tr4");
    if (path.empty()) return;
    uint32_t held = 0;
    int32_t file = EFileOpen(path.c_str(), "rb", 1);
    if (file != -1) {
        const uint32_t size = EFileSize(file);
        held = size > sizeof(TrendFileHeader) ? (size - sizeof(TrendFileHeader)) / sizeof(TrendPoint) : 0;
        TrendFileHeader header;
        const bool readHeader = EFileRead(file, &header, sizeof header, 1) == sizeof header;
        bool kept = true;
        if (!readHeader || !header.clock.IsSameDate(m->marketClock) ||
            (m->IsDormantOrRunning() && header.clock.hour * 60 + header.clock.minute < m->info.openMinute)) {
            kept = false;
            held = 0;
        }
        TrendPoint point;
        if (kept && held > 0 && m->quotes &&
            EFileSeek(file, int32_t(sizeof(TrendFileHeader) + (held - 1) * sizeof(TrendPoint)), kEFileBegin) !=
                0xFFFFFFFFu &&
            EFileRead(file, &point, sizeof point, 1) == sizeof point) {
            // The quote catches up with the trend already on disk.
            QuoteRecord& quote = m->quotes[instrument];
            // The quote only moves forward: price and volume are taken from the last stored point
            // when that point has the larger volume, so a newer quote is not set back.
            if (quote.totalVolume < point.volume) {
                quote.totalVolume = point.volume;
                quote.last = point.price;
            }
        }
        EFileClose(file);
        // The delete waits until the file is closed; kept carries the decision past the close.
        if (!kept) DeleteFileA(path.c_str());
    }
    RequestRecord r = RecordFor(kRequestTrend, market, target.item, requester);
    // Carries the index of the last held point rather than the count, so 240 points give 239. Both
    // 0 and 1 points give 0.
    r.Word2 = int16_t(held > 0 ? held - 1 : 0);
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestTickDetail(int market, int instrument, int count, int requester) {
    Instrument target(market, instrument);
    if (!target || TheRequestQueue.IsDetailRequestPending(target.item->code, market)) return;
    RequestRecord r = RecordFor(kRequestTickDetails, market, target.item, requester);
    r.Value1 = uint32_t(count);
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestHistoryTrend(int market, int instrument, PackedDateTime day, int requester) {
    Instrument target(market, instrument);
    if (!target) return;
    RequestRecord r = RecordFor(kRequestHistoryTrend, market, target.item, requester);
    // day is a copy, so clearing its time does not affect the caller; the request names a date
    // only.
    day.hour = 0;
    day.minute = 0;
    r.Value1 = day.Value();
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestWeights(int market, int instrument, int requester) {
    Instrument target(market, instrument);
    if (!target) return;
    const std::string path = target.market->InstrumentFile("weight", instrument, "wgt");
    uint32_t first = 0, last = 0;
    // The class, refresh and older arguments have no effect on weights, and first and last come
    // back 0, so they are not put into the record.
    if (path.empty() || !PlanHistoryRequest(kRequestWeights, market, path.c_str(), 0, false, false, first, last))
        return;
    TheRequestQueue.Enqueue(RecordFor(kRequestWeights, market, target.item, requester));
}

void TNormalClnt::RequestSortData(uint32_t requestId, int column, int countOrBlock, STKMS* list, uint32_t requester,
                                  int deliveryMode) {
    RequestRecord r{};
    r.Kind = kRequestRanking;
    r.Param = column;
    r.Market = uint16_t(deliveryMode);
    // Only the address of the list goes into the record. The list must stay valid for as long as a
    // reader of the record may use it.
    r.Value2 = reinterpret_cast<uintptr_t>(list);
    r.Count = uint16_t(countOrBlock);
    r.RequestId = requestId;
    r.Requester = requester;
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::QueueMessageRequest(int subKind, int mode) {
    // Off unless the setting is 1 or more; a missing setting reads as 0. The three message
    // requests below all pass through this switch.
    if (ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "EnableWebMsg", 0) < 1) return;
    RequestRecord r{};
    r.Kind = kRequestMessages;
    r.SubKind = int16_t(subKind);
    r.Market = uint16_t(mode);
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestSystemMessage() {
    QueueMessageRequest(1, 0);
}
void TNormalClnt::RequestRealtimeMessages(bool all) {
    QueueMessageRequest(2, all ? 1 : 2);
}
void TNormalClnt::RequestSlowNetworkNotice() {
    QueueMessageRequest(3, 0);
}

void TNormalClnt::RequestPasswordChange(const char* newPassword) {
    RequestRecord r{};
    r.Kind = kRequestPasswordChange;
    // Copies at most 11 bytes; the zeroed record ends a shorter password. The pointer must not be
    // null.
    memcpy(r.Code, newPassword, strnlen(newPassword, 11));
    TheRequestQueue.Enqueue(r);
    memset(r.Code, 0, sizeof r.Code);
}

void TNormalClnt::RequestNameTableUpdate(int market, const uint8_t* head) {
    TMarketData* m = GetMarket(market);
    if (!m) return;
    RequestRecord r{};
    r.Kind = kRequestNameTableUpdate;
    r.Market = uint16_t(market);
    // head may be null; otherwise it must have at least 14 readable bytes. Without it Word2 stays
    // 0 and the branch below applies.
    if (head) {
        r.Value3 = Get32(reinterpret_cast<const char*>(head));
        r.Word1 = GetI16(head + 4);
        r.Word2 = int16_t(GetI16(head + 8) + GetI16(head + 10));
        r.Count = m->capacity;
        r.Word3 = GetI16(head + 12);
    }
    // Without a stored increment base the whole table comes anew.
    if (r.Word2 == 0) {
        const std::string folder = m->MarketFolder();
        if (!folder.empty()) DeleteFileA((folder + "codetemp." + m->info.extension).c_str());
    }
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestExtraCodes(int market) {
    RequestRecord r{};
    r.Kind = kRequestExtraCodes;
    r.Market = uint16_t(market);
    TheRequestQueue.Enqueue(r);
}

void TNormalClnt::RequestBondValues(int market) {
    // Unlike the message switch this one is on by default, and only an explicit 0 turns it off.
    if (ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "EnableBonds", 1) == 0) return;
    RequestRecord r{};
    r.Kind = kRequestBondValues;
    r.SubKind = 2;
    r.Market = uint16_t(market);
    TheRequestQueue.Enqueue(r);
}

// Talks to the server directly instead of queuing, and blocks until the last packet is in. Returns
// -1 when sending or reading fails, and 0 otherwise, even when a reply of another type ends the
// loop early.
int TNormalClnt::DownloadFinanceTable(int market) {
    RequestRecord r{};
    r.Kind = kRequestFinance;
    r.Market = uint16_t(market);
    if (SendRequest(r) < 0) return -1;
    TMarketData* m = GetMarket(market);
    for (;;) {
        if (!ReadReplyHeader() || ReadReplyBody() < 0) return -1;
        if (header_.type != kFrameFinance || currentBodyLength_ < 9) return 0;
        const char* p = currentBody_;
        int left = currentBodyLength_;
        // Only the first packet has 9 bytes ahead of its records. A first body of 77 bytes leaves
        // 68, which is two records of 34: a 2-byte index and 32 bytes of data.
        if (header_.packetIndex == 0) {
            p += 9;
            left -= 9;
        }
        constexpr int kRecord = 34;
        for (; left >= kRecord; p += kRecord, left -= kRecord) {
            uint16_t index;
            memcpy(&index, p, 2);
            // An index outside the market's table is not written.
            if (m && m->finance && index < m->instrumentCount) memcpy(&m->finance[index], p + 2, 32);
        }
        if (header_.packetIndex + 1 >= header_.packetCount) return 0;
    }
}

// Returns -1 when the exchange fails, 0 when there is nothing to do, 1 when the update program was
// started and 2 when it could not be started.
int TNormalClnt::CheckVersion() {
    RequestRecord r{};
    r.Kind = kRequestVersionCheck;
    if (SendRequest(r) < 0) return -1;
    if (!ReadReplyHeader() || ReadReplyBody() < 0) return -1;
    if (header_.type != kFrameVersionCheck || currentBodyLength_ < 4) return 0;
    const uint32_t server = Get32(currentBody_);
    uint32_t local = 0;
    int32_t file = EFileOpen(".\\version.txt", "rb", 1);
    if (file != -1) {
        // Reading at most 11 of 12 zeroed bytes leaves a terminator for strtoul. Without the file
        // local stays 0, so any server version above 0 starts the update.
        char text[12] = {};
        EFileRead(file, text, 1, 11);
        EFileClose(file);
        local = uint32_t(strtoul(text, nullptr, 10));
    }
    if (local >= server) return 0;
    // An array rather than a literal, because CreateProcessA takes a pointer to non-const
    // characters.
    char commandLine[] = ".\\DAVor.exe -Silently -runbyvexa";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 2;
    // Closing the handles does not end the new process; it only gives up this side's references.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1;
}
