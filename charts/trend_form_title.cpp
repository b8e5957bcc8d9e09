// The trend chart's texts about the contract and the cursor: the title band, the cursor box, the minute-trend and
// tick readouts with the divider cursor and drag line, the load progress and the two page titles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "charts/trend_form.h"
#include "charts/trend_paint_tools.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/price_change.h"
#include "core/refer_mgr.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// The colour is an index into the colour scheme, resolved here on each call, so callers pass
// kColor constants and not RGB values.
void SetLabel(TLabel* label, const char* text, int colour) {
    label->SetText(text);
    label->GetFont()->SetColor(SchemeColor(colour));
}

// Leading blanks of a right-aligned value are dropped before it goes into a box.
const char* Trimmed(const char* text) {
    while (*text == ' ') ++text;
    // The result points into the caller's buffer and lives no longer than it; an empty or
    // all-blank text gives an empty string.
    return text;
}

// The title's texts from x on: the quote's time and last price, then open, high, low and the previous price, each
// coloured against the reference; returns the x after the last.
int PaintTitleTexts(HDC dc, int x, const STKPTR& contract, const NAMEITEM& item, const TMarketData& market,
                    const QuoteRecord& quote) {
    const ScopedFont font(dc, MakeSchemeFont(kFontChartTitle));
    SetBkMode(dc, TRANSPARENT);
    // Raw prices are integers scaled by the divisor, and a contract without one falls back to
    // 1000, so a raw 3512000 prints as 3512. The fallback also keeps the divisions below from
    // dividing by zero.
    const double divisor = item.divisor ? item.divisor : 1000;
    const int32_t reference = GetBasePriceOf(contract);
    // The lambda captures x by reference and moves it past each text by the measured width plus
    // the gap, so the order of the calls is the order on screen. Labels use a gap of 0 to touch
    // their value, and values use 8 to part the pairs.
    auto text = [&](const char* t, int colour, int gap) {
        PutText(dc, x, 3, t, SchemeColor(colour));
        x += TextExtent(dc, font.Handle(), t).cx + gap;
    };
    char buffer[96], format[32];

    TickTime time{};
    memcpy(&time, &quote.time, sizeof time);
    // Hours from 24 up stand for the time after midnight, so 25:10 becomes 01:10 before it is
    // converted from market to display time.
    if (time.hour > 23) time.hour -= 24;
    time = ReferMgr().MarketTickToDisplay(contract.market, time);
    snprintf(buffer, sizeof buffer, "[%02d:%02d:%02d] 最新:", static_cast<int>(time.hour),
             static_cast<int>(time.minute), static_cast<int>(time.second));
    text(buffer, kColorChartTitle, 0);
    // The digit count is pasted into a printf format, so it is clamped to 0 to 9 whatever the
    // contract record holds.
    const int d = std::clamp<int>(item.decimals, 0, 9);
    if (quote.last != 0 && reference != 0) {
        // The format is built in two stages: with d = 2 the first call yields "%.2f %+.2f%%", and
        // the second prints something like "12.34 +1.50%". The percentage needs a nonzero
        // reference, hence the separate branch for a price alone.
        snprintf(format, sizeof format, "%%.%df %%+.2f%%%%", d);
        snprintf(buffer, sizeof buffer, format, quote.last / divisor, PriceChangePercent(quote.last, reference));
    } else if (quote.last != 0) {
        snprintf(format, sizeof format, "%%.%df", d);
        snprintf(buffer, sizeof buffer, format, quote.last / divisor);
    } else {
        snprintf(buffer, sizeof buffer, "---");
    }
    text(buffer, UpDownColorIndex(quote.last, reference), 8);
    // The branches above may have left the percentage pattern in format or not set it at all, so
    // the price-only pattern is built again for the fields that follow.
    snprintf(format, sizeof format, "%%.%df", d);
    const struct {
        const char* label;
        int32_t value;
    } fields[] = {{"今开:", quote.open}, {"最高:", quote.high}, {"最低:", quote.low}};
    for (const auto& f : fields) {
        text(f.label, kColorChartTitle, 0);
        // A zero price means there is none yet, so dashes are shown instead of 0.
        if (f.value)
            snprintf(buffer, sizeof buffer, format, f.value / divisor);
        else
            snprintf(buffer, sizeof buffer, "---");
        text(buffer, UpDownColorIndex(f.value, reference), 8);
    }
    const VARIETYINFO* variety = market.GetVariety(&item);
    const int kind = variety ? variety->kind : 0;
    text(PreviousPriceLabel(kind), kColorChartTitle, 0);
    if (reference)
        snprintf(buffer, sizeof buffer, format, reference / divisor);
    else
        snprintf(buffer, sizeof buffer, "---");
    // This value is the reference that the other prices are coloured against, so it takes the
    // unchanged colour itself.
    text(buffer, kColorUnchanged, 8);
    return x;
}

}  // namespace

