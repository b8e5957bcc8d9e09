// The quote board ranked by the quote simulator: the request goes out through the info client, the simulator
// answers with its records, the client hands the reply over as a file and the board turns it into its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board_sorts.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "core/login_result.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/request_queue.h"
#include "report_fixture.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/info_rankings.h"
#include "tools/quotesim/quote_sim.h"

namespace {

using namespace vxtest;
using quotesim::Channel;

constexpr int kSf = 5;  // the market index of the simulator's exchange

class BoardServer : public ReportTest {
  protected:
    BoardServer() : ReportTest(true) {
        EXPECT_TRUE(SetPrivateTempFolder());
        ESockWnd::CreateShared();
        MainFrameHandle = host.GetHandle();
        TheRequestQueue.Reset();
        EXPECT_TRUE(sim.Start());
        ConnectInfoClient(sim);
    }
    ~BoardServer() override {
        DestroyInfoClient();
        TheRequestQueue.Reset();
        sim.Stop();
        MainFrameHandle = nullptr;
        ESockWnd::DeleteShared();
        TempFolder[0] = '\0';
    }
    // The simulator's day of the instrument shown in a row.
    quotesim::RankingDay DayOfRow(int row) const {
        return quotesim::RankingDayOf(ServerMarket(), *ServerMarket().FindMarket(2100),
                                      uint16_t(board->rows[row].index));
    }
    // A list block of the simulator's instruments, shown on a board.
    void ShowList() {
        std::vector<uint16_t> all;
        for (uint16_t i = 0; i < kServerInstruments; ++i) all.push_back(i);
        const int list = ListBlock("期货", kSf, all);
        Make({list}, list, Contract(kSf, 0));
    }
    // Sorts by the column and waits until the reply has been loaded.
    void RankBy(int column) {
        const int before = host.subscriptionUpdates;
        board->values[0] = 0;
        SendMessageA(board->GetHandle(), WM_BOARD_SORT, WPARAM(column), 0);
        ASSERT_TRUE(PumpUntil([&] { return board->values[0] != 0 && host.subscriptionUpdates > before; })) << column;
    }

