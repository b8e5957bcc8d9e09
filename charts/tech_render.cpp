// TTechForm: the picture in the off-screen bitmap: frame, title, period text, links, DRAW statements, the
// interval band, ex-rights marks, time labels, the price pane with its overlays or spread, the sub panes, the
// information line and the legends.
#include <algorithm>
#include <climits>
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
#include "charts/trend_form.h"
#include "charts/trend_paint_tools.h"
#include "core/price_change.h"
#include "vcl/grids.h"
#include "controls/dib_bitmap.h"
#include "controls/scoped_gdi.h"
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

// A DC passed in is borrowed. Without one the form's window DC is fetched, provided the window
// exists, and own_ notes that the destructor has to release it. With neither, the DC stays null,
// which the drawing methods test before they paint.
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

// A null index counts as not computed, so callers can test a pane or overlay without a null check
// of their own.
bool Computed(const CVxIndex* index) {
    return index && index->computedCount > 0;
}

void SolidLine(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
    ScopedPen pen(dc, PS_SOLID, 1, colour);
    Line(dc, x0, y0, x1, y1);
}

// The font a ScopedFont selected, for measuring with it.
HFONT SelectedFont(HDC dc) {
    return static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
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

// The price pane's range of one overlay: its own, or the shared one on an absolute axis.
struct TechOverlayRange {
    COverlappedStock* node;
    const BarRecord* series;
    uint32_t count;
    // On an absolute axis OverlayRanges leaves the overlay's own range here, and PaintPricePane
    // then replaces it with the joined one. The values are final only after that step.
    double lo, hi;
    bool ok;
};

// What the layers of one render share: the DC, the strip of bars and its visible slots, the axis column, the pane
// rectangles and how values are shown.
struct TechPaint {
    HDC dc = nullptr;
    BarStrip strip;
    int columnWidth = 0;
    // Both sides are false when the axis is hidden, so axisLeft is not simply the opposite of
    // axisRight.
    bool axisShown = false, axisRight = false, axisLeft = false;
    int titleY = 0, axisY = 0;
    ZoomStep zoom{};
    // The visible slots run from first up to but not including end. capacity is how many slots fit
    // the width, which can be more than the bars left to show.
    uint32_t first = 0, capacity = 0, end = 0;
    int barLeft = 0, barRight = 0;
    // Where each pane's values are drawn and its scale column.
    RECT drawing[kMaxChartPanes] = {};
    RECT axis[kMaxChartPanes] = {};
    bool inverted = false, subInverted = false, decorations = false, dayPeriod = false;
    // scale divides the integer prices of bars and quotes into shown prices. factor is the price
    // conversion, 1.0 while conversion is off.
    double factor = 1.0, scale = 1.0;
};

int TTechForm::BarAreaLeft(const RECT& pane) const {
    return pane.left + Strip().AxisOffset();
}

// The axis takes room from the right end only when it is both shown and placed on the right. In
// the other cases the bars reach the pane's edge.
int TTechForm::BarAreaRight(const RECT& pane) const {
    const bool right = (attr.property & kPropertyValueAxisRight) && !(attr.property & kPropertyNoValueAxis);
    return pane.right - (right ? axisWidth : 0);
}

// Paints the whole picture into the off-screen bitmap and records what it was painted from, so
// that RenderLastBar can later tell whether repainting the newest bar is enough. RenderLastBar
// also falls back on this method.
void TTechForm::RenderChart() {
    ++renderCount;
    // A whole picture includes the newest bar, so both requests are met here.
    render.due &= static_cast<uint8_t>(~(kDirtyPictureBit | kDirtyLastBarBit));
    // Stays false on the early returns below, for the bar table or a missing bitmap, and without a
    // name entry. The next RenderLastBar then paints everything instead of building on a picture
    // that was not finished.
    rendered.valid = false;
    // While the bar table is shown, rendering only refreshes it.
    if (DrawGrid1 && DrawGrid1->GetVisible()) {
        RefreshBarGrid();
        return;
    }
    if (!offscreen || !offscreen->bitmap) return;
    HDC window = HandleAllocated() ? GetDC(GetHandle()) : nullptr;
    // The window DC only serves as the model for the memory DC. Without a window it is null, and
    // GDI then makes a memory DC that matches the screen.
    HDC dc = CreateCompatibleDC(window);
    if (window) ReleaseDC(GetHandle(), window);
    HGDIOBJ oldBitmap = offscreen->Select(dc);
    FillSolid(dc, plotRect, SchemeColor(kColorBackground));
    // The links are placed by testing these two against their x. Values left from the previous
    // picture could hide a link that now has room, so both start at zero and are set again as the
    // title and the information line are painted.
    infoLineWidth = 0;
    titleRowPosition = 0;
    if (nameEntry) {
        const TechPaint paint = PaintContext(dc);
        PaintLayers(paint);
        std::vector<RECT> redrawn;
        // Taken after painting, because painting settles the link rectangles that the state
        // includes and the pane ranges copied next. A false result makes the next last-bar render
        // a whole one.
        rendered.valid = RenderedStateOf(paint, rendered, redrawn);
        memcpy(rendered.ranges, paneRanges, sizeof rendered.ranges);
    }
    offscreen->Deselect(oldBitmap);
    DeleteDC(dc);
    if (nameEntry) UpdateLineContexts();
}

// Layers go from back to front, so the DRAW statements, the interval band and the ex-rights marks
// lie under the bars. The information line has to come after the title row, because it removes or
// redraws the links placed there.
void TTechForm::PaintLayers(const TechPaint& paint) {
    SetBkMode(paint.dc, TRANSPARENT);
    PaintFrameLines(paint);
    PaintTitleRow(paint);
    // Without a time axis only the frame, the title row and the closing layers are painted. The
    // layers inside read timeAxis by slot and rely on this test.
    if (timeAxis && axisCount > 0) {
        PaintIndexStatements(paint);
        PaintIntervalBand(paint);
        PaintExRightsMarks(paint);
        PaintTimeLabels(paint);
        if (InArbitrage())
            PaintSpreadPane(paint);
        else
            PaintPricePane(paint);
        PaintSubPanes(paint);
    }
    PlaceCursorBar(paint);
    DrawInfoLine(paint.dc);
    DrawLegends(paint.dc, false);
    DrawSplitterDragLine(paint.dc);
}

// Repaints only the newest bar's strip and the text bands, by running the same layers through a
// clip. True means that was enough. False means RenderChart painted the whole picture, either
// because something else had changed or because there was no valid picture to build on.
bool TTechForm::RenderLastBar() {
    render.due &= static_cast<uint8_t>(~kDirtyLastBarBit);
    if (!rendered.valid || !offscreen || !offscreen->bitmap || !nameEntry || (DrawGrid1 && DrawGrid1->GetVisible())) {
        RenderChart();
        return false;
    }
    HDC window = HandleAllocated() ? GetDC(GetHandle()) : nullptr;
    HDC dc = CreateCompatibleDC(window);
    if (window) ReleaseDC(GetHandle(), window);
    HGDIOBJ oldBitmap = offscreen->Select(dc);
    const TechPaint paint = PaintContext(dc);
    TechRenderedState now;
    std::vector<RECT> redrawn;
    // The layout and every visible value before the newest bar must match the last picture, since
    // those pixels are kept. A correction to an older bar changes the history and so leads to a
    // whole render. The sizes are compared first to keep memcmp within both vectors.
    bool partial = RenderedStateOf(paint, now, redrawn) && now.layout.size() == rendered.layout.size() &&
                   memcmp(now.layout.data(), rendered.layout.data(), now.layout.size() * sizeof(double)) == 0 &&
                   now.history == rendered.history;
    // The first extreme of the candles carries the high and low marks: the newest bar must carry a mark before and
    // after or neither time, or the mark moves between it and an earlier bar.
    if (partial && !now.newest.empty()) {
        partial = rendered.newest.size() == now.newest.size();
        // Each group of four holds the highest and lowest of the earlier bars, then the newest
        // bar's high and low. With an earlier highest of 105, a newest high going from 104 to 106
        // takes the mark over and needs a whole render, while 106 to 107 keeps it on the newest
        // bar and stays partial. Writing k + 3 < size avoids the underflow that size - 3 would
        // give on a short vector.
        for (size_t k = 0; partial && k + 3 < now.newest.size(); k += 4) {
            const int32_t highest = now.newest[k], lowest = now.newest[k + 1];
            partial = rendered.newest[k] == highest && rendered.newest[k + 1] == lowest &&
                      (rendered.newest[k + 2] > highest) == (now.newest[k + 2] > highest) &&
                      (rendered.newest[k + 3] < lowest) == (now.newest[k + 3] < lowest);
        }
    }
    if (partial) {
        {
            ScopedClip clip(dc, redrawn);
            // Direct pixel writes keep to the newest bar's strip (the first rectangle); the text bands after it are
            // filled whole by their own layers, last.
            offscreen->LimitWrites(redrawn.front());
            FillSolid(dc, plotRect, SchemeColor(kColorBackground));
            infoLineWidth = 0;
            titleRowPosition = 0;
            PaintLayers(paint);
            offscreen->UnlimitWrites();
        }
        // A scale worked out while painting that moved after all: the rest of the picture is drawn to the old one.
        partial = memcmp(rendered.ranges, paneRanges, sizeof rendered.ranges) == 0;
    }
    // The bitmap has to leave this DC before RenderChart selects it into its own, since GDI allows
    // a bitmap in only one memory DC at a time.
    offscreen->Deselect(oldBitmap);
    DeleteDC(dc);
    if (!partial) {
        RenderChart();
        return false;
    }
    ++renderCount;
    ++lastBarRenders;
    lastBarRects = redrawn;
    // Layout and ranges have just compared equal, so only the history and the newest bar's figures
    // need to be carried over for the next comparison.
    rendered.history.swap(now.history);
    rendered.newest.swap(now.newest);
    UpdateLineContexts();
    return true;
}

namespace {

// How far left of its bar a high or low mark reaches: the arrow's 13 pixels and a price of up to 20 characters.
constexpr int kNewestMarkReach = 13 + 20 * 12;

}  // namespace

// Describes a picture in three parts: layout, which must not change; history, the visible values
// before the newest bar; and newest, the figures that decide where the high and low marks go.
// redrawn receives the areas a partial render may touch. On false the vectors can be partly filled
// and must not be used.
bool TTechForm::RenderedStateOf(const TechPaint& paint, TechRenderedState& state, std::vector<RECT>& redrawn) const {
    state.layout.clear();
    state.history.clear();
    state.newest.clear();
    redrawn.clear();
    // Overlays, a spread, a percentage axis, the interval band, drags, trade marks and DRAW statements follow more
    // than the newest bar; those renders are whole.
    if (!timeAxis || axisCount == 0 || axisCount != barCount || !bars || overlays || InArbitrage() ||
        (P1 && P1->GetChecked()) || intervalSet || splitterDrag || axisDrag || loadPercent != 100)
        return false;
    if (!(attr.property & kPropertyNoMarks)) {
        // The rows are compared byte by byte with an empty one, so a single position or order mark
        // is enough to ask for a whole render.
        static const LinkPositionRow kNoPosition{};
        static const LinkOrderRow kNoOrder{};
        for (int k = 0; k < 4; ++k)
            if (memcmp(&positionMarks[k], &kNoPosition, sizeof kNoPosition) != 0 ||
                memcmp(&orderMarks[k], &kNoOrder, sizeof kNoOrder) != 0)
                return false;
    }
    const uint32_t newest = axisCount - 1;
    // From here on a slot number also serves as a bar number. Equal counts, checked above, and an
    // equal last time are the test that the axis and the bars run in step.
    if (timeAxis[newest] != bars[newest].time) return false;
    const bool inView = newest >= paint.first && newest < paint.end;
    // A lone visible bar has no column to its left to keep.
    if (inView && newest == paint.first) return false;
    // With first 100, capacity 50 and 150 bars, the newest is slot 149 and the history covers 100
    // to 148. With 200 bars the newest lies beyond the view, so all of 100 to 149 is history.
    const uint32_t stop = inView ? newest : paint.end;

    // Everything is widened to double so that one memcmp can compare the whole key. A new setting
    // that alters pixels outside the redrawn rectangles has to be added here, or a partial render
    // would leave the old pixels standing.
    std::vector<double>& key = state.layout;
    auto rect = [&](const RECT& r) {
        key.insert(key.end(), {double(r.left), double(r.top), double(r.right), double(r.bottom)});
    };
    key.insert(key.end(), {double(reinterpret_cast<uintptr_t>(offscreen)),
                           double(offscreen->width),
                           double(offscreen->height),
                           double(PaneCount()),
                           double(paint.first),
                           double(paint.capacity),
                           double(paint.end),
                           double(paint.barLeft),
                           double(paint.barRight),
                           double(paint.columnWidth),
                           double(paint.axisShown),
                           double(paint.axisRight),
                           double(paint.titleY),
                           double(paint.axisY),
                           paint.zoom.width,
                           paint.zoom.gap,
                           double(paint.inverted),
                           double(paint.subInverted),
                           double(paint.decorations),
                           double(paint.dayPeriod),
                           paint.factor,
                           paint.scale,
                           double(zoomLevel),
                           double(axisWidth),
                           double(attr.property),
                           double(attr.period),
                           double(attr.firstRow),
                           double(ExRightsMode()),
                           double(attr.contract.Get().market),
                           double(attr.contract.Get().index),
                           double(axisCount),
                           double(timeAxis[newest]),
                           double(weights.count),
                           double(crosshairOn),
                           double(mousePoint.x),
                           double(mousePoint.y),
                           double(SidePanelShown()),
                           double(static_cast<int>(Panel1->GetAlign())),
                           double(Panel1->GetWidth()),
                           double(GetClientWidth()),
                           double(activeSubPane),
                           double(renderFlags)});
    rect(plotRect);
    for (const RECT& r : linkRects) rect(r);
    for (int i = 0; i < PaneCount(); ++i) {
        rect(paneRects[i]);
        // An index replaced by another, or computed to a different length, changes the key and so
        // forces a whole render.
        for (const CVxIndex* index = panes[i]; index; index = index->next)
            key.insert(key.end(), {double(reinterpret_cast<uintptr_t>(index)), double(index->computedCount)});
    }

    std::vector<uint8_t>& history = state.history;
    bool markedNewest = false;
    // Values are kept as raw bytes, so a NaN matches an identical NaN. Compared as doubles it
    // would never equal itself, and each render would be a whole one.
    auto append = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        history.insert(history.end(), bytes, bytes + size);
    };
    auto appendBars = [&](const BarRecord* records, uint32_t from, uint32_t to) {
        for (uint32_t k = from; k < to; ++k) {
            const BarRecord& b = records[k];
            // Copied field by field, because the raw bytes of a record could include padding,
            // which may differ between equal bars.
            const double fields[] = {double(b.time),           double(b.close),     double(b.open),
                                     double(b.high),           double(b.low),       b.volume,
                                     double(b.openInterest),   double(b.amount),    double(b.settlement),
                                     double(b.separateVolume), double(b.restVolume)};
            append(fields, sizeof fields);
        }
    };
    appendBars(bars, paint.first, stop);
    for (int i = 0; i < PaneCount(); ++i) {
        for (const CVxIndex* index = panes[i]; index; index = index->next) {
            if (index->draws) return false;
            // Outputs exist only up to computedCount, so the history stops there if that comes
            // before the newest bar.
            const uint32_t to = std::min(stop, index->computedCount);
            for (const CVxIndexVariable* v = index->variables; v; v = v->next) {
                if (v->lineKind == kLineTowerStick) return false;
                // Ordinary lines are recorded by their output values. The two stick kinds are
                // recorded by the bar records they point to, and the chart's own bars are not
                // repeated, since they were appended above.
                if (v->lineKind != kLineKStick && v->lineKind != kLineBarStick) {
                    for (uint32_t k = paint.first; k < to; ++k) {
                        const double value = v->GetValue(k);
                        append(&value, sizeof value);
                    }
                    continue;
                }
                const auto* records = static_cast<const BarRecord*>(v->series);
                if (!records) continue;
                if (records != bars) appendBars(records, paint.first, to);
                if (!inView || !paint.decorations) continue;
                int32_t highest = INT32_MIN, lowest = INT32_MAX;
                for (uint32_t k = paint.first; k < to; ++k) {
                    highest = std::max(highest, records[k].high);
                    lowest = std::min(lowest, records[k].low);
                }
                const bool computed = newest < index->computedCount;
                // A newest bar that is not computed yet gets the opposite extremes, so neither
                // test below can count it as marked. The tests are strict: with an earlier highest
                // of 105, a newest high of 105 leaves the mark on the earlier bar.
                const int32_t high = computed ? records[newest].high : INT32_MIN;
                const int32_t low = computed ? records[newest].low : INT32_MAX;
                markedNewest = markedNewest || high > highest || low < lowest;
                state.newest.insert(state.newest.end(), {highest, lowest, high, low});
            }
        }
    }

    // The newest bar's strip from the centre of the bar before it (where its lines start, with room for thick pens)
    // to the plot's right end, over the whole height; the legend bands and the information line, filled whole.
    // A high or low mark on the newest bar points at it from the left, its price written before the arrow.
    int left = inView ? paint.strip.SlotCentre(newest - 1) - 12 : plotRect.right;
    if (inView && markedNewest) left = std::min(left, paint.strip.SlotCentre(newest) - kNewestMarkReach);
    // Must stay the first entry, because RenderLastBar passes the front rectangle to LimitWrites.
    redrawn.push_back(RECT{std::max<int>(left, plotRect.left), plotRect.top, plotRect.right, plotRect.bottom});
    const int column = paint.strip.AxisColumn();
    for (int i = 0; i < PaneCount(); ++i) {
        const RECT& p = paneRects[i];
        // One legend band for each pane, leaving out the value axis column on whichever side it
        // stands.
        redrawn.push_back(RECT{p.left + (paint.axisRight ? 0 : column) + 2, p.top + 3,
                               p.right - (paint.axisRight ? column : 0) - 1, p.top + 17});
    }
    // The same band that DrawInfoLine fills, so the two have to change together. With the side
    // panel shown there is no information line and no band.
    if (!SidePanelShown()) redrawn.push_back(RECT{plotRect.left + 180, 0, GetClientWidth() - 1, 18});
    return true;
}

