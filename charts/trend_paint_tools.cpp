// Drawing helpers of the trend chart's painters.
#include "charts/trend_paint_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charts/draw_view.h"
#include "charts/quote_panel_items.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

// A positive height asks for a 12-unit cell, including the internal leading. Each call creates a
// new font that the caller has to delete.
HFONT MakeMarkFont() {
    return CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FF_SWISS, "Tahoma");
}

// Null and empty text measure as zero without reaching the DC, so callers can pass optional
// captions.
SIZE TextExtent(HDC dc, HFONT font, const char* text) {
    if (!text || !*text) return SIZE{0, 0};
    return MeasureSideText(dc, font, text);
}

// The text colour stays set on the DC afterwards; the font and background mode are whatever the
// caller has selected.
void PutText(HDC dc, int x, int y, const char* text, COLORREF colour) {
    if (!text || !*text) return;
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The weights add up to 1000, so a grey of 127 gives 127000 and counts as dark, while 128 gives
// 128000 and counts as light.
bool DarkBackground() {
    const COLORREF c = SchemeColor(kColorBackground);
    return GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 < 127001;
}

// Without a calculator registered, the same rule is applied here directly.
int32_t ValueOrZeroOf(int32_t value) {
    if (CommonCalculator* calculator = CalcCenter::Instance()->GetCalculator(kCommonCalculator))
        return calculator->ValueOrZero(value);
    return value == InvalidQuoteValue ? 0 : value;
}

// Returns null for an unknown contract, a market without quotes or an index past the instrument
// table. The pointer leads into the market's own table, so it is not the caller's to free.
const QuoteRecord* QuoteOfContract(const STKPTR& contract) {
    const TMarketData* market = GetNameItem(contract) ? GetMarket(contract.market) : nullptr;
    if (!market || !market->quotes || contract.index >= market->instrumentCount) return nullptr;
    return &market->quotes[contract.index];
}

// The market is looked up only when the item exists, so a non-null market also vouches for
// item->variety.
bool IsIndexContract(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    return market && market->IsIndexVariety(item->variety);
}

bool IsOptionContract(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    return market && (IsFuturesOptionKind(contract) || market->IsStockOptionVariety(item->variety));
}

// An unknown market gives -1.
int MarketKindOfContract(const STKPTR& contract) {
    const TMarketData* market = GetMarket(contract.market);
    return market ? market->info.kind : -1;
}

void ContractHeading(const STKPTR& contract, char* out, size_t size) {
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) {
        if (size) out[0] = 0;
        return;
    }
    // The buffers start zeroed, so fields copied without a terminator still end in one, provided
    // they are shorter than 22 bytes.
    char code[22] = {}, name[22] = {};
    memcpy(code, item->code, sizeof item->code);
    memcpy(name, item->name, sizeof item->name);
    if (IsOptionContract(contract))
        snprintf(out, size, "%s", code);
    else
        snprintf(out, size, "%s(%s)", name, code);
}

// The pattern is itself printed, so its own percent signs are doubled: "%%.%df" with 2 decimals
// gives "%.2f".
void DecimalFormat(char* out, size_t size, const char* pattern, int decimals) {
    snprintf(out, size, pattern, std::clamp(decimals, 0, 9));
}

bool IsNextMinute(int h1, int m1, int h2, int m2, bool dateValid) {
    bool nextDay = false;
    // 10:59 is moved on to 11:00 and then compared. With an invalid date or time nothing is moved,
    // so only an identical second time matches.
    if (dateValid && h1 >= 0 && h1 < 24 && m1 >= 0 && m1 < 60) {
        if (++m1 == 60) {
            m1 = 0;
            if (h1 == 23)
                h1 = 0, nextDay = true;
            else
                ++h1;
        }
    }
    return !nextDay && h1 == h2 && m1 == m2;
}

const char* PreviousPriceLabel(int varietyKind) {
    return varietyKind >= 100 && varietyKind <= 199 && varietyKind != 130 ? "昨结:" : "昨收:";
}

namespace {

// One polyline for the whole line: the same segments as moving to each point and drawing to the next, but the
// device context, pen and clip are looked up once instead of once a segment (a ten-day chart has about 100,000).
template <class P>
void DrawLine(HDC dc, const P* p, const TrendPointGeom* clocks, int n, bool stepping, bool dateValid) {
    // The vector is kept per thread, so repeated paints reuse its memory.
    static thread_local std::vector<POINT> path;
    path.clear();
    // The first point is read unconditionally, so n must be at least 1.
    path.push_back(POINT{p[0].x, p[0].y});
    for (int i = 1; i < n; ++i) {
        // GDI leaves out the end pixel of a polyline, so a flat end is drawn one pixel further. No
        // step is needed here, as both heights are equal.
        if (i == n - 1 && p[i - 1].y == p[i].y) {
            path.push_back(POINT{p[i].x + 1, p[i].y});
            break;
        }
        // After a gap such as 11:30 to 13:00, with heights 80 and 60, the line runs level at 80 to
        // the new x and then goes vertically to 60.
        if (stepping &&
            !IsNextMinute(clocks[i - 1].hour, clocks[i - 1].minute, clocks[i].hour, clocks[i].minute, dateValid))
            path.push_back(POINT{p[i].x, p[i - 1].y});
        path.push_back(POINT{p[i].x, p[i].y});
    }
    Polyline(dc, path.data(), static_cast<int>(path.size()));
}

}  // namespace

// These points carry their own times, so they also serve as the clocks.
void DrawTrendLine(HDC dc, const TrendPointGeom* points, int n, bool stepping, bool dateValid) {
    DrawLine(dc, points, points, n, stepping, dateValid);
}

// Line points have no times of their own; clocks must hold n entries matching the points index by
// index.
void DrawTrendLine(HDC dc, const LinePointGeom* points, const TrendPointGeom* clocks, int n, bool stepping,
                   bool dateValid) {
    DrawLine(dc, points, clocks, n, stepping, dateValid);
}