    quotesim::QuoteSim sim;
};

TEST_F(BoardServer, TheSimulatorsRecordsBecomeTheRowsValuesInOrder) {
    ShowList();
    struct Case {
        int column;
        double (*value)(const quotesim::RankingDay&);
    };
    const Case cases[] = {
        {6, [](const quotesim::RankingDay& d) { return d.last / 1000.0; }},
        {7, [](const quotesim::RankingDay& d) { return d.volume; }},
        {10, [](const quotesim::RankingDay& d) { return (d.last - d.prevClose) / 1000.0; }},
        {12, [](const quotesim::RankingDay& d) { return (d.high - d.low) * 100.0 / d.prevClose; }},
        {13, [](const quotesim::RankingDay& d) { return d.volume / d.volumeBase; }},
        {20,
         [](const quotesim::RankingDay& d) { return (d.bidVolume - d.askVolume) * 100 / (d.bidVolume + d.askVolume); }},
        {30, [](const quotesim::RankingDay& d) { return double(d.openInterest - d.prevOpenInterest); }},
    };
    for (const Case& c : cases) {
        RankBy(c.column);
        ASSERT_EQ(board->rowCount, int(kServerInstruments)) << c.column;
        for (int i = 0; i < board->rowCount; ++i) {
            if (i > 0) {
                EXPECT_GE(board->values[i - 1], board->values[i]) << c.column << " row " << i;
            }
            // The volume ratio scales by the variety's trading minutes; only its order is the server's.
            if (c.column != 13) {
                EXPECT_NEAR(board->values[i], c.value(DayOfRow(i)), 1e-9) << c.column << " row " << i;
            }
        }
    }
}

// Sorted by 最新, 涨跌 or 幅度%, columns the server ranks, the board follows the prices as they move: the periodic
// re-sort asks the server again and the rows take the order of its new figures.
TEST_F(BoardServer, APeriodicReSortTakesTheOrderOfTheMovedPrices) {
    ShowList();
    constexpr int32_t kPrevClose = 1000000;
    std::atomic<bool> turned{false};
    // Prices rise with the position, until they turn and fall with it.
    sim.SetLiveSource([&](uint16_t marketId, uint16_t index, quotesim::LiveFigures& f) {
        if (marketId != 2100 || index >= kServerInstruments) return false;
        const int32_t step = int32_t(turned ? kServerInstruments - index : index + 1) * 1000;
        f.prevClose = kPrevClose;
        f.open = f.high = f.low = f.last = kPrevClose + step;
        f.volume = 100;
        f.turnover = 100.0 * f.last;
        return true;
    });
    auto order = [&] {
        std::vector<int> indexes;
        for (int i = 0; i < board->rowCount; ++i) indexes.push_back(board->rows[i].index);
        return indexes;
    };
    std::vector<int> falling, rising;
    for (int i = 0; i < int(kServerInstruments); ++i) {
        falling.push_back(int(kServerInstruments) - 1 - i);
        rising.push_back(i);
    }
    for (const int column : {6, 10, 11}) {
        turned = false;
        RankBy(column);
        ASSERT_EQ(order(), falling) << column;
        turned = true;
        const int sequence = board->rankingSequence;
        board->ViewCommand(ViewCommand::Periodic, STKPTR(uint32_t(0)), int32_t(PeriodicTask::Rerank), 0);
        EXPECT_TRUE(PumpUntil([&] { return board->rankingSequence != sequence && order() == rising; }))
            << "sorted by " << column << ", the board kept the order of the prices before";
    }
    sim.SetLiveSource(nullptr);
}

TEST_F(BoardServer, AShortReplyLeavesTheLastMembersMissingAndLast) {
    ShowList();
    quotesim::ServeRankings(sim, 3);
    RankBy(6);
    ASSERT_EQ(board->rowCount, int(kServerInstruments));
    std::vector<int> sunk;
    for (int i = 0; i < board->rowCount; ++i) {
        const bool missing = board->values[i] == MissingValue(true);
        EXPECT_EQ(missing, i >= int(kServerInstruments) - 3) << i;
        if (missing) sunk.push_back(board->rows[i].index);
    }
    std::sort(sunk.begin(), sunk.end());
    EXPECT_EQ(sunk, (std::vector<int>{9, 10, 11})) << "the members past the reply";
}

TEST_F(BoardServer, AWholeMarketIsRankedByItsBlockAndSpeedsReachTheQuotes) {
    const int market = BlockMakeMarket("上期所", kSf);
    Make({market}, market, Contract(kSf, 0));
    RankBy(21);
    TMarketData* sf = GetMarket(kSf);
    for (int i = 0; i < board->rowCount; ++i) {
        const quotesim::RankingDay d = DayOfRow(i);
        const double speed = (d.last - d.earlier) * 100.0 / d.earlier;
        EXPECT_NEAR(board->values[i], speed, 1e-9) << i;
        EXPECT_FLOAT_EQ(sf->quotes[board->rows[i].index].fastChange, float(speed)) << i;
    }

    // The speed column's own request, for the visible rows: the info client stores the speeds itself.
    for (int i = 0; i < sf->instrumentCount; ++i) sf->quotes[i].fastChange = 0;
    MarketRight saved[96];
    memcpy(saved, MarketRightTable, sizeof saved);
    MarketRightTable[0] = {2100, 0xFFFFFFFFu};
    board->attr.sortColumn = 0;
    board->ViewCommand(ViewCommand::Periodic, STKPTR(uint8_t(255), uint8_t(255), uint16_t(0xFFFF)),
                       int32_t(PeriodicTask::Speeds), 0);
    const int top = board->DrawGrid1->TopRow - 1;
    const int end = std::min(top + board->VisibleRows(), board->rowCount);
    std::vector<float> expected;
    for (int i = top; i < end; ++i) {
        const quotesim::RankingDay d = DayOfRow(i);
        expected.push_back(float((d.last - d.earlier) * 100.0 / d.earlier));
    }
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](float v) { return v != 0; }));
    EXPECT_TRUE(PumpUntil([&] {
        for (int i = top; i < end; ++i)
            if (sf->quotes[board->rows[i].index].fastChange != expected[size_t(i - top)]) return false;
        return true;
    }));
    memcpy(MarketRightTable, saved, sizeof saved);
}

}  // namespace
