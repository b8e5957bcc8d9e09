// A trader's whole login on a real display: the quote simulator's markets built at start-up, the paper-trading
// library bound, the account, password and code typed into the login page and 登录 clicked; the broker's notice file
// is agreed to with 认可, the system notice shown and 确认 clicked, and the login runs by itself through the
// contracts, orders, trades, positions, the paper bank's account and the withdrawal floor to the trading pages (grabs
// saved as PNG files when VX_GRAB_DIR names a folder). A broker that asks for the day's statement to be confirmed
// shows it with the login, and again as its query answers, and 确认 goes on.
// Logged in, orders sent through panel A fill the three lists, a double click cancels a working one, and a lost link
// paints the banner on the area's splitter; automatic order steps run on the script page until 中止 is answered; a
// position's stops come back after the next day's login, its day stop gone, listed on the confirmation page until
// 确认; a position bought in panel A gets the account's automatic stop, listed after a new login until 确认, and a
// price path crossing it closes the position once. A session the broker drops logs in again by itself to the
// trading pages, and the broker telling an exchange open fires a condition order kept for that open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/login_result.h"
#include "net/real_clnt.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tools/quotesim/price_path.h"
#include "tools/quotesim/realtime_feed.h"
#include "trading/condition_orders.h"
#include "trading/order_scripts.h"
#include "trading/trade_shortcuts.h"
#include "vcl/application.h"
#include "views/view_services.h"
#include "win32/profile.h"

namespace fs = std::filesystem;

using namespace vxtest;

TEST_F(TradeLoginFlowOnScreen, ALoginTypedOnThePageReachesTheTradingPagesByItself) {
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_NO_FATAL_FAILURE(TypeLogin());
    EXPECT_NE(AnsiString(f.XPRichEdit1->Text).Pos("经纪公司告知书"), 0) << "the shipped notice file";
    EXPECT_EQ(Caption(f.XPButton18), "不认可");
    Save(f.Panel7, "trade_login_flow_broker_note");
    ClickOn(f.XPButton19, [&] { return session.TradingPage == TradingPage::SystemNotice; });
    EXPECT_NE(AnsiString(f.XPRichEdit1->Text).Pos("模拟交易"), 0) << "the paper broker's notice";
    EXPECT_EQ(Caption(f.XPButton19), "确认");
    EXPECT_EQ(Caption(f.XPButton18), "退出");
    Save(f.Panel7, "trade_login_flow_notice");

    ClickOn(f.XPButton19,
            [&] { return session.TradingPage == TradingPage::Trade || Caption(f.Label10) == "没有可以交易的商品。"; });
    ASSERT_EQ(session.TradingPage, TradingPage::Trade) << Caption(f.Label10);
    EXPECT_EQ(f.Panel11->Tag, 12);
    EXPECT_TRUE(session.AutoOrdersArmed);
    EXPECT_GT(f.Trade->Stores().contracts.GetCount(), 0);
    // The paper bank with its account masked, and the floor it answered.
    EXPECT_EQ(Caption(f.Label10), "正在查询转帐限额...");
    ASSERT_EQ(f.XPComboBoxBank->Items->Count, 1);
    EXPECT_STREQ(AnsiString(f.XPComboBoxBank->Items->Strings[0]).c_str(), "模拟银行 ************0001");
    EXPECT_EQ(session.WithdrawalFloor, 100);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.Panel7->Handle) && !IsWindowVisible(f.Panel11->Handle); }));
    Save(f.Panel7, "trade_login_flow_trading_pages");
}

