// TTechForm: the candlestick chart's mouse: pane boundaries and the time axis dragged, the rubber band started,
// indicators, overlays and the sub pane chosen by a click, lines drawn with the armed tool, picked up, carried,
// dropped and erased, the cursor kind over lines, boundaries and the axis, the crosshair and tags following the
// pointer, and the drawn-line menu.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/line_object.h"
#include "charts/line_property_dialog.h"
#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "charts/tech_form.h"
#include "charts/tech_period.h"
#include "charts/tech_settings.h"
#include "charts/tech_window_dc.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_range.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "win32/win32.h"

namespace {

// None of these three draws a line. FormMouseDown turns them into -1, so a press with one of them
// is tested against the lines already there instead of starting a new one.
constexpr int kToolEraser = 18, kToolDeleteAll = 19, kToolLuoli = 28;
// Rows left to either pane beside a dragged boundary, both for the cursor's confinement and for
// the row finally taken.
constexpr int kMinPaneHeight = 32;
// Pixels the pointer may stray on either axis before the tool tip goes; a distance of exactly 3
// still keeps it.
constexpr int kTipReach = 3;

// All four edges count as inside, so an empty rectangle still matches its own corner. Callers must
// test for a positive width themselves.
bool InRect(const RECT& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Right and bottom edges are excluded, and a title without width never matches.
bool InTitle(const CVxIndex* index, int x, int y) {
    const int32_t* r = index->titleRect;
    return r[2] > r[0] && x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
}

// Walks the chain to its end even after a selected entry is found, since every flag has to fall.
// The result tells the caller whether the picture changed.
bool ClearChain(CVxIndex* index) {
    bool any = false;
    for (; index; index = index->next) {
        any = any || index->selected;
        index->selected = 0;
    }
    return any;
}

// Tool kinds whose confinement in MoveEditedLine is reckoned from the first anchor alone, whatever
// their anchor count.
bool OneAnchorMove(unsigned kind) {
    return kind == 10 || kind == 15 || kind == 16 || kind == 17 || (kind >= 20 && kind <= 27);
}

// count is zeroed before the first test, so each failing path gives null together with 0. The
// records stay in the agent's buffer; no copy is made here.
const BarRecord* AgentBars(int32_t agent, uint32_t& count) {
    count = 0;
    CDataAgent* data = agent >= 0 ? GetDataAgent(agent) : nullptr;
    if (!data) return nullptr;
    void* buffer = nullptr;
    int n = 0;
    data->GetData(&buffer, &n);
    if (!buffer || n <= 0) return nullptr;
    count = static_cast<uint32_t>(n);
    return static_cast<const BarRecord*>(buffer);
}

}  // namespace

// Right and bottom edges are excluded, so a row shared as one pane's bottom and the next one's top
// belongs to the lower pane. -1 means no pane.
int TTechForm::PaneAt(int x, int y) const {
    for (int i = 0; i < PaneCount(); ++i) {
        const RECT& r = paneRects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
    }
    return -1;
}

bool TTechForm::InBarArea(int x) const {
    return x >= BarAreaLeft(plotRect) && x < BarAreaRight(plotRect);
}

// splitterDrag is the index of the pane below the dragged boundary, and 0 means no drag. With an
// upper pane starting at 100 and a lower one ending at 400, the row is held within 132 to 368.
int TTechForm::BoundaryRowFor(int y) const {
    if (splitterDrag < 1 || splitterDrag >= PaneCount()) return y;
    const RECT& upper = paneRects[splitterDrag - 1];
    const RECT& lower = paneRects[splitterDrag];
    const int top = upper.top + kMinPaneHeight;
    // std::clamp needs its upper bound not below its lower one. The inner maximum ensures that
    // when both panes together are lower than 64 rows, and the boundary then stays at the top
    // limit.
    return std::clamp(y, top, std::max(lower.bottom - kMinPaneHeight, top));
}

void TTechForm::CrosshairOff() {
    if (!crosshairOn) return;
    DrawCrosshairLines(nullptr);
    crosshairOn = false;
    // The tags on the axes go with the lines they mark.
    DrawAxisTags(true, nullptr);
    // -1 stands for no bar under the pointer, so the next idle move over a bar counts as a change
    // and brings the legends back.
    cursorBar = -1;
    DrawLegends(nullptr, false);
}

// Disarms on both sides: the shared armed tool and the form's own copy. The host and its tool box
// may be absent, and the tool is disarmed all the same.
void TTechForm::ReleaseArmedTool() {
    if (LineToolHost* host = GetLineToolHost())
        if (TLineToolBox* box = host->GetLineToolBox()) box->ReleaseToolButton();
    SetArmedLineTool(-1);
    armedTool = -1;
}

// Closes the gap so that lines fill slots 0 to lineCount - 1 and the slot behind them is null.
// Removing slot 0 of three moves slots 1 and 2 down, nulls slot 2 and leaves lineCount and
// currentLine at 2. Later lines change their slot numbers, so an index noted before the call no
// longer fits.
void TTechForm::RemoveLineAt(uint32_t slot) {
    if (slot >= lineCount) return;
    delete lines[slot];
    for (uint32_t i = slot; i + 1 < lineCount; ++i) lines[i] = lines[i + 1];
    lines[--lineCount] = nullptr;
    currentLine = lineCount;
}

// A press goes to the first taker in a fixed order: the two links, the time axis, a pane boundary,
// an existing line, and last either selection or the armed drawing tool. Each taker returns, so
// moving a test changes what wins where areas overlap. Line carrying is the one mode begun here
// that the button's release does not end.
void TTechForm::FormMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (DrawGrid1 && DrawGrid1->GetVisible()) return;
    Activate();
    if (button == mbLeft && InRect(linkRects[0], x, y) && linkRects[0].right > linkRects[0].left) {
        OverlayPickMenu();
        return;
    }
    if (button == mbLeft && InRect(linkRects[1], x, y) && linkRects[1].right > linkRects[1].left) {
        PostMessageA(PageWindow(), WM_CELL_SHOW_TBOARD, 0, reinterpret_cast<LPARAM>(this));
        return;
    }
    if (button != mbLeft) return;
    // crosshairPoint is borrowed as the drag's reference here. DragTimeAxis measures from it and
    // moves it along as bars are used up.
    if (barCount > 0 && axisCount > 0 && y >= plotRect.bottom - kChartTimeAxisRow && y < plotRect.bottom &&
        InBarArea(x)) {
        axisDrag = true;
        crosshairPoint = POINT{x, y};
        return;
    }
    const int pane = PaneAt(x, y);
    if (pane < 0) return;
    const RECT& r = paneRects[pane];
    const bool inPlot = InBarArea(x);
    // A boundary is grabbed on the first two rows of the pane below it or the last row of the pane
    // above. The first pane has no boundary at its top, the last none at its bottom.
    const bool topEdge = pane > 0 && y < r.top + 2;
    const bool bottomEdge = pane < PaneCount() - 1 && y >= r.bottom - 1;
    if (inPlot && (topEdge || bottomEdge)) {
        CrosshairOff();
        // Turns the grabbed edge into the index of the pane below the boundary. In pane 1 spanning
        // 100 to 200, row 101 gives 1, the boundary above, and row 199 gives 2, the boundary
        // below.
        splitterDrag = pane + (y >= r.top + 4 ? 1 : 0);
        const RECT& upper = paneRects[splitterDrag - 1];
        const RECT& lower = paneRects[splitterDrag];
        ClipCursorToControl(this, BarAreaLeft(plotRect), upper.top + kMinPaneHeight, BarAreaRight(plotRect),
                            std::max(lower.bottom - kMinPaneHeight, upper.top + kMinPaneHeight));
        // DrawSplitterDragLine is called without a position, so the point has to be stored first.
        crosshairPoint = POINT{x, y};
        DrawSplitterDragLine(nullptr);
        return;
    }
    int armed = GetArmedLineTool();
    // Noted before armed is reset on the next line; afterwards an eraser press would look like one
    // with no tool.
    const bool eraser = armed == kToolEraser;
    if (armed == kToolEraser || armed == kToolDeleteAll || armed == kToolLuoli) armed = -1;
    armedTool = armed;

