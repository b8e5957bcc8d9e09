// TTechForm: the candlestick chart's keys: the day's trend or the quote board by Enter, leaving the crosshair,
// overlays and the chart by Esc, the crosshair stepped bar by bar, the bars scrolled, paged and zoomed, contracts
// stepped with the history loaded once on release, Delete on what the pointer or a click selected, and Esc leaving
// the bar table.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/line_object.h"
#include "charts/tech_form.h"
#include "charts/tech_render.h"
#include "charts/tech_period.h"
#include "charts/tech_settings.h"
#include "core/window_messages.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/contract_step_list.h"
#include "views/mv_cmd_box.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "vcl/grids.h"
#include "win32/win32.h"

namespace {

// With this bit of attr.property set, Enter acts as a double click at the pointer; without it,
// Enter goes to RepfmClick.
constexpr uint32_t kPropertyEnterTogglesCrosshair = 0x200;

}  // namespace

// True when no splitter or axis drag is under way and there are both bars and a time axis, so the
// callers can index timeAxis.
bool TTechForm::ChartIdle() const {
    return splitterDrag == 0 && !axisDrag && barCount > 0 && timeAxis && axisCount > 0;
}

// FormKeyDown zeroes the key it is given by reference, here this function's own copy. Shift is
// passed as held, so Left and Right page by half a picture and Home and End move the picture
// rather than the crosshair.
void TTechForm::SimulatedKeyDown(WORD key) {
    FormKeyDown(nullptr, key, ssShift);
}

void TTechForm::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
    if (DrawGrid1 && DrawGrid1->GetVisible()) {
        // The grid keeps every key; Esc alone also brings the picture back.
        if (key == VK_ESCAPE) HideBarGrid();
        return;
    }
    const WORD pressed = key;
    // Zero tells the VCL the key is used up. That holds for the keys the switch ignores as well;
    // only the bar table above leaves the key as it came.
    key = 0;
    // Other keys may read the scale or the bars of the picture, so a change still waiting is drawn
    // first. Scroll and zoom keys skip this, and a held key then costs one render for many
    // presses.
    if (render.due && !ScrollOrZoomKey(pressed, shift)) RenderNow();
    const bool ctrl = shift & ssCtrl, shifted = shift & ssShift;
    const bool idle = ChartIdle();
    switch (pressed) {
        case VK_RETURN:
            EnterKey();
            return;
        case VK_ESCAPE:
            EscapeKey();
            return;
        case VK_PRIOR:
        case VK_NEXT:
            StepContract(pressed == VK_NEXT);
            return;
        case VK_HOME:
        case VK_END:
            if (!crosshairOn || !idle) return;
            if (ctrl || shifted) {
                // fixedFirstBar is the index of the leftmost bar while the picture is pinned; -1
                // lets it follow the newest bars.
                fixedFirstBar = pressed == VK_HOME ? 0 : -1;
                Invalidate(ChartDirty::Picture);
            } else {
                PlaceCrosshairAtEdge(pressed == VK_END);
            }
            return;
        case VK_LEFT:
        case VK_RIGHT:
            if (!idle) return;
            if (ctrl || shifted)
                PageBars(pressed == VK_RIGHT, ctrl);
            else
                StepCrosshairBar(pressed == VK_RIGHT);
            return;
        case VK_UP:
        case VK_DOWN:
            if (SidePanelShown() && browseMode) {
                StepDealGridRow(pressed);
                return;
            }
            ZoomKey(pressed == VK_UP);
            return;
        case VK_DELETE:
            DeleteSelection();
            return;
        default:
            return;
    }
}

// Tells the keys that move the picture from those that move the crosshair: Left, Right, Home and
// End scroll only with Ctrl or Shift. Without them they place the pointer by paneRanges, which
// must be up to date.
bool TTechForm::ScrollOrZoomKey(WORD key, TShiftState shift) {
    const bool modified = (shift & ssCtrl) || (shift & ssShift);
    switch (key) {
        case VK_UP:
        case VK_DOWN:
            return true;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
            return modified;
        default:
            return false;
    }
}

