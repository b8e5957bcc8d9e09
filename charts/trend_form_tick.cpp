// The tick chart's painter and the cursor overlays of both charts: the XOR cross, the two axis value boxes, the XOR
// divider line and erasing the cross, all on the back buffer with only the touched strips copied to the screen.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/trend_form.h"
#include "charts/trend_paint_tools.h"
#include "core/color_scheme.h"
#include "core/packed_date_time.h"
#include "core/refer_mgr.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

void TRendForm::PaintTick() {
    const STKPTR contract = attr.contract.Get();
    const int step = std::max(GetPriceStep(contract), 1);
    HDC window = GetDC(GetHandle());
    HDC dc = CreateCompatibleDC(window);
    ReleaseDC(GetHandle(), window);
    HGDIOBJ oldBitmap = SelectObject(dc, BackBuffer);
    HBRUSH background = CreateSolidBrush(SchemeColor(kColorBackground));
    FillRect(dc, &ChartRect, background);
    DeleteObject(background);
    titleExtraWidth = 0;
    SetBkMode(dc, TRANSPARENT);
    HPEN gridPen = CreatePen(PS_SOLID, 1, SchemeColor(kColorChartPen));
    HPEN framePen = CreatePen(PS_SOLID, 1, SchemeColor(kColorAxis));
    HPEN frame2Pen = CreatePen(PS_SOLID, 2, SchemeColor(kColorAxis));
    HFONT font15 = MakeSchemeFont(kFontChartTitle), font5 = MakeSchemeFont(kFontViewBidAsk),
          font6 = MakeSchemeFont(kFontTrend);
    HGDIOBJ oldPen = SelectObject(dc, gridPen);
    HGDIOBJ oldFont = SelectObject(dc, font15);
    SetTextColor(dc, SchemeColor(kColorUp));
    const TMarketData* market = GetMarket(contract.market);
    // A contract without a name entry leaves the chart blank: its units and texts are not known.
    const NAMEITEM* item = GetNameItem(contract);
    auto withPen = [&](COLORREF colour, auto draw) {
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        draw();
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    if (market && item) {
        int bandTop = -1, bandBottom = -1;
        Tick.GetVolumeBand(bandTop, bandBottom);
        const double factor = priceConversionOn ? conversionFactor : 1.0;
        const int kind = market->info.kind;
        const bool index = IsIndexContract();
        const bool volumePane = Tick.paneRatio <= 0.9f;

        // Price rows.
        if (const AxisRow* rows = Tick.GetPriceRows(); rows && Tick.GetPriceRowCount() > 0) {
            char format[16];
            DecimalFormat(format, sizeof format, "%%6.%df", priceConversionOn ? conversionDecimals : Tick.decimals);
            SelectObject(dc, font5);
            const int count = Tick.GetPriceRowCount();
            for (int i = 0; i < count; ++i) {
                const AxisRow& r = rows[i];
                if (i == count - 1) {
                    SelectObject(dc, frame2Pen);
                    Line(dc, ChartRect.left, r.y1, ChartRect.right, r.y1);
                    SelectObject(dc, gridPen);
                    continue;
                }
                Line(dc, r.x1, r.y1, r.x2, r.y1);
                char text[48] = {};
                if (Tick.priceScale) snprintf(text, sizeof text, format, r.value * factor * step / Tick.priceScale);
                int colour = 20;
                if (r.kind == 2) {
                    colour = 19;
                    Line(dc, r.x1, r.y1 - 1, r.x2, r.y1 - 1);
                } else if (r.kind == 3) {
                    colour = 18;
                }
                SetTextColor(dc, SchemeColor(colour));
                if (!r.visible) continue;
                const char* label = text;
                while (*label == ' ') ++label;
                const int w = TextExtent(dc, font5, label).cx;
                TextOutA(dc, r.x1 - w - 1, r.y1 - 5, label, static_cast<int>(strlen(label)));
                char percent[32];
                snprintf(percent, sizeof percent, "%+-.2f%%", r.percent);
                TextOutA(dc, r.x2 + 2, r.y1 - 5, percent, static_cast<int>(strlen(percent)));
            }
            SelectObject(dc, font15);
        }

        // Frame, separator and base line.
        int innerLeft = 0, innerRight = 0, innerTop = 0, innerBottom = 0;
        Tick.GetInnerBounds(innerLeft, innerRight, innerTop, innerBottom);
        SelectObject(dc, framePen);
        Line(dc, innerLeft, ChartRect.top + Tick.topMargin, innerLeft, ChartRect.bottom - Tick.bottomMargin);
        Line(dc, innerRight, ChartRect.top + Tick.topMargin, innerRight, ChartRect.bottom - Tick.bottomMargin);
        if (Panel1->GetVisible()) {
            if (attr.property & kPropertyPanelLeft)
                Line(dc, ChartRect.left, ChartRect.top, ChartRect.left, ChartRect.bottom);
            else
                Line(dc, ChartRect.right - 1, ChartRect.top, ChartRect.right - 1, ChartRect.bottom - 2);
        }
        Line(dc, Tick.topFrameLine[0], Tick.topFrameLine[1], Tick.topFrameLine[2], Tick.topFrameLine[3]);
        SelectObject(dc, frame2Pen);
        if (Tick.baseLine[1] || Tick.baseLine[3])
            Line(dc, Tick.baseLine[0], Tick.baseLine[1], Tick.baseLine[2], Tick.baseLine[3]);
        SelectObject(dc, gridPen);

        const int n = Tick.GetVisibleCount();
        // Average line.
        if (Tick.showAverage && Tick.GetAverageLine() && n > 0) {
            const TickPointGeom* a = Tick.GetAverageLine();
            if (n == 1)
                SetPixel(dc, a[0].x, a[0].y, SchemeColor(kColorAverageLine));
            else
                withPen(SchemeColor(kColorAverageLine), [&] {
                    for (int i = 1; i < n; ++i) Line(dc, a[i - 1].x, a[i - 1].y, a[i].x, a[i].y);
                });
        }

        // Price line and its time labels: minutes divisible by ten, one per minute, never crowded.
        if (const TickPointGeom* p = Tick.GetPricePoints(); p && n > 0) {
            if (n == 1) {
                SetPixel(dc, p[0].x, p[0].y, SchemeColor(kColorPriceLine));
            } else {
                HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorPriceLine));
                HGDIOBJ old = SelectObject(dc, pen);
                SelectObject(dc, font6);
                SetTextColor(dc, SchemeColor(kColorChartTitle));
                const int w = TextExtent(dc, font6, "00:00").cx;
                RECT pane{};
                Tick.GetVolumePaneRect(pane);
                int lastX = -10, lastMinute = -1;
                const int start = std::max(Tick.windowStart, 0);
                for (int i = 1; i < n; ++i) {
                    Line(dc, p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
                    const int at = start + i;
                    if (at >= Tick.GetTickCount()) continue;
                    TickTime stamp{};
                    memcpy(&stamp, &Tick.GetTicks()[at].time, sizeof stamp);
                    const DateTimeParts parts(TickTimeToPacked(stamp));
                    if (parts.minute % 10 != 0) continue;
                    if (p[i].x - lastX <= w || parts.minute == lastMinute) continue;
                    const DateTimeParts shown = ReferMgr().MarketToDisplayParts(contract.market, parts);
                    char text[16];
                    snprintf(text, sizeof text, "%02d:%02d", shown.hour, shown.minute);
                    TextOutA(dc, p[i].x, pane.bottom + 1, text, 5);
                    lastX = p[i].x;
                    lastMinute = parts.minute;
                }
                SelectObject(dc, old);
                DeleteObject(pen);
                SelectObject(dc, font15);
            }
        }

        // Volume rows.
        if (const AxisRow* rows = Tick.GetVolumeRows(); volumePane && rows && Tick.GetVolumeRowCount() > 0) {
            SetTextColor(dc, SchemeColor(kColorDottedGrid));
            SelectObject(dc, font5);
            const int count = Tick.GetVolumeRowCount();
            const bool futures = (kind == kMarketFutures || kind == 5) && !index;
            const int limit = (attr.property & kPropertyFullOpenInterestAxis) ? count : count / 2;
            for (int i = 0; i < count; ++i) {
                const AxisRow& r = rows[i];
                SelectObject(dc, i == count - 1 ? framePen : gridPen);
                Line(dc, r.x1, r.y1, r.x2, r.y2);
                if (i == count - 1 || !r.visible) continue;
                char text[48];
                snprintf(text, sizeof text, "%-.0f", r.value / std::max<int>(item->volumeUnit, 1));
                const int w = TextExtent(dc, font5, text).cx;
                TextOutA(dc, r.x1 - w - 1, r.y1 - 5, text, static_cast<int>(strlen(text)));
                if (futures) {
                    if (i <= limit) {
                        // Open interest in hands, as the board shows it.
                        snprintf(text, sizeof text, "%u",
                                 static_cast<unsigned>(r.secondValue / std::max<int>(item->volumeUnit, 1)));
                        PutText(dc, r.x2 + 2, r.y1 - 5, text, SchemeColor(kColorInterestLine));
                        SetTextColor(dc, SchemeColor(kColorDottedGrid));
                    }
                } else {
                    snprintf(text, sizeof text, "%+-d%%", static_cast<int>(r.percent));
                    TextOutA(dc, r.x2 + 2, r.y1 - 5, text, static_cast<int>(strlen(text)));
                }
            }
            SelectObject(dc, gridPen);
            SelectObject(dc, font15);
        }

        // Volume bars by the deal's side.
        if (const TickPointGeom* bars = Tick.GetVolumeBars(); volumePane && bars) {
            const int baseY = bandBottom - 2;
            for (int i = 0; i < n; ++i) {
                if (bars[i].y >= baseY) continue;
                int colour = 32;
                if (attr.property & kPropertyVolumeByDirection) colour = bars[i].side == 1 ? 20 : 18;
                withPen(SchemeColor(colour), [&] { Line(dc, bars[i].x, baseY, bars[i].x, bars[i].y); });
            }
        }

        // Open-interest line.
        if (const TickPointGeom* oi = Tick.GetOpenInterestLine(); volumePane && oi && n > 0) {
            if (n == 1)
                SetPixel(dc, oi[0].x, oi[0].y, SchemeColor(kColorInterestLine));
            else
                withPen(SchemeColor(kColorInterestLine), [&] {
                    for (int i = 1; i < n; ++i) Line(dc, oi[i - 1].x, oi[i - 1].y, oi[i].x, oi[i].y);
                });
        }

        // Captions.
        char heading[64];
        ContractHeading(contract, heading, sizeof heading);
        SelectObject(dc, font15);
        PutText(dc, Tick.captions[0].x, Tick.captions[0].y, heading, SchemeColor(kColorChartTitle));
        // The readouts stand at their column, or past a heading that reaches it: their band would cover its end.
        titleEndX = std::max(103, Tick.captions[0].x + static_cast<int>(TextExtent(dc, font15, heading).cx) + 6);
        titleEndY = Tick.captions[0].y;
        DrawOptionButton(dc);
        // The overlay button has no place here: a click where it stood on the trend does nothing.
        DrawOverlayButton(dc);
        SelectObject(dc, font15);
        const int w = TextExtent(dc, font15, "分").cx;
        PutText(dc, Tick.captions[1].x, Tick.captions[1].y, "闪电走势", SchemeColor(kColorPriceLine));
        if (Tick.showAverage)
            PutText(dc, Tick.captions[1].x + 5 * w, Tick.captions[1].y, "均线", SchemeColor(kColorAverageLine));
        if (volumePane) {
            PutText(dc, Tick.captions[2].x, Tick.captions[2].y, "成交量", SchemeColor(kColorDottedGrid));
            if ((kind == kMarketFutures || kind == 5) && !index)
                PutText(dc, Tick.captions[2].x + 4 * w, Tick.captions[2].y, kind == 5 ? "订货量" : "持仓量",
                        SchemeColor(kColorInterestLine));
        }
        DrawTitle(titleEndX, dc);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(gridPen), DeleteObject(framePen), DeleteObject(frame2Pen);
    DeleteObject(font15), DeleteObject(font5), DeleteObject(font6);
    DrawLoadProgress(dc);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    CrossX = CrossY = 0;
}

namespace {

// The back buffer selected into a memory context, and the window's context to copy strips to.
struct BufferContexts {
    HWND window;
    HDC screen;
    HDC memory;
    HGDIOBJ old;
    BufferContexts(HWND w, HBITMAP buffer) : window(w) {
        screen = GetDC(window);
        memory = CreateCompatibleDC(screen);
        old = SelectObject(memory, buffer);
    }
    ~BufferContexts() {
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(window, screen);
    }
    void Copy(int x, int y, int w, int h) const {
        if (w > 0 && h > 0) BitBlt(screen, x, y, w, h, memory, x, y, SRCCOPY);
    }
};

void XorLine(HDC dc, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorCrosshair));
    HGDIOBJ old = SelectObject(dc, pen);
    const int mode = SetROP2(dc, R2_XORPEN);
    Line(dc, x1, y1, x2, y2);
    SetROP2(dc, mode);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

void TRendForm::DrawCrossAndBoxes(int x, int y, const char* priceText, const char* timeText, int rightX, int stripY) {
    if (!BackBuffer) return;
    RECT inner{};
    if ((attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage | kTrendTickChart)) == 0)
        MultiTrend.GetInnerRect(inner);
    else
        Tick.GetInnerRect(inner);
    {
        BufferContexts c(GetHandle(), BackBuffer);
        if (CrossX && CrossY) {
            XorLine(c.memory, inner.left, CrossY, inner.right, CrossY);
            XorLine(c.memory, CrossX, inner.top, CrossX, inner.bottom);
        }
        XorLine(c.memory, inner.left, y, inner.right, y);
        XorLine(c.memory, x, inner.top, x, inner.bottom);
        const int width = inner.right - inner.left, height = inner.bottom - inner.top;
        c.Copy(inner.left, y - 1, width, 3);
        c.Copy(inner.left, CrossY - 1, width, 3);
        c.Copy(x - 1, inner.top, 3, height);
        c.Copy(CrossX - 1, inner.top, 3, height);
    }
    DrawAxisBoxes(x, y, priceText, timeText, rightX, stripY);
}

