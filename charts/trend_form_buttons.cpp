// The caption buttons of the trend chart's title band ("商品叠加", "查看期权") and the spread readout of the
// overlaid contracts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analytics/options_calculator.h"
#include "charts/trend_form.h"
#include "charts/trend_paint_tools.h"
#include "controls/scoped_gdi.h"
#include "core/calc_center.h"
#include "formula/index_store.h"
#include "marketdata/base_price.h"
#include "win32/win32.h"

namespace {

// False when the calculator is absent or of another type, since dynamic_cast then gives null, and
// for a contract without a name entry, which is checked before the calculator is asked.
bool IsOptionUnderlying(const STKPTR& contract) {
    auto* options = dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
    return options && GetNameItem(contract) && options->IsUnderlying(contract);
}

// The last price, or the base price before the first deal, in currency units.
double PriceOrBase(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    const QuoteRecord* quote = QuoteOfContract(contract);
    if (!item) return 0;
    // A zero divisor falls back to 1000. The scale is a double, so the fraction survives: a last
    // of 35215 with divisor 10 gives 3521.5.
    const double scale = item->divisor ? item->divisor : 1000;
    if (quote && quote->last) return quote->last / scale;
    return GetBasePrice(item) / scale;
}

}  // namespace

namespace {

// Draws an underlined caption button at left x and returns its rectangle; hover colour when the mouse is on it.
RECT DrawCaptionButton(HWND window, HDC dc, const char* text, int left, const RECT& previous) {
    HFONT made = MakeSchemeFont(kFontChartTitle, true);
    const SIZE s = TextExtent(dc, made, text);
    POINT mouse{-1, -1};
    GetCursorPos(&mouse);
    ScreenToClient(window, &mouse);
    // The right, top and bottom edges come from the rectangle of the previous drawing, so a button
    // whose rectangle was empty is first drawn in the normal colour.
    const bool hover =
        left <= mouse.x && mouse.x < previous.right && previous.top <= mouse.y && mouse.y < previous.bottom;
    const COLORREF normal = DarkBackground() ? RGB(127, 191, 255) : RGB(11, 95, 135);
    const RECT r{left, 3, left + s.cx, 3 + s.cy};
    const ScopedFont font(dc, made);
    const int mode = SetBkMode(dc, TRANSPARENT);
    PutText(dc, left, 3, text, hover ? RGB(255, 150, 63) : normal);
    SetBkMode(dc, mode);
    return r;
}

}  // namespace

void TRendForm::DrawOptionButton(HDC given) {
    if (!IsOptionUnderlying(attr.contract.Get())) return;
    const bool right = Panel1->GetVisible() && Panel1->GetAlign() != alLeft;
    const int left = ChartRect.right - (right ? 120 : 140);
    // Without room beside the title the rectangle is emptied. With ChartRect from 0 to 260, no
    // extra title width and the panel on the right, left is 140, below 143, so nothing is drawn.
    if (left < ChartRect.left + titleExtraWidth + 143) {
        OptionButtonRect = RECT{};
        return;
    }
    // The minute trend needs at least one day before the button appears; the tick chart does not.
    if (MultiTrend.GetDayCount() < 1 && !(attr.modeBits & kTrendTickChart)) return;
    HDC dc = given ? given : GetDC(GetHandle());
    OptionButtonRect = DrawCaptionButton(GetHandle(), dc, "查看期权", left, OptionButtonRect);
    if (!given) ReleaseDC(GetHandle(), dc);
}

void TRendForm::DrawOverlayButton(HDC given) {
    if (attr.modeBits & kTrendTickChart) {
        OverlayButtonRect = RECT{};
        return;
    }
    const bool right = Panel1->GetVisible() && Panel1->GetAlign() != alLeft;
    int left = ChartRect.right - (right ? 180 : 200);
    if (left < ChartRect.left + titleExtraWidth + 143) {
        OverlayButtonRect = RECT{};
        return;
    }
    // For a contract that is no option underlying, the button takes the place of "查看期权". With a
    // chart right edge of 800 and no panel on the right, it moves from 600 to 660. The room test
    // above uses the unshifted position in both cases.
    if (!IsOptionUnderlying(attr.contract.Get())) left += 60;
    if (MultiTrend.GetDayCount() < 1) return;
    HDC dc = given ? given : GetDC(GetHandle());
    OverlayButtonRect = DrawCaptionButton(GetHandle(), dc, "商品叠加", left, OverlayButtonRect);
    if (!given) ReleaseDC(GetHandle(), dc);
}