    // Existing lines answer only while no drawing tool is armed. With one armed, a press on a line
    // goes on to DrawNewLine.
    if (armed == -1 && lineCount > 0) {
        TechWindowDc painter(this, nullptr);
        // lineEditState is 0 when no line is in hand, 1 while a new one is being placed and 2
        // while an existing one is carried.
        if (lineEditState == 0) {
            const POINT p{x, y};
            // The first hit ends the search, so where lines overlap the one in the lowest slot is
            // taken.
            for (uint32_t i = 0; i < lineCount; ++i) {
                TLine* line = lines[i];
                const int hit = line ? line->HitTest(&p) : -1;
                if (hit == -1) continue;
                currentLine = i;
                if (eraser) {
                    // The eraser takes the line without asking.
                    RemoveLineAt(i);
                    SaveLines();
                    ReleaseArmedTool();
                    RedrawChart(true);
                    cursorKind = 0;
                    return;
                }
                if (Panel2->GetVisible()) {
                    CrosshairOff();
                    Panel2->SetVisible(false);
                }
                cursorKind = hit == static_cast<int>(LINE_HIT_BODY) ? 3 : 6;
                // The hit code is kept because MoveEditedLine uses it as the index of the anchor
                // to move, as long as it is below anchorCount.
                line->current = static_cast<uint32_t>(hit);
                line->MouseDown(x, y, painter.Get());
                // From here the line follows the pointer without the button being held:
                // FormMouseUp leaves state 2 alone, and the next press drops the line.
                lineEditState = 2;
                return;
            }
        } else if (lineEditState == 2 && currentLine < lineCount && lines[currentLine]) {
            // The second press. If the line reports itself placed, it is saved and currentLine
            // goes back to the free slot; otherwise state 2 stays and the line remains in hand.
            TLine* line = lines[currentLine];
            line->MouseDown(x, y, painter.Get());
            if (line->state == LINE_PLACED) {
                SaveLines();
                currentLine = lineCount;
                lineEditState = 0;
            }
            cursorKind = 2;
            RedrawChart(true);
            return;
        }
    }
    // With all 128 slots taken, a press with a drawing tool selects like one without a tool, which
    // keeps DrawNewLine inside the array.
    if (armed == -1 || lineCount >= 128) {
        if (SelectAt(pane, x, y)) {
            Invalidate(ChartDirty::Picture);
        }
        return;
    }
    DrawNewLine(armed, pane, x, y);
}

