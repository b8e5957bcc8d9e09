// TTechForm: the window composed from the off-screen bitmap and the transient layer (selected-pane frame,
// crosshair, value and time tags, zone outline, 螺历 text, progress bar), the information box, the double click
// and the pane ratios a page saves.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "charts/line_object.h"
#include "charts/luoli_panel.h"
#include "charts/tech_form.h"
#include "charts/tech_node_bars.h"
#include "charts/tech_period.h"
#include "charts/tech_render.h"
#include "charts/tech_settings.h"
#include "charts/tech_window_dc.h"
#include "charts/trend_paint_tools.h"
#include "controls/dib_bitmap.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/price_change.h"
#include "core/refer_mgr.h"
#include "marketdata/bar_files.h"
#include "marketdata/base_price.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/grids.h"
#include "vcl/label.h"
#include "win32/win32.h"

namespace {

// A COLORREF holds blue in its highest colour byte, so this is red 0, green 0x61, blue 0xFF.
constexpr COLORREF kTagBlue = 0xFF6100;

// An all-zero rectangle means no tag is on the window. One side differing is enough to count as a
// tag.
bool Distinct(const RECT& r) {
    return r.left != r.right || r.top != r.bottom;
}

// Copies a rectangle of the rendered picture onto the target.
void CopyFromPicture(EDibBitmap* picture, HDC target, const RECT& r) {
    // Source and target use the same coordinates, so the picture, the window and any scratch
    // bitmap must share one origin.
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = picture->Select(source);
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
    // GDI lets a bitmap be selected into only one DC at a time, so the picture is released before
    // the next user selects it.
    picture->Deselect(old);
    DeleteDC(source);
}

}  // namespace

// Creates the labels that UpdateInfoWindow fills. Label20 is created last, which is why that
// method takes a null Label20 to mean the box is not built yet.
void TTechForm::BuildInfoBox() {
    // Captions above their values; the date stands alone at the top.
    TLabel** captions[9] = {&Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9, &Label10};
    // One entry longer than the captions: values[0] is the date, and values[i + 1] belongs to
    // captions[i], so Label4 heads Label14.
    TLabel** values[10] = {&Label11, &Label12, &Label13, &Label14, &Label15,
                           &Label16, &Label17, &Label18, &Label19, &Label20};
    const char* texts[9] = {"涨    跌", "幅    度", "收 盘 价", "开 盘 价", "最 高 价",
                            "最 低 价", "成 交 量", "成交金额", "结 算 价"};
    auto make = [this](int top) {
        auto* label = new TLabel(Panel2);
        label->SetParent(Panel2);
        label->SetAutoSize(false);
        label->SetTransparent(true);
        label->SetBounds(2, top, Panel2->GetWidth() - 4, kInfoRow);
        return label;
    };
    *values[0] = make(2);
    for (int i = 0; i < 9; ++i) {
        // The date takes the first row and each pair the next two: caption 0 starts at 2 +
        // kInfoRow, caption 8 at 2 + 17 * kInfoRow with its value one row lower.
        const int top = 2 + kInfoRow + i * 2 * kInfoRow;
        *captions[i] = make(top);
        (*captions[i])->SetText(texts[i]);
        *values[i + 1] = make(top + kInfoRow);
        (*values[i + 1])->SetAlignment(taRightJustify);
    }
    for (int i = 0; i < 10; ++i) (*values[i])->SetText("------");
}

// While the bar table is visible it is invalidated in place of the chart. Otherwise direct
// composes at once, and the default path leaves the work to the next paint message.
void TTechForm::RedrawChart(bool direct) {
    ++redrawCount;
    if (DrawGrid1 && DrawGrid1->GetVisible()) {
        DrawGrid1->Invalidate();
        return;
    }
    if (!HandleAllocated()) return;
    if (!direct) {
        // FALSE leaves the background alone; Compose copies over the whole plot, and erasing first
        // would only flicker.
        InvalidateRect(GetHandle(), nullptr, FALSE);
        return;
    }
    Compose();
}

void TTechForm::FormPaint(TObject*) {
    Compose();
}

