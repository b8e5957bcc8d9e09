// The account pages on a real display against the paper broker: the query page's funds and statement fill the
// memo, history trades are refused in session, 打印 writes a two-page PDF, a password change is answered by the
// broker's box and reaches no file, 入金 moves money from the paper bank, and the monitoring centre's form posts the
// login the broker supplied to nginx, which keeps the body it got (grabs saved as PNG files when VX_GRAB_DIR names a
// folder).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_memo.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "mainframe/tmframe.h"
#include "marketdata/info_client.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/paper_trading.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "core/login_result.h"
#include "trading/cfmmc_form.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/webbrowser.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

using namespace vxtest;

// The temporary AnsiString lives until the return expression ends, so the returned std::string
// owns its copy of the bytes.
std::string Text(TControl* c) {
    return AnsiString(c->Text).c_str();
}

// Reads in binary mode, so the bytes of PDFs and posted bodies arrive unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shared ground for the account page tests: each starts logged in, with the trading pages reached
// and the day fixed at 5 January 2026. Tests drive the real controls with clicks and wait for the
// visible result, since answers arrive while messages are pumped.
class AccountPagesOnScreen : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        // The broker's day from the login on: a login on the machine's own day and a test clock set after it would
        // be a trading day's turn, which asks every list again over the query the test is waiting for.
        clock_.emplace(2026, 1, 5, 10, 0, 0);
        // An ASSERT inside a called function only leaves that function; the wrapper makes a failed
        // login end SetUp too.
        ASSERT_NO_FATAL_FAILURE(TradeLoginFlowOnScreen::SetUp());
        ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    }
    // The base tears down while the test clock still stands, so the day does not change under a
    // running frame; the clock goes last. The default responder is put back because a test may
    // have installed one that refers to its own locals.
    void TearDown() override {
        TradeLoginFlowOnScreen::TearDown();
        InstallDefaultModalFormResponder();
        clock_.reset();
    }
    // Hides the base's ClickOn to wait first until the control is both visible and enabled,
    // because a click on a page still being laid out or a button still greyed would be lost. The
    // base then clicks and waits for the answered condition.
    void ClickOn(TWinControl* c, const std::function<bool()>& answered) {
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(c->Handle) && IsWindowEnabled(c->Handle); }))
            << AnsiString(c->Caption).c_str();
        TradeLoginFlowOnScreen::ClickOn(c, answered);
    }
    std::string Memo() const { return AnsiString(frame_->XPMemo3->Text).c_str(); }
    // Optional, so that SetUp can start the clock before the base's login and TearDown can stop it
    // after the base has finished.
    std::optional<vxtest::TestClock> clock_;
    // Returns once the session has switched to the query page and its tabs are shown. Callers wrap
    // it in ASSERT_NO_FATAL_FAILURE, as its own ASSERT does not end the test.
    void OpenQueryPage() {
        TMFrame& f = *frame_;
        ClickNode("查询", [&] { return f.Trade->Events().Session().TradingPage == TradingPage::Query; });
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPTabControl2->Handle); }));
    }
};

}  // namespace

