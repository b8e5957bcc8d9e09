// The info client's history replies: trend, tick details, bars, ex-rights weights, ticks and a past day's trend,
// written into the instrument's files of the data tree, with WM_SERVER_PUSH to the main frame.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/current_packed_time.h"
#include "core/dir_helpers.h"
#include "core/efile.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "marketdata/data_records.h"
#include "marketdata/hist_trend.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "marketdata/stkptr.h"
#include "net/data_requests.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/wire_fields.h"
#include "win32/fileapi.h"
#include "win32/winuser.h"

namespace {

constexpr int kCodeField = 21;
constexpr int kReplyTrendRecord = 44;
constexpr int kWeightRecordSize = 36;
constexpr int kReplyBarRecord = 46;

void Notify(UINT type, UINT progress, uint32_t stock) {
    if (MainFrameHandle)
        PostMessage(MainFrameHandle, WM_SERVER_PUSH, WPARAM((type << 16) | (progress & 0xFFFF)), LPARAM(stock));
}

// A multi-packet reply's progress in percent after the packet in hand.
uint32_t PacketProgress(const FrameHeader& header) {
    return (header.packetIndex + 1u) * 100u / header.packetCount;
}

// The instrument a reply is about: its market must be in the table and its code in the market's name table, and
// the code must be usable as a file name. The code field is bounded by its 21 bytes, not by a NUL the server may
// leave out.
struct ReplyTarget {
    TMarketData* market = nullptr;
    NAMEITEM* item = nullptr;
    int instrument = -1;

    bool Find(const char* marketIdField, const char* codeField) {
        const uint8_t position = FindMarketByCode(Get16(marketIdField));
        if (position == 255) return false;
        market = GetMarket(position);
        const std::string code(codeField, strnlen(codeField, kCodeField));
        item = FindInstrument(code.c_str(), position);
        if (!market || !item || !market->nameTable || !IsPlainFileName(item->code)) return false;
        instrument = int(item - market->nameTable);
        return instrument >= 0 && instrument < market->instrumentCount;
    }
    uint32_t Stock() const { return STKPTR(item).ToInt(); }
    // "<market folder><sub folder>\<code><suffix>", the sub folder created; empty when the market's folder name is
    // unusable.
    std::string File(const char* sub, const char* suffix) const {
        std::string folder = market->MarketFolder();
        if (folder.empty()) return folder;
        folder += sub;
        folder += "\\";
        EMakeDirPath(folder.c_str());
        return folder + item->code + suffix;
    }
};

int64_t FileSizeOf(const std::string& path) {
    int32_t file = EFileOpen(path.c_str(), "rb", 1);
    if (file == -1) return -1;
    int64_t size = EFileSize(file);
    EFileClose(file);
    return size;
}

// Appends the ticks to a tick file, which first gets its header when it is empty; false when a write failed
// (the file is deleted then).
bool AppendTicks(const std::string& path, const DateTimeParts& clock, uint32_t headerValue, const char* ticks,
                 uint32_t count) {
    int32_t file = EFileOpen(path.c_str(), "ab", 1);
    bool whole = file != -1;
    if (whole && EFileSize(file) == 0) {
        TickFileHeader header{clock, headerValue};
        whole = EFileWrite(file, &header, sizeof header, 1) == sizeof header;
    }
    if (whole) whole = EFileWrite(file, ticks, sizeof(TickRecord), count) == count * sizeof(TickRecord);
    if (file != -1) EFileClose(file);
    if (!whole) DeleteFileA(path.c_str());
    return whole;
}

// The day's volume in the quote catches up with the last tick the server sent.
void RaiseQuoteFromTick(TMarketData* market, int instrument, const char* lastTick) {
    if (!market->quotes) return;
    TickRecord tick;
    memcpy(&tick, lastTick, sizeof tick);
    QuoteRecord& quote = market->quotes[instrument];
    if (quote.totalVolume < tick.volume) {
        quote.totalVolume = tick.volume;
        quote.last = tick.price;
    }
}

void TrendPointOf(const char* r, bool indexLayout, TrendPoint& p) {
    memset(&p, 0, sizeof p);
    memcpy(&p.price, r, 4);
    memcpy(&p.volume, r + 8, 8);
    memcpy(&p.amount, r + 16, 8);
    if (indexLayout) {
        memcpy(&p.open, r + 28, 4);
        memcpy(&p.high, r + 32, 4);
        memcpy(&p.low, r + 36, 4);
        memcpy(&p.indexCount2, r + 24, 2);
        memcpy(&p.indexCount3, r + 26, 2);
        memcpy(&p.indexCount1, r + 4, 4);
    } else {
        memcpy(&p.openInterest, r + 4, 4);
        memcpy(&p.open, r + 24, 4);
        memcpy(&p.high, r + 28, 4);
        memcpy(&p.low, r + 32, 4);
        float separate;
        memcpy(&separate, r + 36, 4);
        p.restVolume = float(p.volume - separate);
        memcpy(&p.separateVolume, r + 36, 4);
        memcpy(&p.averagePrice, r + 40, 4);
    }
}

}  // namespace

