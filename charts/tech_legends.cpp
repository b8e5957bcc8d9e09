// TTechForm: the legend rows at the top of every pane: indicator titles and output values at the shown bar, the
// overlay legend with each contract's spread, the spread legend of arbitrage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/tech_form.h"
#include "charts/tech_node_bars.h"
#include "charts/tech_render.h"
#include "charts/trend_paint_tools.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "formula/index_record.h"
#include "formula/index_scale.h"
#include "formula/index_store.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "win32/win32.h"

namespace {

constexpr int kLegendFontHeight = 12;

COLORREF OutputColour(const CVxIndexVariable* v) {
    const uint8_t kind = v->lineKind;
    return kind == kLinePlain || kind == kLineCircleDot || kind == 11 ? v->PaintColour() & 0xFFFFFF
                                                                      : SchemeColor(kColorIndicatorText);
}

// Writes a band's entries from left to right, each whole or not at all: the first that would run past the band's
// right end is left out, and so is everything after it.
struct LegendPen {
    HDC dc;
    HFONT font;
    int x;
    int top;
    int right;
    bool full = false;
    bool Put(const char* text, COLORREF colour) {
        if (full) return false;
        const int width = TextExtent(dc, font, text).cx;
        if (x + width > right) {
            full = true;
            return false;
        }
        PutText(dc, x, top, text, colour);
        x += width;
        return true;
    }
    bool Room() const { return !full && x < right; }
};

// Where a legend entry was drawn, for hit tests: from its first to its last x, at least the band's height.
RECT LegendBox(int from, int to, const RECT& band, int fontHeight) {
    return RECT{from, band.top, std::max(to, from), std::max<int>(band.top + fontHeight, band.bottom)};
}

}  // namespace

// One pane's legend band being written, with what every band of one draw shares.
struct TechLegendBand {
    LegendPen pen;
    RECT band;
    int height;         // the font's height: the least height of a hit box
    uint32_t slotTime;  // the time of the shown slot, 0 for none
    int bar;            // the main bar at that time, -1 for none
};

void TTechForm::DrawLegends(HDC given, bool aroundCrosshair) {
    HDC dc = given;
    const bool own = !dc && HandleAllocated();
    if (own) dc = GetDC(GetHandle());
    if (!dc) return;
    if (aroundCrosshair) {
        DrawAxisTags(true, dc);
        DrawCrosshairLines(dc);
    }
    {
        // The band is 14 pixels: a taller scheme font would spill below it into the plot, where the next draw of the
        // legends (the crosshair moving) leaves that part standing.
        ScopedFont legendFont(dc, MakeSchemeFont(kFontChartLegend, false, kLegendFontHeight));
        const HFONT font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
        SetBkMode(dc, TRANSPARENT);
        const bool axisRight = (attr.property & kPropertyValueAxisRight) && !(attr.property & kPropertyNoValueAxis);
        const int column = Strip().AxisColumn();
        const int slot = cursorBar >= 0 && static_cast<uint32_t>(cursorBar) < axisCount
                             ? cursorBar
                             : static_cast<int>(axisCount) - 1;
        const uint32_t slotTime = timeAxis && slot >= 0 ? timeAxis[slot] : 0;
        const int bar = slotTime ? FindBarByTime(bars, static_cast<int>(barCount), slotTime) : -1;
        const int height = std::max<int>(TextExtent(dc, font, "0").cy, 1);
        for (int i = 0; i < PaneCount(); ++i) {
            const RECT& p = paneRects[i];
            const RECT band{p.left + (axisRight ? 0 : column) + 2, p.top + 3, p.right - (axisRight ? column : 0) - 1,
                            p.top + 17};
            FillSolid(dc, band, SchemeColor(kColorBackground));
            TechLegendBand legend{LegendPen{dc, font, band.left, band.top, band.right}, band, height, slotTime, bar};
            if (!panes[i]) continue;
            if (i == 0 && InArbitrage())
                DrawSpreadLegend(legend);
            else if (i == 0 && overlays)
                DrawOverlayLegend(legend);
            else
                DrawIndicatorLegends(legend, i);
        }
    }
    if (aroundCrosshair) {
        DrawCrosshairLines(dc);
        DrawAxisTags(false, dc);
    }
    if (own) ReleaseDC(GetHandle(), dc);
}

