// Orders sent by clicks on a real display against the paper broker, after the trader's typed login: every send
// control of panel A, panel B, the quick-deal strip and the quick-order panel, each filled by keys, reaches the
// broker as exactly one request; a refusal's text is cut and shown, and an order the closed exchange refuses is kept
// for the open when the trader agrees (grabs saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tests/shared/trade_options_answer.h"
#include "trading/insert_order.h"
#include "trading/order_send.h"
#include "trading/pending_orders.h"
#include "views/view_services.h"

using namespace vxtest;

namespace {

class OrderSendOnScreen : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        // The test clock's day from the login on: a login on the machine's own day and a test clock set after it
        // would be a trading day's turn, whose refresh of every list comes at the trade timer's next step, as late
        // as a busy machine makes it, and spaces a 刷新 after it by ten seconds from then.
        clock_.emplace(2026, 1, 5, 10, 0, 0);
        OfferCloseToday();
        TradeLoginFlowOnScreen::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
        // The trading pages laid out in place of the login page.
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(frame_->Panel7->Handle) && !IsWindowVisible(frame_->Panel11->Handle); }));
        const EArray<CContractInfo>& contracts = frame_->Trade->Stores().contracts;
        for (int i = 0; i < contracts.GetCount(); ++i)
            if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) contract_ = contracts.GetItems()[i];
        ASSERT_STREQ(contract_.code, "cu2601");
        const marketgen::SyntheticMarket market(20260105, 20260105);
        marketgen::QuoteBook board(market);
        const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
        ASSERT_NE(cu, nullptr);
        ask_ = board.At(2100, int(cu - market.FindMarket(2100)->instruments.data()), 10 * 3600).asks[0].price;
    }
    // The panel mode as the trading options dialog leaves it, the area laid out again.
    void ChooseMode(int mode) {
        const TradeOptionsAnswer answer([mode](TOptionDlg& d) {
            LeaveOrderPanelMode(d, mode);
            return true;
        });
        frame_->RunTradeOptions();
    }
    // The contract brought into the active panel as a quote board's click brings it.
    void LinkContract() {
        ASSERT_TRUE(GetViewServices());
        GetViewServices()->LinkContractToOrderPanel(STKPTR(contract_.stkptr), 1);
    }
    // An item of a box picked as its drop-down does: the index, then the box's change.
    static void Pick(TComboBox* box, const char* word) {
        int found = -1;
        std::string items;
        for (int i = 0; i < box->Items->Count; ++i) {
            const std::string item = AnsiString(box->Items->Strings[i]).c_str();
            items += item + " ";
            if (item.find(word) != std::string::npos && found < 0) found = i;
        }
        ASSERT_GE(found, 0) << word << " not among " << items;
        box->ItemIndex = found;
        if (box->OnChange) box->OnChange(box);
    }
    // Clicks a send control and waits for the one request it makes, then for the broker's answer: its order push,
    // which follows a refusal's event, whose box gives the order panel its focus back by a click of its own.
    std::string Send(TWinControl* button) {
        const size_t before = OrderRequests().size();
        const int ordersBefore = frame_->Trade->Stores().orders.GetCount();
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(button->Handle) && IsWindowEnabled(button->Handle); }))
            << "the button is not there to click: the area collapsed " << frame_->XPButton48->Tag;
        Click(button->Handle, button->Width / 2, button->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return OrderRequests().size() > before; })) << "no request";
        EXPECT_TRUE(PumpUntil([&] { return frame_->Trade->Stores().orders.GetCount() > ordersBefore; }))
            << "the broker's answer never reached the lists";
        const std::vector<std::string> after = OrderRequests();
        EXPECT_EQ(after.size(), before + 1) << "one request a click";
        return after.size() > before ? after.back() : std::string();
    }
    std::string Expected(int price, int volume, char side, char offset) const {
        char line[128];
        snprintf(line, sizeof line, "OrderInsert|cu2601|SHFE|%d|%d|%c|%c|%c|2", price, volume, side, offset,
                 TradingOptions.HedgeFlag);
        return line;
    }

    // An order of a lot refused as the exchange is closed and kept for the open with the trader's Yes; the boxes
    // asked (the confirmation, then the refusal's question) into asked when given.
    void KeepAnOrderForTheOpen(std::vector<VxMessageBoxRequest>* asked = nullptr) {
        TMFrame& f = *frame_;
        TradingOptions.Autopending1 = 0;
        ASSERT_NO_FATAL_FAILURE(LinkContract());
        ASSERT_NO_FATAL_FAILURE(Pick(f.ComboBox1002, "订立"));
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1002, std::to_string(ask_)));
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1001, "1"));
        ASSERT_EQ(SimControl("refuseorder 交易所未处于开盘状态"), 0);
        MessageBoxes boxes;
        boxes.Answer(IDYES).Answer(IDYES);
        ClickOn(f.XPButton1032, [&] { return boxes.Count() == 2; });
        if (asked) *asked = boxes.Asked();
        std::string texts;
        for (const VxMessageBoxRequest& box : boxes.Asked())
            texts += "[" + box.captionUtf8 + "] " + box.textUtf8 + "\n";
        ASSERT_TRUE(f.Trade->Pending().HasPendingOrders()) << texts << "trade log:\n" << TradeLogText();
    }
    // The account's trade log as the logging library wrote it.
    std::string TradeLogText() const {
        std::string text;
        for (const auto& file : std::filesystem::recursive_directory_iterator(markets_.Tree().User()))
            if (file.path().extension() == ".phl") {
                std::ifstream in(file.path(), std::ios::binary);
                text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return text;
    }
    static std::string PendingFile() {
        std::string file = PendingOrders::PendingFile();
        std::replace(file.begin(), file.end(), '\\', '/');
        return file;
    }

    void TearDown() override {
        TradeLoginFlowOnScreen::TearDown();
        clock_.reset();
    }

    std::optional<TestClock> clock_;
    CContractInfo contract_{};
    int ask_ = 0;
};

}  // namespace