// Clears the old selection, then looks for one indicator at the point, by title in the legend row
// and by its drawing below. The result is true when a selection flag changed and the caller must
// repaint. A press below the legend row also starts the zone rectangle, whether or not an
// indicator was hit.
bool TTechForm::SelectAt(int pane, int x, int y) {
    const RECT& r = paneRects[pane];
    if (pane >= 1 && pane != activeSubPane) {
        // The frame moves to the clicked pane's value axis with the next composition.
        activeSubPane = pane;
        RedrawChart(true);
        // A press beside the bars that just made this pane active ends here with the selection
        // kept. In a pane already active it runs on and clears the selection.
        if (!InBarArea(x)) return false;
    }
    bool changed = false;
    const bool arbitrage = InArbitrage();
    if (!arbitrage)
        for (COverlappedStock* node = overlays; node; node = node->next) changed = ClearChain(node->index) || changed;
    // ClearChain stands left of the || on purpose: the other way round, the first true would stop
    // the remaining chains from being cleared.
    for (int i = 0; i < PaneCount(); ++i) changed = ClearChain(panes[i]) || changed;
    CVxIndex* head = panes[pane];
    // Only the pane's first indicator answers in pane 0 with overlays or a leg; their own legends stand behind it.
    CVxIndex* chainEnd = pane == 0 && overlays && head ? head->next : nullptr;
    auto select = [&](CVxIndex* index) {
        index->selected = 1;
        changed = true;
    };
    if (!InBarArea(x)) return changed;
    if (y < r.top + kPaneLegendRow) {
        CVxIndex* chosen = nullptr;
        // The leg has no indicator of its own to select, so a hit on its title selects pane 0's
        // first indicator, which carries the spread.
        if (pane == 0 && arbitrage) {
            if (overlays && overlays->index && InTitle(overlays->index, x, y)) chosen = head;
        } else if (pane == 0) {
            for (COverlappedStock* node = overlays; node && !chosen; node = node->next)
                if (node->index && InTitle(node->index, x, y)) chosen = node->index;
        }
        // Overlay titles were asked first; the pane's own chain is searched only when none of them
        // matched.
        for (CVxIndex* index = head; !chosen && index && index != chainEnd; index = index->next)
            if (InTitle(index, x, y)) chosen = index;
        if (chosen) select(chosen);
        return changed;
    }
    if (barCount == 0 || !timeAxis) return changed;
    const BarStrip strip = Strip();
    const ZoomStep step = ZoomStepOf(zoomLevel);
    const RECT area{r.left, r.top, r.right, r.bottom - kPaneBottomInset};
    // The hit test must mirror values as the drawing does. The menu item alone reverses pane 0;
    // the other panes also need ChartReverseSub.
    const uint8_t reverse = (N37 && N37->GetChecked() && (pane == 0 || ChartReverseSub)) ? 1 : 0;
    const POINT p{x, y};
    const uint32_t first = strip.FirstVisible();
    // Raised to 0 before the cast, since a negative count would turn into a huge unsigned one.
    const uint32_t visible = static_cast<uint32_t>(std::max(strip.FullCount(), 0));
    CVxIndex* hit = nullptr;
    if (pane == 0 && !arbitrage) {
        for (COverlappedStock* node = overlays; node && !hit; node = node->next) {
            if (!node->index) continue;
            uint32_t count = 0;
            const BarRecord* series = AgentBars(node->agent1, count);
            // A relative overlay hit-tests on its own range; an absolute one shares the pane's.
            if (HitTestIndex(node->index, p, area, first, visible, timeAxis, axisCount, series, count, step.width,
                             step.gap, paneRanges[0][0], paneRanges[0][1], reverse))
                hit = node->index;
        }
    }
    // Pane 0's spread holds one value for each of the leg's bars, so in arbitrage it is tested
    // against the leg's records and not the main ones.
    const BarRecord* series = bars;
    uint32_t count = barCount;
    if (pane == 0 && arbitrage && overlays) series = AgentBars(overlays->agent1, count);
    for (CVxIndex* index = head; !hit && index && index != chainEnd; index = index->next)
        if (HitTestIndex(index, p, area, first, visible, timeAxis, axisCount, series, count, step.width, step.gap,
                         paneRanges[pane][0], paneRanges[pane][1], reverse))
            hit = index;
    if (hit) select(hit);
    ClipCursorToControl(this, BarAreaLeft(plotRect), r.top + kPaneLegendRow, BarAreaRight(plotRect),
                        r.bottom - kPaneBottomInset);
    // Both corners start at the press, and FormMouseMove moves only the second. Releasing without
    // a move therefore leaves a rectangle of no size.
    zoneCorners[0] = zoneCorners[2] = x;
    zoneCorners[1] = zoneCorners[3] = y;
    zoneSelecting = true;
    zoneDrawn = false;
    return changed;
}

