// The tick chart's painter and the cursor overlays of both charts: the XOR cross, the two axis value boxes, the XOR
// divider line and erasing the cross, all on the back buffer with only the touched strips copied to the screen.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/trend_form.h"
#include "charts/trend_paint_context.h"
#include "charts/trend_paint_tools.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/packed_date_time.h"
#include "core/refer_mgr.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// What every layer of one tick-chart paint reads.
struct TickPaint {
    TRendForm& view;
    const TrendPaintTools& tools;
    HDC dc;
    STKPTR contract;
    const NAMEITEM& item;
    _Tick& tick;
    // PaintTick keeps this at 1 or more; the price labels are multiplied by it.
    int step;
    int kind;
    bool index;
    bool volumePane;
    int visible;  // the points shown
    // Both stay -1 until GetVolumeBand fills them, which has to happen before the volume bars are
    // painted.
    int bandTop = -1, bandBottom = -1;

    // Decides what stands right of the volume rows: open interest for futures and spot contracts,
    // a percentage for the rest and for indexes.
    bool FuturesLike() const { return (kind == kMarketFutures || kind == kMarketSpot) && !index; }
};

// Points joined one to the next, a single point as a pixel.
void PaintTickLine(HDC dc, const TickPointGeom* points, int n, COLORREF colour) {
    // The loop below starts at the second point, so a lone point would leave no mark.
    if (n == 1) {
        SetPixel(dc, points[0].x, points[0].y, colour);
        return;
    }
    ScopedPen pen(dc, PS_SOLID, 1, colour);
    for (int i = 1; i < n; ++i) Line(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void PaintTickPriceRows(TickPaint& p) {
    const AxisRow* rows = p.tick.GetPriceRows();
    const int count = p.tick.GetPriceRowCount();
    if (!rows || count <= 0) return;
    HDC dc = p.dc;
    const RECT& chart = p.view.ChartRect;
    char format[16];
    // The pattern yields a printf format: two decimals give "%6.2f". With price conversion on, the
    // conversion's own decimals replace the chart's.
    DecimalFormat(format, sizeof format, "%%6.%df",
                  p.view.priceConversionOn ? p.view.conversionDecimals : p.tick.decimals);
    const double factor = p.view.priceConversionOn ? p.view.conversionFactor : 1.0;
    SelectObject(dc, p.tools.sideFont);
    for (int i = 0; i < count; ++i) {
        const AxisRow& r = rows[i];
        // The last row is the closing line: it runs across the whole chart in the frame pen and
        // has no label. The grid pen is selected again afterwards.
        if (i == count - 1) {
            SelectObject(dc, p.tools.frame2Pen);
            Line(dc, chart.left, r.y1, chart.right, r.y1);
            SelectObject(dc, p.tools.gridPen);
            continue;
        }
        Line(dc, r.x1, r.y1, r.x2, r.y1);
        char text[48] = {};
        // With value 1250, factor 1, step 1 and scale 100 the label reads 12.50. A zero scale
        // leaves the text empty instead of dividing by it.
        if (p.tick.priceScale) snprintf(text, sizeof text, format, r.value * factor * p.step / p.tick.priceScale);
        ColorSlot colour = kColorUp;
        // Kind 2 is the unchanged row, set apart by a second line one pixel higher. Kind 3 takes
        // the down colour and other kinds keep the up colour.
        if (r.kind == 2) {
            colour = kColorUnchanged;
            Line(dc, r.x1, r.y1 - 1, r.x2, r.y1 - 1);
        } else if (r.kind == 3) {
            colour = kColorDown;
        }
        SetTextColor(dc, SchemeColor(colour));
        // A hidden row has already had its line drawn; it loses just its two texts.
        if (!r.visible) continue;
        // The format pads to six characters. The blanks are skipped before measuring, so the text
        // ends one pixel left of the row whatever its length.
        const char* label = text;
        while (*label == ' ') ++label;
        const int w = TextExtent(dc, p.tools.sideFont, label).cx;
        TextOutA(dc, r.x1 - w - 1, r.y1 - 5, label, static_cast<int>(strlen(label)));
        char percent[32];
        snprintf(percent, sizeof percent, "%+-.2f%%", r.percent);
        TextOutA(dc, r.x2 + 2, r.y1 - 5, percent, static_cast<int>(strlen(percent)));
    }
    SelectObject(dc, p.tools.titleFont);
}

// Frame, separator and base line.
void PaintTickFrame(TickPaint& p) {
    HDC dc = p.dc;
    const RECT& chart = p.view.ChartRect;
    const _Tick& tick = p.tick;
    int innerLeft = 0, innerRight = 0, innerTop = 0, innerBottom = 0;
    tick.GetInnerBounds(innerLeft, innerRight, innerTop, innerBottom);
    SelectObject(dc, p.tools.framePen);
    Line(dc, innerLeft, chart.top + tick.topMargin, innerLeft, chart.bottom - tick.bottomMargin);
    Line(dc, innerRight, chart.top + tick.topMargin, innerRight, chart.bottom - tick.bottomMargin);
    // The dividing line goes on the side where the visible panel stands, left or right according
    // to the property bit.
    if (p.view.Panel1->GetVisible()) {
        if (p.view.attr.property & kPropertyPanelLeft)
            Line(dc, chart.left, chart.top, chart.left, chart.bottom);
        else
            Line(dc, chart.right - 1, chart.top, chart.right - 1, chart.bottom - 2);
    }
    Line(dc, tick.topFrameLine[0], tick.topFrameLine[1], tick.topFrameLine[2], tick.topFrameLine[3]);
    SelectObject(dc, p.tools.frame2Pen);
    // A base line whose two y values are both zero is taken as not laid out and is skipped.
    if (tick.baseLine[1] || tick.baseLine[3])
        Line(dc, tick.baseLine[0], tick.baseLine[1], tick.baseLine[2], tick.baseLine[3]);
    SelectObject(dc, p.tools.gridPen);
}

void PaintTickAverageLine(TickPaint& p) {
    const TickPointGeom* a = p.tick.GetAverageLine();
    if (!p.tick.showAverage || !a || p.visible <= 0) return;
    PaintTickLine(p.dc, a, p.visible, SchemeColor(kColorAverageLine));
}

// The price line and its time labels: minutes divisible by ten, one per minute, never crowded.
void PaintTickPriceLine(TickPaint& p) {
    const TickPointGeom* points = p.tick.GetPricePoints();
    const int n = p.visible;
    if (!points || n <= 0) return;
    HDC dc = p.dc;
    if (n == 1) {
        SetPixel(dc, points[0].x, points[0].y, SchemeColor(kColorPriceLine));
        return;
    }
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorPriceLine));
    SelectObject(dc, p.tools.trendFont);
    SetTextColor(dc, SchemeColor(kColorChartTitle));
    // Measured once, because the labels share the five-character form.
    const int w = TextExtent(dc, p.tools.trendFont, "00:00").cx;
    RECT pane{};
    p.tick.GetVolumePaneRect(pane);
    // Starting values that match no real minute, so the first suitable tick is not held back by an
    // earlier label's minute.
    int lastX = -10, lastMinute = -1;
    // Point i belongs to tick start + i: with a window starting at 100, point 5 takes its time
    // from tick 105. A negative start counts as 0.
    const int start = std::max(p.tick.windowStart, 0);
    for (int i = 1; i < n; ++i) {
        Line(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        const int at = start + i;
        // Skips the label alone; the line segment above is already drawn, and the remaining points
        // still get theirs.
        if (at >= p.tick.GetTickCount()) continue;
        TickTime stamp{};
        memcpy(&stamp, &p.tick.GetTicks()[at].time, sizeof stamp);
        const DateTimeParts parts(TickTimeToPacked(stamp));
        if (parts.minute % 10 != 0) continue;
        // Many ticks can share a minute, so a repeat of the last labelled minute is refused. The
        // distance must also exceed a label's width: at width 30, a label at x 100 allows the next
        // from 131.
        if (points[i].x - lastX <= w || parts.minute == lastMinute) continue;
        // The ten-minute test above uses market time; the conversion affects just the text shown.
        const DateTimeParts shown = ReferMgr().MarketToDisplayParts(p.contract.market, parts);
        char text[16];
        snprintf(text, sizeof text, "%02d:%02d", shown.hour, shown.minute);
        TextOutA(dc, points[i].x, pane.bottom + 1, text, 5);
        lastX = points[i].x;
        lastMinute = parts.minute;
    }
    SelectObject(dc, p.tools.titleFont);
}

void PaintTickVolumeRows(TickPaint& p) {
    const AxisRow* rows = p.tick.GetVolumeRows();
    const int count = p.tick.GetVolumeRowCount();
    if (!p.volumePane || !rows || count <= 0) return;
    HDC dc = p.dc;
    SetTextColor(dc, SchemeColor(kColorDottedGrid));
    SelectObject(dc, p.tools.sideFont);
    const bool futures = p.FuturesLike();
    // Without the property, open interest is written down to the middle row: with 8 rows the limit
    // is 4, so rows 0 to 4 carry it.
    const int limit = (p.view.attr.property & kPropertyFullOpenInterestAxis) ? count : count / 2;
    // A unit of zero or less would break the divisions below, so it counts as 1.
    const int unit = std::max<int>(p.item.volumeUnit, 1);
    for (int i = 0; i < count; ++i) {
        const AxisRow& r = rows[i];
        SelectObject(dc, i == count - 1 ? p.tools.framePen : p.tools.gridPen);
        Line(dc, r.x1, r.y1, r.x2, r.y2);
        // The last row is the pane's frame line and gets no texts; hidden rows keep their line but
        // go unlabelled.
        if (i == count - 1 || !r.visible) continue;
        char text[48];
        snprintf(text, sizeof text, "%-.0f", r.value / unit);
        const int w = TextExtent(dc, p.tools.sideFont, text).cx;
        TextOutA(dc, r.x1 - w - 1, r.y1 - 5, text, static_cast<int>(strlen(text)));
        if (!futures) {
            // The cast cuts the fraction off, so 12.9 is shown as +12%.
            snprintf(text, sizeof text, "%+-d%%", static_cast<int>(r.percent));
            TextOutA(dc, r.x2 + 2, r.y1 - 5, text, static_cast<int>(strlen(text)));
        } else if (i <= limit) {
            // Open interest in hands, as the board shows it.
            snprintf(text, sizeof text, "%u", static_cast<unsigned>(r.secondValue / unit));
            PutText(dc, r.x2 + 2, r.y1 - 5, text, SchemeColor(kColorInterestLine));
            // The open interest text has its own colour, so the grid colour is set again for the
            // next row's volume text.
            SetTextColor(dc, SchemeColor(kColorDottedGrid));
        }
    }
    SelectObject(dc, p.tools.gridPen);
    SelectObject(dc, p.tools.titleFont);
}

// Volume bars in one colour, or by the deal's side.
void PaintTickVolumeBars(TickPaint& p) {
    const TickPointGeom* bars = p.tick.GetVolumeBars();
    if (!p.volumePane || !bars) return;
    // The bars stand two pixels above the bottom of the band.
    const int baseY = p.bandBottom - 2;
    for (int i = 0; i < p.visible; ++i) {
        // Y grows downwards, so a bar whose top is not above the base has no height to draw.
        if (bars[i].y >= baseY) continue;
        ColorSlot colour = kColorDottedGrid;
        // Side 1 takes the up colour; every other side value takes the down colour.
        if (p.view.attr.property & kPropertyVolumeByDirection) colour = bars[i].side == 1 ? kColorUp : kColorDown;
        ScopedPen pen(p.dc, PS_SOLID, 1, SchemeColor(colour));
        Line(p.dc, bars[i].x, baseY, bars[i].x, bars[i].y);
    }
}

void PaintTickOpenInterestLine(TickPaint& p) {
    // The contract kind is not asked here: the line is drawn whenever the pane is shown and the
    // geometry exists.
    const TickPointGeom* oi = p.tick.GetOpenInterestLine();
    if (!p.volumePane || !oi || p.visible <= 0) return;
    PaintTickLine(p.dc, oi, p.visible, SchemeColor(kColorInterestLine));
}

void PaintTickCaptions(TickPaint& p) {
    HDC dc = p.dc;
    TRendForm& view = p.view;
    const PaneCaption* captions = p.tick.captions;
    char heading[64];
    ContractHeading(p.contract, heading, sizeof heading);
    SelectObject(dc, p.tools.titleFont);
    PutText(dc, captions[0].x, captions[0].y, heading, SchemeColor(kColorChartTitle));
    // The readouts stand at their column, or past a heading that reaches it: their band would cover its end.
    view.titleEndX = std::max(103, captions[0].x + static_cast<int>(TextExtent(dc, p.tools.titleFont, heading).cx) + 6);
    view.titleEndY = captions[0].y;
    view.DrawOptionButton(dc);
    // The overlay button has no place here: a click where it stood on the trend does nothing.
    view.DrawOverlayButton(dc);
    // Selected again after the buttons, because the captions below are written in whatever font
    // the context holds.
    SelectObject(dc, p.tools.titleFont);
    // One full-width character is the unit for placing captions side by side: five widths clear
    // the four characters of the first caption and leave one blank.
    const int w = TextExtent(dc, p.tools.titleFont, "分").cx;
    PutText(dc, captions[1].x, captions[1].y, "闪电走势", SchemeColor(kColorPriceLine));
    if (p.tick.showAverage) PutText(dc, captions[1].x + 5 * w, captions[1].y, "均线", SchemeColor(kColorAverageLine));
    if (p.volumePane) {
        PutText(dc, captions[2].x, captions[2].y, "成交量", SchemeColor(kColorDottedGrid));
        // Four widths clear the three characters of the volume caption.
        if (p.FuturesLike())
            PutText(dc, captions[2].x + 4 * w, captions[2].y, p.kind == kMarketSpot ? "订货量" : "持仓量",
                    SchemeColor(kColorInterestLine));
    }
    view.DrawTitle(view.titleEndX, dc);
}

}  // namespace