// The second half of StepContract: holding Page Up or Page Down runs through contracts showing
// only their quotes, and the release loads the one it stopped at.
void TTechForm::FormKeyUp(TObject*, WORD& key, TShiftState) {
    const WORD released = key;
    key = 0;
    if ((released != VK_PRIOR && released != VK_NEXT) || (DrawGrid1 && DrawGrid1->GetVisible())) return;
    LoadShownContract(false);
}

void TTechForm::EnterKey() {
    const bool idle = ChartIdle();
    // With the crosshair on a day bar, Enter asks the page for that date's trend. A pointer off
    // the bars falls through to the cases below.
    if (crosshairOn && idle && IsDayPeriod(static_cast<int8_t>(attr.period))) {
        const int slot = Strip().SlotAt(mousePoint.x);
        if (slot >= 0 && static_cast<uint32_t>(slot) < barCount) {
            PostMessageA(PageWindow(), WM_CELL_SHOW_TREND, timeAxis[slot], reinterpret_cast<LPARAM>(this));
            return;
        }
    }
    if (!(attr.property & kPropertyEnterTogglesCrosshair)) {
        RepfmClick(nullptr);
    } else if (idle) {
        OnDoubleClick(0, MAKELPARAM(mousePoint.x, mousePoint.y));
    }
}

// Each press leaves one layer: first Panel2 with the crosshair, then the overlays or the
// arbitrage, and with neither left the chart itself.
void TTechForm::EscapeKey() {
    if (Panel2->GetVisible()) {
        CrosshairOff();
        Panel2->SetVisible(false);
        if (CanFocus()) SetFocus();
        return;
    }
    if (overlays) {
        // Arbitrage keeps its second contract in the overlay list too, so a list that isn't empty
        // can mean either mode.
        if (InArbitrage())
            CancelArbitrage();
        else
            RemoveOverlays();
        Invalidate(ChartDirty::Picture);
        PostToMainFrame(WM_UPDATE_SUBSCRIPTION);
        return;
    }
    PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
}

void TTechForm::ZoomKey(bool wider) {
    if (barCount == 0) return;
    if (wider) {
        if (zoomLevel >= kMaxZoomLevel) return;
        ++zoomLevel;
    } else {
        if (zoomLevel <= 0) return;
        --zoomLevel;
        // Counted after the level went down, so this is the number of bars the new, narrower zoom
        // has room for.
        const int fit = Strip().DefaultCount();
        // Too few bars to fill the picture: the series is built again, and the indicators with it,
        // since their values are kept per bar.
        if (static_cast<int64_t>(barCount) < fit) {
            BuildBarSeries(false, true, 1);
            CalcIndicators(nullptr, false);
        }
        // A pinned picture that now reaches the newest bar goes back to following. With 500 bars
        // and room for 200, any first bar from 300 up becomes -1. The 64-bit subtraction keeps
        // fewer bars than room from wrapping round.
        if (fixedFirstBar != -1 && fixedFirstBar >= std::max<int64_t>(int64_t(barCount) - fit, 0)) fixedFirstBar = -1;
    }
    Invalidate(ChartDirty::Picture);
}

