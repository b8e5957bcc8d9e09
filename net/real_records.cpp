// The handlers of the real-time records: quotes with and without a book, base fields, option analytics, market
// clock and state, and server commands, each applied in place to the market table and announced to the main frame.
#include "net/real_records.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <array>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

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
void CodeOf(const char* field, char (&code)[21]) {
    memcpy(code, field, 20);
    code[20] = '\0';
}

// Volumes arrive as floating point from outside: truncated to whole numbers they saturate, and NaN counts as 0.
[[gnu::always_inline]] inline int64_t Whole(double v) {
    // The processor's truncation gives INT64_MIN for NaN and for anything out of range: the usual volume is taken
    // with one compare.
    const int64_t w = _mm_cvttsd_si64(_mm_set_sd(v));
    if (w != INT64_MIN) return w;
    if (!(v == v)) return 0;
    return v > 0 ? INT64_MAX : INT64_MIN;
}

// Whether a volume moved in whole numbers from one that was not 0; equal values, the usual case, are not converted.
[[gnu::always_inline]] inline bool WholeMoved(double pushed, double held) {
    if (pushed == held) return false;
    const int64_t was = Whole(held);
    return was != 0 && Whole(pushed) != was;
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

// A record's market, entry, quote and last trades, and whether the entry's variety is an index (its book is copied,
// not compared) or takes price updates without volume (a new last is a trade).
struct Located {
    TMarketData* market;
    NAMEITEM* item;
    QuoteRecord* quote;
    RecentTrades* trades;
    uint16_t position;  // the entry's place in the name table
    bool indexVariety;
    bool updatesWithoutVolume;
};

// Where a pushed code was last found: a few hundred instruments stream all day, and their lookups in tables of
// tens of thousands of codes miss the caches. A slot chosen by the market id and the code field's bytes holds
// while the market table's generation stands, the market at its position still has that id, and both the pushed
// code field and the name entry's first bytes are those the lookup found equal; anything else is looked up again.
// One slot answers both lookups of a record. The kinds of the entry's variety are kept with it: a market's variety
// table is fixed for the life of the market object.
struct alignas(64) FoundCode {
    TMarketData* market;
    uint64_t entry[3];      // the entry's 24 bytes from its code: the code and its NUL
    uint64_t fieldHead[2];  // the pushed code field as it came: its first 16 bytes and its last 4
    uint32_t fieldTail;
    uint32_t generation;  // 0 in a slot never filled: the market table's count starts at 1
    int16_t marketId;
    uint16_t position;
    uint8_t index;
    uint8_t variety;
    bool indexVariety : 1;
    bool updatesWithoutVolume : 1;
};
// Two ways a set, the newest code in the first: a few codes that meet in a set do not push each other out.
constexpr uint32_t kFoundCodeSets = 2048;
FoundCode foundCodes[kFoundCodeSets][2];

// A code field's 20 bytes as two words and the four bytes left, each read where it lies.
struct CodeField {
    uint64_t head[2];
    uint32_t tail;
};

CodeField ReadCodeField(const char* field) {
    CodeField f;
    memcpy(f.head, field, sizeof f.head);
    memcpy(&f.tail, field + sizeof f.head, sizeof f.tail);
    return f;
}

void EntryWindow(const NAMEITEM* item, uint64_t (&entry)[3]) {
    memcpy(entry, reinterpret_cast<const char*>(item) + offsetof(NAMEITEM, code), sizeof entry);
}

// The set of a code field's first 16 bytes and its market id (a code's last four bytes are rare and only
// compared): the high bits of two multiplications.
static_assert(kFoundCodeSets == 1u << 11);
uint32_t FoundCodeSet(const CodeField& field, int16_t marketId) {
    const uint64_t h =
        ((field.head[0] ^ uint16_t(marketId)) * 0x9E3779B97F4A7C15ull) ^ (field.head[1] * 0xC2B2AE3D27D4EB4Full);
    return uint32_t(h >> 53);
}

// Whether the slot was filled for this field and the entry it points at still begins as it did.
[[gnu::always_inline]] inline bool SlotHolds(const FoundCode& found, const CodeField& field, const NAMEITEM* item) {
    // Word by word where the entry lies: a copy of the three would go through memory.
    const char* entry = reinterpret_cast<const char*>(item) + offsetof(NAMEITEM, code);
    const auto word = [entry](int i) {
        uint64_t w;
        memcpy(&w, entry + i * sizeof w, sizeof w);
        return w;
    };
    return ((field.head[0] ^ found.fieldHead[0]) | (field.head[1] ^ found.fieldHead[1]) |
            uint64_t(field.tail ^ found.fieldTail) | (word(0) ^ found.entry[0]) | (word(1) ^ found.entry[1]) |
            (word(2) ^ found.entry[2])) == 0;
}

void PrefetchPlace(const TMarketData& market, uint16_t position) {
    if (!market.quotes) return;
    const char* quote = reinterpret_cast<const char*>(market.quotes + position);
    for (size_t at = offsetof(QuoteRecord, high); at < sizeof(QuoteRecord); at += 64) __builtin_prefetch(quote + at, 1);
    __builtin_prefetch(quote + sizeof(QuoteRecord) - 1, 1);
}

// The slot's entry when the slot holds for this market id and code field; null otherwise.
[[gnu::always_inline]] inline NAMEITEM* HeldEntry(const FoundCode& found, int16_t marketId, const CodeField& field,
                                                  uint32_t generation) {
    if (found.generation != generation || found.marketId != marketId || found.index >= MarketCount ||
        MarketDefinitions[found.index].id != marketId)
        return nullptr;
    const TMarketData* market = found.market;
    if (found.position >= market->instrumentCount) return nullptr;
    PrefetchPlace(*market, found.position);
    NAMEITEM* candidate = &market->nameTable[found.position];
    return SlotHolds(found, field, candidate) ? candidate : nullptr;
}

// The latency recorder, asked by every pushed record.
TimeRecorder& quoteRecorder = TimeRecorder::Instance();

// The code looked up in its market's table, and the slot filled with what was found; null for either unknown.
[[gnu::noinline]] NAMEITEM* LookUpAndHold(FoundCode* set, int16_t marketId, const char* codeField,
                                          const CodeField& field, uint32_t generation) {
    const uint8_t index = FindMarketByCode(marketId);
    if (index >= MarketCount) return nullptr;
    TMarketData* market = GetMarket(index);
    if (!market || !market->nameTable) return nullptr;
    char code[21];
    CodeOf(codeField, code);
    NAMEITEM* item = FindInstrument(code, index);
    if (!item) return nullptr;
    set[1] = set[0];
    FoundCode& found = set[0];
    found.market = market;
    EntryWindow(item, found.entry);
    memcpy(found.fieldHead, field.head, sizeof field.head);
    found.fieldTail = field.tail;
    found.generation = generation;
    found.marketId = marketId;
    found.position = uint16_t(item - market->nameTable);
    found.index = index;
    // Never the entry's variety, so its kinds are read by the caller.
    found.variety = uint8_t(item->variety + 1);
    return item;
}

// The market by id and the instrument by code, stamped for the latency recorder; false for either unknown. Inline
// in each handler: every pushed record asks it, and its answer stays in registers.
[[gnu::always_inline]] inline bool Locate(int16_t marketId, const char* codeField, Located& out) {
    TimeRecorder& recorder = quoteRecorder;
    const bool recording = recorder.IsRecording();
    if (recording) recorder.Stamp(0, 1, 0);
    const CodeField field = ReadCodeField(codeField);
    FoundCode* const set = foundCodes[FoundCodeSet(field, marketId)];
    const uint32_t generation = MarketTableGeneration();
    FoundCode* found = &set[0];
    NAMEITEM* item = HeldEntry(*found, marketId, field, generation);
    if (!item) {
        found = &set[1];
        item = HeldEntry(*found, marketId, field, generation);
    }
    if (!item) {
        found = &set[0];
        item = LookUpAndHold(set, marketId, codeField, field, generation);
    }
    if (recording) recorder.SetLastInstrument(0, item ? item->code : nullptr);
    if (!item) return false;
    TMarketData* market = found->market;
    if (!market->quotes || item->ownIndex >= market->instrumentCount) return false;
    if (found->variety != item->variety) {
        found->variety = item->variety;
        found->indexVariety = market->IsIndexVariety(item->variety);
        found->updatesWithoutVolume = market->UpdatesWithoutVolume(item->variety);
    }
    market->NoteQuoteDay(item->ownIndex);
    out = {market,
           item,
           &market->quotes[item->ownIndex],
           market->recentTrades ? &market->recentTrades[item->ownIndex] : nullptr,
           found->position,
           found->indexVariety,
           found->updatesWithoutVolume};
    return true;
}

static_assert((kQuoteEventRingSize & (kQuoteEventRingSize - 1)) == 0);
// The ring's next slot: a mask, which also keeps any index the ring holds within it.
int NextRingIndex(int index) {
    return (index + 1) & (kQuoteEventRingSize - 1);
}

// A located instrument announced: its reference's variety read again from the entry at its position, as a
// reference's assignment does, without looking the market up again. The reference is put together in a register:
// its bytes stored one by one and read back whole would wait on each store.
[[gnu::always_inline]] inline void Announce(const Located& at, uint32_t flags, WPARAM event) {
    const NAMEITEM* item = at.item;
    const uint8_t market = item->market;
    const uint16_t index = item->ownIndex;
    uint8_t variety;
    if (market < MarketCount && market == at.market->marketIndex && index == at.position) {
        // The usual entry, at its own index.
        variety = item->variety;
    } else if (market < MarketCount && market == at.market->marketIndex && index < at.market->instrumentCount) {
        variety = at.market->nameTable[index].variety;
    } else {
        STKPTR stock;
        stock.market = market;
        stock.index = index;
        stock.Validate();
        variety = stock.variety;
    }
    const uint32_t packed = market | uint32_t(variety) << 8 | uint32_t(index) << 16;
    QuoteEventSlot& slot = QuoteEventRing.slots[QuoteEventRing.writeIndex];
    memcpy(static_cast<void*>(&slot.stock), &packed, sizeof packed);
    slot.flags = flags;
    QuoteEventRing.writeIndex = NextRingIndex(QuoteEventRing.writeIndex);
    if (MainFrameHandle) SendMessage(MainFrameHandle, WM_QUOTE_EVENT, event, reinterpret_cast<LPARAM>(&slot));
}

void Announce(const NAMEITEM* item, uint32_t flags, WPARAM event) {
    QuoteEventSlot& slot = QuoteEventRing.slots[QuoteEventRing.writeIndex];
    slot.stock = STKPTR(item);
    slot.flags = flags;
    QuoteEventRing.writeIndex = NextRingIndex(QuoteEventRing.writeIndex);
    if (MainFrameHandle) SendMessage(MainFrameHandle, WM_QUOTE_EVENT, event, reinterpret_cast<LPARAM>(&slot));
}

// The three last-trade arrays move one place back and take the quote as it stood before the trade: its last and
// its best bid and ask, or the last where the book had none.
void RecordTrade(int32_t last, int32_t bid, int32_t ask, RecentTrades* h) {
    if (!h) return;
    memmove(&h->price[1], &h->price[0], 4 * sizeof(int32_t));
    memmove(&h->bid[1], &h->bid[0], 4 * sizeof(int32_t));
    memmove(&h->ask[1], &h->ask[0], 4 * sizeof(int32_t));
    h->price[0] = last;
    h->bid[0] = bid != 0 ? bid : last;
    h->ask[0] = ask != 0 ? ask : last;
}

// Buyer- or seller-initiated by where the price met the book before the trade (the record's own book when the
// quote had none).
[[gnu::always_inline]] inline uint32_t TradeSide(int32_t ask, int32_t bid, int32_t price) {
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

// A field of a record where it lies in the body.
template <typename T>
T FieldAt(const char* body, size_t offset) {
    T v;
    memcpy(&v, body + offset, sizeof v);
    return v;
}

using Lanes = int32_t __attribute__((vector_size(16)));

// Two levels of a book, lanes price, volume, price, volume; one level alone fills the first two lanes.
template <int levels>
Lanes LevelsAt(const QuoteLevel* book) {
    Lanes v = {0, 0, 0, 0};
    memcpy(&v, book, levels * sizeof(QuoteLevel));
    return v;
}

// The changes of one side of the book, and the pushed side copied over the held one: a price that moved, or a
// volume that moved from one that was not 0. Lanes: best price, best volume, a deeper price, a deeper volume; each
// all ones where it changed. Two levels are compared at once; an odd depth's last level alone.
template <int n>
[[gnu::always_inline]] inline Lanes CompareAndCopySide(const char* pushedSide, QuoteLevel* held) {
    // The lanes that stayed are gathered, each pair's ANDed in: a lane stayed where it is equal, or where it is a
    // volume held as 0 (a price lane or-ed with ones is never 0).
    const Lanes priceLanes = {-1, 0, -1, 0};
    const Lanes zero = {0, 0, 0, 0};
    const Lanes ones = {-1, -1, -1, -1};
    Lanes deepStayed = ones;
    Lanes bestStayed = ones;
    const auto* pushed = reinterpret_cast<const QuoteLevel*>(pushedSide);
#pragma GCC unroll 8
    for (int level = 0; level < n; level += 2) {
        constexpr int kPair = 2;
        const int levels = n - level >= kPair ? kPair : 1;
        Lanes a, b;
        if (levels == kPair) {
            a = LevelsAt<2>(pushed + level);
            b = LevelsAt<2>(held + level);
            memcpy(held + level, &a, sizeof a);
        } else {
            a = LevelsAt<1>(pushed + level);
            b = LevelsAt<1>(held + level);
            memcpy(held + level, &a, sizeof(QuoteLevel));
        }
        const Lanes stayed = (a == b) | ((b | priceLanes) == zero);
        if (level == 0)
            bestStayed = stayed;
        else
            deepStayed &= stayed;
    }
    // The best pair's second level is a deeper one; the deeper lanes of every other pair fold onto lanes 2 and 3.
    const Lanes upper = {0, 0, -1, -1};
    const Lanes folded = ~(deepStayed & __builtin_shufflevector(deepStayed, deepStayed, 2, 3, 0, 1));
    return ~bestStayed | (folded & upper);
}

// The book flags of both sides from their lanes.
[[gnu::always_inline]] inline uint32_t BookFlags(Lanes bid, Lanes ask) {
    const Lanes bidFlags = {kChangedBidPrice, kChangedBidVolume, kChangedDeepBidPrice, kChangedDeepBidVolume};
    const Lanes askFlags = {kChangedAskPrice, kChangedAskVolume, kChangedDeepAskPrice, kChangedDeepAskVolume};
    Lanes v = (bid & bidFlags) | (ask & askFlags);
    v |= __builtin_shufflevector(v, v, 2, 3, 0, 1);
    v |= __builtin_shufflevector(v, v, 1, 0, 3, 2);
    return uint32_t(v[0]);
}

// The wide path, where the processor has AVX2: four levels compared and copied at a time.
#define VX_WIDE __attribute__((target("avx2")))

// A lane stayed where it is equal, or where it is a volume held as 0 (a price lane or-ed with ones is never 0).
VX_WIDE inline __m256i StayedLanes(__m256i pushed, __m256i held) {
    const __m256i prices = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    return _mm256_or_si256(_mm256_cmpeq_epi32(pushed, held),
                           _mm256_cmpeq_epi32(_mm256_or_si256(held, prices), _mm256_setzero_si256()));
}
VX_WIDE inline __m128i StayedLanes(__m128i pushed, __m128i held) {
    const __m128i prices = _mm_setr_epi32(-1, 0, -1, 0);
    return _mm_or_si128(_mm_cmpeq_epi32(pushed, held),
                        _mm_cmpeq_epi32(_mm_or_si128(held, prices), _mm_setzero_si128()));
}

// The lanes that stayed of one chunk of a side from byte at (four levels, two, or one with its other two lanes
// stayed), the pushed bytes copied over the held ones.
template <int size, int at>
VX_WIDE inline auto StayedChunk(const char* pushed, char* held) {
    if constexpr (size - at >= 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pushed + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(held + at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(held + at), a);
        return StayedLanes(a, b);
    } else if constexpr (size - at >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pushed + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(held + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(held + at), a);
        return StayedLanes(a, b);
    } else {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pushed + at));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(held + at));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(held + at), a);
        return StayedLanes(a, b);
    }
}

