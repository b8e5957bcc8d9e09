// Panel A on a real display after the trader's typed login at the paper broker, quotes coming from the simulator's
// live feed: a shortcut typed into the contract box and Tab take the contract, 买入's price band follows two quotes
// under its grey line and the spin's up arrow writes ask 1; in keyboard mode a board row clicked moves panel B (grabs
// saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "trading/order_entry.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_up_down.h"
#include "core/login_result.h"
#include "mainframe/frame_page.h"
#include "marketdata/blocks.h"
#include "net/real_clnt.h"
#include "tests/mainframe_xvfb/order_panel_band.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tests/shared/trade_options_answer.h"
#include "tests/shared/pushed_feed.h"
#include "tools/quotesim/price_path.h"
#include "tools/quotesim/realtime_feed.h"
#include "trading/trade_shortcuts.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "vcl/updown.h"
#include "win32/profile.h"

using namespace vxtest;

namespace {

std::string Text(TControl* c) {
    return AnsiString(c->Text).c_str();
}

class PanelAAtThePaperBroker : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        OfferCloseToday();
        TradeLoginFlowOnScreen::SetUp();
    }
    void TearDown() override {
        if (client_ && GetRealClient() == client_) SetRealClient(nullptr);
        delete client_;
        client_ = nullptr;
        if (feed_) feed_->Stop();
        feed_.reset();
        TradeLoginFlowOnScreen::TearDown();
        RegisterViewClass(ViewKind::QuoteBoard, nullptr);
    }
    // The simulator's live feed of the contract, subscribed as a board subscribes its rows, with a path that moves
    // its book at each push.
    void Subscribe(const std::string& code, STKPTR contract, int scale) {
        feed_ = PushedFeed(sim_);
        const int base = 3000;
        feed_->SetPricePath(2100, code,
                            quotesim::PricePath({{100000, int32_t(base * scale), 1},
                                                 {100002, int32_t((base + 40) * scale), 1},
                                                 {100004, int32_t((base + 90) * scale), 1},
                                                 {100006, int32_t((base + 150) * scale), 1}}));
        ASSERT_NO_FATAL_FAILURE(
            ConnectRealClient(markets_, sim_, *feed_, {STKMS(contract.market, contract.index)}, client_));
    }
    // Pushes of the feed, a second of the market clock each, each waited for until its quote has come in, until
    // the contract's ask has moved.
    void PushQuote(const QuoteRecord& quote) {
        const int32_t ask = quote.ask[0].price;
        for (int round = 0; round < 10 && quote.ask[0].price == ask; ++round) {
            const uint32_t before = quote.time;
            feed_->Push(sim_, 200);
            ASSERT_TRUE(PumpUntil([&] { return quote.time != before; })) << "round " << round;
        }
        const int32_t moved = quote.ask[0].price;  // a packed record's field, read by value
        ASSERT_NE(moved, ask) << "the path moved no price";
    }
    // The panel mode as the trading options dialog leaves it, the area laid out again.
    void ChooseMode(int mode) {
        const TradeOptionsAnswer answer([mode](TOptionDlg& d) {
            LeaveOrderPanelMode(d, mode);
            return true;
        });
        frame_->RunTradeOptions();
    }
    // The page's active cell turned into a board of the broker's tradable contracts.
    TReport* ShowBoard() {
        RegisterQuoteBoard();
        const EArray<CContractInfo>& contracts = frame_->Trade->Stores().contracts;
        std::vector<STKPTR> members;
        for (int i = 0; i < contracts.GetCount(); ++i) members.push_back(STKPTR(contracts.GetItems()[i].stkptr));
        const int block = BlockMakeList("交易", members.data(), int(members.size()));
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        MVCDATA_16* data = cell->data;
        data->blockCount = 1;
        data->blockIds[0] = uint16_t(block);
        data->blockShown = block;
        data->columnCount = 3;
        for (int i = 0; i < 3; ++i) data->columnIds[i] = uint8_t(std::vector<int>{0, 9, 6}[size_t(i)]);
        data->sortColumn = 0;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.contract.Set(members.front());
        a.blockShown = block;
        auto* board = dynamic_cast<TReport*>(page->CreateView(cell->node, a, true, 1, false));
        if (!board) return nullptr;
        board->Activate();
        EXPECT_TRUE(PumpUntil([&] { return board->rowCount == int(members.size()) && board->shown != 0; }));
        return board;
    }

    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    TRealDataClnt* client_ = nullptr;
};

}  // namespace

