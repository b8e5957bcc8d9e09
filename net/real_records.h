// The records of the real-time channel: the 2-byte record header, the kinds and their lengths, the change flags
// and the quote-event ring that hands applied quotes to the main frame, and the handlers that apply each kind to
// the market table.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/packed_date_time.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"

class TRealDataClnt;

enum RealtimeRecordKind : uint8_t {
    kRecordQuote1 = 1,
    kRecordQuote5 = 2,
    kRecordQuote10 = 3,
    kRecordQuote3 = 4,
    kRecordSettleQuote1 = 5,
    kRecordSettleQuote5 = 6,
    kRecordIndexQuote = 10,
    kRecordBaseFields = 11,
    kRecordOptionItems = 12,
    kRecordMessageNotice = 30,
    kRecordMarketTime = 31,
    kRecordMarketState = 32,
    kRecordServerCommand = 40,
};

// u16 little-endian: bits 0-5 the kind, bits 6-15 the body length (0 to 1023) after the header.
struct RealtimeRecordHeader {
    uint16_t bits;

    int Kind() const { return bits & 0x3F; }
    int Length() const { return bits >> 6; }
    static RealtimeRecordHeader Make(int kind, int length) {
        return {static_cast<uint16_t>((kind & 0x3F) | (length << 6))};
    }
};
static_assert(sizeof(RealtimeRecordHeader) == 2);

constexpr int kRecordHeaderSize = 2;
constexpr int kMaxRecordLength = 1023;
constexpr int kOptionRecordFixed = 23;  // RealOptionHead
constexpr int kOptionItemSize = 10;     // RealOptionItem
constexpr uint16_t kForcedRestartCommand = 12230;

#pragma pack(push, 1)
// A quote with n book levels (1, 5, 10 or 3).
template <int n>
struct RealQuoteRecord {
    int16_t marketId;
    uint32_t time;  // the market clock
    int32_t high;
    int32_t low;
    int32_t last;
    double totalVolume;
    uint32_t openInterest;
    double amount;
    float currentVolume;
    char code[21];
    int32_t averagePrice;
    QuoteLevel bid[n];
    QuoteLevel ask[n];
};
// A quote with the settlement price, which moves every field behind it on by 4 bytes.
template <int n>
struct RealSettleQuoteRecord {
    int16_t marketId;
    uint32_t time;
    int32_t high;
    int32_t low;
    int32_t last;
    int32_t settlement;
    double totalVolume;
    uint32_t openInterest;
    double amount;
    float currentVolume;
    char code[21];
    int32_t averagePrice;
    QuoteLevel bid[n];
    QuoteLevel ask[n];
};
struct RealIndexRecord {
    int16_t marketId;
    uint32_t time;
    int32_t high;
    int32_t low;
    int32_t last;
    double totalVolume;
    double amount;
    uint8_t unread34[6];
    int16_t indexCounts[3];
    uint8_t unread46[4];
    char code[21];
};
// The fields of a quote that change at most once a day.
struct RealBaseRecord {
    int16_t marketId;
    int32_t prevClose;
    int32_t prevSettlement;
    uint32_t prevOpenInterest;
    int32_t open;
    int32_t staticWord5;
    int32_t settlement;
    int32_t limitUp;
    int32_t limitDown;
    char code[21];
    double referenceVolume;
    uint8_t unread63[8];
};
// Option analytics: this head, then items to the record's own length.
struct RealOptionHead {
    int16_t marketId;
    char code[21];
};
struct RealOptionItem {
    uint16_t id;
    double value;
};
// Only tells that new messages wait on the info server; its bytes are not read.
struct RealMessageNotice {
    uint8_t unread[86];
};
struct RealMarketTime {
    int16_t marketId;
    uint32_t date;  // YYYYMMDD
    uint32_t time;  // HHMMSS, night hours past 24
};
struct RealMarketState {
    int16_t marketId;
    uint8_t state;
    uint32_t date;  // read when the state is running
    uint32_t time;
};
struct RealServerCommand {
    uint16_t command;
    uint8_t unread[72];
};
#pragma pack(pop)
static_assert(sizeof(RealQuoteRecord<1>) == 83 && sizeof(RealQuoteRecord<5>) == 147);
static_assert(sizeof(RealQuoteRecord<10>) == 227 && sizeof(RealQuoteRecord<3>) == 115);
static_assert(sizeof(RealSettleQuoteRecord<1>) == 87 && sizeof(RealSettleQuoteRecord<5>) == 151);
static_assert(sizeof(RealIndexRecord) == 71);
static_assert(sizeof(RealBaseRecord) == 71);
static_assert(sizeof(RealOptionHead) == 23 && sizeof(RealOptionItem) == 10);
static_assert(sizeof(RealMessageNotice) == 86);
static_assert(sizeof(RealMarketTime) == 10);
static_assert(sizeof(RealMarketState) == 11);
static_assert(sizeof(RealServerCommand) == 74);

