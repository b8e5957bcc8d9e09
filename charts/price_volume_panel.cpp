// The price-volume panel of a chart's side panel (the "价" page): the histogram of the day's volume by price against
// the host chart's price axis, the price cursor and its box, the deal-nature shares of domestic futures, the side
// averages, and the mouse (cursor, comparison mode, the settings dialog).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/draw_view.h"
#include "charts/price_volume_setting.h"
#include "charts/price_volume_stats.h"
#include "charts/quote_panel_items.h"
#include "controls/scheme_fill.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/price_text.h"
#include "core/util_globals.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// LineTo leaves out the end pixel, so a line whose two ends are equal draws nothing: a bar of
// length 0 leaves no mark.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Puts the old font back but leaves the text colour changed. The background mode is the caller's
// task: without TRANSPARENT the text would paint a box behind itself.
void PanelText(HDC dc, int left, int top, int right, int bottom, const char* text, int slot, FontSlot font,
               UINT align) {
    RECT r{left, top, right, bottom};
    HGDIOBJ old = SelectObject(dc, ChartFont(font));
    SetTextColor(dc, SchemeColor(slot));
    DrawTextA(dc, text, -1, &r, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

// A value exactly in the middle takes the neutral grid colour.
int ComparedColour(double value, double middle) {
    return value > middle ? kColorUp : value < middle ? kColorDown : kColorDottedGrid;
}

}  // namespace

int TDrawView::PriceVolumePaneHeight() const {
    // The fixed 52 pixels come off before the ratio applies: a panel 452 high with ratio 0.5 gives
    // 200.
    return static_cast<int>((Panel1->GetHeight() - 52) * pvPaneRatio);
}

// Maps a price linearly to a row, the top of the range to 36 and the bottom to t. With a pane of
// 200, t is 235, and in a range of 1000 to 2000 the price 1500 gives 36 + 199 * 0.5, cut to 135.
// The range must not be empty, or the division is by zero; callers test that first. A price
// outside the range lands outside these rows.
int TDrawView::PriceVolumeY(int32_t price) const {
    const int t = 35 + PriceVolumePaneHeight();
    const double span = double(pvRangeTop) - pvRangeBottom;
    return static_cast<int>(36 + (t - 36) * (1 - (price - double(pvRangeBottom)) / span));
}

// Takes a price still multiplied by the price scale: with scale 100 and no conversion, 12345 is
// shown as 123.45. A conversion replaces the contract's decimals as well as applying its factor;
// without an item 2 decimals are used.
void TDrawView::FormatPriceVolumePrice(double rawPrice, char* text, size_t size) const {
    const NAMEITEM* item = GetNameItem(attr.contract.Get());
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const int decimals = priceConversionOn ? conversionDecimals : item ? item->decimals : 2;
    FormatPriceText(text, size, rawPrice * factor / PriceScaleOf(item), decimals);
}

void TDrawView::BuildPriceVolumeStats() {
    int count = 0;
    // An agent number of -1 means that none has been requested yet.
    CDataAgent* agent = dealsAgent != -1 ? GetDataAgent(dealsAgent) : nullptr;
    void* buffer = nullptr;
    if (agent) agent->GetData(&buffer, &count);
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    PriceVolumeMarket context;
    if (market) {
        context.volumeUnit = VolumeUnitOf(item);
        context.priceScale = PriceScaleOf(item);
        context.futures = market->info.kind == kMarketFutures;
        // The quotes table can be absent, in which case the earlier open interest counts as 0.
        context.openInterestBefore = market->quotes ? market->quotes[contract.index].prevOpenInterest : 0;
        context.clock = market->marketClock;
        context.fridayEx = market->GetFridayExMinute();
        context.nightSession = market->HasNightSession();
        context.closeMinute = market->info.closeMinute;
    }
    const PriceVolumeSettings settings{pvVolumeLimit, pvTimeLimit, pvTimeParam1, pvTimeParam2};
    // The builder runs even when there is no buffer, no record or no market; it then gets a null
    // pointer in place of the records.
    BuildPriceVolumeStatistics(buffer && count > 0 && market ? static_cast<const TickRecord*>(buffer) : nullptr, count,
                               context, settings, pvStats);
}

// Paints only while the "价" tab is chosen. The picture is composed in a memory bitmap and copied
// over in one step, so the half-drawn stages don't flicker on screen. The statistics are rebuilt
// first, because the bars, the cursor box and the averages all read pvStats.
void TDrawView::PriceVolumePaint(TObject*) {
    TStrings* tabs = TabChooser->GetTabs();
    const int tab = TabChooser->GetTabIndex();
    // The index is checked before the list is read, as it can be -1 with no tab chosen.
    if (tab < 0 || tab >= tabs->GetCount() || tabs->Get(tab) != "价") return;
    if (dealsAgent == -1) {
        // The request carries the view's window handle, so it waits until there is one. This call
        // draws nothing either way; a later paint finds the agent number set.
        if (HandleAllocated())
            dealsAgent = DataAgentRequest(
                DataAgentRequestInfo{attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
        return;
    }
    // SetPriceVolumeRatio and PriceVolumeMouseDown call this method directly, at moments when the
    // box may have no canvas.
    if (!PriceVolume->GetCanvas()->HandleAllocated()) return;
    BuildPriceVolumeStats();
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    const bool index = market && market->IsIndexVariety(item->variety);

    HDC target = PriceVolume->GetCanvas()->GetHandle();
    // At least 1 by 1, so a box squeezed to nothing still gets a usable bitmap.
    const int width = std::max(PriceVolume->GetWidth(), 1), height = std::max(PriceVolume->GetHeight(), 1);
    HDC dc = CreateCompatibleDC(target);
    // Made to match the target, not the memory DC: a new memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    FillSchemeBox(dc, 0, 0, width, height, kColorBackground);
    SetBkMode(dc, TRANSPARENT);
    const int half = width / 2;

    // Heading: the comparison check box and the settings link.
    if (!index) {
        PanelText(dc, 30, 2, 150, 17, "对比模式", kColorPanelText, kFontPanelLabel, DT_LEFT);
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorPanelText));
        // The hollow brush keeps Rectangle from filling the check box with the DC's default white.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 15, 3, 27, 15);
        if (pvCompare) {
            // The same tick three times, each one pixel lower, makes a thicker stroke.
            for (int d = 0; d < 3; ++d) {
                MoveToEx(dc, 17, 8 + d, nullptr);
                LineTo(dc, 19, 10 + d);
                LineTo(dc, 25, 4 + d);
            }
        }
        SelectObject(dc, oldBrush);
    }
    PanelText(dc, half, 2, half + 100, 17, "设置统计范围", kColorPanelText, kFontPanelLabel, DT_LEFT);
    {
        HGDIOBJ old = SelectObject(dc, ChartFont(kFontPanelLabel));
        // The underline follows the measured text, as its width depends on the font; it stops at
        // 100 pixels, the width of the text's own rectangle.
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, "设置统计范围", static_cast<int>(strlen("设置统计范围")), &size);
        SelectObject(dc, old);
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorPanelText));
        Line(dc, half, 15, half + std::min<int>(size.cx, 100), 15);
    }

    // The histogram's last row, worked out as in PriceVolumeY so that lines and bars agree.
    const int t = 35 + PriceVolumePaneHeight();
    // An index is drawn without comparison even while pvCompare is set.
    const bool compare = pvCompare && !index;
    {
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorAxis));
        Line(dc, 0, 18, width, 18);
        if (compare) Line(dc, half, 18, half, t);
        Line(dc, 0, t + 1, width, t + 1);
        // A second line just above the first makes the separator two pixels thick.
        if (attr.graphCount != 1) Line(dc, 0, t, width, t);
    }

    // Bars level with their prices in the chart beside.
    const int32_t largest = compare ? pvStats.largestSide : pvStats.largestTotal;
    // Equal range ends would divide by zero in PriceVolumeY, and a largest volume of 0 would do so
    // in the bar lengths.
    if (pvRangeTop != pvRangeBottom && largest != 0) {
        // Draws one line per counted price, with span turning the volume into its left and right
        // ends. Where several prices fall on the same row, their lines overlap and the longest one
        // shows.
        auto bars = [&](const std::map<int32_t, int32_t>& side, int slot, auto span) {
            ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(slot));
            for (const auto& [price, volume] : side) {
                const int y = PriceVolumeY(price);
                const auto [from, to] = span(volume);
                Line(dc, from, y, to, y);
            }
        };
        if (compare) {
            // Sell bars grow to the right of the centre and buy bars to the left, both against the
            // same largest volume, so lengths can be compared across sides. With a width of 200
            // and a largest volume of 50, a volume of 25 gives 96 * 25 / 50 = 48 pixels: 101 to
            // 149 for sell, 52 to 100 for buy.
            bars(pvStats.sell, kColorDown, [&](int32_t v) {
                const int length = static_cast<int>(double(half - 4) * v / largest);
                return std::pair<int, int>{half + 1, half + 1 + length};
            });
            bars(pvStats.buy, kColorUp, [&](int32_t v) {
                const int length = static_cast<int>(double(half - 4) * v / largest);
                return std::pair<int, int>{half - length, half};
            });
        } else {
            bars(pvStats.all, kColorDottedGrid, [&](int32_t v) {
                return std::pair<int, int>{0, static_cast<int>(double(width - 4) * v / largest)};
            });
        }
    }

    // The new bitmap carries no cursor line yet. With the old price left in place,
    // DrawPriceVolumeCursor would try to erase a line that isn't there and so draw it.
    pvSelectedPrice = -1;
    DrawPriceVolumeCursor(dc);
    // This is pane + 92, while the price box ends at pane + 66 plus two text heights; at a text
    // height of 13 the two meet.
    int y = t + 57;
    // Moves y below its rows, so the averages follow underneath; without the shares they start
    // right below the price box.
    if (market && market->info.kind == kMarketFutures && !index) DrawDealNatureShares(dc, &y);
    DrawSideAverages(dc, &y);

    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before it is deleted, since GDI does not delete one that is
    // still selected.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Moves the price line and refreshes the box below the histogram. The paint passes its memory DC;