void TRendForm::DrawTitle(int x, HDC given) {
    // The title and the progress bar exclude each other: DrawLoadProgress returns at 100 percent,
    // and this method returns at anything else.
    if (LoadPercent != 100 || Panel1->GetVisible()) return;
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    const QuoteRecord* quote = QuoteOfContract(contract);
    if (!item || !market || !quote) return;
    // A device context handed in stays the caller's; one fetched here must be released at the end,
    // and both steps test the same parameter.
    HDC dc = given ? given : GetDC(GetHandle());
    const int saved = SaveDC(dc);
    RECT band{x, 3, GetClientWidth() - 1 - (Panel1->GetVisible() ? Panel1->GetWidth() : 0), kTrendTitleBand};
    FillSolid(dc, band, SchemeColor(kColorBackground));
    x = PaintTitleTexts(dc, x, contract, *item, *market, *quote);
    // Restoring undoes the transparent background mode that PaintTitleTexts sets and does not
    // reset, which matters when the context belongs to the caller.
    RestoreDC(dc, saved);
    if (HasOverlays()) DrawSpreadReadout(dc, x, 3);
    titleExtraWidth = x - ChartRect.left - 143;
    // A button is drawn only if the title ends to the left of it. Otherwise its rectangle is
    // emptied, and as that sets its left edge to 0, later calls also skip the button until other
    // code sets the rectangle again.
    if (x < OverlayButtonRect.left)
        DrawOverlayButton(dc);
    else
        OverlayButtonRect = RECT{};
    if (x < OptionButtonRect.left)
        DrawOptionButton(dc);
    else
        OptionButtonRect = RECT{};
    if (!given) ReleaseDC(GetHandle(), dc);
}

// Gives the previous trading day of tradingDate, the calendar date that a trend point's hour is
// counted from. Both the cursor box and the axis boxes ask for it as the cursor moves, so answers
// are remembered. The key is the date alone, without the market.
DateTimeParts TRendForm::SessionOpenDate(const TMarketData& market, const DateTimeParts& tradingDate) {
    for (const auto& [date, open] : sessionOpenDates)
        if (date == tradingDate) return open;
    sessionOpenDates.emplace_back(tradingDate, market.PrevTradingDayOf(tradingDate));
    return sessionOpenDates.back().second;
}

// The box is filled before it is measured, because the label widths and visibility read below
// depend on the texts and rows that FillCursorBox has just set.
void TRendForm::DrawCursorBox(int x, const void* record, bool trendPoint, bool noChangeRows) {
    FillCursorBox(x, record, trendPoint, noChangeRows);
    // The box is as wide as its widest text (a whole date, a five-digit price) and never narrower than it was made.
    int right = 0;
    for (TLabel* l : {Label1, Label6, Label13, Label2, Label7, Label3, Label8, Label16, Label17, Label4, Label9, Label5,
                      Label10, Label11, Label12})
        if (l->GetVisible()) right = std::max(right, l->GetLeft() + l->GetWidth());
    WatchPage->SetWidth(std::max(kCursorBoxWidth, right + 3));
}