TEST_F(AccountPagesOnScreen, FundsAndTheStatementFillTheMemoAndPrintingMakesTwoPages) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(OpenQueryPage());
    ClickTab(f.XPTabControl2, 0, [&] { return IsWindowVisible(f.XPEdit3->Handle); });
    EXPECT_EQ(Text(f.XPEdit3), "20260105");
    EXPECT_EQ(Caption(f.Label6), "查询日期:");
    // Waits for text that belongs to the funds answer, not for just any change of the memo.
    ClickOn(f.XPButton27, [&] { return Memo().find("可用资金") != std::string::npos; });
    EXPECT_NE(Memo().find("静态权益"), std::string::npos) << Memo();
    Save(f.Panel7, "account_funds");

    // History trades during the session are refused; the start proposed six days back.
    clock.Advance(11000);
    ClickTab(f.XPTabControl2, 3, [&] { return Caption(f.Label6) == "起始日期:"; });
    // Six days back from 5 January crosses the year's end: five days reach 31 December, the sixth
    // 30 December.
    EXPECT_EQ(Text(f.XPEdit3), "20251230");
    EXPECT_EQ(Text(f.XPEdit11), "20260105");
    // The refusal shows in the label and not in the memo, so the wait is on the label.
    ClickOn(f.XPButton27, [&] { return Caption(f.Label22) == "交易时段内不允许查询历史成交。"; });

    // The statement of the day, after the interval.
    clock.Advance(11000);
    ClickTab(f.XPTabControl2, 1, [&] { return IsWindowVisible(f.XPRadioButton6->Handle); });
    EXPECT_EQ(Caption(f.Label16), "查询日期:");
    TypeInto(f.XPEdit11, "20260105");
    ClickOn(f.XPButton27, [&] { return Memo().find("交易结算单") != std::string::npos; });
    EXPECT_EQ(Text(f.XPEdit11), "") << "the date labels set again for a daily statement";
    Save(f.Panel7, "account_statement");

    // The money history answers as the statement does, but its two dates stay as they were.
    clock.Advance(11000);
    ClickTab(f.XPTabControl2, 5, [&] { return Caption(f.Label16) == "结束日期:"; });
    // Taken before the query, so the checks after it compare against what the tab proposed.
    const std::string start = Text(f.XPEdit3), end = Text(f.XPEdit11);
    EXPECT_EQ(end, "20260105");
    ClickOn(f.XPButton27, [&] { return Memo().find("出入金查询") != std::string::npos; });
    EXPECT_EQ(Caption(f.Label16), "结束日期:");
    EXPECT_EQ(Text(f.XPEdit11), end);
    EXPECT_EQ(Text(f.XPEdit3), start);
    Save(f.Panel7, "account_money_history");

    // 打印 of a long answer: two pages.
    std::string lines;
    // Ninety lines overflow one page and still fit on two, which the page count below relies on.
    for (int i = 1; i <= 90; ++i) lines += "第" + std::to_string(i) + "行 结算单明细\r\n";
    f.XPMemo3->Text = lines.c_str();
    const std::string pdf = markets_.Tree().Root() + "/account.pdf";
    {
        // Scoped to the printing alone. The file choice has to be in place before the click, since
        // the dialog is answered while messages are pumped.
        CommonDialogs dialogs;
        dialogs.Choose(pdf);
        Click(f.XPButton36->Handle, f.XPButton36->Width / 2, f.XPButton36->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }));
    }
    const std::string document = ReadAll(pdf);
    int pages = 0;
    // "/Type /Page" is also the start of "/Type /Pages", the page tree's node, so a hit counts
    // only if its twelve characters are not that longer name. Two pages under one tree node give
    // three hits and a count of 2.
    for (size_t at = document.find("/Type /Page"); at != std::string::npos; at = document.find("/Type /Page", at + 1))
        pages += document.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2);
}

TEST_F(AccountPagesOnScreen, PositionDetailListsEveryHeldLineInTheMemo) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    int ask = 0;
    ASSERT_NO_FATAL_FAILURE(BuyShfe("cu2601", 2, ask));
    ASSERT_NO_FATAL_FAILURE(BuyShfe("cu2602", 1, ask));
    ASSERT_NO_FATAL_FAILURE(OpenQueryPage());
    // This tab takes no date, so the date box disappearing shows that the switch is done.
    ClickTab(f.XPTabControl2, 2, [&] { return !IsWindowVisible(f.XPEdit3->Handle); });
    // Waits for the contract bought second, then reads the memo once, so every check below sees
    // the same text.
    ClickOn(f.XPButton27, [&] { return Memo().find("cu2602") != std::string::npos; });
    const std::string memo = Memo();
    // rfind with position 0 can only match at the very start, so this checks that the heading
    // comes first.
    EXPECT_EQ(memo.rfind("商品", 0), 0u) << memo;
    const size_t cu01 = memo.find("cu2601");
    ASSERT_NE(cu01, std::string::npos) << memo;
    // Cuts out the row from the contract code up to the line's end, so the volume found below
    // cannot come from the cu2602 row.
    const std::string first = memo.substr(cu01, memo.find('\n', cu01) - cu01);
    const size_t kind = first.find("今仓");
    ASSERT_NE(kind, std::string::npos) << first;
    // Skips the padding between the kind and the volume column. The blank in "2 " matters: a
    // volume of 20 would not match.
    const size_t volume = first.find_first_not_of(' ', kind + strlen("今仓"));
    EXPECT_EQ(first.compare(volume, 2, "2 "), 0) << "two lots held: " << first;
    EXPECT_EQ(Caption(f.Label22), "");
    Save(f.Panel7, "account_position_detail");
}

