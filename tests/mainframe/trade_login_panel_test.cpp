// The trading login page in the main frame, over the paper-trading library bound at creation: the page as stage 0
// fills it, a login typed and clicked as a user does, the refused password, the soft keyboard and the verification
// code; and the order panels' copies to and from the quick-deal strip.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_up_down.h"
#include "core/window_messages.h"
#include "mainframe/tmframe.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/paper_trading.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "testing/harness.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_init.h"
#include "trading/trade_login.h"
#include "trading/trade_records.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/updown.h"
#include "win32/layer.h"
#include "win32/profile.h"
#include "win32/win32.h"

namespace {

namespace fs = std::filesystem;

std::string Text(TControl* c) {
    return AnsiString(c->Text).c_str();
}

class TradeLoginPanel : public testing::Test {
  protected:
    TradeLoginPanel() : user_(tree_.User()) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LayPaperTrading(tree_));
        vxtest::AnswerLoginForm();
        frame_ = new TMFrame(nullptr);
        ASSERT_TRUE(frame_->Trade->Bound()) << "the paper library is bound at creation";
        frame_->Show();
        frame_->Panel7->Visible = true;
        frame_->Panel7->Height = 380;
        frame_->Panel11->SetBounds(0, 0, 756, 359);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->XPButton5->Handle); }));
    }
    void TearDown() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        TraderApi = {};
        TradingOptions = TradingSettings{};
    }
    // Typed where a click on the control puts the focus (a combo box's own edit).
    void Type(TWinControl* control, const std::string& text) {
        const std::string before = Text(control);
        vxtest::Click(control->Handle, 20, 8);
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            HWND focus = GetFocus();
            return focus && (focus == control->Handle || ::GetParent(focus) == control->Handle);
        }));
        HWND target = GetFocus();
        for (char c : text) vxtest::PressKey(target, toupper(static_cast<unsigned char>(c)), std::string(1, c));
        ASSERT_TRUE(vxtest::PumpUntil([&] { return Text(control) == before + text; })) << Text(control);
    }
    // A click through the input queue, answered before the test goes on.
    void ClickOn(TControl* control, const std::function<bool()>& answered) {
        auto* window = dynamic_cast<TWinControl*>(control);
        vxtest::Click(window ? window->Handle : control->Parent->Handle, window ? 4 : control->Left + 4,
                      window ? 4 : control->Top + 4);
        ASSERT_TRUE(vxtest::PumpUntil(answered));
    }
    bool Label10Is(const char* text) const { return AnsiString(frame_->Label10->Caption) == text; }
    // Account, password and the code typed, then 登录 clicked.
    void LogIn(const std::string& password) {
        frame_->XPComboBox1->Text = "8001";
        Type(frame_->XPEdit5, password);
        Type(frame_->XPEditSK1, frame_->Trade->Login().VerifyCode());
        ClickOn(frame_->XPButton5, [this] { return !Label10Is("电信、联通用户请分别登录电信、联通站点。"); });
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(TradeLoginPanel, StageZeroFillsThePageFromTheLibrary) {
    EXPECT_EQ(frame_->XPListBox1->Items->GetCount(), 1);
    EXPECT_STREQ(frame_->XPListBox1->Items->Get(0).c_str(), "模拟交易主站");
    EXPECT_EQ(frame_->XPListBox1->ItemIndex, 0);
    EXPECT_FALSE(frame_->XPComboBoxSeats->Visible) << "one seat offers no choice";
    EXPECT_EQ(frame_->XPEdit5->PasswordChar, '*');
    EXPECT_TRUE(frame_->PanelVerify->Visible);
    EXPECT_STREQ(AnsiString(frame_->Label10->Caption).c_str(), "电信、联通用户请分别登录电信、联通站点。");
    EXPECT_STREQ(AnsiString(frame_->XPButton5->Caption).c_str(), "登录");
}

TEST_F(TradeLoginPanel, AWrongPasswordIsRefusedAndTheControlsComeBack) {
    LogIn("wrong");
    EXPECT_STREQ(AnsiString(frame_->Label10->Caption).c_str(), "登录失败。");
    EXPECT_TRUE(frame_->XPButton5->Enabled);
    EXPECT_TRUE(frame_->XPEdit5->Enabled);
    EXPECT_TRUE(frame_->XPComboBox1->Enabled);
}

TEST_F(TradeLoginPanel, TheRightPasswordStartsTheLoginAndTheCloseWipesIt) {
    LogIn("paper-pass");
    // The library may already have completed the login and the statement page asked for the system notice.
    EXPECT_TRUE(Label10Is("正在连接服务器...") || Label10Is("正在查询系统通知..."));
    EXPECT_FALSE(frame_->XPButton5->Enabled);
    EXPECT_FALSE(frame_->XPEdit5->Enabled);
    EXPECT_FALSE(frame_->XPListBox1->Enabled);
    EXPECT_EQ(frame_->Trade->Login().TradePassword(), "paper-pass");
    frame_->InitTradePanel(0);
    EXPECT_EQ(frame_->Trade->Login().TradePassword(), "");
    EXPECT_STREQ(frame_->Trade->Login().SessionPassword(), "");
    EXPECT_EQ(Text(frame_->XPEdit5), "");
    EXPECT_TRUE(frame_->XPButton5->Enabled);
    // Neither the settings the login wrote nor the trade log holds the password.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree_.Root())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find("paper-pass"), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0);
}

// The library's login complete: the statement file taken and gone, the investor in the title, and with nothing to
// confirm the shipped notice file waits for 认可, after which the statement page asks for the system notice and
// shows it; the end of the login queries then enters the trading pages with the automatic orders armed.
TEST_F(TradeLoginPanel, TheLoginCompleteShowsTheNoticesAndTheEndOfTheQueriesEntersTheTradingPages) {
    LogIn("paper-pass");
    TradeSession& session = frame_->Trade->Events().Session();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return session.TradingPage == TradingPage::BrokerNote; }))
        << AnsiString(frame_->Label10->Caption).c_str();
    EXPECT_NE(Text(frame_->XPRichEdit1).find("经纪公司告知书"), std::string::npos);
    EXPECT_STREQ(AnsiString(frame_->XPButton19->Caption).c_str(), "认可");
    EXPECT_STREQ(AnsiString(frame_->XPButton18->Caption).c_str(), "不认可");
    ClickOn(frame_->XPButton19, [&] { return session.TradingPage == TradingPage::SystemNotice; });
    EXPECT_NE(Text(frame_->XPRichEdit1).find("模拟交易：成交按行情报价撮合"), std::string::npos);
    EXPECT_STREQ(AnsiString(frame_->XPButton19->Caption).c_str(), "确认");
    EXPECT_FALSE(fs::exists(fs::path(tree_.Program()) / "statement_8001.txt"));
    EXPECT_STREQ(AnsiString(Application->Title).c_str(), "衡舟 模拟账户");
    EXPECT_STREQ(AnsiString(frame_->Label28->Caption).c_str(), "8001");
    EXPECT_EQ(frame_->XPRichEdit1->Tag, 1 | 1 << 16);

    session.AutoRelogin = true;
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(36, 4), 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return session.TradingPage == TradingPage::Trade; }));
    EXPECT_EQ(frame_->Panel11->Tag, 12);
    EXPECT_TRUE(session.AutoOrdersArmed);
    EXPECT_FALSE(session.AutoRelogin) << "entering the trading pages ends the automatic login";
}

