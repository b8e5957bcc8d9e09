// The trend chart's mouse: the caption buttons (the overlay menu and the option T-board), the pane dividers and the
// tick chart's time strip dragged, the readouts following the pointer, and the double click switching the cursor box.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/trend_form.h"
#include "charts/trend_input.h"
#include "core/window_messages.h"
#include "formula/index_store.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Contract entries take the command ids 1 to this limit, so it has to stay below
// kPickOverlayCommand or an entry and a fixed command would share an id.
constexpr int kOverlayMenuContracts = 20;
constexpr UINT kPickOverlayCommand = 100;
constexpr UINT kRemoveOverlaysCommand = 101;

// Edges included; an empty rectangle (a button not drawn) holds nothing.
bool InButton(const RECT& r, int x, int y) {
    return r.right > r.left && r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

bool Same(const STKPTR& a, const STKPTR& b) {
    return a.market == b.market && a.index == b.index;
}

// The pane share of a divider released at y over an inner rectangle, kept within 0.1 .. 0.9.
float DividerRatio(int y, const RECT& inner) {
    // With inner from 100 to 500, a release at 220 gives 120 / 400 = 0.3, and one at 90 gives a
    // negative share that becomes 0.1.
    float ratio = static_cast<float>(y - inner.top) / static_cast<float>(inner.bottom - inner.top);
    // Written as a negated test so that NaN, which 0 / 0 gives for an inner rectangle of no
    // height, also ends at 0.1 instead of slipping past both limits.
    if (!(ratio >= 0.1f)) ratio = 0.1f;
    if (ratio > 0.9f) ratio = 0.9f;
    return ratio;
}

}  // namespace

// A press only records what is being dragged. The new pane share is worked out in FormMouseUp,
// which also clears every drag flag set here.
void TRendForm::FormMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    Activate();
    const bool left = button == mbLeft;
    if (left && InButton(OverlayButtonRect, x, y)) {
        OverlayMenu();
    } else if (left && InButton(OptionButtonRect, x, y)) {
        // Posted rather than sent, so the T-board is opened after this handler has returned.
        PostMessageA(PageWindow(), WM_CELL_SHOW_TBOARD, 0, reinterpret_cast<LPARAM>(this));
        return;
    }
    // A press up to 4 pixels above or below the divider takes hold of it. Which face is on show is
    // not asked here: both charts may be flagged, and FormMouseUp applies the one that fits the
    // mode bits.
    if (left && std::abs(y - MultiTrend.GetSeparatorY()) < 5) MultiTrend.SetSeparatorDrag(1);
    if (left && std::abs(y - Tick.separatorY) < 5) Tick.separatorDrag = 1;
    RECT strip{};
    Tick.GetTimeStripRect(strip);
    if (strip.left < x && x < strip.right && strip.top < y && y < strip.bottom) {
        // The drag moves the window from the ticks shown, not from "follow the newest".
        Tick.windowStart = FirstShownTick(Tick);
        Tick.horizontalDrag = 1;
        Tick.dragStartX = x;
    }
}

