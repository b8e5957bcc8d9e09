// The trend chart's one repaint: the face the mode flags choose (deal page, price-volume page, minute trend or tick
// chart), and the minute-trend painter that draws every day into the back buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charts/trend_form.h"
#include "charts/trend_paint_tools.h"
#include "controls/owner_draw_panel.h"
#include "core/calc_center.h"
#include "core/common_calculator.h"
#include "formula/index_store.h"
#include "marketdata/base_price.h"
#include "marketdata/data_agent.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

template <class T>
const T* AgentItems(int agent, int& count) {
    count = 0;
    CDataAgent* a = GetDataAgent(agent);
    if (!a) return nullptr;
    void* buffer = nullptr;
    a->GetData(&buffer, &count);
    if (!buffer || count < 0) count = 0;
    return static_cast<const T*>(buffer);
}

// The day's date is a real one: its previous trading day is what the line rule's clock times start from.
bool DayDateValid(const _TickData& day) {
    return day.date.month >= 1 && day.date.month <= 12 && day.date.day >= 1 && day.date.day <= 31;
}

}  // namespace

int TRendForm::MarkPriceToY(const _TickData& day, double v) {
    const AxisRow* rows = day.GetPriceRows();
    const int n = day.GetPriceRowCount();
    if (!rows || n < 1) return 0;
    if (v > rows[0].value) return rows[0].y1 + 1;
    if (v < rows[n - 1].value) return rows[n - 1].y1 - 2;
    for (int i = 0; i + 1 < n; ++i) {
        const double top = rows[i].value, bottom = rows[i + 1].value;
        if (!(top >= v && v >= bottom)) continue;
        const int span = rows[i + 1].y1 - rows[i].y1;
        int offset = top == bottom ? 0 : static_cast<int>(span * (v - bottom) / (top - bottom));
        if (i == 0 && offset == span) offset -= 1;
        if (i + 1 == n - 1 && offset == 0) offset = 2;
        return rows[i + 1].y1 - offset;
    }
    return rows[n - 1].y1 - 2;
}