// Fills the labels from a TrendPointGeom when trendPoint is true and from a BarRecord otherwise.
// The flag must match what record points to, since the pointer is cast without a check. A null
// record, or a contract without item or market, gives dashes.
void TRendForm::FillCursorBox(int x, const void* record, bool trendPoint, bool noChangeRows) {
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = GetMarket(contract.market);
    const int decimals = priceConversionOn ? conversionDecimals : (item ? item->decimals : 0);
    char format[16];
    // The pattern becomes a left-aligned format eight characters wide, such as "%-8.2f" for two
    // decimals.
    DecimalFormat(format, sizeof format, "%%-8.%df", decimals);
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const int kind = market ? market->info.kind : -1;
    Label5->SetText("均价");
    Label11->SetText(kind == kMarketStocks || kind == kMarketHongKong ? "金额" : "持仓");
    for (TLabel* l : {Label3, Label8, Label16, Label17}) l->SetVisible(!noChangeRows);
    // The second row of positions is for the full box. The first is 58 pixels higher throughout,
    // which closes the gap left by the four hidden change labels. The box height is then taken
    // from the bottom of Label12, so the labels have to be moved first.
    const int tops[2][6] = {{74, 87, 103, 116, 132, 145}, {132, 145, 161, 174, 190, 203}};
    TLabel* moved[6] = {Label4, Label9, Label5, Label10, Label11, Label12};
    for (int i = 0; i < 6; ++i) moved[i]->SetTop(tops[noChangeRows ? 0 : 1][i]);
    WatchPage->SetHeight(Label12->GetTop() + Label12->GetHeight() + 2);
    for (TLabel* l : {Label6, Label13, Label7, Label8, Label17, Label10})
        l->GetFont()->SetColor(SchemeColor(kColorPanelText));
    for (TLabel* l : {Label9, Label12}) l->GetFont()->SetColor(SchemeColor(kColorDottedGrid));
    if (!record || !item || !market) {
        for (TLabel* l : {Label6, Label7, Label8, Label17, Label9, Label10, Label12}) l->SetText("------");
        Label13->SetText("");
        return;
    }
    // From here on r is 0 when there is no reference price; the percentage rows test for that
    // before dividing.
    const int32_t r = ValueOrZeroOf(GetBasePriceOf(contract));
    const double divisor = item->divisor ? item->divisor : 1000;
    // Volumes and open interest in hands, as the board shows them.
    const double unit = std::max<int>(item->volumeUnit, 1);
    char text[64];
    const bool tick = (attr.modeBits & kTrendTickChart) != 0;
    if (trendPoint) {
        const auto* p = static_cast<const TrendPointGeom*>(record);
        DateTimeParts at = SessionOpenDate(*market, MultiTrend.GetDay(MultiTrend.GetCursorDay())
                                                        ? MultiTrend.GetDay(MultiTrend.GetCursorDay())->date
                                                        : market->TradingDayOfNow());
        at.minute = p->minute;
        at.hour = p->hour;
        const _TickData* day = MultiTrend.GetDay(MultiTrend.GetCursorDay());
        // With a night shift of -1 the point's hour is moved back a day, so 21 becomes -3. Such
        // hours outside 0 to 23 are legal only until NormalizeExtendedHour turns them into a real
        // date and time, which is why the conversion to display time comes after it.
        if (day && day->nightShift == -1) at.hour -= 24;
        DateTimeParts normal;
        DateTimeParts::NormalizeExtendedHour(normal, at, market->GetFridayExMinute());
        const DateTimeParts shown = ReferMgr().MarketToDisplayParts(contract.market, normal);
        snprintf(text, sizeof text, "%d%02d%02d", shown.year, shown.month, shown.day);
        SetLabel(Label6, text, kColorPanelText);
        snprintf(text, sizeof text, "%02d:%02d", shown.hour, shown.minute);
        SetLabel(Label13, text, kColorPanelText);
        const int32_t price = ValueOrZeroOf(p->rawPrice);
        snprintf(text, sizeof text, format, price * factor / divisor);
        // The colour compares the raw price with the raw reference, both before the price
        // conversion, so the factor does not influence it.
        SetLabel(Label7, text, noChangeRows ? kColorUnchanged : UpDownColorIndex(p->rawPrice, r));
        const double c = PriceChange(price, r) * factor;
        const int changeColour = c == 0 ? kColorUnchanged : c > 0 ? kColorUp : kColorDown;
        snprintf(text, sizeof text, format, c / divisor);
        SetLabel(Label8, text, changeColour);
        // c already contains the conversion factor, so the reference is multiplied by it as well
        // and the factor cancels out. A raw change of 50 on a reference of 1000 with a factor of 2
        // gives 100 * 100 / 2000, shown as +5.00%.
        if (r == 0)
            snprintf(text, sizeof text, "------");
        else
            snprintf(text, sizeof text, "%+.2f%%", c * 100.0 / (r * factor));
        SetLabel(Label17, text, changeColour);
        snprintf(text, sizeof text, "%-.0f", p->volume / unit);
        SetLabel(Label9, text, kColorDottedGrid);
        if (tick) {
            const double a = Tick.AverageAt(x) / divisor;
            snprintf(text, sizeof text, format, a);
            SetLabel(Label10, text, noChangeRows ? kColorUnchanged : UpDownColorIndex(Tick.AverageAt(x), r));
        } else {
            const double a = MultiTrend.AverageAt(x);
            snprintf(text, sizeof text, format, a / divisor * factor);
            SetLabel(Label10, text,
                     noChangeRows ? kColorUnchanged : UpDownColorIndex(static_cast<int32_t>(a * factor), r));
        }
        // Amounts are printed as stored, while open interest is divided by the same unit as the
        // volume, so 12000 with a unit of 10 prints 1200. Global index markets print 0.
        if (kind == kMarketStocks || kind == kMarketForex || kind == kMarketHongKong)
            snprintf(text, sizeof text, "%-.0f", p->amount);
        else if (kind == kMarketGlobalIndex)
            snprintf(text, sizeof text, "%-.0f", 0.0);
        else
            snprintf(text, sizeof text, "%-.0f", static_cast<uint32_t>(p->openInterest) / unit);
        SetLabel(Label12, text, kColorDottedGrid);
        return;
    }
    const auto* b = static_cast<const BarRecord*>(record);
    PackedDateTime when = PackedDateTime::FromValue(b->time);
    DateTimeParts parts(when);
    // The year comes from the market's current trading day and not from the packed time; it has to
    // be set before the conversion to display time, which works on the whole date.
    parts.year = market->TradingDayOfNow().year;
    const DateTimeParts shown = ReferMgr().MarketToDisplayParts(contract.market, parts);
    snprintf(text, sizeof text, "%02d-%02d", shown.month, shown.day);
    SetLabel(Label6, text, kColorPanelText);
    snprintf(text, sizeof text, "%02d:%02d", shown.hour, shown.minute);
    SetLabel(Label13, text, kColorPanelText);
    snprintf(text, sizeof text, format, b->close / divisor);
    SetLabel(Label7, text, UpDownColorIndex(b->close, r));
    const double c = PriceChange(b->close, r);
    snprintf(text, sizeof text, format, c / divisor);
    SetLabel(Label8, text, UpDownColorIndex(b->close, r));
    if (r == 0)
        snprintf(text, sizeof text, "------");
    else
        snprintf(text, sizeof text, "%+.2f%%", c * 100.0 / r);
    SetLabel(Label17, text, UpDownColorIndex(b->close, r));
    snprintf(text, sizeof text, "%-.0f", b->volume / unit);
    SetLabel(Label9, text, kColorDottedGrid);
    const double average = tick ? Tick.AverageAt(x) : MultiTrend.AverageAt(x);
    snprintf(text, sizeof text, format, average / divisor);
    SetLabel(Label10, text, UpDownColorIndex(static_cast<int32_t>(average), r));
    if (kind == kMarketStocks || kind == kMarketForex || kind == kMarketHongKong)
        snprintf(text, sizeof text, "%-.0f", static_cast<double>(b->amount));
    else if (kind == kMarketGlobalIndex)
        snprintf(text, sizeof text, "%-.0f", 0.0);
    else
        snprintf(text, sizeof text, "%-.0f", static_cast<uint32_t>(b->openInterest) / unit);
    SetLabel(Label12, text, kColorDottedGrid);
}

