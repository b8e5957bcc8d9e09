// Quote events of the main frame: the fan-out of one quote to the views, the automatic orders, the order panel, the
// alarms, the data agents, the status bar and the quote strip; server clock, market state, forced restart and the
// opening of a page record.
#include <cstring>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "core/guarded_heap.h"
#include "core/time_recorder.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_table.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/quote_record.h"
#include "net/real_records.h"
#include "net/request_queue.h"
#include "views/contract_step_list.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

namespace {

void Stamp(int stage) {
    TimeRecorder::Instance().Stamp(0, 0, stage);
}

// The market kinds whose name tables change with the trading day (stocks, futures, spot): their code table is
// fetched again rather than only resubscribed.
bool RefetchesCodeTable(uint8_t kind) {
    return kind == kMarketStocks || kind == kMarketFutures || kind == kMarketSpot;
}

}  // namespace

void ShellState::AddShellQuoteSteps() {
    // The views read a quote's change mask in b: the boards flash by it, the charts repaint by it.
    QuoteFanOut.Add(QuoteStage::Views, [this](const QuoteUpdate& q) {
        NotifyViews(ViewCommand::QuoteChanged, q.instrument, 0, int32_t(q.flags));
    });
    QuoteFanOut.Add(QuoteStage::DataAgents, [](const QuoteUpdate& q) {
        if (q.quote) DataAgentNotify(q.instrument.ToInt(), *q.quote, int(q.flags));
    });
    QuoteFanOut.Add(QuoteStage::StatusBar, [this](const QuoteUpdate& q) {
        if (!q.item) return;
        auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
        if (!rows) return;
        // The status bar shows the first three rows.
        for (int row = 0; row < 3; ++row) {
            if (rows->GetNameItem(row) == q.item) {
                frame_.InvalidateStatusStocks();
                return;
            }
        }
    });
    QuoteFanOut.Add(QuoteStage::QuoteStrip, [this](const QuoteUpdate& q) {
        if (frame_.QuoteStripVisible()) frame_.QuoteStripUpdate(q.instrument);
    });
}

void ShellState::OnQuoteEvent(WPARAM wParam, LPARAM lParam) {
    const WORD kind = HIWORD(wParam), detail = LOWORD(wParam);
    if (kind == kQuoteKindRecord) {
        if (detail == kQuoteEventRecord || detail == kQuoteEventBaseFields) OnQuoteRecord(wParam, lParam);
        return;
    }
    if (kind == kQuoteKindCommand) {
        if (detail == kQuoteEventForcedRestart) OnForcedRestart();
        return;
    }
    if (kind != kQuoteKindNotice) return;
    switch (detail) {
        case kQuoteEventPageRecord:
            OnOpenPageRecord(lParam);
            break;
        case kQuoteEventServerClock:
            OnServerClock(int32_t(lParam));
            break;
        case kQuoteEventMarketState:
            OnMarketState(lParam);
            break;
        default:
            break;
    }
}

void ShellState::OnQuoteRecord(WPARAM wParam, LPARAM lParam) {
    if (!lParam) return;
    Stamp(1);
    // The ring entry is read now, while its sender waits.
    const auto& slot = *reinterpret_cast<const QuoteEventSlot*>(lParam);
    QuoteUpdate q{slot.stock, slot.flags, LOWORD(wParam), nullptr, nullptr};
    QuoteFanOut.Run(QuoteStage::Views, q);

    Stamp(2);
    if (q.instrument.market < MarketCount) {
        TMarketData* market = GetMarket(q.instrument.market);
        if (market && market->quotes && market->nameTable && q.instrument.index < market->instrumentCount) {
            q.quote = &market->quotes[q.instrument.index];
            q.item = &market->nameTable[q.instrument.index];
        }
    }
    // The stop and condition monitor follows traded prices, which base fields do not carry.
    if (q.kind == kQuoteEventRecord && q.quote) QuoteFanOut.Run(QuoteStage::StopMonitor, q);
    Stamp(3);
    QuoteFanOut.Run(QuoteStage::OrderPanel, q);
    Stamp(4);
    QuoteFanOut.Run(QuoteStage::Alarms, q);
    Stamp(5);
    QuoteFanOut.Run(QuoteStage::DataAgents, q);
    Stamp(6);
    QuoteFanOut.Run(QuoteStage::StatusBar, q);
    QuoteFanOut.Run(QuoteStage::QuoteStrip, q);
    Stamp(7);
}

