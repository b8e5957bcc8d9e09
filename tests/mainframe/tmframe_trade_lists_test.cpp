// The trading lists on the real frame: the order list filled and filtered by its push buttons, a double click that
// cancels after the question, the splitter's share stored, the lost-link banner on the area's splitter, and rows
// picked by clicks and keys bringing their contract into the quick-order panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_push_radio_button.h"
#include "core/window_messages.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/shared/trade_area_frame.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_layout.h"
#include "trading/trade_stores.h"
#include "trading/trade_lists.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/listview.h"
#include "win32/layer.h"
#include "win32/winuser.h"
#include "tests/shared/trade_account.h"

namespace {

// Order references the stubbed cancel call received, in call order. They sit at namespace scope
// because the stub captures nothing, and the fixture's constructor empties them so that one test
// does not see another's cancels.
std::vector<std::string> Cancelled;

// Builds an order on cu2405 at 70000. In these tests status '3' with nothing traded stands for a
// working order that can still be cancelled, and '0' with 2 of 2 traded for a finished one.
CVexaOrderField Order(const char* ref, char status, int volume, int traded) {
    CVexaOrderField o;
    // The record is zeroed before any field is written, so the fields not named here read as zero
    // or as empty strings instead of stack garbage.
    memset(&o, 0, sizeof o);
    snprintf(o.orderRef, sizeof o.orderRef, "%s", ref);
    snprintf(o.code, sizeof o.code, "cu2405");
    snprintf(o.insertTime, sizeof o.insertTime, "09:30:00");
    o.direction = '0';
    o.offsetFlag = '1';
    o.hedgeFlag = '1';
    o.orderStatus = status;
    o.priceType = '2';
    o.price = 70000;
    o.volume = volume;
    o.tradedVolume = traded;
    return o;
}

CContractInfo Contract(const char* code, int defaultVolume) {
    CContractInfo c;
    memset(&c, 0, sizeof c);
    snprintf(c.code, sizeof c.code, "%s", code);
    snprintf(c.exchangeId, sizeof c.exchangeId, "SHFE");
    c.priceTick = 1;
    c.contractMultiple = 10;
    c.DefVol = defaultVolume;
    // No quote is linked by default. A test that needs the contract matched to a position
    // overwrites this with the same pointer it gives the position.
    c.stkptr = kInvalidStkPtr;
    return c;
}

// The volume and the kind change places on the way to PositionLine. Both are numbers, so a swapped
// pair at a call would compile without complaint.
InvestorPosition_Lite Position(const char* code, char direction, uint8_t kind, int volume) {
    return tradetest::PositionLine(code, direction, volume, kind);
}

// Puts the trading area on a wide frame with the broker's cancel entry replaced by a recorder.
// Tests call ShowOnPage first, fill the stores, and then rebuild the list they look at, since
// adding to a store is followed by an explicit rebuild throughout.
class TradeListsFrame : public vxtest::TradeAreaFrameTest {
  protected:
    TradeListsFrame() {
        frame_->SetBounds(0, 0, 1600, 900);
        Cancelled.clear();
        TraderApi.OrderAction = [](CVexaOrderField* o, const char*) {
            Cancelled.push_back(o->orderRef);
            return 0;
        };
    }
    // Responders set by the tests capture locals by reference, so none may stay installed for the
    // next test, even when an assertion leaves a test early.
    ~TradeListsFrame() override { VxSetMessageBoxResponder(nullptr); }
    // Shows the frame, opens the trading area by its own toggle message and then picks the page. A
    // failed assertion here returns only from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void ShowOnPage(TradingPage page) {
        frame_->Show();
        SendMessageA(frame_->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
        ASSERT_TRUE(frame_->Panel7->Visible);
        frame_->Trade->Events().Session().TradingPage = page;
        frame_->Panel7->Height = 300;
        // The handler is called by hand after the page and the height are set, so it runs for this
        // page even if the height was 300 already.
        frame_->Panel7Resize(nullptr);
    }
    TListItems* Rows() { return frame_->XPListView1->Items; }
    // The quick-order panel in use, over two tradable contracts (rb2410 first) as the login leaves it.
    void UseQuickOrderPanel() {
        // The contract box is filled in the order of the store, so an index in the box equals an
        // index in the store: rb2410 is 0 and cu2405 is 1, which the tests rely on.
        TradingOptions.OrderPanelMode = 2;
        TradeStores& stores = frame_->Trade->Stores();
        stores.contracts.Add(Contract("rb2410", 4));
        stores.contracts.Add(Contract("cu2405", 3));
        TMFrame& f = *frame_;
        f.XPComboBoxF1->Items->Clear();
        for (int i = 0; i < stores.contracts.GetCount(); ++i)
            f.XPComboBoxF1->Items->Add(stores.contracts.GetItems()[i].code);
        f.SetupQuickOrderPanel();
        // Side, offset and volume get known starting values after the setup, whatever it left in
        // them, so a later change can be put down to the picked row.
        f.XPComboBoxF9->ItemIndex = 0;
        f.XPComboBoxF10->ItemIndex = 0;
        f.XPEditF19->Text = "1";
    }
    // The text is compared and not the index, because a code that is not in the box can still be
    // shown as text while the index tells nothing about it.
    std::string QuickCode() const { return AnsiString(frame_->XPComboBoxF1->Text).c_str(); }
    // The keyboard given to a list for its arrow keys. (In this offscreen frame a click on a row also folds the
    // trading area, which leaves the focus with the page's view.)
    void TakeKeys(TListView* list) {
        frame_->Panel7->Visible = true;
        ::SetFocus(list->GetHandle());
        // Stops the test here if the focus did not arrive, before an arrow key is sent to a list
        // that does not hold it.
        ASSERT_EQ(GetFocus(), list->GetHandle());
    }
    // A row clicked near its left end.
    static void ClickRow(TListView* list, int row) {
        // The rectangle is asked for at the moment of the click, in the list's client coordinates.
        // The row has to be scrolled into view already, as nothing here scrolls to it.
        const TRect r = list->Items->Item[row]->DisplayRect(drBounds);
        vxtest::Click(list->GetHandle(), r.left + 20, (r.top + r.bottom) / 2);
    }
};

TEST_F(TradeListsFrame, OrdersFillTheListAndThePushButtonsFilterItKeepingThePageDigit) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::TodayOrders));
    TradeStores& stores = frame_->Trade->Stores();
    stores.orders.Add(Order("1", '0', 2, 2));
    stores.orders.Add(Order("2", '3', 2, 0));
    frame_->Trade->TradingLists().RebuildOrders();
    ASSERT_EQ(Rows()->Count, 2);
    EXPECT_STREQ(Rows()->Item[0]->SubItems->Get(11).c_str(), "2");
    // The tens digit is set to 1 and the filter may change only the units digit: 10 becomes 11. A
    // filter that simply stored its own number would leave 1 and fail the last check.
    frame_->XPListView1->Tag = 10;
    TXPPushRadioButton* cancellable = frame_->XPPushRadioButton3;
    ASSERT_TRUE(cancellable->HandleAllocated() && cancellable->Visible);
    // The button is pressed by real mouse messages, so its own click handling is part of what is
    // tested. Of the two orders only the untraded one with status '3' passes the filter.
    vxtest::Click(cancellable->GetHandle(), 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Rows()->Count == 1; }));
    EXPECT_EQ(frame_->XPListView1->Tag, 11);
}

