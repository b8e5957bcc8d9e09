// The bank and password events: the login's banks from the positions' end through each bank's account to the
// withdrawal floor and the end of the login, the bank box's masked items and updates, the balance, the transfer
// records and results, and the passwords' answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/trading/event_fixture.h"
#include "trading/trade_stores.h"
#include "win32/profile.h"

namespace {

using namespace eventtest;

struct BankCalls {
    int accountResult = 0, floorResult = 0;
    bool accountExport = true, floorExport = true;
    int kind = 0;
};
BankCalls bank;

int QueryBankAccount(CVexaTransferBankField* b) {
    return fake::Call("QueryBankAccount|" + std::string(b->bankId)), bank.accountResult;
}
int QueryFloor(CVexaTransferBankField* b, const char* branch) {
    return fake::Call("QueryFutureToBankLimit|" + std::string(b->bankId) + "|" + branch), bank.floorResult;
}

CVexaTransferBankField Bank(const char* id, const char* name, const char* account = "") {
    CVexaTransferBankField b{};
    snprintf(b.bankId, sizeof b.bankId, "%s", id);
    snprintf(b.branch, sizeof b.branch, "%s", "0755");
    snprintf(b.bankName, sizeof b.bankName, "%s", name);
    snprintf(b.bankAccount, sizeof b.bankAccount, "%s", account);
    return b;
}

CVexaTransferDetailField Transfer(const char* serial, const char* time) {
    CVexaTransferDetailField d{};
    snprintf(d.serial, sizeof d.serial, "%s", serial);
    snprintf(d.inOut, sizeof d.inOut, "%s", "入金");
    snprintf(d.amount, sizeof d.amount, "%s", "500.00");
    snprintf(d.applyTime, sizeof d.applyTime, "%s", time);
    return d;
}

// The frame's bank page, funds tabs and navigation as the events reach them.
struct BankSteps : vxtest::UnseenEventsView {
    std::vector<std::string> calls;
    int bankPageShown = 0;
    TradeSession* session = nullptr;
    void ConfirmAutoOrders() override {
        calls.push_back("enter");
        session->TradingPage = TradingPage::Trade;
    }
    void ClearTransferAmount(TransferAmountEdit e) override { calls.push_back("clear " + std::to_string(int(e))); }
    void ShowFundsTabs(bool shown) override { calls.push_back(shown ? "tabs shown" : "tabs hidden"); }
    void OpenTradePage(int index) override { calls.push_back("page " + std::to_string(index)); }
    void RestoreTradeAreaFocus() override { calls.push_back("focus"); }
    void ShowBankPage() override { ++bankPageShown; }
};

class BankEvents : public EventsTest {
  protected:
    BankEvents() { frame_.events = &steps_; }
    void SetUp() override {
        EventsTest::SetUp();
        bank = BankCalls{};
        TraderApi.QueryBankAccount = QueryBankAccount;
        TraderApi.QueryFutureToBankLimit = QueryFloor;
        TraderApi.GetShortNameOfTradeSystem = [](char*) { return bank.kind; };
        steps_.session = &S();
    }
    void InOutPlatform(int value) {
        tree_.WriteFile("vexa/cfg/usersetting.ini", "[InOut]\nInOutPlatform=" + std::to_string(value) + "\n");
    }
    bool Posted(int code, int status) {
        bool found = false;
        for (const MSG& m : frame_.Posted())
            found |= m.message == WM_TRADE_EVENT && m.wParam == WPARAM(MAKEWPARAM(code, status)) && m.lParam == 0;
        return found;
    }
    // The messages the dispatcher posts to itself, handled as the window would.
    void RunPosted() {
        for (const MSG& m : frame_.Posted())
            if (m.message == WM_TRADE_EVENT) area_->OnTradeEvent(m.wParam, m.lParam);
    }

