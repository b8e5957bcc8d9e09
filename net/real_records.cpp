// The handlers of the real-time records: quotes with and without a book, base fields, option analytics, market
// clock and state, and server commands, each applied in place to the market table and announced to the main frame.
#include "net/real_records.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "core/refer_mgr.h"
#include "core/time_recorder.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_clock.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/latency_log.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "win32/winuser.h"

QuoteEventRingState QuoteEventRing = {};
int DecompressMode = 0;
PackedDateTime ServerClock = PackedDateTime::FromValue(0);
QuoteRecordLogger QuoteRecordLog = LogRealtimeQuote;

namespace {

// Codes are NUL-terminated in a 21-byte field; a server that fills all 21 bytes is cut at 20.
void CodeOf(const char (&field)[21], char (&code)[21]) {
    memcpy(code, field, 20);
    code[20] = '\0';
}

// Volumes arrive as floating point from outside: truncated to whole numbers they saturate, and NaN counts as 0.
int64_t Whole(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return int64_t(v);
}

// Whether a volume moved in whole numbers from one that was not 0; equal values, the usual case, are not converted.
bool WholeMoved(double pushed, double held) {
    return pushed != held && Whole(pushed) != Whole(held) && Whole(held) != 0;
}

int32_t Whole32(double v) {
    const int64_t w = Whole(v);
    return w > INT32_MAX ? INT32_MAX : w < INT32_MIN ? INT32_MIN : int32_t(w);
}

float AsVolume(double v) {
    if (!(v == v)) return 0;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return float(v);
}

constexpr WPARAM kRecordEvent = QuoteEventParam(kQuoteKindRecord, kQuoteEventRecord);
constexpr WPARAM kBaseFieldsEvent = QuoteEventParam(kQuoteKindRecord, kQuoteEventBaseFields);

struct Located {
    TMarketData* market;
    NAMEITEM* item;
    QuoteRecord* quote;
    RecentTrades* trades;
};

// Where a pushed code was last found: a few hundred instruments stream all day, and their lookups in tables of
// tens of thousands of codes miss the caches. A slot chosen by the market id and the code holds while the market
// table's generation stands, the market at its position still has that id and the name entry it points at still
// carries the code; anything else is looked up again. One slot answers both lookups of a record.
struct FoundCode {
    TMarketData* market;
    uint32_t generation;
    int16_t marketId;
    uint16_t position;
    uint8_t index;
    bool held;
};
constexpr uint32_t kFoundCodes = 4096;
FoundCode foundCodes[kFoundCodes];

// A pushed code field as three words, NUL-padded past its first 20 bytes, with its length.
struct PushedCode {
    uint64_t words[3];
    size_t length;
    const char* Text() const { return reinterpret_cast<const char*>(words); }
};

PushedCode ReadPushedCode(const char* field) {
    PushedCode code{{0, 0, 0}, 0};
    memcpy(code.words, field, 20);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // The first zero byte: the lowest flagged byte of the first word that has one is exact; the last word always
    // has one.
    for (size_t w = 0; w < 3; ++w) {
        const uint64_t zero = (code.words[w] - kOnes) & ~code.words[w] & kHighs;
        if (zero) {
            code.length = 8 * w + size_t(__builtin_ctzll(zero)) / 8;
            break;
        }
    }
    return code;
}

uint32_t FoundCodeSlot(const PushedCode& code, int16_t marketId) {
    uint64_t h = (code.words[0] * 0x9E3779B97F4A7C15ull) ^ (code.words[1] * 0xC2B2AE3D27D4EB4Full) ^ code.words[2] ^
                 uint64_t(uint16_t(marketId));
    h ^= h >> 29;
    return uint32_t(h * 0xBF58476D1CE4E5B9ull >> 40) & (kFoundCodes - 1);
}

// Whether the entry's code equals the pushed one as far as strcmp reads: its bytes and the terminating NUL, in
// fixed-size compares of the entry's first 24 bytes from its code (inside the entry, which runs on to its name).
bool EntryCarries(const NAMEITEM* item, const PushedCode& code) {
    uint64_t entry[3];
    memcpy(entry, reinterpret_cast<const char*>(item) + offsetof(NAMEITEM, code), sizeof entry);
    const size_t compared = code.length + 1;
    uint64_t differ = 0;
    for (size_t w = 0; w < 3; ++w) {
        const size_t from = 8 * w;
        if (compared <= from) break;
        const size_t bytes = compared - from;
        const uint64_t mask = bytes >= 8 ? ~0ull : (1ull << (8 * bytes)) - 1;
        differ |= (entry[w] ^ code.words[w]) & mask;
    }
    return differ == 0;
}

// The market by id and the instrument by code, stamped for the latency recorder; false for either unknown.
bool Locate(int16_t marketId, const char* codeField, Located& out) {
    static TimeRecorder& recorder = TimeRecorder::Instance();
    const bool recording = recorder.IsRecording();
    if (recording) recorder.Stamp(0, 1, 0);
    const PushedCode code = ReadPushedCode(codeField);
    FoundCode& found = foundCodes[FoundCodeSlot(code, marketId)];
    const uint32_t generation = MarketTableGeneration();
    TMarketData* market = nullptr;
    NAMEITEM* item = nullptr;
    if (found.held && found.generation == generation && found.marketId == marketId && found.index < MarketCount &&
        MarketDefinitions[found.index].id == marketId) {
        market = found.market;
        if (found.position < market->instrumentCount) {
            NAMEITEM* candidate = &market->nameTable[found.position];
            if (EntryCarries(candidate, code)) item = candidate;
        }
    }
    if (!item) {
        found.held = false;
        const uint8_t index = FindMarketByCode(marketId);
        if (index >= MarketCount) return false;
        market = GetMarket(index);
        if (market && market->nameTable) item = FindInstrument(code.Text(), index);
        if (item) found = {market, generation, marketId, uint16_t(item - market->nameTable), index, true};
    }
    if (recording) recorder.SetLastInstrument(0, item ? item->code : nullptr);
    if (!item || !market || !market->quotes || item->ownIndex >= market->instrumentCount) return false;
    market->NoteQuoteDay(item->ownIndex);
    out = {market, item, &market->quotes[item->ownIndex],
           market->recentTrades ? &market->recentTrades[item->ownIndex] : nullptr};
    return true;
}

// A located instrument announced: its reference's variety read again from the entry at its position, as a
// reference's assignment does, without looking the market up again.
void Announce(const Located& at, uint32_t flags, WPARAM event) {
    const NAMEITEM* item = at.item;
    STKPTR stock;
    stock.market = item->market;
    stock.index = item->ownIndex;
    if (item->market < MarketCount && item->market == at.market->marketIndex &&
        item->ownIndex < at.market->instrumentCount)
        stock.variety = at.market->nameTable[item->ownIndex].variety;
    else
        stock.Validate();
    QuoteEventSlot& slot = QuoteEventRing.slots[QuoteEventRing.writeIndex];
    memcpy(static_cast<void*>(&slot.stock), &stock, sizeof stock);
    slot.flags = flags;
    QuoteEventRing.writeIndex = (QuoteEventRing.writeIndex + 1) % kQuoteEventRingSize;
    if (MainFrameHandle) SendMessage(MainFrameHandle, WM_QUOTE_EVENT, event, reinterpret_cast<LPARAM>(&slot));
}

void Announce(const NAMEITEM* item, uint32_t flags, WPARAM event) {
    QuoteEventSlot& slot = QuoteEventRing.slots[QuoteEventRing.writeIndex];
    slot.stock = STKPTR(item);
    slot.flags = flags;
    QuoteEventRing.writeIndex = (QuoteEventRing.writeIndex + 1) % kQuoteEventRingSize;
    if (MainFrameHandle) SendMessage(MainFrameHandle, WM_QUOTE_EVENT, event, reinterpret_cast<LPARAM>(&slot));
}

// The three last-trade arrays move one place back and take the quote as it stood before the trade.
void RecordTrade(const QuoteRecord& q, RecentTrades* h) {
    if (!h) return;
    memmove(&h->price[1], &h->price[0], 4 * sizeof(int32_t));
    memmove(&h->bid[1], &h->bid[0], 4 * sizeof(int32_t));
    memmove(&h->ask[1], &h->ask[0], 4 * sizeof(int32_t));
    h->price[0] = q.last;
    h->bid[0] = q.bid[0].price != 0 ? q.bid[0].price : q.last;
    h->ask[0] = q.ask[0].price != 0 ? q.ask[0].price : q.last;
}

// Buyer- or seller-initiated by where the price met the book before the trade (the record's own book when the
// quote had none).
uint32_t TradeSide(int32_t ask, int32_t bid, int32_t price) {
    if (ask != 0 && price >= ask) return kTradeAtAsk;
    if (bid != 0 && price <= bid) return kTradeAtBid;
    if (ask == 0 && price != 0) return kTradeAtBid;
    if (bid == 0 && price != 0) return kTradeAtAsk;
    if (ask != 0 && bid != 0) return (int64_t(ask) + bid) / 2 < price ? kTradeAtAsk : kTradeAtBid;
    return 0;
}

void StampQuoteTime(QuoteRecord& q, const TMarketData& market) {
    const uint32_t clock = uint32_t(market.marketClock.second & 0x3F) |
                           (uint32_t(market.marketClock.minute & 0x3F) << 6) |
                           (uint32_t(market.marketClock.hour & 0x3F) << 12);
    q.time = (q.time & ~0x3FFFFu) | clock;
}

template <typename Record>
bool PricesDiffer(const Record& r, const QuoteRecord& q) {
    return r.high != q.high || r.low != q.low || r.last != q.last;
}

// The market clock from a date and a time, and the state event first when the day has turned.
int ApplyMarketTime(uint8_t index, uint32_t date, uint32_t time) {
    TMarketData* market = GetMarket(index);
    if (!market) return -2;
    const DateTimeParts parts(date, time);
    // A clock the market table cannot hold (night hours run to 47) comes from a broken record.
    if (parts.year < 1 || parts.year > 4095 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
        parts.day > DaysInMonth(parts.year, parts.month) || parts.hour > 47 || parts.minute > 59 || parts.second > 59)
        return 10;
    // A valid but absurd clock (a year back, or a day and more ahead) would start a new day and clear every row.
    if (!AcceptsPushedClock(*market, parts)) return 10;
    if (parts.day != market->marketClock.day) {
        market->newDayFlag = 1;
        const uint8_t old = market->marketState;
        market->marketState = kMarketRunning;
        if (MainFrameHandle)
            PostMessage(MainFrameHandle, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventMarketState),
                        LPARAM(kMarketRunning | (uint32_t(index) << 8) | (uint32_t(old) << 16)));
    }
    const DateTimeParts& clock = market->marketClock;
    if (parts.second == clock.second && parts.minute == clock.minute && parts.hour == clock.hour &&
        parts.day == clock.day)
        return 10;
    market->SetServerTime(parts);
    market->ComputeTradeDate();
    DateTimeParts normal;
    DateTimeParts::NormalizeExtendedHour(normal, parts, market->GetFridayExMinute());
    ServerClock = ReferMgr().MarketToLocal(index, normal.ToPacked());
    if (MainFrameHandle)
        PostMessage(MainFrameHandle, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventServerClock),
                    LPARAM(ServerClock.hour * 60 + ServerClock.minute));
    return 10;
}

}  // namespace