// Updates everything that follows the cursor on the minute trend: the cursor box, the value and
// time boxes at the axes, the overlay readout and the divider. A null point is allowed and leaves
// the time empty and the cursor box on dashes; a nonzero history hides the change rows.
void TRendForm::ShowTrendReadout(int x, int y, TrendPointGeom* point, uint8_t history) {
    RECT inner{};
    MultiTrend.GetInnerRect(inner);
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const STKPTR contract = attr.contract.Get();
    const int step = std::max(GetPriceStep(contract), 1);
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = GetMarket(contract.market);
    WatchPage->SetVisible(CursorBoxShown);
    if (CursorBoxShown) DrawCursorBox(x, point, true, history != 0);
    const _TickData* first = MultiTrend.GetDay(0);
    // The left edge is excluded and the right one included, so a cursor exactly on inner.left gets
    // no axis boxes.
    if (first && item && market && inner.top <= y && y <= inner.bottom && inner.left < x && x <= inner.right) {
        char value[48] = {}, time[32] = {};
        RECT volumePane{};
        const_cast<_TickData*>(first)->GetVolumePaneRect(volumePane);
        // An empty volume pane means there is none, and then the whole height reads as price.
        if (volumePane.bottom <= volumePane.top || y < volumePane.top) {
            double v = MultiTrend.PriceAtY(y);
            // PriceAtY answers -1 when it has no price, and that is shown as 0.
            if (v == -1) v = 0;
            char format[16];
            DecimalFormat(format, sizeof format, "%%6.%df", priceConversionOn ? conversionDecimals : first->decimals);
            // The value read from the axis counts price steps, so it is multiplied by the step and
            // divided by the day's scale: 702 steps of 5 on a scale of 10 give 351 with a factor
            // of 1. A missing scale counts as 1.
            snprintf(value, sizeof value, format, v * factor * step / (first->priceScale ? first->priceScale : 1));
        } else {
            const int64_t n = MultiTrend.VolumeAtY(y);
            const int kind = market->info.kind;
            // A result of -1 means no volume at this height and leaves the value box empty.
            if (n != -1) {
                if (CursorBoxShown)
                    snprintf(value, sizeof value, "%u", static_cast<unsigned>(n / std::max<int>(item->volumeUnit, 1)));
                else if (kind == kMarketStocks || kind == kMarketGlobalIndex || IsIndexContract())
                    snprintf(value, sizeof value, "%u", static_cast<unsigned>(n / 100));
                else
                    snprintf(value, sizeof value, "%u", static_cast<unsigned>(n));
            }
        }
        if (point) {
            const _TickData* day = MultiTrend.GetDay(MultiTrend.GetCursorDay());
            DateTimeParts at = SessionOpenDate(*market, day ? day->date : market->TradingDayOfNow());
            // The same shift as in FillCursorBox, so the time at the axis agrees with the one in
            // the cursor box.
            at.hour = point->hour - (day && day->nightShift == -1 ? 24 : 0);
            at.minute = point->minute;
            DateTimeParts normal;
            DateTimeParts::NormalizeExtendedHour(normal, at, market->GetFridayExMinute());
            const DateTimeParts shown = ReferMgr().MarketToDisplayParts(contract.market, normal);
            snprintf(time, sizeof time, CursorBoxShown ? "%02d-%02d %02d:%02d" : "%02d/%02d %02d:%02d", shown.month,
                     shown.day, shown.hour, shown.minute);
        }
        if (CursorBoxShown)
            DrawCrossAndBoxes(x, y, Trimmed(value), time, ChartRect.right, ChartRect.bottom - kTrendTimeBand);
        else
            DrawAxisBoxes(x, y, Trimmed(value), time, ChartRect.right, ChartRect.bottom - kTrendTimeBand);
    }
    if (CursorBoxShown && HasOverlays()) {
        HDC dc = GetDC(GetHandle());
        // DrawTitle returns at once while Panel1 is visible, so in that case the spread readout is
        // drawn directly. Otherwise DrawTitle draws it after the title texts.
        if (Panel1->GetVisible())
            DrawSpreadReadout(dc, titleEndX, titleEndY);
        else
            DrawTitle(titleEndX, dc);
        ReleaseDC(GetHandle(), dc);
    }
    const int separator = MultiTrend.GetSeparatorY();
    // The divider reacts within 4 pixels on either side. During a drag the distance no longer
    // matters, so a fast mouse movement does not lose it.
    if (std::abs(y - separator) < 5 || MultiTrend.IsSeparatorDrag()) {
        CursorIndex = 1;
        if (MultiTrend.IsSeparatorDrag()) {
            const int left = MultiTrend.GetDay(0) ? MultiTrend.GetDay(0)->leftMargin : 0;
            const _TickData* last = MultiTrend.GetDay(MultiTrend.GetDayCount() - 1);
            const int right = last ? last->rightMargin : 0;
            if (CursorBoxShown) {
                // Each call passes the new line together with the old one at DragLineY. XOR
                // drawing removes a line when it is drawn a second time, so the old position must
                // be exactly the one drawn last. With the cursor box shown, only the two side
                // margins get the line.
                DrawDividerXor(ChartRect.left, y, ChartRect.left + left, y, ChartRect.left, DragLineY,
                               ChartRect.left + left, DragLineY);
                DrawDividerXor(ChartRect.right - right, y, ChartRect.right, y, ChartRect.right - right, DragLineY,
                               ChartRect.right, DragLineY);
            } else {
                DrawDividerXor(ChartRect.left, y, ChartRect.right, y, ChartRect.left, DragLineY, ChartRect.right,
                               DragLineY);
            }
            PaintHold = 1;
            // Stored only after the drawing, because the calls above still need the previous
            // position to remove the old line.
            DragLineY = y;
        }
    } else {
        CursorIndex = 0;
    }
}