void ShellState::NotifyViews(ViewCommand code, const STKPTR& instrument, int32_t a, int32_t b) {
    if (code == ViewCommand::BlocksChanged && frame_.QuoteStripVisible() && a == frame_.StripBlockId()) {
        frame_.ResizeQuoteStrip(true);
        frame_.UpdateSubscription(true);
        frame_.InvalidateQuoteStrip();
    }
    ShellPage* page = frame_.Page();
    if (!page) return;
    const int cells = page->CellCount();
    for (int i = 0; i < cells; ++i) {
        if (page->CellHasView(i) && page->CellViewKind(i) != ViewKind::Blank)
            page->ViewCommand(i, code, instrument, a, b);
    }
}

void ShellState::OnOpenPageRecord(LPARAM record) {
    if (!record) return;
    OpenPageRecord(record);
    // Every sender hands over a record of its own from the guarded heap; a step list no view took goes with it.
    const uint32_t list = reinterpret_cast<const VIEW_ATTR_15*>(record)->StepListId();
    if (list) {
        AddStepListRef(list);
        ReleaseStepList(list);
    }
    GuardedFree(reinterpret_cast<void*>(record));
}

void ShellState::OpenPageRecord(LPARAM record) {
    ShellPage* page = frame_.Page();
    if (!page) return;
    if (page->BroadcastStock(record, page->HasZoomedCell()) != 0) return;
    const int cell = page->CreateViewInActiveCell(record);
    if (cell >= 0 && page->RecordViewKind(record) == ViewKind::Trend &&
        page->TrendShowsTicks(cell) != frame_.TickFirst())
        page->ToggleTrendTicks(cell);
}

void ShellState::OnServerClock(int32_t minutes) {
    ServerClockMinutes = minutes;
    frame_.InvalidateClock();
    // Midnight in China time, from the UTC minutes of the day.
    if ((PreviousServerClock / 60 + 8) % 24 == 23 && (minutes / 60 + 8) % 24 == 0) {
        frame_.ResetAlarmDay();
        frame_.UpdateSubscription(true);
    }
    PreviousServerClock = minutes;
}

void ShellState::OnMarketState(LPARAM lParam) {
    const uint8_t state = uint8_t(lParam & 0xFF);
    const int index = int((lParam >> 8) & 0xFF);
    // The index comes from the wire and addresses the pending flag: a market the table does not hold is ignored.
    if (index >= MarketCount) return;
    TMarketData* market = GetMarket(index);
    if (!market) return;
    if (state != kMarketRunning && market->newDayFlag == 0) return;
    market->newDayFlag = 0;
    frame_.InvalidateStatusStocks();
    // The event is posted while the records that follow it are applied at once, so the day's first quotes can be
    // in before it is handled: those belong to the day that opens and stay.
    ResetMarketDay(index, market->ClockDay());
    // A server sends an instrument's base fields (previous close and settlement, open, limits) once a subscription,
    // and a new day's may have come before the clock record that turned the day, so the reset cleared them: the
    // subscription goes again at once, whose answer starts with them. A market whose list may change with the day
    // also takes its code table again later.
    if (RefetchesCodeTable(market->info.kind)) market->codeTableRefresh = 1;
    frame_.UpdateSubscription(false);
}

void ShellState::ResetMarketDay(int m, uint32_t keepDay) {
    if (m < 0 || m >= MarketCount) return;
    TMarketData* market = GetMarket(m);
    if (!market) return;
    market->ResetForNewDayWithTrend(keepDay);
    // The files just went: a request made for them a moment ago must not stop the reload's own as a repeat.
    TheRequestQueue.ForgetMarket(m);
    for (int v = 0; v < market->info.varietyCount && v < kMaxVarieties; ++v)
        DataAgentReloadMarket(uint8_t(m), uint8_t(v));
    ShellPage* page = frame_.Page();
    if (!page) return;
    const int cells = page->CellCount();
    for (int i = 0; i < cells; ++i) {
        const ViewKind kind = page->CellViewKind(i);
        if (kind == ViewKind::QuoteBoard)
            page->BoardRefreshGrid(i);
        else if ((kind == ViewKind::Trend || kind == ViewKind::KLine) && page->CellInstrument(i).market == m)
            page->ChartAfterMarketReload(i);
    }
}

void ShellState::OnForcedRestart() {
    MessageBoxA(frame_.Handle(), "因系统重要数据升级，客户端必须立刻重启，点击确定完成重启。", "提示",
                MB_OK | MB_ICONINFORMATION);
    RestartRequested = true;
    SkipCloseConfirm = true;
    frame_.CloseForm();
}