TEST_F(TradeListsFrame, ADoubleClickCancelsTheWorkingOrderAskingFirstOnlyWhenTheSettingSaysSo) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::TodayOrders));
    struct Case {
        bool direct;
        std::vector<std::string> asked;
    };
    // Without direct cancelling exactly one question is expected, compared to the last trailing
    // space; with it the list of questions must stay empty.
    const Case cases[] = {{false, {"撤销选中的委托吗？  "}}, {true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direct);
        TradingOptions.DirectCancelOrder = c.direct;
        Cancelled.clear();
        // Each pass starts with one fresh working order. The stub only records the cancel and does
        // not report it back, so the order of the pass before would still be in the store.
        frame_->Trade->Stores().orders.Clear();
        frame_->Trade->Stores().orders.Add(Order("7", '3', 1, 0));
        frame_->Trade->TradingLists().RebuildOrders();
        std::vector<std::string> asked;
        VxSetMessageBoxResponder([&](const VxMessageBoxRequest& r) {
            asked.push_back(r.textGbk);
            return IDYES;
        });
        ASSERT_EQ(Rows()->Count, 1);
        const TRect row = Rows()->Item[0]->DisplayRect(drBounds);
        vxtest::DoubleClick(frame_->XPListView1->GetHandle(), row.left + 20, (row.top + row.bottom) / 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !Cancelled.empty(); }));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Cancelled, (std::vector<std::string>{"7"}));
        // The responder refers to this pass's list of questions, which ends with the loop body, so
        // it is taken out first.
        VxSetMessageBoxResponder(nullptr);
    }
}

