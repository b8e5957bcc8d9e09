// The trend view's days: loading the current day and its overlays, history days in front of it, the common scale
// of all days and their layout side by side, and the cursor's lookups across the days.
#include "charts/multi_trend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "charts/trend_day_view.h"
#include "core/guarded_heap.h"
#include "core/refer_mgr.h"
#include "formula/chart_geometry.h"
#include "marketdata/base_price.h"
#include "marketdata/data_loaders.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// Price units to one whole price. The fallback of 1000 keeps the default scale in ComputeBasePrice
// from collapsing to 0.
int ScaleOf(const NAMEITEM* item) {
    return item && item->divisor ? static_cast<int>(item->divisor) : 1000;
}

// The name item is checked first, so the quote table is indexed only for a contract that resolves
// to one.
const QuoteRecord* QuoteOf(const STKPTR& c) {
    if (!GetNameItem(c)) return nullptr;
    TMarketData* m = GetMarket(c.market);
    return m && m->quotes ? &m->quotes[c.index] : nullptr;
}

// Both 0 and INT32_MIN count as no price; SetCurrentDay and SetOverlay then load their day with no
// points.
bool HasLastPrice(const STKPTR& c) {
    const QuoteRecord* q = QuoteOf(c);
    return q && q->last != 0 && q->last != static_cast<int32_t>(0x80000000u);
}

// The key of a past day's files: the trading day its session opened on.
DateTimeParts HistoryKey(const STKPTR& c, const DateTimeParts& date) {
    TMarketData* m = GetMarket(c.market);
    DateTimeParts key;
    DateTimeParts::NormalizeExtendedHour(key, m->PrevTradingDayOf(date), m->GetFridayExMinute());
    return key;
}

}  // namespace

CMultiTrend::CMultiTrend() {
    // Room for 16 days without reallocation, not a limit on their number.
    days.reserve(16);
    dayRects.reserve(16);
}

CMultiTrend::~CMultiTrend() {
    RemoveAllDays();
}

// Days come from the guarded heap like the rest of the chart data, so a refused allocation is seen, never thrown.
_TickData* CMultiTrend::NewDay() {
    void* block = GuardedAlloc(sizeof(_TickData));
    if (!block) return nullptr;
    // Constructed in place in a guarded block, so a day must end in DeleteDay and not in a plain
    // delete.
    auto* day = new (block) _TickData;
    day->owner = owner;
    return day;
}

// The counterpart of NewDay: the destructor is called by hand because GuardedFree only returns the
// block.
void CMultiTrend::DeleteDay(_TickData* day) {
    if (!day) return;
    day->~_TickData();
    GuardedFree(day);
}

void CMultiTrend::SetOwner(TrendDayView* view) {
    owner = view;
    for (_TickData* day : days) day->owner = view;
}

void CMultiTrend::SetCurrentDay(const TrendPoint* points, int count, const STKPTR& contract) {
    // The last entry is the newest day. When that is itself a recalled day there is no live day to
    // fill, so the points are ignored and just the contract is passed on to every day.
    if (!days.empty() && days.back()->historyDay) {
        for (auto it = days.rbegin(); it != days.rend(); ++it) (*it)->contract = contract;
        return;
    }
    if (days.empty()) {
        _TickData* day = NewDay();
        if (!day) {
            ShowChartMemoryError("内存不足，图形无法显示。", "错误");
            return;
        }
        days.push_back(day);
    }
    _TickData* day = days.back();
    // LoadMain is called even without a last price, with a count of 0, instead of being skipped.
    day->LoadMain(points, HasLastPrice(contract) ? count : 0, contract);
    if (GetNameItem(contract)) {
        TMarketData* m = GetMarket(contract.market);
        // The trading day is one of the inputs BuildDays compares when it decides whether the day
        // can be kept.
        day->date = m->TradingDayOf(m->marketClock);
    }
}