// 认可 and then 确认 on the notice pass the statement the paper account need not confirm, and its confirmation asks
// the library for the contracts; none of them is a quote contract of this tree, so the list ends the session with its
// text on the login page.
TEST_F(TradeLoginPanel, ConfirmingTheNoticeQueriesTheContracts) {
    LogIn("paper-pass");
    TradeSession& session = frame_->Trade->Events().Session();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return session.TradingPage == TradingPage::BrokerNote; }))
        << AnsiString(frame_->Label10->Caption).c_str();
    ClickOn(frame_->XPButton19, [&] { return session.TradingPage == TradingPage::SystemNotice; });
    ClickOn(frame_->XPButton19, [&] { return Label10Is("没有可以交易的商品。"); });
    EXPECT_EQ(session.TradingPage, TradingPage::Login);
    EXPECT_TRUE(frame_->XPButton5->Enabled) << "the login page takes the controls back";
}

// The shown code is the one the generator draws next, so a new draw that may repeat it does.
TEST_F(TradeLoginPanel, AWrongCodeDrawsANewPicture) {
    TradeLogin& login = frame_->Trade->Login();
    SeedTradeRandom(42);
    login.NewVerifyCode();
    const std::string code = login.VerifyCode();
    SeedTradeRandom(42);
    login.SetVerifyCode(code.c_str());
    frame_->XPComboBox1->Text = "8001";
    Type(frame_->XPEdit5, "paper-pass");
    Type(frame_->XPEditSK1, code == "0000" ? "1111" : "0000");
    ClickOn(frame_->XPButton5, [this] { return Label10Is("请填入正确的验证码。"); });
    EXPECT_STREQ(AnsiString(frame_->Label10->Caption).c_str(), "请填入正确的验证码。");
    EXPECT_NE(code, frame_->Trade->Login().VerifyCode());
}

