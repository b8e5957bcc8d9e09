// The ranking board ranked by the quote simulator: on its first show the board asks the six ranking types of its
// category block one after the other through the info client, and each reply fills its cells with the block's
// members ranked by the figures of the simulator's day.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/inte_sort.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/real_clnt.h"
#include "net/request_queue.h"
#include "tests/board/report_fixture.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/info_rankings.h"
#include "tools/quotesim/quote_sim.h"
#include "views/mv_main.h"

namespace {

using quotesim::Channel;
using quotesim::RankingDay;

SIZE FixedRow(HDC, HFONT, const char*) {
    return SIZE{60, 16};
}

// The simulator's Shanghai exchange as the terminal's market 0: its varieties and instruments in its order, so
// that the simulator's records name the board's members.
vxtest::MarketSetup Shanghai(const marketgen::MarketDef& def) {
    vxtest::MarketSetup m;
    m.id = int16_t(def.id);
    m.kind = 0;
    m.folder = "sh";
    m.capacity = uint16_t(def.instruments.size() + 100);
    m.varieties.clear();
    for (const marketgen::VarietyDef& v : def.varieties)
        m.varieties.push_back({10, v.code, {{930, 1130}, {1300, 1500}}});
    return m;
}

class BoardOf : public RankingDelivery {
  public:
    HWND window = nullptr;
    HWND FindCellWindow(uint32_t) override { return window; }
    void RepaintSpeedColumn(uint32_t) override {}
};

class RankedBySimulator : public ::testing::Test {
  protected:
    RankedBySimulator() : tree({Shanghai(Exchange())}), services(&host) {
        std::vector<vxtest::InstrumentSetup> listed;
        for (const marketgen::InstrumentDef& i : Exchange().instruments) listed.push_back({i.code, i.name, i.variety});
        tree.NameTable("sh", listed);
        EXPECT_TRUE(tree.Init());
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        BlockClearAll(true);
        BlockMakeVariety("上证A股", 0, 0);
        EXPECT_TRUE(SetPrivateTempFolder());
        InteSortMeasure = FixedRow;
        SetViewServices(&services);
        host.SetBounds(0, 0, 900, 700);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        // The board is no cell of the page: the replies come to it straight.
        SetRankingDelivery(&delivery);
        ESockWnd::CreateShared();
        MainFrameHandle = host.GetHandle();
        TheRequestQueue.Reset();
        EXPECT_TRUE(sim.Start());
        vxtest::ConnectInfoClient(sim);
        // The rights of the exchange a login granted (connecting starts without any).
        MarketRightTable[0] = {1000, 0xFFFFFFFFu};
    }
    ~RankedBySimulator() override {
        SetRankingDelivery(nullptr);
        delete board;
        delete page;
        DestroyInfoClient();
        TheRequestQueue.Reset();
        sim.Stop();
        MainFrameHandle = nullptr;
        ESockWnd::DeleteShared();
        SetViewServices(nullptr);
        memset(MarketRightTable, 0, sizeof MarketRightTable);
        TempFolder[0] = '\0';
        BlockClearAll(true);
        strcpy(UserPath, savedUserPath);
    }
    // The stock exchange's instruments do not depend on the seed or the date.
    static const marketgen::MarketDef& Exchange() {
        static const marketgen::SyntheticMarket market(1, 20260105);
        return *market.FindMarket(1000);
    }
    RankingDay DayOf(const ISCI& row) const {
        return quotesim::RankingDayOf(sim.Market(), *sim.Market().FindMarket(1000), row.stock.Get().index);
    }

    vxtest::MarketTree tree;
    vxtest::BoardHost host;
    vxtest::RecordingViewServices services;
    BoardOf delivery;
    MVCDATA_16 cellData{};
    EArray<VIEW_ATTR_15> history{20};
    TMultiViewMain* page = nullptr;
    TInteSort* board = nullptr;
    quotesim::QuoteSim sim;
    char savedUserPath[260];
};

TEST_F(RankedBySimulator, ARoundFillsTheNineCellsWithTheSimulatorsFiguresRankedEachWay) {
    const int block = TInteSort::CategoryBlock(0);
    ASSERT_GE(block, 0) << "the simulator's exchange holds the category SHSE2";
    int members = 0;
    for (const marketgen::InstrumentDef& i : Exchange().instruments) members += i.variety == 0;

    VIEW_ATTR_15 saved;
    InitViewAttr(ViewKind::RankBoard, saved);
    saved.blockIds[0] = uint16_t(block);
    saved.blockCount = 1;
    board = new TInteSort(page, &saved, &cellData, &history, nullptr);
    board->SetBounds(0, 0, 900, 700);
    delivery.window = board->GetHandle();
    SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    // The amount cell is filled by the last type of the round.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->cells[8]->RowCount() > 0; }, 30000));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return TheRequestQueue.InFlight() + TheRequestQueue.Waiting() == 0; }))
        << "the round stops after the amounts";

    using Figure = double (*)(const RankingDay&);
    struct Case {
        int cell;
        bool descending;
        Figure figure;  // null: only the order is the server's (the volume ratio scales by the trading minutes)
    };
    const Figure change = [](const RankingDay& d) { return (d.last - d.prevClose) * 100.0 / d.prevClose; };
    const Figure speed = [](const RankingDay& d) { return (d.last - d.earlier) * 100.0 / d.earlier; };
    const Figure ratio = [](const RankingDay& d) {
        return (d.bidVolume - d.askVolume) * 100 / (d.bidVolume + d.askVolume);
    };
    const Case cases[] = {
        {0, true, change},
        {3, false, change},
        {1, true, speed},
        {4, false, speed},
        {2, true, ratio},
        {5, false, ratio},
        {6, true, [](const RankingDay& d) { return (d.high - d.low) * 100.0 / d.prevClose; }},
        {7, true, nullptr},
        {8, true, [](const RankingDay& d) { return d.turnover * 0.0001; }},
    };
    for (const Case& c : cases) {
        InteSortChild* cell = board->cells[c.cell];
        ASSERT_EQ(cell->RowCount(), members) << "cell " << c.cell << ": a block smaller than a cell shows all";
        for (int k = 0; k < cell->RowCount(); ++k) {
            const ISCI row = cell->rows.GetAt(k);
            EXPECT_EQ(GetNameItem(row.stock.Get())->variety, 0) << c.cell;
            if (c.figure) {
                EXPECT_NEAR(row.value, c.figure(DayOf(row)), 1e-9) << "cell " << c.cell << " row " << k;
            }
            if (k > 0) {
                const double before = cell->rows.GetAt(k - 1).value;
                if (c.descending)
                    EXPECT_GE(before, row.value) << "cell " << c.cell << " row " << k;
                else
                    EXPECT_LE(before, row.value) << "cell " << c.cell << " row " << k;
            }
        }
    }
}

}  // namespace