// Serves each press made with a drawing tool. The first creates the object in the free slot, and
// the following ones reach the same object through currentLine until it reports itself placed.
// Only then are the tool released and the line saved.
void TTechForm::DrawNewLine(int armed, int pane, int x, int y) {
    // Tested before anything is created, so a refusal leaves no object to take back. A non-null
    // overlays covers the arbitrage leg too, as it sits in the same chain.
    if (armed == 13 || armed == 14) {
        const char* refusal = nullptr;
        if (pane != 0) {
            refusal = "线性回归带和回归通道只能在主图上绘制。  ";
        } else if (overlays || !panes[0] ||
                   !(SameIndexName(panes[0]->name, "K") || SameIndexName(panes[0]->name, "BAR") ||
                     SameIndexName(panes[0]->name, "TWR"))) {
            refusal = "线性回归带和回归通道只能在非商品叠加状态下的 K 线、BAR 线和宝塔线上绘制。  ";
        }
        if (refusal) {
            MessageBoxA(GetHandle(), refusal, "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
            return;
        }
    }
    // Brings a stray index back to the first free slot. FormMouseDown has already turned away a
    // full set, so lineCount is below 128 here.
    if (currentLine > lineCount || currentLine >= 128) currentLine = lineCount;
    // A null slot means a new line; an object already there is one still being placed, and this
    // press gives it its next point.
    if (!lines[currentLine]) {
        TLine* made = CreateLineObject(static_cast<unsigned>(armed));
        if (!made) return;
        lines[currentLine] = made;
        ++lineCount;
    }
    TLine* line = lines[currentLine];
    InitLineContext(line->context, pane);
    LinePoint at;
    at.x = x;
    at.y = y;
    const bool freeStart = armed == 1 || armed == 2 || armed == 3 || armed == 9 || armed == 12;
    // Only the clamp's answer is used; MouseDown below still gets the raw coordinates. The five
    // free kinds may start even where the clamp reports true.
    if (line->ClampPoint(&at, false) && !freeStart) return;
    TechWindowDc painter(this, nullptr);
    if (line->MouseDown(x, y, painter.Get()) == 0) {
        // The text dialog was cancelled: the object goes and the tool with it.
        delete line;
        lines[currentLine] = nullptr;
        --lineCount;
        currentLine = lineCount;
        cursorKind = 0;
        ReleaseArmedTool();
        if (CanFocus()) SetFocus();
        return;
    }
    // State 1 sends the following moves to MoveEditedLine. A tool finished by a single press falls
    // straight back to 0 below.
    lineEditState = 1;
    if (line->state == LINE_PLACED) {
        ReleaseArmedTool();
        cursorKind = 0;
        SaveLines();
        currentLine = lineCount;
        lineEditState = 0;
        // What was drawn while placing it stands only on the window: the picture takes the line in.
        RedrawChart(true);
    } else {
        cursorKind = 1;
    }
}

// A move goes to one mode only: boundary drag, axis drag, zone rectangle, line in hand, and the
// idle handling when none of these runs. The modes are set by FormMouseDown and its helpers, and
// their order here decides which one sees the move.
void TTechForm::FormMouseMove(TObject* sender, TShiftState, int x, int y) {
    if (HandleAllocated()) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetHandle(), HOVER_DEFAULT};
        if (!mouseTracking) {
            _TrackMouseEvent(&track);
            mouseTracking = hoverArmed = true;
        } else if (!hoverArmed) {
            // Windows ends hover tracking once it has sent the hover message, while leave tracking
            // goes on. So only the hover half is requested again.
            track.dwFlags = TME_HOVER;
            _TrackMouseEvent(&track);
            hoverArmed = true;
        }
    }
    ChartServices* services = GetChartServices();
    if (DrawGrid1 && DrawGrid1->GetVisible()) {
        // An x of -1 in tipAnchor means no tool tip is up.
        if (tipAnchor.x != -1) {
            if (services) services->HideToolTip();
            tipAnchor = POINT{-1, -1};
        }
        return;
    }
    if (tipAnchor.x != -1 && (std::abs(x - tipAnchor.x) > kTipReach || std::abs(y - tipAnchor.y) > kTipReach)) {
        if (services) services->HideToolTip();
        tipAnchor = POINT{-1, -1};
    }
    mousePoint = POINT{x, y};
    if (splitterDrag) {
        // Called once with the old row and once with the new one; crosshairPoint must change
        // between the two calls.
        DrawSplitterDragLine(nullptr);
        crosshairPoint = POINT{x, BoundaryRowFor(y)};
        DrawSplitterDragLine(nullptr);
        return;
    }
    if (axisDrag) {
        if (barCount > 0) DragTimeAxis(x);
        return;
    }
    if (zoneSelecting) {
        DrawZoomRect(nullptr);
        zoneCorners[2] = x;
        zoneCorners[3] = y;
        DrawZoomRect(nullptr);
        return;
    }
    // The slot is checked for null as well, because currentLine may point at the free slot behind
    // the last line.
    if ((lineEditState == 1 || lineEditState == 2) && currentLine < 128 && lines[currentLine]) {
        MoveEditedLine(x, y);
        return;
    }
    IdleMouseMove(sender, x, y);
}