// The day's statement waiting for the trader: the login shows the file it came with under the account's title (the
// broker's word that the statement waits, not the statement, which is shown once), and 确认 goes on through the
// broker's notice file and the system notice to the statement's query, whose answer is shown for 确认; only that
// confirmation asks for the contracts, and the login runs on to the trading pages.
TEST_F(TradeLoginFlowOnScreen, AStatementToConfirmShowsWithTheLoginAndItsConfirmationAsksForTheContracts) {
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    const JournalSince journal;
    ASSERT_EQ(SimControl("unconfirmed"), 0);
    ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Visible && IsWindowVisible(f.XPButton5->Handle); }));
    f.XPComboBox1->Text = "8001";
    TypeInto(f.XPEdit5, "paper-pass");
    TypeInto(f.XPEditSK1, f.Trade->Login().VerifyCode());
    ClickOn(f.XPButton5, [&] {
        return session.TradingPage == TradingPage::LoginComplete && IsWindowVisible(f.XPRichEdit1->Handle);
    });
    auto shown = [&] { return std::string(AnsiString(f.XPRichEdit1->Text).c_str()); };
    EXPECT_NE(shown().find("的结算单待确认"), std::string::npos) << shown();
    EXPECT_EQ(shown().find("期初权益"), std::string::npos) << "the statement shown before the notices too\n" << shown();
    EXPECT_NE(shown().find("客户号: 8001"), std::string::npos) << shown();
    EXPECT_FALSE(fs::exists(fs::path(markets_.Tree().Program()) / "statement_8001.txt")) << "the file is deleted";
    EXPECT_EQ(std::string(AnsiString(Application->Title).c_str()), "衡舟 模拟账户");
    EXPECT_EQ(Caption(f.XPButton19), "确认");
    EXPECT_EQ(f.XPRichEdit1->Tag, 1) << "first digit 1, second 0";
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == f.XPRichEdit1->Handle; }));
    EXPECT_EQ(journal().find("QueryBrokerNotice"), std::string::npos) << "the page waits for the trader";
    Save(f.Panel7, "trade_login_statement_with_login");

    ClickOn(f.XPButton19, [&] { return session.TradingPage == TradingPage::BrokerNote; });
    EXPECT_EQ(Caption(f.XPButton19), "认可");
    ClickOn(f.XPButton19, [&] { return session.TradingPage == TradingPage::SystemNotice; });
    EXPECT_EQ(journal().find("QuerySettlementInfo"), std::string::npos);
    ClickOn(f.XPButton19, [&] { return session.TradingPage == TradingPage::StatementShown; });
    EXPECT_NE(shown().find("期初权益: 1000000"), std::string::npos) << shown();
    EXPECT_EQ(Caption(f.XPButton19), "确认");
    EXPECT_EQ(Caption(f.XPButton18), "退出");
    EXPECT_EQ(journal().find("QueryContract"), std::string::npos) << "nothing before the confirmation";
    Save(f.Panel7, "trade_login_statement_to_confirm");

    ClickOn(f.XPButton19,
            [&] { return session.TradingPage == TradingPage::Trade || Caption(f.Label10) == "没有可以交易的商品。"; });
    ASSERT_EQ(session.TradingPage, TradingPage::Trade) << Caption(f.Label10);
    const std::string calls = journal();
    const size_t query = calls.find("QuerySettlementInfo||1|1\n"), confirm = calls.find("SettlementInfoConfirm\n"),
                 contracts = calls.find("QueryContract\n");
    ASSERT_NE(query, std::string::npos) << calls;
    EXPECT_TRUE(query < confirm && confirm < contracts && contracts != std::string::npos) << calls;
    EXPECT_GT(f.Trade->Stores().contracts.GetCount(), 0);
}

// 不认可 on the broker's notice file ends the session as the area's close does: the area hidden, its login page
// initialised again with its controls back; nothing more is asked.
TEST_F(TradeLoginFlowOnScreen, DisagreeingWithTheBrokersNoticeEndsTheSession) {
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    const JournalSince journal;
    ASSERT_NO_FATAL_FAILURE(TypeLogin());
    ClickOn(f.XPButton18, [&] { return session.TradingPage == TradingPage::Login && bool(f.XPButton5->Enabled); });
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(f.Panel7->Handle); }));
    const std::string calls = journal();
    EXPECT_NE(calls.find("TradeFinalize"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("QueryBrokerNotice"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("QuerySettlementInfo"), std::string::npos) << calls;
    EXPECT_EQ(std::string(AnsiString(Application->Title).c_str()), "衡舟");
}

// The broker dropping a logged-in session: the area closes it as its close button would, puts the account and
// password back on the login page and logs in again by itself, through the notices without the trader, to the
// trading pages.
TEST_F(TradeLoginFlowOnScreen, ADroppedSessionLogsInAgainByItselfAndReachesTheTradingPages) {
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    const JournalSince journal;
    const auto count = [](const std::string& text, const std::string& call) {
        size_t n = 0;
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) ++n;
        return n;
    };
    ASSERT_EQ(SimControl("drop"), 0);
    ASSERT_TRUE(PumpUntil([&] { return count(journal(), "TradeInitialize") == 1; })) << journal();
    ASSERT_TRUE(PumpUntil([&] {
        return session.TradingPage == TradingPage::Trade && IsWindowVisible(f.Panel7->Handle) &&
               !IsWindowVisible(f.Panel11->Handle);
    })) << "page "
        << int(session.TradingPage) << ": " << Caption(f.Label10);
    const std::string calls = journal();
    EXPECT_LT(calls.find("TradeFinalize"), calls.find("TradeInitialize")) << "the dropped session is closed first";
    EXPECT_NE(calls.find("TradeInitialize|0|8001|"), std::string::npos) << calls;
    EXPECT_FALSE(session.AutoRelogin);
    EXPECT_EQ(Caption(f.XPComboBox1), "8001") << "the account put back on the login page";
    EXPECT_GT(f.Trade->Stores().contracts.GetCount(), 0);
    Save(f.Panel7, "trade_login_flow_relogin");
}

