// TTechForm: the picture in the off-screen bitmap: frame, title, period text, links, DRAW statements, the
// interval band, ex-rights marks, time labels, the price pane with its overlays or spread, the sub panes, the
// information line and the legends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/tech_form.h"
#include "charts/tech_node_bars.h"
#include "charts/tech_period.h"
#include "charts/tech_render.h"
#include "charts/tech_settings.h"
#include "charts/tech_window_dc.h"
#include "charts/trend_paint_tools.h"
#include "core/price_change.h"
#include "vcl/grids.h"
#include "controls/dib_bitmap.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/refer_mgr.h"
#include "formula/index_draw.h"
#include "formula/index_range.h"
#include "formula/index_record.h"
#include "formula/index_scale.h"
#include "formula/index_store.h"
#include "analytics/options_calculator.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

TechWindowDc::TechWindowDc(TTechForm* form, HDC given) : form_(form), dc_(given) {
    if (!dc_ && form->HandleAllocated()) {
        dc_ = GetDC(form->GetHandle());
        own_ = true;
    }
}

TechWindowDc::~TechWindowDc() {
    if (own_) ReleaseDC(form_->GetHandle(), dc_);
}

namespace {

bool Computed(const CVxIndex* index) {
    return index && index->computedCount > 0;
}

void SolidLine(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, x0, y0, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Text at (x, y) in the font; the x after it.
int TextAt(HDC dc, HFONT font, int x, int y, const char* text, COLORREF colour) {
    HGDIOBJ old = SelectObject(dc, font);
    PutText(dc, x, y, text, colour);
    const int width = TextExtent(dc, font, text).cx;
    SelectObject(dc, old);
    return x + width;
}

}  // namespace

int TTechForm::BarAreaLeft(const RECT& pane) const {
    return pane.left + Strip().AxisOffset();
}

int TTechForm::BarAreaRight(const RECT& pane) const {
    const bool right = (attr.property & kPropertyValueAxisRight) && !(attr.property & kPropertyNoValueAxis);
    return pane.right - (right ? axisWidth : 0);
}

void TTechForm::RenderChart() {
    ++renderCount;
    liveRenderDue = false;
    // While the bar table is shown, rendering only refreshes it.
    if (DrawGrid1 && DrawGrid1->GetVisible()) {
        RefreshBarGrid();
        return;
    }
    if (!offscreen || !offscreen->bitmap) return;
    HDC window = HandleAllocated() ? GetDC(GetHandle()) : nullptr;
    HDC dc = CreateCompatibleDC(window);
    if (window) ReleaseDC(GetHandle(), window);
    HGDIOBJ oldBitmap = offscreen->Select(dc);
    FillColour(dc, plotRect, SchemeColor(kColorBackground));
    infoLineWidth = 0;
    titleRowPosition = 0;
    if (!nameEntry) {
        offscreen->Deselect(oldBitmap);
        DeleteDC(dc);
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    const BarStrip strip = Strip();
    const int columnWidth = strip.AxisColumn();
    const bool axisShown = !(attr.property & kPropertyNoValueAxis);
    const bool axisRight = axisShown && (attr.property & kPropertyValueAxisRight);
    const bool axisLeft = axisShown && !axisRight;
    const bool panelShown = SidePanelShown();
    const bool panelLeft = panelShown && Panel1->GetAlign() == alLeft;
    const int count = PaneCount();
    const COLORREF frame = SchemeColor(kColorAxis);

    // Frame, rows and separators.
    if (panelLeft) SolidLine(dc, frame, plotRect.left, plotRect.top, plotRect.left, plotRect.bottom);
    const int titleY = plotRect.top + kChartTitleRow, axisY = plotRect.bottom - kChartTimeAxisRow;
    SolidLine(dc, frame, plotRect.left, titleY, plotRect.right, titleY);
    SolidLine(dc, frame, plotRect.left, axisY, plotRect.right, axisY);
    if (axisShown) {
        const int x = axisRight ? plotRect.right - axisWidth : plotRect.left + axisWidth;
        SolidLine(dc, frame, x, titleY, x, plotRect.bottom);
    }
    if (panelShown && !panelLeft)
        SolidLine(dc, frame, plotRect.right - 1, plotRect.top, plotRect.right - 1, plotRect.bottom - 2);
    for (int i = 0; i + 1 < count; ++i)
        SolidLine(dc, frame, plotRect.left, paneRects[i].bottom, plotRect.right, paneRects[i].bottom);

    // Title and period text.
    char heading[96];
    ContractHeading(attr.contract.Get(), heading, sizeof heading);
    const std::string period = ChartPeriodText(PeriodSlot(), attr.firstRow);
    const std::string title = ChartTitleText(heading, period, ExRightsMode());
    HFONT titleFont = MakeSchemeFont(kFontChartTitle), axisFont = MakeSchemeFont(kFontTrend);
    titleRowPosition = TextAt(dc, titleFont, plotRect.left + 2, 3, title.c_str(), SchemeColor(kColorChartTitle));
    DrawOverlayLink(dc);
    DrawOptionLink(dc);
    const int periodWidth = TextExtent(dc, axisFont, period.c_str()).cx;
    const int periodX = axisRight ? plotRect.right - columnWidth + 4 : plotRect.left + columnWidth - 4 - periodWidth;
    TextAt(dc, axisFont, periodX, axisY + 2, period.c_str(), SchemeColor(kColorChartTitle));

    const ZoomStep zoom = ZoomStepOf(zoomLevel);
    const double pitch = zoom.width + zoom.gap;
    const uint32_t first = strip.FirstVisible();
    const uint32_t capacity =
        pitch > 0 ? static_cast<uint32_t>(std::max(0.0, std::trunc(strip.UsableWidth() / pitch))) : 0;
    const int barLeft = BarAreaLeft(plotRect), barRight = BarAreaRight(plotRect);
    auto drawingRect = [&](int i) {
        return RECT{BarAreaLeft(paneRects[i]), paneRects[i].top, BarAreaRight(paneRects[i]),
                    paneRects[i].bottom - kPaneBottomInset};
    };
    auto axisRect = [&](int i) {
        const RECT& p = paneRects[i];
        return axisRight ? RECT{p.right - columnWidth, p.top, p.right, p.bottom - kPaneBottomInset}
                         : RECT{p.left, p.top, p.left + columnWidth, p.bottom - kPaneBottomInset};
    };
    const bool inverted = N37 && N37->GetChecked();
    const bool subInverted = inverted && ChartReverseSub;
    const bool decorations = !axisDrag && !(renderFlags & 1);
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const double scale = ChartPriceScale(nameEntry);

    if (timeAxis && axisCount > 0) {
        int8_t type = 0;
        int periodParam = 0;
        AgentTypeOf(type, periodParam);
        // DRAW statements.
        for (int i = 0; i < count; ++i) {
            if (i == 0 ? (!panes[0] || InArbitrage()) : !Computed(panes[i])) continue;
            const uint8_t reverse = i == 0 ? inverted : subInverted;
            DrawIndexStatements(panes[i], dc, contractText, static_cast<uint8_t>(type), periodParam, nameEntry,
                                drawingRect(i), first, capacity, timeAxis, axisCount, bars, barCount, reverse,
                                i == 0 ? (overlays ? 0 : 1) : 1);
        }

        // The interval band.
        const RECT& p0 = paneRects[0];
        if (intervalSet && p0.bottom - p0.top > 41) {
            const int s = FindBarByTime(bars, static_cast<int>(barCount), intervalStart);
            const int e = FindBarByTime(bars, static_cast<int>(barCount), intervalEnd);
            const int bandLeft = BarAreaLeft(p0);
            const int bandRight = axisRight ? p0.right - columnWidth : p0.right - 1;
            const int sx = s >= 0 ? strip.SlotCentre(static_cast<uint32_t>(s)) : bandLeft - 1;
            const int ex = e >= 0 ? strip.SlotCentre(static_cast<uint32_t>(e)) : bandRight;
            HPEN dotted = CreatePen(PS_DOT, 1, SchemeColor(kColorDottedGrid));
            HGDIOBJ old = SelectObject(dc, dotted);
            if (s >= 0 && sx >= bandLeft) Line(dc, sx, p0.top + 26, sx, p0.bottom - 15);
            if (e >= 0 && ex < bandRight) Line(dc, ex, p0.top + 26, ex, p0.bottom - 15);
            SelectObject(dc, old);
            DeleteObject(dotted);
            const int left = std::max(sx, bandLeft) + 1;
            const int width = std::min(ex, bandRight) - std::max(sx, bandLeft) - 1;
            const int height = p0.bottom - p0.top - 41;
            if (width > 0 && height > 0) {
                HDC tint = CreateCompatibleDC(dc);
                HBITMAP fill = CreateCompatibleBitmap(dc, width, height);
                HGDIOBJ oldFill = SelectObject(tint, fill);
                const RECT all{0, 0, width, height};
                FillColour(tint, all, DarkBackground() ? RGB(0, 0, 255) : RGB(255, 255, 0));
                AlphaBlend(dc, left, p0.top + 26, width, height, tint, 0, 0, width, height,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 85, 0});
                SelectObject(tint, oldFill);
                DeleteObject(fill);
                DeleteDC(tint);
            }
        }

        // Ex-rights marks along the bottom of the price pane.
        const bool dayPeriod = IsDayPeriod(PeriodSlot());
        const std::vector<uint32_t> marked =
            ExRightsSlots(timeAxis, axisCount, first, capacity, dayPeriod, weights.records, weights.count);
        if (!marked.empty()) {
            HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorUnchanged));
            HGDIOBJ old = SelectObject(dc, pen);
            const int y0 = p0.bottom - 3;
            for (uint32_t k : marked) {
                const int x = strip.SlotCentre(k);
                for (int j = 0; j < 3; ++j) {
                    Line(dc, x - 3 + j, y0, x - 3 + j, y0 - 1 - 2 * j);
                    Line(dc, x + 3 - j, y0, x + 3 - j, y0 - 1 - 2 * j);
                }
                Line(dc, x, y0, x, y0 - 6);
            }
            SelectObject(dc, old);
            DeleteObject(pen);
        }

