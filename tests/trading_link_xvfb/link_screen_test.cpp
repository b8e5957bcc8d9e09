// The local link port on a real display, in the main window with its page: a COD| from the companion moves the
// active quote board to that contract; an SSB| of three codes brings three QTE| carrying the last prices the board
// shows; a POS| row of the charted contract draws its mark on the trend chart, gone after a count-0 table. Saved as
// PNG files when VX_GRAB_DIR names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "charts/trend_form.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/util_globals.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "net/real_records.h"
#include "net/esock_wnd.h"
#include "net/real_clnt.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/pushed_feed.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/linkpeer/link_peer.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "trading/local_link.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/ole2.h"

namespace {

using namespace vxtest;
using linkpeer::LinkPeer;

constexpr int kContracts = 40;

MarketSetup Copper() {
    MarketSetup m;
    m.id = 3100;
    m.kind = 1;
    m.folder = "shfe";
    m.varieties = {{100, "CU", {{900, 1130}, {1330, 1500}}}};
    return m;
}

std::string Code(int i) {
    return "cu" + std::to_string(2401 + i);
}

int32_t IntAt(const std::string& d, size_t at) {
    int32_t v = 0;
    if (d.size() >= at + 4) memcpy(&v, d.data() + at, sizeof v);
    return v;
}

class LinkOnScreen : public testing::Test {
  protected:
    LinkOnScreen() : markets_({Copper()}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::vector<InstrumentSetup> items;
        std::string extra;
        for (int i = 0; i < kContracts; ++i) {
            items.push_back({"CU" + std::to_string(2401 + i), "沪铜", 0});
            std::string field(21, '\0');
            memcpy(&field[0], Code(i).data(), Code(i).size());
            extra += field;
        }
        markets_.NameTable("shfe", items);
        markets_.DataFile("shfe/nametble.vx", extra);
        EXPECT_TRUE(markets_.Init());
        RegisterQuoteBoard();
        RegisterTrendChart();
        OleInitialize(nullptr);
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        saved_ = ColorScheme;
        savedRowStyle_ = BoardRowStyle;
        // Light texts over dark rows, the current row filled in a blue of its own, marks in yellow.
        for (int32_t& c : ColorScheme.colors) c = int32_t(RGB(230, 230, 230));
        ColorScheme.colors[0] = int32_t(RGB(0, 0, 0));
        ColorScheme.colors[16] = int32_t(RGB(0, 0, 0));
        ColorScheme.colors[62] = int32_t(RGB(24, 24, 24));
        ColorScheme.colors[63] = int32_t(RGB(0, 0, 160));
        ColorScheme.colors[33] = int32_t(RGB(64, 64, 64));
        ColorScheme.colors[44] = int32_t(RGB(250, 250, 0));
        BoardRowStyle |= 1;
        std::vector<STKPTR> members;
        for (int i = 0; i < kContracts; ++i) {
            members.push_back(STKPTR(GetMarket(0)->nameTable + i));
            QuoteRecord& q = GetMarket(0)->quotes[i];
            q.prevClose = q.prevSettlement = 70000;
            q.open = 70000;
            q.high = 70400 + i * 10;
            q.low = 69600;
            q.last = 70000 + i * 10;
        }
        block_ = BlockMakeList("铜", members.data(), int(members.size()));
        port_ = LinkPeer::FreePort();
        ConfigureMgr::Instance()->WriteInt(CFG_USERSETTING, "Parameter", "Linkport", port_);
    }
    ~LinkOnScreen() override {
        peer_.Stop();
        CloseTestFrame(frame_, false);
        LocalLinkStop();
        InstallDefaultModalFormResponder();
        OleUninitialize();
        RegisterViewClass(ViewKind::QuoteBoard, nullptr);
        RegisterViewClass(ViewKind::Trend, nullptr);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        ColorScheme = saved_;
        BoardRowStyle = savedRowStyle_;
    }
    // The link as the frame starts it once connected, and the companion linked to it.
    void Link() {
        ASSERT_TRUE(frame_->Shell);
        frame_->ShellSide().StartLocalLink();
        ASSERT_TRUE(peer_.Start(port_));
        peer_.SendLog();
        ASSERT_TRUE(peer_.WaitFor("ACP|", 1));
    }
    TMultiViewChild* ActiveCell() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        page->SetBounds(0, 0, 900, 600);
        return page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
    }
    TReport* ShowBoard() {
        TMultiViewChild* cell = ActiveCell();
        if (!cell) return nullptr;
        MVCDATA_16* data = cell->data;
        data->blockCount = 1;
        data->blockIds[0] = uint16_t(block_);
        data->blockShown = block_;
        data->columnCount = 3;
        data->columnIds[0] = 0;
        data->columnIds[1] = 9;
        data->columnIds[2] = 6;
        data->sortColumn = 0;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable));
        a.blockShown = block_;
        auto* board = dynamic_cast<TReport*>(FramePageView(frame_->Page)->CreateView(cell->node, a, true, 1, false));
        if (!board) return nullptr;
        board->Activate();
        EXPECT_TRUE(PumpUntil([&] { return board->rowCount == kContracts && board->shown != 0; }));
        return board;
    }
    TRendForm* ShowTrend(int contract) {
        TMultiViewChild* cell = ActiveCell();
        if (!cell) return nullptr;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::Trend, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable + contract));
        auto* chart = dynamic_cast<TRendForm*>(FramePageView(frame_->Page)->CreateView(cell->node, a, true, 1, false));
        if (chart) chart->Activate();
        return chart;
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    COLORSCHEME saved_;
    decltype(BoardRowStyle) savedRowStyle_{};
    TMFrame* frame_ = nullptr;
    int block_ = -1;
    uint16_t port_ = 0;
    LinkPeer peer_;
};