// Scrolls by whole bars, dragging right towards older ones. With a pitch of 8 and a move of 20
// pixels, n is 2 and the reference advances by 16, so the remaining 4 pixels count towards the
// next step. Moves shorter than one bar change nothing and simply add up.
void TTechForm::DragTimeAxis(int x) {
    const BarStrip strip = Strip();
    const double pitch = strip.Pitch();
    const int dx = x - crosshairPoint.x;
    if (pitch <= 0 || std::abs(dx) < pitch) return;
    const int n = static_cast<int>(std::trunc(dx / pitch));
    // The first bar shown when the view stands at the newest end: 1000 bars with 150 on screen
    // give 850, and a series that fits entirely gives 0.
    const int64_t newest = std::max<int64_t>(int64_t(barCount) - strip.DefaultCount(), 0);
    if (fixedFirstBar == -1) {
        // The first step only leaves the newest bars: the chart stops following them where it stands.
        if (n > 0 && newest > 0) {
            fixedFirstBar = static_cast<int32_t>(newest);
            // No more older bars are left than the drag asks for, so the series is rebuilt and the
            // indicators recalculated. The rebuild can change barCount, which is why the pinned
            // bar is checked afterwards.
            if (newest <= n) {
                BuildBarSeries(false, false, 1);
                CalcIndicators(nullptr, false);
            }
            if (fixedFirstBar >= static_cast<int64_t>(barCount)) fixedFirstBar = -1;
            Invalidate(ChartDirty::Picture);
        }
    } else if (n > 0) {
        if (fixedFirstBar != 0) fixedFirstBar = std::max(fixedFirstBar - n, 0);
        Invalidate(ChartDirty::Picture);
    } else {
        // n is negative here, so the subtraction moves towards newer bars. With 1000 bars and 150
        // shown, going from 840 by -12 gives 852, which reaches 850 and returns the chart to
        // following the newest bar.
        fixedFirstBar -= n;
        if (fixedFirstBar >= std::max<int64_t>(int64_t(barCount) - Strip().DefaultCount(), 0)) fixedFirstBar = -1;
        Invalidate(ChartDirty::Picture);
    }
    const int moved = static_cast<int>(std::trunc(n * pitch));
    // With a pitch below one pixel the bars moved may amount to no whole pixel: pitch 0.4 and a
    // move of 1 give n = 2 and 0.8, truncated to 0. The reference then jumps to the pointer, or
    // the same pixel would be counted again on the next move.
    crosshairPoint.x = moved == 0 ? x : crosshairPoint.x + moved;
}

