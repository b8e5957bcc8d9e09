// A condition order set up on screen after the trader's typed login, against the paper broker: 条件单 clicked in
// panel A opens the dialog, a trigger price typed and 确定 clicked list the order on the condition-order page; the
// simulator's price path crosses the trigger, the order fires at that quote, the paper broker fills it and the fired
// tab lists it as fired automatically (grabs saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "core/login_result.h"
#include "net/real_clnt.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tools/quotesim/price_path.h"
#include "tools/quotesim/realtime_feed.h"
#include "trading/condition_orders.h"
#include "trading/order_scripts.h"
#include "trading/set_condition_order_dlg.h"
#include "views/view_services.h"
#include "win32/profile.h"

using namespace vxtest;

namespace {

class ConditionOrderAtThePaperBroker : public TradeLoginFlowOnScreen {
  protected:
    void TearDown() override {
        InstallDefaultModalFormResponder();
        TradeLoginFlowOnScreen::TearDown();
    }
    std::string Cell(int row, int column) {
        TListItem* item = frame_->XPListViewConditionOrder->Items->Item[row];
        return column == 0 ? item->GetCaption().c_str() : item->SubItems->Get(column - 1).c_str();
    }
};

}  // namespace

TEST_F(ConditionOrderAtThePaperBroker, APanelsOrderTypedInTheDialogFiresWhereThePathCrossesItAndFills) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    ASSERT_TRUE(session.AutoOrdersArmed) << "nothing to confirm: armed at once";
    // The quote login is skipped here: the condition-order right it would grant is set by hand.
    FeatureRightBytes[0] |= 0x08;

    // Rebar, a tick of 1 and no decimals; the trigger stands five ticks over the paper board's ask, so that the
    // counter price it fires at fills.
    const CContractInfo* rebar = FirstContractOf(f.Trade->Stores().contracts, "rb");
    ASSERT_NE(rebar, nullptr);
    const std::string code = rebar->code;
    const STKPTR contract(rebar->stkptr);
    ASSERT_EQ(int(rebar->priceTick + 0.5), 1);
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* rb = market.FindInstrument(2100, code);
    ASSERT_NE(rb, nullptr);
    const int ask = board.At(2100, int(rb - market.FindMarket(2100)->instruments.data()), 10 * 3600).asks[0].price;
    const int trigger = ask + 5;
    const NAMEITEM* item = GetNameItem(contract);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->decimals, 0);
    const int scale = item->divisor ? int(item->divisor) : 1000;

    // Panel A holds the contract as a board's click brings it, at the counter price.
    ASSERT_EQ(TradingOptions.OrderPanelMode, 0);
    ASSERT_TRUE(GetViewServices());
    GetViewServices()->LinkContractToOrderPanel(contract, 1);
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(f.ComboBox1001->Text) == AnsiString(code.c_str()); }));
    ASSERT_EQ(EditText(f.XPEdit1002), "对手价");
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1001, "1"));

    // 条件单: the dialog opens with the panel's contract; one deal at or over the trigger is typed, then 确定.
    bool shown = false;
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* d = dynamic_cast<TSetConditionOrderDlg*>(form);
        if (!d) {
            ADD_FAILURE() << "unexpected modal form " << form->ClassName();
            return mrCancel;
        }
        shown = true;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d->XPButton1->Handle); }));
        EXPECT_EQ(Caption(d->Label2), code + "，价格 对手价，数量 1");
        EXPECT_EQ(AnsiString(d->XPComboBox2->Text), AnsiString(">="));
        TypeIntoPanelEdit(d->XPEdit2, "1");
        TypeIntoPanelEdit(d->XPPriceEdit2, std::to_string(trigger));
        Save(d, "condition_paper_dialog");
        Click(d->XPButton1->Handle, d->XPButton1->Width / 2, d->XPButton1->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->ModalResult == mrOk; })) << "确定 stored the order";
        return mrRunModalLoop;
    });
    {
        MessageBoxes none;
        ClickOn(f.XPButton128, [&] { return session.TradingPage == TradingPage::ConditionOrders; });
        EXPECT_EQ(none.Count(), 0u) << none.LastText();
    }
    InstallDefaultModalFormResponder();
    ASSERT_TRUE(shown);
    AutoOrders& scripts = f.Trade->Scripts();
    ASSERT_EQ(scripts.Conditions().GetCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPListViewConditionOrder->Handle); }));
    ASSERT_EQ(f.XPListViewConditionOrder->Items->Count, 1);
    EXPECT_EQ(Cell(0, 0), "正常");
    EXPECT_EQ(Cell(0, 1), code + " 最新价>= " + std::to_string(trigger));
    EXPECT_EQ(Cell(0, 2), "对手价");
    EXPECT_EQ(Cell(0, 3), "买订立 1手");
    EXPECT_EQ(Cell(0, 7), "当日");
    Save(f.Panel7, "condition_paper_page");

    // The path walks up through the trigger a deal each two seconds of the market clock.
    quotesim::FeedOptions options;
    options.date = 20260105;
    options.time = 100000;
    options.timed = false;
    quotesim::RealtimeFeed feed(sim_.Market(), options);
    feed.SetPricePath(2100, code,
                      quotesim::PricePath({{100000, int32_t((trigger - 3) * scale), 1},
                                           {100002, int32_t((trigger - 1) * scale), 1},
                                           {100004, int32_t(trigger * scale), 1},
                                           {100006, int32_t((trigger + 2) * scale), 1}}));
    feed.Serve(sim_);
    markets_.Tree().WriteFile(
        "vexa/program/server.ini",
        "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" + std::to_string(sim_.Port(quotesim::Channel::Realtime)) + "\r\n");
    LoginToken = sim_.IssueLoginToken();
    auto* client = new TRealDataClnt();
    SetRealClient(client);
    struct Drop {
        TRealDataClnt* client;
        quotesim::RealtimeFeed& feed;
        ~Drop() {
            if (GetRealClient() == client) SetRealClient(nullptr);
            delete client;
            feed.Stop();
        }
    } drop{client, feed};
    ASSERT_TRUE(client->ConnectAndLogin("trader", LoginToken));
    auto* list = new EArray<STKMS>;
    list->Add(STKMS(contract.market, contract.index));
    ASSERT_EQ(client->Subscribe(list, 1), 0);
    ASSERT_TRUE(PumpUntil([&] { return !feed.Subscription(0).empty(); }));

    // A second of the market clock per push; each push waited for until its quote has come in.
    const QuoteRecord& quote = GetMarket(contract.market)->quotes[contract.index];
    int32_t firedAt = 0;
    for (int round = 0; round < 30 && !firedAt; ++round) {
        const uint32_t before = quote.time;
        feed.Push(sim_, 200);
        ASSERT_TRUE(PumpUntil([&] { return quote.time != before || scripts.Conditions().GetCount() == 0; }))
            << "round " << round;
        if (scripts.Conditions().GetCount() == 0) firedAt = quote.last;
    }
    EXPECT_EQ(firedAt, int32_t(trigger * scale)) << "fired at the first deal on the trigger";

    // The paper broker fills the buy; the order page is back once the step has ended.
    auto filled = [&] {
        const EArray<CVexaOrderField>& orders = f.Trade->Stores().orders;
        for (int i = 0; i < orders.GetCount(); ++i)
            if (code == orders.GetItems()[i].code && orders.GetItems()[i].orderStatus == '0') return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return filled() && !scripts.Running(); })) << AnsiString(f.XPRichEdit1->Text).c_str();
    int orders = 0;
    for (int i = 0; i < f.Trade->Stores().orders.GetCount(); ++i)
        orders += code == f.Trade->Stores().orders.GetItems()[i].code;
    EXPECT_EQ(orders, 1) << "fired once";

    // The condition-order page: nothing left to fire; the fired tab lists it as fired by itself.
    ClickNode("条件单", [&] { return session.TradingPage == TradingPage::ConditionOrders; });
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPListViewConditionOrder->Handle); }));
    EXPECT_EQ(f.XPListViewConditionOrder->Items->Count, 0);
    ClickTab(f.XPTabControl4, 1, [&] { return f.XPListViewConditionOrder->Items->Count == 1; });
    EXPECT_EQ(Cell(0, 0), "2026-01-05 10:00:00");
    EXPECT_EQ(Cell(0, 1), code + " 最新价>= " + std::to_string(trigger) + ".00");
    EXPECT_EQ(Cell(0, 7), "自动");
    Save(f.Panel7, "condition_paper_fired");
}