// Intraday trend: the first packet writes the file header and replaces the last stored point, later packets
// append.
void TNormalClnt::ReplyTrend(const char* body, int length, bool first, bool last) {
    if (length < 27 || (first && length < 51) || TheRequestQueue.AnswersForgotten(kRequestTrend)) return;
    ReplyTarget target;
    if (!target.Find(body, body + 2)) return;
    const std::string path = target.File("trend", ".tr4");
    if (path.empty()) return;
    const bool indexLayout = body[25] == 2;
    const char* records = body + (first ? 50 : 26);
    const uint32_t count = uint32_t(length - (records - body)) / kReplyTrendRecord;

    // The file is rebuilt in memory and replaced whole, so a crash leaves the old points or the new; a file that
    // cannot be read is left as it is.
    std::string image;
    if (!ReadFileWhole(path, image) && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    // Points are written on whole-point positions even after a file that ends in a torn point.
    const size_t size = image.size();
    uint32_t points =
        size > sizeof(TrendFileHeader) ? uint32_t((size - sizeof(TrendFileHeader)) / sizeof(TrendPoint)) : 0;
    if (first) {
        // A new first packet starts again at the last stored point, which it brings anew.
        if (points > 0) --points;
    }
    image.resize(sizeof(TrendFileHeader) + size_t(points) * sizeof(TrendPoint));
    if (first) {
        char* header = image.data();
        memcpy(header, &target.market->marketClock, sizeof(DateTimeParts));
        header[24] = body[25];
        memcpy(header + 25, body + 26, 24);
    }
    image.reserve(image.size() + size_t(count) * sizeof(TrendPoint));
    for (uint32_t i = 0; i < count; ++i) {
        TrendPoint point;
        TrendPointOf(records + i * kReplyTrendRecord, indexLayout, point);
        image.append(reinterpret_cast<const char*>(&point), sizeof point);
    }
    ReplaceFileWhole(path, image.data(), image.size());
    if (count > 0 || last) Notify(kServerPushTrend, PacketProgress(header_), target.Stock());
}

// Tick details: the file starts anew with each reply.
void TNormalClnt::ReplyTickDetails(const char* body, int length, bool first, bool last) {
    if (length < 27 || TheRequestQueue.AnswersForgotten(kRequestTickDetails)) return;
    ReplyTarget target;
    if (!target.Find(body, body + 2)) return;
    const std::string path = target.File("tick", ".nt2");
    if (path.empty()) return;
    if (first) {
        DeleteFileA(path.c_str());
        replyWriteFailed_ = false;
    }
    const uint32_t count = uint32_t(length - 27) / sizeof(TickRecord);
    if (count > 0 && !replyWriteFailed_)
        replyWriteFailed_ = !AppendTicks(path, target.market->marketClock, 0, body + 27, count);
    if (count > 0 || last) Notify(kServerPushSecondTicks, PacketProgress(header_), target.Stock());
    if (last && count > 0)
        RaiseQuoteFromTick(target.market, target.instrument, body + 27 + (count - 1) * sizeof(TickRecord));
}

// History bars, merged into the bar file of their class; after the last packet of a 500-bar request the views
// learn that the newest bars have all arrived.
void TNormalClnt::ReplyBars(const char* body, int length, bool last) {
    if (length < 28) return;
    const uint8_t period = uint8_t(body[0]);
    ReplyTarget target;
    if (!target.Find(body + 1, body + 3)) return;
    const uint32_t asked = Get32(body + 24);
    const int count = (length - 28) / kReplyBarRecord;
    const char* sub = period >= 8 ? "day" : period == 7 ? "min60" : period >= 4 ? "min5" : "min1";
    const char* extension = period >= 8 ? ".da2" : period == 7 ? ".hr2" : period >= 4 ? ".mi2" : ".m12";
    if (period <= 12) {
        // The packets are merged in memory and the file is written once, after the last of them.
        const std::string path = target.File(sub, extension);
        if (header_.packetIndex == 0 || barReply_.Path() != path) barReply_.Clear();
        if (!path.empty() && !barReply_.Active()) barReply_.Begin(path.c_str());
        if (count > 0) barReply_.Add(body + 28, count, period);
        // The clock of this download is remembered with the file: its own time may read older.
        if (last && barReply_.Save(target.market->marketIndex)) barAsks_.Written(path, target.market->marketClock);
    }
    const uint32_t progress = PacketProgress(header_);
    Notify(kServerPushBars, (progress << 8) + period, target.Stock());
    if (last && asked == 500) Notify(kServerPushBars, 0xFF00u + period, target.Stock());
}

// Ex-rights weights: the records are appended to the instrument's weight file in one write; the finished file
// carries the time of the download, which later requests compare with the trading day.
void TNormalClnt::ReplyWeights(const char* body, int length, bool last) {
    if (length < 27) return;
    ReplyTarget target;
    if (!target.Find(body, body + 6)) return;
    const std::string path = target.File("weight", ".wgt");
    if (path.empty()) return;
    const uint32_t records = uint32_t(length - 27) / kWeightRecordSize;
    if (header_.packetIndex == 0) replyWriteFailed_ = false;
    bool whole = !replyWriteFailed_;
    if (records > 0 && whole) {
        int32_t file = EFileOpen(path.c_str(), "ab", 1);
        whole = false;
        if (file != -1) {
            whole = EFileWrite(file, body + 27, kWeightRecordSize, records) == records * kWeightRecordSize;
            EFileClose(file);
        }
        if (!whole) DeleteFileA(path.c_str());
        replyWriteFailed_ = !whole;
    }
    if (last && whole && CurrentPackedTime.Value() != 0) SetFileWriteTimeUtc(path.c_str(), CurrentPackedTime);
    if (last) Notify(kServerPushWeights, 0, target.Stock());
}

// Ticks of the day: appended to the tick file; a file still short of the day's total asks for the rest.
void TNormalClnt::ReplyTicks(const char* body, int length, bool last) {
    if (length < 33 || TheRequestQueue.AnswersForgotten(kRequestTicks)) return;
    ReplyTarget target;
    if (!target.Find(body, body + 2)) return;
    const std::string path = target.File("tick", ".tk1");
    if (path.empty()) return;
    const uint32_t total = Get32(body + 29);
    const uint32_t count = uint32_t(length - 33) / sizeof(TickRecord);
    if (header_.packetIndex == 0) replyWriteFailed_ = false;
    if (count > 0 && !replyWriteFailed_)
        replyWriteFailed_ = !AppendTicks(path, target.market->marketClock, total, body + 33, count);
    if (count == 0 && !last) return;
    const int64_t size = FileSizeOf(path);
    const uint32_t held = size > int64_t(sizeof(TickFileHeader))
                              ? uint32_t((size - int64_t(sizeof(TickFileHeader))) / int64_t(sizeof(TickRecord)))
                              : 0;
    if (last && count > 0)
        RaiseQuoteFromTick(target.market, target.instrument, body + 33 + (count - 1) * sizeof(TickRecord));
    uint32_t progress;
    if (count > 0)
        progress = total == 0 || held >= total ? 100u : uint32_t(uint64_t(held) * 100u / total);
    else
        progress = PacketProgress(header_);
    // Asked once the reply is whole, so the packets of one reply do not each ask again.
    if (last && held < total) RequestTicks(target.market->marketIndex, target.instrument, 0);
    Notify(kServerPushTicks, progress, target.Stock());
}

// A past day's trend: written to a per-day file, which the last packet hands to the instrument's history-trend
// store.
void TNormalClnt::ReplyHistoryTrend(const char* body, int length, bool first, bool last) {
    if (length < 28) return;
    ReplyTarget target;
    if (!target.Find(body, body + 2)) return;
    const uint32_t day = Get32(body + 23);
    char name[64];
    snprintf(name, sizeof name, "%u.ot4", day);
    const std::string path = target.File("htrend", name);
    if (path.empty()) return;
    const bool shortRecords = body[27] == 2;
    const int recordSize = shortRecords ? 28 : 36;
    // Without its first packet's header, or after a failed write, the day file would be read wrongly: the rest of
    // the reply is not written, and the day is not handed over.
    if (first) {
        replyWriteFailed_ = length < 48;
        haveHistTrendPoint_ = false;
    }
    const char* records = body + (first ? 48 : 28);
    const int count = replyWriteFailed_ ? 0 : int(length - (records - body)) / recordSize;

    if (!replyWriteFailed_) {
        int32_t file = EFileOpen(path.c_str(), first ? "wb" : "ab", 1);
        bool whole = file != -1;
        if (whole && first) {
            char header[sizeof(TrendFileHeader)] = {};
            const DateTimeParts date{PackedDateTime::FromValue(day)};
            memcpy(header, &date, sizeof date);
            header[24] = body[27];
            memcpy(header + 25, body + 28, 20);
            EFileSeek(file, 0, kEFileBegin);
            whole = EFileWrite(file, header, sizeof header, 1) == sizeof header &&
                    EFileTruncate(file, sizeof header) != 0xFFFFFFFFu;
        }
        for (int i = 0; i < count && whole; ++i) {
            const char* r = records + i * recordSize;
            int32_t price;
            memcpy(&price, r, 4);
            const double volume = GetDouble(r + (shortRecords ? 8 : 12));
            // A minute without trades repeats the minute before it.
            if ((price == 0 || volume < 1) && haveHistTrendPoint_) {
                whole =
                    EFileWrite(file, lastHistTrendPoint_, sizeof lastHistTrendPoint_, 1) == sizeof lastHistTrendPoint_;
                continue;
            }
            HistTrendPoint p;
            memset(&p, 0, sizeof p);
            p.price = price;
            if (shortRecords) {
                memcpy(&p.volume, r + 8, 8);
                memcpy(&p.amount, r + 16, 8);
                memcpy(&p.indexCount1, r + 4, 4);
                memcpy(&p.indexCount2, r + 24, 2);
                memcpy(&p.indexCount3, r + 26, 2);
            } else {
                memcpy(&p.averagePrice, r + 4, 4);
                memcpy(&p.openInterest, r + 8, 4);
                memcpy(&p.volume, r + 12, 8);
                memcpy(&p.amount, r + 20, 8);
                p.separateVolume = GetDouble(r + 28);
                p.restVolume = p.volume - p.separateVolume;
            }
            memcpy(lastHistTrendPoint_, &p, sizeof p);
            haveHistTrendPoint_ = true;
            whole = EFileWrite(file, &p, sizeof p, 1) == sizeof p;
        }
        if (file != -1) EFileClose(file);
        if (!whole) {
            DeleteFileA(path.c_str());
            replyWriteFailed_ = true;
        }
    }
    if (!last) return;
    const DateTimeParts date{PackedDateTime::FromValue(day)};
    const STKPTR stock(target.item);
    if (count > 0 && !replyWriteFailed_) {
        UpdateHistTrendFiles(stock, date);
        DeleteFileA(path.c_str());
    }
    if (MainFrameHandle) {
        // Sent, so the pair may live on the stack for the call; the views stop waiting for the day either way.
        struct {
            uint32_t stock;
            uint32_t day;
        } pair{stock.ToInt(), day};
        SendMessage(MainFrameHandle, WM_SERVER_PUSH, WPARAM(uint32_t(kServerPushHistoryTrend) << 16),
                    reinterpret_cast<LPARAM>(&pair));
    }
}
