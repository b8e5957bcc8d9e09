// The trend chart's one repaint: the face the mode flags choose (deal page, price-volume page, minute trend or tick
// chart), and the minute-trend painter that draws every day into the back buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charts/trend_form.h"
#include "charts/trend_paint_context.h"
#include "charts/trend_paint_tools.h"
#include "controls/scoped_gdi.h"
#include "controls/owner_draw_panel.h"
#include "core/calc_center.h"
#include "core/common_calculator.h"
#include "core/order_codes.h"
#include "formula/index_store.h"
#include "marketdata/base_price.h"
#include "marketdata/data_agent.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// A missing agent, a null buffer or a negative count all end as a count of 0, so callers can loop
// without further tests, though the pointer may be null. Nothing checks T against the agent: the
// caller must pair the agent with its own record type.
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
    // Only the ranges of month and day are tested, which is enough to turn away a date left at
    // zero.
    return day.date.month >= 1 && day.date.month <= 12 && day.date.day >= 1 && day.date.day <= 31;
}

}  // namespace

// Turns a price, in the axis rows' own units, into a y by interpolating between the two rows
// around it. The rows must run from the highest value down. Prices beyond the axis are held just
// inside its ends, so a mark stays in the pane.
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
        // With 110 at y 20 and 100 at y 60, a price of 105 gives 40 * 5 / 10 = 20 and so y 40. Two
        // rows of equal value would divide by zero, hence the 0.
        int offset = top == bottom ? 0 : static_cast<int>(span * (v - bottom) / (top - bottom));
        // A price exactly on the top row lands one pixel below it and one on the bottom row two
        // pixels above it, the same places that prices beyond the axis get, so the mark is not
        // hidden by the row's line.
        if (i == 0 && offset == span) offset -= 1;
        if (i + 1 == n - 1 && offset == 0) offset = 2;
        return rows[i + 1].y1 - offset;
    }
    return rows[n - 1].y1 - 2;
}

namespace {

// The bit that Ticks has and Layout lacks. LayoutAndPaint looks for it in the noted flags to learn
// that the deals must be read again; the assertion breaks the build if the enum's values drift
// from it.
constexpr uint8_t kTrendReloadTicksBit = 2;
static_assert((static_cast<uint8_t>(TrendDirty::Ticks) & ~static_cast<uint8_t>(TrendDirty::Layout)) ==
                  kTrendReloadTicksBit,
              "the deals' own flag");

}  // namespace

void TRendForm::Invalidate(TrendDirty what) {
    // Without a window there is no queue to wait for.
    if (!render.Note(static_cast<uint8_t>(what), HandleAllocated() ? GetHandle() : nullptr)) RenderNow();
}

// Paints only if something has been noted. The false is no loss, since LayoutAndPaint picks the
// reload bit out of the noted flags itself.
void TRendForm::RenderNow() {
    if (render.due) LayoutAndPaint(false);
}

// Picks the face from the mode bits and paints it. The result is 0 only when the minute trend
// could not measure its axis text; a held picture or an absent back buffer still counts as done.
int TRendForm::LayoutAndPaint(bool reloadTicks) {
    // A repaint now takes what was noted for the queue's turn with it, so the message finds nothing left to do.
    if (render.Take() & kTrendReloadTicksBit) reloadTicks = true;
    ++paintCount;
    // The days' session opening dates are worked out afresh at each layout, so an edited setting counts from the
    // next one.
    if (!PaintHold) sessionOpenDates.clear();
    const bool index = IsIndexContract();
    // An index contract is kept off the deal, price-volume and tick faces, so each of those
    // branches tests for it.
    if ((attr.modeBits & kTrendDealPage) && !index) {
        ShowDealPage();
        return 1;
    }
    if ((attr.modeBits & kTrendPriceVolumePage) && !index) {
        ShowPriceVolumePage();
        return 1;
    }
    if (attr.modeBits == 0 && BackBuffer) {
        // The noted flags have been taken by now, so whoever lifts the hold must call Invalidate
        // again, as FormMouseUp does, or the change would not be seen.
        if (PaintHold) return 1;
        return LayoutAndPaintTrend();
    }
    if (!index && attr.modeBits != 0 && BackBuffer) {
        if (PaintHold) return 1;
        LayoutAndPaintTick(reloadTicks);
    }
    return 1;
}

// Lays a page exactly over the chart and in front, so going from one page to the other needs no
// hiding of the first. The chart painters hide both pages themselves.
void TRendForm::PlaceChartPage(TPanel* page) {
    page->SetBounds(ChartRect.left, ChartRect.top, ChartRect.right - ChartRect.left, ChartRect.bottom - ChartRect.top);
    page->SetVisible(true);
    page->BringToFront();
}

void TRendForm::ShowDealPage() {
    PlaceChartPage(Panel2);
    // FALSE leaves the old picture in place until the panel draws over it, which avoids a flash of
    // background.
    InvalidateRect(OwnerDrawPanel1->GetHandle(), nullptr, FALSE);
    ShowDealPageTitle(100);
}

// Colours the page, rebuilds the price distribution from the deals held by the agent, and sizes
// the grids last, because their row count comes from the bars just built.
void TRendForm::ShowPriceVolumePage() {
    const STKPTR contract = attr.contract.Get();
    const int kind = MarketKindOfContract(contract);
    PlaceChartPage(Panel3);
    Panel4->SetVisible(true);
    Panel4->SetColor(static_cast<TColor>(SchemeColor(kColorTitleRow)));
    Panel4->GetFont()->SetColor(static_cast<TColor>(SchemeColor(kColorColumnTitle)));
    ShowDistributionPageTitle(100);
    for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
        grid->SetColor(static_cast<TColor>(SchemeColor(kColorBackground)));
        grid->SetFixedColor(static_cast<TColor>(SchemeColor(kColorTitleRow)));
    }
    if (kind == kMarketGlobalIndex) {
        // A global index gets no distribution here. Clearing the bars keeps those of the contract
        // shown before from staying in the grid.
        Distribute.bars.clear();
    } else {
        int count = 0;
        const TickRecord* ticks = AgentItems<TickRecord>(dealsAgent, count);
        Distribute.LoadTicks(ticks, count, contract);
        Distribute.Build(contract);
    }
    LayOutPriceVolumeGrids(kind);
}