// A tab switch empties the memo: 打印 then has nothing to print and sends no blank page to the printer.
TEST_F(AccountPagesOnScreen, PrintingAfterATabSwitchSendsNoBlankPage) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(OpenQueryPage());
    ClickTab(f.XPTabControl2, 0, [&] { return IsWindowVisible(f.XPEdit3->Handle); });
    // Fills the memo first, so that the tab switch has something to empty.
    ClickOn(f.XPButton27, [&] { return Memo().find("可用资金") != std::string::npos; });
    ClickTab(f.XPTabControl2, 1, [&] { return Memo().empty(); });
    const std::string pdf = markets_.Tree().Root() + "/blank.pdf";
    CommonDialogs dialogs;
    // An answer is ready even though no dialog is expected: if one did come up it would be
    // recorded in Asked, and the PDF would be written, so both checks below would show it.
    dialogs.Choose(pdf);
    Click(f.XPButton36->Handle, f.XPButton36->Width / 2, f.XPButton36->Height / 2);
    // A later click is handled after the one on 打印.
    ClickTab(f.XPTabControl2, 0, [&] { return IsWindowVisible(f.XPEdit3->Handle); });
    EXPECT_TRUE(dialogs.Asked().empty()) << "the print dialog came up for an empty memo";
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(AccountPagesOnScreen, APasswordChangeIsAnsweredByTheBrokerAndItsPasswordsReachNoFile) {
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(OpenQueryPage());
    ClickTab(f.XPTabControl2, 6, [&] { return IsWindowVisible(f.Panel15->Handle); });
    // The first entry selects the trading password, as the success text below names it.
    f.XPComboBox2->ItemIndex = 0;
    TypeInto(f.XPEdit8, "paper-pass");
    TypeInto(f.XPEdit9, "new-secret-88");
    TypeInto(f.XPEdit10, "new-secret-88");
    Save(f.Panel7, "account_password");
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    ClickOn(f.XPButton25, [&] { return boxes.Asked().size() == 1; });
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "修改密码成功");
    // The two trailing blanks are part of the expected text.
    EXPECT_EQ(boxes.Asked()[0].textGbk, "修改交易密码成功，下次登录请使用新密码。  ");
    for (TXPEdit* e : {f.XPEdit8, f.XPEdit9, f.XPEdit10}) EXPECT_EQ(Text(e), "");

    // No log or file of the run holds either password.
    for (const auto& entry : fs::recursive_directory_iterator(markets_.Tree().Root())) {
        if (!entry.is_regular_file()) continue;
        const std::string content = ReadAll(entry.path());
        EXPECT_EQ(content.find("paper-pass"), std::string::npos) << entry.path();
        EXPECT_EQ(content.find("new-secret-88"), std::string::npos) << entry.path();
    }
}

TEST_F(AccountPagesOnScreen, ADepositMovesMoneyFromThePaperBank) {
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ClickNode("银期转帐", [&] { return session.TradingPage == TradingPage::BankTransfer; });
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPButtonBank1->Handle); }));
    EXPECT_EQ(Caption(f.LabelBankNotice), "交易期间，出金下限为100元。");
    // The checks run in order, amount before funds password, so each click gets the notice for the
    // first entry still missing, and the deposit goes through only on the third.
    ClickOn(f.XPButtonBank1, [&] { return Caption(f.LabelBankNotice) == "请正确填写转帐金额。"; });
    TypeInto(f.XPPriceEditBank2, "2500");
    ClickOn(f.XPButtonBank1, [&] { return Caption(f.LabelBankNotice) == "请填写资金密码"; });
    EXPECT_EQ(Text(f.XPPriceEditBank2), "2500") << "a refusal keeps the entries";
    TypeInto(f.XPEditBank1, "funds-pass");
    ClickOn(f.XPButtonBank1, [&] { return Caption(f.LabelBankNotice) == "转帐（银行转期货）成功。"; });
    // TColor keeps blue in the high byte, so 0xFF0000 is blue, not red.
    EXPECT_EQ(int(TColor(f.LabelBankNotice->Font->Color)), 0xFF0000);
    for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{f.XPEditBank1, f.XPEditBank2, f.XPPriceEditBank2})
        EXPECT_EQ(Text(e), "");
    Save(f.Panel7, "account_bank");

    // The second tab trades the transfer controls for the balance query; the first brings them back.
    ClickTab(f.XPTabControl3, 1, [&] { return IsWindowVisible(f.XPButtonBankQuery->Handle); });
    EXPECT_TRUE(IsWindowVisible(f.XPMemoBank->Handle));
    EXPECT_FALSE(IsWindowVisible(f.XPButtonBank1->Handle));
    EXPECT_FALSE(f.LabelBankNotice->Visible);
    ClickTab(f.XPTabControl3, 0, [&] { return IsWindowVisible(f.XPButtonBank1->Handle); });
    EXPECT_FALSE(IsWindowVisible(f.XPButtonBankQuery->Handle));
    // Coming back to the tab restores the opening notice in place of the success message.
    EXPECT_EQ(Caption(f.LabelBankNotice), "交易期间，出金下限为100元。");
}