TEST_F(LinkOnScreen, ACodeFromTheCompanionMovesTheActiveBoardToItsContract) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_NO_FATAL_FAILURE(Link());
    auto selected = [&] {
        const int row = board->DrawGrid1->Row;
        return row >= 1 ? int(board->rows[row - 1].index) : -1;
    };
    ASSERT_NE(selected(), 19);

    peer_.SendCode("cu2420");
    ASSERT_TRUE(PumpUntil([&] { return selected() == 19; }));
    WindowImage shot;
    // The current row filled in its colour, and the contract's code written in it.
    const COLORREF current = COLORREF(ColorScheme.colors[63]) & 0xFFFFFF;
    const TRect code = board->DrawGrid1->CellRect(1, board->DrawGrid1->Row);
    const TRect next = board->DrawGrid1->CellRect(2, board->DrawGrid1->Row);
    auto textIn = [&](const TRect& c) {
        int n = 0;
        for (int y = c.top + 1; y < c.bottom - 1; ++y)
            for (int x = c.left + 1; x < c.right - 1; ++x) n += shot.At(x, y) == RGB(230, 230, 230);
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] {
        shot = GrabWindow(board->DrawGrid1->GetHandle());
        return shot.Valid() && shot.At(next.left + 1, next.top + 1) == current && textIn(code) > 10;
    }));
    packgrab::SavePng("link_code_board", shot.pixels, shot.width, shot.height);
    EXPECT_NE(shot.At(next.left + 1, next.top + 1 + next.Height()), current) << "only the current row";
}

TEST_F(LinkOnScreen, ASubscriptionBringsTheQuotesTheBoardShows) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_NO_FATAL_FAILURE(Link());
    const int wanted[3] = {2, 9, 14};
    peer_.SendSubscription({Code(wanted[0]), Code(wanted[1]), Code(wanted[2])});
    ASSERT_TRUE(PumpUntil([&] { return peer_.Count("QTE|") >= 3; }));
    std::vector<std::string> quotes;
    for (const std::string& d : peer_.Received())
        if (d.compare(0, 4, "QTE|") == 0) quotes.push_back(d);
    ASSERT_EQ(quotes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quotes[i].size(), size_t(kLinkQuoteSize));
        EXPECT_EQ(std::string(quotes[i].c_str() + 8), Code(wanted[i]));
        const int32_t shown = GetMarket(0)->quotes[wanted[i]].last;
        EXPECT_EQ(IntAt(quotes[i], 64), shown) << Code(wanted[i]);
    }
}