// Arbitrage: the spread's title, the two contracts and the spread (and ratio) at the shown slot.
void TTechForm::DrawSpreadLegend(TechLegendBand& legend) {
    LegendPen& pen = legend.pen;
    CVxIndex* head = panes[0];
    char format[32], text[128];
    static const char* const kinds[4] = {"开盘价", "最高价", "最低价", "收盘价"};
    const char* kind = arbitragePriceField < 3 ? kinds[arbitragePriceField] : kinds[3];
    const char* second = overlays->nameEntry ? overlays->nameEntry->name : overlays->code;
    const uint8_t mode = overlays->flag;
    snprintf(text, sizeof text, "%s(%s) %s%s%s", head->name, kind, nameEntry ? nameEntry->name : "", mode ? "-" : "/",
             second);
    const int from = pen.x;
    overlays->legendRect =
        pen.Put(text, SchemeColor(kColorIndicatorText)) ? LegendBox(from, pen.x, legend.band, legend.height) : RECT{};
    uint32_t n = 0;
    const BarRecord* series = NodeBars(overlays, n);
    const int at = legend.slotTime ? FindBarByTime(series, static_cast<int>(n), legend.slotTime) : -1;
    CVxIndexVariable* output = head->GetVariable(0);
    const bool valued = at >= 0 && static_cast<uint32_t>(at) < head->computedCount;
    const int legDigits = overlays->nameEntry ? overlays->nameEntry->decimals : 0;
    const int mainDigits = nameEntry ? nameEntry->decimals : 0;
    auto value = [&](const CVxIndexVariable* v, double shown) {
        int digits = std::clamp(GetDecimalDigits(shown), 0, 4);
        digits = std::min(digits, mode ? std::max(legDigits, mainDigits) : 4);
        DecimalFormat(format, sizeof format, " %%.%df", digits);
        snprintf(text, sizeof text, format, shown);
        pen.Put(text, OutputColour(v));
    };
    if (output && valued) value(output, output->GetValue(static_cast<uint32_t>(at)));
    CVxIndexVariable* ratio = head->GetVariable(1);
    if (mode == 2 && ratio) {
        snprintf(text, sizeof text, " %s/%s", nameEntry ? nameEntry->name : "", second);
        pen.Put(text, SchemeColor(kColorIndicatorText));
        // The ratio is kept on the difference's scale; its legend reads it back on its own.
        const double lo1 = arbitrageRanges[0], hi1 = arbitrageRanges[1];
        const double lo2 = arbitrageRanges[2], hi2 = arbitrageRanges[3];
        if (valued && hi1 != lo1)
            value(ratio, lo2 + (ratio->GetValue(static_cast<uint32_t>(at)) - lo1) / (hi1 - lo1) * (hi2 - lo2));
    }
}

