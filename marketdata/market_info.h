// Market definitions: the 1743-byte MKTINFO records of ..\cfg\mkinfo.cfg with their varieties and trading
// sessions, the process-wide definition table they load into, and the variety lookup by code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kMaxMarkets = 128;
constexpr int kMaxVarieties = 32;
constexpr int kMaxSessions = 4;

#pragma pack(push, 1)
struct VARIETYINFO {
    uint8_t kind;
    uint8_t reserved1[21];  // stored, never read
    char code[9];
    uint8_t sessionCount;
    uint16_t sessionStart[kMaxSessions];  // HHMM in the file, minutes in memory
    uint16_t sessionEnd[kMaxSessions];    // the end minute itself lies outside the session
    uint8_t reserved2;
    uint16_t currentPosition;  // the market's current minute on this variety's timeline
    uint16_t totalMinutes;     // sum of the session lengths
};

struct MKTINFO {
    int16_t id;
    uint8_t kind;
    char name[21];
    char folder[9];
    int16_t zoneHours;
    uint16_t capacity;
    uint16_t varietyCount;
    uint16_t openMinute;   // HHMM in the file, minutes in memory
    uint16_t closeMinute;  // 1440 or more: the trading day runs past midnight
    VARIETYINFO varieties[kMaxVarieties];
    char extension[4];
};
#pragma pack(pop)
static_assert(sizeof(VARIETYINFO) == 53);
static_assert(sizeof(MKTINFO) == 1743);

// The file: an 8-byte version stamp, the market count, then 128 records.
constexpr size_t kMarketTableHeader = 10;
constexpr size_t kMarketTableFileSize = kMarketTableHeader + kMaxMarkets * sizeof(MKTINFO);
static_assert(kMarketTableFileSize == 223114);

// Market kinds.
constexpr uint8_t kMarketStocks = 0;
constexpr uint8_t kMarketFutures = 1;
constexpr uint8_t kMarketForex = 2;
constexpr uint8_t kMarketGlobalIndex = 3;
constexpr uint8_t kMarketForeignFutures = 4;
constexpr uint8_t kMarketSpot = 5;
constexpr uint8_t kMarketHongKong = 6;
constexpr uint8_t kMarketBlockIndex = 7;
constexpr uint8_t kMarketBonds = 8;

// The label the market list shows for a market kind.
const char* MarketKindLabel(uint8_t kind);

// The process-wide definition table and its count (owned by the market table). Loaded by the login thread
// before it reports the login done, then the GUI thread's.
extern MKTINFO MarketDefinitions[kMaxMarkets];
extern uint8_t MarketCount;

// Reads ..\cfg\mkinfo.cfg into the definition table; false, with the table as it was, when the file cannot be
// opened or fails MarketTableCheck.
bool MarketTableLoad();
// The same over the bytes of a table file; false and nothing changed when they fail MarketTableCheck.
bool MarketTableLoadFrom(const uint8_t* data, size_t size);
// True when the bytes are a whole table whose market count fits and whose markets, up to that count, have counts
// within their records, times of day as times and their names, folders, extensions and variety codes as text; why
// says what was wrong otherwise (never the bytes themselves).
bool MarketTableCheck(const uint8_t* data, size_t size, std::string* why = nullptr);
// Position of the variety whose code equals code (letter case ignored) in the market's definition; -1 when none.
int FindVarietyByCode(int market, const char* code);
// HHMM to minutes from midnight.
uint16_t HhmmToMinutes(uint16_t hhmm);