void TRendForm::DrawAxisBoxes(int x, int y, const char* priceText, const char* timeText, int rightX, int stripY) {
    if (!BackBuffer) return;
    BufferContexts c(GetHandle(), BackBuffer);
    const bool dark = DarkBackground();
    const COLORREF blue = RGB(0, 97, 255), white = RGB(255, 255, 255);
    const COLORREF fillColour = dark ? blue : white, inkColour = dark ? white : blue;
    HFONT font = MakeSchemeFont(kFontChartLegend);
    HDC box = CreateCompatibleDC(c.screen);
    const SIZE price = TextExtent(c.screen, font, priceText);
    const SIZE time = TextExtent(c.screen, font, timeText);
    // 80 x 30 holds a box in the shipped fonts; a larger scheme font grows it rather than cutting the text off.
    const SIZE needed[2] = {{price.cx + 4, price.cy + 4}, {time.cx + 4, time.cy + 3}};
    for (int i = 0; i < 2; ++i) {
        BITMAP held{};
        if (boxBitmaps[i] && GetObject(boxBitmaps[i], sizeof held, &held) &&
            (held.bmWidth < needed[i].cx || held.bmHeight < needed[i].cy))
            DeleteObject(boxBitmaps[i]), boxBitmaps[i] = nullptr;
        if (!boxBitmaps[i])
            boxBitmaps[i] =
                CreateCompatibleBitmap(c.screen, std::max<int>(80, needed[i].cx), std::max<int>(30, needed[i].cy));
    }
    auto paintBox = [&](HBITMAP bitmap, const char* text, RECT r) {
        HGDIOBJ old = SelectObject(box, bitmap);
        HBRUSH fill = CreateSolidBrush(fillColour), frame = CreateSolidBrush(inkColour);
        FillRect(box, &r, fill);
        FrameRect(box, &r, frame);
        DeleteObject(fill), DeleteObject(frame);
        HGDIOBJ oldFont = SelectObject(box, font);
        SetBkMode(box, TRANSPARENT);
        PutText(box, 2, 2, text, inkColour);
        SelectObject(box, oldFont);
        SelectObject(box, old);
    };
    paintBox(boxBitmaps[0], priceText, RECT{0, 0, price.cx + 4, price.cy + 4});
    paintBox(boxBitmaps[1], timeText, RECT{0, 0, time.cx + 4, time.cy + 3});
    if (CrossX && CrossY) {
        const int w = PercentTextWidth <= 80 || PercentTextWidth > rightX ? 80 : PercentTextWidth + 5;
        c.Copy(rightX - w, CrossY - 30, w, 30);
        c.Copy(CrossX - time.cx - 50, stripY + 1, 300, 30);
    }
    const int rightMargin = (attr.modeBits & kTrendTickChart)
                                ? Tick.rightMargin
                                : (MultiTrend.GetDay(MultiTrend.GetDayCount() - 1)
                                       ? MultiTrend.GetDay(MultiTrend.GetDayCount() - 1)->rightMargin
                                       : 0);
    if (price.cx) {
        HGDIOBJ old = SelectObject(box, boxBitmaps[0]);
        BitBlt(c.screen, rightX - rightMargin, y - price.cy - 4, price.cx + 4, price.cy + 4, box, 0, 0, SRCCOPY);
        SelectObject(box, old);
    }
    if (time.cx) {
        int left = x;
        if (left + time.cx + 4 >= rightX) left = rightX - time.cx - 4;
        HGDIOBJ old = SelectObject(box, boxBitmaps[1]);
        BitBlt(c.screen, left, stripY + 1, time.cx + 4, time.cy + 3, box, 0, 0, SRCCOPY);
        SelectObject(box, old);
    }
    DeleteDC(box);
    DeleteObject(font);
    CrossX = x;
    CrossY = y;
}

void TRendForm::DrawDividerXor(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (!BackBuffer) return;
    BufferContexts c(GetHandle(), BackBuffer);
    if (y3 && y4) XorLine(c.memory, x3, y3, x4, y4);
    XorLine(c.memory, x1, y1, x2, y2);
    if (y3) c.Copy(x3, y3 - 1, x4 - x3, 3);
    c.Copy(x1, y1 - 1, x2 - x1, 3);
}

void TRendForm::EraseCursorLines() {
    if (!BackBuffer) return;
    if (!CrossX && !CrossY) return;
    RECT inner{};
    if (attr.modeBits == 0)
        MultiTrend.GetInnerRect(inner);
    else
        Tick.GetInnerRect(inner);
    BufferContexts c(GetHandle(), BackBuffer);
    XorLine(c.memory, inner.left, CrossY, inner.right, CrossY);
    XorLine(c.memory, CrossX, inner.top, CrossX, inner.bottom);
    c.Copy(ChartRect.left, ChartRect.top, ChartRect.right - ChartRect.left, ChartRect.bottom - ChartRect.top);
    CrossX = CrossY = 0;
}
