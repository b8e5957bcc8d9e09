// The option T-board's quote path: one pushed quote of an option on a 40-strike series, found among the visible rows,
// its flash recorded and its grid row invalidated (goal: under 10 us). The paint itself is left to the message loop
// and not measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/view_page.h"
#include "core/calc_center.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "options/option_chain.h"
#include "options/tboard_table_defs.h"
#include "options/tboard_view.h"
#include "views/mv_main.h"
#include "views/view_factory.h"

namespace {

constexpr int kStrikes = 40;

struct Instrument {
    std::string code, name;
    uint8_t variety;
};

// The name table and the trading codes (21 bytes each) of a market's instruments.
void AddInstruments(bench::Market& market, const std::vector<Instrument>& instruments, std::string& tradeCodes) {
    for (const Instrument& i : instruments) {
        NAMEITEM item = bench::NameItem(i.code);
        bench::CopyField(item.name, sizeof item.name, i.name);
        item.variety = i.variety;
        item.decimals = 2;
        item.multiplier = 10;
        item.volumeUnit = 1;
        bench::AppendRecord(market.names, item);
        std::string field(21, '\0');
        memcpy(&field[0], i.code.data(), i.code.size() < 20 ? i.code.size() : 20);
        tradeCodes += field;
    }
}

// An index market, and a dce series 豆粕1707 of 40 strikes, 2000 to 3950 by 50, the lowest with a put only and the
// highest with a call only.
std::vector<bench::Market> Markets(std::string& sseCodes, std::string& dceCodes) {
    const std::vector<std::pair<uint16_t, uint16_t>> day = {{900, 1130}, {1300, 1500}};
    bench::Market sse;
    sse.id = 1000;
    sse.kind = kMarketStocks;
    sse.folder = "sse";
    sse.varieties = {{"ZS", 1, day}};
    AddInstruments(sse, {{"000001", "上证指数", 0}}, sseCodes);

    bench::Market dce;
    dce.id = 2100;
    dce.kind = kMarketFutures;
    dce.folder = "dce";
    dce.varieties = {{"M", 100, day}, {"MO", 110, day}};
    std::vector<Instrument> series = {{"m1707", "豆粕1707", 0}};
    for (int k = 0; k < kStrikes; ++k) {
        char code[32];
        if (k != 0) {
            snprintf(code, sizeof code, "m1707-C-%d", 2000 + 50 * k);
            series.push_back({code, "", 1});
        }
        if (k != kStrikes - 1) {
            snprintf(code, sizeof code, "m1707-P-%d", 2000 + 50 * k);
            series.push_back({code, "", 1});
        }
    }
    AddInstruments(dce, series, dceCodes);
    return {sse, dce};
}

struct TBoardOnScreen {
    TBoardOnScreen() : tree(Markets(sseCodes, dceCodes)) {
        bench::WriteBytes(tree.DataFolder("sse") / "nametble.vx", sseCodes);
        bench::WriteBytes(tree.DataFolder("dce") / "nametble.vx", dceCodes);
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
        if (!InitMarkets(1, nullptr)) return;
        auto* index = static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
        if (!index) return;
        index->Init(nullptr);
        FreeOptionTableDefs();
        page = std::make_unique<bench::ViewPage>(820, 1200);
        RegisterOptionTBoard();
        VIEW_ATTR_15 saved;
        InitViewAttr(ViewKind::OptionTBoard, saved);
        const NAMEITEM* first = FindInstrument("m1707-P-2000", 1);
        if (!first) return;
        saved.contract.Set(STKPTR(first));
        ViewConstructor make = ViewClassOf(ViewKind::OptionTBoard);
        if (!make) return;
        view = static_cast<TReportTStl*>(make(page->page, 0, &saved, &cell, &history, nullptr));
        // Tall enough for every strike to show.
        view->SetBounds(0, 0, 800, 1180);
        view->Show();
        SendMessageA(view->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        bench::RunPending();
    }
    ~TBoardOnScreen() {
        delete view;
        page.reset();
        RegisterViewClass(ViewKind::OptionTBoard, nullptr);
        FreeOptionTableDefs();
        DataCenter::FreeInstance();
        CalcCenter::Instance()->Clear();
        strcpy(UserPath, savedUserPath);
        CurrentPackedTime = PackedDateTime::FromValue(0);
    }

    std::string sseCodes, dceCodes;
    bench::Tree tree;
    std::unique_ptr<bench::ViewPage> page;
    char savedUserPath[260] = {};
    MVCDATA_16 cell{};
    EArray<VIEW_ATTR_15> history{20};
    TReportTStl* view = nullptr;
};

// An option of the last visible strike: the update reads every visible row before it finds its own.
void BM_TBoardOptionQuoteUpdate(benchmark::State& state) {
    TBoardOnScreen screen;
    TReportTStl* view = screen.view;
    if (!view) return state.SkipWithError("the T-board was not made");
    const int rows = int(view->Chain.RowOrder.size());
    const int lastVisible = view->DrawGrid1->TopRow + view->DrawGrid1->VisibleRowCount - 1;
    if (rows != kStrikes) return state.SkipWithError("the series does not hold 40 strikes");
    if (lastVisible < rows) return state.SkipWithError("not every strike is on screen");
    const TStlStk* last = view->Chain.GridRow(rows);
    if (!last) return state.SkipWithError("the last strike has no row");
    const bool put = last->PutPresent != 0;
    const BLKSTKPTR side = put ? last->Put : last->Call;
    const STKPTR contract = SideContract(side);
    int32_t mask = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->ViewCommand(ViewCommand::QuoteChanged, contract, 0, mask));
        mask = mask == 1 ? 2 : 1;
    }
    const BLKSTKPTR flashed = put ? view->Chain.GridRow(rows)->Put : view->Chain.GridRow(rows)->Call;
    if (ChangeMaskOf(flashed) == 0) state.SkipWithError("the update recorded no flash");
    bench::RunPending();
    state.counters["strikes"] = rows;
    state.counters["visible rows"] = view->DrawGrid1->GetVisibleRowCount();
}
BENCHMARK(BM_TBoardOptionQuoteUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