// Works out once what the layers share, so that they agree on the visible slots, the axis side and
// the pane areas within one render. It only reads the form, which lets RenderLastBar compare
// states before it paints anything.
TechPaint TTechForm::PaintContext(HDC dc) const {
    TechPaint paint;
    paint.dc = dc;
    paint.strip = Strip();
    paint.columnWidth = paint.strip.AxisColumn();
    paint.axisShown = !(attr.property & kPropertyNoValueAxis);
    paint.axisRight = paint.axisShown && (attr.property & kPropertyValueAxisRight);
    paint.axisLeft = paint.axisShown && !paint.axisRight;
    paint.titleY = plotRect.top + kChartTitleRow;
    paint.axisY = plotRect.bottom - kChartTimeAxisRow;
    paint.zoom = ZoomStepOf(zoomLevel);
    const double pitch = paint.zoom.width + paint.zoom.gap;
    paint.first = paint.strip.FirstVisible();
    // Only whole slots count: a usable width of 805 at a pitch of 10 gives 80. A negative width is
    // raised to zero before the cast to unsigned, and a pitch of zero gives no slots instead of a
    // division by zero.
    paint.capacity =
        pitch > 0 ? static_cast<uint32_t>(std::max(0.0, std::trunc(paint.strip.UsableWidth() / pitch))) : 0;
    // The sum is taken in 64 bits so that it cannot wrap, then cut to the number of slots that
    // exist.
    paint.end = static_cast<uint32_t>(std::min<uint64_t>(axisCount, uint64_t{paint.first} + paint.capacity));
    paint.barLeft = BarAreaLeft(plotRect);
    paint.barRight = BarAreaRight(plotRect);
    // Both limits matter, because the rectangles go into arrays of kMaxChartPanes entries.
    for (int i = 0; i < PaneCount() && i < kMaxChartPanes; ++i) {
        const RECT& p = paneRects[i];
        paint.drawing[i] = RECT{BarAreaLeft(p), p.top, BarAreaRight(p), p.bottom - kPaneBottomInset};
        paint.axis[i] = paint.axisRight ? RECT{p.right - paint.columnWidth, p.top, p.right, p.bottom - kPaneBottomInset}
                                        : RECT{p.left, p.top, p.left + paint.columnWidth, p.bottom - kPaneBottomInset};
    }
    paint.inverted = N37 && N37->GetChecked();
    // The sub panes turn over only together with the price pane, and only if ChartReverseSub
    // allows it.
    paint.subInverted = paint.inverted && ChartReverseSub;
    paint.decorations = !axisDrag && !(renderFlags & 1);
    paint.dayPeriod = IsDayPeriod(PeriodSlot());
    paint.factor = priceConversionOn ? conversionFactor : 1.0;
    paint.scale = ChartPriceScale(nameEntry);
    return paint;
}