// The client point for the crosshair on a slot: x at the slot's centre, y at the close, or at the
// spread's value in arbitrage. Where there is no value or the range is flat, the pointer's present
// y is kept, held inside pane 0.
POINT TTechForm::BarPointerPosition(int slot) const {
    const RECT& pane = paneRects[0];
    POINT p{Strip().SlotCentre(static_cast<uint32_t>(std::max(slot, 0))), mousePoint.y};
    // The keys drive the crosshair of the price pane: a close beyond the pane's scale (a quote that caught up with a
    // deal past the day's range it had) or a pointer resting in a sub pane would put it in a sub pane, where showing
    // the crosshair is a double click that maximises that pane instead.
    auto inPricePane = [&] {
        p.y = std::clamp<LONG>(p.y, pane.top + kPaneLegendRow, std::max<LONG>(pane.bottom - 1, pane.top));
        return p;
    };
    if (slot < 0 || static_cast<uint32_t>(slot) >= axisCount) return inPricePane();
    const uint32_t time = timeAxis[slot];
    double value = 0;
    if (InArbitrage()) {
        if (!ArbitrageValueAt(time, value)) return inPricePane();
    } else {
        // Looked up by time, not by slot: the axis is merged with the overlays' times, so a slot
        // need not be the bar's index.
        const int at = FindBarByTime(bars, static_cast<int>(barCount), time);
        if (at < 0) return inPricePane();
        // Stored closes are divided by the contract's divisor to reach the scale of the pane; a
        // missing or zero divisor counts as 1.
        value = bars[at].close / (nameEntry && nameEntry->divisor ? static_cast<double>(nameEntry->divisor) : 1.0);
    }
    const double lo = paneRanges[0][0], hi = paneRanges[0][1];
    if (!(hi > lo)) return inPricePane();
    const double h = pane.bottom - pane.top - kPaneLegendRow - 3;
    // The inverse of the price reading in LineTipText: with h 200, bottom 220 and a range of 100
    // to 200, a close of 150 lies 100 pixels up, at y 117.
    p.y = pane.bottom - static_cast<int>(std::trunc((value - lo) * h / (hi - lo))) - 3;
    return inPricePane();
}

// Moves the real pointer and then calls the mouse handler directly, so the chart has taken the new
// place before this returns instead of when Windows delivers the move.
void TTechForm::MovePointerTo(POINT p) {
    cursorBar = -1;
    POINT screen = p;
    ::ClientToScreen(GetHandle(), &screen);
    SetCursorPos(screen.x, screen.y);
    // The arrow would hide the crosshair's centre while the keys drive it.
    if (cursorKind == 0) cursorKind = 8;
    FormMouseMove(nullptr, TShiftState(), p.x, p.y);
}

void TTechForm::PlaceCrosshairAtEdge(bool last) {
    const BarStrip strip = Strip();
    const int64_t first = strip.FirstVisible();
    // The last bar that fits whole, or the newest if the picture isn't full: first 300 with room
    // for 100 gives 399, but 349 when there are only 350 bars.
    const int64_t target = last ? std::min<int64_t>(first + strip.FullCount(), barCount) - 1 : first;
    if (target < 0) return;
    MovePointerTo(BarPointerPosition(static_cast<int>(target)));
}

// Moves the crosshair one bar, scrolling when it would leave the picture and turning it on if it
// is off. It stops at the oldest bar, and at the newest while the picture follows.
void TTechForm::StepCrosshairBar(bool right) {
    const int64_t last = int64_t(std::min(barCount, axisCount)) - 1;
    if (!right && cursorBar == 0) return;
    const bool onLast = right && cursorBar == last && last >= 0;
    if (onLast && fixedFirstBar == -1) return;
    bool scrolled = false;
    int64_t slot = cursorBar;
    if (onLast) {
        // On the newest bar while scrolled back: back to following the newest bars.
        fixedFirstBar = -1;
        scrolled = true;
        Invalidate(ChartDirty::Picture);
    } else {
        const BarStrip strip = Strip();
        const int64_t first = strip.FirstVisible();
        const int64_t full = strip.FullCount();
        // With no bar under the crosshair, or one scrolled out of sight, the step starts at the
        // last visible bar rather than beside the old one.
        if (slot < 0 || slot < first || slot >= first + full) {
            slot = std::min(first + full - 1, last);
        } else {
            slot += right ? 1 : -1;
            if (slot < first || slot >= first + full) {
                // Scrolls just far enough: going right, the new bar becomes the last whole one
                // (slot 400 with room for 100 starts at 301); going left, it becomes the first.
                fixedFirstBar = static_cast<int32_t>(right ? std::max<int64_t>(slot + 1 - full, 0) : slot);
                scrolled = true;
                Invalidate(ChartDirty::Picture);
            }
        }
    }
    // The pointer's place reads the value range of the scrolled picture.
    if (scrolled) RenderNow();
    slot = std::clamp<int64_t>(slot, 0, std::max<int64_t>(last, 0));
    POINT p = BarPointerPosition(static_cast<int>(slot));
    if (!scrolled && p.x == mousePoint.x) {
        // Several bars share a pixel column at small zooms: step to the next column's bar, at least one bar on.
        const int x = p.x + (right ? 1 : -1);
        // SlotAt gives a negative slot beyond the bars, which is taken as the newest. If the next
        // pixel still belongs to the same bar, the step is forced by one, or the key would seem
        // dead.
        int64_t under = Strip().SlotAt(x);
        if (under < 0) under = last;
        if (under == slot) under += right ? 1 : -1;
        slot = std::clamp<int64_t>(under, 0, std::max<int64_t>(last, 0));
        p = BarPointerPosition(static_cast<int>(slot));
    }
    // The double click handler is what turns the crosshair on, so it is called at the target
    // before the pointer moves there.
    if (!crosshairOn) OnDoubleClick(0, MAKELPARAM(p.x, p.y));
    MovePointerTo(p);
}

