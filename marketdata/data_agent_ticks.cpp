// Tick and detail-tick agents: loading the day's tick file with the real-time ticks it does not yet hold, and
// appending a tick per deal of a real-time quote update.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/common_calculator.h"
#include "core/guarded_heap.h"
#include "marketdata/base_price.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_loaders.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_change_flags.h"

namespace {

// Free records added on top of the counted ticks, so real-time deals have room before the next
// load. The sum is raised to kTickMinimum: 1000 counted ticks give 1516 and so 12800 records,
// while 20000 give 20516.
constexpr int kTickSpare = 516;
constexpr int kTickMinimum = 12800;
constexpr int kDetailCapacity = 566;
// An append that leaves this few free records reloads, which grows the buffer.
constexpr int kReloadMargin = 64;

// Picks the loader, the starting capacity and the request sent when ticks were missed. Ticks also
// maintains the agent's volume and amount sums, which Detail leaves at 0.
enum class TickSeries { Ticks, Detail };

const CommonCalculator& Calc() {
    static const CommonCalculator calc;
    return calc;
}

// Stock markets carry a cumulative float in a tick's last field instead of an open interest.
bool IsStockKind(const TMarketData* m) {
    return m->info.kind == kMarketStocks || m->info.kind == kMarketHongKong;
}

// The integer field holds the bit pattern of a float, so the bits are copied; a cast would convert
// the integer's value instead.
float AsFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Measured from the allocation itself, because the loaders may replace a buffer with one of
// another size.
size_t Capacity(const void* buffer, size_t recordSize) {
    return buffer ? GuardedSize(buffer) / recordSize : 0;
}

// Rebuilds the agent from the file. False means no buffer is left; a missing instrument or market
// gives true with count 0. Volumes stay cumulative through the clean-up and the re-append, and
// turn into volumes per deal just before the totals are taken.
bool LoadTickSeries(CDataAgent& agent, TickSeries series, bool request) {
    STKPTR p(agent.stock);
    TickRecord* old = static_cast<TickRecord*>(agent.records);

    // The real-time ticks appended since the last load, oldest first.
    TickRecord* kept = nullptr;
    // period counts the records appended since the last load, so they are the newest ones in the
    // buffer. They are copied out first because the buffer is freed or overwritten below; if the
    // copy cannot be allocated, the load goes on without them.
    int keptCount = std::min<int>(static_cast<int>(agent.period), agent.count);
    if (keptCount > 0 && old) {
        kept = static_cast<TickRecord*>(GuardedAlloc(sizeof(TickRecord) * static_cast<size_t>(keptCount)));
        if (kept) memcpy(kept, old + (agent.count - keptCount), sizeof(TickRecord) * static_cast<size_t>(keptCount));
    }
    if (!kept) keptCount = 0;
    // Cleared before anything can fail, so a return without a buffer leaves an empty agent.
    agent.count = 0;
    agent.period = 0;
    agent.outerVolume = agent.innerVolume = 0;
    agent.amountSum = agent.volumeSum = 0;

    size_t capacity = kDetailCapacity;
    if (series == TickSeries::Ticks) capacity = std::max(CountTicksOf(agent.stock) + kTickSpare, kTickMinimum);
    TickRecord* buffer = old;
    if (!buffer || Capacity(buffer, sizeof(TickRecord)) < capacity) {
        if (buffer) GuardedFree(buffer);
        buffer = static_cast<TickRecord*>(GuardedAlloc(sizeof(TickRecord) * capacity));
        // Stored before the null check, so a failed allocation leaves records null instead of
        // pointing at the freed buffer.
        agent.records = buffer;
        if (!buffer) {
            if (kept) GuardedFree(kept);
            return false;
        }
    }

    int n = 0;
    int tag = request ? static_cast<int>(agent.requestTag) : 0;
    if (series == TickSeries::Ticks)
        LoadTicks(&buffer, p, n, tag);
    else
        LoadTickDetail(&buffer, p, n, tag);
    // The reader replaces a buffer too small for the file, and leaves none when it cannot.
    agent.records = buffer;
    if (!buffer) {
        if (kept) GuardedFree(kept);
        return false;
    }
    capacity = Capacity(buffer, sizeof(TickRecord));

    NAMEITEM* item = GetNameItem(p);
    TMarketData* m = item ? GetMarket(p.market) : nullptr;
    if (!m || !m->quotes) {
        if (kept) GuardedFree(kept);
        agent.count = 0;
        return true;
    }
    // Not const: the loop below widens the high and low of the market's own quote when the file
    // holds a price outside them. A high or low of 0 is left as it is.
    QuoteRecord& quote = m->quotes[p.index];
    bool stockKind = IsStockKind(m);
    int fridayEx = m->GetFridayExMinute();

    for (int i = 0; i < n; ++i) {
        TickRecord& r = buffer[i];
        DateTimeParts t(TickTime::FromValue(r.time));
        t.year = m->marketClock.year;
        DateTimeParts calendar;
        DateTimeParts::NormalizeExtendedHour(calendar, t, fridayEx);
        r.time = calendar.ToTickTime().Value();

        if (r.price == 0) {
            // A tick without a price repeats the one before it; the first tick falls back to the
            // base price, then to the divisor.
            if (i > 0) {
                r.price = buffer[i - 1].price;
            } else {
                r.price = GetBasePriceOf(p);
                if (r.price == 0) r.price = static_cast<int32_t>(item->divisor);
            }
        } else if (r.price != InvalidQuoteValue) {
            // The missing-value marker is no price and must not become the day's low.
            if (quote.high != 0 && r.price > quote.high) quote.high = r.price;
            if (quote.low != 0 && r.price < quote.low) quote.low = r.price;
        }
        if (i > 0) {
            // Cumulative volume may not fall, or the later subtraction would give a negative deal.
            // 500, 480, 520 becomes 500, 500, 520, and so deals of 500, 0 and 20.
            if (r.volume < buffer[i - 1].volume) r.volume = buffer[i - 1].volume;
            if (stockKind && AsFloat(r.openInterest) < AsFloat(buffer[i - 1].openInterest))
                r.openInterest = buffer[i - 1].openInterest;
        }
        r.price = Calc().ValueOrZero(r.price);
    }

    // Re-append the newest real-time ticks that the file does not cover yet.
    double fileVolume = n > 0 ? buffer[n - 1].volume : 0;
    if (keptCount > 0 && quote.last != 0 && fileVolume < quote.totalVolume) {
        // Walks back from the newest kept tick while the file's volume plus the kept deals fits in
        // the quote's total. With 1000 in the file, a total of 1100 and kept deals of 30, 40 and
        // 50, the sums are 1050, 1090 and 1120, so the 30 is left out as already covered.
        double sum = fileVolume;
        int first = keptCount;
        while (first > 0 && sum + kept[first - 1].volume <= quote.totalVolume) sum += kept[--first].volume;
        for (int k = first; k < keptCount && static_cast<size_t>(n) < capacity; ++k) {
            TickRecord r = kept[k];
            // A kept tick holds the volume of its deal; it is made cumulative to match the file's
            // ticks, since the subtraction below runs over both.
            r.volume += n > 0 ? buffer[n - 1].volume : 0;
            buffer[n++] = r;
            // Counted as real-time again, so the next load keeps this tick too if the file still
            // lacks it.
            ++agent.period;
        }
    }
    if (kept) GuardedFree(kept);

    // Cumulative volumes to the volume of each deal.
    for (int i = n - 1; i >= 1; --i) {
        // Runs from the end so that the record before is still cumulative when it is subtracted.
        // Record 0 keeps its volume as read.
        if (buffer[i].volume >= buffer[i - 1].volume)
            buffer[i].volume -= buffer[i - 1].volume;
        else
            buffer[i].volume = 0;
    }

    if (series == TickSeries::Ticks) {
        double neutral = 0;
        double outer = 0, inner = 0;
        for (int i = 0; i < n; ++i) {
            // The side byte means what real-time appends write: 1 at the ask (outer), 2 at the bid (inner).
            if (buffer[i].side == 1)
                outer += buffer[i].volume;
            else if (buffer[i].side == 2)
                inner += buffer[i].volume;
            else
                neutral += buffer[i].volume;
        }
        // Deals of neither side are split evenly: outer 300, inner 200 and neutral 100 give 350
        // and 250.
        agent.outerVolume = static_cast<float>(outer + neutral / 2);
        agent.innerVolume = static_cast<float>(inner + neutral / 2);
        if (!stockKind && quote.totalVolume > 0) {
            double amount = 0, volume = 0;
            for (int i = 0; i < n; ++i) {
                amount += static_cast<double>(buffer[i].price) * buffer[i].volume;
                volume += buffer[i].volume;
            }
            agent.amountSum = amount;
            agent.volumeSum = volume;
        }
    }
    agent.count = n;
    return true;
}

// False means the tick could not be handled (no instrument, buffer or open market); true also
// covers updates that add nothing.
bool AppendTickRecord(CDataAgent& agent, TickSeries series, const QuoteRecord& quote, int flags) {
    STKPTR p(agent.stock);
    TickRecord* buffer = static_cast<TickRecord*>(agent.records);
    NAMEITEM* item = GetNameItem(p);
    if (!item || !buffer) return false;
    TMarketData* m = GetMarket(p.market);
    if (!m || !m->IsOpenNow()) return false;

    int capacity = static_cast<int>(Capacity(buffer, sizeof(TickRecord)));
    if (agent.count >= capacity || !(flags & kTradeHappened)) return true;
    if (agent.count > 0 && !(buffer[agent.count - 1].volume < quote.totalVolume) &&
        !m->UpdatesWithoutVolume(item->variety))
        return true;

    TickRecord& r = buffer[agent.count];
    DateTimeParts calendar;
    DateTimeParts::NormalizeExtendedHour(calendar, m->marketClock, m->GetFridayExMinute());
    r.time = calendar.ToTickTime().Value();
    r.price = quote.last;
    r.volume = quote.currentVolume;
    r.openInterest = quote.openInterest;

    bool wasEmpty = agent.count == 0;
    if (m->info.kind == kMarketFutures && !wasEmpty) {
        // A jump of open interest larger than the deal means ticks were missed: ask for the file to fill the gap.
        int64_t change = static_cast<int64_t>(r.openInterest) - buffer[agent.count - 1].openInterest;
        double gap = static_cast<double>(std::llabs(change));
        if (gap > r.volume) {
            // The tick stands in for the missed deals until the file arrives: open interest going
            // from 5000 to 5080 on a deal of 20 records a volume of 80.
            r.volume = gap;
            if (InfoClientRequests* client = GetInfoClient()) {
                int tag = static_cast<int>(agent.requestTag);
                if (series == TickSeries::Ticks)
                    client->RequestTicks(p.market, p.index, tag);
                else
                    client->RequestTickDetail(p.market, p.index, kDetailTicksShown, tag);
            }
        }
    }
    if (!wasEmpty && r.volume > 0) {
        bool sums = series == TickSeries::Ticks;
        if (sums && !IsStockKind(m)) {
            agent.amountSum += static_cast<double>(r.price) * r.volume;
            agent.volumeSum += r.volume;
        }
        if (flags & kTradeAtAsk) {
            r.side = 1;
            if (sums) agent.outerVolume += static_cast<float>(r.volume);
        } else if (flags & kTradeAtBid) {
            r.side = 2;
            if (sums) agent.innerVolume += static_cast<float>(r.volume);
        } else {
            // Neither at the ask nor at the bid: half goes to each total, as the load does for
            // side bytes other than 1 and 2.
            r.side = 3;
            if (sums) {
                agent.outerVolume += static_cast<float>(r.volume / 2);
                agent.innerVolume += static_cast<float>(r.volume / 2);
            }
        }
    }
    ++agent.count;
    ++agent.period;
    // Must stay the last step, because the load may free the buffer that r points into. The
    // counters are already raised, so the tick just written is among those the load carries over.
    if (agent.count >= capacity - kReloadMargin) {
        if (series == TickSeries::Ticks)
            agent.LoadTicks(true);
        else
            agent.LoadTickDetail(true);
    }
    return true;
}

}  // namespace

bool CDataAgent::LoadTicks(bool request) {
    return LoadTickSeries(*this, TickSeries::Ticks, request);
}

bool CDataAgent::LoadTickDetail(bool request) {
    return LoadTickSeries(*this, TickSeries::Detail, request);
}

bool CDataAgent::AppendTick(const QuoteRecord& quote, int flags) {
    return AppendTickRecord(*this, TickSeries::Ticks, quote, flags);
}

bool CDataAgent::AppendTickDetail(const QuoteRecord& quote, int flags) {
    return AppendTickRecord(*this, TickSeries::Detail, quote, flags);
}