// Flattens the state that shapes the layer above the picture into one comparable list. Compose
// keeps the list of its last run; any difference turns a partial copy into a whole one. State
// newly drawn by Compose belongs here too, or a partial copy would leave its old pixels standing.
std::vector<double> TTechForm::ComposedLayerKey() const {
    std::vector<double> key{double(plotRect.left),   double(plotRect.top),  double(plotRect.right),
                            double(plotRect.bottom), double(activeSubPane), double(PaneCount()),
                            double(attr.property),   double(axisWidth),     double(crosshairOn),
                            double(zoneSelecting),   double(zoneDrawn),     double(luoliOn),
                            double(loadPercent),     double(lineCount),     double(currentLine),
                            double(lineEditState),   double(armedTool),     double(splitterDrag)};
    // The number of panes changes the key's length, and vectors of different length compare
    // unequal.
    for (int i = 0; i < PaneCount(); ++i)
        key.insert(key.end(), {double(paneRects[i].left), double(paneRects[i].top), double(paneRects[i].right),
                               double(paneRects[i].bottom)});
    return key;
}

// With only set, just those rectangles are refreshed, and neither renderer runs, so the off-screen
// picture must already be current. A null only composes the whole plot.
void TTechForm::Compose(const std::vector<RECT>* only) {
    if (!offscreen || !offscreen->bitmap || !HandleAllocated()) return;
    // A paint before the queue turns shows the picture with what is noted for it.
    if (!only && ((renderFlags & 2) || (render.due & kDirtyPictureBit))) {
        renderFlags &= ~2u;
        RenderChart();
    } else if (!only && (render.due & kDirtyLastBarBit)) {
        RenderLastBar();
    }
    if (!composed) composed = new EDibBitmap();
    HDC window = GetDC(GetHandle());
    // The handle is compared after Create: a replaced bitmap no longer holds the previous
    // composition, so the pixels outside the given rectangles could not be relied on.
    const HBITMAP kept = composed->bitmap;
    // Sized by right and bottom rather than width and height, so that window coordinates index the
    // bitmap directly even when the plot does not start at 0.
    composed->Create(window, plotRect.right, plotRect.bottom);
    if (!composed->bitmap) {
        ReleaseDC(GetHandle(), window);
        return;
    }
    // The crosshair, its tags, a zone and the 螺历 text are drawn onto the window between compositions as well, so
    // with any of them shown the window is composed whole.
    std::vector<double> key = ComposedLayerKey();
    if (only && (composed->bitmap != kept || key != composedKey || crosshairOn || zoneSelecting || zoneDrawn ||
                 luoliOn || only->empty()))
        only = nullptr;
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ oldCanvas = composed->Select(memory);
    std::optional<ScopedClip> clip;
    if (only) {
        // The clip holds the layer drawing below to the changed rectangles; pixels outside them
        // keep the previous composition.
        clip.emplace(memory, *only);
        for (const RECT& r : *only) CopyFromPicture(offscreen, memory, r);
    } else {
        CopyFromPicture(offscreen, memory, plotRect);
    }
    // Pane 0 is the price pane and gets no frame, nor does an index left over from a larger number
    // of panes.
    if (activeSubPane >= 1 && activeSubPane < PaneCount()) {
        const RECT& p = paneRects[activeSubPane];
        const bool right = attr.property & kPropertyValueAxisRight;
        // The frame surrounds the pane's value-axis column, not the pane. With right 800 and
        // axisWidth 60, a right-hand axis is framed from 741 to 799.
        const RECT frame = right ? RECT{p.right - axisWidth + 1, p.top + 1, p.right - 1, p.bottom}
                                 : RECT{p.left, p.top + 1, p.left + axisWidth, p.bottom};
        if (!(attr.property & kPropertyNoValueAxis)) FrameSolid(memory, frame, SchemeColor(kColorSelectedPane));
    }
    DrawLines(memory);
    // The tags follow the crosshair; without it the last point they marked is stale.
    if (crosshairOn) DrawAxisTags(false, memory);
    // The crosshair and zone are XORed over what is already there, so the picture, lines and tags
    // must come first. Drawing the same shape again later takes it off the window.
    DrawCrosshairLines(memory);
    DrawZoomRect(memory);
    DrawLuoliText(memory);
    DrawProgressBar(memory);
    if (only) {
        // Released here because the clip belongs to memory, which is deleted before the function's
        // scope ends.
        clip.reset();
        for (const RECT& r : *only) {
            // A rectangle may reach past the plot, where the composed bitmap has nothing to copy;
            // what remains after clamping may be empty and is skipped.
            const RECT c{std::max(r.left, plotRect.left), std::max(r.top, plotRect.top),
                         std::min(r.right, plotRect.right), std::min(r.bottom, plotRect.bottom)};
            if (c.right > c.left && c.bottom > c.top)
                BitBlt(window, c.left, c.top, c.right - c.left, c.bottom - c.top, memory, c.left, c.top, SRCCOPY);
        }
    } else {
        // The finished layers reach the window in one copy, so the intermediate stages are not
        // seen.
        BitBlt(window, plotRect.left, plotRect.top, plotRect.right - plotRect.left, plotRect.bottom - plotRect.top,
               memory, plotRect.left, plotRect.top, SRCCOPY);
    }
    composed->Deselect(oldCanvas);
    DeleteDC(memory);
    ReleaseDC(GetHandle(), window);
    // Stored only once the composition is complete; the early returns leave the key of the last
    // one that succeeded.
    composedKey.swap(key);
}