TEST_F(TradeListsFrame, TheSplitterDraggedByTheMouseStoresTheSideBySideShareClamped) {
    frame_->Trade->ListSettings() = {true, 0, 1, 500000, 400000};
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::Trade));
    // The frame resized once, so the lists lay themselves out on the page's width.
    frame_->SetBounds(0, 0, 1600, 901);
    // Waits until the splitter's right edge lies inside the page, which shows that the lists are
    // laid out side by side. Dragging before that would start from a stale position.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return frame_->Splitter3->Left + frame_->Splitter3->Width < frame_->Panel4->Width;
    })) << int(frame_->Splitter3->Left)
        << " of " << int(frame_->Panel4->Width);
    // Dragged by the mouse on the splitter: half the lists' width and 46.6 % clamp to the same share.
    for (const auto& [share, stored] : {std::pair{0.5, 465000}, std::pair{0.466, 465000}}) {
        TSplitter* splitter = frame_->Splitter3;
        ASSERT_TRUE(splitter->Visible);
        // The mouse messages go to the splitter's parent, because Left and Top are measured in the
        // parent's client area.
        HWND host = splitter->Parent->GetHandle();
        const int y = splitter->Top + splitter->Height / 2;
        const int from = splitter->Left + splitter->Width / 2;
        // The drag covers the difference between the wanted and the present width of the left
        // panel. On a page 1000 wide with the panel at 400, a share of 0.5 moves the mouse 500 -
        // 400 = 100 pixels to the right.
        const int to = from + int(frame_->Panel4->Width * share) - frame_->OwnerDrawPanel3->Width;
        // Zero marks the share as not yet stored. Both passes end at 465000, so without the reset
        // the second wait would be met at once by the first pass's value.
        frame_->Trade->ListSettings().shareWidth = 0;
        vxtest::MouseDown(host, from, y);
        vxtest::MouseMove(host, (from + to) / 2, y, MK_LBUTTON);
        vxtest::MouseMove(host, to, y, MK_LBUTTON);
        vxtest::MouseUp(host, to, y);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Trade->ListSettings().shareWidth != 0; })) << share;
        EXPECT_EQ(frame_->Trade->ListSettings().shareWidth, stored) << share;
    }
}

TEST_F(TradeListsFrame, ALostLinkRaisesTheBannerOnTheAreasSplitter) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::Trade));
    // The link back asks the lists again; the broker takes the query.
    static int queries;
    // A static keeps its value when the test is repeated in one process, so the count starts over
    // here.
    queries = 0;
    TraderApi.QueryOrder = [](int) {
        ++queries;
        return 0;
    };
    // Event 2 carries the link state in its LPARAM: -2 for the lost link, 1 for the link back. It
    // is posted, so the state changes only once the messages are pumped.
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(2, 0), LPARAM(-2));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Trade->Events().Session().TradeLinkState == -2; }));
    EXPECT_EQ(frame_->Splitter2->Height, 22);
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(2, 0), LPARAM(1));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Trade->Events().Session().TradeLinkState == 1; }));
    EXPECT_EQ(frame_->Splitter2->Height, 10);
    // The count covers both events, so a query on the loss as well as on the return would make it
    // 2.
    EXPECT_EQ(queries, 1);
}