void CMultiTrend::SetOverlay(const TrendPoint* points, int count, const STKPTR& overlay, int slot) {
    if (slot < 0 || slot >= kTrendOverlaySlots) return;
    if (!days.empty() && days.back()->historyDay) {
        // Recalled days get only the overlay's contract, no points. The count becomes slot + 1, so
        // slots are to be filled in ascending order: the last call decides the count.
        for (auto it = days.rbegin(); it != days.rend(); ++it) {
            (*it)->hasOverlays = 1;
            (*it)->overlayCount = slot + 1;
            (*it)->overlayContracts[slot] = overlay;
        }
        return;
    }
    // An overlay may arrive before the main contract; the day made here is then filled by a later
    // SetCurrentDay.
    if (days.empty()) {
        _TickData* day = NewDay();
        if (!day) {
            ShowChartMemoryError("内存不足，图形无法显示。", "错误");
            return;
        }
        days.push_back(day);
    }
    days.back()->LoadOverlay(points, HasLastPrice(overlay) ? count : 0, overlay, slot);
}

// The days' own contract is zeroed together with the overlays', while the loaded points are left
// in place.
void CMultiTrend::ClearOverlays() {
    for (_TickData* day : days) {
        day->hasOverlays = 0;
        day->overlayCount = 0;
        for (STKPTR& p : day->overlayContracts) p.market = p.variety = 0, p.index = 0;
        day->contract.market = day->contract.variety = 0;
        day->contract.index = 0;
    }
}

// Each call puts its day in front of the others, so days have to be added newest first: with today
// loaded, adding yesterday and then the day before gives the order oldest to newest. When the
// allocation fails the list is unchanged.
bool CMultiTrend::AddHistoryDay(const TrendPoint* points, int count, const STKPTR& contract) {
    _TickData* day = NewDay();
    if (!day) {
        ShowChartMemoryError("内存不足，无法显示更多数据。", "提示");
        return false;
    }
    day->LoadHistory(points, count, contract);
    day->historyDay = 1;
    days.insert(days.begin(), day);
    return true;
}

void CMultiTrend::RemoveAllDays() {
    // The vector holds bare pointers, so the days are freed before the list is cleared.
    for (_TickData* day : days) DeleteDay(day);
    days.clear();
}

void CMultiTrend::DropOldestDay() {
    if (days.empty()) return;
    DeleteDay(days.front());
    days.erase(days.begin());
}

void CMultiTrend::KeepLastDay() {
    if (days.size() < 2) return;
    // Stops one short of the end: the newest day survives and becomes the only entry.
    for (size_t i = 0; i + 1 < days.size(); ++i) DeleteDay(days[i]);
    days.erase(days.begin(), days.end() - 1);
}

// The order of the steps matters. PlaceDays fixes the rectangles, the next two steps collect the
// raw ranges, the two Scale steps round them to whole rows, and BuildDays hands the result to the
// days. An unknown contract returns false before any of this, with dayRects empty, so that DayAt
// finds no day.
bool CMultiTrend::Layout(const STKPTR& contract, uint32_t displayProperty, int left, int right, int top, int width,
                         int bottom) {
    // Cleared on each layout because 0 stands for no value yet in the steps that widen these
    // ranges.
    lowestPrice = highestPrice = 0;
    highestVolume = 0;
    highestOpenInterest = lowestOpenInterest = 0;
    leftMargin = left, rightMargin = right, topMargin = top, labelWidth = width, bottomMargin = bottom;
    const int n = static_cast<int>(days.size());
    if (n == 1) days[0]->dayPosition = 1;
    // Positions are 1 for a single day and 2 for the first of several; PlaceDays sets 3 for the
    // last and 4 for those between.
    if (n > 1) days[0]->dayPosition = 2;
    dayRects.clear();
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) return false;
    TMarketData* market = GetMarket(contract.market);

    PlaceDays();
    GatherDayRanges(contract);
    WidenRangeToQuote(contract, *item, *market);
    // Taken in float like the days' own panes, so both see the same price pane (0.7 of 500 pixels is 350).
    const int pricePane =
        PixelOffset(static_cast<float>(chartRect.bottom - chartRect.top - 2 * top - bottom) * paneRatio);
    int halfRows = 0, rowStep = 0;
    ScalePrices(contract, displayProperty, pricePane, halfRows, rowStep);
    ScaleVolumeAndInterest(*item, *market, pricePane, displayProperty);
    return BuildDays(contract, displayProperty, halfRows, rowStep);
}