int RecordLengthOfKind(int kind) {
    switch (kind) {
        case kRecordQuote1:
            return sizeof(RealQuoteRecord<1>);
        case kRecordQuote5:
            return sizeof(RealQuoteRecord<5>);
        case kRecordQuote10:
            return sizeof(RealQuoteRecord<10>);
        case kRecordQuote3:
            return sizeof(RealQuoteRecord<3>);
        case kRecordSettleQuote1:
            return sizeof(RealSettleQuoteRecord<1>);
        case kRecordSettleQuote5:
            return sizeof(RealSettleQuoteRecord<5>);
        case kRecordIndexQuote:
            return sizeof(RealIndexRecord);
        case kRecordBaseFields:
            return sizeof(RealBaseRecord);
        case kRecordOptionItems:
            return 0;
        case kRecordMessageNotice:
            return sizeof(RealMessageNotice);
        case kRecordMarketTime:
            return sizeof(RealMarketTime);
        case kRecordMarketState:
            return sizeof(RealMarketState);
        case kRecordServerCommand:
            return sizeof(RealServerCommand);
        default:
            return -1;
    }
}

namespace {

// The changes of one side of the book: a price that moved, or a volume that moved from one that was not 0; the
// best level and the deeper ones flag apart. Two levels are compared at once, lanes price, volume, price, volume.
template <int n>
uint32_t BookChanges(const QuoteLevel* pushed, const QuoteLevel* held, uint32_t bestPrice, uint32_t bestVolume,
                     uint32_t deepPrice, uint32_t deepVolume) {
    using Lanes = int32_t __attribute__((vector_size(16)));
    const Lanes priceLanes = {-1, 0, -1, 0};
    const Lanes firstLevel = {-1, -1, 0, 0};
    const Lanes none = {0, 0, 0, 0};
    const auto changedAt = [&](int level) {
        Lanes a, b;
        memcpy(&a, &pushed[level], sizeof a);
        memcpy(&b, &held[level], sizeof b);
        return (a != b) & ((b != none) | priceLanes);
    };
    Lanes best = none;
    Lanes deep = none;
    int level = 0;
    if constexpr (n >= 2) {
        const Lanes changed = changedAt(0);
        best = changed & firstLevel;
        deep = changed & ~firstLevel;
        level = 2;
    }
#pragma GCC unroll 4
    for (; level + 2 <= n; level += 2) deep |= changedAt(level);
    uint32_t flags = 0;
    if (level < n) {
        const QuoteLevel& a = pushed[level];
        const QuoteLevel& b = held[level];
        const bool price = a.price != b.price;
        const bool volume = a.volume != b.volume && b.volume != 0;
        if (level == 0) {
            flags |= (price ? bestPrice : 0) | (volume ? bestVolume : 0);
        } else {
            flags |= (price ? deepPrice : 0) | (volume ? deepVolume : 0);
        }
    }
    if (best[0]) flags |= bestPrice;
    if (best[1]) flags |= bestVolume;
    if (deep[0] | deep[2]) flags |= deepPrice;
    if (deep[1] | deep[3]) flags |= deepVolume;
    return flags;
}

// One quote kind's layout, so that the book copies are fixed-size moves on the quote path.
template <int n, bool settlement>
int ApplyQuote(TRealDataClnt* client, int kind, const char* body) {
    using Record = std::conditional_t<settlement, RealSettleQuoteRecord<n>, RealQuoteRecord<n>>;
    // The fields before the book are read; the book is compared and copied where it lies in the body.
    Record r;
    memcpy(&r, body, offsetof(Record, bid));
    const auto* pushedBid = reinterpret_cast<const QuoteLevel*>(body + offsetof(Record, bid));
    const auto* pushedAsk = reinterpret_cast<const QuoteLevel*>(body + offsetof(Record, ask));
    Located at;
    if (!Locate(r.marketId, body + offsetof(Record, code), at)) return -2;
    if (QuoteRecordLog && client) QuoteRecordLog(*client, kind, body, at.item->code, at.market->marketIndex);
    QuoteRecord& q = *at.quote;

    uint32_t flags = 0;
    if (WholeMoved(r.currentVolume, q.currentVolume)) flags |= kChangedCurrentVolume;
    if (r.last != q.last) flags |= kChangedLast;
    if (WholeMoved(r.totalVolume, q.totalVolume)) flags |= kChangedTotalVolume;
    if constexpr (settlement) {
        if (r.settlement != q.settlement) flags |= kChangedSettlement;
    }
    if (!at.market->IsIndexVariety(at.item->variety)) {
        flags |= BookChanges<n>(pushedBid, q.bid, kChangedBidPrice, kChangedBidVolume, kChangedDeepBidPrice,
                                kChangedDeepBidVolume);
        flags |= BookChanges<n>(pushedAsk, q.ask, kChangedAskPrice, kChangedAskVolume, kChangedDeepAskPrice,
                                kChangedDeepAskVolume);
    }

    if (r.totalVolume > q.totalVolume ||
        ((flags & kChangedLast) && at.market->UpdatesWithoutVolume(at.item->variety))) {
        RecordTrade(q, at.trades);
        flags |= kTradeHappened;
        int32_t ask = q.ask[0].price, bid = q.bid[0].price;
        if (ask == 0 && bid == 0) {
            ask = pushedAsk[0].price;
            bid = pushedBid[0].price;
        }
        flags |= TradeSide(ask, bid, r.last);
    }

    memcpy(q.bid, pushedBid, n * sizeof(QuoteLevel));
    memcpy(q.ask, pushedAsk, n * sizeof(QuoteLevel));
    if (PricesDiffer(r, q) || flags != 0) {
        at.market->AdvanceClock(r.time);
        StampQuoteTime(q, *at.market);
    }
    q.high = r.high;
    q.low = r.low;
    q.last = r.last;
    if constexpr (settlement) q.settlement = r.settlement;
    q.totalVolume = r.totalVolume;
    q.openInterest = r.openInterest;
    q.amount = r.amount;
    q.currentVolume = r.currentVolume;
    q.averagePrice = r.averagePrice;

    Announce(at, flags, kRecordEvent);
    return RecordLengthOfKind(kind);
}

}  // namespace

