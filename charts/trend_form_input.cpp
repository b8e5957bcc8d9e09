// The trend chart's keys: the cursor box by Enter, leaving pages and the chart by Esc, the tick zoom, adding, dropping
// and stepping days, the cursor by arrows, paging the deal list and stepping contracts, and the release of a paging
// key that renews the subscription once.
#include <algorithm>

#include "charts/trend_form.h"
#include "charts/trend_input.h"
#include "controls/owner_draw_panel.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/contract_step_list.h"
#include "views/mv_cmd_box.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// StepTrendDays adds an older day only below this number, so the tenth day is the last one that
// can be added.
constexpr int kMaxTrendDays = 10;
// A calendar without a suitable trading day within this many days in a direction is given up on.
constexpr int kDayStepLimit = 400;

void PostUpdateSubscription() {
    if (ViewServices* services = GetViewServices())
        if (HWND frame = services->MainWindow()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

}  // namespace

BarRecord TickBarRecord(const TickRecord& tick) {
    // Zeroed first, so the fields that a single deal has no value for read as 0.
    BarRecord bar{};
    TickTime stamp{};
    static_assert(sizeof stamp == sizeof tick.time);
    // The packed time is copied byte by byte into the structure, which avoids reading it through a
    // pointer of another type. The assertion above guards the equal sizes this needs.
    memcpy(&stamp, &tick.time, sizeof stamp);
    bar.time = TickTimeToPacked(stamp).Value();
    bar.close = tick.price;
    bar.volume = tick.volume;
    bar.openInterest = tick.openInterest;
    bar.amount = static_cast<float>(tick.openInterest);
    return bar;
}

// Moves date to the nearest suitable trading day before or after it. The step comes before the
// test, so the starting day itself is never the answer. The work is done on a copy, and on failure
// date keeps its value.
bool StepToTradingDay(const TMarketData& market, DateTimeParts& date, bool back) {
    DateTimeParts at = date;
    for (int i = 0; i < kDayStepLimit; ++i) {
        if (back)
            at.PrevDay();
        else
            at.NextDay();
        // Being a trading day is not enough: a day is also passed over when the market reports a
        // weekend break for the trading day before it.
        if (market.IsTradingDay(at) && !market.IsWeekendBreak(market.PrevTradingDayOf(at))) {
            date = at;
            return true;
        }
    }
    return false;
}

// A negative windowStart means that the window is placed from its end. With windowEnd 500 and 120
// visible the first tick is 380, and with windowEnd 50 it is 0, not -70.
int FirstShownTick(const _Tick& tick) {
    if (tick.windowStart >= 0) return tick.windowStart;
    return std::max(0, tick.windowEnd - tick.GetVisibleCount());
}

// The key is passed by value here, so when FormKeyDown sets it to 0 the caller sees nothing of it.
// Since Shift is reported as held, Left and Right move the tick chart by half a page.
void TRendForm::SimulatedKeyDown(WORD key) {
    FormKeyDown(nullptr, key, ssShift);
}

void TRendForm::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
    const bool pages = (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) != 0;
    const bool tick = !pages && (attr.modeBits & kTrendTickChart) != 0;
    const bool dealPage = (attr.modeBits & kTrendDealPage) != 0;
    // The related list holds the paging keys while it is browsed, and the arrows too while it can be seen.
    const bool listHoldsPaging = browseMode;
    const bool listHoldsArrows = browseMode && SidePanelShown();
    // Most keys read positions from the last layout, so a pending one is carried out first.
    // Otherwise the cursor would step over places that no longer match the data.
    if (render.due && !LayoutFreeKey(key)) RenderNow();
    switch (key) {
        case VK_RETURN:
            if (pages) return;
            if (!(attr.property & kPropertyEnterTogglesCursorBox)) {
                KeckfmClick(this);
            } else if (!CursorBoxShown) {
                ShowCursorBoxAtMouse();
            } else {
                HideCursorBox();
            }
            return;
        case VK_ESCAPE:
            EscapeKey();
            return;
        case VK_UP:
        case VK_DOWN:
            if (pages || listHoldsArrows) return;
            if (tick)
                ZoomTick(key == VK_UP);
            else
                StepTrendDays(key == VK_UP);
            return;
        case VK_LEFT:
        case VK_RIGHT:
            if (pages || listHoldsArrows) return;
            // Ctrl is tested before Shift, so both together move a whole page. The plain trend
            // chart ignores the two and steps by one point.
            if (!tick)
                MoveTrendCursor(key == VK_RIGHT);
            else if (shift & ssCtrl)
                key == VK_RIGHT ? TickPageForward() : TickPageBack();
            else if (shift & ssShift)
                key == VK_RIGHT ? TickHalfPageForward() : TickHalfPageBack();
            else
                MoveTickCursor(key == VK_RIGHT);
            return;
        case VK_PRIOR:
        case VK_NEXT:
            if (listHoldsPaging) return;
            // The paging keys scroll the deal page if it is open and do nothing on the
            // price-volume page. On either chart they step to another contract.
            if (dealPage) {
                DealPageKey(key);
            } else if (!(attr.modeBits & kTrendPriceVolumePage)) {
                StepContract(key == VK_NEXT);
            }
            return;
        case VK_HOME:
        case VK_END:
            if (listHoldsPaging) return;
            if (dealPage) {
                DealPageKey(key);
                // The cleared key tells the framework that the key was used, so no default
                // handling follows it.
                key = 0;
            } else if (!(attr.modeBits & kTrendPriceVolumePage)) {
                key == VK_HOME ? CursorToFirstPoint() : CursorToLastPoint();
            }
            return;
        default:
            return;
    }
}

