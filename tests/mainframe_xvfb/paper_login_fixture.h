// The main frame on a real display over the quote simulator's markets with the paper-trading library bound, and the
// trader's typed login through to the trading pages; the paper library's test controls and journal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "core/window_messages.h"
#include "mainframe/tmframe.h"
#include "marketdata/info_client.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/paper_trading.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/quote_sim.h"
#include "trading/order_scripts.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_login.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "views/view_services.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listview.h"
#include "vcl/panel.h"
#include "vcl/types.h"
#include "win32/winuser.h"

namespace vxtest {

inline std::string Caption(TControl* c) {
    return AnsiString(c->Caption).c_str();
}

// The control as its window paints it now.
inline void Save(TWinControl* c, const char* name) {
    const WindowImage image = GrabWindow(c->Handle);
    if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
}

// The paper library's test controls ("linkloss", ...); 0 when the command is known.
inline int SimControl(const char* command) {
    auto control =
        reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
    return control ? control(command) : -1;
}

// The paper library's journal of the calls it got, a line each.
inline std::string SimJournal() {
    auto journal =
        reinterpret_cast<int (*)(char*, int)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimJournal"));
    if (!journal) return {};
    std::string text(size_t(journal(nullptr, 0)) + 1, '\0');
    journal(text.data(), int(text.size()));
    text.resize(strlen(text.c_str()));
    return text;
}

// The paper library's journal from here on: the library stays loaded from one test to the next.
class JournalSince {
  public:
    JournalSince() : from_(SimJournal().size()) {}
    std::string operator()() const {
        const std::string all = SimJournal();
        return all.size() >= from_ ? all.substr(from_) : all;
    }

