// A chart's side panel on a day of 70,000 deals: the quote panel repainted for one quote of the chart's contract,
// and the deal list refilled with the big-order filter on, as a deal's arrival refills it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/application_main.h"
#include "bench/paint_fixtures.h"
#include "bench/bench_tree.h"
#include "bench/view_page.h"
#include "charts/draw_view.h"
#include "core/current_packed_time.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/view_factory.h"
#include "win32/win32.h"

namespace {

// Sets the header's total, the records written and the count Ok() expects. It also bounds the int
// product i * 21600 in DealDay's loop, which reaches 1,511,978,400 here and would overflow from
// about 99,400 deals on.
constexpr int kDeals = 70000;

class BenchChart : public TDrawView {
  public:
    using TDrawView::TDrawView;
    // Only the side panel's work is measured; the operations the two chart kinds add do nothing here.
    void SimulatedKeyDown(WORD) override {}
    void CaptureViewState() override {}
    void ToggleTickChart() override {}
    void ShowTrendOfDate(uint32_t) override {}
    void OnInfoPanelToggled() override {}
    void ReloadData() override {}
    void ShowSubPage(uint8_t) override {}
};

// Registered by DealDay for ViewKind::Trend, so that opening a trend page makes a BenchChart. The
// unnamed byte is ignored and the rest goes straight to the inherited constructor.
TMultiViewChild* MakeBenchChart(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                                EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new BenchChart(page, a, d, h, n);
}

using bench::RunPending;

// A futures market trading 09:00-15:00 whose cu2405 has dealt 70,000 times today, shown in a chart of 1600 x 900.
class DealDay {
  public:
    // The steps depend on each other: the markets are set up, the day is settled, the tick file
    // and quote are put in place, and then the chart opens and asks for its ticks. A failure on
    // the way returns early with chart_ null, which Ok() reports.
    DealDay() : tree_({Definition()}) {
        const DateTimeParts created(2024, 3, 12, 9, 0, 0);
        TickFileHeader header{};
        header.clock = created;
        header.dayTotal = kDeals;
        std::string file(reinterpret_cast<const char*>(&header), sizeof header);
        double volume = 0;
        uint32_t interest = 100000;
        for (int i = 0; i < kDeals; ++i) {
            TickRecord t{};
            // Spreads the deals evenly over the six hours from 09:00, about three to a second:
            // deal 35,000 falls at second 10,800, which is 12:00:00, and the last at second
            // 21,599, which is 14:59:59.
            const int second = i * 21600 / kDeals;
            DateTimeParts at(2024, 3, 12, 9 + second / 3600, second / 60 % 60, second % 60);
            t.time = at.ToTickTime().Value();
            t.side = static_cast<uint8_t>(1 + i % 3);
            // Cycles through 40 prices from 49,800,000 to 50,190,000, inside the low and high
            // given to the quote below.
            t.price = 50000000 + (i % 40 - 20) * 10000;
            volume += 1 + (i * 7) % 23;  // cumulative, as the server writes them
            t.volume = volume;
            // The subtraction wraps in unsigned arithmetic, and adding the wrapped value still
            // steps interest by -2, -1, 0, 1 or 2. Five deals cancel out, so the day ends at
            // 100,000 again.
            interest += static_cast<uint32_t>(i % 5) - 2;
            t.openInterest = interest;
            bench::AppendRecord(file, t);
        }
        // Eight hours behind the 14:59 handed to the market as its server time.
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 6, 59);
        ok_ = tree_.Made() && InitMarkets(1, nullptr);
        if (!ok_) return;
        TMarketData* market = GetMarket(0);
        market->marketState = kMarketRunning;
        market->SetServerTime(DateTimeParts(2024, 3, 12, 14, 59, 0));
        market->ComputeTradeDate();
        // Written once the market has settled its trading day, which clears the folders of a day gone by.
        bench::WriteBytes(tree_.DataFolder("shfe") / "tick" / "cu2405.tk1", file);
        QuoteRecord& q = market->quotes[0];
        q.prevSettlement = q.prevClose = 50000000;
        q.last = q.open = 50010000;
        q.high = 50200000;
        q.low = 49800000;
        q.prevOpenInterest = 100000;
        // The running total after the last deal, so the quote agrees with the final tick record.
        q.totalVolume = volume;
        q.openInterest = interest;
        // Five levels a side, one step of 10,000 apart: bids go down from 50,000,000 to
        // 49,960,000, asks up from 50,010,000 to 50,050,000.
        for (int i = 0; i < 5; ++i) {
            q.bid[i] = {50000000 - i * 10000, static_cast<uint32_t>(10 + i)};
            q.ask[i] = {50010000 + i * 10000, static_cast<uint32_t>(20 + i)};
        }