// A condition order kept for the open of its exchange: the broker telling that exchange open fires it, and its order
// goes to the broker; another exchange's opening leaves it kept.
TEST_F(TradeLoginFlowOnScreen, TheBrokersExchangeOpenFiresAConditionOrderKeptForTheOpen) {
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    ASSERT_TRUE(f.Trade->Events().Session().AutoOrdersArmed);
    // The quote login is skipped here: the condition-order right it would grant is set by hand.
    const uint8_t rights = FeatureRightBytes[0];
    FeatureRightBytes[0] |= 0x08;
    const CContractInfo* copper = FirstContractOf(f.Trade->Stores().contracts, "cu2601");
    ASSERT_NE(copper, nullptr);
    ConditionOrder o;
    memset(&o, 0, sizeof o);
    strcpy(o.code, "cu2601");
    o.stkptr = copper->stkptr;
    o.direction = '0';
    o.offsetFlag = '0';
    o.hedgeFlag = '1';
    o.triggerKind = 2;  // at the open
    o.priceKind = 2;    // at a price of its own: the paper board's ask at the test's second
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    ASSERT_NE(cu, nullptr);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int ask = board
                        .At(2100, int(cu - market.FindMarket(2100)->instruments.data()),
                            now.wHour * 3600 + now.wMinute * 60 + now.wSecond)
                        .asks[0]
                        .price;
    o.orderPrice = ask;
    o.volume = 1;
    AutoOrders& scripts = f.Trade->Scripts();
    ASSERT_GE(scripts.AddConditionOrder(o), 0);
    const size_t sent = OrderRequests().size();

    ASSERT_EQ(SimControl("exchange open 1"), 0);  // DCE
    ASSERT_EQ(SimControl("exchange open 0"), 0);  // SHFE
    ASSERT_TRUE(PumpUntil([&] { return OrderRequests().size() > sent; })) << "nothing sent at the open";
    std::vector<std::string> orders = OrderRequests();
    orders.erase(orders.begin(), orders.begin() + std::ptrdiff_t(sent));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].rfind("OrderInsert|cu2601|SHFE|" + std::to_string(ask) + "|1|0|0|", 0), 0u) << orders[0];
    EXPECT_EQ(scripts.Conditions().GetCount(), 0) << "fired, the order is no longer kept";
    FeatureRightBytes[0] = rights;
}