// The days side by side over the chart, the first keeping the left margin and the last the right one.
void CMultiTrend::PlaceDays() {
    const int n = static_cast<int>(days.size());
    const int left = leftMargin, right = rightMargin, top = topMargin, width = labelWidth, bottom = bottomMargin;
    // W is the width the days share once both outer margins are taken off. For a chart from 0 to
    // 1000 with margins 60 and 40, W is 900 and three days get 1..360, 361..660 and 661..1000.
    // Multiplying before dividing keeps rounding errors from adding up across the days.
    const int W = chartRect.right - chartRect.left - left - right;
    for (int u = 0; u < n; ++u) {
        _TickData* day = days[u];
        RECT r{0, chartRect.top, 0, chartRect.bottom};
        if (n == 1) {
            day->SetMargins(left, right, top, width, bottom);
            r = chartRect;
            r.left += 1;
        } else if (u == 0) {
            day->SetMargins(left, 0, top, width, bottom);
            r.left = chartRect.left + u * W / n + 1;
            r.right = chartRect.left + (u + 1) * W / n + left;
        } else if (u == n - 1) {
            day->SetMargins(0, right, top, width, bottom);
            r.left = chartRect.left + left + u * W / n + 1;
            r.right = chartRect.left + left + right + (u + 1) * W / n;
            day->dayPosition = 3;
        } else {
            day->SetMargins(0, 0, top, width, bottom);
            r.left = chartRect.left + left + u * W / n + 1;
            r.right = chartRect.left + left + (u + 1) * W / n;
            day->dayPosition = 4;
        }
        // Pushed in step with days, so that one index serves both lists.
        dayRects.push_back(r);
        day->SetRect(r);
        // Has to be done before GatherDayRanges reads the day's lowest and highest open interest.
        day->FillOpenInterestGaps();
    }
}

// The common price, volume and open-interest range of the days.
void CMultiTrend::GatherDayRanges(const STKPTR& contract) {
    // The flags mark that a day with data has been seen. The ranges start at 0, and without the
    // flags the minimum would stay there.
    bool anyHighest = false, anyOpenInterest = false;
    for (_TickData* day : days) {
        // A recalled day is measured against the base price stored with it, the live day against
        // the contract's current one.
        int base = day->historyDay ? day->historyBasePrice : GetBasePriceOf(contract);
        int low = day->GetLowestPrice(base), high = day->GetHighestPrice(base);
        int lowOi = day->GetMinOpenInterest(), highOi = day->GetMaxOpenInterest();
        day->dayLowestOpenInterest = lowOi;
        day->dayHighestOpenInterest = highOi;
        if (low != 0 && (!anyHighest || low < lowestPrice)) lowestPrice = low;
        if (high != 0 && (!anyHighest || high > highestPrice)) highestPrice = high;
        // Set only after both comparisons, so the first day with prices supplies the low as well
        // as the high.
        if (high != 0) anyHighest = true;
        highestVolume = std::max(highestVolume, day->GetMaxVolume());
        // A day without open interest is left out; its low of 0 would otherwise pull the common
        // axis down to 0.
        if (highOi != 0) {
            if (!anyOpenInterest || lowOi < lowestOpenInterest) lowestOpenInterest = lowOi;
            if (!anyOpenInterest || highOi > highestOpenInterest) highestOpenInterest = highOi;
            anyOpenInterest = true;
        }
    }
}