void TTechForm::PaintFrameLines(const TechPaint& paint) {
    HDC dc = paint.dc;
    const COLORREF frame = SchemeColor(kColorAxis);
    const bool panelShown = SidePanelShown();
    const bool panelLeft = panelShown && Panel1->GetAlign() == alLeft;
    // The edge towards the side panel is drawn only while the panel is shown, here for a panel on
    // the left and further down for one on the right.
    if (panelLeft) SolidLine(dc, frame, plotRect.left, plotRect.top, plotRect.left, plotRect.bottom);
    SolidLine(dc, frame, plotRect.left, paint.titleY, plotRect.right, paint.titleY);
    SolidLine(dc, frame, plotRect.left, paint.axisY, plotRect.right, paint.axisY);
    if (paint.axisShown) {
        const int x = paint.axisRight ? plotRect.right - axisWidth : plotRect.left + axisWidth;
        SolidLine(dc, frame, x, paint.titleY, x, plotRect.bottom);
    }
    if (panelShown && !panelLeft)
        SolidLine(dc, frame, plotRect.right - 1, plotRect.top, plotRect.right - 1, plotRect.bottom - 2);
    // Draws the separators between neighbouring panes, so the last pane gets none and a single
    // pane has no separator at all.
    for (int i = 0; i + 1 < PaneCount(); ++i)
        SolidLine(dc, frame, plotRect.left, paneRects[i].bottom, plotRect.right, paneRects[i].bottom);
}