// a mouse move passes null and draws straight to the screen. The line is made by inverting pixels,
// so drawing it a second time at the same row removes it. That works only while pvSelectedPrice
// names the line that is really on the surface.
void TDrawView::DrawPriceVolumeCursor(HDC given) {
    if (pvRangeTop == pvRangeBottom) return;
    if (!given && !PriceVolume->GetCanvas()->HandleAllocated()) {
        // Outside its paint the box has no canvas of its own: draw at its place through the panel's window.
        if (!Panel1->HandleAllocated()) return;
        HWND window = Panel1->GetHandle();
        HDC own = GetDC(window);
        // Shifting the origin lets the code below use the box's own coordinates, and the clip
        // keeps it off the rest of the panel. The nested call gets a DC, so it does not come back
        // into this branch.
        SetViewportOrgEx(own, PriceVolume->GetLeft(), PriceVolume->GetTop(), nullptr);
        IntersectClipRect(own, 0, 0, PriceVolume->GetWidth(), PriceVolume->GetHeight());
        DrawPriceVolumeCursor(own);
        ReleaseDC(window, own);
        return;
    }
    HDC dc = given ? given : PriceVolume->GetCanvas()->GetHandle();
    const int width = PriceVolume->GetWidth();
    // Ratio 0 is the top of the range and 1 the bottom: between 2000 and 1000, a ratio of 0.25
    // aims at 1750, and the nearest counted price is taken from there. With the cursor off, at -1,
    // the target is 3000, a whole range above the top; the box still shows a price, but no line is
    // drawn.
    const int32_t target = static_cast<int32_t>(pvRangeTop - (double(pvRangeTop) - pvRangeBottom) * pvCursorRatio);
    const int32_t price = NearestCountedPrice(pvStats.all, target);
    // R2_NOT inverts what is on the surface, so the pen's colour has no effect on the line.
    const int oldRop = SetROP2(dc, R2_NOT);
    {
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorPanelText));
        // Inverts the earlier line again, which restores the pixels under it. This needs the same
        // range and pane height as when it was drawn.
        if (pvSelectedPrice != -1) {
            const int y = PriceVolumeY(pvSelectedPrice);
            Line(dc, 0, y, width, y);
        }
        if (pvCursorRatio > -1) {
            const int y = PriceVolumeY(price);
            Line(dc, 0, y, width, y);
            pvSelectedPrice = price;
        }
        // Normal drawing has to return before the box below, which would otherwise be inverted
        // instead of filled.
        SetROP2(dc, oldRop);
    }

    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    const bool index = market && market->IsIndexVariety(item->variety);
    const int pane = PriceVolumePaneHeight();
    const int h = MeasureSideText(dc, ChartFont(kFontPanelLabel), "测").cy;
    {
        ScopedPen framePen(dc, PS_SOLID, 1, SchemeColor(kColorAxis));
        ScopedBrush brush(dc, SchemeColor(kColorBackground));
        // The side edges fall at -1 and at width, just outside the view, so only the top and
        // bottom of the frame show. The filled background also wipes the previous figures, which
        // would otherwise pile up as the mouse moves.
        Rectangle(dc, -1, pane + 36, width + 1, pane + 66 + 2 * h);
    }

    const int half = width / 2;
    const int mode = SetBkMode(dc, TRANSPARENT);
    int top = pane + 47;
    char text[64];
    PanelText(dc, 3, top, half - 3, top + h, "价格", kColorPanelText, kFontPanelLabel, DT_LEFT);
    FormatPriceVolumePrice(price, text, sizeof text);
    const double middle = (double(pvRangeTop) + pvRangeBottom) / 2;
    PanelText(dc, 3, top, half - 3, top + h, text, ComparedColour(price, middle), kFontPanelValue, DT_RIGHT);
    top += h + 10;
    // Kept at 1 or more, as it divides the volumes. With a unit of 100, a volume of 250 is shown
    // as 2.
    const int unit = std::max(1, static_cast<int>(VolumeUnitOf(item)));
    // Returns the shared text buffer, so a result must be drawn before the next call overwrites
    // it. The price comes from the map of all volume and can be absent from one side, which then
    // shows 0.
    auto volumeAt = [&](const std::map<int32_t, int32_t>& side) {
        auto found = side.find(price);
        snprintf(text, sizeof text, "%d", found == side.end() ? 0 : found->second / unit);
        return text;
    };
    if (index) {
        PanelText(dc, 3, top, half - 3, top + h, "成交", kColorPanelText, kFontPanelLabel, DT_LEFT);
        // An index has a single figure, read from the sell map; DrawSideAverages likewise takes
        // its one average from the sell side.
        PanelText(dc, 3, top, half - 3, top + h, volumeAt(pvStats.sell), kColorDottedGrid, kFontPanelValue, DT_RIGHT);
    } else {
        PanelText(dc, 3, top, half - 3, top + h, "多方成交", kColorPanelText, kFontPanelLabel, DT_LEFT);
        PanelText(dc, 3, top, half - 3, top + h, volumeAt(pvStats.buy), kColorUp, kFontPanelValue, DT_RIGHT);
        PanelText(dc, half + 3, top, width - 3, top + h, "空方成交", kColorPanelText, kFontPanelLabel, DT_LEFT);
        PanelText(dc, half + 3, top, width - 3, top + h, volumeAt(pvStats.sell), kColorDown, kFontPanelValue, DT_RIGHT);
    }
    SetBkMode(dc, mode);
}

