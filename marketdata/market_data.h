// TMarketData: one market in memory: its definition, name table, quotes, finance, bond and last-trade arrays, its
// state as the server reports it, and the market clock in the exchange's own zone (night hours counted on past 24).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/date_time_parts.h"
#include "marketdata/code_index.h"
#include "marketdata/data_records.h"
#include "marketdata/market_info.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "marketdata/trade_code_index.h"

// The bond records are the bond reference unit's; the market object only holds their arrays.
struct BondInfoRecord;
struct BondValueRecord;
// A point of a past day in the history-trend file.
struct HistTrendPoint;
constexpr int kBondInfoRecordSize = 173;
constexpr int kBondValueRecordSize = 59;

constexpr int kMarketAllocationFailed = 3001;

// Market states as the server sends them.
constexpr uint8_t kMarketDormant = 0;
constexpr uint8_t kMarketInitialising = 1;
constexpr uint8_t kMarketRunning = 2;
const char* MarketStateLabel(uint8_t state);

class TMarketData {
  public:
    TMarketData(int marketIndex, const MKTINFO& definition);
    ~TMarketData();
    TMarketData(const TMarketData&) = delete;
    TMarketData& operator=(const TMarketData&) = delete;

    // State.
    bool IsRunning() const { return marketState == kMarketRunning; }
    bool IsDormant() const { return marketState == kMarketDormant; }
    bool IsDormantOrRunning() const { return marketState == kMarketDormant || marketState == kMarketRunning; }

    // Kinds; a variety is given by its position.
    bool IsIndexVariety(int variety) const;
    bool UpdatesWithoutVolume(int variety) const;
    bool IsOptionVariety(int variety) const;
    bool IsStockOptionVariety(int variety) const;
    bool IsBondVariety(int variety) const;
    bool HasBondVarieties() const;
    bool IsTradableVariety(int variety) const;
    bool IsStockMarket() const { return marketId == 1000 || marketId == 1001; }

    // Instruments.
    const VARIETYINFO* GetVariety(const NAMEITEM* item) const;
    int GetVarietyOfInstrument(int instrument) const;
    int FindCodeIndex(const char* code) const;
    NAMEITEM* FindByCode(const char* code) const;
    // A name table loaded or downloaded again rebuilds the code index behind the lookups.
    void NameTableChanged();
    // The index behind MapTradeCode; whoever writes extraCodes calls TradeCodesChanged afterwards.
    TradeCodeIndex& TradeCodes() const { return tradeCodeIndex_; }
    void TradeCodesChanged() { tradeCodeIndex_.Clear(); }
    int GetAvgSet() const { return avgSet; }

    // Name table and quotes.
    bool LoadNameTableAndQuotes(bool loadNameTable, bool downloadPermitted);
    void LoadNameTable();
    bool DownloadNameTables();

    // New trading day.
    // keepDay (yyyymmdd, 0 for none): quotes the real-time client wrote under that clock day stay.
    void ResetForNewDay(bool withTrend, uint32_t keepDay = 0);
    void ResetForNewDayWithTrend(uint32_t keepDay = 0) { ResetForNewDay(true, keepDay); }
    // The clock's day as yyyymmdd, 0 while the clock is unset.
    uint32_t ClockDay() const;
    // The real-time client notes the clock day each quote it writes belongs to. Inline: every pushed quote notes it,
    // and only the first note after the table grew goes out of line.
    void NoteQuoteDay(int instrument) {
        if (instrument >= 0 && instrument < capacity && size_t(instrument) < quoteDays.size())
            quoteDays[size_t(instrument)] = DayOfClock(marketClock);
        else
            NoteQuoteDayGrowing(instrument);
    }
    void ClearTickFolders(bool withTrend);

    // Clock and trading day.
    void SetServerTime(const DateTimeParts& time);
    // A pushed quote's time (hhmmss, 0 for none) moves the clock on. Inline: most bring a time the clock has reached
    // on its own date, which moves nothing and returns here.
    void AdvanceClock(uint32_t hhmmss) {
        if (marketState != kMarketRunning || ClockHasReached(hhmmss)) return;
        AdvanceClockTo(hhmmss);
    }
    void SetClockFromReference();
    // The day's clock as this market counts it (hours past 24 for a night market's trading day) from a calendar time.
    DateTimeParts ExtendedClockOf(DateTimeParts calendar) const;
    // The market clock now: the server's last clock moved on by the time since (the system clock before the server
    // has set one), never behind the clock the quotes have taken.
    DateTimeParts ClockNow() const;
    void ComputeTradeDate();
    DateTimeParts TradingDayOfNow() const;
    DateTimeParts TradingDayOfTradeDate() const;
    DateTimeParts TradingDayOf(const DateTimeParts& date) const;
    DateTimeParts PrevTradingDayOf(const DateTimeParts& date) const;
    bool IsTradingDay(const DateTimeParts& date) const;
    int GetFridayExMinute() const;
    bool IsWeekendBreak(const DateTimeParts& time) const;
    bool HasNightSession() const { return info.closeMinute >= 1440; }
    bool IsWithinMarketHours(int minute) const { return info.openMinute <= minute && minute < info.closeMinute; }
    bool IsOpenNow() const;
    // Whether a variety trades now, by ClockNow.
    bool IsInSession() const;
    bool IsInVarietySession(int variety) const;
    bool IsInVarietySessionAt(int variety, int clockMinute) const;
    bool IsBeforeFirstSession(int variety) const;

    // Sessions of a variety.
    int SessionMinutes(int variety) const;
    int MinuteToIndex(int minute, int variety) const;
    int IndexToMinute(int position, int variety) const;
    void UpdateSessionPositions();

