// The option T-board on screen for the benchmarks: an index market and a dce series 豆粕1707 of 40 strikes, 2000 to
// 3950 by 50 (the lowest with a put only, the highest with a call only), the view made as the page makes it and tall
// enough for every strike to show.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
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

namespace tboardbench {

constexpr int kStrikes = 40;

struct Instrument {
    std::string code, name;
    uint8_t variety;
};

// The name table and the trading codes (21 bytes each) of a market's instruments.
inline void AddInstruments(bench::Market& market, const std::vector<Instrument>& instruments, std::string& tradeCodes) {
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
inline std::vector<bench::Market> Markets(std::string& sseCodes, std::string& dceCodes) {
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

}  // namespace tboardbench