// Tells which keys may act before a pending layout is done. On the trend chart Up and Down only
// add, drop or replace days, and they ask for a new layout themselves.
bool TRendForm::LayoutFreeKey(WORD key) const {
    // The tick chart's zoom stops where the window holds every deal, which the layout works out.
    return (key == VK_UP || key == VK_DOWN) && !(attr.modeBits & kTrendTickChart);
}

// Ends what StepContract began. A held key can step through many contracts with
// ScrollingInProgress set, and the subscription is renewed once, for the contract where the key
// was let go.
void TRendForm::FormKeyUp(TObject*, WORD& key, TShiftState) {
    if (key != VK_PRIOR && key != VK_NEXT) return;
    ScrollingInProgress = 0;
    PostUpdateSubscription();
}

void TRendForm::HideCursorBox() {
    EraseCursorLines();
    WatchPage->SetVisible(false);
    CursorBoxShown = false;
}

void TRendForm::ShowCursorBoxAtMouse() {
    POINT p{0, 0};
    GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    // The readout is shown from here, so the next mouse move message is skipped instead of
    // repeating it.
    SkipNextMouseMove = true;
    CursorBoxShown = true;
    CrossX = CrossY = 0;
    LastMouseX = p.x, LastMouseY = p.y;
    if (!(attr.modeBits & kTrendTickChart)) {
        uint8_t history = 0;
        TrendPointGeom* point = MultiTrend.PointAt(p.x, history);
        ShowTrendReadout(p.x, p.y, point, history);
    } else {
        // If no deal lies under the pointer, the readout gets a null record and has to show the
        // box without values.
        const TickRecord* at = Tick.SetCursorAt(p.x);
        const BarRecord bar = at ? TickBarRecord(*at) : BarRecord{};
        ShowTickReadout(p.x, p.y, at ? &bar : nullptr, false);
    }
}

// Each press takes away one thing. On a chart that is the cursor box, then the overlays, then the
// chart itself, so with all of them shown it takes three presses to leave. On a page the press
// goes back to the chart.
void TRendForm::EscapeKey() {
    const bool pages = (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) != 0;
    if (!pages) {
        // As on the candlestick chart, overlays go before the chart does.
        if (CursorBoxShown)
            HideCursorBox();
        else if (HasOverlays())
            RemoveOverlays();
        else
            PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
        return;
    }
    if (attr.modeBits & kTrendTickChart) {
        // Over the tick chart the bit 0x8 is kept. The other branch clears it as well and releases
        // the overlays.
        attr.modeBits &= ~0x7;
        Tick.windowStart = -1;
    } else {
        ReleaseOverlays();
        attr.modeBits &= ~0xF;
    }
    Panel2->SetVisible(false);
    Panel3->SetVisible(false);
    Invalidate(TrendDirty::Ticks);
    if (drawCmdBox && drawCmdBox->hwnd) ShowWindow(drawCmdBox->hwnd, SW_SHOW);
    SetFocus();
}