void TTechForm::PaintTitleRow(const TechPaint& paint) {
    HDC dc = paint.dc;
    char heading[96];
    ContractHeading(attr.contract.Get(), heading, sizeof heading);
    const std::string period = ChartPeriodText(PeriodSlot(), attr.firstRow);
    const std::string title = ChartTitleText(heading, period, ExRightsMode());
    {
        ScopedFont font(dc, MakeSchemeFont(kFontChartTitle));
        // Keeps the x where the title ends. Both link methods compare their position with it, so
        // the title must be painted before they are called.
        titleRowPosition =
            TextAt(dc, SelectedFont(dc), plotRect.left + 2, 3, title.c_str(), SchemeColor(kColorChartTitle));
    }
    DrawOverlayLink(dc);
    DrawOptionLink(dc);
    ScopedFont font(dc, MakeSchemeFont(kFontTrend));
    const int periodWidth = TextExtent(dc, SelectedFont(dc), period.c_str()).cx;
    // The period text sits in the corner under the value axis. On the right it starts 4 pixels
    // into the column; on the left it ends 4 pixels before the column's edge. A column of 60 and a
    // text of 30 from plot left 0 give x = 26.
    const int periodX =
        paint.axisRight ? plotRect.right - paint.columnWidth + 4 : plotRect.left + paint.columnWidth - 4 - periodWidth;
    PutText(dc, periodX, paint.axisY + 2, period.c_str(), SchemeColor(kColorChartTitle));
}

