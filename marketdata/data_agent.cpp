// The data-agent table: requests and releases, the notification of windows and dependents, and the dispatch of
// real-time updates, download arrivals and market reloads to the agents.
#include "marketdata/data_agent.h"

#include <cstring>

#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/winuser.h"

// Grows by one for each agent set up, so two uses of one reused slot carry different request tags.
// A request that joins a running agent takes no new number.
uint32_t DataAgentSerial = 1;
bool BarAgentsHistoryOnly = false;
bool BarAgentsHalved = false;

// The table is built on the first call, so its use does not depend on the order in which globals
// of different source files are initialised.
EArray<CDataAgent>& DataAgentTable() {
    static EArray<CDataAgent> table(64);
    return table;
}

CDataAgent* GetDataAgent(int index) {
    EArray<CDataAgent>& table = DataAgentTable();
    if (index < 0 || index >= table.GetCount()) return nullptr;
    return &table.GetItems()[index];
}

// Both pointers are cleared after the free, so a second call does nothing. The count is left as it
// was; DataAgentRelease wipes the whole slot right afterwards.
void CDataAgent::FreeBuffers() {
    if (todayBars) GuardedFree(todayBars);
    if (records) GuardedFree(records);
    todayBars = nullptr;
    records = nullptr;
}

// The result points into the agent's own buffer and is not a copy, so a reader must not free it or
// keep it past the agent's release. Either output pointer may be null.
void CDataAgent::GetData(void** buffer, int* n) const {
    void* data = records;
    int shown = count;
    // With 120 detail ticks held, the pointer moves on by 70 records and 50 are reported.
    if (type == kAgentTickDetail && shown > kDetailTicksShown && data) {
        data = static_cast<TickRecord*>(data) + (shown - kDetailTicksShown);
        shown = kDetailTicksShown;
    }
    if (buffer) *buffer = data;
    if (n) *n = shown;
}

bool CDataAgent::LoadNothing() {
    count = 0;
    return true;
}

namespace {

// Overwrites the buffer pointers without freeing them, so FreeBuffers has to come first on an
// agent that held data. The source becomes -1 because 0 is a valid table index.
void ClearSlot(CDataAgent& agent) {
    memset(static_cast<void*>(&agent), 0, sizeof agent);
    agent.sourceAgent = -1;
}

// Windows first, in list order; a window may see any state of the buffer, so each fetches it afresh.
void SendToWindows(int index, int code) {
    CDataAgent* agent = GetDataAgent(index);
    if (!agent) return;
    // A window's handling must not request or release, but a copy keeps the walk sound if one does.
    HWND windows[kAgentMaxWindows];
    uint32_t n = agent->windowCount;
    memcpy(windows, agent->windows, sizeof(HWND) * n);
    // SendMessageA returns only after the window has handled the message, so the handlers run
    // inside this loop.
    for (uint32_t i = 0; i < n; ++i)
        SendMessageA(windows[i], WM_DATA_AGENT, static_cast<WPARAM>(code), static_cast<LPARAM>(index));
}

void TellDependents(int index, int code) {
    CDataAgent* agent = GetDataAgent(index);
    if (!agent) return;
    int32_t dependents[kAgentMaxDependents];
    uint32_t n = agent->dependentCount;
    memcpy(dependents, agent->dependents, sizeof(int32_t) * n);
    // Each dependent rebuilds its bars and tells its own windows before the next one has its turn.
    for (uint32_t i = 0; i < n; ++i) DataAgentOnSourceChanged(dependents[i], index, code);
}

void NotifyAll(int index, int code) {
    SendToWindows(index, code);
    TellDependents(index, code);
}

// Does not look for an earlier entry of the same subscriber: a window that subscribes twice is
// listed twice, gets each message twice and needs two releases. False means a full list or another
// mode.
bool Subscribe(CDataAgent& agent, intptr_t subscriber, int mode) {
    if (mode == 0 && agent.windowCount < kAgentMaxWindows) {
        agent.windows[agent.windowCount++] = reinterpret_cast<HWND>(subscriber);
        return true;
    }
    if (mode == 1 && agent.dependentCount < kAgentMaxDependents) {
        agent.dependents[agent.dependentCount++] = static_cast<int32_t>(subscriber);
        return true;
    }
    return false;
}

}  // namespace