// The price bars' grid fills the page; the futures' grid of the day's figures stands below it.
void TRendForm::LayOutPriceVolumeGrids(int kind) {
    const int width = ChartRect.right - ChartRect.left;
    // Fifty pixels, or what the widest price needs beside its 2-pixel indent: a longer price was cut at the edge.
    const int priceWidth = std::max(50, WidestBarPrice() + 4);
    for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
        grid->SetColCount(3);
        grid->SetColWidth(0, priceWidth);
        grid->SetColWidth(2, 50);
        grid->SetWidth(width);
        // The bar column takes what is left: a page 400 wide with a 50-pixel price column leaves
        // 400 - 50 - 50 - 20 = 280. A very narrow page would go negative, so it stops at 0.
        grid->SetColWidth(1, std::max(width - priceWidth - 50 - 20, 0));
    }
    // One row more than there are bars, for the title row.
    DrawGrid2->SetRowCount(static_cast<int>(Distribute.bars.size()) + 1);
    if ((kind == kMarketFutures || kind == kMarketSpot) && !IsIndexContract()) {
        DrawGrid3->SetRowCount(9);
        DrawGrid3->SetHeight(9 * DrawGrid3->GetDefaultRowHeight());
        DrawGrid3->SetVisible(true);
    } else {
        DrawGrid3->SetRowCount(1);
        DrawGrid3->SetVisible(false);
    }
    // A grid must keep fewer fixed rows than rows, so without bars the single row is left unfixed.
    DrawGrid2->SetFixedRows(DrawGrid2->GetRowCount() > 1 ? 1 : 0);
    DrawGrid3->SetFixedRows(0);
    for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
        // On a narrow page the bar column takes 30 pixels from each side column, leaving the sum
        // unchanged: at a width of 200, columns of 50, 80 and 50 become 20, 140 and 20.
        if (grid->GetColWidth(1) <= 80) {
            grid->SetColWidth(0, grid->GetColWidth(0) - 30);
            grid->SetColWidth(2, grid->GetColWidth(2) - 30);
            grid->SetColWidth(1, grid->GetColWidth(1) + 60);
        }
    }
    // Puts the current row on the last bar, or on row 0 when there are no bars.
    DrawGrid2->SetRow(DrawGrid2->GetRowCount() - 1);
    DrawGrid3->SetRow(0);
    DrawGrid2->Invalidate();
    DrawGrid3->Invalidate();
}

// Copies just the chart's rectangle, at the same coordinates in bitmap and window, so the side
// panel's area is left alone.
void TRendForm::CopyBackBufferToWindow() {
    HDC dc = GetDC(GetHandle());
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, BackBuffer);
    BitBlt(dc, ChartRect.left, ChartRect.top, ChartRect.right - ChartRect.left, ChartRect.bottom - ChartRect.top,
           memory, ChartRect.left, ChartRect.top, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so it has to be let go here before the next
    // paint can draw into it.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(GetHandle(), dc);
}

// Puts the finished picture on the screen and then replays a mouse move at the pointer's real
// position, since the copy has wiped whatever the readouts had drawn over the old one.
void TRendForm::ShowBackBuffer() {
    CopyBackBufferToWindow();
    // The cursor readouts follow the new picture.
    POINT p{0, 0};
    GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    FormMouseMove(this, 0, p.x, p.y);
}

// Loads the days, hides the pages, measures, paints into the back buffer and only then copies it
// out, so no half-drawn chart reaches the window. If measuring fails it returns 0 and the window
// keeps its old picture.
int TRendForm::LayoutAndPaintTrend() {
    const STKPTR contract = attr.contract.Get();
    MultiTrend.ClearOverlays();
    // Without a subscribed agent the days already held in MultiTrend are drawn as they are.
    if (trendAgent != -1) LoadShownDays(contract);
    Panel2->SetVisible(false);
    Panel3->SetVisible(false);
    if (!MeasureAxisText()) return 0;
    if (const TMarketData* market = GetMarket(contract.market)) {
        // The results are not used here: the dates are worked out before painting starts, for each
        // shown day and for the present trading day.
        for (int d = 0; d < MultiTrend.GetDayCount(); ++d) SessionOpenDate(*market, MultiTrend.GetDay(d)->date);
        SessionOpenDate(*market, market->TradingDayOfNow());
    }
    PaintTrend();
    ShowBackBuffer();
    return 1;
}

// The current day and its overlays from the agents; past days keep the overlay slots of the current one.
void TRendForm::LoadShownDays(const STKPTR& contract) {
    int count = 0;
    const TrendPoint* points = AgentItems<TrendPoint>(trendAgent, count);
    // Called even when the agent has nothing, so an empty answer replaces the current day's points
    // too.
    MultiTrend.SetCurrentDay(points, count, contract);
    int slot = 0;
    // The slot advances for an overlay without an agent as well. Slot numbers therefore match
    // places in the chain, which LoadPastDayOverlays and the slot-based line colours count on.
    for (COverlappedStock* o = Overlays; o; o = o->next, ++slot) {
        if (o->agent1 == -1) continue;
        const TrendPoint* overlay = AgentItems<TrendPoint>(o->agent1, count);
        MultiTrend.SetOverlay(overlay, count, o->contract, slot);
    }
    const int n = MultiTrend.GetDayCount();
    if (n <= 1) return;
    std::vector<const _TickData*> shown;
    for (int d = 0; d < n; ++d) shown.push_back(MultiTrend.GetDay(d));
    // The days on show are announced and a new pass begun before the loop below asks overlayDays
    // for kept ones.
    overlayDays.Expect(shown);
    overlayDays.NewPass();
    const _TickData* newest = MultiTrend.GetDay(n - 1);
    for (int d = n - 2; d >= 0; --d) LoadPastDayOverlays(*MultiTrend.GetDay(d), *newest, contract);
}

// Gives a past day the same overlay layout as the newest one, then fills each slot from what
// overlayDays has kept, or by loading it. Slots follow the chain's order, as in LoadShownDays.
void TRendForm::LoadPastDayOverlays(_TickData& day, const _TickData& newest, const STKPTR& contract) {
    day.hasOverlays = newest.hasOverlays;
    day.overlayCount = newest.overlayCount;
    for (int s = 0; s < kTrendOverlaySlots; ++s) {
        day.overlayContracts[s] = newest.overlayContracts[s];
        // Marks each slot as having nothing to draw until its load succeeds: PaintOverlayLines
        // skips a count below 1, so points left in a buffer from another overlay stay hidden.
        day.SetOverlayPointCount(s, day.GetOverlayPoints(s) ? -1 : 0);
    }
    day.contract = contract;
    // A day without points of its own gets no overlays loaded.
    if (!day.GetPoints()) return;
    int s = 0;
    for (COverlappedStock* o = Overlays; o && s < kTrendOverlaySlots; o = o->next, ++s) {
        // A negative result means that nothing was kept. A kept day needs just its contract
        // written back, while a missing one goes through LoadOverlayDay.
        int got = overlayDays.Kept(day, contract, o->contract, s);
        if (got >= 0)
            day.overlayContracts[s] = o->contract;
        else
            got = LoadOverlayDay(&day, requestBase, o->contract, s);
        // A failed load leaves the count at -1 or 0, so the slot stays undrawn and the other
        // overlays are unaffected.
        if (got >= 0) day.SetOverlayPointCount(s, got);
    }
}