// The tick chart's counterpart of ShowTrendReadout, which also handles scrolling by dragging the
// time strip. A null record leaves the time box empty and the cursor box on dashes.
void TRendForm::ShowTickReadout(int x, int y, const BarRecord* record, bool fromKeyboard) {
    RECT inner{};
    Tick.GetInnerRect(inner);
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const STKPTR contract = attr.contract.Get();
    int step = std::max(GetPriceStep(contract), 1);
    WatchPage->SetVisible(CursorBoxShown);
    if (CursorBoxShown) DrawCursorBox(x, record, false, false);
    if (inner.top <= y && y <= inner.bottom && inner.left < x && x <= inner.right) {
        char value[48] = {}, time[32] = {};
        RECT volumePane{};
        Tick.GetVolumePaneRect(volumePane);
        if (volumePane.bottom <= volumePane.top || y < volumePane.top) {
            double v = Tick.YToPrice(y, fromKeyboard);
            // A price asked for by the keyboard is not multiplied by the price step, unlike one
            // read from the mouse position. This must stay in line with the unit YToPrice returns
            // for the same flag.
            if (fromKeyboard) step = 1;
            if (v == -1) v = 0;
            char format[16];
            DecimalFormat(format, sizeof format, "%%6.%df", priceConversionOn ? conversionDecimals : Tick.decimals);
            // Without a price scale the value box stays empty when the cursor box is shown;
            // otherwise the price is printed with a scale of 1.
            const double scale = Tick.priceScale ? Tick.priceScale : (CursorBoxShown ? 0 : 1);
            if (scale) snprintf(value, sizeof value, format, step * v * factor / scale);
        } else {
            const int64_t n = Tick.YToVolume(y);
            if (n != -1) snprintf(value, sizeof value, "%u", static_cast<unsigned>(n));
        }
        if (record) {
            DateTimeParts parts(PackedDateTime::FromValue(record->time));
            if (const TMarketData* market = GetMarket(contract.market)) parts.year = market->TradingDayOfNow().year;
            const DateTimeParts shown = ReferMgr().MarketToDisplayParts(contract.market, parts);
            snprintf(time, sizeof time, CursorBoxShown ? "%02d-%02d %02d:%02d" : "%02d/%02d %02d:%02d", shown.month,
                     shown.day, shown.hour, shown.minute);
        }
        if (CursorBoxShown)
            DrawCrossAndBoxes(x, y, Trimmed(value), time, ChartRect.right, ChartRect.bottom - Tick.bottomMargin);
        else
            DrawAxisBoxes(x, y, Trimmed(value), time, ChartRect.right, ChartRect.bottom - Tick.bottomMargin);
    }
    if (std::abs(y - Tick.separatorY) < 5 || Tick.separatorDrag) {
        CursorIndex = 1;
        if (Tick.separatorDrag) {
            DrawDividerXor(ChartRect.left, y, ChartRect.right, y, ChartRect.left, DragLineY, ChartRect.right,
                           DragLineY);
            DragLineY = y;
            PaintHold = 1;
        }
    } else {
        CursorIndex = 0;
    }
    RECT strip{};
    Tick.GetTimeStripRect(strip);
    const bool inStrip = strip.left < x && x < strip.right && strip.top < y && y < strip.bottom;
    // This test comes after the divider's, so cursor 2 overrides the 0 or 1 chosen above.
    if (inStrip || Tick.horizontalDrag) {
        CursorIndex = 2;
        if (Tick.horizontalDrag && Tick.zoom > 0) {
            // Zoom acts as pixels per tick, and the check above keeps it from being zero. Dragging
            // from 300 to 270 at a zoom of 5 gives 6, so moving left brings later ticks into view.
            const int delta = static_cast<int>((Tick.dragStartX - x) / Tick.zoom);
            // The start of the drag is kept while the movement is less than one tick, so small
            // steps add up. At a zoom of 8, 5 pixels do nothing, but 10 pixels from the same start
            // move the window by one tick.
            if (delta != 0) {
                int start = Tick.windowStart + delta;
                if (start < 0) start = 0;
                if (start >= Tick.GetTickCount()) start = Tick.GetTickCount() - 1;
                Tick.windowStart = start;
                Tick.dragStartX = x;
                Invalidate(TrendDirty::Layout);
            }
        }
    }
}

