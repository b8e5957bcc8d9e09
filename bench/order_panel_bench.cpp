// The frame's order-panel step of the quote fan-out on the shown main frame, the trading area open on the order page
// with panel A on one of 256 contracts: 10,000 quotes of the others (goal under 2 µs each), and 10,000 of the
// panel's own, each reaching the price words and the band of 买入 and 卖出 (goal under 30 µs each).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/application_main.h"
#include "bench/frame_fixtures.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "win32/win32.h"

namespace {

using bench::FrameMarket;
using bench::ShownFrame;

constexpr int kInstruments = 256;
constexpr int kQuotes = 10000;
constexpr int kOwn = 7;

// Panel A shown on the order page and linked to the contract kOwn, the only tradable one.
bool ShowPanelA(ShownFrame& frame) {
    bench::BindStandInLibrary();
    TradingOptions = {};
    if (!frame->Panel7->Visible) SendMessageA(frame->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    frame->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame->Panel7->Height = 300;
    frame->Panel7Resize(nullptr);
    Application->ProcessMessages();
    TMarketData* market = GetMarket(0);
    CContractInfo c;
    memset(&c, 0, sizeof c);
    snprintf(c.code, sizeof c.code, "%s", market->nameTable[kOwn].code);
    strcpy(c.exchangeId, "CFFEX");
    c.priceTick = 0.2;
    c.DefVol = 1;
    c.stkptr = STKPTR(&market->nameTable[kOwn]).ToInt();
    frame->Trade->Stores().contracts.Add(c);
    return frame->Panel1012->Visible && frame->LinkContractToOrderPanel(STKPTR(&market->nameTable[kOwn]), false);
}

void RunStage(ShownFrame& frame, int index) {
    TMarketData* market = GetMarket(0);
    const QuoteUpdate u{STKPTR(&market->nameTable[index]), 0, 0, &market->quotes[index], &market->nameTable[index]};
    frame->Shell->QuoteFanOut.Run(QuoteStage::OrderPanel, u);
}

void BM_OrderPanelStepQuoteOfAnotherContract(benchmark::State& state) {
    FrameMarket market(kInstruments);
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowPanelA(frame)) return state.SkipWithError("panel A is not shown on its contract");
    for (auto _ : state) {
        for (int n = 0; n < kQuotes; ++n) {
            const int i = n * 37 % kInstruments;
            RunStage(frame, i == kOwn ? kOwn + 1 : i);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
    TraderApi = {};
}
BENCHMARK(BM_OrderPanelStepQuoteOfAnotherContract)->Unit(benchmark::kMillisecond);

void BM_OrderPanelStepQuoteOfItsOwnContract(benchmark::State& state) {
    FrameMarket market(kInstruments);
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowPanelA(frame)) return state.SkipWithError("panel A is not shown on its contract");
    QuoteRecord& q = GetMarket(0)->quotes[kOwn];
    q.bid[0].price = 3500000;
    int n = 0;
    for (auto _ : state) {
        for (int k = 0; k < kQuotes; ++k, ++n) {
            // A new ask each time, so both captions change and are repainted.
            q.ask[0].price = 3500200 + 200 * (n % 50);
            RunStage(frame, kOwn);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
    if (AnsiString(frame->XPButton1032->Hint).Length() == 0) state.SkipWithError("买入 shows no price");
    TraderApi = {};
}
BENCHMARK(BM_OrderPanelStepQuoteOfItsOwnContract)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