TEST_F(TradeLoginPanel, TheSoftKeyboardTypesItsDigits) {
    ClickOn(frame_->ImageSoftKey, [this] { return bool(frame_->PanelSoftKey->Visible); });
    std::string typed;
    for (TXPButton* key : {frame_->XPButton9, frame_->XPButton12, frame_->XPButton16}) {
        typed += AnsiString(key->Caption).c_str();
        ClickOn(key, [&] { return Text(frame_->XPEdit5) == typed; });
    }
    ClickOn(frame_->XPButton17, [&] { return Text(frame_->XPEdit5) == typed.substr(0, 2); });
}

TEST_F(TradeLoginPanel, TheStripAndThePanelCopyEachOtherWithoutComingBack) {
    TradingOptions.OrderPanelMode = 0;
    int stripChanges = 0;
    TNotifyEvent stripChange = frame_->XPEdit12->OnChange;
    frame_->XPEdit12->OnChange = [&](TObject* s) {
        ++stripChanges;
        stripChange(s);
    };
    frame_->XPEdit12->Text = "7";
    EXPECT_EQ(Text(frame_->XPEdit1001), "7");
    EXPECT_EQ(frame_->UpDown1001->Position, 7);
    EXPECT_EQ(stripChanges, 1) << "the copy does not come back to the strip";

    TradingOptions.OrderPanelMode = 1;
    frame_->ComboBox5->Items->Clear();
    frame_->ComboBox5->Items->Add("1.限价");
    frame_->ComboBox5->Items->Add("3.市价");
    frame_->XPPriceEdit2->Enabled = false;
    frame_->XPPriceEdit2->Text = "3500";
    EXPECT_EQ(frame_->ComboBox5->ItemIndex, 1);
    EXPECT_FALSE(frame_->XPEdit2->Enabled);
    EXPECT_EQ(Text(frame_->XPEdit2), "3500");

    TradingOptions.OrderPanelMode = 2;
    frame_->XPEdit12->Text = "9";
    EXPECT_EQ(Text(frame_->XPEdit1), "1") << "no copies in the quick-order mode";
}

}  // namespace

// The query page's status label shows what the last event left there: a failed funds query in red.
TEST_F(TradeLoginPanel, TheQueryPagesStatusLabelShowsTheDispatchersText) {
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(10, 1), 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(frame_->Label22->Caption) == "查询失败，系统内存不足。"; }));
    EXPECT_EQ(int(frame_->Label22->Font->Color), 0x0000FF);
    EXPECT_TRUE(frame_->Label22->Visible);
}

// The login's list queries tell on the login page which list is on its way, as they go out.
TEST_F(TradeLoginPanel, TheLoginsListQueriesTellTheirProgressOnTheLoginPage) {
    LogIn("paper-pass");
    TradeSession& session = frame_->Trade->Events().Session();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return session.TradingPage == TradingPage::BrokerNote; }))
        << AnsiString(frame_->Label10->Caption).c_str();
    TradeEvents& events = frame_->Trade->Events();
    const struct {
        TradingPage page;
        std::function<void()> query;
        const char* shown;
    } steps[] = {
        {TradingPage::OrdersAwaited, [&] { events.QueryOrders(); }, "正在查询当日委托..."},
        {TradingPage::TradesAwaited, [&] { events.QueryTrades(); }, "正在查询当日成交..."},
        {TradingPage::PositionsAwaited, [&] { events.QueryPositions(); }, "正在查询持仓..."},
    };
    for (const auto& step : steps) {
        session.TradingPage = step.page;
        step.query();
        EXPECT_TRUE(Label10Is(step.shown)) << AnsiString(frame_->Label10->Caption).c_str();
    }
}

// A message under the trade list belongs to its session: once a new login's first stage hides it, the next event
// does not bring it back.
TEST_F(TradeLoginPanel, TheTradeListsMessageStaysHiddenAfterANewLogin) {
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(22, 0), 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return bool(frame_->Label15->Visible); }));
    EXPECT_EQ(AnsiString(frame_->Label15->Caption), "内存不足，部分成交未能保存，程序可能无法正常运行。");
    frame_->InitTradePanel(1);
    ASSERT_FALSE(frame_->Label15->Visible);
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(2, 0), 1);
    ASSERT_TRUE(vxtest::Drain(frame_->GetHandle()));
    EXPECT_FALSE(frame_->Label15->Visible);
}