TEST_F(TradeListsFrame, OrderAndTradeRowsPickedByClicksAndKeysBringTheirCodeIntoTheQuickOrderPanel) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::Trade));
    ASSERT_NO_FATAL_FAILURE(UseQuickOrderPanel());
    TMFrame& f = *frame_;
    TradeStores& stores = f.Trade->Stores();
    // Newest on top: ag2412 (not tradable), CU2405 (the table's code in other case), rb2410.
    const char* const codes[] = {"rb2410", "CU2405", "ag2412"};
    for (int i = 0; i < 3; ++i) {
        CVexaOrderField o = Order(std::to_string(i + 1).c_str(), '3', 1, 0);
        // Replaces the cu2405 that Order filled in. With the newest on top the rows become 0
        // ag2412, 1 CU2405 and 2 rb2410.
        snprintf(o.code, sizeof o.code, "%s", codes[i]);
        stores.orders.Add(o);
    }
    f.Trade->TradingLists().RebuildOrders();
    ASSERT_EQ(Rows()->Count, 3);
    ClickRow(f.XPListView1, 1);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return QuickCode() == "CU2405"; })) << QuickCode();
    EXPECT_EQ(f.XPComboBoxF1->ItemIndex, 1) << "found without regard to case";
    ASSERT_NO_FATAL_FAILURE(TakeKeys(f.XPListView1));
    // Down from row 1 reaches row 2, rb2410; Home then goes to row 0, ag2412.
    vxtest::PressKey(f.XPListView1->GetHandle(), VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return QuickCode() == "rb2410"; })) << QuickCode();
    EXPECT_EQ(f.XPComboBoxF1->ItemIndex, 0);
    vxtest::PressKey(f.XPListView1->GetHandle(), VK_HOME);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return QuickCode() == "ag2412"; })) << QuickCode();
    // The index was 0 already from rb2410, so this shows that the failed lookup does not move it,
    // while the text has changed to ag2412.
    EXPECT_EQ(f.XPComboBoxF1->ItemIndex, 0) << "an untradable code selects no item";

    // The trade list links its rows alike.
    Trade_Lite t;
    memset(&t, 0, sizeof t);
    snprintf(t.code, sizeof t.code, "rb2410");
    snprintf(t.orderRef, sizeof t.orderRef, "1");
    snprintf(t.tradeTime, sizeof t.tradeTime, "09:31:00");
    t.direction = '0';
    t.offsetFlag = '0';
    t.hedgeFlag = '1';
    t.price = 3500;
    t.volume = 1;
    stores.trades.Add(t);
    f.Trade->TradingLists().RebuildTrades();
    ASSERT_EQ(f.XPListView2->Items->Count, 1);
    // The panel still shows ag2412 from the order list, so rb2410 can only come from this click.
    ClickRow(f.XPListView2, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return QuickCode() == "rb2410"; })) << QuickCode();
    EXPECT_EQ(f.XPComboBoxF1->ItemIndex, 0);
}