void TRendForm::PaintTick() {
    const STKPTR contract = attr.contract.Get();
    TrendBufferDc buffer(GetHandle(), BackBuffer);
    HDC dc = buffer.Handle();
    FillSolid(dc, ChartRect, SchemeColor(kColorBackground));
    titleExtraWidth = 0;
    {
        // The inner block ends the tools' life before the load progress is drawn and before the
        // buffer's context goes.
        const TrendPaintTools tools(dc);
        const TMarketData* market = GetMarket(contract.market);
        // A contract without a name entry leaves the chart blank: its units and texts are not known.
        const NAMEITEM* item = GetNameItem(contract);
        if (market && item) {
            TickPaint p{*this,
                        tools,
                        dc,
                        contract,
                        *item,
                        Tick,
                        std::max(GetPriceStep(contract), 1),
                        market->info.kind,
                        IsIndexContract(),
                        Tick.paneRatio <= 0.9f,
                        Tick.GetVisibleCount()};
            // Fetched before the layers because the bars take their base from it. The layers then
            // paint in order, later ones over earlier ones.
            Tick.GetVolumeBand(p.bandTop, p.bandBottom);
            PaintTickPriceRows(p);
            PaintTickFrame(p);
            PaintTickAverageLine(p);
            PaintTickPriceLine(p);
            PaintTickVolumeRows(p);
            PaintTickVolumeBars(p);
            PaintTickOpenInterestLine(p);
            PaintTickCaptions(p);
        }
    }
    DrawLoadProgress(dc);
    // The freshly painted buffer holds no cross. Keeping the old position would make the next XOR
    // pass draw a line there instead of removing one.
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
        // GDI lets a bitmap be selected into just one context at a time, so two of these objects
        // must not be alive together on the same buffer.
        old = SelectObject(memory, buffer);
    }
    ~BufferContexts() {
        // The buffer is selected out before the context is deleted, which leaves it free for the
        // next painter.
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(window, screen);
    }
    void Copy(int x, int y, int w, int h) const {
        // Source and target use the same coordinates, as the buffer mirrors the window. Empty or
        // reversed strips are ignored.
        if (w > 0 && h > 0) BitBlt(screen, x, y, w, h, memory, x, y, SRCCOPY);
    }
};