// Draws four mirrored rows, with a label and percentage at each edge and bars growing out from the
// centre. On return y lies below the last row, where the next block starts.
void TDrawView::DrawDealNatureShares(HDC dc, int* y) {
    const int width = PriceVolume->GetWidth();
    const int half = width / 2, third = width / 3;
    const int h = MeasureSideText(dc, ChartFont(kFontPanelLabel), "测").cy;
    const float* s = pvStats.shares;
    struct Row {
        const char *left, *right;
        int leftNature, rightNature, leftPart, rightPart, leftSlot, rightSlot;
    };
    // A part of -1 marks a row whose bars have one colour; the last two rows split their bars in
    // two.
    const Row rows[4] = {
        {"多换", "空换", kPvLongSwap, kPvShortSwap, -1, -1, kColorUp, kColorDown},
        {"双开", "双平", kPvDoubleOpen, kPvDoubleClose, -1, -1, kColorVolume, kColorVolume},
        {"多开", "空开", kPvLongOpen, kPvShortOpen, kPvLongOpenPart, kPvShortOpenPart, kColorVolume, kColorVolume},
        {"空平", "多平", kPvShortClose, kPvLongClose, kPvShortClosePart, kPvLongClosePart, kColorVolume, kColorVolume}};
    float largest = 0;
    for (int n = 0; n < 8; ++n) largest = std::max(largest, s[n]);
    // With all shares at 0, the huge divisor brings the lengths to 0 and avoids dividing by zero.
    const double m = largest == 0 ? 1e8 : largest;
    const int u = width / 6 - 1;
    // The largest share fills the whole bar width u and the others are in proportion. At width
    // 240, u is 39; with a largest share of 30, a share of 15 gives 19 pixels.
    auto length = [&](float share) { return static_cast<int>(u * share / m); };
    int top = *y + 10;
    char text[32];
    for (const Row& row : rows) {
        const int bottom = top + h;
        PanelText(dc, 3, top, third, bottom, row.left, kColorPanelText, kFontPanelLabel, DT_LEFT);
        snprintf(text, sizeof text, "%2.1f%%", s[row.leftNature]);
        PanelText(dc, 3, top, third, bottom, text, kColorDottedGrid, kFontPanelValue, DT_RIGHT);
        PanelText(dc, third * 2, top, width - 3, bottom, row.right, kColorPanelText, kFontPanelLabel, DT_RIGHT);
        snprintf(text, sizeof text, "%2.1f%%", s[row.rightNature]);
        PanelText(dc, third * 2, top, width - 3, bottom, text, kColorDottedGrid, kFontPanelValue, DT_LEFT);
        const int leftFull = length(s[row.leftNature]), rightFull = length(s[row.rightNature]);
        if (row.leftPart < 0) {
            FillSchemeBox(dc, half - leftFull, top, half, bottom, row.leftSlot);
            FillSchemeBox(dc, half + 1, top, half + 1 + rightFull, bottom, row.rightSlot);
        } else {
            // The part next to the centre in the side's colour, the rest of the nature's bar beyond it.
            const int leftPart = length(s[row.leftPart]), rightPart = length(s[row.rightPart]);
            FillSchemeBox(dc, half - leftPart, top, half, bottom, kColorUp);
            // The remainder is drawn only when the whole bar reaches at least as far as the part;
            // otherwise its left edge would lie to the right of its right edge.
            if (leftFull >= leftPart) FillSchemeBox(dc, half - leftFull, top, half - leftPart, bottom, kColorVolume);
            FillSchemeBox(dc, half + 1, top, half + 1 + rightPart, bottom, kColorDown);
            if (rightFull >= rightPart)
                FillSchemeBox(dc, half + 1 + rightPart, top, half + 1 + rightFull, bottom, kColorVolume);
        }
        top = bottom + 10;
    }
    *y = top;
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorChartPen));
    Line(dc, 0, *y, width, *y);
}