// The area spans all panes between the title row and the time axis. Its right and bottom edges are
// excluded.
bool TTechForm::InCrosshairArea(POINT p) const {
    return p.x >= BarAreaLeft(plotRect) && p.x < BarAreaRight(plotRect) && p.y >= plotRect.top + kChartTitleRow &&
           p.y < plotRect.bottom - kChartTimeAxisRow;
}

// Each call toggles the lines: a second one with the same point removes them. Callers must
// therefore erase before changing crosshairPoint or crosshairOn, as OnDoubleClick does.
void TTechForm::DrawCrosshairLines(HDC given) {
    if (!crosshairOn || !InCrosshairArea(crosshairPoint)) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorCrosshair));
    const int mode = SetROP2(dc, R2_XORPEN);
    Line(dc, BarAreaLeft(plotRect), crosshairPoint.y, BarAreaRight(plotRect), crosshairPoint.y);
    Line(dc, crosshairPoint.x, plotRect.top + kChartTitleRow, crosshairPoint.x, plotRect.bottom - kChartTimeAxisRow);
    SetROP2(dc, mode);
}

// With erase, restores what lay under the tags recorded in tagRects and forgets them; without it,
// draws the tags for crosshairPoint and records where they went. Without a time axis it does
// neither.
void TTechForm::DrawAxisTags(bool erase, HDC given) {
    if (!timeAxis || axisCount == 0) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc || !offscreen || !offscreen->bitmap) return;
    if (erase) {
        // Lines crossing the value tag come back with the picture under it.
        // The scratch picture is kept between moves: one the size of the plot made and cleared at every move was
        // a third of the move's time.
        if (Distinct(tagRects[0])) {
            // As large as the plot, so that the tag's window coordinates serve unchanged on the
            // scratch bitmap; at least 1 by 1, since a bitmap needs an area.
            const int w = std::max<int>(plotRect.right, 1), h = std::max<int>(plotRect.bottom, 1);
            if (tagCanvas && (tagCanvasSize.cx != w || tagCanvasSize.cy != h)) {
                DeleteObject(tagCanvas);
                tagCanvas = nullptr;
            }
            if (!tagCanvas) {
                tagCanvas = CreateCompatibleBitmap(dc, w, h);
                tagCanvasSize = SIZE{w, h};
            }
        }
        if (Distinct(tagRects[0]) && tagCanvas) {
            HDC scratch = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(scratch, tagCanvas);
            // Only the tag's rectangle is refreshed. The rest of the scratch bitmap may hold older
            // pixels, which is harmless because only that rectangle is copied to the window.
            CopyFromPicture(offscreen, scratch, tagRects[0]);
            DrawLines(scratch);
            const RECT& r = tagRects[0];
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, scratch, r.left, r.top, SRCCOPY);
            SelectObject(scratch, old);
            DeleteDC(scratch);
        }
        // The time tag sits in the time-axis row and is restored from the picture alone.
        if (Distinct(tagRects[1])) CopyFromPicture(offscreen, dc, tagRects[1]);
        // Emptied so that a second erase finds nothing to restore.
        tagRects[0] = tagRects[1] = RECT{};
        return;
    }
    if (!InCrosshairArea(crosshairPoint)) return;
    const int x = crosshairPoint.x, y = crosshairPoint.y;
    const bool dark = DarkBackground();
    const COLORREF fill = dark ? kTagBlue : RGB(255, 255, 255);
    const COLORREF ink = dark ? RGB(255, 255, 255) : kTagBlue;
    ScopedFont tagFont(dc, MakeSchemeFont(kFontChartLegend));
    // Fetches the handle of the font just selected, so that TextExtent measures with the font that
    // PutText draws with.
    const HFONT font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    SetBkMode(dc, TRANSPARENT);
    auto box = [&](const RECT& r, const char* text) {
        FillSolid(dc, r, fill);
        FrameSolid(dc, r, ink);
        PutText(dc, r.left + 2, r.top + 2, text, ink);
    };
    const bool axisHidden = attr.property & kPropertyNoValueAxis;
    const bool axisRight = !axisHidden && (attr.property & kPropertyValueAxisRight);
    const int rightColumn = axisRight ? axisWidth : 0;
    const int leftColumn = !axisHidden && !axisRight ? axisWidth : 0;
    char format[16], text[64];

    for (int i = 0; i < PaneCount(); ++i) {
        const RECT& p = paneRects[i];
        // A crosshair in a pane's legend row gets no value tag, because the value scale starts
        // below that row.
        if (y < p.top + kPaneLegendRow || y >= p.bottom) continue;
        const double h = p.bottom - p.top - kPaneLegendRow;
        if (h <= 0) break;
        const double lo = paneRanges[i][0], hi = paneRanges[i][1];
        const bool inverted = N37 && N37->GetChecked() && (i == 0 || ChartReverseSub);
        // Linear between the pane's range ends, with lo at the bottom unless inverted. For a range
        // of 10 to 20 over 100 pixels, a crosshair 25 pixels above the bottom reads 12.5, or 17.5
        // inverted.
        double value =
            inverted ? lo + (y - p.top - kPaneLegendRow) / h * (hi - lo) : lo + (p.bottom - y) / h * (hi - lo);
        int decimals = nameEntry ? nameEntry->decimals : 2;
        // Conversion applies to the price pane only; the sub panes show their values as they are.
        if (i == 0 && priceConversionOn) {
            value *= conversionFactor;
            decimals = conversionDecimals;
        }
        // The format is built in two steps: 3 decimals give "%.3f", which then prints the value.
        DecimalFormat(format, sizeof format, "%%.%uf", decimals);
        snprintf(text, sizeof text, format, value);
        const SIZE s = TextExtent(dc, font, text);
        // The tag stands on the crosshair line against the right edge. If the cursor is at or past
        // its left side, it moves to the pane's left edge. With right 800, an axis of 60 and text
        // 40 wide it starts at 696, so x = 700 moves it.
        RECT r{p.right - rightColumn - s.cx - 4, y - s.cy - 4, 0, y};
        if (x >= r.left) r.left = p.left + leftColumn;
        r.right = r.left + s.cx + 4;
        box(r, text);
        tagRects[0] = r;
        break;
    }

    BarStrip strip = Strip();
    // The selected bar wins; without one, the slot under the mouse is used.
    int slot = cursorBar;
    if (slot < 0 && InCrosshairArea(mousePoint)) slot = strip.SlotAt(mousePoint.x);
    if (slot >= 0 && static_cast<uint32_t>(slot) < axisCount) {
        const PackedDateTime t =
            ReferMgr().MarketToDisplay(attr.contract.Get().market, PackedDateTime::FromValue(timeAxis[slot]));
        snprintf(text, sizeof text, "%s", TimeTagText(t.Value(), PeriodSlot()).c_str());
        const SIZE s = TextExtent(dc, font, text);
        RECT r{x, plotRect.bottom - kChartTimeAxisRow, x + s.cx + 4, plotRect.bottom - kChartTimeAxisRow + s.cy + 4};
        const int barRight = BarAreaRight(plotRect);
        // Slides the tag left at its full width: from 780 to 844 with a limit of 800, it becomes
        // 736 to 800.
        if (r.right > barRight) {
            r.left -= r.right - barRight;
            r.right = barRight;
        }
        box(r, text);
        tagRects[1] = r;
    }
}

