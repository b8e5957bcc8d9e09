// The trend chart's commands: overlaying a contract and removing the overlays, the repaint timer, the tick zoom,
// the average-price mode the days ask for, hot-key captions, the main toolbar and the market reload.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/trend_form.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// The checks of the main menu's "均价计算模式" items, set by the main frame.
struct AverageModeChecks {
    // TrendAveragePriceMode tests these in the order serverFirst, amount, cumulative, so the first
    // true one wins and the others are not looked at. With all three false the mode is 0.
    bool serverFirst = false, amount = false, cumulative = false;
};
AverageModeChecks AverageChecks;

}  // namespace

void SetTrendAverageModeChecks(bool serverFirst, bool amount, bool cumulative) {
    AverageChecks = {serverFirst, amount, cumulative};
}

void TRendForm::N13Click(TObject*) {
    ContractPicker* picker = GetContractPicker();
    if (!picker || picker->IsOpen()) return;
    // The earlier value is put back after the pick rather than 0, so a dialog that was already
    // open when this one started stays marked as modal.
    const uint8_t modalBefore = ModalDialogActive;
    ModalDialogActive = 1;
    STKPTR chosen;
    const bool ok = picker->Pick(this, attr.blockShown, attr.contract.Get(), chosen, 3);
    ModalDialogActive = modalBefore;
    if (ok) AddOverlay(chosen, true);
}

// Drops the whole overlay list, and also serves RemoveOverlays and the failed layout in
// AddOverlay. The list must give up its data while the window handle is at hand, then be deleted
// and nulled before SubscribeData, which walks Overlays to request an agent for each entry. With
// an empty list it still renews the contract's own agents.
void TRendForm::N15Click(TObject*) {
    OverlayMode = 0;
    if (Overlays) {
        if (HandleAllocated()) Overlays->ReleaseData(GetHandle());
        delete Overlays;
        Overlays = nullptr;
    }
    SubscribeData(0);
    Invalidate(TrendDirty::Ticks);
    if (ViewServices* services = GetViewServices())
        if (HWND frame = services->MainWindow()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

void TRendForm::RemoveOverlays() {
    N15Click(nullptr);
}

// While Busy is set the pending flag is left alone, so the repaint is put off to a later tick and
// not lost.
void TRendForm::Timer1Timer(TObject*) {
    if (!RepaintPending || Busy) return;
    RepaintPending = 0;
    // The live data's repaint joins whatever else this turn of the queue brings (keys, a resize): one paint.
    Invalidate(TrendDirty::Ticks);
}

void TRendForm::SetTickZoom(unsigned level) {
    Tick.zoom = TickZoomOfLevel(static_cast<int>(level));
    Invalidate(TrendDirty::Ticks);
}

int TRendForm::GetAveragePriceMode(const _TickData*, int market) {
    return TrendAveragePriceMode(market);
}

// With serverFirst set the market's own setting decides, and an unknown market gives 0 without
// falling through to the other two checks.
int TrendAveragePriceMode(int market) {
    if (AverageChecks.serverFirst) {
        const TMarketData* m = GetMarket(market);
        return m ? m->GetAvgSet() : 0;
    }
    if (AverageChecks.amount) return 1;
    if (AverageChecks.cumulative) return 2;
    return 0;
}

bool TRendForm::ServerAverageFirst() {
    return AverageChecks.serverFirst;
}

void TRendForm::UpdateHotkeyCaptions() {
    char keys[64] = {};
    // Command numbers start at 1 and the table at 0, hence the minus one.
    HotKeyToText(HotKeyTable[kCmdOverlay - 1], keys);
    char text[96];
    snprintf(text, sizeof text, "商品叠加      %s", keys);
    N13->SetCaption(text);
    TDrawView::UpdateHotkeyCaptions();
}

void TRendForm::SyncMainToolbar() {
    if (ViewServices* services = GetViewServices()) {
        services->ReleasePeriodButtons();
        services->PressTrendButton((attr.modeBits & kTrendTickChart) != 0);
    }
}

void TRendForm::AfterMarketReload() {
    TDrawView::AfterMarketReload();
    STKPTR contract = attr.contract.Get();
    if (TMarketData* market = GetMarket(contract.market)) {
        // The reload can change an instrument's index, so the contract is found again by the code
        // that SubscribeData last stored. This has to come before the SubscribeData call below,
        // which takes the code from attr.contract. A code no longer found leaves the contract as
        // it was.
        const int at = market->FindCodeIndex(StockCode);
        if (at >= 0) {
            contract = STKPTR(contract.market, static_cast<uint8_t>(market->GetVarietyOfInstrument(at)),
                              static_cast<uint16_t>(at));
            attr.contract.Set(contract);
        }
    }
    Tick.windowStart = -1;
    SubscribeData(0);
    MultiTrend.KeepLastDay();
    // The one day kept is turned into the live day: a nonzero historyDay would make the Up and
    // Down keys treat it as a recalled day.
    if (_TickData* day = MultiTrend.GetDay(0)) {
        day->historyDay = 0;
        if (const TMarketData* market = GetMarket(contract.market)) day->date = market->TradingDayOfNow();
    }
    Invalidate(TrendDirty::Ticks);
    PaintQuotePanel();
    PriceVolume->Invalidate();
}