TEST_F(OrderSendOnScreen, EverySendControlReachesTheBrokerAsTheOneRequestItShows) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDYES);
    struct Row {
        const char* name;
        TWinControl* button;
        const char* offsetWord;  // panel A's offset box, or null
        char side, offset;
    };
    int volume = 1;

    // Panel A: 买入 and 卖出 with the offset of its box.
    ChooseMode(0);
    ASSERT_NO_FATAL_FAILURE(LinkContract());
    for (const Row& row :
         {Row{"A 买入 订立", f.XPButton1032, "订立", '0', '0'}, Row{"A 卖出 转今", f.XPButton1033, "转今", '1', '3'}}) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Pick(f.ComboBox1002, row.offsetWord));
        ++volume;
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1002, std::to_string(ask_)));
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1001, std::to_string(volume)));
        EXPECT_EQ(Send(row.button), Expected(ask_, volume, row.side, row.offset));
    }
    Save(f.Panel7, "order_send_panel_a");

    // Panel B's six buttons.
    ChooseMode(1);
    ASSERT_NO_FATAL_FAILURE(LinkContract());
    for (const Row& row :
         {Row{"B 买订立", f.XPButton32, nullptr, '0', '0'}, Row{"B 卖订立", f.XPButton33, nullptr, '1', '0'},
          Row{"B 买转今", f.XPButton34, nullptr, '0', '3'}, Row{"B 卖转今", f.XPButton2, nullptr, '1', '3'},
          Row{"B 买转让", f.XPButton37, nullptr, '0', '1'}, Row{"B 卖转让", f.XPButton35, nullptr, '1', '1'}}) {
        SCOPED_TRACE(row.name);
        volume = volume % 9 + 1;
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit2, std::to_string(ask_)));
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1, std::to_string(volume)));
        EXPECT_EQ(Send(row.button), Expected(ask_, volume, row.side, row.offset));
    }
    Save(f.Panel7, "order_send_panel_b");

    // The strip of the floating area, over panel B: it shows panel B's price; the volume typed into it.
    TradingOptions.QuickDeal = true;
    ClickOn(f.XPButtonCmdFloat, [&] { return f.PanelQuickDeal->Visible && IsWindowVisible(f.PanelQuickDeal->Handle); });
    EXPECT_EQ(EditText(f.XPPriceEdit2), std::to_string(ask_));
    for (const Row& row :
         {Row{"strip 买订立", f.XPButton42, nullptr, '0', '0'}, Row{"strip 卖订立", f.XPButton43, nullptr, '1', '0'},
          Row{"strip 买转今", f.XPButton44, nullptr, '0', '3'}, Row{"strip 卖转今", f.XPButton45, nullptr, '1', '3'},
          Row{"strip 买转让", f.XPButton46, nullptr, '0', '1'}, Row{"strip 卖转让", f.XPButton47, nullptr, '1', '1'}}) {
        SCOPED_TRACE(row.name);
        volume = volume % 9 + 1;
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit12, std::to_string(volume)));
        EXPECT_EQ(Send(row.button), Expected(ask_, volume, row.side, row.offset));
    }
    Save(f.PanelQuickDeal, "order_send_strip");
    ClickOn(f.XPButtonCmdFloat, [&] { return !f.PanelQuickDeal->Visible; });

    // The quick-order panel's 下单: a sell to open. The contract is the panels' already, so its code is typed.
    ChooseMode(2);
    f.XPComboBoxF1->Text = "cu2601";
    ASSERT_NO_FATAL_FAILURE(Pick(f.XPComboBoxF9, "卖出"));
    ASSERT_NO_FATAL_FAILURE(Pick(f.XPComboBoxF10, "订立"));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPPriceEditF7, std::to_string(ask_)));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEditF19, "3"));
    EXPECT_EQ(Send(f.XPButtonF53), Expected(ask_, 3, '1', '0'));
    Save(f.Panel7, "order_send_quick_order");
}