TEST_F(PanelAAtThePaperBroker, ATypedShortcutTakesTheContractWhoseQuotesMoveTheBandAndTheSpin) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    ASSERT_EQ(TradingOptions.OrderPanelMode, 0);
    const CContractInfo* rebar = FirstContractOf(f.Trade->Stores().contracts, "rb");
    ASSERT_NE(rebar, nullptr);
    const std::string code = rebar->code;
    const STKPTR contract(rebar->stkptr);
    const NAMEITEM* item = GetNameItem(contract);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->decimals, 0);
    const int scale = item->divisor ? int(item->divisor) : 1000;
    // The shortcut as the trading options' shortcut page stores it.
    ShortContractName r{};
    strcpy(r.shortcut, "r");
    strncpy(r.code, code.c_str(), sizeof r.code - 1);
    f.Trade->Stores().contractShortcuts.Add(r);

    // "r" in the contract box becomes the code, the focus moves to the volume; Tab goes on from there.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.ComboBox1001->Handle) != 0; }));
    SetFocus(f.ComboBox1001->Handle);
    ASSERT_TRUE(PumpUntil([&] {
        const HWND focus = GetFocus();
        return focus == f.ComboBox1001->Handle || IsChild(f.ComboBox1001->Handle, focus);
    }));
    PressKey(GetFocus(), 'R', "r");
    ASSERT_TRUE(PumpUntil([&] { return Text(f.ComboBox1001) == code; })) << Text(f.ComboBox1001);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == f.XPEdit1001->Handle; }));
    PressKey(GetFocus(), VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return f.Trade->Entry().Contract == contract.ToInt(); }));
    EXPECT_EQ(Text(f.XPEdit1002), "对手价");

    // Two quotes of the live feed: the band of 买入 shows each ask, the grey line stays where it is.
    ASSERT_NO_FATAL_FAILURE(Subscribe(code, contract, scale));
    const QuoteRecord& quote = GetMarket(contract.market)->quotes[contract.index];
    auto askText = [&] { return std::to_string(quote.ask[0].price / scale); };
    WindowImage first, second;
    ASSERT_NO_FATAL_FAILURE(PushQuote(quote));
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(f.XPButton1032->Hint) == AnsiString(("^" + askText()).c_str()); }))
        << AnsiString(f.XPButton1032->Hint).c_str();
    ASSERT_TRUE(PumpUntil([&] {
        first = GrabWindow(f.XPButton1032->Handle);
        return first.Valid();
    }));
    ASSERT_NO_FATAL_FAILURE(PushQuote(quote));
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(f.XPButton1032->Hint) == AnsiString(("^" + askText()).c_str()); }))
        << AnsiString(f.XPButton1032->Hint).c_str();
    ASSERT_TRUE(PumpUntil([&] {
        second = GrabWindow(f.XPButton1032->Handle);
        return second.Valid() && BandPixels(second) != BandPixels(first);
    }));
    ExpectBandLine(first);
    ExpectBandLine(second);
    packgrab::SavePng("order_panel_a_paper_band", second.pixels, second.width, second.height);

    // The spin's up arrow from 对手价 writes ask 1.
    Click(f.XPUpDown1003->Handle, f.XPUpDown1003->Width / 2, 3);
    ASSERT_TRUE(PumpUntil([&] { return Text(f.XPEdit1002) == askText(); })) << Text(f.XPEdit1002);
}

TEST_F(PanelAAtThePaperBroker, InKeyboardModeABoardRowClickedMovesPanelB) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    {
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        ChooseMode(1);
    }
    ASSERT_TRUE(TradingOptions.KeyboardOrderMode);
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_GE(board->rowCount, 2);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(board->DrawGrid1->GetHandle()) != 0; }));

    // Each row clicked where the board draws it brings its contract into panel B.
    for (int row : {2, 1}) {
        const STKPTR contract = RowContract(board->rows[row - 1]);
        const CContractInfo* c = f.Trade->Entry().ContractOf(contract.ToInt());
        ASSERT_NE(c, nullptr) << row;
        const TRect r = board->DrawGrid1->CellRect(0, row);
        Click(board->DrawGrid1->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return f.Trade->Entry().Contract == contract.ToInt(); })) << row;
        EXPECT_EQ(Text(f.ComboBox1), c->code);
    }
}

// The price edit's word list opens on a click into the edit and is its drop-down: a word clicked in it is taken,
// and when Enter after a typed price moves the focus to 买入 the list is gone from over 卖出.
TEST_F(PanelAAtThePaperBroker, ThePriceWordListClosesWhenTheFocusLeavesThePrice) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    TXPListBox* words = f.XPListBox1012;
    Click(f.XPEdit1002->Handle, f.XPEdit1002->Width / 2, f.XPEdit1002->Height / 2);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(words->Handle) != 0; })) << "no word list under the price";
    const TRect latest = words->ItemRect(2);
    Click(words->Handle, (latest.left + latest.right) / 2, (latest.top + latest.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return Text(f.XPEdit1002) == "最新价"; })) << Text(f.XPEdit1002);
    EXPECT_FALSE(words->Visible);

    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1002, "3500"));
    ASSERT_TRUE(words->Visible) << "the click into the price shows the list";
    PressKey(f.XPEdit1002->Handle, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == f.XPButton1032->Handle; })) << "Enter did not move to 买入";
    ASSERT_TRUE(Drain(f.GetHandle()));
    EXPECT_FALSE(words->Visible) << "the word list stayed open over 卖出";
    EXPECT_FALSE(IsWindowVisible(words->Handle));
}