// Drawing the same line twice in XOR mode restores the pixels beneath it. Erasing therefore needs
// the same end points and the same colour as drawing did.
void XorLine(HDC dc, int x1, int y1, int x2, int y2) {
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorCrosshair));
    const int mode = SetROP2(dc, R2_XORPEN);
    Line(dc, x1, y1, x2, y2);
    SetROP2(dc, mode);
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
        // This block closes before DrawAxisBoxes is called, since that method selects the same
        // back buffer into a context of its own.
        BufferContexts c(GetHandle(), BackBuffer);
        // A zero in either coordinate means no cross is standing. Otherwise the old one is XORed
        // away first, over the same inner rectangle.
        if (CrossX && CrossY) {
            XorLine(c.memory, inner.left, CrossY, inner.right, CrossY);
            XorLine(c.memory, CrossX, inner.top, CrossX, inner.bottom);
        }
        XorLine(c.memory, inner.left, y, inner.right, y);
        XorLine(c.memory, x, inner.top, x, inner.bottom);
        const int width = inner.right - inner.left, height = inner.bottom - inner.top;
        // Three-pixel strips around the new and the old lines are enough to bring the screen up to
        // date without copying the whole chart.
        c.Copy(inner.left, y - 1, width, 3);
        c.Copy(inner.left, CrossY - 1, width, 3);
        c.Copy(x - 1, inner.top, 3, height);
        c.Copy(CrossX - 1, inner.top, 3, height);
    }
    // CrossX and CrossY still hold the old position here; DrawAxisBoxes needs them to wipe the old
    // boxes and then stores the new one.
    DrawAxisBoxes(x, y, priceText, timeText, rightX, stripY);
}