// Runs in two passes: the first joins an active agent of the same series that still has room, the
// second takes an idle slot or grows the table and loads the series. With 32 bar agents on one
// trend agent, the next one therefore gets a second trend agent.
int DataAgentRequest(DataAgentRequestInfo info) {
    EArray<CDataAgent>& table = DataAgentTable();
    uint32_t packed = info.stock.ToInt();
    int count = table.GetCount();
    for (int i = 0; i < count; ++i) {
        CDataAgent& agent = table.GetItems()[i];
        if (!agent.IsActive() || !agent.SameInstrument(packed) || agent.type != info.type ||
            agent.period != static_cast<uint32_t>(info.period))
            continue;
        // A full list does not end the search: a later agent of the same series may have room.
        if ((info.mode == 0 || info.mode == 1) && Subscribe(agent, info.subscriber, info.mode)) return i;
    }

    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (!table.GetItems()[i].IsActive()) {
            index = i;
            ClearSlot(table.GetItems()[i]);
            break;
        }
    }
    if (index < 0) {
        CDataAgent fresh;
        index = table.Add(fresh);
        if (index < 0) return -1;
    }

    // Fetched only now, since Add may have moved the table.
    CDataAgent* agent = &table.GetItems()[index];
    agent->stock = packed;
    agent->type = info.type;
    agent->period = static_cast<uint32_t>(info.period);
    agent->requestTag = DataAgentSerial++;
    // Subscribing is what makes the slot active. It has to precede the loading below, because a
    // bar agent's nested request searches for an idle slot and would otherwise take this very one.
    if (info.mode == 0 || info.mode == 1) Subscribe(*agent, info.subscriber, info.mode);

    switch (info.type) {
        case kAgentTicks:
            agent->recordSize = sizeof(TickRecord);
            agent->LoadTicks(true);
            break;
        case kAgentTickDetail:
            agent->recordSize = sizeof(TickRecord);
            agent->LoadTickDetail(true);
            break;
        case kAgentTrend:
            agent->recordSize = sizeof(TrendPoint);
            agent->LoadTrend(true);
            break;
        default:
            if (agent->IsBarAgent()) {
                agent->recordSize = sizeof(BarRecord);
                // The bar agent subscribes by its own index in mode 1. Trend agents use period 0,
                // so bar agents of different periods on one instrument share the same trend.
                DataAgentRequestInfo source{info.stock, kAgentTrend, 0, index, 1};
                int sourceIndex = DataAgentRequest(source);
                // The source's request may have grown the table.
                agent = &table.GetItems()[index];
                agent->sourceAgent = sourceIndex;
                // Comes after the source request, so the trend agent is already set up and linked
                // when the bars are built.
                agent->BuildBars(true, false, false);
            }
            break;
    }
    return index;
}

// Removes one entry of the subscriber and, when no window or dependent is left, frees the agent
// and its hold on the source. An unknown subscriber or another mode changes nothing.
void DataAgentRelease(int index, intptr_t subscriber, int mode) {
    CDataAgent* agent = GetDataAgent(index);
    if (!agent) return;
    if (mode == 0) {
        HWND window = reinterpret_cast<HWND>(subscriber);
        uint32_t i = 0;
        while (i < agent->windowCount && agent->windows[i] != window) ++i;
        if (i == agent->windowCount) return;
        // Closes the gap and keeps the notification order: removing entry 1 of 3 moves one handle
        // down, and the freed last place is cleared.
        memmove(&agent->windows[i], &agent->windows[i + 1], sizeof(HWND) * (agent->windowCount - i - 1));
        agent->windows[--agent->windowCount] = nullptr;
    } else if (mode == 1) {
        int32_t dependent = static_cast<int32_t>(subscriber);
        uint32_t i = 0;
        while (i < agent->dependentCount && agent->dependents[i] != dependent) ++i;
        if (i == agent->dependentCount) return;
        memmove(&agent->dependents[i], &agent->dependents[i + 1], sizeof(int32_t) * (agent->dependentCount - i - 1));
        agent->dependents[--agent->dependentCount] = 0;
    } else {
        return;
    }
    if (agent->IsActive()) return;
    if (agent->sourceAgent != -1) {
        int source = agent->sourceAgent;
        agent->sourceAgent = -1;
        // May free the trend agent in turn if this was its last subscriber; the recursion ends
        // there, because a trend agent has no source.
        DataAgentRelease(source, index, 1);
        agent = GetDataAgent(index);
    }
    agent->FreeBuffers();
    ClearSlot(*agent);
}