// A recalled day takes its daily bar's range too; the current day the quote's.
void CMultiTrend::WidenRangeToQuote(const STKPTR& contract, const NAMEITEM& item, TMarketData& market) {
    const int n = static_cast<int>(days.size());
    const QuoteRecord* quote = QuoteOf(contract);
    if (n == 1 && days[0]->historyDay) {
        BarRecord bars[2];
        DateTimeParts key = HistoryKey(contract, days[0]->date);
        if (market.FindDayBar(item.code, key.ToPacked(), bars)) {
            // A low of 0 in the bar counts as missing, while a range low of 0 is still empty and
            // takes any real value.
            if (bars[1].low != 0 && (lowestPrice == 0 || bars[1].low < lowestPrice)) lowestPrice = bars[1].low;
            if (bars[1].high > highestPrice) highestPrice = bars[1].high;
        }
    } else if (quote && (n > 1 || (n == 1 && days[0]->hasOverlays))) {
        // With several days or with overlays the quote can only widen the range, and only when
        // both its bounds are present.
        if (quote->low != 0 && quote->high != 0) {
            if (quote->low < lowestPrice || lowestPrice == 0) lowestPrice = quote->low;
            if (quote->high > highestPrice) highestPrice = quote->high;
        }
    } else if (quote && n == 1) {
        // A series far inside the day's quoted range (a day just reloaded) takes the quote's bounds.
        const int L = quote->low, H = quote->high;
        // The second test can also narrow the range: with a quoted low of 4000 a series low of
        // 1500 is under half of it and is replaced by 4000. The high works the same way from more
        // than double, in 64 bits because of the doubling.
        if (L != 0 && (L < lowestPrice || lowestPrice < L / 2)) lowestPrice = L;
        if (H != 0 && (H > highestPrice || 2LL * H < highestPrice)) highestPrice = H;
    }
}

// The base price, and the price range in whole steps with its rows: half the rows on each side of the base, a
// divisor of the distance to it where one fits.
void CMultiTrend::ScalePrices(const STKPTR& contract, uint32_t displayProperty, int pricePane, int& halfRows,
                              int& rowStep) {
    const int s = GetPriceStep(contract);
    // E is the most rows that fit half the pane, at about 35 pixels each, and F the fewest, at
    // about 45; both are at least 1.
    const int E = std::max(1, PixelOffset(pricePane * 0.5 / 35 + 0.5));
    const int F = std::max(1, PixelOffset(pricePane * 0.5 / 45 + 0.5));
    // Must run before the range is read below, because it also rewrites highestPrice and
    // lowestPrice so that they lie evenly around the base.
    basePrice = ComputeBasePrice(contract, displayProperty);
    // Without a range or a price step, halfRows and rowStep keep the 0 Layout gave them.
    if (lowestPrice == 0 || highestPrice == 0 || s <= 0) return;
    // The top goes to the nearest step and the bottom down to a whole one: with a step of 10, a
    // high of 4237 becomes 4240 and a low of 4163 becomes 4160.
    const int topSteps = static_cast<int>((static_cast<int64_t>(s) * 5 / 10 + highestPrice) / s);
    const int bottomSteps = lowestPrice / s;
    const int D = basePrice / s - bottomSteps;
    const int G = std::max(F, std::min(E, 7));
    // D is the distance from base to bottom in price steps. When it is small, each row is a single
    // step.
    if (D <= G) {
        halfRows = G;
        rowStep = 1;
    } else {
        // Takes the smallest row count that divides the distance: D = 12 with F = 4 and E = 5
        // gives 4 rows of 3 steps. For D = 13 neither fits, and both results stay 0.
        for (int j = F; j <= E; ++j)
            if (D % j == 0) {
                halfRows = j;
                rowStep = D / j;
                break;
            }
    }
    highestPrice = topSteps * s;
    lowestPrice = bottomSteps * s;
}