        // Time labels, in the display zone.
        std::vector<uint32_t> shown(timeAxis, timeAxis + axisCount);
        const uint8_t market = attr.contract.Get().market;
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(axisCount, uint64_t{first} + capacity));
        for (uint32_t k = first; k < end; ++k)
            shown[k] = ReferMgr().MarketToDisplay(market, PackedDateTime::FromValue(timeAxis[k])).Value();
        const auto labels =
            LayoutTimeLabels(strip, shown.data(), axisCount, capacity, dayPeriod, barLeft, barRight,
                             [&](const char* text) { return static_cast<int>(TextExtent(dc, axisFont, text).cx); });
        for (const AxisLabel& label : labels)
            TextAt(dc, axisFont, label.x, axisY + 2, label.text.c_str(), SchemeColor(kColorChartTitle));

        // The price pane.
        const RECT r0 = drawingRect(0), c0 = axisRect(0);
        const PaneHeadroom room = PaneHeadroomOf(r0.bottom - r0.top, inverted);
        const bool percent = P1 && P1->GetChecked();
        double& min0 = paneRanges[0][0];
        double& max0 = paneRanges[0][1];
        if (InArbitrage()) {
            uint32_t n = 0;
            const BarRecord* series = NodeBars(overlays, n);
            double lo = 0, hi = 0;
            const bool ok = Computed(panes[0]) && CalcIndexRange(panes[0], r0, first, capacity, timeAxis, axisCount,
                                                                 series, n, &lo, &hi, inverted, 0);
            if (ok) {
                ExpandRange(lo, hi, room);
            } else {
                EmptyRange(lo, hi);
            }
            min0 = lo;
            max0 = hi;
            double base = 0;
            if (percent) {
                base = lo;
                CVxIndexVariable* output = panes[0] ? panes[0]->GetVariable(0) : nullptr;
                for (uint32_t k = first; k < end && output; ++k) {
                    const int at = FindBarByTime(series, static_cast<int>(n), timeAxis[k]);
                    if (at < 0) continue;
                    if (static_cast<uint32_t>(at) < panes[0]->computedCount) base = output->GetValue(at);
                    break;
                }
            }
            if (panes[0]) {
                DrawIndexScale(panes[0], offscreen, r0, c0, lo, hi, base, percent, axisLeft, inverted, factor);
                if (ok)
                    DrawIndex(panes[0], offscreen, r0, first, capacity, timeAxis, axisCount, series, n, zoom.width,
                              zoom.gap, lo, hi, inverted, factor, 0, decorations, nullptr, 0, nullptr, 0, 0.0, 0);
            }
        } else {
            double lo = 0, hi = 0;
            bool ok = Computed(panes[0]) && CalcIndexRange(panes[0], r0, first, capacity, timeAxis, axisCount, bars,
                                                           barCount, &lo, &hi, inverted, overlays ? 0 : 1);
            struct NodeRange {
                COverlappedStock* node;
                const BarRecord* series;
                uint32_t count;
                double lo, hi;
                bool ok;
            };
            std::vector<NodeRange> nodes;
            for (COverlappedStock* node = overlays; node; node = node->next) {
                if (!Computed(node->index)) continue;
                NodeRange r{node, nullptr, 0, 0, 0, false};
                r.series = NodeBars(node, r.count);
                r.ok = CalcIndexRange(node->index, r0, first, capacity, timeAxis, axisCount, r.series, r.count, &r.lo,
                                      &r.hi, inverted, 0);
                if (overlayRelative) {
                    if (r.ok)
                        ExpandRange(r.lo, r.hi, room);
                    else
                        EmptyRange(r.lo, r.hi);
                } else if (r.ok) {
                    if (ok) {
                        lo = std::min(lo, r.lo);
                        hi = std::max(hi, r.hi);
                    } else {
                        lo = r.lo, hi = r.hi, ok = true;
                    }
                }
                nodes.push_back(r);
            }
            if (ok)
                ExpandRange(lo, hi, room);
            else
                EmptyRange(lo, hi);
            if (!overlayRelative)
                for (NodeRange& r : nodes) r.lo = lo, r.hi = hi;
            for (NodeRange& r : nodes) r.node->range[0] = r.lo, r.node->range[1] = r.hi;
            min0 = lo;
            max0 = hi;
            double base = 0;
            if (percent) {
                base = lo;
                for (uint32_t k = first; k < end; ++k) {
                    const int at = FindBarByTime(bars, static_cast<int>(barCount), timeAxis[k]);
                    if (at < 0) continue;
                    base = bars[at].open / scale;
                    break;
                }
            }
            if (panes[0]) {
                DrawIndexScale(panes[0], offscreen, r0, c0, lo, hi, base, percent, axisLeft, inverted, factor);
                for (const NodeRange& r : nodes)
                    if (r.node->index->name[0])
                        DrawIndex(r.node->index, offscreen, r0, first, capacity, timeAxis, axisCount, r.series, r.count,
                                  zoom.width, zoom.gap, r.lo, r.hi, inverted, 1.0, 0, decorations, nullptr, 0, nullptr,
                                  0, 0.0, 0);
                if (ok && Computed(panes[0])) {
                    const bool marks = !(attr.property & 0x4000);
                    const QuoteRecord* quote = QuoteOfContract(attr.contract.Get());
                    const double last = quote ? ValueOrZeroOf(quote->last) / scale : 0.0;
                    DrawIndex(panes[0], offscreen, r0, first, capacity, timeAxis, axisCount, bars, barCount, zoom.width,
                              zoom.gap, lo, hi, inverted, factor, overlays ? 0 : 1, decorations,
                              marks ? positionMarks : nullptr, 4, marks ? orderMarks : nullptr, 4, last, 0);
                }
            }
        }

        // Sub panes, without headroom.
        for (int i = 1; i < count; ++i) {
            if (!Computed(panes[i])) {
                EmptyRange(paneRanges[i][0], paneRanges[i][1]);
                continue;
            }
            const RECT ri = drawingRect(i);
            double lo = 0, hi = 0;
            if (CalcIndexRange(panes[i], ri, first, capacity, timeAxis, axisCount, bars, barCount, &lo, &hi,
                               subInverted, 1)) {
                paneRanges[i][0] = lo;
                paneRanges[i][1] = hi;
                DrawIndexScale(panes[i], offscreen, ri, axisRect(i), lo, hi, 0, 0, axisLeft, subInverted, 1.0);
                DrawIndex(panes[i], offscreen, ri, first, capacity, timeAxis, axisCount, bars, barCount, zoom.width,
                          zoom.gap, lo, hi, subInverted, 1.0, 1, decorations, nullptr, 0, nullptr, 0, 0.0, 0);
            } else {
                EmptyRange(paneRanges[i][0], paneRanges[i][1]);
            }
        }
    }

    // The cursor slot follows the last mouse point while the crosshair is on.
    cursorBar = -1;
    if (crosshairOn && axisCount > 0 && mousePoint.x >= barLeft && mousePoint.x < barRight && mousePoint.y >= titleY &&
        mousePoint.y < axisY)
        cursorBar = strip.SlotAt(mousePoint.x);

    DrawInfoLine(dc);
    DrawLegends(dc, false);
    DrawSplitterDragLine(dc);
    DeleteObject(titleFont);
    DeleteObject(axisFont);
    offscreen->Deselect(oldBitmap);
    DeleteDC(dc);
    UpdateLineContexts();
}