void TTechForm::PaintIndexStatements(const TechPaint& paint) {
    int8_t type = 0;
    int periodParam = 0;
    AgentTypeOf(type, periodParam);
    for (int i = 0; i < PaneCount(); ++i) {
        // The price pane needs only an index, computed or not, but is passed over for a spread. A
        // sub pane needs computed values.
        if (i == 0 ? (!panes[0] || InArbitrage()) : !Computed(panes[i])) continue;
        const uint8_t reverse = i == 0 ? paint.inverted : paint.subInverted;
        DrawIndexStatements(panes[i], paint.dc, contractText, static_cast<uint8_t>(type), periodParam, nameEntry,
                            paint.drawing[i], paint.first, paint.capacity, timeAxis, axisCount, bars, barCount, reverse,
                            i == 0 ? (overlays ? 0 : 1) : 1);
    }
}

// The interval the statistics dialog chose, a tinted band between dotted edges in the price pane.
void TTechForm::PaintIntervalBand(const TechPaint& paint) {
    HDC dc = paint.dc;
    const RECT& p0 = paneRects[0];
    // The band leaves 26 pixels free above and 15 below, so a pane of 41 pixels or less has no
    // room for it.
    if (!intervalSet || p0.bottom - p0.top <= 41) return;
    const int s = FindBarByTime(bars, static_cast<int>(barCount), intervalStart);
    const int e = FindBarByTime(bars, static_cast<int>(barCount), intervalEnd);
    const int bandLeft = BarAreaLeft(p0);
    const int bandRight = paint.axisRight ? p0.right - paint.columnWidth : p0.right - 1;
    // An end of the interval with no bar is put at or just beyond the edge of the bar area, so the
    // band runs on to that side. Its dotted line is left out by the s and e tests below.
    const int sx = s >= 0 ? paint.strip.SlotCentre(static_cast<uint32_t>(s)) : bandLeft - 1;
    const int ex = e >= 0 ? paint.strip.SlotCentre(static_cast<uint32_t>(e)) : bandRight;
    {
        ScopedPen dotted(dc, PS_DOT, 1, SchemeColor(kColorDottedGrid));
        if (s >= 0 && sx >= bandLeft) Line(dc, sx, p0.top + 26, sx, p0.bottom - 15);
        if (e >= 0 && ex < bandRight) Line(dc, ex, p0.top + 26, ex, p0.bottom - 15);
    }
    const int left = std::max(sx, bandLeft) + 1;
    // The fill lies strictly between the two edges: with sx = 100 and ex = 150 it starts at 101
    // and is 49 wide, ending at 149. Equal or reversed ends give no positive width, and the method
    // returns before it creates a bitmap.
    const int width = std::min(ex, bandRight) - std::max(sx, bandLeft) - 1;
    const int height = p0.bottom - p0.top - 41;
    if (width <= 0 || height <= 0) return;
    HDC tint = CreateCompatibleDC(dc);
    // Made from dc and not from tint: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would be monochrome too.
    HBITMAP fill = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldFill = SelectObject(tint, fill);
    FillSolid(tint, RECT{0, 0, width, height}, DarkBackground() ? RGB(0, 0, 255) : RGB(255, 255, 0));
    // The constant alpha of 85 out of 255 lays the tint on at one third, so the grid and
    // statements beneath stay visible.
    AlphaBlend(dc, left, p0.top + 26, width, height, tint, 0, 0, width, height, BLENDFUNCTION{AC_SRC_OVER, 0, 85, 0});
    // The bitmap has to be selected out before it is deleted, since GDI does not delete one that
    // is still in a DC.
    SelectObject(tint, oldFill);
    DeleteObject(fill);
    DeleteDC(tint);
}

// Ex-rights marks along the bottom of the price pane.
void TTechForm::PaintExRightsMarks(const TechPaint& paint) {
    HDC dc = paint.dc;
    const std::vector<uint32_t> marked = ExRightsSlots(timeAxis, axisCount, paint.first, paint.capacity,
                                                       paint.dayPeriod, weights.records, weights.count);
    if (marked.empty()) return;
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorUnchanged));
    const int y0 = paneRects[0].bottom - 3;
    for (uint32_t k : marked) {
        const int x = paint.strip.SlotCentre(k);
        // Builds a small peak from vertical lines: they rise 1, 3 and 5 pixels at distances 3, 2
        // and 1 from the centre on both sides, and the centre line after the loop rises 6.
        for (int j = 0; j < 3; ++j) {
            Line(dc, x - 3 + j, y0, x - 3 + j, y0 - 1 - 2 * j);
            Line(dc, x + 3 - j, y0, x + 3 - j, y0 - 1 - 2 * j);
        }
        Line(dc, x, y0, x, y0 - 6);
    }
}