// Fills a popup menu whose contract entries are numbered as they stand in listed, waits for the
// choice and then adds or removes that overlay. An index futures contract or the CSI 300 gets the
// whole family to pick from; another contract gets just the overlays it already has.
void TRendForm::OverlayMenu() {
    DrawOverlayButton(nullptr);
    const STKPTR contract = attr.contract.Get();
    auto isOverlay = [this](const STKPTR& c) {
        for (const COverlappedStock* o = Overlays; o; o = o->next)
            if (Same(o->contract, c)) return true;
        return false;
    };
    STKPTR listed[kOverlayMenuContracts];
    int count = 0;
    HMENU menu = CreatePopupMenu();
    // Contracts without a name entry, and those past the array's end, are left out, so listed and
    // the menu stay in step.
    auto add = [&](const STKPTR& c, bool checked) {
        const NAMEITEM* item = GetNameItem(c);
        if (!item || count >= kOverlayMenuContracts) return;
        // One byte longer than the name field and zero-filled, so the text ends properly even when
        // the name fills its field.
        char name[sizeof item->name + 1] = {};
        memcpy(name, item->name, sizeof item->name);
        listed[count] = c;
        ++count;
        // count has already been raised, so the ids run from 1. TrackPopupMenu returns 0 when the
        // menu is dismissed, which is why no entry may have that id.
        AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(count), name);
    };
    const TMarketData* market = GetMarket(contract.market);
    const bool indexFutures =
        market && (market->marketId == kMarketIdFinancialFutures || market->marketId == kMarketIdIndexFuturesSecond) &&
        contract.variety == 0;
    const NAMEITEM* csi300 = FindInstrument("000300", 0);
    const bool isCsi300 = csi300 && contract.market == 0 && contract.index == csi300->ownIndex;
    if (indexFutures || isCsi300) {
        if (csi300) {
            const STKPTR p(0, csi300->variety, csi300->ownIndex);
            add(p, isOverlay(p));
        }
        for (int id : {kMarketIdIndexFuturesSecond, kMarketIdFinancialFutures}) {
            const TMarketData* m = GetMarketByCode(id);
            const uint8_t at = FindMarketByCode(id);
            // The market and its table are tested in the loop condition, so an absent market
            // simply adds nothing.
            for (int i = 0; m && m->nameTable && i < m->instrumentCount; ++i) {
                if (m->nameTable[i].variety != 0) continue;
                const STKPTR p(at, 0, static_cast<uint16_t>(i));
                add(p, isOverlay(p));
            }
        }
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
        for (const COverlappedStock* o = Overlays; o; o = o->next) add(o->contract, true);
        if (count > 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenuA(menu, MF_STRING, kPickOverlayCommand, "选择商品 (&S)");
    AppendMenuA(menu, MF_STRING | (HasOverlays() ? MF_ENABLED : MF_GRAYED), kRemoveOverlaysCommand, "取消叠加 (&C)");
    CursorIndex = 0;
    // The menu hangs from the button's lower left corner, and TrackPopupMenu wants that point in
    // screen coordinates.
    POINT at{OverlayButtonRect.left, OverlayButtonRect.bottom};
    ::ClientToScreen(GetHandle(), &at);
    // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND, so
    // listed is still alive when the id is looked up.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, GetHandle(), nullptr));
    DestroyMenu(menu);
    if (command >= 1 && command <= static_cast<UINT>(count)) {
        const STKPTR chosen = listed[command - 1];
        // The same entry works both ways: a checked contract is taken off, an unchecked one is put
        // on.
        if (isOverlay(chosen))
            RemoveOverlay(chosen);
        else
            AddOverlay(chosen, true);
    } else if (command == kPickOverlayCommand) {
        N13Click(nullptr);
    } else if (command == kRemoveOverlaysCommand) {
        N15Click(nullptr);
    }
}

// Walks the links rather than the nodes, so removing the first overlay needs no special case. A
// contract that is not overlaid changes nothing.
void TRendForm::RemoveOverlay(const STKPTR& contract) {
    COverlappedStock** link = &Overlays;
    while (*link && !Same((*link)->contract, contract)) link = &(*link)->next;
    COverlappedStock* node = *link;
    if (!node) return;
    // Cut out first: releasing and deleting a node act on the rest of its chain too.
    *link = node->next;
    node->next = nullptr;
    if (HandleAllocated()) node->ReleaseData(GetHandle());
    delete node;
    SubscribeData(0);
    Invalidate(TrendDirty::Ticks);
    if (ViewServices* services = GetViewServices())
        if (HWND frame = services->MainWindow()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

// Also called by ShowBackBuffer after a repaint, with the pointer's present position, so it has to
// work when the mouse has not really moved.
void TRendForm::FormMouseMove(TObject*, TShiftState, int x, int y) {
    // Windows drops a leave or hover request once it has been answered. The flag keeps each
    // further move from asking again, and has to be cleared before tracking can be renewed.
    if (!MouseTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE | TME_HOVER;
        track.hwndTrack = GetHandle();
        track.dwHoverTime = HOVER_DEFAULT;
        TrackMouseEvent(&track);
        MouseTracking = true;
    }
    // Swallows exactly one move, including one made up by ShowBackBuffer.
    if (SkipNextMouseMove) {
        SkipNextMouseMove = false;
        return;
    }
    if (!inputAttached || ChartRect.right <= ChartRect.left) return;
    if (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) return;
    if (!(attr.modeBits & kTrendTickChart)) {
        uint8_t history = 0;
        TrendPointGeom* point = MultiTrend.PointAt(x, history);
        MultiTrend.SetCursorAt(x);
        ShowTrendReadout(x, y, point, history);
    } else {
        const TickRecord* at = Tick.SetCursorAt(x);
        // The empty record is a placeholder: with no tick under the pointer the readout gets a
        // null pointer, not this bar.
        const BarRecord bar = at ? TickBarRecord(*at) : BarRecord{};
        ShowTickReadout(x, y, at ? &bar : nullptr, false);
    }
    LastMouseX = x, LastMouseY = y;
    DrawOverlayButton(nullptr);
    DrawOptionButton(nullptr);
}

void TRendForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int y) {
    // LayoutAndPaint draws no chart while PaintHold is set, so the hold is lifted before the
    // repaint is asked for. That path asks for Ticks, which has the deals read again as well.
    auto repaint = [this] {
        if (PaintHold) {
            PaintHold = 0;
            Invalidate(TrendDirty::Ticks);
        } else {
            Invalidate(TrendDirty::Layout);
        }
        DragLineY = 0;
    };
    // All four low mode bits clear means the minute trend; the tick chart needs its own bit set
    // and both page bits clear.
    const bool trend = (attr.modeBits & 0xF) == 0;
    const bool tick = (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage | kTrendTickChart)) == kTrendTickChart;
    RECT inner{};
    if (MultiTrend.IsSeparatorDrag() && trend) {
        MultiTrend.GetInnerRect(inner);
        const float ratio = DividerRatio(y, inner);
        MultiTrend.SetPaneRatio(ratio);
        SetPriceVolumeRatio(ratio);
        MultiTrend.SetSeparatorDrag(0);
        Panel1->Invalidate();
        repaint();
    }
    if (Tick.separatorDrag && tick) {
        Tick.GetInnerRect(inner);
        Tick.paneRatio = DividerRatio(y, inner);
        Tick.separatorDrag = 0;
        repaint();
    }
    // Cleared whatever happened above, so a drag begun on a face that is not on show does not live
    // on into the next release.
    MultiTrend.SetSeparatorDrag(0);
    Tick.separatorDrag = 0;
    Tick.horizontalDrag = 0;
    Tick.dragStartX = 0;
}

void TRendForm::FormDblClick(TObject*) {
    if (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) return;
    // Switching on forgets the old cross position; switching off has to wipe the lines already on
    // the screen and hide the readout page.
    CursorBoxShown = !CursorBoxShown;
    if (CursorBoxShown) {
        CrossX = CrossY = 0;
    } else {
        EraseCursorLines();
        WatchPage->SetVisible(false);
    }
}