  private:
    size_t from_;
};

// The OrderInsert lines of the paper library's journal; a refusal the test asked for follows its request as a line of
// its own and is left out.
inline std::vector<std::string> OrderRequests() {
    std::vector<std::string> lines;
    const std::string journal = SimJournal();
    size_t at = 0;
    while (at < journal.size()) {
        size_t end = journal.find('\n', at);
        if (end == std::string::npos) end = journal.size();
        const std::string line = journal.substr(at, end - at);
        if (line.rfind("OrderInsert|", 0) == 0 && line != "OrderInsert|refused") lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The lines added to a rich edit as the trader sees each come, kept past the edit's clearing: the script page's
// lines as the order-script engine writes them, a run's lines gone when the next run empties the page.
class AddedLines {
  public:
    AddedLines(TRichEdit* edit, std::function<void(const std::string&)> seen)
        : edit_(edit), seen_(std::move(seen)), previous_(edit->WindowProc) {
        edit_->WindowProc = [this](TMessage& m) {
            previous_(m);
            if (m.Msg == CM_TEXTCHANGED) Look();
        };
    }
    ~AddedLines() { edit_->WindowProc = previous_; }
    AddedLines(const AddedLines&) = delete;
    AddedLines& operator=(const AddedLines&) = delete;

  private:
    void Look() {
        const int count = edit_->Lines->Count;
        if (count < known_) known_ = 0;  // emptied, or written anew
        for (int i = known_; i < count; ++i) seen_(AnsiString(edit_->Lines->Strings[i]).c_str());
        known_ = count;
    }
    TRichEdit* edit_;
    std::function<void(const std::string&)> seen_;
    TWndMethod previous_;
    int known_ = 0;
};

// The broker's first tradable contract whose code begins with prefix; null when none.
inline const CContractInfo* FirstContractOf(const EArray<CContractInfo>& contracts, const char* prefix) {
    for (int i = 0; i < contracts.GetCount(); ++i)
        if (strncmp(contracts.GetItems()[i].code, prefix, strlen(prefix)) == 0) return &contracts.GetItems()[i];
    return nullptr;
}

class TradeLoginFlowOnScreen : public testing::Test {
  protected:
    TradeLoginFlowOnScreen() : markets_({}), user_(markets_.Tree().User()) {}
    // A seat whose exchanges close today's positions apart: panel A's offset box offers 转今. Before SetUp.
    void OfferCloseToday() {
        WritePrivateProfileStringA("UI", "OffsetFlagList", "订立,转今,转让",
                                   (markets_.Tree().Cfg() + "/consign.ini").c_str());
    }
    void SetUp() override {
        const RuntimeTree& tree = markets_.Tree();
        ASSERT_NO_FATAL_FAILURE(LayPaperTrading(tree));
        std::filesystem::copy(
            VX_GENERATED_SKINS, std::filesystem::path(tree.Program()) / "skin",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The markets as a start-up against the simulator builds them: the paper library trades its futures.
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        ASSERT_TRUE(BuildMarketsFromSimulator(sim_, markets_));
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        ASSERT_TRUE(frame_->Trade->Bound());
        // The broker's trading day held at the test clock's, whatever the wall clock's day is at the login.
        ASSERT_EQ(SimControl("date 20260105"), 0);
        frame_->Show();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()); }));
    }
    void TearDown() override {
        if (frame_) CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        sim_.Stop();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = TradingSettings{};
    }
    // The account's open position in the contract, or null.
    InvestorPosition_Lite* Held(const char* code) {
        EArray<InvestorPosition_Lite>& positions = frame_->Trade->Stores().positions;
        for (int i = 0; i < positions.GetCount(); ++i)
            if (strcmp(positions.GetItems()[i].code, code) == 0 && positions.GetItems()[i].volume > 0)
                return &positions.GetItems()[i];
        return nullptr;
    }
    // Lots of a SHFE contract bought at the paper broker's ask of the test clock's second, held once its push has
    // come.
    void BuyShfe(const char* code, int lots, int& ask) {
        const marketgen::SyntheticMarket market(20260105, 20260105);
        marketgen::QuoteBook board(market);
        const marketgen::InstrumentDef* k = market.FindInstrument(2100, code);
        ASSERT_NE(k, nullptr) << code;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        const int second = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
        ask = board.At(2100, int(k - market.FindMarket(2100)->instruments.data()), second).asks[0].price;
        char ref[32] = {}, message[1024] = {};
        ASSERT_EQ(TraderApi.OrderInsert(code, "SHFE", ask, lots, '0', '0', '1', '2', ref, message), 0) << message;
        ASSERT_TRUE(PumpUntil([&] { return Held(code) != nullptr; }));
    }
    void BuyCopper(int lots, int& ask) { BuyShfe("cu2601", lots, ask); }
    // Two lots held and listed.
    void BuyTwoCopperLots(int& ask) {
        ASSERT_NO_FATAL_FAILURE(BuyCopper(2, ask));
        ASSERT_TRUE(PumpUntil([&] { return frame_->XPListView3->Items->Count >= 1; }));
    }
    // The account, password and code typed and 登录 clicked: the broker's notice file waits for 认可.
    void TypeLogin() {
        TMFrame& f = *frame_;
        TradeSession& session = f.Trade->Events().Session();
        ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Visible && IsWindowVisible(f.XPButton5->Handle); }));
        f.XPComboBox1->Text = "8001";
        TypeInto(f.XPEdit5, "paper-pass");
        TypeInto(f.XPEditSK1, f.Trade->Login().VerifyCode());
        ClickOn(f.XPButton5, [&] {
            return (session.TradingPage == TradingPage::BrokerNote && IsWindowVisible(f.XPButton19->Handle)) ||
                   (session.TradingPage == TradingPage::LoginComplete && IsWindowVisible(f.XPRichEdit1->Handle));
        });
        // A day the broker settled at this login shows its statement first, to be confirmed.
        if (session.TradingPage == TradingPage::LoginComplete)
            ClickOn(f.XPButton19, [&] {
                return session.TradingPage == TradingPage::BrokerNote && IsWindowVisible(f.XPButton19->Handle);
            });
        ASSERT_EQ(Caption(f.XPButton19), "认可") << Caption(f.Label10);
    }
    // The login typed, the broker's notice agreed to with 认可 and the system notice's 确认 clicked: the trading
    // pages, or the automatic orders' confirmation page when the account has some.
    void LogInToTradingPages(TradingPage page = TradingPage::Trade) {
        TMFrame& f = *frame_;
        TradeSession& session = f.Trade->Events().Session();
        ASSERT_NO_FATAL_FAILURE(TypeLogin());
        ClickOn(f.XPButton19, [&] { return session.TradingPage == TradingPage::SystemNotice; });
        auto reached = [&] { return session.TradingPage == page || Caption(f.Label10) == "没有可以交易的商品。"; };
        ClickOn(f.XPButton19, [&] { return reached() || session.TradingPage == TradingPage::StatementShown; });
        // An unconfirmed statement is asked for after the notices and confirmed before the contracts come.
        if (session.TradingPage == TradingPage::StatementShown) ClickOn(f.XPButton19, reached);
        ASSERT_EQ(int(session.TradingPage), int(page)) << Caption(f.Label10);
    }
    void ClickOn(TWinControl* c, const std::function<bool()>& answered) {
        Click(c->Handle, c->Width / 2, c->Height / 2);
        // The broker library's answers (a login, its notices, the statement) run in a process of their own, which a
        // busy machine may keep waiting well past the usual limit.
        ASSERT_TRUE(PumpUntil(answered, 90000));
    }
    // A tab of a tab strip clicked where the user sees it.
    void ClickTab(TXPTabControl* tabs, int index, const std::function<bool()>& answered) {
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tabs->Handle); }));
        const TRect r = tabs->TabRect(index);
        ASSERT_GT(r.right, r.left) << "tab " << index << " is shown";
        // Where a mouse would press it: a window laid over the tab would take the click.
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(tabs->Handle, &at);
        ASSERT_EQ(WindowFromPoint(at), tabs->Handle) << "tab " << index << " is covered";
        Click(tabs->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil(answered));
    }
    // A node of the trading tree clicked where the tree draws it, found by its text.
    void ClickNode(const std::string& text, const std::function<bool()>& answered) {
        TMFrame& f = *frame_;
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPTreeView1->Handle); }));
        TTreeNode* node = nullptr;
        for (TTreeNode* n : f.XPTreeView1->Items->Roots())
            if (std::string(AnsiString(n->Text).c_str()).find(text) != std::string::npos) node = n;
        ASSERT_NE(node, nullptr) << text;
        const TRect r = node->DisplayRect(true);
        Click(f.XPTreeView1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil(answered));
    }
    // An order sent through panel A as a trader sends it: the contract brought in as a quote board's click brings
    // it, the offset picked, price and volume typed, 买入 or 卖出 clicked and the confirmation answered Yes; the
    // broker's request waited for.
    void SendThroughPanelA(uint32_t contract, const char* offsetWord, int price, int volume, bool buy) {
        TMFrame& f = *frame_;
        ASSERT_TRUE(GetViewServices());
        GetViewServices()->LinkContractToOrderPanel(STKPTR(contract), 1);
        int offset = -1;
        for (int i = 0; i < f.ComboBox1002->Items->Count && offset < 0; ++i)
            if (AnsiString(f.ComboBox1002->Items->Strings[i]).Pos(offsetWord) > 0) offset = i;
        ASSERT_GE(offset, 0) << offsetWord;
        f.ComboBox1002->ItemIndex = offset;
        if (f.ComboBox1002->OnChange) f.ComboBox1002->OnChange(f.ComboBox1002);
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1002, std::to_string(price)));
        ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(f.XPEdit1001, std::to_string(volume)));
        auto requests = [] {
            const std::string journal = SimJournal();
            size_t n = 0;
            for (size_t at = journal.find("OrderInsert|"); at != std::string::npos;
                 at = journal.find("OrderInsert|", at + 1))
                ++n;
            return n;
        };
        const size_t before = requests();
        MessageBoxes boxes;
        boxes.Answer(IDYES);
        ClickOn(buy ? f.XPButton1032 : f.XPButton1033, [&] { return requests() > before; });
        EXPECT_EQ(boxes.Count(), 1u) << "the confirmation";
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    TMFrame* frame_ = nullptr;
};

}  // namespace vxtest