// Shows the average price of each side, then their shares of the volume as percentages and bars.
// An index gets only the single average.
void TDrawView::DrawSideAverages(HDC dc, int* y) {
    const int width = PriceVolume->GetWidth();
    const int half = width / 2, third = width / 3;
    const int h = MeasureSideText(dc, ChartFont(kFontPanelLabel), "测").cy;
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    const bool index = market && market->IsIndexVariety(item->variety);
    const double scale = PriceScaleOf(item);
    // Added in 64 bits, because two prices of 1500000000 make 3000000000, more than an int32_t
    // holds.
    const double middle = double((int64_t(pvRangeTop) + pvRangeBottom) / 2);
    int top = *y + 10;
    char text[64];
    auto average = [&](double value, int left, int right) {
        // The averages come without the price scale. Multiplying by it suits the formatter, which
        // divides it out again, and makes the value comparable with the middle of the raw range.
        FormatPriceVolumePrice(value * scale, text, sizeof text);
        PanelText(dc, left, top, right, top + h, text, ComparedColour(value * scale, middle), kFontPanelValue,
                  DT_RIGHT);
    };
    PanelText(dc, 3, top, half - 3, top + h, index ? "均价" : "多方均价", kColorPanelText, kFontPanelLabel, DT_LEFT);
    average(index ? pvStats.sellAverage : pvStats.buyAverage, 3, half - 3);
    if (index) return;
    PanelText(dc, half + 3, top, width - 3, top + h, "空方均价", kColorPanelText, kFontPanelLabel, DT_LEFT);
    average(pvStats.sellAverage, half + 3, width - 3);
    top += h + 10;
    const double sum = pvStats.buyVolume + pvStats.sellVolume;
    // Without volume on either side both shares are 0, which avoids 0 divided by 0.
    const double buyShare = sum > 0 ? pvStats.buyVolume / sum * 100 : 0;
    const double sellShare = sum > 0 ? pvStats.sellVolume / sum * 100 : 0;
    PanelText(dc, 3, top, third, top + h, "多", kColorPanelText, kFontPanelLabel, DT_LEFT);
    snprintf(text, sizeof text, "%.1f%%", buyShare);
    PanelText(dc, 3, top, third, top + h, text, kColorDottedGrid, kFontPanelValue, DT_RIGHT);
    PanelText(dc, third * 2, top, width - 3, top + h, "空", kColorPanelText, kFontPanelLabel, DT_RIGHT);
    snprintf(text, sizeof text, "%.1f%%", sellShare);
    PanelText(dc, third * 2, top, width - 3, top + h, text, kColorDottedGrid, kFontPanelValue, DT_LEFT);
    double a = buyShare / 100, b = sellShare / 100;
    const double larger = std::max(a, b);
    // The larger side is stretched to the full bar: shares of 80 and 20 become 1 and 0.25, which
    // at u = 39 gives 39 and 9 pixels. With both at 0 the division is left out.
    if (larger > 0) a /= larger, b /= larger;
    const int u = width / 6 - 1;
    FillSchemeBox(dc, half - static_cast<int>(u * a), top, half, top + h, kColorUp);
    FillSchemeBox(dc, half + 1, top, half + 1 + static_cast<int>(u * b), top + h, kColorDown);
}