void TTechForm::PageBars(bool right, bool ctrl) {
    const BarStrip strip = Strip();
    const int full = strip.FullCount();
    // Ctrl moves a whole picture less 5 bars, which stay in view as an overlap; Shift moves half.
    // With 100 bars shown that is 95 or 50, and the step is never less than 1.
    const int step = ctrl ? (full <= 6 ? 1 : full - 5) : (full <= 2 ? 1 : full / 2);
    const int64_t newest = std::max<int64_t>(int64_t(barCount) - strip.DefaultCount(), 0);
    // -1 is a mark and not an index, so it becomes the real first bar before the step is added or
    // taken away.
    if (fixedFirstBar == -1) fixedFirstBar = static_cast<int32_t>(newest);
    if (!right) {
        // Less than a step is left on the older side: the series is built again before moving, and
        // the indicators recalculated to match it.
        if (fixedFirstBar < step) {
            BuildBarSeries(false, false, 1);
            CalcIndicators(nullptr, false);
        }
        fixedFirstBar = std::max(fixedFirstBar - step, 0);
        if (fixedFirstBar >= static_cast<int64_t>(barCount)) fixedFirstBar = -1;
    } else {
        fixedFirstBar += step;
        // Paging into the newest picture resumes following: with 500 bars and room for 100, a move
        // from 380 by 50 gives 430, past 400, and so -1.
        if (fixedFirstBar >= std::max<int64_t>(int64_t(barCount) - Strip().DefaultCount(), 0)) fixedFirstBar = -1;
    }
    Invalidate(ChartDirty::Picture);
}

// Goes to the neighbouring contract: in the step list if one is set and not empty, else in the
// block shown, else in the market's order. The history isn't loaded here but in FormKeyUp.
void TTechForm::StepContract(bool forward) {
    const STKPTR contract = attr.contract.Get();
    STKPTR target = contract;
    ContractStepList* list = stepListId ? FindContractStepList(stepListId) : nullptr;
    if (list && list->Count > 0) {
        const int n = list->Count;
        // Wraps at both ends: in a list of 5, back from 0 gives (0 + 4) % 5 = 4. The clamp catches
        // a kept index that is negative and would stay so after the remainder.
        stepListIndex = std::clamp(forward ? (stepListIndex + 1) % n : (stepListIndex + n - 1) % n, 0, n - 1);
        target = list->Items[stepListIndex];
        attr.SetStepList(stepListId, stepListIndex);
    } else {
        target = forward ? NextStockInBlock(this, attr.blockShown, contract)
                         : PrevStockInBlock(this, attr.blockShown, contract);
        // Getting the same contract back means the block has no neighbour to offer.
        if (target.market == contract.market && target.index == contract.index) {
            const TMarketData* market = GetMarket(contract.market);
            target = forward ? NextInstrument(market, contract) : PrevInstrument(market, contract);
        }
    }
    STKPTR shown = contract;
    StkPtrAssign(shown, target);
    attr.contract.Set(shown);
    if (active)
        if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(shown, 1);
    // Only the quote panel follows each press; the bars come once the key is let go.
    PaintQuotePanel();
    // Windows sends the key's release to the window with the focus, and FormKeyUp needs it to load
    // the bars.
    if (CanFocus()) SetFocus();
}