void TTechForm::DrawZoomRect(HDC given) {
    // zoneCorners holds x, y, x, y of two opposite corners. A zone without width or height is not
    // drawn.
    if (!zoneSelecting || zoneCorners[0] == zoneCorners[2] || zoneCorners[1] == zoneCorners[3]) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    {
        ScopedPen pen(dc, PS_SOLID, 1, RGB(255, 255, 255));
        const int mode = SetROP2(dc, R2_XORPEN);
        // LineTo leaves out its end point, so each corner is drawn by one side only; drawn twice,
        // it would cancel itself under XOR.
        MoveToEx(dc, zoneCorners[0], zoneCorners[1], nullptr);
        LineTo(dc, zoneCorners[2], zoneCorners[1]);
        LineTo(dc, zoneCorners[2], zoneCorners[3]);
        LineTo(dc, zoneCorners[0], zoneCorners[3]);
        LineTo(dc, zoneCorners[0], zoneCorners[1]);
        SetROP2(dc, mode);
    }
    // Part of the composed key, and by itself enough to make Compose refuse a partial copy.
    zoneDrawn = true;
}

void TTechForm::DrawLines(HDC dc) {
    for (uint32_t i = 0; i < lineCount && i < 128; ++i) {
        TLine* line = lines[i];
        if (!line) continue;
        // Only a placed line can show its hover state; in any other state the flag is passed as
        // false.
        if (line->state == LINE_PLACED)
            line->RecalcAndDraw(dc, line->hover != 0);
        else
            line->Draw(dc, false);
    }
}