int TRendForm::LayoutAndPaint(bool reloadTicks) {
    // The days' session opening dates are worked out afresh at each layout, so an edited setting counts from the
    // next one.
    if (!PaintHold) sessionOpenDates.clear();
    const STKPTR contract = attr.contract.Get();
    const bool index = IsIndexContract();
    const int kind = MarketKindOfContract(contract);
    auto placePage = [&](TPanel* page) {
        page->SetBounds(ChartRect.left, ChartRect.top, ChartRect.right - ChartRect.left,
                        ChartRect.bottom - ChartRect.top);
        page->SetVisible(true);
        page->BringToFront();
    };
    if ((attr.modeBits & kTrendDealPage) && !index) {
        placePage(Panel2);
        InvalidateRect(OwnerDrawPanel1->GetHandle(), nullptr, FALSE);
        ShowDealPageTitle(100);
        return 1;
    }
    if ((attr.modeBits & kTrendPriceVolumePage) && !index) {
        placePage(Panel3);
        Panel4->SetVisible(true);
        Panel4->SetColor(static_cast<TColor>(SchemeColor(kColorTitleRow)));
        Panel4->GetFont()->SetColor(static_cast<TColor>(SchemeColor(kColorColumnTitle)));
        ShowDistributionPageTitle(100);
        for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
            grid->SetColor(static_cast<TColor>(SchemeColor(kColorBackground)));
            grid->SetFixedColor(static_cast<TColor>(SchemeColor(kColorTitleRow)));
        }
        if (kind == kMarketGlobalIndex) {
            Distribute.bars.clear();
        } else {
            int count = 0;
            const TickRecord* ticks = AgentItems<TickRecord>(dealsAgent, count);
            Distribute.LoadTicks(ticks, count, contract);
            Distribute.Build(contract);
        }
        const int width = ChartRect.right - ChartRect.left;
        for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
            grid->SetColCount(3);
            grid->SetColWidth(0, 50);
            grid->SetColWidth(2, 50);
            grid->SetWidth(width);
            grid->SetColWidth(1, std::max(width - 100 - 20, 0));
        }
        DrawGrid2->SetRowCount(static_cast<int>(Distribute.bars.size()) + 1);
        if ((kind == kMarketFutures || kind == 5) && !index) {
            DrawGrid3->SetRowCount(9);
            DrawGrid3->SetHeight(9 * DrawGrid3->GetDefaultRowHeight());
            DrawGrid3->SetVisible(true);
        } else {
            DrawGrid3->SetRowCount(1);
            DrawGrid3->SetVisible(false);
        }
        DrawGrid2->SetFixedRows(DrawGrid2->GetRowCount() > 1 ? 1 : 0);
        DrawGrid3->SetFixedRows(0);
        for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
            if (grid->GetColWidth(1) <= 80) {
                grid->SetColWidth(0, grid->GetColWidth(0) - 30);
                grid->SetColWidth(2, grid->GetColWidth(2) - 30);
                grid->SetColWidth(1, grid->GetColWidth(1) + 60);
            }
        }
        DrawGrid2->SetRow(DrawGrid2->GetRowCount() - 1);
        DrawGrid3->SetRow(0);
        DrawGrid2->Invalidate();
        DrawGrid3->Invalidate();
        return 1;
    }

    auto showOnScreen = [&]() {
        HDC dc = GetDC(GetHandle());
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, BackBuffer);
        BitBlt(dc, ChartRect.left, ChartRect.top, ChartRect.right - ChartRect.left, ChartRect.bottom - ChartRect.top,
               memory, ChartRect.left, ChartRect.top, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(GetHandle(), dc);
        // The cursor readouts follow the new picture.
        POINT p{0, 0};
        GetCursorPos(&p);
        ::ScreenToClient(GetHandle(), &p);
        FormMouseMove(this, 0, p.x, p.y);
    };

    if (attr.modeBits == 0 && BackBuffer) {
        if (PaintHold) return 1;
        MultiTrend.ClearOverlays();
        if (trendAgent != -1) {
            int count = 0;
            const TrendPoint* points = AgentItems<TrendPoint>(trendAgent, count);
            MultiTrend.SetCurrentDay(points, count, contract);
            int slot = 0;
            for (COverlappedStock* o = Overlays; o; o = o->next, ++slot) {
                if (o->agent1 == -1) continue;
                const TrendPoint* overlay = AgentItems<TrendPoint>(o->agent1, count);
                MultiTrend.SetOverlay(overlay, count, o->contract, slot);
            }
            const int n = MultiTrend.GetDayCount();
            if (n > 1) {
                std::vector<const _TickData*> shown;
                for (int d = 0; d < n; ++d) shown.push_back(MultiTrend.GetDay(d));
                overlayDays.Expect(shown);
                const _TickData* newest = MultiTrend.GetDay(n - 1);
                for (int d = n - 2; d >= 0; --d) {
                    _TickData* day = MultiTrend.GetDay(d);
                    day->hasOverlays = newest->hasOverlays;
                    day->overlayCount = newest->overlayCount;
                    for (int s = 0; s < kTrendOverlaySlots; ++s) {
                        day->overlayContracts[s] = newest->overlayContracts[s];
                        day->SetOverlayPointCount(s, day->GetOverlayPoints(s) ? -1 : 0);
                    }
                    day->contract = contract;
                    if (day->GetPoints()) {
                        int s = 0;
                        for (COverlappedStock* o = Overlays; o && s < kTrendOverlaySlots; o = o->next, ++s) {
                            int got = overlayDays.Kept(*day, contract, o->contract, s);
                            if (got >= 0)
                                day->overlayContracts[s] = o->contract;
                            else
                                got = LoadOverlayDay(day, requestBase, o->contract, s);
                            if (got >= 0) day->SetOverlayPointCount(s, got);
                        }
                    }
                }
            }
        }
        Panel2->SetVisible(false);
        Panel3->SetVisible(false);
        if (!MeasureAxisText()) return 0;
        if (const TMarketData* market = GetMarket(contract.market)) {
            for (int d = 0; d < MultiTrend.GetDayCount(); ++d) SessionOpenDate(*market, MultiTrend.GetDay(d)->date);
            SessionOpenDate(*market, market->TradingDayOfNow());
        }
        PaintTrend();
        showOnScreen();
        return 1;
    }
    if (!index && attr.modeBits != 0 && BackBuffer) {
        if (PaintHold) return 1;
        Panel2->SetVisible(false);
        Panel3->SetVisible(false);
        HDC dc = GetDC(GetHandle());
        HFONT font = MakeSchemeFont(kFontViewBidAsk);
        int priceWidth = TextExtent(dc, font, "88888.88").cx;
        int percentWidth = TextExtent(dc, font, "-100.00%").cx;
        DeleteObject(font);
        ReleaseDC(GetHandle(), dc);
        if (priceWidth + percentWidth >= ChartRect.right - ChartRect.left - 10) percentWidth = 2;
        if (reloadTicks || (kind == kMarketForeignFutures && firstUnit[0])) {
            int count = 0;
            const TickRecord* ticks = AgentItems<TickRecord>(dealsAgent, count);
            Tick.LoadTicks(ticks, count, contract);
        }
        if (WatchPage->GetWidth() >= priceWidth) priceWidth = WatchPage->GetWidth() + 1;
        Tick.SetRect(ChartRect, priceWidth, percentWidth, kTrendTitleBand, kTrendTimeBand);
        Tick.Build(contract, attr.property);
        PaintTick();
        showOnScreen();
        return 1;
    }
    return 1;
}