// Four lanes: a price and a volume lane twice, ANDed from a chunk's lanes.
VX_WIDE inline __m128i FoldLanes(__m256i lanes) {
    return _mm_and_si128(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
}
VX_WIDE inline __m128i FoldLanes(__m128i lanes) {
    return lanes;
}

// The lanes of the chunks from byte at on, folded to four and ANDed; all ones when none is left.
template <int size, int at>
VX_WIDE inline __m128i DeepStayed(const char* pushed, char* held) {
    if constexpr (size - at < int(sizeof(QuoteLevel))) {
        return _mm_set1_epi32(-1);
    } else {
        constexpr int chunk = size - at >= 32 ? 32 : size - at >= 16 ? 16 : 8;
        return _mm_and_si128(FoldLanes(StayedChunk<size, at>(pushed, held)),
                             DeepStayed<size, at + chunk>(pushed, held));
    }
}

// One side of n levels compared and copied: four lanes, the best price and volume, and the deeper prices and
// volumes all, each all ones where it stayed.
template <int n>
VX_WIDE inline __m128i SideStayed(const char* pushed, QuoteLevel* heldSide) {
    constexpr int size = n * int(sizeof(QuoteLevel));
    constexpr int first = size >= 32 ? 32 : size >= 16 ? 16 : 8;
    char* held = reinterpret_cast<char*>(heldSide);
    const auto lanes = StayedChunk<size, 0>(pushed, held);
    __m128i best;
    if constexpr (first == 32)
        best = _mm256_castsi256_si128(lanes);
    else
        best = lanes;
    // The best level's lanes take no part in the deeper ones.
    __m128i deep;
    if constexpr (first == 32)
        deep = FoldLanes(_mm256_or_si256(lanes, _mm256_setr_epi32(-1, -1, 0, 0, 0, 0, 0, 0)));
    else
        deep = _mm_or_si128(lanes, _mm_setr_epi32(-1, -1, 0, 0));
    deep = _mm_and_si128(deep, DeepStayed<size, first>(pushed, held));
    deep = _mm_and_si128(deep, _mm_shuffle_epi32(deep, 0x4E));
    return _mm_blend_epi32(best, deep, 0xC);
}

// The book flags by the lanes that changed, four a side (bit 0 the best bid price, 1 its volume, 2 a deeper bid
// price, 3 a deeper bid volume; bits 4 to 7 the same of the ask side).
constexpr std::array<uint16_t, 256> kBookFlags = [] {
    std::array<uint16_t, 256> flags{};
    const uint32_t bits[8] = {kChangedBidPrice, kChangedBidVolume, kChangedDeepBidPrice, kChangedDeepBidVolume,
                              kChangedAskPrice, kChangedAskVolume, kChangedDeepAskPrice, kChangedDeepAskVolume};
    for (int changed = 0; changed < 256; ++changed)
        for (int bit = 0; bit < 8; ++bit)
            if (changed & (1 << bit)) flags[size_t(changed)] = uint16_t(flags[size_t(changed)] | bits[bit]);
    return flags;
}();

// Both sides of an n-level book compared and copied, and their flags.
template <int n>
VX_WIDE inline uint32_t CompareAndCopyBookWide(const char* pushedBid, QuoteRecord& q) {
    const __m128i bid = SideStayed<n>(pushedBid, q.bid);
    const __m128i ask = SideStayed<n>(pushedBid + n * sizeof(QuoteLevel), q.ask);
    const uint32_t stayed =
        uint32_t(_mm_movemask_ps(_mm_castsi128_ps(bid))) | uint32_t(_mm_movemask_ps(_mm_castsi128_ps(ask))) << 4;
    return kBookFlags[~stayed & 0xFF];
}

// One quote kind's layout: the fields are read where they lie in the body, and the book is compared and copied
// there in fixed-size moves.
template <int n, bool settlement>
constexpr int kQuoteKind = settlement ? (n == 1 ? kRecordSettleQuote1 : kRecordSettleQuote5)
                           : n == 1   ? kRecordQuote1
                           : n == 5   ? kRecordQuote5
                           : n == 10  ? kRecordQuote10
                                      : kRecordQuote3;

// The logging hook and the client's log settings, read once for a run of records: neither changes while the
// records of a frame are applied.
struct QuoteLogging {
    QuoteRecordLogger hook;  // null when nothing logs
    TRealDataClnt* client;
    const char* logCode;
    int16_t testMarket;

    explicit QuoteLogging(TRealDataClnt* c)
        : hook(c ? QuoteRecordLog : nullptr),
          client(c),
          logCode(c ? c->LogCode() : nullptr),
          testMarket(c ? c->TestMarket() : 0) {}
};

template <int n, bool settlement, bool wide>
[[gnu::always_inline]] inline int ApplyQuote(const QuoteLogging& log, const char* body) {
    using Record = std::conditional_t<settlement, RealSettleQuoteRecord<n>, RealQuoteRecord<n>>;
    constexpr int kind = kQuoteKind<n, settlement>;
    Located at;
    if (!Locate(FieldAt<int16_t>(body, offsetof(Record, marketId)), body + offsetof(Record, code), at)) return -2;
    if (log.hook && QuoteLogsTake(log.logCode, log.testMarket, at.market->marketId))
        log.hook(*log.client, kind, body, at.item->code, at.market->marketIndex);
    QuoteRecord& q = *at.quote;
    const int32_t high = FieldAt<int32_t>(body, offsetof(Record, high));
    const int32_t low = FieldAt<int32_t>(body, offsetof(Record, low));
    const int32_t last = FieldAt<int32_t>(body, offsetof(Record, last));
    const double totalVolume = FieldAt<double>(body, offsetof(Record, totalVolume));
    const float currentVolume = FieldAt<float>(body, offsetof(Record, currentVolume));

    uint32_t flags = 0;
    // Equal volumes, the current volume's usual case, are told apart here without a call.
    if (currentVolume != q.currentVolume && WholeMoved(currentVolume, q.currentVolume)) flags |= kChangedCurrentVolume;
    if (last != q.last) flags |= kChangedLast;
    if (totalVolume != q.totalVolume && WholeMoved(totalVolume, q.totalVolume)) flags |= kChangedTotalVolume;
    int32_t settlementPrice = 0;
    if constexpr (settlement) {
        settlementPrice = FieldAt<int32_t>(body, offsetof(Record, settlement));
        if (settlementPrice != q.settlement) flags |= kChangedSettlement;
    }
    // The best prices before the record, for the trade it may bring.
    const int32_t heldBid = q.bid[0].price;
    const int32_t heldAsk = q.ask[0].price;
    const char* pushedBid = body + offsetof(Record, bid);
    const char* pushedAsk = body + offsetof(Record, ask);
    if (at.indexVariety) {
        memcpy(q.bid, pushedBid, n * sizeof(QuoteLevel));
        memcpy(q.ask, pushedAsk, n * sizeof(QuoteLevel));
    } else if constexpr (wide) {
        flags |= CompareAndCopyBookWide<n>(pushedBid, q);
    } else {
        const Lanes bid = CompareAndCopySide<n>(pushedBid, q.bid);
        const Lanes ask = CompareAndCopySide<n>(pushedAsk, q.ask);
        flags |= BookFlags(bid, ask);
    }

    if (totalVolume > q.totalVolume || ((flags & kChangedLast) && at.updatesWithoutVolume)) {
        RecordTrade(q.last, heldBid, heldAsk, at.trades);
        flags |= kTradeHappened;
        int32_t ask = heldAsk, bid = heldBid;
        if (ask == 0 && bid == 0) {
            ask = q.ask[0].price;
            bid = q.bid[0].price;
        }
        flags |= TradeSide(ask, bid, last);
    }

    // A new last is among the flags.
    if (high != q.high || low != q.low || flags != 0) {
        at.market->AdvanceClock(FieldAt<uint32_t>(body, offsetof(Record, time)));
        StampQuoteTime(q, *at.market);
    }
    q.high = high;
    q.low = low;
    q.last = last;
    if constexpr (settlement) q.settlement = settlementPrice;
    q.totalVolume = totalVolume;
    q.openInterest = FieldAt<uint32_t>(body, offsetof(Record, openInterest));
    q.amount = FieldAt<double>(body, offsetof(Record, amount));
    q.currentVolume = currentVolume;
    q.averagePrice = FieldAt<int32_t>(body, offsetof(Record, averagePrice));

    Announce(at, flags, kRecordEvent);
    return int(sizeof(Record));
}

// A record's header where it lies.
RealtimeRecordHeader HeaderAt(const char* body, int position) {
    RealtimeRecordHeader h;
    memcpy(&h, body + position, sizeof h);
    return h;
}

// A run of one quote kind's records: a frame of quotes is mostly of one kind, and each record of the run is taken
// here without a return to the stream's loop. The first record is the caller's checked one; the next ones are taken
// while they are of this kind, whole and no shorter than the kind.
template <int n, bool settlement, bool wide>
[[gnu::always_inline]] inline int ApplyQuoteRun(TRealDataClnt* client, const char* body, int length, int position) {
    constexpr int kind = kQuoteKind<n, settlement>;
    constexpr int size = RecordLengthOfKind(kind);
    const QuoteLogging log(client);
    const char* at = body + position;
    const char* const end = body + length;
    int declared = HeaderAt(at, 0).Length();
    for (;;) {
        ApplyQuote<n, settlement, wide>(log, at + kRecordHeaderSize);
        at += kRecordHeaderSize + declared;
        if (end - at < kRecordHeaderSize) break;
        const RealtimeRecordHeader next = HeaderAt(at, 0);
        declared = next.Length();
        if (next.Kind() != kind || declared < size || declared > end - at - kRecordHeaderSize) break;
    }
    return int(at - body);
}
template <int n, bool settlement>
int QuoteRunNarrow(TRealDataClnt* client, const char* body, int length, int position) {
    return ApplyQuoteRun<n, settlement, false>(client, body, length, position);
}
// Flattened: the wide compare is inlined once the handler's body is, which takes its target.
template <int n, bool settlement>
[[gnu::flatten]] VX_WIDE int QuoteRunWide(TRealDataClnt* client, const char* body, int length, int position) {
    return ApplyQuoteRun<n, settlement, true>(client, body, length, position);
}

// The other kinds, a record at a time.
template <int (*handler)(TRealDataClnt*, const char*)>
int OneRecord(TRealDataClnt* client, const char* body, int, int position) {
    handler(client, body + position + kRecordHeaderSize);
    return position + kRecordHeaderSize + HeaderAt(body, position).Length();
}
int OneOptionRecord(TRealDataClnt* client, const char* body, int, int position) {
    const int declared = HeaderAt(body, position).Length();
    OnOptionRecord(client, body + position + kRecordHeaderSize, declared);
    return position + kRecordHeaderSize + declared;
}

// The kinds' table with the quote handlers of one path.
template <bool wide>
constexpr std::array<RecordKind, 64> KindTable() {
    std::array<RecordKind, 64> table{};
    const auto quote = [&](int kind, RecordHandler narrow, RecordHandler wideHandler) {
        table[size_t(kind)] = {wide ? wideHandler : narrow, RecordLengthOfKind(kind)};
    };
    quote(kRecordQuote1, QuoteRunNarrow<1, false>, QuoteRunWide<1, false>);
    quote(kRecordQuote5, QuoteRunNarrow<5, false>, QuoteRunWide<5, false>);
    quote(kRecordQuote10, QuoteRunNarrow<10, false>, QuoteRunWide<10, false>);
    quote(kRecordQuote3, QuoteRunNarrow<3, false>, QuoteRunWide<3, false>);
    quote(kRecordSettleQuote1, QuoteRunNarrow<1, true>, QuoteRunWide<1, true>);
    quote(kRecordSettleQuote5, QuoteRunNarrow<5, true>, QuoteRunWide<5, true>);
    table[kRecordIndexQuote] = {OneRecord<OnIndexRecord>, RecordLengthOfKind(kRecordIndexQuote)};
    table[kRecordBaseFields] = {OneRecord<OnBaseRecord>, RecordLengthOfKind(kRecordBaseFields)};
    table[kRecordOptionItems] = {OneOptionRecord, kOptionRecordFixed};
    table[kRecordMessageNotice] = {OneRecord<OnMessageNotice>, RecordLengthOfKind(kRecordMessageNotice)};
    table[kRecordMarketTime] = {OneRecord<OnMarketTime>, RecordLengthOfKind(kRecordMarketTime)};
    table[kRecordMarketState] = {OneRecord<OnMarketState>, RecordLengthOfKind(kRecordMarketState)};
    table[kRecordServerCommand] = {OneRecord<OnServerCommand>, RecordLengthOfKind(kRecordServerCommand)};
    return table;
}
constexpr std::array<RecordKind, 64> kNarrowKinds = KindTable<false>();
constexpr std::array<RecordKind, 64> kWideKinds = KindTable<true>();

bool HasWidePath() {
    // Also asked before main, ahead of the library's own set-up of what it reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

const RecordKind* RecordKinds = kNarrowKinds.data();

namespace {
// The wide handlers from the start where the processor has them.
[[maybe_unused]] const bool wideChosen = UseWideQuoteHandlers(true);
}  // namespace

bool UseWideQuoteHandlers(bool wide) {
    wide = wide && HasWidePath();
    RecordKinds = wide ? kWideKinds.data() : kNarrowKinds.data();
    return wide;
}

int OnQuoteRecord(TRealDataClnt* client, int kind, const char* body) {
    switch (kind) {
        case kRecordQuote1:
            return ApplyQuote<1, false, false>(QuoteLogging(client), body);
        case kRecordQuote5:
            return ApplyQuote<5, false, false>(QuoteLogging(client), body);
        case kRecordQuote10:
            return ApplyQuote<10, false, false>(QuoteLogging(client), body);
        case kRecordQuote3:
            return ApplyQuote<3, false, false>(QuoteLogging(client), body);
        case kRecordSettleQuote1:
            return ApplyQuote<1, true, false>(QuoteLogging(client), body);
        case kRecordSettleQuote5:
            return ApplyQuote<5, true, false>(QuoteLogging(client), body);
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
        RecordTrade(q.last, q.bid[0].price, q.ask[0].price, at.trades);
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