    // Tick and trend files of one instrument (by position).
    void DeleteStaleTicks(int instrument) { DeleteStaleFile(instrument, "tick", "tk1"); }
    void DeleteStaleTickDetail(int instrument) { DeleteStaleFile(instrument, "tick", "nt2"); }
    void DeleteStaleTrend(int instrument) { DeleteStaleFile(instrument, "trend", "tr4"); }
    int CountTicks(int instrument) {
        return CountRecords(instrument, "tick", "tk1", sizeof(TickFileHeader), sizeof(TickRecord));
    }
    int CountTickDetail(int instrument) {
        return CountRecords(instrument, "tick", "nt2", sizeof(TickFileHeader), sizeof(TickRecord));
    }
    int CountTrendPoints(int instrument) {
        return CountRecords(instrument, "trend", "tr4", sizeof(TrendFileHeader), sizeof(TrendPoint));
    }
    bool ReadTicks(TickRecord* buffer, int instrument, int& count) {
        return ReadTickFile(buffer, instrument, count, "tk1");
    }
    bool ReadTickDetail(TickRecord* buffer, int instrument, int& count) {
        return ReadTickFile(buffer, instrument, count, "nt2");
    }
    bool ReadTrend(TrendPoint* points, int instrument, int& count, TrendFileHeader* header);
    bool ReadTrendHeader(const char* code, const DateTimeParts& date, TrendFileHeader* header);

    // The history-trend file of one instrument (by position): a past day's points and header, and the merge of a
    // downloaded day into it.
    bool ReadHistTrendDay(int instrument, const DateTimeParts& date, HistTrendPoint* points, int& count,
                          int32_t& basePrice, TrendFileHeader* header);
    bool MergeHistTrendDay(int instrument, const DateTimeParts& date);
    // Bar files by code: the newest bars of file type 1, 4, 7 or 8, and the day bar of a date with the one before.
    bool ReadBarFile(BarRecord** buffer, const char* code, int& count, int type, int wanted);
    bool FindDayBar(const char* code, PackedDateTime date, BarRecord* twoBars);

    // ..\data\<folder>\ and the path of one file of an instrument there ("tick", code, "tk1").
    std::string MarketFolder() const;
    std::string InstrumentFile(const char* subFolder, int instrument, const char* extension) const;

    // Members, in the order the rest of the system knows them.
    uint8_t marketIndex;
    int16_t marketId;
    uint16_t capacity;
    MKTINFO info;
    int errorCode = 0;
    uint16_t instrumentCount = 0;
    DateTimeParts marketClock;
    DateTimeParts sessionDate;
    uint16_t currentMinute = 0;
    uint16_t longestVariety = 0;
    NAMEITEM* nameTable = nullptr;
    char (*extraCodes)[21] = nullptr;
    QuoteRecord* quotes = nullptr;
    FinanceRecord* finance = nullptr;
    BondInfoRecord* bondInfo = nullptr;
    BondValueRecord* bondValues = nullptr;
    RecentTrades* recentTrades = nullptr;
    uint8_t marketState = kMarketDormant;
    int newDayFlag = 0;
    // A new trading day asks for the market's code table again; the main frame's timer turns it into a delayed
    // request and clears it.
    int codeTableRefresh = 0;
    int nameTableRefresh = 1;
    int avgSet = 0;
    DateTimeParts clockBase;
    uint32_t tickBase = 0;
    // Per instrument, the clock day of the last quote the real-time client wrote (0 none): a day's open that is
    // handled after that day's first records must not clear them.
    std::vector<uint32_t> quoteDays;

  private:
    // yyyymmdd of a clock, 0 while it is unset.
    static uint32_t DayOfClock(const DateTimeParts& clock) {
        return clock.year <= 0 ? 0 : uint32_t(clock.year * 10000 + clock.month * 100 + clock.day);
    }
    // On the clock's own date the time alone decides, read as a number (minutes and seconds below 100 order as the
    // parts do; a broken time that passes this is refused by AdvanceClockTo).
    bool ClockHasReached(uint32_t hhmmss) const {
        const DateTimeParts& clock = marketClock;
        return hhmmss != 0 && SameDate(clockBase, clock) && uint32_t(clock.hour) < 100 &&
               uint32_t(clock.minute) < 100 && uint32_t(clock.second) < 100 &&
               hhmmss <= uint32_t(clock.hour * 10000 + clock.minute * 100 + clock.second);
    }
    // The day, month and year compared as the two words they lie in.
    static bool SameDate(const DateTimeParts& a, const DateTimeParts& b) {
        static_assert(offsetof(DateTimeParts, month) == offsetof(DateTimeParts, day) + 4 &&
                      offsetof(DateTimeParts, year) == offsetof(DateTimeParts, day) + 8);
        uint64_t aMonthYear, bMonthYear;
        memcpy(&aMonthYear, &a.month, sizeof aMonthYear);
        memcpy(&bMonthYear, &b.month, sizeof bMonthYear);
        return ((aMonthYear ^ bMonthYear) | uint32_t(a.day ^ b.day)) == 0;
    }
    void NoteQuoteDayGrowing(int instrument);
    void AdvanceClockTo(uint32_t hhmmss);

    mutable CodeIndex codeIndex_;
    mutable TradeCodeIndex tradeCodeIndex_;

    bool IsStale(const std::string& path) const;
    void DeleteStaleFile(int instrument, const char* subFolder, const char* extension);
    int CountRecords(int instrument, const char* subFolder, const char* extension, int headerSize, int recordSize);
    bool ReadTickFile(TickRecord* buffer, int instrument, int& count, const char* extension);
    void TakeClock(const DateTimeParts& time);
    void WriteQuoteFile(int records);
    void WriteFinanceFile(int records);
    void ReadOfflineQuotes();
};
