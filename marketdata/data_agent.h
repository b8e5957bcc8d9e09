// Data agents: the cached tick, detail-tick, trend and bar series of instruments, each shared by the windows that
// subscribe to it (told by WM_DATA_AGENT) and by the bar agents that build today's bars from a trend agent.
#pragma once

#include <cstdint>

#include "core/earray.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

struct QuoteRecord;

using DataAgentType = int8_t;
constexpr DataAgentType kAgentTicks = 1;
constexpr DataAgentType kAgentTickDetail = 2;
constexpr DataAgentType kAgentTrend = 3;
constexpr DataAgentType kAgentNothing = 4;
constexpr DataAgentType kAgentMinuteBars = 6;
constexpr DataAgentType kAgentDayBars = 7;
constexpr DataAgentType kAgentWeekBars = 8;
constexpr DataAgentType kAgentMonthBars = 9;
constexpr DataAgentType kAgentQuarterBars = 10;

constexpr int kAgentMaxWindows = 64;
constexpr int kAgentMaxDependents = 32;
// Readers of detail ticks see only the newest ones.
constexpr int kDetailTicksShown = 50;
// One-minute bars of the longest trading day, with room to spare.
constexpr int kTodayBarCapacity = 1444;

// Notification codes: 0 appended or updated, 1..99 download percentage, 100 (re)loaded; 255 reaches bar agents
// from a finished history extension.
constexpr int kAgentUpdated = 0;
constexpr int kAgentLoaded = 100;
constexpr int kAgentHistoryExtended = 255;

// One series of one instrument. A plain record: the table moves agents byte for byte when it grows, so callers keep
// indexes, never pointers, and the buffers are freed by release, not by a destructor.
struct CDataAgent {
    uint32_t stock = 0;  // STKPTR in its packed form
    DataAgentType type = 0;
    // Bars: the period multiple; trend: 0; ticks and detail ticks: records appended since the last load.
    uint32_t period = 0;
    void* records = nullptr;
    BarRecord* todayBars = nullptr;
    int recordSize = 0;
    int count = 0;
    float outerVolume = 0;
    float innerVolume = 0;
    double amountSum = 0;
    double volumeSum = 0;
    int historyCount = 0;
    uint8_t historyDone = 0;
    double lastHistoryVolume = 0;
    double lastHistoryAmount = 0;
    uint32_t requestTag = 0;
    int sourceAgent = -1;
    HWND windows[kAgentMaxWindows] = {};
    uint32_t windowCount = 0;
    int32_t dependents[kAgentMaxDependents] = {};
    uint32_t dependentCount = 0;

    int Market() const { return static_cast<int>(stock & 0xFF); }
    int Variety() const { return static_cast<int>((stock >> 8) & 0xFF); }
    int Instrument() const { return static_cast<int>(stock >> 16); }
    bool IsActive() const { return windowCount != 0 || dependentCount != 0; }
    bool IsBarAgent() const { return type >= 5 && type <= 11; }
    bool SameInstrument(uint32_t packed) const {
        return (stock & 0xFF) == (packed & 0xFF) && (stock >> 16) == (packed >> 16);
    }

    // The buffer and count a reader sees: detail ticks only the newest 50.
    void GetData(void** buffer, int* n) const;

    // Loaders; false only when the buffer cannot be had. With request set, the info client is asked for the series.
    bool LoadTicks(bool request);
    bool LoadTickDetail(bool request);
    bool LoadTrend(bool request);
    bool LoadNothing();
    // Real-time extension; false outside the market's trading hours or without a buffer.
    bool AppendTick(const QuoteRecord& quote, int flags);
    bool AppendTickDetail(const QuoteRecord& quote, int flags);
    bool UpdateTrend(const QuoteRecord& quote, int flags, int& code);
    // History from the bar files (loadHistory) and the day's bars on top; false for types 5 and 11 and without room.
    // After a finished download (downloaded) the bars it brought are loaded and nothing is asked again: asking would
    // be answered by another finished download, without end.
    bool BuildBars(bool loadHistory, bool extend, bool downloaded);

    void RequestMoreHistory();
    double GetAveragePrice(unsigned divisor) const;
    void FreeBuffers();
};

struct DataAgentRequestInfo {
    STKPTR stock;
    DataAgentType type;
    int period;
    intptr_t subscriber;  // a window handle (mode 0) or an agent index (mode 1)
    int mode;
};

// The one table of agents, created with room for 64; grows by doubling.
EArray<CDataAgent>& DataAgentTable();
// The agent at an index, null when out of range; valid until the next request.
CDataAgent* GetDataAgent(int index);
// The GUI thread's, as is the agent table.
extern uint32_t DataAgentSerial;

// Finds or sets up the agent of (stock, type, period) and subscribes to it; its index, or -1 when the table cannot
// grow. Loads synchronously and sends nothing.
int DataAgentRequest(DataAgentRequestInfo info);
void DataAgentRelease(int agent, intptr_t subscriber, int mode);
// One real-time quote update of an instrument (packed STKPTR) to its agents.
void DataAgentNotify(uint32_t stock, const QuoteRecord& quote, int flags);
// A download of one kind arrived for an instrument.
void DataAgentOnDataArrived(const STKPTR& stock, char type, int period, int code, bool force);
// A server push (WM_SERVER_PUSH's kind and low word) of a download to the agents of its instrument; false for a
// kind that is no download of theirs.
bool DataAgentOnServerPush(uint16_t kind, uint16_t low, const STKPTR& stock);
// A market's tables were reloaded: every agent of it (255: any market, any variety) loads again.
void DataAgentReloadMarket(uint8_t market, uint8_t variety);

// Per-agent notifying operations, by index since a window's handling may follow any reload.
void DataAgentReload(int agent);
void DataAgentFeedRealtime(int agent, const QuoteRecord& quote, int flags);
void DataAgentOnArrived(int agent, int code, bool force);
void DataAgentOnSourceChanged(int dependent, int source, int code);

// The agent type and period a chart period code selects.
void ChartPeriodToAgentType(char code, int n, DataAgentType& type, int& period);

// The main frame's diagnostic switches, kept in step with the checked state of their menu items: bar agents build
// no bars of the current day; bar agents expose only the first half of their bars. The GUI thread's.
extern bool BarAgentsHistoryOnly;
extern bool BarAgentsHalved;

// Today's one-minute bars from the source trend's points; the number written.
int BuildMinuteBarsFromTrend(int market, int variety, const TrendPoint* points, int n, BarRecord* out);