void TRendForm::SetLoadPercent(unsigned percent) {
    if (static_cast<int>(percent) == LoadPercent) return;
    // Stored before drawing, because DrawLoadProgress reads the member and takes no percentage of
    // its own.
    LoadPercent = static_cast<int>(percent);
    // At 100 no bar is drawn, but open page titles are still refreshed, which switches them from
    // the progress text to the contract.
    if (percent != 100) DrawLoadProgress(nullptr);
    if (Panel2->GetVisible()) ShowDealPageTitle(static_cast<int>(percent));
    if (Panel3->GetVisible()) ShowDistributionPageTitle(static_cast<int>(percent));
}

void TRendForm::DrawLoadProgress(HDC given) {
    const int width = ChartRect.right - ChartRect.left;
    if (LoadPercent == 100 || width - 4 < 0) return;
    HDC dc = given ? given : GetDC(GetHandle());
    // Multiplying before dividing keeps the precision of the integer arithmetic: 45 percent of a
    // width of 800 is 36000 / 100 = 360 pixels.
    RECT bar{
        ChartRect.left, ChartRect.top,
        ChartRect.left + static_cast<int>(static_cast<unsigned>(width) * static_cast<unsigned>(LoadPercent) / 100u),
        ChartRect.top + kTrendTitleBand};
    FillSolid(dc, bar, SchemeColor(kColorDottedGrid));
    {
        const ScopedFont font(dc, MakeSchemeFont(kFontChartTitle));
        // The previous background mode is kept and put back, since the device context may belong
        // to the caller.
        const int mode = SetBkMode(dc, TRANSPARENT);
        char text[16];
        snprintf(text, sizeof text, "%u%%", static_cast<unsigned>(LoadPercent));
        PutText(dc, ChartRect.left + 2, ChartRect.top + 3, text, SchemeColor(kColorBackground));
        SetBkMode(dc, mode);
    }
    if (!given) ReleaseDC(GetHandle(), dc);
}