void TTechForm::DrawOverlayLink(HDC given) {
    if (InArbitrage()) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    const bool panelAway = !SidePanelShown() || Panel1->GetAlign() == alLeft;
    int x = plotRect.right - (panelAway ? 265 : 225);
    const bool fits = x >= plotRect.left + 180 + infoLineWidth;
    auto* options = dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
    if (!(options && nameEntry && options->IsUnderlying(attr.contract.Get()))) x += 60;
    // A long title in a narrow cell (the side panel shown, so no information line) would run under the link.
    if (!fits || x < titleRowPosition) {
        linkRects[0] = RECT{};
        return;
    }
    DrawLink(dc, x, "商品叠加", linkRects[0]);
}

void TTechForm::DrawOptionLink(HDC given) {
    auto* options = dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
    if (!(options && nameEntry && options->IsUnderlying(attr.contract.Get()))) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    const bool panelAway = !SidePanelShown() || Panel1->GetAlign() == alLeft;
    const int x = plotRect.right - (panelAway ? 185 : 165);
    if (x < plotRect.left + 180 + infoLineWidth || x < titleRowPosition) {
        linkRects[1] = RECT{};
        return;
    }
    DrawLink(dc, x, "查看期权", linkRects[1]);
}

void TTechForm::DrawLink(HDC dc, int x, const char* text, RECT& stored) {
    HFONT font = MakeSchemeFont(kFontChartTitle, true);
    const SIZE size = TextExtent(dc, font, text);
    const bool hot = mousePoint.x >= stored.left && mousePoint.x < stored.right && mousePoint.y >= stored.top &&
                     mousePoint.y < stored.bottom;
    const COLORREF colour = hot ? RGB(255, 150, 63) : DarkBackground() ? RGB(127, 190, 255) : 0x875F0B;
    SetBkMode(dc, TRANSPARENT);
    TextAt(dc, font, x, 3, text, colour);
    stored = RECT{x, 3, x + size.cx, size.cy + 3};
    DeleteObject(font);
}