// Deletes at most one thing a press, in the order line, overlay or arbitrage, price pane
// indicator, sub panes from the top. If the pointer's kind promised a line but none is hit, the
// selection is tried instead.
void TTechForm::DeleteSelection() {
    // A line under the pointer goes first, whatever indicator is selected: over a placed line's body (2), a
    // carried one's (3) or an anchor (6).
    if (cursorKind == 2 || cursorKind == 3 || cursorKind == 6) {
        for (uint32_t i = 0; i < lineCount; ++i) {
            if (!lines[i] || lines[i]->HitTest(&mousePoint) == -1) continue;
            RemoveLineAt(i);
            lineEditState = 0;
            SaveLines();
            cursorKind = 0;
            ::SetCursor(cursors[0]);
            RedrawChart(true);
            return;
        }
    }
    bool deleted = false;
    if (!InArbitrage()) {
        for (COverlappedStock* node = overlays; node && !deleted; node = node->next) {
            if (!node->index || !node->index->selected) continue;
            RemoveOverlayNode(node);
            deleted = true;
        }
    } else if (panes[0] && panes[0]->selected) {
        CancelArbitrage();
        PostToMainFrame(WM_UPDATE_SUBSCRIPTION);
        deleted = true;
    }
    if (!deleted && panes[0]) deleted = RemoveSelectedChained(0);
    for (int pane = 1; !deleted && pane < PaneCount(); ++pane) {
        if (!panes[pane]) continue;
        // An indicator chained in the pane goes before the pane itself; only when the pane's first
        // indicator is the one selected is the whole pane asked about. A refusal ends the search
        // with nothing changed.
        if (RemoveSelectedChained(pane)) {
            deleted = true;
        } else if (panes[pane]->selected) {
            if (!AskRemoveSubPane()) return;
            RemoveSubPane(pane);
            deleted = true;
        }
    }
    if (!deleted) return;
    Invalidate(ChartDirty::Picture);
}

// Takes one contract out of the overlay chain, then rebuilds what depended on it: the colours, the
// time axis and the place of the picture.
void TTechForm::RemoveOverlayNode(COverlappedStock* node) {
    // Noted as a time, because merging the axis without this contract can drop slots and shift the
    // indexes; KeepFirstShownTime finds the place again below.
    const uint32_t shown = FirstShownTime();
    // Walking the links rather than the nodes lets the first overlay be unhooked like the others.
    COverlappedStock** link = &overlays;
    while (*link && *link != node) link = &(*link)->next;
    if (!*link) return;
    *link = node->next;
    // Alone, so releasing and deleting it leaves the rest of the chain.
    node->next = nullptr;
    if (HandleAllocated()) node->ReleaseData(GetHandle());
    delete node;
    // Each indicator takes its colours from where the one before left off, so the remaining
    // overlays close the gap.
    uint32_t colour = 4;
    for (COverlappedStock* rest = overlays; rest; rest = rest->next)
        if (rest->index) colour = AssignOverlayColours(rest->index, colour);
    MergeTimeAxis();
    KeepFirstShownTime(shown);
    // The slot under the crosshair was an index into the old axis.
    cursorBar = -1;
    PostToMainFrame(WM_UPDATE_SUBSCRIPTION);
}