// Overlays: the price pane's title, then each overlaid contract with its spread to the main contract.
void TTechForm::DrawOverlayLegend(TechLegendBand& legend) {
    LegendPen& pen = legend.pen;
    CVxIndex* head = panes[0];
    char format[32], text[128];
    const int titleFrom = pen.x;
    const RECT title = pen.Put(IndexTitleText(head).c_str(), SchemeColor(kColorIndicatorText))
                           ? LegendBox(titleFrom, pen.x, legend.band, legend.height)
                           : RECT{};
    head->titleRect[0] = title.left;
    head->titleRect[1] = title.top;
    head->titleRect[2] = title.right;
    head->titleRect[3] = title.bottom;
    pen.Put("  叠加 ", SchemeColor(kColorIndicatorText));
    const double mainScale = ChartPriceScale(nameEntry);
    const int shownSlot = crosshairOn && cursorBar >= 0 ? cursorBar : static_cast<int>(axisCount) - 1;
    const uint32_t t = timeAxis && shownSlot >= 0 ? timeAxis[shownSlot] : 0;
    const int mainAt = t ? FindBarByTime(bars, static_cast<int>(barCount), t) : -1;
    for (COverlappedStock* node = overlays; node; node = node->next) {
        // A contract past the band's end has no legend to hit.
        node->legendRect = RECT{};
        if (!pen.Room()) continue;
        const int from = pen.x;
        const CVxIndexVariable* first = node->index ? node->index->GetVariable(0) : nullptr;
        if (!pen.Put(node->nameEntry ? node->nameEntry->name : node->code,
                     first ? first->PaintColour() & 0xFFFFFF : SchemeColor(kColorIndicatorText)))
            continue;
        pen.Put("价差:", SchemeColor(kColorIndicatorText));
        uint32_t n = 0;
        const BarRecord* series = NodeBars(node, n);
        const int at = t ? FindBarByTime(series, static_cast<int>(n), t) : -1;
        if (mainAt < 0 || at < 0) {
            pen.Put("---", SchemeColor(kColorIndicatorText));
        } else {
            const double spread = bars[mainAt].close / mainScale - series[at].close / ChartPriceScale(node->nameEntry);
            DecimalFormat(format, sizeof format, "%%.%df", nameEntry ? nameEntry->decimals : 2);
            snprintf(text, sizeof text, format, spread);
            pen.Put(text, SchemeColor(spread > 0 ? kColorUp : kColorDown));
        }
        node->legendRect = LegendBox(from, pen.x, legend.band, legend.height);
        pen.x += 6;
    }
}

// The pane's indicators in chain order: each title and its drawn outputs' values at the shown bar.
void TTechForm::DrawIndicatorLegends(TechLegendBand& legend, int pane) {
    LegendPen& pen = legend.pen;
    char format[32], text[128];
    for (CVxIndex* index = panes[pane]; index; index = index->next) {
        const int from = pen.x;
        if (!TitleHiddenByOutputs(index) && pen.Put(IndexTitleText(index).c_str(), SchemeColor(kColorIndicatorText)))
            pen.x += 5;
        for (CVxIndexVariable* v = index->variables; v; v = v->next) {
            if (!(v->flags & kVariableDrawn) || v->IsBackgroundColored() || !LegendLineKind(v->lineKind)) continue;
            double value = legend.bar >= 0 && static_cast<uint32_t>(legend.bar) < index->computedCount
                               ? v->GetValue(static_cast<uint32_t>(legend.bar))
                               : 0;
            // The price pane's lines are prices: their values take the contract's decimals.
            int digits = pane == 0 && nameEntry ? nameEntry->decimals : static_cast<int>(v->precision);
            if (pane == 0 && priceConversionOn) {
                value *= conversionFactor;
                digits = conversionDecimals;
            }
            if (v->name[0]) {
                DecimalFormat(format, sizeof format, "%%s:%%.%df ", digits);
                snprintf(text, sizeof text, format, OutputLegendName(index, v->name).c_str(), value);
            } else {
                DecimalFormat(format, sizeof format, "%%.%df ", digits);
                snprintf(text, sizeof text, format, value);
            }
            if (!pen.Put(text, OutputColour(v))) break;
        }
        // An indicator of which nothing fitted leaves nothing to hit.
        if (pen.x == from) {
            memset(index->titleRect, 0, sizeof index->titleRect);
            continue;
        }
        const RECT box = LegendBox(from, pen.x, legend.band, legend.height);
        index->titleRect[0] = box.left;
        index->titleRect[1] = box.top;
        index->titleRect[2] = box.right;
        index->titleRect[3] = box.bottom;
        pen.x += 4;
    }
}