void TTechForm::DrawInfoLine(HDC given) {
    if (loadPercent != 100 || SidePanelShown()) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc || !nameEntry) return;
    const int x0 = plotRect.left + 180;
    const RECT band{x0, 0, GetClientWidth() - (SidePanelShown() ? Panel1->GetWidth() : 0) - 1, 18};
    FillColour(dc, band, SchemeColor(kColorBackground));
    SetBkMode(dc, TRANSPARENT);
    HFONT font = MakeSchemeFont(kFontChartTitle);
    const STKPTR contract = attr.contract.Get();
    const QuoteRecord* quote = QuoteOfContract(contract);
    const double scale = ChartPriceScale(nameEntry);
    const int decimals = nameEntry->decimals;
    const int32_t reference = quote ? ValueOrZeroOf(quote->prevSettlement) : 0;
    int x = x0;
    char text[96], format[32];
    const TickTime clock =
        ReferMgr().MarketTickToDisplay(contract.market, TickTime::FromValue(quote ? quote->time : 0));
    snprintf(text, sizeof text, "[%02d:%02d:%02d] 最新:", static_cast<int>(clock.hour) % 24,
             static_cast<int>(clock.minute), static_cast<int>(clock.second));
    x = TextAt(dc, font, x, 3, text, SchemeColor(kColorChartTitle));
    const int32_t last = quote ? ValueOrZeroOf(quote->last) : 0;
    if (last && reference) {
        DecimalFormat(format, sizeof format, "%%.%df %%+.2f%%%%", decimals);
        snprintf(text, sizeof text, format, last / scale, PriceChangePercent(last, reference));
    } else if (last) {
        DecimalFormat(format, sizeof format, "%%.%df", decimals);
        snprintf(text, sizeof text, format, last / scale);
    } else {
        strcpy(text, "---");
    }
    x = TextAt(dc, font, x, 3, text, SchemeColor(UpDownColorIndex(last, reference))) + 8;
    const char* captions[3] = {"今开:", "最高:", "最低:"};
    const int32_t values[3] = {quote ? ValueOrZeroOf(quote->open) : 0, quote ? ValueOrZeroOf(quote->high) : 0,
                               quote ? ValueOrZeroOf(quote->low) : 0};
    DecimalFormat(format, sizeof format, "%%.%df", decimals);
    for (int i = 0; i < 3; ++i) {
        x = TextAt(dc, font, x, 3, captions[i], SchemeColor(kColorChartTitle));
        if (values[i])
            snprintf(text, sizeof text, format, values[i] / scale);
        else
            strcpy(text, "---");
        x = TextAt(dc, font, x, 3, text, SchemeColor(UpDownColorIndex(values[i], reference))) + 8;
    }
    const VARIETYINFO* variety = nullptr;
    if (TMarketData* market = GetMarket(contract.market)) variety = market->GetVariety(nameEntry);
    const bool settled = (variety && variety->kind == 131) || MarketKindOfContract(contract) == 1;
    x = TextAt(dc, font, x, 3, settled ? "昨结:" : "昨收:", SchemeColor(kColorChartTitle));
    if (reference)
        snprintf(text, sizeof text, format, reference / scale);
    else
        strcpy(text, "---");
    x = TextAt(dc, font, x, 3, text, SchemeColor(kColorChartTitle)) + 8;
    DeleteObject(font);
    infoLineWidth = x - x0;
    // A link the line now reaches is taken out of the mouse's reach; the others are drawn again over the band.
    if (linkRects[0].right > linkRects[0].left) {
        if (linkRects[0].left < x)
            linkRects[0] = RECT{};
        else
            DrawOverlayLink(dc);
    }
    if (linkRects[1].right > linkRects[1].left) {
        if (linkRects[1].left < x)
            linkRects[1] = RECT{};
        else
            DrawOptionLink(dc);
    }
}

void TTechForm::DrawSplitterDragLine(HDC given) {
    if (!splitterDrag || crosshairPoint.x == -1 || crosshairPoint.y == -1) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    HPEN pen = CreatePen(PS_SOLID, 1, SchemeColor(kColorCrosshair));
    HGDIOBJ old = SelectObject(dc, pen);
    const int mode = SetROP2(dc, R2_XORPEN);
    Line(dc, BarAreaLeft(plotRect), crosshairPoint.y, BarAreaRight(plotRect), crosshairPoint.y);
    SetROP2(dc, mode);
    SelectObject(dc, old);
    DeleteObject(pen);
}