TEST_F(TradeLoginFlowOnScreen, PaperOrdersFillTheListsADoubleClickCancelsAndALostLinkRaisesTheBanner) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    TradingOptions.DirectCancelOrder = false;
    // 全部, so the filled order stays listed beside the working one.
    ClickOn(f.XPPushRadioButton4, [&] { return f.XPPushRadioButton4->Checked; });

    // Through panel A: one buy at the paper board's ask fills; one far below the bid stays working.
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    ASSERT_NE(cu, nullptr);
    const int instrument = int(cu - market.FindMarket(2100)->instruments.data());
    const marketgen::Book book = board.At(2100, instrument, 10 * 3600);
    uint32_t contract = 0;
    const EArray<CContractInfo>& contracts = f.Trade->Stores().contracts;
    for (int i = 0; i < contracts.GetCount(); ++i)
        if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) contract = contracts.GetItems()[i].stkptr;
    ASSERT_NE(contract, 0u);
    ASSERT_NO_FATAL_FAILURE(SendThroughPanelA(contract, "订立", book.asks[0].price, 1, true));
    ASSERT_NO_FATAL_FAILURE(SendThroughPanelA(contract, "订立", book.bids[0].price - 200, 1, true));
    ASSERT_TRUE(PumpUntil([&] {
        return f.XPListView1->Items->Count == 2 && f.XPListView2->Items->Count >= 1 && f.XPListView3->Items->Count >= 1;
    })) << f.XPListView1->Items->Count
        << " orders, " << f.XPListView2->Items->Count << " trades, " << f.XPListView3->Items->Count << " positions";
    Save(f.Panel7, "trade_lists_filled");

    // The working order is on top (newest first): a double click asks, Yes cancels it at the broker.
    const TradeStores& stores = f.Trade->Stores();
    const std::string working = AnsiString(f.XPListView1->Items->Item[0]->SubItems->Strings[11]).c_str();
    auto status = [&]() -> char {
        for (int i = 0; i < stores.orders.GetCount(); ++i)
            if (working == stores.orders.GetItems()[i].orderRef) return stores.orders.GetItems()[i].orderStatus;
        return 0;
    };
    ASSERT_EQ(status(), '3');
    {
        MessageBoxes boxes;
        boxes.Answer(IDYES);
        const TRect row = f.XPListView1->Items->Item[0]->DisplayRect(drBounds);
        DoubleClick(f.XPListView1->Handle, row.left + 20, (row.top + row.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return status() == '5'; })) << status();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, "撤销选中的委托吗？  ");
    }

    // The broker losing its link: the warning once, and the red banner on the splitter.
    MessageBoxes warning;
    warning.AnswerAllWith(IDOK);
    TWinControl* host = f.Splitter2->Parent;
    ASSERT_EQ(SimControl("linkloss"), 0);
    ASSERT_TRUE(
        PumpUntil([&] { return f.Trade->Events().Session().TradeLinkState == -1 && f.Splitter2->Height == 22; }));
    int red = 0;
    ASSERT_TRUE(PumpUntil([&] {
        const WindowImage image = GrabWindow(host->Handle);
        red = 0;
        for (int y = f.Splitter2->Top; y < f.Splitter2->Top + f.Splitter2->Height && y < image.height; ++y)
            for (int x = f.Splitter2->Left; x < f.Splitter2->Left + f.Splitter2->Width && x < image.width; ++x)
                red += image.At(x, y) == RGB(255, 0, 0);
        return red > 20;
    })) << red
        << " red pixels on the splitter";
    Save(host, "trade_lists_link_lost");

    // The link back: the banner goes and orders, trades and positions are asked for again at once, though the
    // last refresh was a moment ago.
    auto calls = [](const std::string& call) {
        const std::string journal = SimJournal();
        size_t n = 0;
        for (size_t at = journal.find(call + "|"); at != std::string::npos; at = journal.find(call + "|", at + 1))
            n += at == 0 || journal[at - 1] == '\n';
        return n;
    };
    const size_t orders = calls("QueryOrder"), trades = calls("QueryTrade");
    ASSERT_EQ(SimControl("linkback"), 0);
    ASSERT_TRUE(PumpUntil([&] { return f.Trade->Events().Session().TradeLinkState > 0 && f.Splitter2->Height == 10; }))
        << f.Trade->Events().Session().TradeLinkState;
    EXPECT_TRUE(PumpUntil([&] {
        return calls("QueryOrder") == orders + 1 && calls("QueryTrade") == trades + 1 &&
               f.Trade->Events().Session().RefreshChainActive == 0;
    })) << SimJournal();
    // The stores filled again from the answers: both orders, the fill and the position.
    EXPECT_EQ(stores.orders.GetCount(), 2);
    EXPECT_EQ(stores.trades.GetCount(), 1);
    EXPECT_NE(Held("cu2601"), nullptr);
}

