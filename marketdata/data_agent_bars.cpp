// Bar agents: history read from the bar files and grouped to the agent's period, with the bars of the current
// trading day on top, built from the source trend (intraday periods) or from the quote (day and longer).
#include <algorithm>
#include <cstring>

#include "core/common_calculator.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "marketdata/bar_aggregate.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

constexpr size_t kBarSize = sizeof(BarRecord);

const CommonCalculator& Calc() {
    static const CommonCalculator calc;
    return calc;
}

int MaxBars() {
    return MaxDataRecords > 0 ? MaxDataRecords : 0;
}

// The chart period code and multiple of a bar agent; 0 for the types no period produces.
int PeriodCodeOf(DataAgentType type, uint32_t period, int& multiple) {
    multiple = 1;
    switch (type) {
        case kAgentMinuteBars:
            switch (period) {
                case 240:
                    return kBars240Min;
                case 120:
                    return kBars120Min;
                case 60:
                    return kBars60Min;
                case 30:
                    return kBars30Min;
                case 15:
                    return kBars15Min;
                case 5:
                    return kBars5Min;
                case 3:
                    return kBars3Min;
                case 1:
                    return kBars1Min;
                default:
                    // A group of no bars would never close.
                    multiple = period > 0 ? static_cast<int>(period) : 1;
                    return kBarsNMin;
            }
        case kAgentDayBars:
            if (period == 1) return kBarsDay;
            multiple = period > 0 ? static_cast<int>(period) : 1;
            return kBarsNDays;
        case kAgentWeekBars:
            return kBarsWeek;
        case kAgentMonthBars:
            return kBarsMonth;
        case kAgentQuarterBars:
            return kBarsQuarter;
        default:
            return 0;
    }
}

bool IsDayOrLonger(int code) {
    return code >= kBarsDay && code <= kBarsNDays;
}

// Markets whose open interest is counted in the same unit as their volume.
bool ScalesOpenInterest(const TMarketData* m) {
    return m->info.kind == kMarketFutures || m->info.kind == kMarketForeignFutures || m->info.kind == kMarketSpot;
}

void DivideByUnit(BarRecord* bars, int n, unsigned unit, bool openInterest) {
    for (int i = 0; i < n; ++i) {
        bars[i].volume /= unit;
        if (openInterest) bars[i].openInterest /= unit;
    }
}

// The date of a bar with the time cleared.
uint32_t DateOnly(uint32_t packed) {
    return packed & ~0x7FFu;
}

PackedDateTime NextMinute(PackedDateTime t) {
    if (t.minute < 59) {
        t.minute = t.minute + 1;
        return t;
    }
    t.minute = 0;
    if (t.hour < 23) {
        t.hour = t.hour + 1;
        return t;
    }
    t.hour = 0;
    NextDay(t);
    return t;
}

void DropOldest(CDataAgent& agent, BarRecord* bars, int drop) {
    if (drop <= 0) return;
    if (drop > agent.historyCount) drop = agent.historyCount;
    memmove(bars, bars + drop, kBarSize * static_cast<size_t>(agent.historyCount - drop));
    agent.historyCount -= drop;
}

// Night hours to the calendar, repeated dates out, missing-value markers to 0; from position `from` on (the bars
// before it are as an earlier pass left them). Returns the new total.
int Normalise(CDataAgent& agent, BarRecord* bars, int total, int from, bool dayOrLonger) {
    int i = from < 0 ? 0 : from;
    while (i < total) {
        BarRecord& bar = bars[i];
        PackedDateTime t = PackedDateTime::FromValue(bar.time);
        if (dayOrLonger) {
            t.hour = 0;
            t.minute = 0;
        } else if (t.hour > 23) {
            t.hour = t.hour - 24;
            NextDay(t);
        }
        bar.time = t.Value();

        if (i > 0 && bars[i - 1].time >= bar.time) {
            uint32_t previous = bars[i - 1].time;
            int j = i;
            while (j < total) {
                if (dayOrLonger) bars[j].time = DateOnly(bars[j].time);
                if (bars[j].time > previous) break;
                ++j;
            }
            if (i <= agent.historyCount - 1 && j >= agent.historyCount) {
                agent.historyDone = 1;
                agent.lastHistoryVolume = bars[i - 1].volume;
                agent.lastHistoryAmount = bars[i - 1].amount;
            }
            if (i < agent.historyCount) agent.historyCount = i + std::max(agent.historyCount - j, 0);
            memmove(&bars[i], &bars[j], kBarSize * static_cast<size_t>(total - j));
            total -= j - i;
            // The bar that moved into place i is taken from the start.
            continue;
        }
        bar.open = Calc().ValueOrZero(bar.open);
        bar.high = Calc().ValueOrZero(bar.high);
        bar.low = Calc().ValueOrZero(bar.low);
        bar.close = Calc().ValueOrZero(bar.close);
        bar.settlement = Calc().ValueOrZero(bar.settlement);
        ++i;
    }
    return total;
}

}  // namespace

