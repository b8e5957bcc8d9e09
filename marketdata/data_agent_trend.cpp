// Trend agents: the minute trend of the trading day loaded from its file and cleaned up, then carried on minute by
// minute by real-time quote updates, with the outer/inner volume and the average-price state.
#include <cmath>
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

constexpr int kTrendCapacity = 1505;
// With a buffer of exactly kTrendCapacity points, updates start to reload at 1505 - 64 = 1441
// points.
constexpr int kReloadMargin = 64;

const CommonCalculator& Calc() {
    static const CommonCalculator calc;
    return calc;
}

bool IsStockKind(const TMarketData* m) {
    return m->info.kind == kMarketStocks || m->info.kind == kMarketHongKong;
}

// The point of the current minute: 0 before the variety's first session of a running market, the whole day for a
// dormant one, nothing yet for a market that initialises.
int CurrentEnd(const TMarketData* m, int variety) {
    // Guards the index into varieties; the callers treat the result as an index, not a count.
    if (variety < 0 || variety >= m->info.varietyCount) return 0;
    // One is added because point 0 stands before the open: position 0, the first minute, is point
    // 1.
    if (m->IsRunning()) return m->IsBeforeFirstSession(variety) ? 0 : m->info.varieties[variety].currentPosition + 1;
    if (m->IsDormant()) return m->info.varieties[variety].totalMinutes;
    return 0;
}

double Multiplier(const NAMEITEM* item) {
    return item->multiplier;
}

double Divisor(const NAMEITEM* item) {
    return item->divisor;
}

void CopyQuoteCounts(TrendPoint& s, const QuoteRecord& quote) {
    s.indexCount1 = quote.indexCounts[0];
    s.indexCount2 = quote.indexCounts[1];
    s.indexCount3 = quote.indexCounts[2];
}

// Volume and amount of the current point S from the quote, unless the quote is behind the minute before.
void TakeQuoteVolume(TrendPoint* points, int e, const QuoteRecord& quote) {
    TrendPoint& s = points[e];
    // Volumes are cumulative, so a point may not be below its predecessor. With 1000 and 1200 in
    // the two minutes before and a quote of 1100, the minute before goes back to 1000 and the
    // current one takes 1100. A quote behind both minutes changes nothing, so the caller must have
    // put a usable volume and amount in the point already.
    if (e == 0 || quote.totalVolume >= points[e - 1].volume) {
        s.volume = quote.totalVolume;
        s.amount = quote.amount;
    } else if (e == 1) {
        // Handled apart because there is no point e - 2 to fall back on.
        s.volume = points[0].volume;
        s.amount = points[0].amount;
    } else if (quote.totalVolume >= points[e - 2].volume) {
        // The minute before took volume that belongs to this one.
        points[e - 1].volume = points[e - 2].volume;
        points[e - 1].amount = points[e - 2].amount;
        s.volume = quote.totalVolume;
        s.amount = quote.amount;
    }
}

}  // namespace