// Takes both a line being placed (state 1) and one picked up (state 2). The tool kind decides who
// does the work: MouseMove with the window's device context, MoveBy, or a direct change of the
// anchors followed by a redraw.
void TTechForm::MoveEditedLine(int x, int y) {
    TLine* line = lines[currentLine];
    RECT box = line->context.plotRect;
    if (lineEditState == 2 && line->dragMode == LINE_DRAG_WHOLE && line->anchorCount > 0) {
        // A line carried whole stays inside the plot: the confinement shrinks by the grab's distance to its ends.
        const LinePoint& a0 = line->anchors[0];
        if (OneAnchorMove(line->toolKind) || line->anchorCount < 2) {
            box.left += line->grabX - a0.x;
            if (a0.y < line->grabY)
                box.top += line->grabY - a0.y;
            else
                box.bottom -= a0.y - line->grabY;
        } else {
            // With ends at x 100 and 180 and the grab at 130, left is 30 and right is 50, so a
            // plot from 0 to 600 leaves the pointer 30 to 550. At 550 the right end just touches
            // 600.
            const LinePoint& a1 = line->anchors[1];
            const int left = line->grabX - std::min(a0.x, a1.x), right = std::max(a0.x, a1.x) - line->grabX;
            const int top = line->grabY - std::min(a0.y, a1.y), bottom = std::max(a0.y, a1.y) - line->grabY;
            // A negative distance means the grab lies beyond both ends on that side; applying it
            // would widen the box past the plot.
            if (left > 0) box.left += left;
            if (right > 0) box.right -= right;
            if (top > 0) box.top += top;
            if (bottom > 0) box.bottom -= bottom;
        }
    }
    ClipCursorToControl(this, box.left, box.top, box.right, box.bottom);
    const unsigned kind = line->toolKind;
    TechWindowDc painter(this, nullptr);
    if (kind == 5 || kind == 6 || kind == 29 || kind == 10) {
        if (lineEditState == 1) {
            line->MouseMove(x, y, painter.Get());
        } else {
            if (line->dragMode == LINE_DRAG_WHOLE) {
                line->MoveBy(x, y);
            } else if (line->current < line->anchorCount) {
                // Only the grabbed anchor follows the pointer; the other one stays, so the line
                // turns or stretches around it.
                line->anchors[line->current].x = x;
                line->anchors[line->current].y = y;
                line->anchors[line->current].flag = 2;
            }
            // The levels derive from the two anchors and would keep their old places if they were
            // not worked out again before the redraw.
            if (line->anchorCount >= 2) {
                if (kind == 5) line->CalcGoldenLevels(line->anchors[0], line->anchors[1]);
                if (kind == 6) line->CalcPercentLevels(line->anchors[0], line->anchors[1]);
                if (kind == 29) line->CalcComplexPercentLevels(line->anchors[0], line->anchors[1]);
            }
            RedrawChart(true);
        }
    } else if (kind >= 15 && kind <= 23) {
        // These kinds move as a whole in either state, so their placing needs no separate path.
        line->MoveBy(x, y);
        RedrawChart(true);
    } else {
        line->MouseMove(x, y, painter.Get());
    }
    ClipCursorToControlRect(this, nullptr);
}