TEST_F(TradeListsFrame, APositionPickedByClicksAndKeysSetsTheQuickOrderPanelToCloseIt) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::Trade));
    ASSERT_NO_FATAL_FAILURE(UseQuickOrderPanel());
    TMFrame& f = *frame_;
    TradeStores& stores = f.Trade->Stores();
    // The held volumes 2 and 5 differ from the contracts' default volumes 3 and 4, so the checks
    // below can tell which of the two the panel takes.
    stores.positions.Add(Position("cu2405", '2', 2, 2));
    stores.positions.Add(Position("rb2410", '3', 1, 5));
    stores.positions.Add(Position("ag2412", '2', 0, 1));
    f.Trade->TradingLists().RebuildPositions();
    TListView* list = f.XPListView3;
    ASSERT_EQ(list->Items->Count, 3);
    // Looks a code up by its caption, so the test does not depend on how the list sorts positions.
    // A code that is missing gives -1, matches no row and leaves the order short of three.
    auto rowOf = [&](const char* code) {
        for (int i = 0; i < list->Items->Count; ++i)
            if (strcmp(AnsiString(list->Items->Item[i]->Caption).c_str(), code) == 0) return i;
        return -1;
    };
    struct Case {
        const char* code;
        int side, offset;    // 卖出 for a long position, 转今 for today's part, else 转让
        const char* volume;  // the contract's default volume; an untradable code leaves it
    };
    const Case cases[] = {{"cu2405", 1, 1, "3"}, {"rb2410", 0, 2, "4"}, {"ag2412", 1, 2, "4"}};
    // The first row by a click, the others by the down arrow, in the list's order.
    std::vector<const Case*> order;
    for (int row = 0; row < 3; ++row)
        for (const Case& c : cases)
            if (row == rowOf(c.code)) order.push_back(&c);
    ASSERT_EQ(order.size(), 3u);
    // The last row's code is untradable only when it comes last; else its volume follows the row before.
    std::string volume = "1";
    for (const Case* c : order) {
        SCOPED_TRACE(c->code);
        if (c == order.front()) {
            ClickRow(list, 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(TakeKeys(list));
            vxtest::PressKey(list->GetHandle(), VK_DOWN);
        }
        ASSERT_TRUE(vxtest::PumpUntil([&] { return QuickCode() == c->code; })) << QuickCode();
        EXPECT_EQ(f.XPComboBoxF9->ItemIndex, c->side);
        EXPECT_EQ(f.XPComboBoxF10->ItemIndex, c->offset);
        if (strcmp(c->code, "ag2412") != 0) volume = c->volume;
        EXPECT_EQ(std::string(AnsiString(f.XPEditF19->Text).c_str()), volume);
    }
}

}  // namespace

// A contract linked into the order panel scrolls the position list to its rows, also when the panel holds it
// already.
TEST_F(TradeListsFrame, ALinkedContractsPositionRowsAreScrolledIntoView) {
    ASSERT_NO_FATAL_FAILURE(ShowOnPage(TradingPage::Trade));
    TMFrame& f = *frame_;
    TradingOptions.OrderPanelMode = 0;
    TradeStores& stores = f.Trade->Stores();
    // One pointer value is given to both the contract and its position, so that the link can find
    // the position's row.
    const uint32_t rebar = STKPTR(uint8_t(0), uint8_t(0), uint16_t(7)).ToInt();
    CContractInfo c = Contract("rb2410", 1);
    c.stkptr = rebar;
    stores.contracts.Add(c);
    // Sixty rows of another contract push the rb2410 row to index 60, well below the visible part
    // of the list.
    for (int i = 0; i < 60; ++i) stores.positions.Add(Position("cu2405", '2', 0, 1));
    InvestorPosition_Lite p = Position("rb2410", '2', 0, 1);
    p.stkptr = rebar;
    stores.positions.Add(p);
    f.Trade->TradingLists().RebuildPositions();
    TListView* list = f.XPListView3;
    ASSERT_EQ(list->Items->Count, 61);
    // A row counts as shown only when it lies wholly within the client height; one cut off at the
    // bottom edge does not.
    auto shown = [&] {
        const TRect r = list->Items->Item[60]->DisplayRect(drBounds);
        return r.top >= 0 && r.bottom <= list->ClientHeight;
    };
    ASSERT_FALSE(shown());
    ASSERT_TRUE(f.LinkContractToOrderPanel(STKPTR(rebar), false));
    EXPECT_TRUE(shown());
    // Scrolls back to the top while the panel keeps its contract. If linking stopped early for an
    // unchanged contract, the row would stay out of sight and the last check would fail.
    list->Items->Item[0]->MakeVisible(false);
    ASSERT_FALSE(shown());
    ASSERT_TRUE(f.LinkContractToOrderPanel(STKPTR(rebar), false)) << "the panel's own contract";
    EXPECT_TRUE(shown());
}