bool CDataAgent::BuildBars(bool loadHistory, bool extend, bool downloaded) {
    count = 0;
    int multiple = 1;
    int code = PeriodCodeOf(type, period, multiple);
    if (code == 0) return false;
    int capacity = MaxBars();
    if (!records) records = GuardedAlloc(kBarSize * static_cast<size_t>(capacity));
    if (!todayBars) todayBars = static_cast<BarRecord*>(GuardedAlloc(kBarSize * kTodayBarCapacity));
    if (!records || !todayBars) {
        FreeBuffers();
        return false;
    }
    BarRecord* bars = static_cast<BarRecord*>(records);
    capacity = static_cast<int>(GuardedSize(bars) / kBarSize);

    STKPTR p(stock);
    NAMEITEM* item = GetNameItem(p);
    TMarketData* m = item ? GetMarket(p.market) : nullptr;
    if (!m || !m->quotes) {
        historyCount = 0;
        return true;
    }
    const QuoteRecord& quote = m->quotes[p.index];
    bool dayOrLonger = IsDayOrLonger(code);
    unsigned unit = item->volumeUnit ? item->volumeUnit : 1;
    bool unitOpenInterest = ScalesOpenInterest(m);
    int dayBars = 0;

    bool todayOnly = false;
    bool shortIntraday = code == kBars1Min || code == kBars3Min || code == kBars5Min || code == kBars15Min ||
                         code == kBars30Min || (code == kBarsNMin && multiple < 60);
    if (shortIntraday && m->IsDormantOrRunning() &&
        ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "TodayMinOnly", 0) != 0)
        todayOnly = true;

    if (todayOnly) {
        historyDone = 1;
        historyCount = 0;
        lastHistoryVolume = lastHistoryAmount = 0;
    } else if (loadHistory) {
        historyCount = 0;
        lastHistoryVolume = lastHistoryAmount = 0;
        int read = 0;
        int complete = historyDone;
        if (LoadBars(&bars, p.market, item->code, read, code, multiple, MaxBars(), extend ? 1 : 0,
                     downloaded ? 0 : static_cast<int>(requestTag), complete, 0)) {
            historyDone = static_cast<uint8_t>(complete);
            historyCount = std::clamp(read, 0, capacity);
            if (unit != 1) DivideByUnit(bars, historyCount, unit, unitOpenInterest);
            if (historyCount > 0) {
                lastHistoryVolume = bars[historyCount - 1].volume;
                lastHistoryAmount = bars[historyCount - 1].amount;
            }
        }
    }

    PackedDateTime today = m->TradingDayOfTradeDate().ToPacked();
    today.hour = 0;
    today.minute = 0;
    void* sourceData = nullptr;
    int sourceCount = 0;
    if (sourceAgent != -1)
        if (const CDataAgent* source = GetDataAgent(sourceAgent)) source->GetData(&sourceData, &sourceCount);
    const TrendPoint* points = static_cast<const TrendPoint*>(sourceData);
    uint32_t lastHistoryDate = 0;
    int fridayEx = m->GetFridayExMinute();
    if (historyCount > 0) {
        DateTimeParts extended;
        DateTimeParts::ToExtendedHour(extended, DateTimeParts(PackedDateTime::FromValue(bars[historyCount - 1].time)),
                                      fridayEx, m->HasNightSession() ? 1 : 0, m->info.closeMinute);
        extended.ClearTime();
        lastHistoryDate = extended.ToPacked().Value();
    }

    // A week, month, quarter or group of days whose history ends on the day under way holds a stored bar of that day
    // (a snapshot from when it was fetched): the quote adds the day as it stands, so the snapshot's volume and amount
    // come out of the base the day is added to, once, when the history is loaded.
    if (loadHistory && !todayOnly && dayOrLonger && code != kBarsDay && lastHistoryDate == today.Value()) {
        BarRecord stored[2] = {};
        if (m->FindDayBar(item->code, today, stored)) {
            lastHistoryVolume -= stored[1].volume / unit;
            lastHistoryAmount -= stored[1].amount;
        }
    }

    if (points && sourceCount > 0 && m->IsDormantOrRunning() && !BarAgentsHistoryOnly &&
        (historyCount == 0 || lastHistoryDate <= today.Value())) {
        if (!dayOrLonger) {
            int minutes = std::min<int>(m->SessionMinutes(item->variety), kTodayBarCapacity);
            if (capacity < historyCount + minutes) DropOldest(*this, bars, historyCount + minutes - capacity);
            int oneMinute = BuildMinuteBarsFromTrend(p.market, item->variety, points, sourceCount, todayBars);
            oneMinute = std::min(oneMinute, capacity - historyCount);
            if (oneMinute > 0)
                MergeMinuteBars(code, multiple, todayBars, oneMinute, bars + historyCount, dayBars, p.market);
        } else if (quote.last != 0) {
            int32_t open = quote.open ? quote.open : quote.last;
            int32_t high = quote.high ? quote.high : quote.last;
            int32_t low = quote.low ? quote.low : quote.last;
            bool merge = false;
            if (code != kBarsDay && historyCount > 0) {
                PackedDateTime last = PackedDateTime::FromValue(bars[historyCount - 1].time);
                merge = (code == kBarsWeek && PackedDateTime::IsSameWeek(today, last)) ||
                        (code == kBarsMonth && PackedDateTime::IsSameMonth(today, last)) ||
                        (code == kBarsQuarter && PackedDateTime::IsSameQuarter(today, last)) ||
                        (code == kBarsNDays && (historyDone == 0 || lastHistoryDate == today.Value()));
            }
            // A stored bar of the day under way is a snapshot from when it was fetched (or a file kept from an
            // earlier start): the quote holds the day as it stands, so the day's bar is the quote's.
            const bool storedToday = code == kBarsDay && historyCount > 0 && lastHistoryDate == today.Value();
            // The day's prices and amount as the quote holds them.
            auto dayFromQuote = [&](BarRecord& bar) {
                bar.time = today.Value();
                bar.open = open;
                bar.high = high;
                bar.low = low;
                bar.close = quote.last;
                bar.settlement = quote.averagePrice ? quote.averagePrice : quote.last;
                bar.amount = static_cast<float>(quote.amount);
            };
            if (storedToday) {
                BarRecord& bar = bars[historyCount - 1];
                dayFromQuote(bar);
                bar.volume = quote.totalVolume / unit;
                bar.openInterest = unitOpenInterest ? quote.openInterest / unit : quote.openInterest;
            } else if (merge) {
                // Rebuilt from the history bar's own volume and amount each time, so the day never counts twice.
                BarRecord& bar = bars[historyCount - 1];
                bar.time = today.Value();
                bar.high = std::max(bar.high, high);
                bar.low = std::min(bar.low, low);
                bar.close = quote.last;
                bar.volume = quote.totalVolume / unit + lastHistoryVolume;
                bar.openInterest = unitOpenInterest ? quote.openInterest / unit : quote.openInterest;
                bar.amount = static_cast<float>(quote.amount + lastHistoryAmount);
            } else {
                if (historyCount >= capacity) DropOldest(*this, bars, historyCount - capacity + 1);
                BarRecord& bar = bars[historyCount];
                memset(&bar, 0, sizeof bar);
                dayFromQuote(bar);
                // Divided by the unit with the day's layer below.
                bar.volume = quote.totalVolume;
                bar.openInterest = quote.openInterest;
                dayBars = 1;
            }
        }
    }
    if (unit != 1) DivideByUnit(bars + historyCount, dayBars, unit, unitOpenInterest);

    // A full build passes over everything; otherwise the history is as the last pass left it, and only the seam
    // (the last history bar, which a merge rewrites) and the day's layer need one.
    int from = loadHistory || todayOnly ? 0 : historyCount - 1;
    count = Normalise(*this, bars, historyCount + dayBars, from, dayOrLonger);
    if (BarAgentsHalved) count /= 2;
    return true;
}