    BankSteps steps_;
    std::vector<std::string>& calls = steps_.calls;
    int& bankPageShown = steps_.bankPageShown;
};

// The positions' end at login asks for the banks; of two banks the first gets its account and the second's query
// ends without one, so it leaves the box; the floor is asked of the first bank and its answer enters the trading
// pages with the floor kept.
TEST_F(BankEvents, TheLoginGoesFromThePositionsThroughTheBanksToTheTradingPages) {
    const std::string account = "6222021234567890";
    Lib().answer = [&](const std::string& call) {
        if (call == "QueryBank") {
            Send(23, Record(Bank("1", "工商银行")));
            Send(23, Record(Bank("2", "招商银行")));
            Send(23, 0);
        } else if (call == "QueryBankAccount|1") {
            Send(37, Record(Bank("1", "工商银行", account.c_str())));
            Send(37, 0);
        } else if (call == "QueryBankAccount|2") {
            EXPECT_EQ(Shown().login, "正在查询银行帐号...");
            Send(37, 0);
        } else if (call == "QueryFutureToBankLimit|1|0755") {
            EXPECT_EQ(Shown().login, "正在查询转帐限额...");
            const int floor = 3000;
            Send(36, Record(floor));
        }
    };
    S().TradingPage = TradingPage::PositionsAwaited;
    Send(11, 0);
    EXPECT_EQ(Shown().login, "正在查询转帐银行...");
    Drain();
    EXPECT_EQ(Lib().journal, (std::vector<std::string>{"QueryBank", "QueryBankAccount|1", "QueryBankAccount|2",
                                                       "QueryFutureToBankLimit|1|0755"}));
    ASSERT_EQ(Stores().banks.GetCount(), 1);
    EXPECT_STREQ(Stores().banks.GetItems()[0].bankAccount, account.c_str());
    EXPECT_EQ(S().BankBox, (std::vector<std::string>{"工商银行 ************7890"}));
    EXPECT_EQ(S().BankIndex, 0);
    EXPECT_EQ(S().WithdrawalFloor, 3000);
    EXPECT_EQ(S().TradingPage, TradingPage::Trade);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter"}));
    EXPECT_GT(bankPageShown, 0);
    // The bank names are kept in the account's settings.
    char name[48] = {};
    GetPrivateProfileStringA("Bank", "B2", "", name, sizeof name, "..\\..\\VexaUser\\8001\\Consign.ini");
    EXPECT_STREQ(name, "招商银行");
    ExpectAllHandedBack();
}

// Where the banks' queries cannot run, the login's end is posted at once (status 4) or the floor asked instead.
TEST_F(BankEvents, AQueryThatCannotRunMovesTheLoginOn) {
    struct Case {
        const char* what;
        bool banks, accountExport, floorExport;
        int accountResult, floorResult;
        std::vector<std::string> journal;
        bool endPosted;
    };
    const std::vector<Case> cases = {
        {"no bank", false, true, true, 0, 0, {}, true},
        {"no account query", true, false, true, 0, 0, {"QueryFutureToBankLimit|1|0755"}, false},
        {"the account query refused",
         true,
         true,
         true,
         1,
         0,
         {"QueryBankAccount|1", "QueryFutureToBankLimit|1|0755"},
         false},
        {"no floor query", true, false, false, 0, 0, {}, true},
        {"the floor query refused", true, false, true, 0, 1, {"QueryFutureToBankLimit|1|0755"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lib().journal.clear();
        Lib().pending.clear();
        Stores().banks.SetCount(0);
        S().BankBox.clear();
        frame_.Posted();
        TraderApi.QueryBankAccount = c.accountExport ? QueryBankAccount : nullptr;
        TraderApi.QueryFutureToBankLimit = c.floorExport ? QueryFloor : nullptr;
        bank.accountResult = c.accountResult;
        bank.floorResult = c.floorResult;
        if (c.banks) Send(23, Record(Bank("1", "工商银行")));
        Send(23, 0);
        EXPECT_EQ(Lib().journal, c.journal);
        EXPECT_EQ(Posted(36, 4), c.endPosted);
    }
    ExpectAllHandedBack();
}

// Without QueryBank the positions' end posts the list's failure; it shows in red on the bank page and ends the
// login's queries.
TEST_F(BankEvents, WithoutTheBankQueryTheListFailsInRedAndTheLoginGoesOn) {
    TraderApi.QueryBank = nullptr;
    S().TradingPage = TradingPage::PositionsAwaited;
    Send(11, 0);
    RunPosted();
    EXPECT_EQ(S().BankNotice, "查询银行列表失败，系统内存不足。");
    EXPECT_EQ(S().BankNoticeColour, COLORREF(0x0000FF));
    RunPosted();
    EXPECT_EQ(S().TradingPage, TradingPage::Trade) << "the posted end entered the trading pages";
    EXPECT_EQ(S().WithdrawalFloor, 0);
}

TEST_F(BankEvents, AnAccountShowsItsLastFourCharacters) {
    EXPECT_EQ(MaskedBankAccount("6222021234567890"), "************7890");
    EXPECT_EQ(MaskedBankAccount("12345"), "*2345");
    EXPECT_EQ(MaskedBankAccount("1234"), "1234");
    EXPECT_EQ(MaskedBankAccount(""), "");
    // The list's own items show the account only under trading systems of kind 1 or 2.
    for (int kind : {0, 1, 2, 3}) {
        bank.kind = kind;
        S().BankBox.clear();
        Stores().banks.SetCount(0);
        Send(23, Record(Bank("1", "工商银行", "6222021234567890")));
        EXPECT_EQ(S().BankBox.at(0), kind == 1 || kind == 2 ? "工商银行 ************7890" : "工商银行") << kind;
    }
    ExpectAllHandedBack();
}

// Accounts answered for a bank not in the list, or answered empty, change nothing and end the queries: an empty
// answer asked again would be answered the same for ever. The bank without an account leaves, and with it the floor.
TEST_F(BankEvents, AnUnknownOrEmptyAccountAnswerIsLeftAndTheQueriesEnd) {
    Lib().answer = [&](const std::string& call) {
        if (call == "QueryBankAccount|1") {
            Send(37, Record(Bank("9", "其他银行", "6222000000000009")));
            Send(37, Record(Bank("1", "工商银行", "")));
            Send(37, 0);
        }
    };
    Send(23, Record(Bank("1", "工商银行")));
    Send(23, 0);
    Drain();
    EXPECT_EQ(Lib().journal, (std::vector<std::string>{"QueryBankAccount|1"}));
    EXPECT_TRUE(Posted(36, 4)) << "no bank is left to ask the floor of";
    EXPECT_EQ(Stores().banks.GetCount(), 0);
    EXPECT_TRUE(S().BankBox.empty());
    EXPECT_EQ(S().BankIndex, -1);
    ExpectAllHandedBack();
}

TEST_F(BankEvents, AnUpdateAddsRenamesOrRemovesItsBank) {
    tree_.WriteFile("VexaUser/8001/Consign.ini", "[Bank]\nB3=建设银行\n");
    Send(38, Record(Bank("3", "", "6227001234561234")));
    ASSERT_EQ(Stores().banks.GetCount(), 1);
    EXPECT_STREQ(Stores().banks.GetItems()[0].bankName, "建设银行");
    EXPECT_EQ(S().BankBox, (std::vector<std::string>{"建设银行 ************1234"}));
    EXPECT_EQ(S().BankIndex, 0);
    Send(38, Record(Bank("4", "", "1111")));
    Send(38, Record(Bank("4", "", "22223333")));
    EXPECT_EQ(S().BankBox, (std::vector<std::string>{"建设银行 ************1234", " ****3333"}));
    // An empty account removes the bank; the choice falls back to the first.
    S().BankIndex = 0;
    Send(38, Record(Bank("3", "", "")));
    EXPECT_EQ(S().BankBox, (std::vector<std::string>{" ****3333"}));
    EXPECT_EQ(Stores().banks.GetCount(), 1);
    EXPECT_EQ(S().BankIndex, 0);
    ExpectAllHandedBack();
}

TEST_F(BankEvents, TheBalanceShowsWithTheFloorOrItsFailureInABox) {
    S().WithdrawalFloor = 500;
    char record[32] = {};
    const double balance = 12345.678;
    memcpy(record + 16, &balance, sizeof balance);
    Send(24, Record(record));
    EXPECT_EQ(S().BankBalance, "12345.68");
    EXPECT_EQ(S().BankNotice, "交易期间，出金下限为500元。");
    Send(24, Text("银行系统维护"), 1);
    EXPECT_EQ(S().BankNotice, "银行系统维护");
    EXPECT_EQ(S().BankNoticeColour, COLORREF(0x0000FF));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0], std::make_pair(std::string("错误"), std::string("银行系统维护")));
    Send(24, 0);
    EXPECT_EQ(S().BankNotice, "查银行资金失败，系统内存不足。");
    EXPECT_EQ(boxes_.shown.size(), 1u) << "a success without its record shows no box";
    ExpectAllHandedBack();
}

// The funds in/out platform's records come one by one and are listed at their end, the latest application on top.
TEST_F(BankEvents, TransferRecordsListTheLatestApplicationOnTop) {
    InOutPlatform(2);
    Send(25, Record(Transfer("12", "2026-01-05 10:00:00")));
    Send(25, Record(Transfer("7", "2026-01-05 14:30:00")));
    Send(25, Record(Transfer("9", "2026-01-04 09:00:00")));
    EXPECT_TRUE(S().InOutRows.empty());
    Send(25, 0);
    ASSERT_EQ(S().InOutRows.size(), 3u);
    EXPECT_EQ(S().InOutRows[0].columns[0], "7");
    EXPECT_EQ(S().InOutRows[0].data, 7);
    EXPECT_EQ(S().InOutRows[0].columns[7], "2026-01-05 14:30:00");
    EXPECT_EQ(S().InOutRows[1].columns[0], "12");
    EXPECT_EQ(S().InOutRows[2].columns[0], "9");
    EXPECT_EQ(S().InOutRows[0].columns.size(), 9u);
    EXPECT_EQ(S().InOutRows[0].columns[1], "入金");
    EXPECT_EQ(frame_.LinkEvents(), 1);
    ExpectAllHandedBack();
}

TEST_F(BankEvents, TransferRecordsInAFileAreShownAndTheFileDeleted) {
    namespace fs = std::filesystem;
    InOutPlatform(0);
    tree_.WriteFile("vexa/program/transfer_8001.txt", "20260105 入金 500.00");
    Send(25, Text(tree_.Program() + "/transfer_8001.txt"));
    EXPECT_EQ(S().BankMemo, "20260105 入金 500.00");
    EXPECT_FALSE(fs::exists(fs::path(tree_.Program()) / "transfer_8001.txt"));
    // A file outside the program folder is neither read nor deleted.
    tree_.WriteFile("VexaUser/8001/keep.txt", "kept");
    Send(25, Text(tree_.User() + "/8001/keep.txt"));
    EXPECT_EQ(S().BankMemo, "");
    EXPECT_TRUE(fs::exists(fs::path(tree_.User()) / "8001" / "keep.txt"));
    Send(25, Text("对方系统忙"), 1);
    EXPECT_EQ(S().BankMemo, "对方系统忙");
    Send(25, 0, 1);
    EXPECT_EQ(S().BankMemo, "查转帐记录失败，系统内存不足。");
    // On the platform an empty record list says so.
    InOutPlatform(2);
    Send(25, 0);
    EXPECT_EQ(S().BankMemo, "无转账记录");
    ExpectAllHandedBack();
}

TEST_F(BankEvents, ATransferResultIsShownBlueOrRedWithABox) {
    struct Case {
        int code, status, platform;
        bool text;
        std::string notice;
        COLORREF colour;
        std::vector<std::string> calls;
        bool box;
    };
    const std::vector<Case> cases = {
        {26, 0, 0, false, "转帐（银行转期货）成功。", 0xFF0000, {"clear 0"}, false},
        {27, 0, 0, false, "转帐（期货转银行）成功。", 0xFF0000, {"clear 0"}, false},
        {26, 0, 2, false, "转帐（银行转期货）成功。", 0xFF0000, {"clear 1"}, false},
        {27, 0, 2, true, "银行受理", 0xFF0000, {"clear 2"}, false},
        {26, 1, 0, false, "转帐（银行转期货）失败，系统内存不足。", 0x0000FF, {}, true},
        {27, 1, 2, true, "银行受理", 0x0000FF, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " status " + std::to_string(c.status) + " platform " +
                     std::to_string(c.platform));
        InOutPlatform(c.platform);
        calls.clear();
        boxes_.shown.clear();
        S().Withdrawable = S().BankBalance = "1.00";
        Send(c.code, c.text ? Text("银行受理") : 0, c.status);
        EXPECT_EQ(S().BankNotice, c.notice);
        EXPECT_EQ(S().BankNoticeColour, c.colour);
        EXPECT_EQ(calls, c.calls);
        ASSERT_EQ(boxes_.shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes_.shown[0], std::make_pair(std::string("错误"), c.notice));
        }
        const std::string panels = c.status == 0 ? "待查" : "1.00";
        EXPECT_EQ(S().Withdrawable, panels);
        EXPECT_EQ(S().BankBalance, panels);
    }
    ExpectAllHandedBack();
}