// A record's fixed layout read from anywhere in a body that holds it whole.
template <typename Record>
Record ReadRecord(const char* body) {
    Record r;
    memcpy(&r, body, sizeof r);
    return r;
}

// The body length a kind's handler reads; 0 for kind 12, whose length is its own; -1 for a kind without handler.
// Constant: the kinds' table is made from it.
constexpr int RecordLengthOfKind(int kind) {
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

#pragma pack(push, 1)
struct QuoteEventSlot {
    STKPTR stock;
    uint32_t flags;  // QuoteChangeFlags
};
#pragma pack(pop)
static_assert(sizeof(QuoteEventSlot) == 8);

constexpr int kQuoteEventRingSize = 1024;
// The main frame reads a slot while the handler that filled it waits; events sent again from within that handling
// take the following slots, so a slot is not reused before the ring has gone round.
struct QuoteEventRingState {
    QuoteEventSlot slots[kQuoteEventRingSize];
    int writeIndex;
};
// The GUI thread's: filled by the real-time client's handlers and read by the main frame, both on that thread.
extern QuoteEventRingState QuoteEventRing;

// Which decoder a compressed real-time body is tried with first: 0 untried, 1 LZW, 2 zlib. Shared by every
// real-time client for the life of the process. The GUI thread's, where every real-time frame is decoded.
extern int DecompressMode;
// The last market-time record's clock, in the base time zone; the info client reads it. The GUI thread's.
extern PackedDateTime ServerClock;

enum OptionFieldId : uint16_t {
    kOptionHistoricalVolatility = 6,
    kOptionExerciseStyle = 3003,
    kOptionExpiryDate = 3005,
    kOptionImpliedVolatility = 3008,
    kOptionDelta = 3009,
    kOptionGamma = 3010,
    kOptionRho = 3011,
    kOptionTheta = 3012,
    kOptionVega = 3013,
};

// A kind's handler: applies the record at position of body (whole, of its kind, at least minLength long), and
// the records of the same kind right behind it that it takes; returns the position behind the last one applied.
using RecordHandler = int (*)(TRealDataClnt* client, const char* body, int length, int position);
struct RecordKind {
    RecordHandler handler;  // null for a kind without handler
    int minLength;
};
// By kind (0 to 63). The quote kinds compare their book four levels at a time where the processor has AVX2.
extern const RecordKind* RecordKinds;
// Takes the wide quote handlers, or the others (tests check both); the wide ones only where the processor has them.
// True when the wide ones are taken.
bool UseWideQuoteHandlers(bool wide);

// The handlers: each takes the record body, whose length the caller has checked against RecordLengthOfKind, and
// returns the length it read, or -2 for a market or instrument the terminal does not hold.
int OnQuoteRecord(TRealDataClnt* client, int kind, const char* body);
int OnIndexRecord(TRealDataClnt* client, const char* body);
int OnBaseRecord(TRealDataClnt* client, const char* body);
int OnOptionRecord(TRealDataClnt* client, const char* body, int length);
int OnMessageNotice(TRealDataClnt* client, const char* body);
int OnMarketTime(TRealDataClnt* client, const char* body);
int OnMarketState(TRealDataClnt* client, const char* body);
int OnServerCommand(TRealDataClnt* client, const char* body);

// The logging of one quote record of kinds 1 to 6, called after the instrument was found and before the quote is
// applied, for a record the client's log settings take (QuoteLogsTake); null when no log is installed. Set and
// called on the GUI thread only.
using QuoteRecordLogger = void (*)(const TRealDataClnt& client, int kind, const char* body, const char* code,
                                   int marketIndex);
extern QuoteRecordLogger QuoteRecordLog;