// A fill empties the volume and funds figures the order panels show: they were worked out before it.
TEST_F(TradeLoginPanel, AFillEmptiesTheOrderPanelsVolumeFigures) {
    frame_->Label9->Caption = "可买开:5 可卖开:3";
    frame_->XPEdit6->Text = "8000.00";
    frame_->LabelF65->Caption = "8000.00";
    frame_->LabelF66->Caption = "5";
    // The dispatcher's own record of a fill report (status 1) is not handed back to the library.
    static TradeLibTradeRecord wide;
    static PackedTradeRecord packed;
    auto fill = [](auto& r) {
        memset(&r, 0, sizeof r);
        snprintf(r.code, sizeof r.code, "%s", "cu2612");
        snprintf(r.orderRef, sizeof r.orderRef, "%s", "7");
        snprintf(r.tradeId, sizeof r.tradeId, "%s", "1");
        r.direction = '0';
        r.offsetFlag = '0';
        r.hedgeFlag = '1';
        r.price = 65860;
        r.volume = 1;
        snprintf(r.tradeTime, sizeof r.tradeTime, "%s", "10:00:00");
        return LPARAM(&r);
    };
    const LPARAM record = IsForlinkSystem || IsWxbxgSystem ? fill(wide) : fill(packed);
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(22, 1), record);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(frame_->Label9->Caption) == "可 开: "; }))
        << AnsiString(frame_->Label9->Caption).c_str();
    EXPECT_EQ(Text(frame_->XPEdit6), "");
    EXPECT_EQ(AnsiString(frame_->LabelF65->Caption), "");
    EXPECT_EQ(AnsiString(frame_->LabelF66->Caption), "");
}

// A failed volume query shows in red on panel A's message line.
TEST_F(TradeLoginPanel, AFailedVolumeQueryShowsInRedOnTheFirstPanelsMessageLine) {
    frame_->Trade->Events().Session().OrderPanelMode = 0;
    frame_->Label1005->Visible = false;
    PostMessageA(frame_->GetHandle(), WM_TRADE_EVENT, MAKEWPARAM(15, 1), 0);
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] { return AnsiString(frame_->Label1005->Caption) == "查询可订转数量失败，系统内存不足。"; }));
    EXPECT_EQ(int(frame_->Label1005->Font->Color), 0x0000FF);
    EXPECT_TRUE(frame_->Label1005->Visible);
}

// 清空 asks first; only Yes forgets the saved accounts of the trading system and empties the account box.
TEST_F(TradeLoginPanel, ClearingTheSavedAccountsAsksAndForgetsThem) {
    char section[8] = {};
    TradeSystemShortName(section);
    const std::string file = frame_->Trade->LoginSettingsFile();
    for (auto [key, value] : {std::pair{"Account", "8001"}, std::pair{"Account0", "8002"},
                              std::pair{"Account1", "8003"}, std::pair{"AccountCount", "2"}})
        WritePrivateProfileStringA(section, key, value, file.c_str());
    frame_->XPComboBox1->Items->Add("8002");
    frame_->XPComboBox1->Text = "8002";
    std::vector<std::string> asked;
    int answer = IDNO;
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest& r) {
        asked.push_back(std::string(r.captionGbk) + "|" + r.textGbk);
        return answer;
    });
    auto clickClear = [&](size_t times) {
        vxtest::Click(frame_->Panel11->Handle, frame_->Label1->Left + 4, frame_->Label1->Top + 4);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return asked.size() == times; }));
    };
    clickClear(1);
    EXPECT_EQ(asked[0], "提示|确认清空记录的所有灵犀盘账号？");
    char value[16] = {};
    GetPrivateProfileStringA(section, "Account0", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "8002") << "No keeps them";
    answer = IDYES;
    clickClear(2);
    VxSetMessageBoxResponder(nullptr);
    for (const char* key : {"Account", "Account0", "Account1"}) {
        GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
        EXPECT_STREQ(value, "") << key;
    }
    EXPECT_EQ(GetPrivateProfileIntA(section, "AccountCount", -1, file.c_str()), 0u);
    EXPECT_EQ(frame_->XPComboBox1->Items->Count, 0);
    EXPECT_EQ(Text(frame_->XPComboBox1), "");
}