// False means no buffer is left. An empty file or a missing instrument or market gives true with
// count 0, as count is set after the clean-up has finished.
bool CDataAgent::LoadTrend(bool request) {
    count = 0;
    outerVolume = innerVolume = 0;
    amountSum = volumeSum = 0;
    constexpr size_t kBytes = sizeof(TrendPoint) * kTrendCapacity;
    TrendPoint* points = static_cast<TrendPoint*>(records);
    // A buffer that is large enough is reused. Nothing is saved from the old points: the trend is
    // rebuilt from what the loader returns.
    if (!points || GuardedSize(points) < kBytes) {
        if (points) GuardedFree(points);
        points = static_cast<TrendPoint*>(GuardedAlloc(kBytes));
        records = points;
        if (!points) return false;
    }

    STKPTR p(stock);
    TrendFileHeader header{};
    int n = 0;
    ::LoadTrend(&points, p, n, &header, request ? static_cast<int>(requestTag) : 0);
    // The loader gets the address of the pointer and may change it, so it is stored again before
    // any return.
    records = points;
    if (!points) return false;
    NAMEITEM* item = GetNameItem(p);
    if (n <= 0 || !item) return true;

    TMarketData* m = GetMarket(p.market);
    if (!m || !m->quotes) return true;
    QuoteRecord& quote = m->quotes[p.index];
    outerVolume = header.outerVolume;
    innerVolume = header.innerVolume;
    int32_t base = UsesSettlementPrice(item) ? header.prevSettlement : header.prevClose;

    int e = CurrentEnd(m, item->variety);
    // e is an index, so e + 1 points are valid; with e at 30, a file of 40 points is cut to 31.
    // Points past the current minute would keep updates from reaching it.
    if (n > e + 1) n = e + 1;

    bool anyPrice = false;
    for (int i = 0; i < n; ++i) {
        TrendPoint& pt = points[i];
        const TrendPoint* prev = i > 0 ? &points[i - 1] : nullptr;
        // Writes to the market's own quote: a high or low already set is widened to the trend's,
        // and a missing last price takes the first price found in the trend.
        if (pt.high != 0 && quote.high != 0 && pt.high > quote.high) quote.high = pt.high;
        if (pt.low != 0 && quote.low != 0 && pt.low < quote.low) quote.low = pt.low;
        if (quote.last == 0) quote.last = pt.price;
        // Noted before the gaps are filled, so that a carried or base price does not pass for a
        // real one.
        if (pt.price != 0) anyPrice = true;

        if (pt.price == 0 && n > 1) {
            // A minute without deals repeats the minute before.
            if (prev) {
                pt.price = prev->price;
                pt.volume = prev->volume;
                pt.amount = prev->amount;
                pt.openInterest = prev->openInterest;
                pt.indexCount1 = prev->indexCount1;
                pt.indexCount2 = prev->indexCount2;
                pt.indexCount3 = prev->indexCount3;
            } else {
                // The opening point has nothing before it to repeat: it takes the file's previous
                // settlement or close, or the base price when that is 0.
                pt.price = base != 0 ? base : GetBasePriceOf(p);
                pt.volume = 0;
                pt.amount = 0;
                pt.openInterest = header.prevOpenInterest != 0 ? header.prevOpenInterest : quote.prevOpenInterest;
                pt.indexCount1 = 0;
                pt.indexCount2 = 0;
                pt.indexCount3 = 0;
            }
            bool inner = i > 0 && i < n - 1;
            // The opening point and the newest one keep 0 here. For the newest, UpdateTrend reads
            // 0 as "not set" and starts open, high and low from the next deal in that minute.
            pt.open = pt.high = pt.low = inner ? pt.price : 0;
            pt.restVolume = pt.separateVolume = 0;
        }
        if (i > 0 && i < n - 1) {
            // Opens at the price of the minute before: with 100 there and a price of 98 here,
            // missing values become open 100, low 98 and high 100.
            if (pt.open == 0) pt.open = prev->price;
            if (pt.low == 0) pt.low = pt.open < pt.price ? pt.open : pt.price;
            if (pt.high == 0) pt.high = pt.open > pt.price ? pt.open : pt.price;
        }
        if (prev && pt.volume < prev->volume) pt.volume = prev->volume;
        // Tested apart from the comparison below because a NaN compares false with everything; it
        // would slip through and be carried into later points.
        if (!std::isfinite(pt.amount))
            pt.amount = prev ? prev->amount : 0;
        else if (prev && pt.amount < prev->amount)
            pt.amount = prev->amount;
        if (pt.averagePrice == 0) pt.averagePrice = prev ? prev->averagePrice : pt.price;
        pt.price = Calc().ValueOrZero(pt.price);
        pt.open = Calc().ValueOrZero(pt.open);
        pt.high = Calc().ValueOrZero(pt.high);
        pt.low = Calc().ValueOrZero(pt.low);
        pt.averagePrice = Calc().ValueOrZero(pt.averagePrice);
    }
    // Without a real price, or with just an opening point that has no open, the trend counts as
    // empty, and the next deal builds it from point 0.
    if (!anyPrice || (n == 1 && points[0].open == 0)) n = 0;

    if (n > 0) {
        const TrendPoint& last = points[n - 1];
        double multiplier = Multiplier(item), divisor = Divisor(item);
        // Restores the sums so that the average formula in UpdateTrend carries on from the last
        // point. In case 2, an average of 5000, volume 200, multiplier 10 and divisor 100 give an
        // amount of 100000, and 100 * 100000 / (200 * 10) is 5000 again.
        switch (m->GetAvgSet()) {
            case 1:
                amountSum = last.amount;
                volumeSum = last.volume;
                break;
            case 2:
                amountSum = divisor != 0 ? last.averagePrice * last.volume * multiplier / divisor : 0;
                volumeSum = last.volume;
                if (quote.totalVolume < volumeSum) quote.totalVolume = volumeSum;
                break;
            default:
                amountSum =
                    divisor != 0 ? header.updates * static_cast<double>(last.averagePrice) * multiplier / divisor : 0;
                // In this mode the weight is the number of updates, not the volume, so the file's
                // update count is restored.
                volumeSum = header.updates;
                break;
        }
    }
    count = n;
    return true;
}