void TRendForm::PaintTrend() {
    const STKPTR contract = attr.contract.Get();
    const int step = std::max(GetPriceStep(contract), 1);
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = GetMarket(contract.market);
    HDC window = GetDC(GetHandle());
    HDC dc = CreateCompatibleDC(window);
    ReleaseDC(GetHandle(), window);
    HGDIOBJ oldBitmap = SelectObject(dc, BackBuffer);
    // A recalled day's panes stand on a background of their own, filled when the day is drawn: the chart's
    // background is not filled under them first.
    auto historyPanes = [&](const _TickData& day, bool first, bool last, RECT& upper, RECT& lower) {
        const int dayLeft = day.dayRect.left + (first ? day.leftMargin : 0);
        const int dayRight = day.dayRect.right - (last ? day.rightMargin : 0);
        upper = RECT{dayLeft, day.dayRect.top + 2 * day.topMargin, dayRight, day.pricePane.bottom};
        lower = RECT{dayLeft, day.volumePane.top + day.topMargin, dayRight, day.volumePane.bottom - day.bottomMargin};
    };
    const int dayCount = MultiTrend.GetDayCount();
    if (item) {
        for (int d = 0; d < dayCount; ++d) {
            const _TickData& day = *MultiTrend.GetDay(d);
            if (!day.historyDay) continue;
            RECT panes[2];
            historyPanes(day, d == 0, d == dayCount - 1, panes[0], panes[1]);
            for (const RECT& r : panes)
                if (r.right > r.left && r.bottom > r.top) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    HBRUSH background = CreateSolidBrush(SchemeColor(kColorBackground));
    FillRect(dc, &ChartRect, background);
    DeleteObject(background);
    SelectClipRgn(dc, nullptr);
    titleExtraWidth = 0;
    SetBkMode(dc, TRANSPARENT);
    HPEN gridPen = CreatePen(PS_SOLID, 1, SchemeColor(kColorChartPen));
    HPEN framePen = CreatePen(PS_SOLID, 1, SchemeColor(kColorAxis));
    HPEN frame2Pen = CreatePen(PS_SOLID, 2, SchemeColor(kColorAxis));
    HFONT font15 = MakeSchemeFont(kFontChartTitle), font5 = MakeSchemeFont(kFontViewBidAsk),
          font6 = MakeSchemeFont(kFontTrend);
    HFONT markFont = MakeMarkFont();
    HGDIOBJ oldPen = SelectObject(dc, gridPen);
    HGDIOBJ oldFont = SelectObject(dc, font15);
    SetTextColor(dc, SchemeColor(kColorUp));
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const int marketId = market ? market->marketId : 0;
    const int kind = market ? market->info.kind : -1;
    const bool index = IsIndexContract();
    const bool overlayMode = HasOverlays();
    const float ratio = MultiTrend.GetPaneRatio();
    const int n = MultiTrend.GetDayCount();
    const QuoteRecord* quote = QuoteOfContract(contract);

    auto withPen = [&](COLORREF colour, int width, auto draw) {
        HPEN pen = CreatePen(PS_SOLID, width, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        draw();
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    // A volume bar's colour changes from bar to bar among a few: one pen of each colour a paint, selected only when
    // the colour changes (a ten-day chart draws about 14,000 bars).
    std::vector<std::pair<COLORREF, HPEN>> barPens;
    auto barPen = [&](COLORREF colour) {
        for (const auto& [c, pen] : barPens)
            if (c == colour) return pen;
        barPens.emplace_back(colour, CreatePen(PS_SOLID, 1, colour));
        return barPens.back().second;
    };
    // Many minutes share a pixel column in a chart of several days: of the bars of one column only what the later
    // ones leave uncovered is drawn (the latest bar first, each earlier one above the tallest after it), which is
    // the picture of drawing them all in order.
    auto drawBars = [&](auto colourOf, const LinePointGeom* bars, int count, int baseY) {
        HGDIOBJ before = nullptr;
        HPEN current = nullptr;
        for (int begin = 0; begin < count;) {
            int end = begin + 1;
            while (end < count && bars[end].x == bars[begin].x) ++end;
            int covered = baseY;  // rows below it are drawn by a later bar of the column
            for (int i = end - 1; i >= begin; --i) {
                if (bars[i].y >= covered) continue;
                HPEN pen = barPen(SchemeColor(colourOf(i)));
                if (pen != current) {
                    HGDIOBJ old = SelectObject(dc, pen);
                    if (!current) before = old;
                    current = pen;
                }
                Line(dc, bars[i].x, covered, bars[i].x, bars[i].y);
                covered = bars[i].y;
            }
            begin = end;
        }
        if (current) SelectObject(dc, before);
    };
    auto rightText = [&](HFONT f, int xEnd, int y, const char* text) {
        const SIZE s = TextExtent(dc, f, text);
        TextOutA(dc, xEnd - s.cx, y, text, static_cast<int>(strlen(text)));
    };

    for (int d = 0; d < n && item; ++d) {
        _TickData& day = *MultiTrend.GetDay(d);
        const bool first = d == 0, last = d == n - 1;
        const bool dateValid = DayDateValid(day);
        const int count = std::max(day.GetPointCount(), 0);
        const TrendPointGeom* geom = day.GetGeometry();

        // 1. A recalled day stands on its own background.
        if (day.historyDay) {
            HBRUSH b = CreateSolidBrush(SchemeColor(kColorTrendFill));
            RECT upper, lower;
            historyPanes(day, first, last, upper, lower);
            FillRect(dc, &upper, b);
            if (lower.bottom > lower.top) FillRect(dc, &lower, b);
            DeleteObject(b);
        }

        // 2. Price rows and their labels.
        const AxisRow* rows = day.GetPriceRows();
        const int rowCount = day.GetPriceRowCount();
        if (rows && rowCount > 0) {
            SelectObject(dc, font5);
            char format[16];
            DecimalFormat(format, sizeof format, "%%6.%df", priceConversionOn ? conversionDecimals : day.decimals);
            for (int i = 0; i < rowCount; ++i) {
                const AxisRow& r = rows[i];
                Line(dc, r.x1, r.y1, r.x2 + 1, r.y2);
                char text[48] = {};
                if (day.priceScale) snprintf(text, sizeof text, format, r.value * step * factor / day.priceScale);
                int colour = 20;
                if (r.kind == 2) {
                    colour = 19;
                    Line(dc, r.x1, r.y1 - 1, r.x2 + 1, r.y1 - 1);
                } else if (r.kind == 3) {
                    colour = 18;
                }
                SetTextColor(dc, SchemeColor(colour));
                if (i == rowCount - 1 || !r.visible) continue;
                const char* label = text;
                while (*label == ' ') ++label;
                if (first) rightText(font5, r.x1 - 2, r.y1 - 5, label);
                if (last) {
                    char percent[32];
                    snprintf(percent, sizeof percent, "%+-.2f%%", r.percent);
                    TextOutA(dc, r.x2 + 3, r.y1 - 5, percent, static_cast<int>(strlen(percent)));
                }
            }
            SelectObject(dc, font15);
        }

        // 3. Pane frame.
        SelectObject(dc, framePen);
        Line(dc, day.topFrameLine[0], day.topFrameLine[1], day.topFrameLine[2], day.topFrameLine[3]);
        SelectObject(dc, paneCount > 1 ? frame2Pen : framePen);
        Line(dc, day.bottomFrameLine[0], day.bottomFrameLine[1], day.bottomFrameLine[2], day.bottomFrameLine[3]);
        SelectObject(dc, gridPen);

        // 4. Time ticks: solid and dotted by turns, the outer edges in the frame colour.
        int bandTop = -1, bandBottom = -1;
        day.GetVolumeBand(bandTop, bandBottom);
        const bool band = bandTop != -1 && bandBottom != -1 && ratio <= 0.9f;
        TimeTick* ticks = day.GetTimeTicks();
        const int tickCount = day.GetTimeTickCount();
        auto drawTick = [&](const TimeTick& t) {
            Line(dc, t.x1, t.y1, t.x1, t.y2 - 1);
            if (band) Line(dc, t.x1, bandTop, t.x1, bandBottom);
        };
        bool solid = !(marketId == 2300 || marketId == 21004);
        LOGBRUSH dotBrush{BS_SOLID, SchemeColor(kColorChartPen), 0};
        HPEN dotPen = ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 1, &dotBrush, 0, nullptr);
        for (int i = 0; i < tickCount; ++i) {
            if (!ticks[i].visible) continue;
            SelectObject(dc, solid ? gridPen : dotPen);
            drawTick(ticks[i]);
            solid = !solid;
        }
        SelectObject(dc, gridPen);
        DeleteObject(dotPen);
        if (tickCount > 0) {
            drawTick(ticks[0]);
            drawTick(ticks[tickCount - 1]);
            SelectObject(dc, framePen);
            const int edgeBottom = band ? bandBottom : ticks[0].y2;
            if (day.dayPosition == 2 || day.dayPosition == 1)
                Line(dc, ticks[0].x1, ticks[0].y1, ticks[0].x1, edgeBottom);
            if (day.dayPosition == 3 || day.dayPosition == 1) {
                const TimeTick& t = ticks[tickCount - 1];
                Line(dc, t.x1, t.y1, t.x1, band ? bandBottom : t.y2);
                if (Panel1->GetVisible()) {
                    if (attr.property & kPropertyPanelLeft)
                        Line(dc, ChartRect.left, ChartRect.top, ChartRect.left, ChartRect.bottom);
                    else
                        Line(dc, ChartRect.right - 1, ChartRect.top, ChartRect.right - 1, ChartRect.bottom - 2);
                }
            }
            SelectObject(dc, gridPen);
        }

        // 5. Average line.
        if (day.GetAverageLine() && count > 1 && geom)
            withPen(SchemeColor(kColorAverageLine), 1,
                    [&] { DrawTrendLine(dc, day.GetAverageLine(), geom, count, overlayMode, dateValid); });

        // 6. Delivery estimate of the "0401" contracts.
        if (last && !day.historyDay && item && contract.variety == 0 &&
            (marketId == 2300 || marketId == 2310 || marketId == 21004) && strncmp(item->code, "0401", 4) == 0 &&
            quote) {
            int32_t raw = 0;
            memcpy(&raw, reinterpret_cast<const uint8_t*>(quote) + 20, sizeof raw);
            const int32_t estimate = ValueOrZeroOf(raw);
            if (estimate % 100 != 0) {
                const int y = MarkPriceToY(day, (estimate + step * 5 / 10) / step);
                const int x1 = ChartRect.left + day.leftMargin + 1, x2 = ChartRect.right - day.rightMargin;
                LOGBRUSH dot{BS_SOLID, SchemeColor(kColorAverageLine), 0};
                HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 1, &dot, 0, nullptr);
                HGDIOBJ old = SelectObject(dc, pen);
                Line(dc, x1, y, x2, y);
                SelectObject(dc, old);
                DeleteObject(pen);
                char text[32];
                snprintf(text, sizeof text, "%.2f",
                         day.priceScale ? static_cast<double>(estimate) / day.priceScale : 0.0);
                const int h = TextExtent(dc, font15, text).cy;
                HBRUSH fill = CreateSolidBrush(SchemeColor(kColorBackground));
                HPEN border = CreatePen(PS_SOLID, 1, SchemeColor(kColorAverageLine));
                HGDIOBJ ob = SelectObject(dc, fill), op = SelectObject(dc, border);
                Rectangle(dc, ChartRect.right - day.rightMargin, y - h - 3, ChartRect.right, y + h + 4);
                SelectObject(dc, ob), SelectObject(dc, op);
                DeleteObject(fill), DeleteObject(border);
                SelectObject(dc, markFont);
                PutText(dc, ChartRect.right - day.rightMargin + 4, y, text, SchemeColor(kColorAverageLine));
                PutText(dc, ChartRect.right - day.rightMargin + 4, y - h - 1, "交割(估)",
                        SchemeColor(kColorAverageLine));
                SelectObject(dc, font15);
            }
        }

        // 7. Index bars.
        const int indexOverlay = day.FindIndexOverlay(contract);
        if ((IsMajorStockIndex(marketId, item->code) || indexOverlay != -1) && day.GetIndexBars()) {
            const int bars = indexOverlay != -1 ? day.GetOverlayPointCount(indexOverlay) : count;
            const LinePointGeom* b = day.GetIndexBars();
            if (bars > 1) {
                for (int i = 0; i < bars; ++i) {
                    const bool below = b[i + 1].y > b[0].y;
                    withPen(SchemeColor(below ? kColorDown : kColorUp), 1,
                            [&] { Line(dc, b[i + 1].x, b[0].y, b[i + 1].x, b[i + 1].y); });
                }
            }
        }

        // 8. Price line.
        if (geom && count == 1) SetPixel(dc, geom[0].x, geom[0].y, SchemeColor(kColorPriceLine));
        if (geom && count > 1)
            withPen(SchemeColor(kColorPriceLine), 1, [&] { DrawTrendLine(dc, geom, count, overlayMode, dateValid); });

        // 9. Overlay lines, always stepping over missing minutes.
        if (overlayMode) {
            for (int s = 0; s < kTrendOverlaySlots; ++s) {
                const TrendPointGeom* g = day.GetOverlayGeometry(s);
                const int k = day.GetOverlayPointCount(s);
                if (!g || k < 1) continue;
                if (k == 1)
                    SetPixel(dc, g[0].x, g[0].y, SchemeColor(kColorOverlayFirst + s));
                else
                    withPen(SchemeColor(kColorOverlayFirst + s), 1, [&] { DrawTrendLine(dc, g, k, true, dateValid); });
            }
        }

        // 10. Order and position marks.
        if (last && !day.historyDay && geom && !(attr.property & kPropertyNoMarks)) {
            const RECT& pane = PaneRects[0];
            const bool boxRight = count == 0 || geom[count - 1].x <= (pane.left + pane.right) / 2;
            const int x1 = ChartRect.left + day.leftMargin + 1, x2 = ChartRect.right - day.rightMargin;
            auto markY = [&](int32_t thousandths) {
                const int64_t stored = static_cast<int64_t>(thousandths) * day.priceScale / 1000;
                return MarkPriceToY(day, static_cast<double>((stored + step * 5 / 10) / step));
            };
            auto box = [&](int y, int width, COLORREF colour, int& textY) {
                const int x = boxRight ? pane.right - (width - 8) - day.rightMargin - 7 : pane.left + day.leftMargin;
                HBRUSH fill = CreateSolidBrush(SchemeColor(kColorBackground));
                HPEN border = CreatePen(PS_SOLID, 1, colour);
                HGDIOBJ ob = SelectObject(dc, fill), op = SelectObject(dc, border);
                if (y - pane.top - 18 < 16) {
                    Rectangle(dc, x, y, x + width, y + 16);
                    textY = y;
                } else {
                    Rectangle(dc, x, y - 16, x + width, y + 1);
                    textY = y - 15;
                }
                SelectObject(dc, ob), SelectObject(dc, op);
                DeleteObject(fill), DeleteObject(border);
                return x;
            };
            SelectObject(dc, markFont);
            for (const LinkOrderRow& order : orderMarks) {
                if (order.volume <= 0) break;
                const int y = markY(order.limitPrice);
                LOGBRUSH dot{BS_SOLID, SchemeColor(kColorPriceLine), 0};
                HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 1, &dot, 0, nullptr);
                HGDIOBJ old = SelectObject(dc, pen);
                Line(dc, x1, y, x2, y);
                SelectObject(dc, old);
                DeleteObject(pen);
                char format[48], text[64];
                snprintf(format, sizeof format, "%%.%if %s%s%%i手", std::clamp<int>(item->decimals, 0, 9),
                         order.direction == '0' ? "买" : "卖",
                         order.offset == '3'   ? "转今"
                         : order.offset == '1' ? "转"
                                               : "订");
                snprintf(text, sizeof text, format, order.limitPrice * 0.001, order.volume);
                const int w = TextExtent(dc, markFont, text).cx;
                int textY = 0;
                const int x = box(y, w + 8, SchemeColor(kColorPriceLine), textY);
                PutText(dc, x + 4, textY, text, SchemeColor(kColorPriceLine));
            }
            for (const LinkPositionRow& position : positionMarks) {
                if (position.volume <= 0) break;
                const int y = markY(position.averagePrice);
                withPen(SchemeColor(kColorAverageLine), 2, [&] { Line(dc, x1, y, x2, y); });
                const int sign = position.direction == '0' ? 1 : -1;
                const int32_t lastPrice = quote ? quote->last : 0;
                double profit = 0;
                if (lastPrice != 0 && item->divisor)
                    profit = static_cast<double>(position.multiple) * position.volume * sign *
                             (lastPrice * 1000.0 / item->divisor - position.averagePrice) * 0.001;
                char profitText[48], format[48], text[64];
                snprintf(profitText, sizeof profitText, "%s%.0f", profit >= 0 ? "盈" : "亏", std::fabs(profit));
                snprintf(format, sizeof format, "%%.%if %s%%i手", std::clamp<int>(item->decimals, 0, 9),
                         position.direction == '0' ? "买" : "卖");
                snprintf(text, sizeof text, format, position.averagePrice * 0.001, position.volume);
                const int w1 = TextExtent(dc, markFont, text).cx, w2 = TextExtent(dc, markFont, profitText).cx;
                int textY = 0;
                const int x = box(y, w1 + w2 + 8, SchemeColor(kColorAverageLine), textY);
                PutText(dc, x + 4, textY, text, SchemeColor(kColorAverageLine));
                PutText(dc, x + w1 + 4, textY, profitText,
                        SchemeColor(profit >= 0 ? kColorLineSecondary : kColorLinePrimary));
            }
            SelectObject(dc, font15);
        }

        // 11. Volume rows.
        const AxisRow* vrows = day.GetVolumeRows();
        const int vcount = day.GetVolumeRowCount();
        if (ratio <= 0.9f && vrows && vcount > 0) {
            SetTextColor(dc, SchemeColor(kColorDottedGrid));
            SelectObject(dc, font5);
            const bool futures = (kind == kMarketFutures || kind == 5) && !index;
            const int limit = (attr.property & kPropertyFullOpenInterestAxis) ? vcount : vcount / 2;
            for (int i = 0; i < vcount; ++i) {
                const AxisRow& r = vrows[i];
                if (i == vcount - 1) {
                    SelectObject(dc, framePen);
                    Line(dc, r.x1 - 1, r.y1, r.x2 + 1, r.y2);
                    SelectObject(dc, gridPen);
                    continue;
                }
                Line(dc, r.x1, r.y1, r.x2 + 1, r.y2);
                if (!r.visible) continue;
                char text[48];
                if (first) {
                    snprintf(text, sizeof text, "%-.0f", r.value / std::max<int>(item->volumeUnit, 1));
                    rightText(font5, r.x1 - 2, r.y1 - 5, text);
                }
                if (last) {
                    if (!futures) {
                        snprintf(text, sizeof text, "%+-d%%", static_cast<int>(r.percent));
                        TextOutA(dc, r.x2 + 3, r.y1 - 5, text, static_cast<int>(strlen(text)));
                    } else if (i <= limit) {
                        // Open interest in hands, as the board shows it.
                        snprintf(text, sizeof text, "%u",
                                 static_cast<unsigned>(r.secondValue / std::max<int>(item->volumeUnit, 1)));
                        PutText(dc, r.x2 + 2, r.y1 - 5, text, SchemeColor(kColorInterestLine));
                        SetTextColor(dc, SchemeColor(kColorDottedGrid));
                    }
                }
            }
            SelectObject(dc, font15);
        }

        // 12. Volume bars.
        const LinePointGeom* bars = day.GetVolumeBars();
        if (ratio <= 0.9f && bars && geom) {
            const int baseY = bandBottom - 2;
            if (!day.historyDay && day.priceScale) {
                char format[16], text[48];
                DecimalFormat(format, sizeof format, "%%.%df", item->decimals);
                snprintf(text, sizeof text, format, static_cast<double>(GetBasePriceOf(contract)) / day.priceScale);
                const double rounded = atof(text);
                drawBars(
                    [&](int i) {
                        if (!(attr.property & kPropertyVolumeByDirection)) return 32;
                        if (i > 0) return geom[i].price > geom[i - 1].price ? 20 : 18;
                        return geom[0].price <= rounded ? 18 : 20;
                    },
                    bars, count, baseY);
            } else {
                const _TickData* previous = d > 0 ? MultiTrend.GetDay(d - 1) : nullptr;
                drawBars(
                    [&](int i) {
                        if (!(attr.property & kPropertyVolumeByDirection)) return 32;
                        if (i > 0) return geom[i].price > geom[i - 1].price ? 20 : 18;
                        if (previous && previous->GetPointCount() > 0 && previous->GetGeometry())
                            return previous->GetGeometry()[previous->GetPointCount() - 1].rawPrice < geom[0].rawPrice
                                       ? 20
                                       : 18;
                        return 32;
                    },
                    bars, count, baseY);
            }
        }

        // 13. Time labels: all of one day, only the date of each of several.
        const TimeLabel* labels = day.GetTimeLabels();
        const int labelCount = day.GetTimeLabelCount();
        if (labels && labelCount > 0) {
            SelectObject(dc, font6);
            SetTextColor(dc, SchemeColor(kColorChartTitle));
            if (n == 1) {
                for (int i = 0; i < labelCount; ++i)
                    if (labels[i].visible)
                        TextOutA(dc, labels[i].x, labels[i].y, labels[i].text,
                                 static_cast<int>(strlen(labels[i].text)));
            } else {
                TextOutA(dc, labels[0].x + day.labelWidth / 2, labels[0].y, day.dateText,
                         static_cast<int>(strlen(day.dateText)));
            }
            SelectObject(dc, font15);
        }

        // 14. Open-interest line.
        const LinePointGeom* oi = day.GetOpenInterestLine();
        if (oi && ratio <= 0.9f && geom) {
            if (count == 1) SetPixel(dc, oi[0].x, oi[0].y, SchemeColor(kColorInterestLine));
            if (count > 1)
                withPen(SchemeColor(kColorInterestLine), 1,
                        [&] { DrawTrendLine(dc, oi, geom, count, overlayMode, dateValid); });
        }

        // 15. Captions and the title of the first day.
        PaneCaption* captions = day.GetCaptions();
        if (first && captions) {
            char heading[64], title[128];
            ContractHeading(contract, heading, sizeof heading);
            int minimumEnd = 106;
            if (n == 1 && day.historyDay) {
                snprintf(title, sizeof title, "%s %u年%u月%u日", heading, static_cast<unsigned>(day.date.year),
                         static_cast<unsigned>(day.date.month), static_cast<unsigned>(day.date.day));
                minimumEnd = 195;
            } else if (n > 1) {
                snprintf(title, sizeof title, "%s 最近%u日", heading, static_cast<unsigned>(n));
                minimumEnd = 160;
            } else {
                snprintf(title, sizeof title, "%s", heading);
            }
            SelectObject(dc, font15);
            PutText(dc, captions[0].x, captions[0].y + 1, title, SchemeColor(kColorChartTitle));
            int x = captions[0].x + TextExtent(dc, font15, title).cx + 6;
            if ((marketId == 2300 || marketId == 21004) && contract.variety == 0) {
                TMarketData* first0 = GetMarket(0);
                const int at = first0 ? first0->FindCodeIndex("000300") : -1;
                if (at >= 0) {
                    PutText(dc, x, captions[0].y + 1, "基差: ", SchemeColor(kColorChartTitle));
                    x += TextExtent(dc, font15, "基差: ").cx + 1;
                    const NAMEITEM* indexItem = &first0->nameTable[at];
                    const QuoteRecord* indexQuote = first0->quotes ? &first0->quotes[at] : nullptr;
                    const double f = quote && item->divisor ? static_cast<double>(quote->last) / item->divisor : 0;
                    const double scale = indexItem->divisor ? indexItem->divisor : 1000;
                    double g = indexQuote ? indexQuote->last / scale : 0;
                    if (g == 0 && f != 0 && GetBasePrice(indexItem) / scale != 0) g = GetBasePrice(indexItem) / scale;
                    char text[48];
                    if (f == 0 && g == 0) {
                        snprintf(text, sizeof text, "---");
                    } else {
                        char format[16];
                        DecimalFormat(format, sizeof format, "%%.%df", item->decimals);
                        snprintf(text, sizeof text, format, g - f);
                    }
                    PutText(dc, x, captions[0].y + 1, text, SchemeColor(g - f > 0 ? kColorUp : kColorDown));
                    x += TextExtent(dc, font15, text).cx + 6;
                }
            }
            titleEndX = std::max(x, minimumEnd);
            titleEndY = captions[0].y;
            DrawSpreadReadout(dc, titleEndX, titleEndY);
            DrawOverlayButton(dc);
            DrawOptionButton(dc);
            SelectObject(dc, font15);
            const int w = TextExtent(dc, font15, "分").cx;
            PutText(dc, captions[1].x, captions[1].y, "分时走势", SchemeColor(kColorPriceLine));
            if (!IsMajorStockIndex(marketId, item->code))
                PutText(dc, captions[1].x + 5 * w, captions[1].y, "均线", SchemeColor(kColorAverageLine));
            if (ratio <= 0.9f) {
                PutText(dc, captions[2].x, captions[2].y, "成交量", SchemeColor(kColorDottedGrid));
                if ((kind == kMarketFutures || kind == 5) && !index)
                    PutText(dc, captions[2].x + 4 * w, captions[2].y, kind == 5 ? "订货量" : "持仓量",
                            SchemeColor(kColorInterestLine));
            }
            DrawTitle(titleEndX, dc);
        }
    }

    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(gridPen), DeleteObject(framePen), DeleteObject(frame2Pen);
    for (const auto& [colour, pen] : barPens) DeleteObject(pen);
    DeleteObject(font15), DeleteObject(font5), DeleteObject(font6), DeleteObject(markFont);
    DrawLoadProgress(dc);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    CrossX = CrossY = 0;
}