TEST_F(TradeLoginFlowOnScreen, AutomaticStepsRunOnTheScriptPageUntilTheTraderAbortsThem) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());

    // The frame's quote of the contract with a bid far below the paper board's; two buys queued at that bid and
    // followed for ten minutes are sent and left working.
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    ASSERT_NE(cu, nullptr);
    const int bid = board.At(2100, int(cu - market.FindMarket(2100)->instruments.data()), 10 * 3600).bids[0].price;
    const EArray<CContractInfo>& contracts = f.Trade->Stores().contracts;
    uint32_t stkptr = 0;
    for (int i = 0; i < contracts.GetCount(); ++i)
        if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) stkptr = contracts.GetItems()[i].stkptr;
    const STKPTR p(stkptr);
    const NAMEITEM* item = GetNameItem(p);
    ASSERT_NE(item, nullptr);
    TMarketData* m = GetMarket(p.market);
    ASSERT_TRUE(m && m->quotes && p.index < m->instrumentCount);
    m->quotes[p.index].bid[0].price = (bid - 200) * int32_t(item->divisor ? item->divisor : 1000);
    AutoOrders& engine = f.Trade->Scripts();
    for (const char* description : {"第一步", "第二步"}) {
        OrderScript step;
        memset(&step, 0, sizeof step);
        strcpy(step.code, "cu2601");
        strcpy(step.description, description);
        step.direction = '0';
        step.offsetFlag = '0';
        step.hedgeFlag = '1';
        step.volume = 1;
        step.priceMode = 3;
        step.waitSeconds = 600;
        engine.Queue().Add(step);
    }
    engine.StartOrderScript();
    ASSERT_TRUE(PumpUntil([&] {
        return session.TradingPage == TradingPage::ScriptLog && IsWindowVisible(f.XPButton19->Handle);
    })) << int(session.TradingPage)
        << " queue " << engine.Queue().GetCount() << " shown " << IsWindowVisible(f.XPButton19->Handle) << " "
        << f.XPButton19->Visible << " " << IsWindowVisible(f.Panel13->Handle) << " "
        << IsWindowVisible(f.Panel11->Handle);
    EXPECT_EQ(Caption(f.XPButton19), "中止");
    ASSERT_TRUE(PumpUntil([&] { return engine.Queue().GetCount() == 2 && engine.Queue().GetItems()[1].orderRef[0]; }));
    const std::string page = AnsiString(f.XPRichEdit1->Text).c_str();
    const size_t first = page.find("第一步"), second = page.find("第二步");
    ASSERT_NE(first, std::string::npos) << page;
    ASSERT_NE(second, std::string::npos) << page;
    EXPECT_LT(first, second) << "the lines in the steps' order";
    Save(f.Panel7, "trade_script_page");

    // 中止 asks first; No keeps the steps, Yes drops them and the page goes back to 交易.
    {
        MessageBoxes boxes;
        boxes.Answer(IDNO).Answer(IDYES);
        ClickOn(f.XPButton19, [&] { return boxes.Count() == 1; });
        EXPECT_EQ(engine.Queue().GetCount(), 2);
        EXPECT_EQ(session.TradingPage, TradingPage::ScriptLog);
        ClickOn(f.XPButton19, [&] { return session.TradingPage == TradingPage::Trade; });
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Asked()[1].textGbk, "中止所有的任务吗？  ");
    }
    EXPECT_FALSE(engine.Running());
}