void DataAgentFeedRealtime(int index, const QuoteRecord& quote, int flags) {
    CDataAgent* agent = GetDataAgent(index);
    if (!agent) return;
    switch (agent->type) {
        case 0:
            NotifyAll(index, kAgentUpdated);
            break;
        case kAgentTicks:
            if (agent->AppendTick(quote, flags)) NotifyAll(index, kAgentUpdated);
            break;
        case kAgentTickDetail:
            if (agent->AppendTickDetail(quote, flags)) NotifyAll(index, kAgentUpdated);
            break;
        case kAgentTrend: {
            int code = kAgentUpdated;
            // When the trend reports false, only its windows hear of it, with whatever code
            // UpdateTrend left; the bar agents are not made to rebuild.
            if (agent->UpdateTrend(quote, flags, code))
                NotifyAll(index, code);
            else
                SendToWindows(index, code);
            break;
        }
        default:
            // Bar agents follow their source trend.
            break;
    }
}

void DataAgentNotify(uint32_t stock, const QuoteRecord& quote, int flags) {
    int count = DataAgentTable().GetCount();
    for (int i = 0; i < count; ++i) {
        CDataAgent* agent = GetDataAgent(i);
        // SameInstrument compares the market byte and the instrument number and ignores the
        // variety byte, so a differing variety still matches.
        if (agent && agent->IsActive() && agent->SameInstrument(stock)) DataAgentFeedRealtime(i, quote, flags);
    }
}

void DataAgentOnArrived(int index, int code, bool force) {
    CDataAgent* agent = GetDataAgent(index);
    if (!agent) return;
    // A download percentage without force skips the loaders and goes straight on to the
    // subscribers.
    if (code == kAgentLoaded || force) {
        switch (agent->type) {
            case kAgentTicks:
                agent->LoadTicks(force);
                break;
            case kAgentTickDetail:
                agent->LoadTickDetail(force);
                break;
            case kAgentTrend:
                agent->LoadTrend(force);
                break;
            case kAgentNothing:
                agent->LoadNothing();
                break;
            default:
                // For bar agents force is passed on as the extend argument, whereas for the other
                // loaders it decides whether the series is requested again.
                if (agent->IsBarAgent()) agent->BuildBars(true, force, false);
                break;
        }
    } else if (code == kAgentHistoryExtended && agent->IsBarAgent()) {
        agent->BuildBars(true, false, true);
        // Subscribers are told of a plain update, so code 255 does not reach the windows of a bar
        // agent.
        code = kAgentUpdated;
    }
    NotifyAll(index, code);
}

void DataAgentOnDataArrived(const STKPTR& stock, char type, int period, int code, bool force) {
    uint32_t packed = stock.ToInt();
    int count = DataAgentTable().GetCount();
    for (int i = 0; i < count; ++i) {
        CDataAgent* agent = GetDataAgent(i);
        if (!agent || !agent->IsActive() || !agent->SameInstrument(packed)) continue;
        bool selected;
        if (type == kAgentMinuteBars) {
            // A minute-bar download is of one base file; each agent builds on the base its period divides into.
            uint32_t p = agent->period;
            if (agent->type != kAgentMinuteBars)
                selected = false;
            else if (period == 60)
                selected = p % 60 == 0;
            else if (period == 5)
                selected = p % 5 == 0 && p % 60 != 0;
            else if (period == 1)
                selected = p % 5 != 0;
            else
                selected = false;
        } else if (type == kAgentDayBars) {
            // Takes in the week, month and quarter agents too, whose type numbers lie above the
            // day bars.
            selected = agent->type >= kAgentDayBars;
        } else if (type == kAgentTicks || type == kAgentTickDetail || type == kAgentNothing) {
            // The period is not compared here, because tick agents use that field to count the
            // records appended since the last load.
            selected = agent->type == type;
        } else {
            selected = agent->type == type && agent->period == static_cast<uint32_t>(period);
        }
        if (selected) DataAgentOnArrived(i, code, force);
    }
}