// Removes the first selected indicator after the head of the pane's chain and tells whether there
// was one. The head is never taken: it stands for the pane, and DeleteSelection deals with it.
bool TTechForm::RemoveSelectedChained(int pane) {
    CVxIndex* head = panes[pane];
    for (CVxIndex* before = head; before && before->next; before = before->next) {
        CVxIndex* index = before->next;
        if (!index->selected) continue;
        before->next = index->next;
        index->next = nullptr;
        // Read before the delete, which takes the name with it.
        const bool movingAverage = SameIndexName(index->name, "MA");
        delete index;
        // Removing the moving average from the K chart is also written to the settings as switched
        // off.
        if (pane == 0 && movingAverage && SameIndexName(head->name, "K")) WriteChartMaOnK(false);
        AssignChainLineColors(head);
        return true;
    }
    return false;
}

bool TTechForm::AskRemoveSubPane() {
    return MessageBoxA(GetHandle(), "删除副图？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

// Removes a sub pane and closes the gap in every array kept by pane number: rectangles, ranges,
// indicators, names and ratios. Pane 0, the price pane, is refused.
void TTechForm::RemoveSubPane(int pane) {
    const int count = PaneCount();
    if (pane < 1 || pane >= count) return;
    // Must come before the renumbering below: afterwards the lines of the next pane would carry
    // this number and be deleted too.
    DeletePaneLines(pane);
    // The lines of the panes below move up with their panes.
    for (uint32_t i = 0; i < lineCount; ++i)
        if (lines[i] && lines[i]->context.paneIndex > pane) --lines[i]->context.paneIndex;
    delete panes[pane];
    panes[pane] = nullptr;
    // Pane 0 takes the removed height; the panes between move down by it.
    const int height = paneRects[pane].bottom - paneRects[pane].top;
    // For panes at 0-300, 300-400, 400-500 and 500-600, removing pane 2 moves pane 1 to 400-500
    // and stretches pane 0 to 0-400; the last pane keeps its place and only changes its number.
    for (int i = pane - 1; i >= 1; --i) OffsetRect(&paneRects[i], 0, height);
    paneRects[0].bottom += height;
    for (int i = pane; i + 1 < count; ++i) {
        paneRects[i] = paneRects[i + 1];
        memcpy(paneRanges[i], paneRanges[i + 1], sizeof paneRanges[i]);
        panes[i] = panes[i + 1];
        memcpy(attr.graphNames[i], attr.graphNames[i + 1], sizeof attr.graphNames[i]);
    }
    // The loop copied the pointers down, so the last slot still names a chain that now belongs to
    // the pane before.
    panes[count - 1] = nullptr;
    memset(attr.graphNames[count - 1], 0, sizeof attr.graphNames[count - 1]);
    attr.graphCount = static_cast<uint32_t>(count - 1);
    // count - 2 is the last pane's number now; 0 when no sub pane is left.
    activeSubPane = std::min(activeSubPane, count - 2);
    RatiosFromPaneRects(paneRects, count - 1, paneRatios);
    for (int i = count - 1; i < kMaxChartPanes; ++i) paneRatios[i] = 0;
    memcpy(keptRatios, paneRatios, sizeof keptRatios);
    TMenuItem* layout[kMaxChartPanes] = {N7, N8, N9, N10, N18, N19};
    // The menu items go by the number of panes less one: from 3 panes down to 2 checks layout[1],
    // N8. The check at the top keeps count at 2 or more, so the index can't be negative.
    if (TMenuItem* item = layout[count - 2]) item->SetChecked(true);
    LayoutPlot();
    UpdateLineContexts();
    SaveLines();
}

// Leaves the bar table for the picture: the mode bit is cleared, the grid is hidden and cut to 2
// rows, and the command box's window is shown again. DrawGrid1 must exist, as FormKeyDown has
// checked.
void TTechForm::HideBarGrid() {
    attr.modeBits &= ~2;
    DrawGrid1->SetVisible(false);
    DrawGrid1->SetRowCount(2);
    if (CanFocus()) SetFocus();
    Invalidate(ChartDirty::Picture);
    if (drawCmdBox && drawCmdBox->hwnd) ShowWindow(drawCmdBox->hwnd, SW_SHOW);
}