TEST_F(AccountPagesOnScreen, TheServiceButtonPostsTheBrokersLoginToTheConfiguredAddress) {
    TMFrame& f = *frame_;
    const fs::path root = fs::path(markets_.Tree().Root()) / "www";
    const fs::path bodies = root / "bodies";
    fs::create_directories(bodies);
    std::string why;
    // client_body_in_file_only on keeps each request body as a file after the request ends. echo
    // does not read the body by itself, so echo_read_request_body makes nginx take it in first.
    // The page returns the Content-Type header it received, which lets the test check it from the
    // browser's side.
    auto nginx = peers::StartNginx(root.string(),
                                   "location = /cfmmc/login { client_body_in_file_only on; client_body_temp_path " +
                                       bodies.string() +
                                       "; echo_read_request_body; default_type text/html;"
                                       " echo \"<html><body>监控中心 $http_content_type</body></html>\"; }\n",
                                   why);
    ASSERT_NE(nginx, nullptr) << why;
    // The user's address wins over the shipped one.
    std::ofstream(fs::path(markets_.Tree().User()) / "Setting.ini")
        << "[CFMMC]\nURL=http://127.0.0.1:" << nginx->Port() << "/cfmmc/login\n";
    // The password holds & and =, which would split the form's fields if posted raw; the expected
    // body has them as %26 and %3D.
    ASSERT_EQ(SimControl("cfmmc 0001 8001 42 p&w=d"), 0);

    std::string shown;
    // Runs while the form is open, so the page load is pumped, read and grabbed in here. Any other
    // modal form is cancelled, which leaves shown empty and the wait after the click unfulfilled.
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* cfmmc = dynamic_cast<TQueryCFMMCForm*>(form);
        if (!cfmmc) return mrCancel;
        EXPECT_EQ(Caption(form), "保证金监控中心");
        EXPECT_EQ(int(form->Width), 883);
        EXPECT_EQ(int(form->Height), 709);
        PumpUntil([&] { return AnsiString(cfmmc->CppWebBrowser1->Document).Pos("监控中心") != 0; }, 30000);
        shown = AnsiString(cfmmc->CppWebBrowser1->Document).c_str();
        Save(form, "account_cfmmc_form");
        return mrOk;
    });
    ASSERT_NO_FATAL_FAILURE(OpenQueryPage());
    ClickTab(f.XPTabControl2, 1, [&] { return IsWindowVisible(f.XPButtonCFMMC->Handle); });
    ClickOn(f.XPButtonCFMMC, [&] { return !shown.empty(); });
    EXPECT_NE(shown.find("application/x-www-form-urlencoded"), std::string::npos) << shown;
    std::string body;
    // One post leaves one file, whose name nginx chooses, so the loop simply picks it up. With no
    // file the body stays empty and the comparison below fails.
    for (const auto& entry : fs::directory_iterator(bodies)) body = ReadAll(entry.path());
    const uint32_t build = ProgramBuildNumber();
    char version[48];
    // Splits the build number by decimal digits: 12030045 gives 1, then 1203 % 1000 = 203, then
    // 45, so V1.203.45. The parts are not padded with zeros.
    snprintf(version, sizeof version, "V%u.%u.%u", build / 10000000, build / 10000 % 1000, build % 10000);
    // Compared as a whole, so the order of the fields and their escaping are checked along with
    // the values.
    EXPECT_EQ(body, std::string("companyID=0001&userid=8001&keyid=42&passwd=p%26w%3Dd&pcompinfo=VX&productinfo=QMR&"
                                "productversion=") +
                        version);
}