TEST_F(BankEvents, APasswordAnswerIsShownAndTheFocusGoesBack) {
    struct Case {
        int code, status;
        LPARAM lp;  // an int on success; 1 stands for a text on failure
        std::string title, text;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {14, 0, 0, "修改密码成功", "修改交易密码成功，下次登录请使用新密码。  ", {"focus"}},
        {14, 0, 1, "修改密码成功", "修改资金密码成功，下次请使用新密码。", {"focus"}},
        {14, 1, 1, "修改密码失败", "旧密码不对", {"focus"}},
        {14, 1, 0, "修改密码失败", "系统内存不足。  ", {"focus"}},
        {39, 0, 0, "修改密码成功", "修改出入金密码成功，下次请使用新密码。  ", {"focus"}},
        {39, 1, 1, "修改出入金密码失败", "旧密码不对", {"focus"}},
        {40, 0, 0, "验证密码成功", "验证出入金密码成功。  ", {"page 8", "tabs shown", "focus"}},
        {40, 1, 1, "验证出入金密码失败", "旧密码不对", {"tabs hidden", "focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " status " + std::to_string(c.status) + " " + std::to_string(c.lp));
        calls.clear();
        boxes_.shown.clear();
        const LPARAM lp = c.status != 0 && c.lp ? Text("旧密码不对") : c.lp;
        Send(c.code, lp, c.status);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0], std::make_pair(c.title, c.text));
        EXPECT_EQ(calls, c.calls);
    }
    ExpectAllHandedBack();
}

}  // namespace