// Below 1 the zoom doubles or halves, from 1 up it moves by 1: 0.25, 0.5, 1, 2 and so on to 5, and
// back the same way. Zooming in lets the window follow the last deal again, while zooming out
// keeps its start.
void TRendForm::ZoomTick(bool in) {
    float& zoom = Tick.zoom;
    if (in) {
        if (zoom >= 5) return;
        // The limit makes an uneven zoom stop at 1 on the way up: 0.75 would double to 1.5 but
        // becomes 1.
        zoom = zoom < 1 ? std::min(zoom * 2, 1.0f) : zoom + 1;
        Tick.windowStart = -1;
    } else if (zoom > 1) {
        zoom -= 1;
    } else {
        // Everything already fits: halving would only shrink the ticks.
        if (Tick.windowStart == 0 && Tick.GetVisibleCount() >= Tick.GetTickCount()) return;
        zoom /= 2;
    }
    Invalidate(TrendDirty::Ticks);
}

// Up drops the oldest day and Down adds one before it, between one day and kMaxTrendDays. A lone
// recalled day is replaced instead, by the day before it on Up and the day after it on Down.
void TRendForm::StepTrendDays(bool up) {
    const int n = MultiTrend.GetDayCount();
    _TickData* only = n == 1 ? MultiTrend.GetDay(0) : nullptr;
    if (only && only->historyDay) {
        StepRecalledDay(*only, up);
    } else if (up) {
        if (n <= 1) return;
        MultiTrend.DropOldestDay();
        Invalidate(TrendDirty::Layout);
    } else if (n < kMaxTrendDays) {
        AddOlderDay();
    }
}

// Fills a recalled day for the date it now holds, so the date must be set first. Every count goes
// to 0 before its load, and a failed load leaves 0, so no points of the former date remain.
void TRendForm::ReloadPastDay(_TickData& day) {
    day.SetPointCount(0);
    if (day.GetPoints()) day.SetPointCount(std::max(LoadDayTrend(&day, requestBase), 0));
    int slot = 0;
    for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot) {
        day.SetOverlayPointCount(slot, 0);
        if (day.GetOverlayPoints(slot))
            day.SetOverlayPointCount(slot, std::max(LoadOverlayDay(&day, requestBase, o->contract, slot), 0));
    }
}

void TRendForm::StepRecalledDay(_TickData& day, bool back) {
    const STKPTR contract = attr.contract.Get();
    const TMarketData* market = GetMarket(contract.market);
    // The step writes the new date straight into the day. If no trading day is found, the date and
    // the points stay as they were.
    if (!market || !StepToTradingDay(*market, day.date, back)) return;
    // Only a forward step can arrive at the market's current trading day. Every other day is
    // loaded from history.
    if (back || !day.date.IsSameDate(market->TradingDayOf(market->marketClock))) {
        ReloadPastDay(day);
        Invalidate(TrendDirty::Layout);
        return;
    }
    // Today again: the day is fed by the live agents from now on.
    day.historyDay = 0;
    void* buffer = nullptr;
    int count = 0;
    if (CDataAgent* agent = GetDataAgent(trendAgent)) agent->GetData(&buffer, &count);
    // The live agents may already hold today's points, which are taken over now without waiting
    // for the next update. Without an agent or a buffer the count is 0 and the day starts empty.
    MultiTrend.SetCurrentDay(static_cast<const TrendPoint*>(buffer), buffer ? count : 0, contract);
    int slot = 0;
    for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot) {
        void* points = nullptr;
        int k = 0;
        if (CDataAgent* agent = GetDataAgent(o->agent1)) agent->GetData(&points, &k);
        MultiTrend.SetOverlay(static_cast<const TrendPoint*>(points), points ? k : 0, o->contract, slot);
    }
    Invalidate(TrendDirty::Layout);
}