int BuildMinuteBarsFromTrend(int market, int variety, const TrendPoint* p, int n, BarRecord* b) {
    if (n < 1 || !p || !b || market < 0 || market >= MarketCount) return 0;
    TMarketData* m = GetMarket(market);
    if (!m || variety < 0 || variety >= m->info.varietyCount) return 0;
    int total = m->info.varieties[variety].totalMinutes;
    if (m->IsDormantOrRunning()) total = m->info.varieties[variety].currentPosition + 1;
    total = std::clamp(total, 1, kTodayBarCapacity);
    memset(static_cast<void*>(b), 0, kBarSize * static_cast<size_t>(total));

    auto fromPoint = [](BarRecord& bar, const TrendPoint& point) {
        bar.open = point.open;
        bar.high = point.high;
        bar.low = point.low;
        bar.volume = point.volume;
        bar.openInterest = point.openInterest;
        bar.close = point.price;
        bar.amount = static_cast<float>(point.amount);
    };
    // Point 0 stands before the open: with an opening price it becomes part of the first minute.
    int next = 1;
    if (p[0].open != 0) {
        fromPoint(b[0], p[0]);
        if (n > 1) {
            b[0].close = p[1].price;
            b[0].high = std::max(b[0].high, p[1].high);
            b[0].low = std::min(b[0].low, p[1].low);
            b[0].volume = p[1].volume;
            b[0].openInterest = p[1].openInterest;
            b[0].amount = static_cast<float>(p[1].amount);
        }
        next = 2;
    } else if (n == 1) {
        fromPoint(b[0], p[0]);
    }
    for (int d = next; d < n && d - 1 < total; ++d) {
        const TrendPoint& point = p[d];
        BarRecord& bar = b[d - 1];
        bar.open = point.open ? point.open : point.price;
        bar.close = point.price;
        bar.high = point.high ? point.high : point.price;
        bar.low = point.low ? point.low : point.price;
        bar.volume = point.volume;
        bar.openInterest = point.openInterest;
        bar.amount = static_cast<float>(point.amount);
    }
    for (int k = std::max(n - 1, 1); k < total; ++k) {
        const BarRecord& previous = b[k - 1];
        b[k].open = b[k].close = b[k].high = b[k].low = previous.close;
        b[k].volume = previous.volume;
        b[k].openInterest = previous.openInterest;
        b[k].amount = previous.amount;
    }

    int fridayEx = m->GetFridayExMinute();
    for (int k = 0; k < total; ++k) {
        int minute = m->IndexToMinute(k, variety);
        DateTimeParts t = m->marketClock;
        t.hour = minute / 60;
        t.minute = minute % 60;
        t.second = 0;
        DateTimeParts calendar;
        DateTimeParts::NormalizeExtendedHour(calendar, t, fridayEx);
        // A bar carries the end of its minute.
        b[k].time = NextMinute(calendar.ToPacked()).Value();
    }
    for (int k = total - 1; k >= 1; --k) {
        b[k].volume -= b[k - 1].volume;
        b[k].amount -= b[k - 1].amount;
    }
    return total;
}

void CDataAgent::RequestMoreHistory() {
    if (count >= MaxBars()) return;
    int kind = 0, multiple = 1;
    switch (type) {
        case kAgentMinuteBars:
            if (period % 60 == 0) {
                kind = kBars60Min;
                multiple = static_cast<int>(period / 60);
            } else if (period % 5 == 0) {
                kind = kBars5Min;
                multiple = static_cast<int>(period / 5);
            } else {
                kind = kBars1Min;
                multiple = static_cast<int>(period);
            }
            break;
        case kAgentDayBars:
            kind = kBarsDay;
            multiple = static_cast<int>(period);
            break;
        case kAgentWeekBars:
            kind = kBarsWeek;
            break;
        case kAgentMonthBars:
            kind = kBarsMonth;
            break;
        case kAgentQuarterBars:
            kind = kBarsQuarter;
            break;
        default:
            return;
    }
    if (InfoClientRequests* client = GetInfoClient())
        client->RequestHistoryBars(Market(), Instrument(), 0, kind, multiple, 1, static_cast<int>(requestTag));
}