// The volume axis in whole rows (hundreds for stocks, funds and indexes), the open interest's over half of them (all
// of them when the axis is raised). The rows are labelled in hands, so each scale is fitted in whole hands a row and
// no two labels read alike.
void CMultiTrend::ScaleVolumeAndInterest(const NAMEITEM& item, const TMarketData& market, int pricePane,
                                         uint32_t displayProperty) {
    const int V = chartRect.bottom - chartRect.top - pricePane - 3 * topMargin - bottomMargin;
    // An even number of rows about 30 pixels high, at least 2, so that R / 2 below is exact: 150
    // pixels give 4.
    const int R = std::max(2, 2 * (V / 60));
    // At least 1, since the rounding below divides by steps built from it.
    const int unit = std::max<int>(item.volumeUnit, 1);
    // With hardly any volume the axis gets a default height, so it isn't left at 0.
    if (R > highestVolume) {
        const bool hundreds = market.info.kind == kMarketStocks || market.info.kind == kMarketGlobalIndex ||
                              market.IsIndexVariety(item.variety);
        highestVolume = hundreds ? R * 100.0 : R;
    }
    // The top is raised to a multiple of rows times unit. With 4 rows, unit 10 and a volume of
    // 1234 the step is 40 and the top 1240, so a row is 310, or 31 hands. An exact multiple stays
    // as it is.
    const double volumeStep = static_cast<double>(R) * unit;
    const double remainder = std::fmod(std::trunc(highestVolume), volumeStep);
    if (remainder > 0) highestVolume += volumeStep - remainder;

    const int64_t h = int64_t{displayProperty & kPropertyFullOpenInterestAxis ? R : R / 2} * unit;
    // Worked in 64 bits because the steps below can double the value; the result is limited to
    // INT32_MAX at the end.
    int64_t hiOi = highestOpenInterest, loOi = lowestOpenInterest;
    // A flat series would leave the axis without height, so it gets one whole span.
    if (hiOi == loOi) hiOi += h;
    if (hiOi - loOi < h) hiOi = hiOi > h ? 2 * hiOi - h : h;
    // Rounds the span up from the low end: 1000 to 1130 with h = 20 takes 7 spans and ends at
    // 1140.
    if (h > 0 && hiOi > loOi) hiOi = loOi + h * ((hiOi - loOi + h - 1) / h);
    highestOpenInterest = static_cast<int>(std::min<int64_t>(hiOi, INT32_MAX));
}