int OnQuoteRecord(TRealDataClnt* client, int kind, const char* body) {
    switch (kind) {
        case kRecordQuote1:
            return ApplyQuote<1, false>(client, kind, body);
        case kRecordQuote5:
            return ApplyQuote<5, false>(client, kind, body);
        case kRecordQuote10:
            return ApplyQuote<10, false>(client, kind, body);
        case kRecordQuote3:
            return ApplyQuote<3, false>(client, kind, body);
        case kRecordSettleQuote1:
            return ApplyQuote<1, true>(client, kind, body);
        case kRecordSettleQuote5:
            return ApplyQuote<5, true>(client, kind, body);
        default:
            return -1;
    }
}

int OnIndexRecord(TRealDataClnt*, const char* body) {
    const RealIndexRecord r = ReadRecord<RealIndexRecord>(body);
    Located at;
    if (!Locate(r.marketId, r.code, at)) return -2;
    QuoteRecord& q = *at.quote;
    if (PricesDiffer(r, q)) {
        at.market->AdvanceClock(r.time);
        StampQuoteTime(q, *at.market);
    }
    const int32_t last = r.last;
    const double totalVolume = r.totalVolume;
    uint32_t flags = 0;
    if (last != q.last) flags |= kChangedLast;
    if (Whole(totalVolume) != Whole(q.totalVolume) && Whole(q.totalVolume) != 0) flags |= kChangedTotalVolume;
    if (totalVolume > q.totalVolume || ((flags & kChangedLast) && at.market->UpdatesWithoutVolume(at.item->variety))) {
        RecordTrade(q, at.trades);
        flags |= kTradeHappened;
    }
    // A volume that went down (a correction) is no trade volume.
    double increment = totalVolume - q.totalVolume;
    if (increment < -0.000001 || q.totalVolume == 0.0) increment = 0;
    const bool newCurrent = (flags & kTradeHappened) && increment != double(q.currentVolume);
    if (Whole(increment) != Whole(q.currentVolume) && Whole(q.currentVolume) != 0 && (flags & kTradeHappened))
        flags |= kChangedCurrentVolume;
    q.high = r.high;
    q.low = r.low;
    q.last = r.last;
    q.totalVolume = totalVolume;
    if (newCurrent) q.currentVolume = AsVolume(increment);
    q.amount = r.amount;
    memcpy(q.indexCounts, r.indexCounts, sizeof q.indexCounts);
    Announce(at, flags, kRecordEvent);
    return sizeof r;
}