void TRendForm::AddOlderDay() {
    const STKPTR contract = attr.contract.Get();
    const TMarketData* market = GetMarket(contract.market);
    const _TickData* after = MultiTrend.GetDay(0);
    if (!market || !after) return;
    // The search works on a copy, so the day now at the front keeps its own date.
    DateTimeParts date = after->date;
    // No suitable day within reach: the chart stays as it is.
    if (!StepToTradingDay(*market, date, true)) return;
    if (!MultiTrend.AddHistoryDay(nullptr, 0, contract)) return;
    _TickData* day = MultiTrend.GetDay(0);
    // The new day goes in at the front and moves the former oldest from 0 to 1, so the pointer is
    // fetched again before its overlay settings are copied.
    after = MultiTrend.GetDay(1);
    day->hasOverlays = after->hasOverlays;
    day->overlayCount = after->overlayCount;
    std::copy(std::begin(after->overlayContracts), std::end(after->overlayContracts), day->overlayContracts);
    day->contract = contract;
    date.ClearTime();
    day->date = date;
    // As in ReloadOlderDays, -1 stands for a buffer not yet loaded and stays if the load fails. A
    // missing buffer gives 0.
    day->SetPointCount(day->GetPoints() ? -1 : 0);
    for (int s = 0; s < kTrendOverlaySlots; ++s) day->SetOverlayPointCount(s, day->GetOverlayPoints(s) ? -1 : 0);
    if (day->GetPoints()) {
        const int got = LoadDayTrend(day, requestBase);
        if (got >= 0) day->SetPointCount(got);
    }
    int slot = 0;
    for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot) {
        if (!day->GetOverlayPoints(slot)) continue;
        const int got = LoadOverlayDay(day, requestBase, o->contract, slot);
        if (got >= 0) day->SetOverlayPointCount(slot, got);
    }
    Invalidate(TrendDirty::Layout);
}

void TRendForm::MovePointerTo(int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(GetHandle(), &p);
    SetCursorPos(p.x, p.y);
}

// Steps the cursor from the mouse position to the next or previous point, across day borders, and
// moves the pointer there.
void TRendForm::MoveTrendCursor(bool next) {
    const _TickData* first = MultiTrend.GetDay(0);
    if (!first) return;
    POINT mouse{0, 0};
    GetCursorPos(&mouse);
    ::ScreenToClient(GetHandle(), &mouse);
    int y = mouse.y;
    const int top = first->dayRect.top + 2 * first->topMargin, bottom = first->dayRect.bottom;
    // A pointer outside the day's drawing area is brought to its middle: with top 100 and bottom
    // 300, y becomes 201.
    if (y < top || y >= bottom) y = (top + bottom) / 2 + 1;
    int x = mouse.x;
    TrendPointGeom* point = nullptr;
    const int lastDay = MultiTrend.GetDayCount() - 1;
    // Several points can share one pixel column. The step is repeated until x differs from where
    // the mouse was, or the cursor would seem stuck there. The first point of the first day and
    // the last point of the last day end the loop, since no further x can come.
    for (;;) {
        point = next ? MultiTrend.CursorNext(x) : MultiTrend.CursorPrev(x);
        if (!point || x != mouse.x) break;
        const int d = MultiTrend.GetCursorDay(), p = MultiTrend.GetCursorPoint();
        const _TickData* day = MultiTrend.GetDay(d);
        if (!next && d == 0 && p == 0) break;
        if (next && d == lastDay && day && p >= day->GetPointCount() - 1) break;
    }
    if (!CursorBoxShown) CrossX = CrossY = 0;
    CursorBoxShown = true;
    RECT inner{};
    MultiTrend.GetInnerRect(inner);
    uint8_t history = 0;
    // Without a point, or with one left of the drawing area, the cursor rests just inside the left
    // edge with an empty readout.
    if (!point || x < inner.left) {
        x = inner.left + 1;
        point = nullptr;
    } else if (const _TickData* day = MultiTrend.GetDay(MultiTrend.GetCursorDay())) {
        history = day->historyDay;
    }
    // The readout follows at once; the pointer's own move, if any, is then skipped.
    ShowTrendReadout(x, y, point, history);
    LastMouseX = x, LastMouseY = y;
    // Set before the pointer moves, because that move brings a mouse message that would otherwise
    // read the cursor anew.
    SkipNextMouseMove = true;
    MovePointerTo(x, y);
}