// Each day built on the common scale; of several days only the outer time ticks show.
bool CMultiTrend::BuildDays(const STKPTR& contract, uint32_t displayProperty, int halfRows, int rowStep) {
    const int n = static_cast<int>(days.size());
    const NAMEITEM* item = GetNameItem(contract);
    const QuoteRecord* quote = QuoteOf(contract);
    const SessionTimeline session = SessionTimeline::Of(contract);
    for (int u = 0; u < n; ++u) {
        _TickData* day = days[u];
        // The common scale is written to each day, also to those that turn out not to need a
        // rebuild.
        day->highestPrice = highestPrice;
        day->lowestPrice = lowestPrice;
        day->basePrice = basePrice;
        day->highestVolume = highestVolume;
        day->highestOpenInterest = highestOpenInterest;
        day->lowestOpenInterest = lowestOpenInterest;
        day->rowStep = rowStep;

        // Collects what the day's build depends on. Anything new that Build comes to read has to
        // be added here too, or a day whose other inputs are unchanged keeps its old geometry.
        TrendDayBuildInputs in;
        in.pointsStamp = day->PointsStamp();
        in.counts[0] = day->GetPointCount();
        in.contracts[0] = day->contract.ToInt();
        for (int s = 0; s < kTrendOverlaySlots; ++s) {
            in.counts[1 + s] = day->GetOverlayPointCount(s);
            in.contracts[1 + s] = day->overlayContracts[s].ToInt();
        }
        in.overlayCount = day->overlayCount;
        in.nameItem = item;
        if (item) {
            in.decimals = item->decimals;
            in.divisor = static_cast<int>(item->divisor);
            in.multiplier = static_cast<int>(item->multiplier);
        }
        in.sessionMinutes = session.totalMinutes;
        in.date = day->date.ToPacked().Value();
        in.historyDay = day->historyDay;
        in.hasOverlays = day->hasOverlays;
        in.historyBasePrice = day->historyBasePrice;
        in.previousClose = quote ? quote->prevClose : 0;
        in.rect[0] = day->dayRect.left, in.rect[1] = day->dayRect.top;
        in.rect[2] = day->dayRect.right, in.rect[3] = day->dayRect.bottom;
        in.margins[0] = day->leftMargin, in.margins[1] = day->rightMargin, in.margins[2] = day->topMargin;
        in.margins[3] = day->labelWidth, in.margins[4] = day->bottomMargin;
        in.dayPosition = day->dayPosition;
        in.dayCount = n;
        in.highestPrice = highestPrice, in.lowestPrice = lowestPrice, in.basePrice = basePrice;
        in.rowStep = rowStep, in.halfRows = halfRows;
        in.highestVolume = highestVolume;
        in.highestOpenInterest = highestOpenInterest, in.lowestOpenInterest = lowestOpenInterest;
        in.paneRatio = paneRatio;
        in.displayProperty = displayProperty;
        if (day->owner) {
            in.averageMode = day->owner->GetAveragePriceMode(day, contract.market);
            in.serverAverageFirst = day->owner->ServerAverageFirst() ? 1 : 0;
        }
        in.displayShift = ReferMgr().MarketHourToDisplay(contract.market, 0);
        // An unchanged day keeps its geometry. PlaceDays has already reset its margins to the
        // plain ones, so those left by its last build are put back.
        if (day->built && day->builtFrom == in) {
            day->SetMargins(day->builtMargins[0], day->builtMargins[1], day->builtMargins[2], day->builtMargins[3],
                            day->builtMargins[4]);
            continue;
        }

        // Cleared before the attempt, so a build that fails isn't taken for a valid one on the
        // next layout. The days after it are then not built in this pass.
        day->built = false;
        if (!day->Build(contract, displayProperty, paneRatio, halfRows)) return false;
        // The inputs hold the margins as they were before Build. Those after it are kept apart in
        // builtMargins, since comparing them with a fresh layout could force a rebuild every time.
        day->builtFrom = in;
        day->built = true;
        const int after[5] = {day->leftMargin, day->rightMargin, day->topMargin, day->labelWidth, day->bottomMargin};
        std::copy(std::begin(after), std::end(after), day->builtMargins);
        // Kept days skip this, as their ticks were set when they were built; the day count is
        // among the inputs, so going from one day to several is seen as a change.
        if (n > 1) {
            TimeTick* ticks = day->GetTimeTicks();
            for (int t = 0; t < day->GetTimeTickCount(); ++t)
                ticks[t].visible = t == 0 || t == day->GetTimeTickCount() - 1 ? 1 : 0;
        }
    }
    return true;
}