int OnBaseRecord(TRealDataClnt*, const char* body) {
    const RealBaseRecord r = ReadRecord<RealBaseRecord>(body);
    Located at;
    if (!Locate(r.marketId, r.code, at)) return -2;
    QuoteRecord& q = *at.quote;
    q.prevClose = r.prevClose;
    q.prevSettlement = r.prevSettlement != 0 ? r.prevSettlement : r.prevClose;
    q.prevOpenInterest = r.prevOpenInterest;
    q.open = r.open;
    q.staticWord5 = r.staticWord5;
    q.settlement = r.settlement;
    q.limitUp = r.limitUp;
    q.limitDown = r.limitDown;
    q.referenceVolume = r.referenceVolume;
    Announce(at, kChangedSettlement, kBaseFieldsEvent);
    return sizeof r;
}

int OnOptionRecord(TRealDataClnt*, const char* body, int length) {
    TimeRecorder::Instance().Stamp(0, 1, 0);
    const RealOptionHead head = ReadRecord<RealOptionHead>(body);
    TMarketData* market = GetMarketByCode(head.marketId);
    if (!market) return -2;
    char code[21];
    CodeOf(head.code, code);
    NAMEITEM* item = FindInstrument(code, market->marketIndex);
    TimeRecorder::Instance().SetLastInstrument(0, item ? item->code : nullptr);
    if (!item) return -2;
    auto* center = static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
    const STKPTR stock(item);
    const int items = (length - int(sizeof head)) / int(sizeof(RealOptionItem));
    for (int i = 0; i < items && center; ++i) {
        const RealOptionItem item = ReadRecord<RealOptionItem>(body + sizeof head + i * sizeof(RealOptionItem));
        const double value = item.value;
        switch (item.id) {
            case kOptionHistoricalVolatility:
                center->SetOptionsField(stock, &value, 88, 8);
                break;
            case kOptionExerciseStyle: {
                const int32_t style = Whole32(value);
                center->SetOptionsField(stock, &style, 84, 4);
                break;
            }
            case kOptionExpiryDate: {
                const int32_t ymd = Whole32(value);
                const PackedDateTime date = PackedDateTime::Make(ymd / 10000, ymd / 100 % 100, ymd % 100);
                center->SetExpiryDate(stock, &date);
                const uint8_t set = 1;
                center->SetOptionsField(stock, &set, 60, 1);
                break;
            }
            case kOptionImpliedVolatility:
                center->SetOptionsField(stock, &value, 96, 8);
                break;
            case kOptionDelta:
                center->SetOptionsField(stock, &value, 104, 8);
                break;
            case kOptionGamma:
                center->SetOptionsField(stock, &value, 112, 8);
                break;
            case kOptionRho:
                center->SetOptionsField(stock, &value, 120, 8);
                break;
            case kOptionTheta:
                center->SetOptionsField(stock, &value, 128, 8);
                break;
            case kOptionVega:
                center->SetOptionsField(stock, &value, 136, 8);
                break;
            default:
                break;
        }
    }
    Announce(item, kOptionItemsReceived, kRecordEvent);
    return length;
}