TEST_F(OrderSendOnScreen, ARefusalsTextIsCutAtTheServersMessageAndShownUnderError) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LinkContract());
    ASSERT_NO_FATAL_FAILURE(Pick(f.ComboBox1002, "转让"));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1002, std::to_string(ask_)));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1001, "4"));
    ASSERT_EQ(SimControl("refuseorder 平仓量超过可平数量Server message: 3001"), 0);
    MessageBoxes boxes;
    boxes.Answer(IDYES).Answer(IDOK);
    const size_t before = OrderRequests().size();
    ClickOn(f.XPButton1033, [&] { return boxes.Count() == 2; });
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[1].captionGbk, "错误");
    EXPECT_EQ(boxes.Asked()[1].textGbk, std::string("平仓量超过可平数量") + kCloseVolumeAdvice);
    EXPECT_EQ(OrderRequests().size(), before + 1);
}

TEST_F(OrderSendOnScreen, AnOrderTheClosedExchangeRefusesIsKeptForTheOpenWhenTheTraderAgrees) {
    // The midday break: the broker's own clock opens no exchange to send the kept order out under the test.
    TestClock clock(2026, 1, 5, 12, 0, 0);
    TMFrame& f = *frame_;
    std::vector<VxMessageBoxRequest> asked;
    ASSERT_NO_FATAL_FAILURE(KeepAnOrderForTheOpen(&asked));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].captionGbk, "下单出错");
    EXPECT_NE(asked[1].textGbk.find("是否将该委托保存，待开盘后自动发出？"), std::string::npos);
    const EArray<CVexaOrderField>& orders = f.Trade->Stores().orders;
    const CVexaOrderField* kept = nullptr;
    for (int i = 0; i < orders.GetCount(); ++i)
        if (orders.GetItems()[i].orderStatus == 'p') kept = &orders.GetItems()[i];
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->orderRef, "10000001");
    EXPECT_STREQ(kept->remark, "开盘后自动申报");
    EXPECT_EQ(kept->volume, 1);
    EXPECT_EQ(std::filesystem::file_size(PendingFile()), 6u + sizeof(CVexaOrderField)) << PendingFile();
    Save(f.Panel7, "order_send_kept_for_the_open");
}

TEST_F(OrderSendOnScreen, AKeptOrderCancelledFromTheListIsLoggedAndSavedSoARefreshDoesNotBringItBack) {
    // The midday break: the broker's own clock opens no exchange to send the kept order out under the test.
    TestClock clock(2026, 1, 5, 12, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(KeepAnOrderForTheOpen());
    ASSERT_EQ(std::filesystem::file_size(PendingFile()), 6u + sizeof(CVexaOrderField));
    // Its row double-clicked (a question, when the settings ask one, answered Yes).
    const EArray<CVexaOrderField>& orders = f.Trade->Stores().orders;
    TListItem* row = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 0; i < f.XPListView1->Items->Count && !row; ++i) {
            const int at = int(reinterpret_cast<intptr_t>(f.XPListView1->Items->Item[i]->GetData()));
            if (at >= 0 && at < orders.GetCount() && orders.GetItems()[at].orderStatus == 'p')
                row = f.XPListView1->Items->Item[i];
        }
        return row != nullptr;
    }));
    const size_t sentBefore = OrderRequests().size();
    {
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDYES);
        const TRect r = row->DisplayRect(drBounds);
        DoubleClick(f.XPListView1->Handle, r.left + 20, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return !f.Trade->Pending().HasPendingOrders(); }));
    }
    EXPECT_EQ(std::filesystem::file_size(PendingFile()), 6u) << "the cancelled order stayed in the file";
    EXPECT_NE(TradeLogText().find("|3008|2||10000001|cu2601|"), std::string::npos) << "no record of the cancel";

    // 刷新 reloads the kept orders from the file with today's orders: the cancelled one stays away.
    clock.Advance(20000);
    auto orderQueries = [] {
        const std::string journal = SimJournal();
        size_t n = 0;
        for (size_t at = journal.find("QueryOrder|"); at != std::string::npos; at = journal.find("QueryOrder|", at + 1))
            ++n;
        return n;
    };
    const size_t queries = orderQueries();
    TradeSession& session = f.Trade->Events().Session();
    ClickOn(f.XPButton4, [&] { return orderQueries() > queries && session.OrderListsAwaited == 0; });
    EXPECT_FALSE(f.Trade->Pending().HasPendingOrders()) << "the refresh brought the cancelled order back";
    EXPECT_EQ(OrderRequests().size(), sentBefore);
}