void TDrawView::SetPriceVolumeRatio(float ratio) {
    pvPaneRatio = ratio;
    // A new ratio moves the row of nearly any price, so the cursor is switched off until the mouse
    // next points into the pane.
    pvCursorRatio = -1;
    PriceVolumePaint(PriceVolume);
}

void TDrawView::PriceVolumeMouseMove(TObject*, TShiftState, int, int y) {
    if (y < 36) return;
    const int pane = PriceVolumePaneHeight();
    // The pane has no height until the host gives its ratio: nothing to point at.
    if (pane <= 0 || pvRangeTop == pvRangeBottom) return;
    // With a pane of 200, y = 136 gives 0.5; below the pane the ratio stays at 1, so the cursor
    // rests at the bottom of the range.
    pvCursorRatio = std::clamp(float(y - 36) / pane, 0.0f, 1.0f);
    const int32_t target = static_cast<int32_t>(pvRangeTop - (double(pvRangeTop) - pvRangeBottom) * pvCursorRatio);
    // Redraws only when another counted price becomes the nearest, so small movements between two
    // prices cost no drawing.
    if (NearestCountedPrice(pvStats.all, target) != pvSelectedPrice) DrawPriceVolumeCursor(nullptr);
}

void TDrawView::PriceVolumeMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    // Only the heading strip takes clicks: x from 15 to 72 covers the check box and its label, and
    // 78 pixels from the centre cover the settings link.
    if (button != mbLeft || y < 2 || y > 17) return;
    const int half = PriceVolume->GetWidth() / 2;
    if (x >= 15 && x <= 72) {
        pvCompare = !pvCompare;
    } else if (x >= half && x <= half + 78) {
        // Returns once the dialog is closed, so the repaint below already uses the new limits;
        // after a cancel it repaints with the old ones.
        RunPriceVolumeSettings();
    } else {
        return;
    }
    PriceVolumePaint(PriceVolume);
}