TEST_F(LinkOnScreen, EachQuoteOfATradedContractGoesOnToTheCompanion) {
    ASSERT_NO_FATAL_FAILURE(Link());
    GetMarket(0)->quotes[7].last = 70230;
    QuoteEventSlot& slot = QuoteEventRing.slots[0];
    slot.stock = STKPTR(GetMarket(0)->nameTable + 7);
    slot.flags = kChangedLast;
    SendMessageA(frame_->GetHandle(), WM_QUOTE_EVENT, MAKEWPARAM(kQuoteEventRecord, 1), LPARAM(&slot));
    ASSERT_TRUE(PumpUntil([&] { return peer_.Count("QTE|") == 1; }));
    const std::string quote = peer_.Last("QTE|");
    EXPECT_EQ(std::string(quote.c_str() + 8), Code(7));
    EXPECT_EQ(IntAt(quote, 64), 70230);
}

TEST_F(LinkOnScreen, APositionOfTheChartedContractIsMarkedUntilTheTableEmpties) {
    TRendForm* chart = ShowTrend(4);
    ASSERT_NE(chart, nullptr);
    ASSERT_NO_FATAL_FAILURE(Link());
    if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->LayoutAndPaint(true);
    WindowImage shot;
    auto grab = [&] {
        shot = GrabWindow(chart->GetHandle());
        return shot.Valid();
    };
    const COLORREF mark = COLORREF(ColorScheme.colors[44]) & 0xFFFFFF;
    auto markRows = [&] {
        int rows = 0;
        for (int y = 0; y < shot.height; ++y) {
            int n = 0;
            for (int x = 0; x < shot.width; ++x) n += shot.At(x, y) == mark;
            rows += n > shot.width / 2;
        }
        return rows;
    };
    ASSERT_TRUE(PumpUntil([&] { return grab(); }));
    ASSERT_EQ(markRows(), 0);

    peer_.SendPositions(
        {LinkPeer::Position("cu2405", '0', 3, 70.05, 5), LinkPeer::Position("cu2406", '1', 1, 70.2, 5)});
    const bool marked = PumpUntil([&] { return grab() && markRows() == 2; });
    packgrab::SavePng("link_position_mark", shot.pixels, shot.width, shot.height);
    ASSERT_TRUE(marked);

    peer_.SendPositions({});
    EXPECT_TRUE(PumpUntil([&] { return grab() && markRows() == 0; }));
}

// The same link with the market fed by the quote simulator over loopback: the real-time client applies the pushed
// records and the frame's quote fan-out hands each on as QTE|, so what the companion gets is what the board shows.
constexpr uint16_t kSimFuturesId = 2100;
constexpr int kSimBoardRows = 6;