// The boxes are painted on the screen and never into the back buffer, so copying the buffer over
// them removes them.
void TRendForm::DrawAxisBoxes(int x, int y, const char* priceText, const char* timeText, int rightX, int stripY) {
    if (!BackBuffer) return;
    BufferContexts c(GetHandle(), BackBuffer);
    const bool dark = DarkBackground();
    const COLORREF blue = RGB(0, 97, 255), white = RGB(255, 255, 255);
    const COLORREF fillColour = dark ? blue : white, inkColour = dark ? white : blue;
    HDC box = CreateCompatibleDC(c.screen);
    SIZE price{}, time{};
    {
        // The legend font stays in the boxes' DC while both boxes are painted.
        const ScopedFont font(box, MakeSchemeFont(kFontChartLegend));
        price = TextExtent(c.screen, font.Handle(), priceText);
        time = TextExtent(c.screen, font.Handle(), timeText);
        // 80 x 30 holds a box in the shipped fonts; a larger scheme font grows it rather than cutting the text off.
        const SIZE needed[2] = {{price.cx + 4, price.cy + 4}, {time.cx + 4, time.cy + 3}};
        // The two bitmaps are kept between calls and replaced when too small in either direction.
        // A text 90 pixels wide needs 94, so an 80-pixel bitmap is deleted and one 94 wide is
        // made.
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
            FillSolid(box, r, fillColour);
            FrameSolid(box, r, inkColour);
            SetBkMode(box, TRANSPARENT);
            PutText(box, 2, 2, text, inkColour);
            SelectObject(box, old);
        };
        paintBox(boxBitmaps[0], priceText, RECT{0, 0, price.cx + 4, price.cy + 4});
        paintBox(boxBitmaps[1], timeText, RECT{0, 0, time.cx + 4, time.cy + 3});
    }
    // The old boxes are wiped before the new ones are drawn, or the copies could cut into them.
    // The price strip is 80 wide, or PercentTextWidth + 5 when that width is above 80 and not
    // beyond rightX: 95 gives 100.
    if (CrossX && CrossY) {
        const int w = PercentTextWidth <= 80 || PercentTextWidth > rightX ? 80 : PercentTextWidth + 5;
        c.Copy(rightX - w, CrossY - 30, w, 30);
        c.Copy(CrossX - time.cx - 50, stripY + 1, 300, 30);
    }
    // On the trend chart the margin comes from the last day held, which is the newest; with no day
    // it is 0.
    const int rightMargin = (attr.modeBits & kTrendTickChart)
                                ? Tick.rightMargin
                                : (MultiTrend.GetDay(MultiTrend.GetDayCount() - 1)
                                       ? MultiTrend.GetDay(MultiTrend.GetDayCount() - 1)->rightMargin
                                       : 0);
    if (price.cx) {
        HGDIOBJ old = SelectObject(box, boxBitmaps[0]);
        // The box sits directly on top of the cursor's horizontal line, its lower edge at y. An
        // empty text draws no box.
        BitBlt(c.screen, rightX - rightMargin, y - price.cy - 4, price.cx + 4, price.cy + 4, box, 0, 0, SRCCOPY);
        SelectObject(box, old);
    }
    if (time.cx) {
        int left = x;
        // Near the right edge the box is pushed left to end at rightX. With rightX 500, text width
        // 60 and x 450, it would reach 514, so it starts at 436.
        if (left + time.cx + 4 >= rightX) left = rightX - time.cx - 4;
        HGDIOBJ old = SelectObject(box, boxBitmaps[1]);
        BitBlt(c.screen, left, stripY + 1, time.cx + 4, time.cy + 3, box, 0, 0, SRCCOPY);
        SelectObject(box, old);
    }
    DeleteDC(box);
    // Remembered for the next move, which must XOR out exactly this cross and wipe these boxes.
    CrossX = x;
    CrossY = y;
}

// The first pair of points is the new line and the second pair the old one; a y3 of zero means
// there is no old line to take away.
void TRendForm::DrawDividerXor(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (!BackBuffer) return;
    BufferContexts c(GetHandle(), BackBuffer);
    if (y3 && y4) XorLine(c.memory, x3, y3, x4, y4);
    XorLine(c.memory, x1, y1, x2, y2);
    // The strips are three pixels high from one above the line's first y, which suits a horizontal
    // divider running from left to right.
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
    // A second XOR at the remembered position takes the cross out of the back buffer.
    XorLine(c.memory, inner.left, CrossY, inner.right, CrossY);
    XorLine(c.memory, CrossX, inner.top, CrossX, inner.bottom);
    // The whole chart is copied, not just strips, so that the axis boxes lying on it vanish from
    // the screen too.
    c.Copy(ChartRect.left, ChartRect.top, ChartRect.right - ChartRect.left, ChartRect.bottom - ChartRect.top);
    // Zero marks that no cross stands, so a repeated call returns early and the next draw skips
    // its erasing pass.
    CrossX = CrossY = 0;
}
