// The records of the real-time channel: the 2-byte record header, the kinds and their lengths, the change flags
// and the quote-event ring that hands applied quotes to the main frame, and the handlers that apply each kind to
// the market table.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"
#include "marketdata/quote_change_flags.h"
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
constexpr int kOptionRecordFixed = 23;
constexpr int kOptionItemSize = 10;
constexpr uint16_t kForcedRestartCommand = 12230;

// The body length a kind's handler reads; 0 for kind 12, whose length is its own; -1 for a kind without handler.
int RecordLengthOfKind(int kind);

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
extern QuoteEventRingState QuoteEventRing;

// Which decoder a compressed real-time body is tried with first: 0 untried, 1 LZW, 2 zlib. Shared by every
// real-time client for the life of the process.
extern int DecompressMode;
// The last market-time record's clock, in the base time zone; the info client reads it.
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
// applied; null when no log is installed.
using QuoteRecordLogger = void (*)(const TRealDataClnt& client, int kind, const char* body, const char* code,
                                   int marketIndex);
extern QuoteRecordLogger QuoteRecordLog;