class LinkFedBySimulator : public testing::Test {
  protected:
    LinkFedBySimulator() : markets_({SimFutures()}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // The simulator's instruments in its own order, so subscription positions agree; each trades under its code.
        std::vector<InstrumentSetup> items;
        std::string extra;
        for (const marketgen::InstrumentDef& i : Instruments()) {
            items.push_back({i.code, i.name, i.variety});
            std::string field(21, '\0');
            memcpy(&field[0], i.code.data(), std::min<size_t>(i.code.size(), 20));
            extra += field;
        }
        markets_.NameTable("sf", items);
        markets_.DataFile("sf/nametble.vx", extra);
        EXPECT_TRUE(markets_.Init());
        RegisterQuoteBoard();
        OleInitialize(nullptr);
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        // Light texts over a black board, so what is drawn shows.
        saved_ = ColorScheme;
        for (int32_t& c : ColorScheme.colors) c = int32_t(RGB(230, 230, 230));
        ColorScheme.colors[0] = int32_t(RGB(0, 0, 0));
        ColorScheme.colors[16] = int32_t(RGB(0, 0, 0));
        ColorScheme.colors[62] = int32_t(RGB(24, 24, 24));
        ColorScheme.colors[63] = int32_t(RGB(0, 0, 160));
        ColorScheme.colors[33] = int32_t(RGB(64, 64, 64));
        port_ = LinkPeer::FreePort();
        ConfigureMgr::Instance()->WriteInt(CFG_USERSETTING, "Parameter", "Linkport", port_);
    }
    ~LinkFedBySimulator() override {
        peer_.Stop();
        if (GetRealClient() == client_) SetRealClient(nullptr);
        delete client_;
        sim_.Stop();
        if (feed_) feed_->Stop();
        CloseTestFrame(frame_, false);
        LocalLinkStop();
        InstallDefaultModalFormResponder();
        OleUninitialize();
        RegisterViewClass(ViewKind::QuoteBoard, nullptr);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        ColorScheme = saved_;
    }
    static std::vector<marketgen::InstrumentDef> Instruments() {
        const quotesim::Options defaults;
        const marketgen::SyntheticMarket market(defaults.seed, defaults.tradingDate);
        const marketgen::MarketDef* m = market.FindMarket(kSimFuturesId);
        return m ? m->instruments : std::vector<marketgen::InstrumentDef>{};
    }
    static MarketSetup SimFutures() {
        const quotesim::Options defaults;
        const marketgen::SyntheticMarket market(defaults.seed, defaults.tradingDate);
        MarketSetup m;
        m.id = int16_t(kSimFuturesId);
        m.kind = 1;
        m.folder = "sf";
        m.varieties.clear();
        if (const marketgen::MarketDef* def = market.FindMarket(kSimFuturesId))
            for (const marketgen::VarietyDef& v : def->varieties)
                m.varieties.push_back({100, v.code, {{900, 1130}, {1330, 1500}}});
        return m;
    }
    // The simulator serving a feed that moves only as the test pushes it, the real-time client logged in to it and
    // subscribed to the first contracts of the market, and the companion linked.
    void Connect() {
        ASSERT_TRUE(sim_.Start());
        feed_ = PushedFeed(sim_);
        std::vector<STKMS> rows;
        for (int i = 0; i < kSimBoardRows; ++i) rows.push_back(STKMS(0, uint16_t(i)));
        ASSERT_NO_FATAL_FAILURE(ConnectRealClient(markets_, sim_, *feed_, rows, client_));
        ASSERT_TRUE(frame_->Shell);
        frame_->ShellSide().StartLocalLink();
        ASSERT_TRUE(peer_.Start(port_));
        peer_.SendLog();
        ASSERT_TRUE(peer_.WaitFor("ACP|", 1));
    }
    // The last QTE| the companion got for the code, from the datagram at or after `from`; empty when none.
    std::string LastQuote(const std::string& code, size_t from = 0) {
        const std::vector<std::string> got = peer_.Received();
        std::string last;
        for (size_t i = from; i < got.size(); ++i)
            if (got[i].compare(0, 4, "QTE|") == 0 && std::string(got[i].c_str() + 8) == code) last = got[i];
        return last;
    }
    // The board of the subscribed contracts in the page's cell, last price in its third column.
    TReport* ShowBoard() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        page->SetBounds(0, 0, 900, 600);
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        std::vector<STKPTR> members;
        for (int i = 0; i < kSimBoardRows; ++i) members.push_back(STKPTR(GetMarket(0)->nameTable + i));
        const int block = BlockMakeList("期货", members.data(), int(members.size()));
        MVCDATA_16* data = cell->data;
        data->blockCount = 1;
        data->blockIds[0] = uint16_t(block);
        data->blockShown = block;
        data->columnCount = 3;
        data->columnIds[0] = 0;
        data->columnIds[1] = 9;
        data->columnIds[2] = 6;
        data->sortColumn = 0;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable));
        a.blockShown = block;
        auto* board = dynamic_cast<TReport*>(page->CreateView(cell->node, a, true, 1, false));
        if (!board) return nullptr;
        board->Activate();
        EXPECT_TRUE(PumpUntil([&] { return board->rowCount == kSimBoardRows && board->shown != 0; }));
        return board;
    }
    int32_t ShownLast(int instrument) const { return GetMarket(0)->quotes[instrument].last; }
    std::string CodeOf(int instrument) const { return GetMarket(0)->nameTable[instrument].code; }

    TestClock clock_{2026, 1, 5, 10, 0, 0};
    MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    TRealDataClnt* client_ = nullptr;
    COLORSCHEME saved_;
    uint16_t port_ = 0;
    LinkPeer peer_;
};