// False means no buffer, instrument or open market; true does not promise a change. code becomes
// kAgentLoaded when the final step reloads the trend, so the caller can tell a reload from a
// changed point.
bool CDataAgent::UpdateTrend(const QuoteRecord& quote, int flags, int& code) {
    code = kAgentUpdated;
    STKPTR p(stock);
    TrendPoint* points = static_cast<TrendPoint*>(records);
    NAMEITEM* item = GetNameItem(p);
    if (!points || !item) return false;
    TMarketData* m = GetMarket(p.market);
    if (!m || !m->IsOpenNow()) return false;
    int variety = item->variety;
    bool withoutVolume = m->UpdatesWithoutVolume(variety);
    int capacity = static_cast<int>(GuardedSize(points) / sizeof(TrendPoint));

    // A deal whose total volume is not above the last point's is already in the trend, except for
    // varieties that update without volume.
    bool applies =
        (flags & kTradeHappened) && (count == 0 || points[count - 1].volume < quote.totalVolume || withoutVolume);
    int e = CurrentEnd(m, variety);
    // A timeline longer than the buffer can only come from a broken definition.
    if (applies && e < capacity) {
        // May lie past count, where the memory holds nothing valid until the second branch clears
        // it.
        TrendPoint& s = points[e];
        int64_t change = 0;
        // Whole minutes passed unseen (the view's page was not shown, so nothing was pushed) while more traded than
        // this deal: they are asked for again rather than left flat.
        const bool missedTrades =
            count >= 1 && count < e && quote.totalVolume - points[count - 1].volume > double{quote.currentVolume};
        // The current minute already has its point, so it is updated in place. When count is above
        // e + 1 neither branch runs, and the sums below are skipped as well.
        if (count == e + 1) {
            uint32_t oldInterest = s.openInterest;
            s.price = quote.last;
            s.openInterest = quote.openInterest;
            CopyQuoteCounts(s, quote);
            // Done before TakeQuoteVolume, which leaves the amount alone when the quote is behind
            // the minutes before.
            if (e >= 1 && !(s.amount > 0.000001)) s.amount = points[e - 1].amount;
            TakeQuoteVolume(points, e, quote);
            if (s.open == 0) s.open = quote.last;
            s.high = s.high == 0 || quote.last > s.high ? quote.last : s.high;
            s.low = s.low == 0 || quote.last < s.low ? quote.last : s.low;
            change = static_cast<int64_t>(s.openInterest) - oldInterest;
        } else if (count <= e) {
            // Minutes without an update are filled flat from the point before: with count 3 and e
            // 6, points 3, 4 and 5 repeat point 2 and count becomes 7.
            for (int k = count; k < e; ++k) {
                TrendPoint& pt = points[k];
                memset(&pt, 0, sizeof pt);
                if (k > 0) {
                    const TrendPoint& prev = points[k - 1];
                    pt.price = prev.price;
                    pt.volume = prev.volume;
                    pt.amount = prev.amount;
                    pt.indexCount1 = prev.indexCount1;
                    pt.indexCount2 = prev.indexCount2;
                    pt.indexCount3 = prev.indexCount3;
                    pt.openInterest = IsStockKind(m) ? 0 : prev.openInterest;
                    pt.averagePrice = prev.averagePrice;
                } else {
                    // The quote's open serves as the opening point just when the current minute is
                    // the first; later the base price is used, with the divisor as the last
                    // resort.
                    pt.price = e == 1 && quote.open != 0 ? quote.open : GetBasePriceOf(p);
                    if (pt.price == 0) pt.price = static_cast<int32_t>(item->divisor);
                    pt.openInterest = IsStockKind(m) ? 0 : quote.prevOpenInterest;
                    pt.averagePrice = pt.price;
                }
                pt.open = pt.high = pt.low = pt.price;
            }
            memset(&s, 0, sizeof s);
            s.price = quote.last;
            s.openInterest = quote.openInterest;
            if (e > 0) {
                // Seeded from the minute before, so that a quote which is behind leaves the
                // cumulative values level instead of 0.
                s.volume = points[e - 1].volume;
                s.amount = points[e - 1].amount;
            }
            CopyQuoteCounts(s, quote);
            TakeQuoteVolume(points, e, quote);
            s.open = s.high = s.low = quote.last;
            count = e + 1;
            change = e > 0 ? static_cast<int64_t>(quote.openInterest) - points[e - 1].openInterest : 0;
        }

        if (e >= count - 1) {
            // For futures, open interest moving by more than the deal's volume shows that deals
            // were missed, so the trend is requested again.
            if (missedTrades || (m->info.kind == kMarketFutures && e >= 1 &&
                                 static_cast<double>(std::llabs(change)) > quote.currentVolume)) {
                if (InfoClientRequests* client = GetInfoClient())
                    client->RequestTrend(p.market, p.index, static_cast<int>(requestTag));
            }
            if (quote.currentVolume > 0) {
                if (flags & kTradeAtAsk)
                    outerVolume += quote.currentVolume;
                else if (flags & kTradeAtBid)
                    innerVolume += quote.currentVolume;
                else {
                    outerVolume += quote.currentVolume / 2;
                    innerVolume += quote.currentVolume / 2;
                }
            }
            double multiplier = Multiplier(item), divisor = Divisor(item);
            // Case 1 takes the quote's totals as they are. Case 2 prices the volume added since
            // the last update at the last price: from 1000 to 1050 at 200, with multiplier 10 and
            // divisor 100, it adds 1000. The default gives each update the same weight, whatever
            // its volume.
            switch (m->GetAvgSet()) {
                case 1:
                    amountSum = quote.amount;
                    volumeSum = quote.totalVolume;
                    break;
                case 2:
                    if (quote.totalVolume > volumeSum) {
                        if (divisor != 0)
                            amountSum += multiplier * (quote.totalVolume - volumeSum) * quote.last / divisor;
                        volumeSum = quote.totalVolume;
                    }
                    break;
                default:
                    if (divisor != 0) amountSum += quote.last * multiplier / divisor;
                    volumeSum += 1;
                    break;
            }
            // Guards the division; without a usable sum the average of the minute before is
            // repeated, or the price at point 0.
            if (volumeSum > 0 && multiplier != 0)
                s.averagePrice = static_cast<int32_t>(std::trunc(divisor * amountSum / (volumeSum * multiplier)));
            else
                s.averagePrice = e == 0 ? s.price : points[e - 1].averagePrice;
            if (count >= capacity - kReloadMargin) {
                LoadTrend(true);
                // The load may have replaced the buffer, so points is read again and s must not be
                // used from here on. count may also have dropped to 0, which the check below
                // allows for.
                points = static_cast<TrendPoint*>(records);
                if (!points) return true;
            }
        }
    }

    // A trend whose opening point has no price was loaded before the base prices came: load it again.
    if (count > 0 && points[0].price == 0 && (quote.totalVolume > 0 || withoutVolume) &&
        (quote.prevClose != 0 || quote.prevSettlement != 0)) {
        // Loads without a request tag; the base prices that have since arrived can now fill the
        // opening point.
        LoadTrend(false);
        code = kAgentLoaded;
    }
    return true;
}