void TTechForm::DrawLuoliText(HDC given) {
    if (!luoliOn || barCount == 0 || !timeAxis) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    // The last bar supplies the date unless the cursor stands on a valid slot.
    uint32_t time = bars[barCount - 1].time;
    if (cursorBar >= 0 && static_cast<uint32_t>(cursorBar) < axisCount) time = timeAxis[cursorBar];
    const PackedDateTime t = PackedDateTime::FromValue(time);
    // The date becomes one number: 5 March 2024 is 20240305.
    const double date = t.year * 10000.0 + t.month * 100.0 + t.day;
    // The text moves right only when a value axis is shown on the left, that is, with neither
    // property bit set.
    const bool axisLeft = !(attr.property & (kPropertyNoValueAxis | kPropertyValueAxisRight));
    DrawLuoliPanel(dc, paneRects[0].left + (axisLeft ? axisWidth : 0), paneRects[0].top + kPaneLegendRow, date);
}

// Progress is drawn straight away, outside Compose. Reaching 100 draws nothing; the bar goes with
// the next composition, which is whole because loadPercent is in the key.
void TTechForm::SetLoadPercent(uint32_t percent) {
    if (percent == loadPercent) return;
    loadPercent = percent;
    if (percent != 100) DrawProgressBar(nullptr);
}

void TTechForm::DrawProgressBar(HDC given) {
    if (loadPercent == 100 || plotRect.right - plotRect.left < 4) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    // Only exactly 100 hides the bar, so a larger figure still gets here and is held to the full
    // width.
    const uint32_t percent = std::min<uint32_t>(loadPercent, 100);
    // The 64-bit product keeps width times percent from overflowing; 1200 pixels at 25 percent
    // give 300.
    const RECT bar{
        plotRect.left, plotRect.top,
        plotRect.left + static_cast<int>((plotRect.right - plotRect.left) * static_cast<int64_t>(percent) / 100),
        plotRect.top + kChartTitleRow};
    FillSolid(dc, bar, SchemeColor(kColorDottedGrid));
    char text[16];
    snprintf(text, sizeof text, "%u%%", percent);
    ScopedFont font(dc, MakeSchemeFont(kFontChartTitle));
    SetBkMode(dc, TRANSPARENT);
    PutText(dc, plotRect.left + 2, plotRect.top + 3, text, SchemeColor(kColorBackground));
}