// Time labels, in the display zone.
void TTechForm::PaintTimeLabels(const TechPaint& paint) {
    HDC dc = paint.dc;
    // A copy, because timeAxis itself must stay in market time for the other layers, which look
    // bars up by it. Only the visible slots are converted, and the copy keeps its full length so
    // that slot numbers still index it.
    std::vector<uint32_t> shown(timeAxis, timeAxis + axisCount);
    const uint8_t market = attr.contract.Get().market;
    for (uint32_t k = paint.first; k < paint.end; ++k)
        shown[k] = ReferMgr().MarketToDisplay(market, PackedDateTime::FromValue(timeAxis[k])).Value();
    ScopedFont font(dc, MakeSchemeFont(kFontTrend));
    const HFONT axisFont = SelectedFont(dc);
    const auto labels = LayoutTimeLabels(
        paint.strip, shown.data(), axisCount, paint.capacity, paint.dayPeriod, paint.barLeft, paint.barRight,
        [&](const char* text) { return static_cast<int>(TextExtent(dc, axisFont, text).cx); });
    for (const AxisLabel& label : labels)
        PutText(dc, label.x, paint.axisY + 2, label.text.c_str(), SchemeColor(kColorChartTitle));
}

// The price pane of a spread: pane 0's outputs over the leg's bars, without overlays.
void TTechForm::PaintSpreadPane(const TechPaint& paint) {
    const RECT r0 = paint.drawing[0], c0 = paint.axis[0];
    const PaneHeadroom room = PaneHeadroomOf(r0.bottom - r0.top, paint.inverted);
    const bool percent = P1 && P1->GetChecked();
    uint32_t n = 0;
    const BarRecord* series = NodeBars(overlays, n);
    double lo = 0, hi = 0;
    const bool ok = Computed(panes[0]) && CalcIndexRange(panes[0], r0, paint.first, paint.capacity, timeAxis, axisCount,
                                                         series, n, &lo, &hi, paint.inverted, 0);
    if (ok)
        ExpandRange(lo, hi, room);
    else
        EmptyRange(lo, hi);
    // Stored with or without a range, so that no earlier picture's range remains for this pane.
    paneRanges[0][0] = lo;
    paneRanges[0][1] = hi;
    double base = 0;
    if (percent) {
        // The percentage base is the first output's value at the first visible slot that has a leg
        // bar. The lower end of the range stands in when no slot has a bar, there is no output, or
        // that bar is not computed.
        base = lo;
        CVxIndexVariable* output = panes[0] ? panes[0]->GetVariable(0) : nullptr;
        for (uint32_t k = paint.first; k < paint.end && output; ++k) {
            const int at = FindBarByTime(series, static_cast<int>(n), timeAxis[k]);
            if (at < 0) continue;
            if (static_cast<uint32_t>(at) < panes[0]->computedCount) base = output->GetValue(at);
            break;
        }
    }
    if (!panes[0]) return;
    // The scale is drawn even without a range, on the empty one, while the values are drawn only
    // if a range was found.
    DrawIndexScale(panes[0], offscreen, r0, c0, lo, hi, base, percent, paint.axisLeft, paint.inverted, paint.factor);
    if (ok)
        DrawIndex(panes[0], offscreen, r0, paint.first, paint.capacity, timeAxis, axisCount, series, n,
                  paint.zoom.width, paint.zoom.gap, lo, hi, paint.inverted, paint.factor, 0, paint.decorations, nullptr,
                  0, nullptr, 0, 0.0, 0);
}

// The price pane: the main bars' range joined with the overlays' on an absolute axis, each overlay on its own on a
// relative one; the overlays drawn under the main bars with the position and order marks.
void TTechForm::PaintPricePane(const TechPaint& paint) {
    const RECT r0 = paint.drawing[0], c0 = paint.axis[0];
    const PaneHeadroom room = PaneHeadroomOf(r0.bottom - r0.top, paint.inverted);
    const bool percent = P1 && P1->GetChecked();
    double lo = 0, hi = 0;
    bool ok = Computed(panes[0]) && CalcIndexRange(panes[0], r0, paint.first, paint.capacity, timeAxis, axisCount, bars,
                                                   barCount, &lo, &hi, paint.inverted, overlays ? 0 : 1);
    // Has to run before ExpandRange, so that headroom is added once, to the joined range. Main
    // bars from 100 to 110 and an overlay from 90 to 105 give 90 to 110 before headroom. An
    // overlay can also set ok when the main bars have no range.
    std::vector<TechOverlayRange> nodes = OverlayRanges(paint, room, lo, hi, ok);
    if (ok)
        ExpandRange(lo, hi, room);
    else
        EmptyRange(lo, hi);
    if (!overlayRelative)
        for (TechOverlayRange& r : nodes) r.lo = lo, r.hi = hi;
    // The range each overlay is drawn with is kept in its node as well.
    for (TechOverlayRange& r : nodes) r.node->range[0] = r.lo, r.node->range[1] = r.hi;
    paneRanges[0][0] = lo;
    paneRanges[0][1] = hi;
    double base = 0;
    if (percent) {
        // Percentages count from the open of the first visible slot that has a bar, or from the
        // lower end of the range if none has. Bars hold integer prices, so an open of 35250 at a
        // scale of 10 gives a base of 3525.
        base = lo;
        for (uint32_t k = paint.first; k < paint.end; ++k) {
            const int at = FindBarByTime(bars, static_cast<int>(barCount), timeAxis[k]);
            if (at < 0) continue;
            base = bars[at].open / paint.scale;
            break;
        }
    }
    if (!panes[0]) return;
    DrawIndexScale(panes[0], offscreen, r0, c0, lo, hi, base, percent, paint.axisLeft, paint.inverted, paint.factor);
    for (const TechOverlayRange& r : nodes)
        if (r.node->index->name[0])
            DrawIndex(r.node->index, offscreen, r0, paint.first, paint.capacity, timeAxis, axisCount, r.series, r.count,
                      paint.zoom.width, paint.zoom.gap, r.lo, r.hi, paint.inverted, 1.0, 0, paint.decorations, nullptr,
                      0, nullptr, 0, 0.0, 0);
    // ok may come from an overlay alone, so the main index is tested again before its bars are
    // drawn.
    if (!ok || !Computed(panes[0])) return;
    const bool marks = !(attr.property & kPropertyNoMarks);
    const QuoteRecord* quote = QuoteOfContract(attr.contract.Get());
    // Stays 0.0 when the contract has no quote.
    const double last = quote ? ValueOrZeroOf(quote->last) / paint.scale : 0.0;
    DrawIndex(panes[0], offscreen, r0, paint.first, paint.capacity, timeAxis, axisCount, bars, barCount,
              paint.zoom.width, paint.zoom.gap, lo, hi, paint.inverted, paint.factor, overlays ? 0 : 1,
              paint.decorations, marks ? positionMarks : nullptr, 4, marks ? orderMarks : nullptr, 4, last, 0);
}