// Fills the dialog with the view's present limits and takes the chosen ones back only on OK. They
// are written to the configuration only if the Default box is ticked; otherwise they hold for this
// view alone.
void TDrawView::RunPriceVolumeSettings() {
    const STKPTR contract = attr.contract.Get();
    auto* dialog = new TPriceVolumeSettingDialog(contract, this);
    const PriceVolumeSettings current{pvVolumeLimit, pvTimeLimit, pvTimeParam1, pvTimeParam2};
    dialog->Fill(current);
    int result;
    {
        // The earlier value is put back rather than 0, so a dialog opened while another is active
        // leaves the flag set for the outer one.
        const uint8_t before = ModalDialogActive;
        ModalDialogActive = 1;
        result = dialog->ShowModal();
        ModalDialogActive = before;
    }
    if (result == mrOk) {
        const PriceVolumeSettings chosen = dialog->Chosen();
        pvVolumeLimit = chosen.volLimit;
        pvTimeLimit = chosen.timeMode;
        pvTimeParam1 = chosen.timeParam1;
        pvTimeParam2 = chosen.timeParam2;
        if (dialog->Default->GetChecked()) {
            ConfigureMgr* settings = ConfigureMgr::Instance();
            settings->WriteInt(CFG_DEFUI, "PVStatistic", "VolLimit", pvVolumeLimit);
            settings->WriteInt(CFG_DEFUI, "PVStatistic", "TimeLimit", pvTimeLimit);
            settings->WriteInt(CFG_DEFUI, "PVStatistic", "TimeParam1", pvTimeParam1);
            settings->WriteInt(CFG_DEFUI, "PVStatistic", "TimeParam2", pvTimeParam2);
        }
    }
    // Deleted here although the view was given as its owner, and only after Chosen and the Default
    // box have been read.
    delete dialog;
}