namespace {

// Both formats are handed to snprintf as they are: withName must take two strings, the name and
// then the code, and codeOnly exactly one, the code. Without a name item the panel keeps its old
// text.
void PageTitle(TPanel* panel, const STKPTR& contract, int percent, const char* withName, const char* codeOnly) {
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) return;
    char text[160];
    if (percent < 100) {
        snprintf(text, sizeof text, " 正在读取数据: %u%%", static_cast<unsigned>(percent));
    } else {
        // The buffers start zeroed and the fields are copied by their full size, so fields filled
        // to the last byte still end in a terminator. This holds only while both fields are
        // shorter than 22 bytes.
        char code[22] = {}, name[22] = {};
        memcpy(code, item->code, sizeof item->code);
        memcpy(name, item->name, sizeof item->name);
        if (IsOptionContract(contract))
            snprintf(text, sizeof text, codeOnly, code);
        else
            snprintf(text, sizeof text, withName, name, code);
    }
    panel->SetText(text);
}

}  // namespace

void TRendForm::ShowDealPageTitle(int percent) {
    PageTitle(Panel5, attr.contract.Get(), percent, " 成交明细－%s(%s)    PageUp 上翻、PageDown 下翻",
              " 成交明细－%s    PageUp 上翻、PageDown 下翻");
}

void TRendForm::ShowDistributionPageTitle(int percent) {
    PageTitle(Panel4, attr.contract.Get(), percent, " 价量分布－%s(%s)", " 价量分布－%s");
}