// Each computed overlay's range; on an absolute axis they widen the main range (lo, hi, ok) as they come.
std::vector<TechOverlayRange> TTechForm::OverlayRanges(const TechPaint& paint, const PaneHeadroom& room, double& lo,
                                                       double& hi, bool& ok) const {
    std::vector<TechOverlayRange> nodes;
    for (COverlappedStock* node = overlays; node; node = node->next) {
        if (!Computed(node->index)) continue;
        TechOverlayRange r{node, nullptr, 0, 0, 0, false};
        r.series = NodeBars(node, r.count);
        r.ok = CalcIndexRange(node->index, paint.drawing[0], paint.first, paint.capacity, timeAxis, axisCount, r.series,
                              r.count, &r.lo, &r.hi, paint.inverted, 0);
        if (overlayRelative) {
            if (r.ok)
                ExpandRange(r.lo, r.hi, room);
            else
                EmptyRange(r.lo, r.hi);
        } else if (r.ok) {
            // The first valid range replaces lo and hi when the main bars gave none. They start at
            // 0, so joining an overlay from 90 to 105 with them would stretch the axis to 0 to
            // 105.
            if (ok) {
                lo = std::min(lo, r.lo);
                hi = std::max(hi, r.hi);
            } else {
                lo = r.lo, hi = r.hi, ok = true;
            }
        }
        // An overlay without a range is kept too, and on an absolute axis it takes the joined
        // range in PaintPricePane. Overlays that are not computed were passed over above.
        nodes.push_back(r);
    }
    return nodes;
}

// Sub panes, without headroom.
void TTechForm::PaintSubPanes(const TechPaint& paint) {
    for (int i = 1; i < PaneCount(); ++i) {
        if (!Computed(panes[i])) {
            // An empty range is stored for a pane with nothing to draw, so that the range of an
            // earlier picture does not linger.
            EmptyRange(paneRanges[i][0], paneRanges[i][1]);
            continue;
        }
        const RECT ri = paint.drawing[i];
        double lo = 0, hi = 0;
        if (!CalcIndexRange(panes[i], ri, paint.first, paint.capacity, timeAxis, axisCount, bars, barCount, &lo, &hi,
                            paint.subInverted, 1)) {
            EmptyRange(paneRanges[i][0], paneRanges[i][1]);
            continue;
        }
        paneRanges[i][0] = lo;
        paneRanges[i][1] = hi;
        // Sub panes show neither percentages nor converted prices, which is why base and percent
        // are 0 and the factor is 1.0.
        DrawIndexScale(panes[i], offscreen, ri, paint.axis[i], lo, hi, 0, 0, paint.axisLeft, paint.subInverted, 1.0);
        DrawIndex(panes[i], offscreen, ri, paint.first, paint.capacity, timeAxis, axisCount, bars, barCount,
                  paint.zoom.width, paint.zoom.gap, lo, hi, paint.subInverted, 1.0, 1, paint.decorations, nullptr, 0,
                  nullptr, 0, 0.0, 0);
    }
}

// The cursor slot follows the last mouse point while the crosshair is on.
void TTechForm::PlaceCursorBar(const TechPaint& paint) {
    // -1 stands for no slot. It remains when the crosshair is off or the mouse is outside the
    // bars, with the right edge and the time axis row counted as outside.
    cursorBar = -1;
    if (crosshairOn && axisCount > 0 && mousePoint.x >= paint.barLeft && mousePoint.x < paint.barRight &&
        mousePoint.y >= paint.titleY && mousePoint.y < paint.axisY)
        cursorBar = paint.strip.SlotAt(mousePoint.x);
}