// Measures the two axis columns, reads the deals again if asked, and then lays out, builds and
// paints the tick chart. The rectangle must be set before Build, which lays the ticks out in it.
void TRendForm::LayoutAndPaintTick(bool reloadTicks) {
    const STKPTR contract = attr.contract.Get();
    const int kind = MarketKindOfContract(contract);
    Panel2->SetVisible(false);
    Panel3->SetVisible(false);
    HDC dc = GetDC(GetHandle());
    int priceWidth = 0, percentWidth = 0;
    {
        const ScopedFont font(dc, MakeSchemeFont(kFontViewBidAsk));
        // The columns are sized from sample texts, not from the contract's own prices, so their
        // width does not shift as prices change.
        priceWidth = TextExtent(dc, font.Handle(), "88888.88").cx;
        percentWidth = TextExtent(dc, font.Handle(), "-100.00%").cx;
    }
    ReleaseDC(GetHandle(), dc);
    // When both columns would fill the chart, the percent column gives way: 60 + 60 in a chart 125
    // wide reaches 125 - 10, so it shrinks to 2 pixels.
    if (priceWidth + percentWidth >= ChartRect.right - ChartRect.left - 10) percentWidth = 2;
    // The deals are otherwise kept from the last load, so a mere change of layout does not read
    // them again.
    if (reloadTicks || (kind == kMarketForeignFutures && firstUnit[0])) {
        int count = 0;
        const TickRecord* ticks = AgentItems<TickRecord>(dealsAgent, count);
        Tick.LoadTicks(ticks, count, contract);
    }
    // Widens the price column to one pixel more than the readout page, so that the page fits
    // within it.
    if (WatchPage->GetWidth() >= priceWidth) priceWidth = WatchPage->GetWidth() + 1;
    Tick.SetRect(ChartRect, priceWidth, percentWidth, kTrendTitleBand, kTrendTimeBand);
    Tick.Build(contract, attr.property);
    PaintTick();
    ShowBackBuffer();
}

namespace {

// A volume bar's colour changes from bar to bar among a few: one pen of each colour a paint, selected only when
// the colour changes (a ten-day chart draws about 14,000 bars).
class BarPens {
  public:
    BarPens() = default;
    // A copy would hold the same pen handles, and both destructors would delete them.
    BarPens(const BarPens&) = delete;
    BarPens& operator=(const BarPens&) = delete;
    // A pen still selected into a DC cannot be deleted properly, so users must put the earlier pen
    // back first, as DrawVolumeBars does.
    ~BarPens() {
        for (const auto& [colour, pen] : pens_) DeleteObject(pen);
    }
    // Returns the pen already made for the colour, or makes it on first use. The class keeps
    // ownership, so callers must not delete it.
    HPEN Of(COLORREF colour) {
        for (const auto& [c, pen] : pens_)
            if (c == colour) return pen;
        pens_.emplace_back(colour, CreatePen(PS_SOLID, 1, colour));
        return pens_.back().second;
    }

  private:
    std::vector<std::pair<COLORREF, HPEN>> pens_;
};

// What every layer of one minute-trend paint reads: the view, the DC with its shared tools, and the contract's
// figures.
struct TrendPaint {
    TRendForm& view;
    const TrendPaintTools& tools;
    HDC dc;
    STKPTR contract;
    const NAMEITEM& item;
    // Null when the contract has no quote; each layer that reads it tests for that.
    const QuoteRecord* quote;
    // At least 1, as PaintTrend clamps it, so the layers may divide by it.
    int step;
    double factor;
    int marketId;
    int kind;
    bool index;
    bool overlayMode;
    // The price pane's share of the height. Dragging stops at 0.9, so a larger value means that
    // there is no volume pane.
    float ratio;
    int dayCount;
    // Made for this one paint and owned by the struct, so it must not be selected any more when
    // the struct goes.
    HFONT markFont;
    BarPens barPens;