bool DataAgentOnServerPush(uint16_t kind, uint16_t low, const STKPTR& stock) {
    switch (kind) {
        case kServerPushTrend:
            DataAgentOnDataArrived(stock, kAgentTrend, 0, low, false);
            return true;
        case kServerPushSecondTicks:
            DataAgentOnDataArrived(stock, kAgentTickDetail, 0, low, false);
            return true;
        case kServerPushBars: {
            // The low byte names the bar file and the high byte carries the notification code:
            // 0x6404 is the 5-minute file with code 100, loaded.
            const int code = LOBYTE(low);
            const char type = code == 1 || code == 4 || code == 7 ? kAgentMinuteBars : kAgentDayBars;
            const int period = code == 4 ? 5 : code == 7 ? 60 : 1;
            DataAgentOnDataArrived(stock, type, period, HIBYTE(low), false);
            return true;
        }
        case kServerPushTicks:
            // Here the high byte is the force flag instead, and the low byte the notification
            // code.
            DataAgentOnDataArrived(stock, kAgentTicks, 0, LOBYTE(low), HIBYTE(low) != 0);
            return true;
        default:
            return false;
    }
}

void DataAgentReload(int index) {
    CDataAgent* agent = GetDataAgent(index);
    if (!agent) return;
    switch (agent->type) {
        case kAgentTicks:
            agent->LoadTicks(true);
            break;
        case kAgentTickDetail:
            agent->LoadTickDetail(true);
            break;
        case kAgentTrend:
            agent->LoadTrend(true);
            break;
        default:
            if (agent->IsBarAgent()) {
                // The source's reload tells its subscribers, this agent among them.
                if (agent->sourceAgent != -1) DataAgentReload(agent->sourceAgent);
                // The nested reload has sent messages to windows, so the agent is looked up again
                // by index. Its notification rebuilt only today's bars; the call below loads the
                // history as well.
                agent = GetDataAgent(index);
                agent->BuildBars(true, false, false);
            }
            break;
    }
    NotifyAll(index, kAgentLoaded);
}

void DataAgentReloadMarket(uint8_t market, uint8_t variety) {
    int count = DataAgentTable().GetCount();
    for (int i = 0; i < count; ++i) {
        CDataAgent* agent = GetDataAgent(i);
        if (!agent || !agent->IsActive()) continue;
        if (market != 255 && agent->Market() != market) continue;
        if (variety != 255 && agent->Variety() != variety) continue;
        DataAgentReload(i);
    }
}

// A percentage from the source is passed to the windows without a rebuild. History is not loaded
// again, since only the day's trend has changed.
void DataAgentOnSourceChanged(int dependent, int, int code) {
    CDataAgent* agent = GetDataAgent(dependent);
    if (!agent) return;
    if (code == kAgentUpdated || code == kAgentLoaded) agent->BuildBars(false, false, false);
    SendToWindows(dependent, code);
}

double CDataAgent::GetAveragePrice(unsigned divisor) const {
    // Written as a negation so that a NaN volume also returns 0 instead of spreading into the
    // price.
    if (!(volumeSum > 0)) return 0;
    const NAMEITEM* item = GetNameItem(STKPTR(stock));
    if (!item) return 0;
    // A name-table entry without a multiplier or a caller without a divisor would turn the mean into infinity.
    double multiplier = item->multiplier ? item->multiplier : 1;
    double by = divisor ? divisor : 1;
    // With an item divisor of 100, an amount of 50000, a volume of 100, a multiplier of 10 and a
    // caller's divisor of 100, the mean is 50.
    return static_cast<double>(item->divisor) * amountSum / volumeSum / multiplier / by;
}

void ChartPeriodToAgentType(char code, int n, DataAgentType& type, int& period) {
    static const struct {
        DataAgentType type;
        int period;
    } kCodes[15] = {{kAgentDayBars, 1},    {kAgentMinuteBars, 1},   {kAgentMinuteBars, 3},  {kAgentMinuteBars, 0},
                    {kAgentMinuteBars, 5}, {kAgentMinuteBars, 15},  {kAgentMinuteBars, 30}, {kAgentMinuteBars, 60},
                    {kAgentDayBars, 1},    {kAgentWeekBars, 1},     {kAgentMonthBars, 1},   {kAgentQuarterBars, 1},
                    {kAgentDayBars, 0},    {kAgentMinuteBars, 120}, {kAgentMinuteBars, 240}};
    // The signed cast turns bytes from 128 up into negative numbers, whatever the platform's char
    // is, and these fall back to entry 0, one-day bars, like codes above 14.
    int c = static_cast<signed char>(code);
    if (c < 0 || c > 14) c = 0;
    type = kCodes[c].type;
    period = kCodes[c].period;
    // N minutes and N days take the user's N.
    if (c == 3 || c == 12) period = n;
}