// Settles the cursor kind first, with the time axis and the boundaries ahead of the lines, then
// updates what follows the pointer. A null sender keeps the cursor kind already set, and if that
// is not 0 the lines are not tested.
void TTechForm::IdleMouseMove(TObject* sender, int x, int y) {
    if (sender) cursorKind = 0;
    const int last = PaneCount() - 1;
    if (y >= plotRect.bottom - kChartTimeAxisRow && y < plotRect.bottom && InBarArea(x)) {
        cursorKind = 7;
    } else if (const int pane = PaneAt(x, y);
               pane >= 0 && InBarArea(x) &&
               ((pane > 0 && y < paneRects[pane].top + 2) || (pane < last && y >= paneRects[pane].bottom - 1))) {
        cursorKind = 4;
    }
    if (cursorKind == 0) {
        const int armed = GetArmedLineTool();
        const bool eraser = armed == kToolEraser;
        if (armed == -1 || eraser || armed == kToolDeleteAll || armed == kToolLuoli) {
            const POINT p{x, y};
            bool found = false;
            for (uint32_t i = 0; i < lineCount && !found; ++i) {
                TLine* line = lines[i];
                if (!line) continue;
                const int hit = line->HitTest(&p);
                const uint8_t hover = hit != -1 ? 1 : 0;
                // A redraw is asked for only when the flag flips, not on each move over the same
                // line.
                if (line->hover != hover) {
                    line->hover = hover;
                    RedrawChart(true);
                }
                if (hit == -1) continue;
                found = true;
                // Over a body the kind is 2 for a placed line and 3 for one not placed; over an
                // anchor it is 6. The eraser shows 5 in both cases.
                if (hit == static_cast<int>(LINE_HIT_BODY))
                    cursorKind = eraser ? 5 : (line->state != LINE_PLACED ? 3 : 2);
                else
                    cursorKind = eraser ? 5 : 6;
            }
        } else {
            cursorKind = 1;
        }
    }
    DrawLuoliText(nullptr);
    if (!crosshairOn || barCount == 0 || !timeAxis) {
        DrawOverlayLink(nullptr);
        DrawOptionLink(nullptr);
        return;
    }
    const int slot = Strip().SlotAt(x);
    // The legends depend on the bar alone, so moves within one bar's width leave them as they are.
    if (slot != cursorBar) {
        cursorBar = slot;
        DrawLegends(nullptr, true);
    }
    if (x != crosshairPoint.x || y != crosshairPoint.y) {
        // Tags and lines are first handled at the old point, then crosshairPoint changes, then
        // they are drawn at the new one. Storing the point earlier would leave the old marks
        // without their position.
        DrawAxisTags(true, nullptr);
        DrawCrosshairLines(nullptr);
        crosshairPoint = POINT{x, y};
        DrawAxisTags(false, nullptr);
        DrawCrosshairLines(nullptr);
        UpdateInfoWindow();
    }
    DrawOverlayLink(nullptr);
    DrawOptionLink(nullptr);
}

// Ends the three drags that last while the button is held: boundary, time axis and zone. A line in
// hand is not touched here, as it is dropped by a press.
void TTechForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int x, int y) {
    if (DrawGrid1 && DrawGrid1->GetVisible()) return;
    if (splitterDrag) {
        ClipCursorToControlRect(this, nullptr);
        DrawSplitterDragLine(nullptr);
        // Limited by the same function as the drag line, so the boundary lands where the line
        // stood. Both panes get the same row and stay adjacent.
        const int row = BoundaryRowFor(y);
        paneRects[splitterDrag - 1].bottom = row;
        paneRects[splitterDrag].top = row;
        // The rectangles are turned back into ratios, and a second copy is kept in keptRatios.
        RatiosFromPaneRects(paneRects, PaneCount(), paneRatios);
        memcpy(keptRatios, paneRatios, sizeof keptRatios);
        splitterDrag = 0;
        // No pointer position equals this, so the next idle move sees a change and draws the
        // crosshair afresh.
        crosshairPoint = POINT{-1, -1};
        // FormMouseDown switched the crosshair off for the drag; a visible Panel2 tells that it
        // should come back.
        if (Panel2->GetVisible()) crosshairOn = true;
        UpdateLineContexts();
        Invalidate(ChartDirty::Picture);
        return;
    }
    if (axisDrag) {
        axisDrag = false;
        crosshairPoint = POINT{-1, -1};
        Invalidate(ChartDirty::Picture);
        return;
    }
    if (zoneSelecting) FinishZoneSelection(x, y);
}