TEST_F(LinkFedBySimulator, TheSimulatorsQuotesReachTheCompanionAsTheBoardShowsThem) {
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_NO_FATAL_FAILURE(Connect());
    const int wanted[3] = {0, 2, 4};
    // Quotes pushed by the simulator go on as QTE| from the fan-out, each with the figure the market now holds.
    ASSERT_GE(feed_->Push(sim_, 200), 1);
    auto followed = [&](size_t from) {
        for (int i : wanted) {
            const std::string quote = LastQuote(CodeOf(i), from);
            if (ShownLast(i) == 0 || quote.size() != size_t(kLinkQuoteSize) || IntAt(quote, 64) != ShownLast(i))
                return false;
        }
        return true;
    };
    // The feed goes on as a live one would: under load the login's market state can land after the first records
    // and clear what they showed, so a few more records follow until the board and the companion agree.
    int spins = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (followed(0)) return true;
        if (++spins % 200 == 0) feed_->Push(sim_, 20);
        return false;
    }));

    // A subscription of three codes brings a QTE| of each, again as the market shows it.
    const size_t mark = peer_.Received().size();
    peer_.SendSubscription({CodeOf(wanted[0]), CodeOf(wanted[1]), CodeOf(wanted[2])});
    ASSERT_TRUE(PumpUntil([&] { return followed(mark); }));
    for (int i : wanted) EXPECT_NE(ShownLast(i), 0) << CodeOf(i);
    // The board lists the same contracts and draws their figures.
    std::vector<int> listed;
    for (int r = 0; r < board->rowCount; ++r) listed.push_back(int(board->rows[r].index));
    for (int i : wanted) EXPECT_NE(std::find(listed.begin(), listed.end(), i), listed.end()) << CodeOf(i);
    board->DrawGrid1->Invalidate();
    WindowImage shot;
    auto drawn = [&] {
        int n = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) n += shot.At(x, y) != shot.At(0, shot.height - 1);
        return n;
    };
    const bool painted = PumpUntil([&] {
        shot = GrabWindow(board->DrawGrid1->GetHandle());
        return shot.Valid() && drawn() > 500;
    });
    packgrab::SavePng("link_simulator_board", shot.pixels, shot.width, shot.height);
    EXPECT_TRUE(painted);
}

}  // namespace

namespace {

// One click on a chart cell tells the companion of its contract once, whether the click made the cell active or
// found it active: the cell's press and the chart's own mouse-down both activate it.
TEST_F(LinkOnScreen, AClickOnAChartSendsItsContractToTheCompanionOnce) {
    TRendForm* chart = ShowTrend(4);
    ASSERT_NE(chart, nullptr);
    ASSERT_NO_FATAL_FAILURE(Link());
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(chart->GetHandle()) != 0; }));
    for (size_t clicks = 1; clicks <= 2; ++clicks) {
        Click(chart->GetHandle(), 50, 50);
        ASSERT_TRUE(PumpUntil([&] { return peer_.Count("COD|") >= clicks; }));
        // The answer to a sign of life leaves the link's socket after anything the click sent, so it comes after
        // any second notice.
        peer_.SendLog();
        ASSERT_TRUE(peer_.WaitFor("ACP|", 1 + clicks));
        EXPECT_EQ(peer_.Count("COD|"), clicks) << "click " << clicks;
    }
    EXPECT_EQ(std::string(peer_.Last("COD|").c_str() + 16), Code(4));
}

}  // namespace