        page_ = std::make_unique<bench::ViewPage>(1600, 900);
        // Must come before Open, or the page would not make a BenchChart and the cast below would
        // give null.
        RegisterViewClass(ViewKind::Trend, MakeBenchChart);
        VIEW_ATTR_15 attributes;
        InitViewAttr(ViewKind::Trend, attributes);
        attributes.contract.Set(STKPTR(0, 0, 0));
        chart_ = dynamic_cast<BenchChart*>(page_->Open(attributes));
        for (int i = 0; i < 20; ++i) RunPending();
        if (!chart_) return;
        chart_->Panel1->SetVisible(true);
        chart_->dealsAgent = DataAgentRequest(
            DataAgentRequestInfo{STKPTR(0, 0, 0), kAgentTicks, 0, reinterpret_cast<intptr_t>(chart_->GetHandle()), 0});
        chart_->FillDealGrid(true);
        RunPending();
    }
    // Asks the agent for its count alone. A tick file read in part fails here, so no benchmark
    // runs on a shorter day.
    bool Ok() const {
        int n = 0;
        if (chart_ && chart_->dealsAgent >= 0) GetDataAgent(chart_->dealsAgent)->GetData(nullptr, &n);
        return ok_ && chart_ && n == kDeals;
    }
    BenchChart* Chart() const { return chart_; }

  private:
    static bench::Market Definition() {
        bench::Market m;
        m.id = 2000;
        m.folder = "shfe";
        m.varieties = {{"cu", 100, {{900, 1130}, {1330, 1500}}}};
        NAMEITEM item = bench::NameItem("cu2405");
        item.decimals = 0;
        item.multiplier = 5;
        item.volumeUnit = 1;
        bench::AppendRecord(m.names, item);
        return m;
    }

    // Declared before page_, so it is destroyed after it and the tree outlives the page's windows.
    bench::Tree tree_;
    bool ok_ = false;
    std::unique_ptr<bench::ViewPage> page_;
    // Not owned: DealDay never deletes it.
    BenchChart* chart_ = nullptr;
};

void BM_QuotePanelRepaintOnAQuote(benchmark::State& state) {
    DealDay day;
    if (!day.Ok()) {
        state.SkipWithError("the deal day could not be set up");
        return;
    }
    BenchChart* chart = day.Chart();
    QuoteRecord& q = GetMarket(0)->quotes[0];
    int sequence = 0;
    // Read before the loop, so that paints made during setup are already in the starting figure
    // passed to ReportPaints.
    const uint64_t paints = VxPaintCount(chart->Panel1->GetHandle());
    for (auto _ : state) {
        // Written straight into the market's record before the chart is notified. Price and bid
        // volume both differ from the previous pass, even where the cycles of 20 and 50 start
        // over.
        q.last = 50000000 + (++sequence % 20) * 10000;
        q.bid[0].volume = static_cast<uint32_t>(sequence % 50);
        chart->ViewCommand(ViewCommand::QuoteChanged, STKPTR(0, 0, 0), 0, 1);
        // The quote only marks the panel; its paint is what the trader waits for.
        UpdateWindow(chart->Panel1->GetHandle());
    }
    bench::ReportPaints(state, chart->Panel1->GetHandle(), paints);
}
BENCHMARK(BM_QuotePanelRepaintOnAQuote)->Unit(benchmark::kMillisecond);

void BM_DealListRefillWithBigOrders(benchmark::State& state) {
    DealDay day;
    if (!day.Ok()) {
        state.SkipWithError("the deal day could not be set up");
        return;
    }
    BenchChart* chart = day.Chart();
    // Set after DealDay has filled the list once, so the filter applies to the timed refills and
    // not to the setup.
    chart->bigOrderFactor = 15;
    for (auto _ : state) chart->FillDealGrid(false);
    state.counters["listed"] = chart->StringGrid1->GetRowCount() - 1;
}
BENCHMARK(BM_DealListRefillWithBigOrders)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN();