// Hit tests need client coordinates while the menus open at screen ones, so both are kept. The
// slot of the line hit travels in DelLine's Tag, which the three menu handlers below read. A line
// under the pointer also keeps the general menu from opening.
void TTechForm::FormContextPopup(int screenX, int screenY) {
    POINT p{screenX, screenY};
    if (HandleAllocated()) ::ScreenToClient(GetHandle(), &p);
    for (uint32_t i = 0; i < lineCount; ++i) {
        if (!lines[i] || lines[i]->HitTest(&p) == -1) continue;
        if (DelPopMenu && DelLine) {
            DelLine->Tag = static_cast<NativeInt>(i);
            DelPopMenu->Popup(screenX, screenY);
        }
        return;
    }
    PopupMenuAt(screenX, screenY);
}

void TTechForm::DelLineClick(TObject*) {
    const NativeInt slot = DelLine ? DelLine->Tag : -1;
    // The slot was noted when the menu opened, so it is checked against the present count before
    // use.
    if (slot < 0 || static_cast<uint32_t>(slot) >= lineCount) return;
    RemoveLineAt(static_cast<uint32_t>(slot));
    // RemoveLineAt leaves currentLine at the free slot, so a state of 2 would refer to a line no
    // longer there.
    lineEditState = 0;
    cursorKind = 0;
    SaveLines();
    RedrawChart(true);
}

// The slot only proves that the menu was opened on a line that still exists; the deletion then
// takes them all.
void TTechForm::A1Click(TObject*) {
    const NativeInt slot = DelLine ? DelLine->Tag : -1;
    if (slot < 0 || static_cast<uint32_t>(slot) >= lineCount) return;
    if (MessageBoxA(GetHandle(), "删除该品种当前周期上的所有自画线吗？  ", "确认",
                    MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
        return;
    lineEditState = 0;
    DeleteAllLines();
    cursorKind = 0;
}

// Lets the user edit anchors by date and price, then snaps each date to an entry of the time axis.
// Without bars or an axis there is nothing to snap to, hence the early return.
void TTechForm::N35Click(TObject*) {
    const NativeInt slot = DelLine ? DelLine->Tag : -1;
    if (slot < 0 || static_cast<uint32_t>(slot) >= lineCount || barCount == 0 || !timeAxis) return;
    TLine* line = lines[slot];
    if (!line || line->anchorCount == 0) return;
    auto* dialog = new TLinePropertyDlg(0, nameEntry, this, line);
    // The earlier values are put back rather than zeros, so a dialog opened while another holds
    // these flags does not clear them.
    const uint8_t modal = ModalDialogActive, hotKeys = HotKeysBlocked;
    ModalDialogActive = 1;
    HotKeysBlocked = 1;
    const bool ok = dialog->ShowModal() == mrOk;
    ModalDialogActive = modal;
    HotKeysBlocked = hotKeys;
    if (ok) {
        line->color = dialog->color;
        const bool days = IsDayPeriod(static_cast<int8_t>(attr.period));
        for (int i = 0; i < dialog->pointCount && i < line->anchorCount; ++i) {
            PackedDateTime date = PackedDateTime::FromValue(dialog->points[i].time);
            // In day periods the time of day is dropped, so that only the date decides which bar
            // is found.
            if (days) date.hour = 0, date.minute = 0;
            // The first axis entry not earlier than the date, or the last one when the date lies
            // behind them all. On an axis of 10, 20 and 30, an entry of 15 takes 20 and one of 35
            // takes 30.
            const uint32_t at = std::min(LowerBoundTime(timeAxis, axisCount, date.Value()), axisCount - 1);
            // The anchor gets the axis's own time, not the typed one. Time and price are both set
            // before ToScreen turns them into coordinates.
            line->anchors[i].time = timeAxis[at];
            line->anchors[i].price = dialog->points[i].price;
            line->anchors[i].ToScreen(line->context);
        }
        SaveLines();
        RedrawChart(true);
        cursorKind = 0;
    }
    delete dialog;
}