// Fills the box for the bar under the cursor, or with dashes when there is none. The update is
// counted even if the box is hidden and nothing is written.
void TTechForm::UpdateInfoWindow() {
    ++infoUpdates;
    if (!Panel2->GetVisible() || !Label20) return;
    const STKPTR contract = attr.contract.Get();
    const int kind = MarketKindOfContract(contract);
    const TColor captionColour = static_cast<TColor>(SchemeColor(kColorPanelText));
    for (TLabel* caption : {Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10})
        caption->GetFont()->SetColor(captionColour);
    // This caption must match the figure chosen for Label19 below: open interest for futures and
    // spot, the traded amount otherwise.
    Label9->SetText(kind == kMarketFutures || kind == kMarketForeignFutures ? "持    仓"
                    : kind == kMarketSpot                                   ? "订 货 量"
                                                                            : "成交金额");
    const int code = PeriodSlot();
    const bool settlementRow =
        kind == kMarketFutures && code == kPeriodDay && nameEntry && UsesSettlementPrice(nameEntry);
    Label10->SetVisible(settlementRow);
    Label20->SetVisible(settlementRow);
    // Without the settlement row, the panel ends just under the top of the hidden Label10.
    Panel2->SetHeight(settlementRow ? Label20->GetTop() + Label20->GetHeight() + 3 : Label10->GetTop() + 1);

    TLabel* values[10] = {Label11, Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20};
    int at = -1;
    // Axis slots and bars are not indexed alike, so the bar is found by the slot's time; no match
    // leaves at negative.
    if (cursorBar >= 0 && static_cast<uint32_t>(cursorBar) < axisCount && timeAxis)
        at = FindBarByTime(bars, static_cast<int>(barCount), timeAxis[cursorBar]);
    if (at < 0 || !nameEntry) {
        for (TLabel* label : values) label->SetText("------");
        return;
    }
    const BarRecord& bar = bars[at];
    const bool day = code == kPeriodDay;
    // The first bar has no predecessor and is measured against its own open. Later ones use the
    // previous close, or on the day period the previous bar's base price.
    int32_t reference = bar.open;
    if (at > 0) reference = day ? GetBarBasePrice(bars[at - 1], nameEntry) : bars[at - 1].close;
    int32_t price = bar.close;
    if (day) {
        const TMarketData* market = GetMarket(contract.market);
        const PackedDateTime t = PackedDateTime::FromValue(bar.time);
        if (market) {
            // On the current trading day the live quote replaces the bar's close for the change
            // figures, unless the last price is zero, and the base price becomes the reference.
            const DateTimeParts trading = market->TradingDayOfTradeDate();
            if (trading.year == static_cast<int>(t.year) && trading.month == static_cast<int>(t.month) &&
                trading.day == static_cast<int>(t.day)) {
                const QuoteRecord* quote = QuoteOfContract(contract);
                if (quote && ValueOrZeroOf(quote->last)) price = ValueOrZeroOf(quote->last);
                reference = GetBasePrice(nameEntry);
            }
        }
    }
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const int decimals = priceConversionOn ? conversionDecimals : nameEntry->decimals;
    const double scale = ChartPriceScale(nameEntry);
    // A stored 12345 with a scale of 1000 and no conversion shows as 12.345.
    auto shown = [&](int32_t raw) { return raw / scale * factor; };
    auto put = [&](TLabel* label, const char* text, int colourSlot) {
        label->SetText(text);
        label->GetFont()->SetColor(static_cast<TColor>(SchemeColor(colourSlot)));
    };
    char text[64], format[32];
    // Converted for display only; the trading-day test above compares the bar's unconverted time.
    const PackedDateTime t = ReferMgr().MarketToDisplay(contract.market, PackedDateTime::FromValue(bar.time));
    // Minute periods show month, day, hour and minute, as in 03050935; others show the full date,
    // as in 20240305.
    if (IsMinutePeriod(code))
        snprintf(text, sizeof text, "%02d%02d%02d%02d", int(t.month), int(t.day), int(t.hour), int(t.minute));
    else
        snprintf(text, sizeof text, "%04d%02d%02d", int(t.year), int(t.month), int(t.day));
    put(Label11, text, kColorPanelText);
    const double change = shown(price) - shown(reference);
    const int changeColour = UpDownColorIndex(price, reference);
    DecimalFormat(format, sizeof format, "%%+.%df", decimals);
    snprintf(text, sizeof text, format, change);
    put(Label12, text, changeColour);
    // The percentage comes from the stored prices, so conversion does not enter into it.
    snprintf(text, sizeof text, "%+.2f%%", PriceChangePercent(price, reference));
    put(Label13, text, changeColour);
    DecimalFormat(format, sizeof format, "%%.%df", decimals);
    // The order follows the captions from Label4 on. The close shown is the bar's own, even when
    // the change above used the live price.
    const int32_t prices[4] = {bar.close, bar.open, bar.high, bar.low};
    for (int i = 0; i < 4; ++i) {
        snprintf(text, sizeof text, format, shown(prices[i]));
        put(values[3 + i], text, UpDownColorIndex(prices[i], reference));
    }
    snprintf(text, sizeof text, "%.0f", bar.volume);
    put(Label18, text, kColorDottedGrid);
    if (kind == kMarketFutures || kind == kMarketForeignFutures || kind == kMarketSpot)
        snprintf(text, sizeof text, "%u", bar.openInterest);
    else
        snprintf(text, sizeof text, "%s", AmountText(bar.amount).c_str());
    put(Label19, text, kColorDottedGrid);
    // Filled whether or not the row is visible.
    if (UsesSettlementPrice(nameEntry)) {
        snprintf(text, sizeof text, format, shown(bar.settlement));
        put(Label20, text, UpDownColorIndex(bar.settlement, reference));
    } else {
        put(Label20, "------", kColorPanelText);
    }
}

