// Orders sent by keys on a real display against the paper broker: panel B in keyboard-order mode, the focus on its
// buttons, a digit presses the button through the main window's key hook. With the confirmation the trader's answer
// decides; with one-click ordering the key alone sends; a held key or a key typed while the confirmation is up sends
// nothing more.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "trading/order_entry.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tests/shared/trade_options_answer.h"
#include "views/view_services.h"
#include "win32/layer.h"

using namespace vxtest;

namespace {

class OrderKeysOnScreen : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        TradeLoginFlowOnScreen::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(frame_->Panel7->Handle) && !IsWindowVisible(frame_->Panel11->Handle); }));
        const EArray<CContractInfo>& contracts = frame_->Trade->Stores().contracts;
        for (int i = 0; i < contracts.GetCount(); ++i)
            if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) contract_ = contracts.GetItems()[i];
        ASSERT_STREQ(contract_.code, "cu2601");
        // Keyboard ordering: panel B, its contract linked as a board's click links it.
        {
            // Choosing keyboard ordering warns that the digits send at once.
            const TradeOptionsAnswer answer([](TOptionDlg& d) {
                LeaveOrderPanelMode(d, 1);
                return true;
            });
            MessageBoxes boxes;
            boxes.AnswerAllWith(IDOK);
            frame_->RunTradeOptions();
        }
        ASSERT_TRUE(GetViewServices());
        GetViewServices()->LinkContractToOrderPanel(STKPTR(contract_.stkptr), 1);
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->XPButton32->Handle) != 0; }));
        const marketgen::SyntheticMarket market(20260105, 20260105);
        marketgen::QuoteBook board(market);
        const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
        ASSERT_NE(cu, nullptr);
        const int ask = board.At(2100, int(cu - market.FindMarket(2100)->instruments.data()), 10 * 3600).asks[0].price;
        price_ = std::to_string(ask);
        // The price and volume stand in the panel as the trader left them; the keys under test come after.
        for (auto [edit, text] : {std::pair<TXPEdit*, std::string>{frame_->XPEdit2, price_},
                                  std::pair<TXPEdit*, std::string>{frame_->XPEdit1, "2"}}) {
            edit->Text = text.c_str();
            if (edit->OnChange) edit->OnChange(edit);
        }
    }
    // The focus on 买订立, as the trader's click or arrows leave it.
    void FocusBuyOpen() {
        SetFocus(frame_->XPButton32->Handle);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == frame_->XPButton32->Handle; }));
    }
    // What the keys caused has run: their input, then what its handling posted, each behind a marker of its own.
    // An order goes out from a key's handling, so a send not made by then is not made.
    void Settle() {
        Drain(frame_->GetHandle());
        Drain(frame_->GetHandle());
    }
    // Every event the paper library had queued has been handled: it posts its queue whole under the lock a control
    // of that queue takes ("delay 0" holds nothing back), so once the control returns the events are in the window's
    // queue ahead of a marker.
    void SettleLibrary() {
        ASSERT_EQ(SimControl("delay 0"), 0);
        Drain(frame_->GetHandle());
    }
    // The request's fields but its price (panel B's price word, resolved to the quote): contract, exchange, volume
    // 2, side, offset, hedge, a limit order.
    static std::string WithoutPrice(const std::string& request) {
        const size_t a = request.find('|', request.find('|', request.find('|') + 1) + 1);
        const size_t b = request.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) return request;
        return request.substr(0, a + 1) + "P" + request.substr(b);
    }
    static std::string Expected(char side, char offset) {
        char line[128];
        snprintf(line, sizeof line, "OrderInsert|cu2601|SHFE|P|2|%c|%c|%c|2", side, offset, TradingOptions.HedgeFlag);
        return line;
    }

    CContractInfo contract_{};
    std::string price_;
};

}  // namespace