void TRendForm::MoveTickCursor(bool next) {
    // A window that follows the last deal gets a fixed start here, so that the edge tests and
    // single steps below have a number to work with.
    Tick.windowStart = FirstShownTick(Tick);
    const int lastShown = Tick.windowEnd - 1;
    // The repaint follows the pointer; the keys step from the tick the cursor was on.
    const int cursor = Tick.cursorTick;
    if (!next && Tick.cursorTick <= Tick.windowStart && Tick.windowStart > 0) {
        Tick.windowStart -= 1;
        Invalidate(TrendDirty::Layout);
    } else if (next && Tick.cursorTick >= lastShown && lastShown >= 0) {
        // At the right edge the window moves on by one deal, or returns to following the end if
        // the last deal is already shown. With 500 deals and 450 the last shown, a start of 331
        // becomes 332. With 499 the last shown, it becomes -1.
        Tick.windowStart = lastShown >= Tick.GetTickCount() - 1 ? -1 : Tick.windowStart + 1;
        Invalidate(TrendDirty::Layout);
    }
    // The cursor reads the shifted window's places.
    RenderNow();
    // Painting may set the cursor from the mouse position, so the tick saved before it is put back
    // and the step counts from there.
    Tick.cursorTick = cursor;
    int x = 0, y = 0;
    const TickRecord* at = next ? Tick.CursorNext(x, y) : Tick.CursorPrev(x, y);
    LastMouseY = y;
    SkipNextMouseMove = true;
    MovePointerTo(x, y);
    if (!CursorBoxShown) CrossX = CrossY = 0;
    CursorBoxShown = true;
    const BarRecord bar = at ? TickBarRecord(*at) : BarRecord{};
    ShowTickReadout(x, y, at ? &bar : nullptr, true);
}

// Goes to the next or previous contract of the step list if there is one with entries, otherwise
// of the block shown, and failing that of the market.
void TRendForm::StepContract(bool forward) {
    Tick.windowStart = -1;
    ScrollingInProgress = 1;
    const STKPTR contract = attr.contract.Get();
    STKPTR target = contract;
    ContractStepList* list = stepListId ? FindContractStepList(stepListId) : nullptr;
    if (list && list->Count > 0) {
        const int n = list->Count;
        // The index wraps at both ends. With 5 entries, forward from 4 gives 0, and back from 0
        // gives 4 because n is added before the remainder is taken.
        stepListIndex = forward ? (stepListIndex + 1) % n : (stepListIndex - 1 + n) % n;
        // The remainder of a negative number is negative in C++: an index of -3 stepped forward
        // gives -2, which is brought to 0 here before it is used on the list.
        stepListIndex = std::clamp(stepListIndex, 0, n - 1);
        target = list->Items[stepListIndex];
        attr.SetStepList(stepListId, stepListIndex);
        // Set only around the ViewCommand call below, to mark that the new contract comes from the
        // step list. It must be cleared afterwards, or later contract changes would count as list
        // steps too.
        stepping = true;
    } else {
        const int block = attr.blockShown;
        target = forward ? NextStockInBlock(this, block, contract) : PrevStockInBlock(this, block, contract);
        // Getting the same contract back means that the block offers no other one, so the market's
        // own order is used.
        if (target.market == contract.market && target.index == contract.index) {
            const TMarketData* market = GetMarket(contract.market);
            target = forward ? NextInstrument(market, contract) : PrevInstrument(market, contract);
        }
    }
    ViewCommand(ViewCommand::ShowContract, target, attr.blockShown, 0);
    stepping = false;
    // Showing the contract can take the focus away, and without it the next press of the paging
    // key or its release would not reach this form.
    if (CanFocus()) SetFocus();
}