// While a pane is maximised the kept ratios are returned, so a saved page holds the normal layout.
// An index out of range gives 0.
double TTechForm::GetPaneRatio(int pane) const {
    if (pane < 0 || pane >= kMaxChartPanes) return 0;
    return subPaneMaximised ? keptRatios[pane] : paneRatios[pane];
}

// The first call stores the ratios and enlarges the sub pane at y; the next restores them wherever
// y lies.
void TTechForm::ToggleMaximisedPane(int y) {
    const int count = PaneCount();
    if (!subPaneMaximised) {
        memcpy(keptRatios, paneRatios, sizeof keptRatios);
        int found = -1;
        for (int i = 1; i < count; ++i)
            if (paneRects[i].top <= y && y < paneRects[i].bottom) found = i;
        // The price pane keeps its share and the chosen pane takes the rest: 0.6, 0.2, 0.2 with
        // pane 2 chosen becomes 0.6, 0, 0.4.
        for (int i = 1; i < kMaxChartPanes; ++i) paneRatios[i] = 0;
        // Outside every sub pane they all fold away and the price pane takes the height.
        if (found > 0)
            paneRatios[found] = 1 - paneRatios[0];
        else
            paneRatios[0] = 1;
        subPaneMaximised = true;
    } else {
        memcpy(paneRatios, keptRatios, sizeof paneRatios);
        subPaneMaximised = false;
    }
    // The new ratios must be laid out before the picture is drawn again, since drawing goes by the
    // pane rectangles.
    LayoutPlot();
    Invalidate(ChartDirty::Picture);
}

void TTechForm::OnDoubleClick(WPARAM, LPARAM point) {
    if ((DrawGrid1 && DrawGrid1->GetVisible()) || !timeAxis || axisCount == 0) return;
    // Both halves are signed 16-bit values; without the cast a negative coordinate would become a
    // large positive one.
    const int x = static_cast<int16_t>(point & 0xFFFF), y = static_cast<int16_t>((point >> 16) & 0xFFFF);
    mousePoint = POINT{x, y};
    const RECT& p0 = paneRects[0];
    // Outside the price pane a double click resizes panes; inside it, the crosshair is switched.
    if (y >= p0.bottom || y < p0.top) {
        ToggleMaximisedPane(y);
        return;
    }
    // Takes the old lines off while the flag and point still describe them.
    if (crosshairOn) DrawCrosshairLines(nullptr);
    crosshairOn = !crosshairOn;
    // Must come before UpdateInfoWindow, which returns early while the panel is hidden.
    Panel2->SetVisible(crosshairOn);
    if (crosshairOn) {
        cursorBar = Strip().SlotAt(x);
        crosshairPoint = mousePoint;
        DrawCrosshairLines(nullptr);
        UpdateInfoWindow();
    } else {
        // The tags are opaque, so unlike the crosshair they cannot be XORed away and the picture
        // is copied back.
        DrawAxisTags(true, nullptr);
        cursorBar = -1;
        DrawLegends(nullptr, false);
    }
}