// Returns the base price and, as a side effect, replaces highestPrice and lowestPrice by a range
// around it. An unknown contract gives 0 and leaves the range alone.
int CMultiTrend::ComputeBasePrice(const STKPTR& contract, uint32_t displayProperty) {
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) return 0;
    const int scale = ScaleOf(item);
    int64_t base;
    // A single recalled day takes its base from the stored file's header, then from its first
    // point, and failing both from the middle of the range.
    if (days.size() == 1 && days[0]->historyDay) {
        TrendFileHeader header;
        DateTimeParts key = HistoryKey(contract, days[0]->date);
        if (ReadTrendHeader(contract.market, item->code, key, &header))
            base = UsesSettlementPrice(item) ? header.prevSettlement : header.prevClose;
        else if (days[0]->GetPointCount() > 0)
            base = days[0]->GetPoints()[0].price;
        else
            base = (static_cast<int64_t>(highestPrice) + lowestPrice) / 2;
    } else {
        base = ::GetBasePrice(item);
    }
    // In 64 bits, because mirroring around the base doubles prices; the results are clamped to 32
    // bits before they are stored.
    int64_t high = highestPrice, low = lowestPrice;
    // With nothing known the base is 100 whole prices, 100000 at a scale of 1000. A missing base
    // alone, or the middle-base property, takes the centre of the range.
    if (base == 0 && high == 0 && low == 0)
        base = static_cast<int64_t>(scale) * 100;
    else if (base == 0 || (displayProperty & kPropertyMiddleBase))
        base = (high + low) / 2;
    const int s = GetPriceStep(contract);
    // Only a remainder of half a step or more is rounded, upwards: with a step of 10, 4237 becomes
    // 4240 while 4233 stays.
    if (s > 1 && base % s >= s * 5 / 10) base += s - base % s;
    // No traded range yet, so ten percent on either side of the base stands in for one.
    if (high == 0 && low == 0) {
        high = PixelOffset(base + base * 0.1);
        low = PixelOffset(base - base * 0.1);
    }
    // The relative tests below need a positive base; the last resort is one whole price in a range
    // from 0 to 2.
    if (base <= 0) {
        if (high != 0 && low != 0) {
            base = (high + low) / 2;
        } else {
            high = 2LL * scale;
            low = 0;
            base = scale;
        }
    }
    // A series that has not moved from its base would have no height, so 4000 gets roughly 3600 to
    // 4400.
    if (base == high && base == low) {
        high = PixelOffset(base * 1.1);
        low = PixelOffset(base * 0.9);
    } else if (base >= high) {
        // Base at or above the whole range: the low is mirrored upwards, so base 4000 with low
        // 3900 puts the top at 4100.
        high = 2 * base - low;
    } else if (base <= low) {
        low = 2 * base - high;
    } else if (high - base >= base - low) {
        // The side farther from the base decides: with base 4000, high 4100 and low 3980 the low
        // moves to 3900, which puts the base in the middle.
        low = 2 * base - high;
    } else {
        high = 2 * base - low;
    }
    // Keeps half the range at no less than 0.01 percent of the base: around 4000000, a high of
    // 4000300 is too close and becomes about 4000400.
    if (base != 0 && static_cast<double>(high - base) / base < 0.0001) {
        high = PixelOffset(base + base * 0.0001);
        low = PixelOffset(base - base * 0.0001);
    }
    highestPrice = static_cast<int>(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX));
    lowestPrice = static_cast<int>(std::clamp<int64_t>(low, INT32_MIN, INT32_MAX));
    return static_cast<int>(base);
}

void CMultiTrend::GetInnerRect(RECT& r) const {
    r = {chartRect.left + leftMargin, chartRect.top + 2 * topMargin, chartRect.right - rightMargin,
         chartRect.bottom - bottomMargin};
}

// Follows the ratio held by the first day; 0.7 answers while there is no day to ask.
float CMultiTrend::GetPaneRatio() const {
    return days.empty() ? 0.7f : days[0]->paneRatio;
}

int CMultiTrend::GetSeparatorY() const {
    return days.empty() ? 0 : days[0]->separatorY;
}

// Both edges belong to the day, and neighbours don't overlap because each rectangle starts one
// pixel after the previous one ends. Both sizes are checked since days can change before the next
// Layout rebuilds dayRects.
int CMultiTrend::DayAt(int x) const {
    for (size_t i = 0; i < dayRects.size() && i < days.size(); ++i)
        if (dayRects[i].left <= x && x <= dayRects[i].right) return static_cast<int>(i);
    return -1;
}

// Finds the point at x or the next one to its right, and expects ascending x. With points at 10,
// 14 and 18, x = 11 gives index 1 and x = 18 gives 2, while 9 and 19 give -1, as do fewer than two
// points.
int CMultiTrend::PointIn(const TrendPointGeom* g, int count, int x) {
    if (!g) return -1;
    for (int j = 0; j + 1 < count; ++j) {
        if (g[j].x == x) return j;
        if (g[j].x < x && x <= g[j + 1].x) return j + 1;
    }
    return -1;
}

// A position that hits no day or no point leaves the cursor where it was; day, point and x change
// together.
void CMultiTrend::SetCursorAt(int x) {
    int d = DayAt(x);
    if (d < 0) return;
    int p = PointIn(days[d]->GetGeometry(), days[d]->GetPointCount(), x);
    if (p < 0) return;
    cursorDay = d;
    cursorPoint = p;
    cursorX = x;
}