TEST_F(TradeLoginFlowOnScreen, APositionsStopsComeBackAfterTheNextDaysLoginWithoutItsDayStop) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    // The paper broker keeps the account's book over the next login, and is set back after the test.
    ASSERT_EQ(SimControl("keepbook on"), 0);
    struct Restore {
        ~Restore() {
            SimControl("keepbook off");
            SimControl("date 20260105");
        }
    } restore;
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    int ask = 0;
    ASSERT_NO_FATAL_FAILURE(BuyCopper(1, ask));
    auto held = [&] { return Held("cu2601"); };

    // A standing stop and a stop for today only, saved to the position's file.
    ASSERT_TRUE(AddStopOrder(f.Trade->Stores().positions, *held(), 1, ask - 500, 0, 0, ask, 0));
    ASSERT_TRUE(AddStopOrder(f.Trade->Stores().positions, *held(), 1, ask - 300, 0, 0, ask, 1));
    EXPECT_EQ(CountPositionStopOrders(*held()), 2);
    EXPECT_FALSE(f.Trade->Stops().Save(nullptr, false));
    std::string file = StopFilePath(*held());
    ASSERT_FALSE(file.empty());
    std::replace(file.begin(), file.end(), '\\', '/');
    ASSERT_TRUE(fs::exists(file)) << file;

    // 退出 by the area's close button, answered Yes; the next trading day's login reads the file again.
    {
        MessageBoxes boxes;
        boxes.Answer(IDYES);
        ClickOn(f.XPButtonCmdClose, [&] { return session.TradingPage < TradingPage::Trade; });
        EXPECT_EQ(boxes.Count(), 1u);
    }
    clock.SetLocal(2026, 1, 6, 10, 0, 0);
    ASSERT_EQ(SimControl("date 20260106"), 0);
    // The area brought back as the 交易 item does.
    if (!f.Panel7->Visible) SendMessageA(f.GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    // The standing stop waits on the confirmation page, unarmed, until 确认.
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages(TradingPage::AutoOrderConfirm));
    EXPECT_FALSE(session.AutoOrdersArmed);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPListView5->Handle); }));
    ASSERT_EQ(f.XPListView5->Items->Count, 1);
    TListItem* row = f.XPListView5->Items->Item[0];
    EXPECT_STREQ(AnsiString(row->Caption).c_str(), "止损止盈");
    EXPECT_STREQ(AnsiString(row->SubItems->Strings[0]).c_str(), "cu2601");
    EXPECT_STREQ(AnsiString(row->SubItems->Strings[1]).c_str(), "1");
    f.XPListView5->Repaint();
    Save(f.Panel21, "trade_auto_confirm_page");
    {
        // The 删除 link of the 操作 cell is painted blue.
        const WindowImage list = GrabWindow(f.XPListView5->Handle);
        ASSERT_TRUE(list.Valid());
        const TRect bounds = row->DisplayRect(drBounds);
        int left = bounds.left;
        for (int c = 0; c < 4; ++c) left += f.XPListView5->Columns->Items[c]->Width;
        int blue = 0;
        for (int y = std::max(0, int(bounds.top)); y < std::min(list.height, int(bounds.bottom)); ++y)
            for (int x = left; x < std::min(list.width, left + 48); ++x)
                blue += list.pixels[size_t(y) * size_t(list.width) + size_t(x)] == RGB(0, 0, 255);
        EXPECT_GT(blue, 10);
    }
    ClickOn(f.XPButton50, [&] { return session.TradingPage == TradingPage::Trade; });
    EXPECT_TRUE(session.AutoOrdersArmed);
    ASSERT_TRUE(held() != nullptr && held()->stopList != nullptr) << (held() ? "no stops" : "no position");
    EXPECT_EQ(CountPositionStopOrders(*held()), 1);
    double stop = 0, profit = 0;
    int stopVolume = 0, profitVolume = 0;
    GetStopSummary(*held(), stop, stopVolume, profit, profitVolume);
    EXPECT_DOUBLE_EQ(stop, ask - 500);
    EXPECT_EQ(stopVolume, 1);
}