void TTechForm::DrawOverlayLink(HDC given) {
    if (InArbitrage()) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    // True when no side panel stands to the right of the plot, which decides how far from the
    // right edge the link is placed.
    const bool panelAway = !SidePanelShown() || Panel1->GetAlign() == alLeft;
    int x = plotRect.right - (panelAway ? 265 : 225);
    const bool fits = x >= plotRect.left + 180 + infoLineWidth;
    auto* options = dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
    // Without an option link this one moves 60 pixels right, towards the free place. With the
    // plot's right edge at 1000 and no panel on that side, it goes from 735 to 795. The room test
    // above uses the place before the move. A missing calculator, or one of another type, comes
    // out of the cast as null and counts as no options.
    if (!(options && nameEntry && options->IsUnderlying(attr.contract.Get()))) x += 60;
    // A long title in a narrow cell (the side panel shown, so no information line) would run under the link.
    if (!fits || x < titleRowPosition) {
        // An empty rectangle contains no mouse point, and it also tells DrawInfoLine that there is
        // no link to draw again.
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
    // The same two tests as for the overlay link: clear of the information line, and clear of a
    // long title.
    if (x < plotRect.left + 180 + infoLineWidth || x < titleRowPosition) {
        linkRects[1] = RECT{};
        return;
    }
    DrawLink(dc, x, "查看期权", linkRects[1]);
}

void TTechForm::DrawLink(HDC dc, int x, const char* text, RECT& stored) {
    ScopedFont font(dc, MakeSchemeFont(kFontChartTitle, true));
    const SIZE size = TextExtent(dc, SelectedFont(dc), text);
    // Tests the mouse against the rectangle from the previous drawing, since the new one is stored
    // only at the end. A link whose rectangle was emptied is therefore drawn in its normal colour
    // first.
    const bool hot = mousePoint.x >= stored.left && mousePoint.x < stored.right && mousePoint.y >= stored.top &&
                     mousePoint.y < stored.bottom;
    // A COLORREF keeps blue in the high byte, so 0x875F0B is red 11, green 95, blue 135.
    const COLORREF colour = hot ? RGB(255, 150, 63) : DarkBackground() ? RGB(127, 190, 255) : 0x875F0B;
    SetBkMode(dc, TRANSPARENT);
    PutText(dc, x, 3, text, colour);
    stored = RECT{x, 3, x + size.cx, size.cy + 3};
}

void TTechForm::DrawInfoLine(HDC given) {
    if (loadPercent != 100 || SidePanelShown()) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc || !nameEntry) return;
    const int x0 = plotRect.left + 180;
    const RECT band{x0, 0, GetClientWidth() - (SidePanelShown() ? Panel1->GetWidth() : 0) - 1, 18};
    // The band is cleared first, because the line can be drawn again over an older one, and a
    // shorter text would leave the old end showing.
    FillSolid(dc, band, SchemeColor(kColorBackground));
    SetBkMode(dc, TRANSPARENT);
    int x = x0;
    {
        ScopedFont titleFont(dc, MakeSchemeFont(kFontChartTitle));
        x = PaintInfoLineFigures(dc, SelectedFont(dc), x0);
    }
    // Must be set before the links are handled, because their methods test it. If the figures run
    // from 180 to 700 the width is 520: a link starting at 735 is drawn again, while one starting
    // at 690 loses its rectangle.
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

// The figures of the information line from x0: the quote's time, last, open, high, low and previous price; the x
// after them.
int TTechForm::PaintInfoLineFigures(HDC dc, HFONT font, int x0) {
    const STKPTR contract = attr.contract.Get();
    const QuoteRecord* quote = QuoteOfContract(contract);
    const double scale = ChartPriceScale(nameEntry);
    const int decimals = nameEntry->decimals;
    // Zero means there is no reference price. The percentage is then left out, and the previous
    // price at the end shows dashes.
    const int32_t reference = quote ? ValueOrZeroOf(quote->prevSettlement) : 0;
    int x = x0;
    char text[96], format[32];
    const TickTime clock =
        ReferMgr().MarketTickToDisplay(contract.market, TickTime::FromValue(quote ? quote->time : 0));
    // The remainder keeps the hour within a day, so 25 is shown as 01.
    snprintf(text, sizeof text, "[%02d:%02d:%02d] 最新:", static_cast<int>(clock.hour) % 24,
             static_cast<int>(clock.minute), static_cast<int>(clock.second));
    x = TextAt(dc, font, x, 3, text, SchemeColor(kColorChartTitle));
    const int32_t last = quote ? ValueOrZeroOf(quote->last) : 0;
    if (last && reference) {
        // The format is built in two steps so that the decimals can vary: with two decimals it
        // becomes "%.2f %+.2f%%", which prints a text such as 3525.00 +0.43%.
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
    // Built again, because the last price may have left a format with a percentage in it, or none
    // at all when there was no last price. The previous price at the end uses this format too.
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
    // Only the caption depends on this: futures and varieties of kind 131 are labelled as previous
    // settlement, the others as previous close. The figure is prevSettlement in both cases.
    const bool settled = (variety && variety->kind == 131) || MarketKindOfContract(contract) == kMarketFutures;
    x = TextAt(dc, font, x, 3, settled ? "昨结:" : "昨收:", SchemeColor(kColorChartTitle));
    if (reference)
        snprintf(text, sizeof text, format, reference / scale);
    else
        strcpy(text, "---");
    return TextAt(dc, font, x, 3, text, SchemeColor(kColorChartTitle)) + 8;
}

void TTechForm::DrawSplitterDragLine(HDC given) {
    // A coordinate of -1 means there is no drag point yet, so there is no line to draw.
    if (!splitterDrag || crosshairPoint.x == -1 || crosshairPoint.y == -1) return;
    TechWindowDc painter(this, given);
    HDC dc = painter.Get();
    if (!dc) return;
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorCrosshair));
    // With an XOR pen, drawing the same line a second time restores the pixels beneath, so a line
    // can be removed without repainting the picture. The old mode is put back afterwards because
    // the DC may belong to the caller, whose later lines would otherwise be XORed as well.
    const int mode = SetROP2(dc, R2_XORPEN);
    Line(dc, BarAreaLeft(plotRect), crosshairPoint.y, BarAreaRight(plotRect), crosshairPoint.y);
    SetROP2(dc, mode);
}