    ~TrendPaint() { DeleteObject(markFont); }
    bool VolumePane() const { return ratio <= 0.9f; }
    bool FuturesLike() const { return (kind == kMarketFutures || kind == kMarketSpot) && !index; }
    // Ends the text at xEnd. The width is measured with f but the text is drawn in the font
    // selected in the DC, so f must be selected already.
    void RightText(HFONT f, int xEnd, int y, const char* text) const {
        const SIZE s = TextExtent(dc, f, text);
        TextOutA(dc, xEnd - s.cx, y, text, static_cast<int>(strlen(text)));
    }
};

// The day being drawn and what its layers share.
struct TrendDayPaint {
    _TickData& day;
    int number;
    bool first, last;
    bool dateValid;
    // Never negative: PaintTrendDay raises a lower point count to 0.
    int count;
    const TrendPointGeom* geom;
    // Both stay -1 when the day has no volume band, which PaintTimeTicks tests for.
    int bandTop = -1, bandBottom = -1;
};

// A recalled day's panes stand on a background of their own, filled when the day is drawn: the chart's background
// is not filled under them first.
void RecalledDayPanes(const _TickData& day, bool first, bool last, RECT& upper, RECT& lower) {
    // Only the chart's outermost days give up a side margin, so the fills of neighbouring days
    // meet without a gap.
    const int dayLeft = day.dayRect.left + (first ? day.leftMargin : 0);
    const int dayRight = day.dayRect.right - (last ? day.rightMargin : 0);
    upper = RECT{dayLeft, day.dayRect.top + 2 * day.topMargin, dayRight, day.pricePane.bottom};
    lower = RECT{dayLeft, day.volumePane.top + day.topMargin, dayRight, day.volumePane.bottom - day.bottomMargin};
}

void FillChartBackground(HDC dc, CMultiTrend& days, bool named, const RECT& chart) {
    const int dayCount = days.GetDayCount();
    // Without a name entry no day is drawn afterwards, so nothing would fill the holes. In that
    // case the whole chart is filled.
    if (named) {
        for (int d = 0; d < dayCount; ++d) {
            const _TickData& day = *days.GetDay(d);
            if (!day.historyDay) continue;
            RECT panes[2];
            RecalledDayPanes(day, d == 0, d == dayCount - 1, panes[0], panes[1]);
            for (const RECT& r : panes)
                if (r.right > r.left && r.bottom > r.top) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    FillSolid(dc, chart, SchemeColor(kColorBackground));
    // Lifts the exclusions again, or the day layers could not draw on the recalled panes.
    SelectClipRgn(dc, nullptr);
}

// Many minutes share a pixel column in a chart of several days: of the bars of one column only what the later ones
// leave uncovered is drawn (the latest bar first, each earlier one above the tallest after it), which is the
// picture of drawing them all in order.
template <class ColourOf>
void DrawVolumeBars(HDC dc, BarPens& pens, ColourOf colourOf, const LinePointGeom* bars, int count, int baseY) {
    HGDIOBJ before = nullptr;
    HPEN current = nullptr;
    // Takes one run of bars with the same x at a time. This relies on bars of one column standing
    // next to each other, as they do in time order.
    for (int begin = 0; begin < count;) {
        int end = begin + 1;
        while (end < count && bars[end].x == bars[begin].x) ++end;
        int covered = baseY;  // rows below it are drawn by a later bar of the column
        for (int i = end - 1; i >= begin; --i) {
            // With the base at 100 and bars of one column reaching y 70, 50 and 80 in time order,
            // the last is drawn from 100 to 80, the middle one from 80 to 50, and the first is
            // hidden and skipped.
            if (bars[i].y >= covered) continue;
            HPEN pen = pens.Of(SchemeColor(colourOf(i)));
            if (pen != current) {
                HGDIOBJ old = SelectObject(dc, pen);
                // The DC's own pen is remembered at the first change only; later calls return one
                // of the cached pens.
                if (!current) before = old;
                current = pen;
            }
            Line(dc, bars[i].x, covered, bars[i].x, bars[i].y);
            covered = bars[i].y;
        }
        begin = end;
    }
    // Needed before BarPens deletes its pens. If no bar was drawn, nothing was selected and there
    // is nothing to put back.
    if (current) SelectObject(dc, before);
}

// A box on the background in a framed colour, as the marks and the estimate stand in.
void FramedBox(HDC dc, COLORREF frame, int left, int top, int right, int bottom) {
    ScopedBrush fill(dc, SchemeColor(kColorBackground));
    ScopedPen border(dc, PS_SOLID, 1, frame);
    Rectangle(dc, left, top, right, bottom);
}

void PaintRecalledDayBackground(TrendPaint& p, const TrendDayPaint& d) {
    if (!d.day.historyDay) return;
    RECT upper, lower;
    RecalledDayPanes(d.day, d.first, d.last, upper, lower);
    const COLORREF fill = SchemeColor(kColorTrendFill);
    FillSolid(p.dc, upper, fill);
    // The lower rectangle turns out empty or upside down when the volume pane has no height.
    if (lower.bottom > lower.top) FillSolid(p.dc, lower, fill);
}

void PaintPriceRows(TrendPaint& p, const TrendDayPaint& d) {
    const _TickData& day = d.day;
    const AxisRow* rows = day.GetPriceRows();
    const int rowCount = day.GetPriceRowCount();
    if (!rows || rowCount <= 0) return;
    HDC dc = p.dc;
    SelectObject(dc, p.tools.sideFont);
    char format[16];
    // The doubled percent sign survives the first formatting, so 2 decimals give the format
    // "%6.2f". A price conversion brings its own number of decimals.
    DecimalFormat(format, sizeof format, "%%6.%df",
                  p.view.priceConversionOn ? p.view.conversionDecimals : day.decimals);
    for (int i = 0; i < rowCount; ++i) {
        const AxisRow& r = rows[i];
        Line(dc, r.x1, r.y1, r.x2 + 1, r.y2);
        char text[48] = {};
        // Row values count price steps: 17500 at a step of 2 and a scale of 10 shows 17500 * 2 /
        // 10 = 3500. A scale of zero leaves the label empty.
        if (day.priceScale) snprintf(text, sizeof text, format, r.value * p.step * p.factor / day.priceScale);
        ColorSlot colour = kColorUp;
        // A row of this kind gets a second line one pixel higher, so it stands out as double
        // thickness.
        if (r.kind == 2) {
            colour = kColorUnchanged;
            Line(dc, r.x1, r.y1 - 1, r.x2 + 1, r.y1 - 1);
        } else if (r.kind == 3) {
            colour = kColorDown;
        }
        SetTextColor(dc, SchemeColor(colour));
        // The bottom row keeps its line but gets no label.
        if (i == rowCount - 1 || !r.visible) continue;
        // The format pads to six characters. The padding is skipped because it would count in the
        // width when the label is right-aligned.
        const char* label = text;
        while (*label == ' ') ++label;
        // Prices go left of the first day and percentages right of the last; a single day is both
        // and carries the two columns.
        if (d.first) p.RightText(p.tools.sideFont, r.x1 - 2, r.y1 - 5, label);
        if (d.last) {
            char percent[32];
            snprintf(percent, sizeof percent, "%+-.2f%%", r.percent);
            TextOutA(dc, r.x2 + 3, r.y1 - 5, percent, static_cast<int>(strlen(percent)));
        }
    }
    SelectObject(dc, p.tools.titleFont);
}

void PaintPaneFrame(TrendPaint& p, const TrendDayPaint& d) {
    const _TickData& day = d.day;
    SelectObject(p.dc, p.tools.framePen);
    Line(p.dc, day.topFrameLine[0], day.topFrameLine[1], day.topFrameLine[2], day.topFrameLine[3]);
    // With more than one pane the lower line is drawn in its own pen.
    SelectObject(p.dc, p.view.paneCount > 1 ? p.tools.frame2Pen : p.tools.framePen);
    Line(p.dc, day.bottomFrameLine[0], day.bottomFrameLine[1], day.bottomFrameLine[2], day.bottomFrameLine[3]);
    // Layers hand the grid pen and title font on to the next one. PaintPriceRows, for instance,
    // draws its lines without selecting a pen.
    SelectObject(p.dc, p.tools.gridPen);
}

// The session's outer edges, and the chart's edge toward the side panel, in the frame colour.
void PaintDayEdges(TrendPaint& p, const TrendDayPaint& d, bool band) {
    HDC dc = p.dc;
    _TickData& day = d.day;
    const TimeTick* ticks = day.GetTimeTicks();
    const int tickCount = day.GetTimeTickCount();
    const RECT& chart = p.view.ChartRect;
    SelectObject(dc, p.tools.framePen);
    // Reads the first tick without a test, so this is called only when the day has ticks, as
    // PaintTimeTicks makes sure.
    const int edgeBottom = band ? d.bandBottom : ticks[0].y2;
    // Position 1 gets both edges, 2 the left one and 3 the right one, so the days between them add
    // no frame of their own.
    if (day.dayPosition == 2 || day.dayPosition == 1) Line(dc, ticks[0].x1, ticks[0].y1, ticks[0].x1, edgeBottom);
    if (day.dayPosition == 3 || day.dayPosition == 1) {
        const TimeTick& t = ticks[tickCount - 1];
        Line(dc, t.x1, t.y1, t.x1, band ? d.bandBottom : t.y2);
        if (p.view.Panel1->GetVisible()) {
            if (p.view.attr.property & kPropertyPanelLeft)
                Line(dc, chart.left, chart.top, chart.left, chart.bottom);
            else
                Line(dc, chart.right - 1, chart.top, chart.right - 1, chart.bottom - 2);
        }
    }
    SelectObject(dc, p.tools.gridPen);
}

// Time ticks: solid and dotted by turns.
void PaintTimeTicks(TrendPaint& p, const TrendDayPaint& d) {
    HDC dc = p.dc;
    // The ticks are carried through the volume band only if both its ends are known and the pane
    // is shown.
    const bool band = d.bandTop != -1 && d.bandBottom != -1 && p.VolumePane();
    const TimeTick* ticks = d.day.GetTimeTicks();
    const int tickCount = d.day.GetTimeTickCount();
    auto drawTick = [&](const TimeTick& t) {
        Line(dc, t.x1, t.y1, t.x1, t.y2 - 1);
        if (band) Line(dc, t.x1, d.bandTop, t.x1, d.bandBottom);
    };
    // For these two markets the alternation begins with a dotted line instead of a solid one.
    bool solid = !(p.marketId == kMarketIdFinancialFutures || p.marketId == kMarketIdIndexFuturesSecond);
    HPEN dotPen = MakeDotPen(SchemeColor(kColorChartPen));
    for (int i = 0; i < tickCount; ++i) {
        if (!ticks[i].visible) continue;
        SelectObject(dc, solid ? p.tools.gridPen : dotPen);
        drawTick(ticks[i]);
        // Turned only after a drawn tick, so hidden ones do not upset the alternation.
        solid = !solid;
    }
    // The dotted pen has to leave the DC before it can be deleted.
    SelectObject(dc, p.tools.gridPen);
    DeleteObject(dotPen);
    // The first and last ticks are drawn even if marked not visible, since they bound the session;
    // the frame colour then goes over the outer ones.
    if (tickCount > 0) {
        drawTick(ticks[0]);
        drawTick(ticks[tickCount - 1]);
        PaintDayEdges(p, d, band);
    }
}

void PaintAverageLine(TrendPaint& p, const TrendDayPaint& d) {
    // A line needs two points. The geometry goes along with the averages because DrawTrendLine
    // takes the minutes from it.
    if (!d.day.GetAverageLine() || d.count <= 1 || !d.geom) return;
    ScopedPen pen(p.dc, PS_SOLID, 1, SchemeColor(kColorAverageLine));
    DrawTrendLine(p.dc, d.day.GetAverageLine(), d.geom, d.count, p.overlayMode, d.dateValid);
}

// The delivery estimate of the "0401" contracts, on the current day.
void PaintDeliveryEstimate(TrendPaint& p, const TrendDayPaint& d) {
    const _TickData& day = d.day;
    if (!d.last || day.historyDay || p.contract.variety != 0 ||
        !(p.marketId == kMarketIdFinancialFutures || p.marketId == kMarketIdFinancialFuturesSecond ||
          p.marketId == kMarketIdIndexFuturesSecond) ||
        strncmp(p.item.code, "0401", 4) != 0 || !p.quote)
        return;
    int32_t raw = 0;
    // Copied bytewise because the value is read at a byte offset and not through a named field.
    memcpy(&raw, reinterpret_cast<const uint8_t*>(p.quote) + 20, sizeof raw);
    const int32_t estimate = ValueOrZeroOf(raw);
    // Zero, and any other whole multiple of 100, draws nothing.
    if (estimate % 100 == 0) return;
    HDC dc = p.dc;
    const RECT& chart = p.view.ChartRect;
    // Rounds to the nearest step, the unit of the axis rows: 35047 at a step of 20 gives (35047 +
    // 10) / 20 = 1752, while 35053 gives 1753.
    const int y = TRendForm::MarkPriceToY(day, (estimate + p.step * 5 / 10) / p.step);
    {
        ScopedGdiSelection dotted(dc, MakeDotPen(SchemeColor(kColorAverageLine)));
        Line(dc, chart.left + day.leftMargin + 1, y, chart.right - day.rightMargin, y);
    }
    char text[32];
    snprintf(text, sizeof text, "%.2f", day.priceScale ? static_cast<double>(estimate) / day.priceScale : 0.0);
    const int h = TextExtent(dc, p.tools.titleFont, text).cy;
    // The box fills the right margin and straddles the line, with the caption above it and the
    // figure below.
    FramedBox(dc, SchemeColor(kColorAverageLine), chart.right - day.rightMargin, y - h - 3, chart.right, y + h + 4);
    SelectObject(dc, p.markFont);
    PutText(dc, chart.right - day.rightMargin + 4, y, text, SchemeColor(kColorAverageLine));
    PutText(dc, chart.right - day.rightMargin + 4, y - h - 1, "交割(估)", SchemeColor(kColorAverageLine));
    SelectObject(dc, p.tools.titleFont);
}

void PaintIndexBars(TrendPaint& p, const TrendDayPaint& d) {
    const int indexOverlay = d.day.FindIndexOverlay(p.contract);
    const LinePointGeom* b = d.day.GetIndexBars();
    if (!(IsMajorStockIndex(p.marketId, p.item.code) || indexOverlay != -1) || !b) return;
    // If the contract is overlaid on an index, the bars belong to that overlay and its count
    // applies, not the day's own.
    const int bars = indexOverlay != -1 ? d.day.GetOverlayPointCount(indexOverlay) : d.count;
    if (bars <= 1) return;
    for (int i = 0; i < bars; ++i) {
        // Entry 0 holds the base line and the bars follow from entry 1, so the array has one entry
        // more than there are bars. A bar reaching below the base line on the screen takes the
        // falling colour.
        const bool below = b[i + 1].y > b[0].y;
        ScopedPen pen(p.dc, PS_SOLID, 1, SchemeColor(below ? kColorDown : kColorUp));
        Line(p.dc, b[i + 1].x, b[0].y, b[i + 1].x, b[i + 1].y);
    }
}

void PaintPriceLine(TrendPaint& p, const TrendDayPaint& d) {
    if (!d.geom) return;
    // A single minute has no line to draw, so it shows as one pixel.
    if (d.count == 1) SetPixel(p.dc, d.geom[0].x, d.geom[0].y, SchemeColor(kColorPriceLine));
    if (d.count > 1) {
        ScopedPen pen(p.dc, PS_SOLID, 1, SchemeColor(kColorPriceLine));
        DrawTrendLine(p.dc, d.geom, d.count, p.overlayMode, d.dateValid);
    }
}

// Overlay lines always step over missing minutes.
void PaintOverlayLines(TrendPaint& p, const TrendDayPaint& d) {
    if (!p.overlayMode) return;
    for (int s = 0; s < kTrendOverlaySlots; ++s) {
        const TrendPointGeom* g = d.day.GetOverlayGeometry(s);
        const int k = d.day.GetOverlayPointCount(s);
        // A count below 1 also covers the -1 that LoadPastDayOverlays leaves for a slot whose load
        // failed.
        if (!g || k < 1) continue;
        // The overlay colours stand one after another in the scheme, so the slot number picks the
        // line's colour.
        const COLORREF colour = SchemeColor(kColorOverlayFirst + s);
        if (k == 1) {
            SetPixel(p.dc, g[0].x, g[0].y, colour);
        } else {
            ScopedPen pen(p.dc, PS_SOLID, 1, colour);
            DrawTrendLine(p.dc, g, k, true, d.dateValid);
        }
    }
}

// Where the order and position marks of the current day go: their line across the pane and their box at its
// emptier side.
struct MarkPlace {
    // The struct only refers to the paint, the day and the pane, so it must not outlive the call
    // that made it.
    const TrendPaint& p;
    const _TickData& day;
    const RECT& pane;
    bool boxRight;
    int x1, x2;

    int Y(int32_t thousandths) const {
        // Taken to 64 bits before multiplying: a price of 3500.5 is 3500500 thousandths, and at a
        // scale of 1000 the product passes the 32-bit limit.
        const int64_t stored = static_cast<int64_t>(thousandths) * day.priceScale / 1000;
        // Rounded to whole steps like the axis: 3500.5 at a scale of 100 is 350050, and a step of
        // 20 makes it row value 17503.
        return TRendForm::MarkPriceToY(day, static_cast<double>((stored + p.step * 5 / 10) / p.step));
    }
    // The box of a mark at y, above the line unless too near the pane's top; its left and its text's y.
    int Box(int y, int width, COLORREF colour, int& textY) const {
        const int x = boxRight ? pane.right - (width - 8) - day.rightMargin - 7 : pane.left + day.leftMargin;
        // Less than 34 pixels below the pane's top the box hangs under the line. With the top at
        // 40, a mark at y 73 gets its box below and one at 74 above.
        if (y - pane.top - 18 < 16) {
            FramedBox(p.dc, colour, x, y, x + width, y + 16);
            textY = y;
        } else {
            FramedBox(p.dc, colour, x, y - 16, x + width, y + 1);
            textY = y - 15;
        }
        return x;
    }
};

void PaintOrderMarks(TrendPaint& p, const MarkPlace& place) {
    HDC dc = p.dc;
    const COLORREF colour = SchemeColor(kColorOrderMark);
    for (const LinkOrderRow& order : p.view.orderMarks) {
        // The list ends at the first row without volume; later rows are not looked at, so used
        // rows must come first.
        if (order.volume <= 0) break;
        const int y = place.Y(order.limitPrice);
        {
            ScopedGdiSelection dotted(dc, MakeDotPen(colour));
            Line(dc, place.x1, y, place.x2, y);
        }
        char format[48], text[64];
        // The first pass writes the words and the number of decimals, the second fills in price
        // and volume: a buy order at 3500.5 for 2 becomes "%.1f 买订%i手" and then "3500.5 买订2手".
        // Clamping the decimals to 0..9 keeps the format valid and short.
        snprintf(format, sizeof format, "%%.%if %s%s%%i手", std::clamp<int>(p.item.decimals, 0, 9),
                 order.direction == kDirectionBuy ? "买" : "卖",
                 order.offset == kOffsetCloseToday ? "转今"
                 : order.offset == kOffsetClose    ? "转"
                                                   : "订");
        snprintf(text, sizeof text, format, order.limitPrice * 0.001, order.volume);
        const int w = TextExtent(dc, p.markFont, text).cx;
        int textY = 0;
        // The extra 8 pixels are the 4-pixel padding on either side of the text.
        const int x = place.Box(y, w + 8, colour, textY);
        PutText(dc, x + 4, textY, text, colour);
    }
}

void PaintPositionMarks(TrendPaint& p, const MarkPlace& place) {
    HDC dc = p.dc;
    const COLORREF colour = SchemeColor(kColorPositionMark);
    for (const LinkPositionRow& position : p.view.positionMarks) {
        // As with the orders, the first row without volume ends the list.
        if (position.volume <= 0) break;
        const int y = place.Y(position.averagePrice);
        {
            // A solid line two pixels thick tells a position from the dotted line of an order.
            ScopedPen pen(dc, PS_SOLID, 2, colour);
            Line(dc, place.x1, y, place.x2, y);
        }
        const int sign = position.direction == kDirectionBuy ? 1 : -1;
        const int32_t lastPrice = p.quote ? p.quote->last : 0;
        double profit = 0;
        // Ten units a lot, 2 lots bought at 3500, last 35100 with a divisor of 10: 10 * 2 *
        // (3510000 - 3500000) * 0.001 = 200, shown as "盈200". Without a last price or divisor the
        // profit stays 0.
        if (lastPrice != 0 && p.item.divisor)
            profit = static_cast<double>(position.multiple) * position.volume * sign *
                     (lastPrice * 1000.0 / p.item.divisor - position.averagePrice) * 0.001;
        char profitText[48], format[48], text[64];
        // The word carries the sign, so the figure is printed without one.
        snprintf(profitText, sizeof profitText, "%s%.0f", profit >= 0 ? "盈" : "亏", std::fabs(profit));
        snprintf(format, sizeof format, "%%.%if %s%%i手", std::clamp<int>(p.item.decimals, 0, 9),
                 position.direction == kDirectionBuy ? "买" : "卖");
        snprintf(text, sizeof text, format, position.averagePrice * 0.001, position.volume);
        const int w1 = TextExtent(dc, p.markFont, text).cx, w2 = TextExtent(dc, p.markFont, profitText).cx;
        int textY = 0;
        // One box holds both texts: its width is their sum, and the profit starts where the first
        // text ends.
        const int x = place.Box(y, w1 + w2 + 8, colour, textY);
        PutText(dc, x + 4, textY, text, colour);
        PutText(dc, x + w1 + 4, textY, profitText, SchemeColor(profit >= 0 ? kColorLineSecondary : kColorLinePrimary));
    }
}

// The working orders and positions of the current day, unless the display options hide them.
void PaintOrderAndPositionMarks(TrendPaint& p, const TrendDayPaint& d) {
    if (!d.last || d.day.historyDay || !d.geom || (p.view.attr.property & kPropertyNoMarks)) return;
    const RECT& pane = p.view.PaneRects[0];
    const RECT& chart = p.view.ChartRect;
    // If the latest point is still in the left half of the pane, the boxes go right, otherwise
    // left, where they cover less of the newest line. The test for no points comes first, or the
    // index would be -1.
    const bool boxRight = d.count == 0 || d.geom[d.count - 1].x <= (pane.left + pane.right) / 2;
    const MarkPlace place{p, d.day, pane, boxRight, chart.left + d.day.leftMargin + 1, chart.right - d.day.rightMargin};
    SelectObject(p.dc, p.markFont);
    PaintOrderMarks(p, place);
    PaintPositionMarks(p, place);
    SelectObject(p.dc, p.tools.titleFont);
}

void PaintVolumeRows(TrendPaint& p, const TrendDayPaint& d) {
    const AxisRow* vrows = d.day.GetVolumeRows();
    const int vcount = d.day.GetVolumeRowCount();
    if (!p.VolumePane() || !vrows || vcount <= 0) return;
    HDC dc = p.dc;
    SetTextColor(dc, SchemeColor(kColorDottedGrid));
    SelectObject(dc, p.tools.sideFont);
    const bool futures = p.FuturesLike();
    // Unless the full axis is asked for, open interest is labelled on the upper rows alone: of 9
    // rows, those numbered 0 to 4.
    const int limit = (p.view.attr.property & kPropertyFullOpenInterestAxis) ? vcount : vcount / 2;
    // Kept at 1 or more because the volumes are divided by it.
    const int unit = std::max<int>(p.item.volumeUnit, 1);
    for (int i = 0; i < vcount; ++i) {
        const AxisRow& r = vrows[i];
        // The bottom row closes the pane: frame colour, one pixel longer on the left and no label.
        if (i == vcount - 1) {
            SelectObject(dc, p.tools.framePen);
            Line(dc, r.x1 - 1, r.y1, r.x2 + 1, r.y2);
            SelectObject(dc, p.tools.gridPen);
            continue;
        }
        Line(dc, r.x1, r.y1, r.x2 + 1, r.y2);
        if (!r.visible) continue;
        char text[48];
        if (d.first) {
            snprintf(text, sizeof text, "%-.0f", r.value / unit);
            p.RightText(p.tools.sideFont, r.x1 - 2, r.y1 - 5, text);
        }
        if (!d.last) continue;
        if (!futures) {
            snprintf(text, sizeof text, "%+-d%%", static_cast<int>(r.percent));
            TextOutA(dc, r.x2 + 3, r.y1 - 5, text, static_cast<int>(strlen(text)));
        } else if (i <= limit) {
            // Open interest in hands, as the board shows it.
            snprintf(text, sizeof text, "%u", static_cast<unsigned>(r.secondValue / unit));
            PutText(dc, r.x2 + 2, r.y1 - 5, text, SchemeColor(kColorInterestLine));
            // The volume labels use the DC's current text colour, so it is put back after the open
            // interest figure has changed it.
            SetTextColor(dc, SchemeColor(kColorDottedGrid));
        }
    }
    SelectObject(dc, p.tools.titleFont);
}

// Volume bars in one colour, or by the minute's direction: up on a rise, down otherwise; the first minute against
// the base price on the current day and against the day before on a recalled one.
void PaintVolumeBars(TrendPaint& p, const TrendDayPaint& d) {
    const LinePointGeom* bars = d.day.GetVolumeBars();
    const TrendPointGeom* geom = d.geom;
    if (!p.VolumePane() || !bars || !geom) return;
    const bool byDirection = p.view.attr.property & kPropertyVolumeByDirection;
    const int baseY = d.bandBottom - 2;
    // A current day whose price scale is zero would divide by zero here, so it takes the path of
    // the recalled days below.
    if (!d.day.historyDay && d.day.priceScale) {
        char format[16], text[48];
        DecimalFormat(format, sizeof format, "%%.%df", p.item.decimals);
        snprintf(text, sizeof text, format, static_cast<double>(GetBasePriceOf(p.contract)) / d.day.priceScale);
        // The base price is printed at the contract's decimals and read back, so the first minute
        // is compared with the figure as rounded for display.
        const double rounded = atof(text);
        DrawVolumeBars(
            p.dc, p.barPens,
            [&](int i) {
                if (!byDirection) return kColorDottedGrid;
                // An unchanged price counts as a fall here, and so does a first minute equal to
                // the base price.
                if (i > 0) return geom[i].price > geom[i - 1].price ? kColorUp : kColorDown;
                return geom[0].price <= rounded ? kColorDown : kColorUp;
            },
            bars, d.count, baseY);
        return;
    }
    // The day to the left in the chart, whose last point decides the first bar's colour. The
    // chart's first day has none, so that one bar stays in the plain colour.
    const _TickData* previous = d.number > 0 ? p.view.MultiTrend.GetDay(d.number - 1) : nullptr;
    DrawVolumeBars(
        p.dc, p.barPens,
        [&](int i) {
            if (!byDirection) return kColorDottedGrid;
            if (i > 0) return geom[i].price > geom[i - 1].price ? kColorUp : kColorDown;
            if (previous && previous->GetPointCount() > 0 && previous->GetGeometry())
                return previous->GetGeometry()[previous->GetPointCount() - 1].rawPrice < geom[0].rawPrice ? kColorUp
                                                                                                          : kColorDown;
            return kColorDottedGrid;
        },
        bars, d.count, baseY);
}

// Time labels: all of one day, only the date of each of several.
void PaintTimeLabels(TrendPaint& p, const TrendDayPaint& d) {
    const TimeLabel* labels = d.day.GetTimeLabels();
    const int labelCount = d.day.GetTimeLabelCount();
    if (!labels || labelCount <= 0) return;
    HDC dc = p.dc;
    SelectObject(dc, p.tools.trendFont);
    SetTextColor(dc, SchemeColor(kColorChartTitle));
    if (p.dayCount == 1) {
        for (int i = 0; i < labelCount; ++i)
            if (labels[i].visible)
                TextOutA(dc, labels[i].x, labels[i].y, labels[i].text, static_cast<int>(strlen(labels[i].text)));
    } else {
        // Half a label's width moves the date in from the day's first time label.
        TextOutA(dc, labels[0].x + d.day.labelWidth / 2, labels[0].y, d.day.dateText,
                 static_cast<int>(strlen(d.day.dateText)));
    }
    SelectObject(dc, p.tools.titleFont);
}

void PaintOpenInterestLine(TrendPaint& p, const TrendDayPaint& d) {
    const LinePointGeom* oi = d.day.GetOpenInterestLine();
    // The day's geometry is needed along with the line, since DrawTrendLine takes the minutes from
    // it.
    if (!oi || !p.VolumePane() || !d.geom) return;
    if (d.count == 1) SetPixel(p.dc, oi[0].x, oi[0].y, SchemeColor(kColorInterestLine));
    if (d.count > 1) {
        ScopedPen pen(p.dc, PS_SOLID, 1, SchemeColor(kColorInterestLine));
        DrawTrendLine(p.dc, oi, d.geom, d.count, p.overlayMode, d.dateValid);
    }
}

// The basis of the index futures against the CSI 300 after the title, from x; where the next text goes.
int PaintBasisReadout(TrendPaint& p, int x, int y) {
    TMarketData* first0 = GetMarket(0);
    const int at = first0 ? first0->FindCodeIndex("000300") : -1;
    // Without the index in the market's table nothing is written, and the next text starts where
    // the basis would have stood.
    if (at < 0) return x;
    HDC dc = p.dc;
    PutText(dc, x, y, "基差: ", SchemeColor(kColorChartTitle));
    x += TextExtent(dc, p.tools.titleFont, "基差: ").cx + 1;
    const NAMEITEM* indexItem = &first0->nameTable[at];
    const QuoteRecord* indexQuote = first0->quotes ? &first0->quotes[at] : nullptr;
    const double f = p.quote && p.item.divisor ? static_cast<double>(p.quote->last) / p.item.divisor : 0;
    const double scale = indexItem->divisor ? indexItem->divisor : 1000;
    double g = indexQuote ? indexQuote->last / scale : 0;
    // Before the index has a last price its base price stands in, provided that the future itself
    // has one.
    if (g == 0 && f != 0 && GetBasePrice(indexItem) / scale != 0) g = GetBasePrice(indexItem) / scale;
    char text[48];
    if (f == 0 && g == 0) {
        snprintf(text, sizeof text, "---");
    } else {
        char format[16];
        DecimalFormat(format, sizeof format, "%%.%df", p.item.decimals);
        // The index less the future: 3520 against 3500 reads 20 in the rising colour. Zero and the
        // dashes take the falling colour.
        snprintf(text, sizeof text, format, g - f);
    }
    PutText(dc, x, y, text, SchemeColor(g - f > 0 ? kColorUp : kColorDown));
    return x + TextExtent(dc, p.tools.titleFont, text).cx + 6;
}

// The title of the first day: the contract, the recalled date or the day count, and the basis; then the readouts
// and buttons that follow it.
void PaintTitle(TrendPaint& p, const TrendDayPaint& d, const PaneCaption& caption) {
    HDC dc = p.dc;
    char heading[64], title[128];
    ContractHeading(p.contract, heading, sizeof heading);
    // The least x at which the readouts and buttons may start, so a short title does not pull them
    // further left. The longer title forms set a larger one.
    int minimumEnd = 106;
    if (p.dayCount == 1 && d.day.historyDay) {
        snprintf(title, sizeof title, "%s %u年%u月%u日", heading, static_cast<unsigned>(d.day.date.year),
                 static_cast<unsigned>(d.day.date.month), static_cast<unsigned>(d.day.date.day));
        minimumEnd = 195;
    } else if (p.dayCount > 1) {
        snprintf(title, sizeof title, "%s 最近%u日", heading, static_cast<unsigned>(p.dayCount));
        minimumEnd = 160;
    } else {
        snprintf(title, sizeof title, "%s", heading);
    }
    SelectObject(dc, p.tools.titleFont);
    PutText(dc, caption.x, caption.y + 1, title, SchemeColor(kColorChartTitle));
    int x = caption.x + TextExtent(dc, p.tools.titleFont, title).cx + 6;
    if ((p.marketId == kMarketIdFinancialFutures || p.marketId == kMarketIdIndexFuturesSecond) &&
        p.contract.variety == 0)
        x = PaintBasisReadout(p, x, caption.y + 1);
    TRendForm& view = p.view;
    // Stored before the calls below, and read once more by PaintCaptions, which passes it to
    // DrawTitle.
    view.titleEndX = std::max(x, minimumEnd);
    view.titleEndY = caption.y;
    view.DrawSpreadReadout(dc, view.titleEndX, view.titleEndY);
    view.DrawOverlayButton(dc);
    view.DrawOptionButton(dc);
}

// The captions of the panes and the title of the first day.
void PaintCaptions(TrendPaint& p, const TrendDayPaint& d) {
    // Entry 0 places the title, 1 the price pane's caption and 2 the volume pane's. Only the first
    // day carries them.
    const PaneCaption* captions = d.day.GetCaptions();
    if (!d.first || !captions) return;
    HDC dc = p.dc;
    PaintTitle(p, d, captions[0]);
    SelectObject(dc, p.tools.titleFont);
    // The width of one Chinese character serves as the unit: the four of the first caption plus
    // one blank put the next caption at 5 * w, and the three of the volume caption put its
    // neighbour at 4 * w.
    const int w = TextExtent(dc, p.tools.titleFont, "分").cx;
    PutText(dc, captions[1].x, captions[1].y, "分时走势", SchemeColor(kColorPriceLine));
    if (!IsMajorStockIndex(p.marketId, p.item.code))
        PutText(dc, captions[1].x + 5 * w, captions[1].y, "均线", SchemeColor(kColorAverageLine));
    if (p.VolumePane()) {
        PutText(dc, captions[2].x, captions[2].y, "成交量", SchemeColor(kColorDottedGrid));
        if (p.FuturesLike())
            PutText(dc, captions[2].x + 4 * w, captions[2].y, p.kind == kMarketSpot ? "订货量" : "持仓量",
                    SchemeColor(kColorInterestLine));
    }
    p.view.DrawTitle(p.view.titleEndX, dc);
}

// One day's layers, bottom to top.
void PaintTrendDay(TrendPaint& p, int number) {
    // number must lie between 0 and dayCount - 1, because the day is used without a test for null.
    _TickData& day = *p.view.MultiTrend.GetDay(number);
    TrendDayPaint d{day,
                    number,
                    number == 0,
                    number == p.dayCount - 1,
                    DayDateValid(day),
                    std::max(day.GetPointCount(), 0),
                    day.GetGeometry()};
    // The band's limits have to be known before the time ticks and the volume bars, which both
    // measure from them.
    day.GetVolumeBand(d.bandTop, d.bandBottom);
    // The order matters: the fill would cover anything drawn before it, and the captions come last
    // so that no line crosses them.
    PaintRecalledDayBackground(p, d);
    PaintPriceRows(p, d);
    PaintPaneFrame(p, d);
    PaintTimeTicks(p, d);
    PaintAverageLine(p, d);
    PaintDeliveryEstimate(p, d);
    PaintIndexBars(p, d);
    PaintPriceLine(p, d);
    PaintOverlayLines(p, d);
    PaintOrderAndPositionMarks(p, d);
    PaintVolumeRows(p, d);
    PaintVolumeBars(p, d);
    PaintTimeLabels(p, d);
    PaintOpenInterestLine(p, d);
    PaintCaptions(p, d);
}

}  // namespace

// Draws the whole picture into the back buffer without touching the window; LayoutAndPaintTrend
// copies it out afterwards. The inner block ends the shared tools before the load progress is
// drawn.
void TRendForm::PaintTrend() {
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = GetMarket(contract.market);
    TrendBufferDc buffer(GetHandle(), BackBuffer);
    HDC dc = buffer.Handle();
    FillChartBackground(dc, MultiTrend, item != nullptr, ChartRect);
    titleExtraWidth = 0;
    {
        const TrendPaintTools tools(dc);
        // A contract without a name entry leaves the chart blank: its units and texts are not known.
        if (item) {
            // Filled by position, so the values must follow the order of the struct's fields; two
            // integers swapped would still compile. It is declared after the tools it refers to
            // and is therefore destroyed before them.
            TrendPaint p{*this,
                         tools,
                         dc,
                         contract,
                         *item,
                         QuoteOfContract(contract),
                         std::max(GetPriceStep(contract), 1),
                         priceConversionOn ? conversionFactor : 1.0,
                         market ? market->marketId : 0,
                         market ? market->info.kind : -1,
                         IsIndexContract(),
                         HasOverlays(),
                         MultiTrend.GetPaneRatio(),
                         MultiTrend.GetDayCount(),
                         MakeMarkFont(),
                         {}};
            for (int d = 0; d < p.dayCount; ++d) PaintTrendDay(p, d);
        }
    }
    // Drawn over the finished chart, and also on one left blank for want of a name entry.
    DrawLoadProgress(dc);
    // The new picture holds no cursor lines, so the remembered cross position is dropped; the
    // mouse move replayed by ShowBackBuffer comes after this.
    CrossX = CrossY = 0;
}