TEST_F(TradeLoginFlowOnScreen, APositionBoughtInPanelAGetsItsAutomaticStopWhichAPricePathFiresOnce) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    // Copper bought gets a stop 50 ticks under its price; the paper broker keeps the book over the next login.
    markets_.Tree().WriteFile("VexaUser/8001/Consign.ini", "[AutoBuyStop]\r\ncu=50,0,0\r\ncu2601=50,0,0\r\n");
    ASSERT_EQ(SimControl("keepbook on"), 0);
    struct Restore {
        ~Restore() { SimControl("keepbook off"); }
    } restore;
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    ASSERT_TRUE(session.AutoOrdersArmed) << "nothing to confirm: armed at once";
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.Panel7->Handle) && !IsWindowVisible(f.Panel11->Handle); }));
    // The quote login is skipped here: the stop right it would grant is set by hand.
    FeatureRightBytes[0] |= 0x04;
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    ASSERT_NE(cu, nullptr);
    const int ask = board.At(2100, int(cu - market.FindMarket(2100)->instruments.data()), 10 * 3600).asks[0].price;
    const CContractInfo* traded = FindTradeContract(f.Trade->Stores().contracts, "cu2601");
    ASSERT_NE(traded, nullptr);
    const int tick = int(traded->priceTick + 0.5);
    ASSERT_GT(tick, 0);

    // Panel A: the contract linked as a board's click does, price and volume typed, 买入 clicked and confirmed.
    ASSERT_EQ(TradingOptions.OrderPanelMode, 0);
    ASSERT_TRUE(GetViewServices());
    GetViewServices()->LinkContractToOrderPanel(STKPTR(traded->stkptr), 1);
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1002, std::to_string(ask)));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1001, "1"));
    auto held = [&] { return Held("cu2601"); };
    {
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDYES);
        ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(f.XPButton1032->Handle); }));
        ClickOn(f.XPButton1032, [&] { return held() && held()->stopList; });
        ASSERT_TRUE(held() && held()->stopList)
            << (held() ? "no stop" : "nothing held") << " after " << boxes.Count() << " boxes, ticks "
            << traded->buyStopTicks << " rights " << int(FeatureRightBytes[0]);
    }
    const double stop = ask - 50 * tick;
    {
        double s = 0, p = 0;
        int sv = 0, pv = 0;
        GetStopSummary(*held(), s, sv, p, pv);
        EXPECT_DOUBLE_EQ(s, stop) << "the automatic stop, 50 ticks under the trade";
        EXPECT_EQ(sv, 1);
    }

    // 退出 and a new login: the stop waits on the confirmation page until 确认.
    {
        MessageBoxes boxes;
        boxes.Answer(IDYES);
        ClickOn(f.XPButtonCmdClose, [&] { return session.TradingPage < TradingPage::Trade; });
    }
    if (!f.Panel7->Visible) SendMessageA(f.GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages(TradingPage::AutoOrderConfirm));
    EXPECT_FALSE(session.AutoOrdersArmed);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPListView5->Handle); }));
    ASSERT_EQ(f.XPListView5->Items->Count, 1);
    EXPECT_STREQ(AnsiString(f.XPListView5->Items->Item[0]->Caption).c_str(), "止损止盈");
    Save(f.Panel21, "trade_auto_stop_confirm_page");
    ClickOn(f.XPButton50, [&] { return session.TradingPage == TradingPage::Trade; });
    EXPECT_TRUE(session.AutoOrdersArmed);
    ASSERT_TRUE(held() && held()->stopList);
    const STKPTR contract(held()->stkptr);
    const int firedPart = held()->positionKind;
    const NAMEITEM* item = GetNameItem(contract);
    ASSERT_NE(item, nullptr);
    const int scale = item->divisor ? int(item->divisor) : 1000;

    // The quote login is skipped here: the stop right it would grant is set by hand. Two deals at or below the
    // stop confirm it (StopTrigger 2); the deal above it fires nothing.
    FeatureRightBytes[0] |= 0x04;
    TradingOptions.StopTrigger = 2;
    quotesim::FeedOptions options;
    options.date = 20260105;
    options.time = 100000;
    options.timed = false;
    quotesim::RealtimeFeed feed(sim_.Market(), options);
    feed.SetPricePath(2100, "cu2601",
                      quotesim::PricePath({{100000, int32_t((stop + 4 * tick) * scale), 1},
                                           {100002, int32_t(stop * scale), 1},
                                           {100004, int32_t((stop - tick) * scale), 1},
                                           {100006, int32_t((stop - 2 * tick) * scale), 1}}));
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

    // The market clock moves a second per 200 records, the path a deal per two seconds: the stop fires at the
    // second deal through it (a tick under), not at the first (on the stop).
    int32_t firedAt = 0;
    // The run may end within one pump and the page go back to 交易: its lines are kept as they are shown.
    std::string page;
    const AddedLines scriptPage(f.XPRichEdit1, [&page](const std::string& line) { page += line + "\n"; });
    for (int round = 0; round < 400 && !firedAt; ++round) {
        feed.Push(sim_, 20);
        PumpFor(5);
        if (f.Trade->Scripts().Queue().GetCount() > 0 || !held()) {
            firedAt = GetMarket(contract.market)->quotes[contract.index].last;
            Save(f.Panel7, "trade_stop_fired");
        }
    }
    EXPECT_EQ(firedAt, int32_t((stop - tick) * scale));
    const char* part = firedPart == 2 ? ",今仓" : firedPart == 1 ? ",昨仓" : "";
    ASSERT_TRUE(PumpUntil([&] { return held() == nullptr; })) << AnsiString(f.XPRichEdit1->Text).c_str();
    const size_t task = page.find(std::string("对 cu2601(买") + part + ") 执行止损（止损触发: ");
    ASSERT_NE(task, std::string::npos) << page;
    EXPECT_EQ(page.find("执行止损", page.find("执行止损", task) + 1), std::string::npos) << "fired once";
    int closes = 0;
    const EArray<CVexaOrderField>& orders = f.Trade->Stores().orders;
    for (int i = 0; i < orders.GetCount(); ++i)
        closes += strcmp(orders.GetItems()[i].code, "cu2601") == 0 && orders.GetItems()[i].offsetFlag != '0';
    EXPECT_EQ(closes, 1);
}