int OnMessageNotice(TRealDataClnt*, const char*) {
    if (auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient())) info->RequestRealtimeMessages(false);
    return sizeof(RealMessageNotice);
}

int OnMarketTime(TRealDataClnt*, const char* body) {
    const RealMarketTime r = ReadRecord<RealMarketTime>(body);
    const uint8_t index = FindMarketByCode(r.marketId);
    if (index >= MarketCount) return -2;
    return ApplyMarketTime(index, r.date, r.time);
}

int OnMarketState(TRealDataClnt*, const char* body) {
    const RealMarketState r = ReadRecord<RealMarketState>(body);
    const uint8_t index = FindMarketByCode(r.marketId);
    TMarketData* market = index < MarketCount ? GetMarket(index) : nullptr;
    if (!market) return -2;
    const uint8_t state = r.state;
    const uint8_t old = market->marketState;
    if (state != old) {
        market->marketState = state;
        if (MainFrameHandle)
            PostMessage(MainFrameHandle, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventMarketState),
                        LPARAM(state | (uint32_t(index) << 8) | (uint32_t(old) << 16)));
    }
    if (state == kMarketRunning) ApplyMarketTime(index, r.date, r.time);
    return sizeof r;
}

int OnServerCommand(TRealDataClnt*, const char* body) {
    if (ReadRecord<RealServerCommand>(body).command == kForcedRestartCommand && MainFrameHandle)
        PostMessage(MainFrameHandle, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindCommand, kQuoteEventForcedRestart), 0);
    return sizeof(RealServerCommand);
}