// Writes one bracketed entry per overlay from x up to the left edge of OverlayButtonRect, so
// DrawOverlayButton has to run first for that limit to be current. While that rectangle is empty
// its left is 0 and no entry fits.
void TRendForm::DrawSpreadReadout(HDC given, int x, int y) {
    if (!HasOverlays()) return;
    HDC dc = given ? given : GetDC(GetHandle());
    // The title font leaves the DC at the block's end, before a DC of our own goes back.
    {
        const int saved = SaveDC(dc);
        RECT band{x, 3, OverlayButtonRect.left, kTrendTitleBand};
        if (band.right > band.left) FillSolid(dc, band, SchemeColor(kColorBackground));
        const ScopedFont font(dc, MakeSchemeFont(kFontChartTitle));
        SetBkMode(dc, TRANSPARENT);
        const int clipRight = GetClientWidth() - 1 - (Panel1->GetVisible() ? Panel1->GetWidth() : 0);
        // Draws at the current x, which is captured by reference, and returns the text's width;
        // the caller must advance x itself.
        auto draw = [&](const char* text, COLORREF colour) {
            RECT r{x, y + 1, clipRight, kTrendTitleBand};
            SetTextColor(dc, colour);
            DrawTextA(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE);
            return TextExtent(dc, font.Handle(), text).cx;
        };
        int lastWidth = draw("叠加", SchemeColor(kColorChartTitle));
        const STKPTR contract = attr.contract.Get();
        const NAMEITEM* mainItem = GetNameItem(contract);
        int slot = 0;
        // The slot advances even for a skipped overlay, because it selects both the colour and the
        // points in MultiTrend and must match the position in the list.
        for (COverlappedStock* o = Overlays; o && mainItem; o = o->next, ++slot) {
            const NAMEITEM* item = GetNameItem(o->contract);
            // An overlay whose contract has no name entry is not listed.
            if (!item) continue;
            x += lastWidth + 6;
            // The zeroed buffer supplies the terminator, provided the name field stays shorter
            // than 22 bytes.
            char name[22] = {};
            memcpy(name, item->name, sizeof item->name);
            char text[64];
            // Six dashes stand in for the value to measure the room before anything of the entry
            // is drawn. The first entry that does not fit ends the list, even if a later one is
            // shorter.
            snprintf(text, sizeof text, "[%s 价差:------]", name);
            if (x + TextExtent(dc, font.Handle(), text).cx > OverlayButtonRect.left) break;
            snprintf(text, sizeof text, "[%s 价差:", name);
            x += draw(text, SchemeColor(kColorOverlayFirst + slot)) + 1;
            const double overlayPrice = PriceOrBase(o->contract), mainPrice = PriceOrBase(contract);
            bool has = !(overlayPrice == 0 && mainPrice == 0);
            double spread = mainPrice - overlayPrice;
            // With the cursor box shown, the spread comes from the points under the mouse instead
            // of the latest prices. Both points must exist and share the same x; otherwise the
            // entry shows "---" and does not fall back to the latest spread.
            if (CursorBoxShown) {
                uint8_t history = 0;
                const TrendPointGeom* p = MultiTrend.PointAt(LastMouseX, history);
                const TrendPointGeom* q = MultiTrend.OverlayPointAt(LastMouseX, slot, history);
                has = has && p && q && p->x == q->x;
                if (has) spread = p->price - q->price;
            }
            char value[32];
            if (!has) {
                snprintf(value, sizeof value, "---");
            } else {
                char format[16];
                // The main contract's decimals apply to every entry: 2 decimals give the pattern
                // "%.2f", so a spread of 23 reads 23.00.
                DecimalFormat(format, sizeof format, "%%.%df", mainItem->decimals);
                snprintf(value, sizeof value, format, spread);
            }
            // Only a positive spread takes the up colour; zero, negative and missing values take
            // the down colour.
            x += draw(value, SchemeColor(has && spread > 0 ? kColorUp : kColorDown));
            lastWidth = draw("]", SchemeColor(kColorOverlayFirst + slot));
        }
        RestoreDC(dc, saved);
    }
    if (!given) ReleaseDC(GetHandle(), dc);
}