TrendPointGeom* CMultiTrend::PointAt(int x, uint8_t& history) const {
    int d = DayAt(x);
    if (d < 0) return nullptr;
    int p = PointIn(days[d]->GetGeometry(), days[d]->GetPointCount(), x);
    if (p < 0) return nullptr;
    // Written only on a hit, so the caller's value survives a null result.
    history = days[d]->historyDay;
    // Points into the day's own geometry, so it must not be kept beyond that array's life.
    return &days[d]->GetGeometry()[p];
}

TrendPointGeom* CMultiTrend::OverlayPointAt(int x, int slot, uint8_t& history) const {
    int d = DayAt(x);
    if (d < 0) return nullptr;
    TrendPointGeom* g = days[d]->GetOverlayGeometry(slot);
    // A slot without geometry arrives as null, which PointIn turns into -1.
    int p = PointIn(g, days[d]->GetOverlayPointCount(slot), x);
    if (p < 0) return nullptr;
    history = days[d]->historyDay;
    return &g[p];
}

float CMultiTrend::AverageAt(int x) const {
    int d = DayAt(x);
    if (d < 0) return 0;
    const LinePointGeom* line = days[d]->GetAverageLine();
    if (!line) return 0;
    const int count = days[d]->GetPointCount();
    // Matches x as PointIn does, so the average belongs to the same point PointAt returns. A
    // result of 0 means there is none.
    for (int j = 0; j + 1 < count; ++j) {
        if (line[j].x == x) return line[j].value;
        if (line[j].x < x && x <= line[j + 1].x) return line[j + 1].value;
    }
    return 0;
}

double CMultiTrend::PriceAtY(int y) const {
    // The first day can answer for all of them, since BuildDays gives every day the same scale.
    return days.empty() ? -1 : days[0]->YToPrice(y);
}

int64_t CMultiTrend::VolumeAtY(int y) const {
    return days.empty() ? -1 : days[0]->YToVolume(y);
}

TrendPointGeom* CMultiTrend::CursorNext(int& x) {
    const int n = static_cast<int>(days.size());
    if (cursorDay < 0 || cursorDay >= n) {
        x = cursorX;
        return nullptr;
    }
    _TickData* day = days[cursorDay];
    if (cursorPoint + 1 < day->GetPointCount()) {
        // Moves within the day first, then to the first point of the next day. At the very end, or
        // before a day without points, the cursor stays on its point.
        ++cursorPoint;
    } else if (cursorDay + 1 < n && days[cursorDay + 1]->GetPointCount() > 0) {
        ++cursorDay;
        cursorPoint = 0;
    }
    day = days[cursorDay];
    if (!day->GetGeometry() || day->GetPointCount() <= 0) {
        x = cursorX;
        return nullptr;
    }
    // The day may have been reloaded with fewer points since the cursor was set.
    cursorPoint = std::min(cursorPoint, day->GetPointCount() - 1);
    TrendPointGeom* g = &day->GetGeometry()[cursorPoint];
    cursorX = x = g->x;
    return g;
}

TrendPointGeom* CMultiTrend::CursorPrev(int& x) {
    const int n = static_cast<int>(days.size());
    // In this case x is left as the caller passed it.
    if (n == 0 || cursorDay < 0) return nullptr;
    // A cursor beyond the last day, as after days were removed, is pulled back to it, whereas
    // CursorNext gives up there.
    if (cursorDay >= n) cursorDay = n - 1;
    if (cursorPoint > 0) {
        --cursorPoint;
    } else if (cursorDay > 0) {
        --cursorDay;
        int count = days[cursorDay]->GetPointCount();
        // Enters the earlier day at its last point; an empty day gives 0 and is turned away by the
        // check below.
        cursorPoint = count < 2 ? 0 : count - 1;
    }
    _TickData* day = days[cursorDay];
    if (!day->GetGeometry() || day->GetPointCount() <= 0) {
        x = cursorX;
        return nullptr;
    }
    cursorPoint = std::min(cursorPoint, day->GetPointCount() - 1);
    TrendPointGeom* g = &day->GetGeometry()[cursorPoint];
    cursorX = x = g->x;
    return g;
}