// The focus may still lie in panel A's contract box, hidden since the switch to panel B: leaving it must not
// unlink panel B's contract (the two share it) and empty the price the trader left there.
TEST_F(OrderKeysOnScreen, LeavingTheHiddenPanelAsContractBoxKeepsPanelBsContractAndPrice) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    SetFocus(frame_->ComboBox1001->Handle);
    ASSERT_TRUE(PumpUntil([&] {
        const HWND focus = GetFocus();
        return focus == frame_->ComboBox1001->Handle || IsChild(frame_->ComboBox1001->Handle, focus);
    }));
    ASSERT_NO_FATAL_FAILURE(FocusBuyOpen());
    Drain(frame_->GetHandle());
    EXPECT_EQ(AnsiString(frame_->ComboBox1->Text), AnsiString("cu2601"));
    EXPECT_EQ(frame_->Trade->Entry().Contract, contract_.stkptr);
    EXPECT_EQ(std::string(AnsiString(frame_->XPEdit2->Text).c_str()), price_);
    // And the key sends at that price, with no refusal.
    TradingOptions.ExpressOrder = true;
    const size_t before = OrderRequests().size();
    MessageBoxes boxes;
    PressKey(frame_->XPButton32->Handle, '1', "1");
    ASSERT_TRUE(PumpUntil([&] { return OrderRequests().size() == before + 1; })) << boxes.LastText();
    EXPECT_EQ(WithoutPrice(OrderRequests().back()), Expected('0', '0'));
}

TEST_F(OrderKeysOnScreen, TheDigitAsksTheConfirmationAndOnlyYesSendsTheOrder) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TradingOptions.ExpressOrder = false;
    ASSERT_NO_FATAL_FAILURE(FocusBuyOpen());
    const size_t before = OrderRequests().size();
    {
        MessageBoxes boxes;
        boxes.Answer(IDNO);
        PressKey(frame_->XPButton32->Handle, '1', "1");
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "确认") << boxes.LastText();
        Settle();
        EXPECT_EQ(OrderRequests().size(), before) << "No sends nothing";
    }
    ASSERT_NO_FATAL_FAILURE(FocusBuyOpen());
    const int rows = frame_->Trade->Stores().orders.GetCount();
    {
        MessageBoxes boxes;
        boxes.Answer(IDYES);
        // 4 on the focus of 买订立 presses 卖订立.
        PressKey(frame_->XPButton32->Handle, '4', "4");
        ASSERT_TRUE(PumpUntil([&] { return OrderRequests().size() == before + 1; }));
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(WithoutPrice(OrderRequests().back()), Expected('1', '0'));
    }
    EXPECT_TRUE(PumpUntil([&] { return frame_->Trade->Stores().orders.GetCount() == rows + 1; }))
        << "one new row in the order list";
    Settle();
    ASSERT_NO_FATAL_FAILURE(SettleLibrary());
    EXPECT_EQ(frame_->Trade->Stores().orders.GetCount(), rows + 1);
}

TEST_F(OrderKeysOnScreen, OneClickOrderingSendsOnceForAHeldKey) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TradingOptions.ExpressOrder = true;
    ASSERT_NO_FATAL_FAILURE(FocusBuyOpen());
    const size_t before = OrderRequests().size();
    MessageBoxes boxes;
    // Held: the key goes down, repeats, and comes up once.
    for (int i = 0; i < 5; ++i) KeyDown(frame_->XPButton32->Handle, '1', "1");
    KeyUp(frame_->XPButton32->Handle, '1');
    ASSERT_TRUE(PumpUntil([&] { return OrderRequests().size() > before; }));
    Settle();
    ASSERT_EQ(OrderRequests().size(), before + 1);
    EXPECT_EQ(WithoutPrice(OrderRequests().back()), Expected('0', '0'));
    for (const VxMessageBoxRequest& box : boxes.Asked()) EXPECT_NE(box.captionGbk, "确认");
}

TEST_F(OrderKeysOnScreen, AKeyTypedWhileTheConfirmationIsUpSendsNothingMore) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TradingOptions.ExpressOrder = false;
    ASSERT_NO_FATAL_FAILURE(FocusBuyOpen());
    const size_t before = OrderRequests().size();
    int boxes = 0;
    HWND button = frame_->XPButton32->Handle;
    // The box's own loop runs the queue: the trader presses 1 again before answering.
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest&) {
        if (++boxes == 1) {
            PressKey(button, '1', "1");
            Settle();
        }
        return IDYES;
    });
    PressKey(button, '1', "1");
    const bool sent = PumpUntil([&] { return OrderRequests().size() > before; });
    Settle();
    VxSetMessageBoxResponder(nullptr);
    ASSERT_TRUE(sent);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(OrderRequests().size(), before + 1);
}
