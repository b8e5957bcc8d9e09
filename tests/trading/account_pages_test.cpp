// The account pages' rules over a fake broker library: the openable-volume query and its shared interval, the
// query page's checks and clamping, the printed lines' page breaks, the password forms, the bank requests and the
// monitoring centre's login body.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "trading/order_entry.h"
#include "marketdata/quote_record.h"
#include "tests/shared/quote_market.h"
#include "tests/shared/table_fixture.h"
#include "tests/trading/event_fixture.h"
#include "trading/account_pages.h"
#include "trading/cfmmc_form.h"
#include "trading/trade_stores.h"
#include "trading/trading_settings.h"
#include "testing/harness.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

using namespace eventtest;

// The fake library calls below append one line each here, in call order, so a test can check both
// what was sent and that nothing was. The functions are plain pointers without a context, which is
// why their results live in file-wide variables that SetUp must clear.
std::vector<std::string> Sent;
std::string LastPassword, LastNewPassword, LastAccountField;
// -1 marks "no call yet". Zero would not do, because a market order is expected to send a price of
// 0.
double LastPrice = -1, LastAmount = -1;
// ShortName returns this value. It decides which part of the bank record a transfer passes as its
// account field, so SetUp puts it back to 0.
int TradeSystemKind = 0;

int MaxVolume(const char* code, const char*, double price, char direction, char, char) {
    LastPrice = price;
    Sent.push_back(std::string("max ") + code + " " + direction);
    return 0;
}
int Settlement(const char* date, int period, int) {
    Sent.push_back("settlement " + std::string(date) + " " + std::to_string(period));
    return 0;
}
int History(const char* from, const char* to, int) {
    Sent.push_back("history " + std::string(from) + " " + to);
    return 0;
}
// The only fake here that fails outright: its 3 must come back in the page's status text as "(3)".
int Statistics(const char* from, const char* to) {
    Sent.push_back("statistics " + std::string(from) + " " + to);
    return 3;
}
// Shares LastPassword with ToFutures, which stores the funds password there. A test that uses both
// has to check the value before the next call overwrites it.
int Password(int kind, const char* old, const char* fresh) {
    Sent.push_back("password " + std::to_string(kind));
    LastPassword = old;
    LastNewPassword = fresh;
    return 0;
}
int ShortName(char*) {
    return TradeSystemKind;
}
int ToFutures(CVexaTransferBankField*, const char* account, const char* funds, const char*, double amount) {
    Sent.push_back("to futures");
    LastAccountField = account;
    LastPassword = funds;
    LastAmount = amount;
    return 0;
}

class AccountPagesTest : public EventsTest {
  protected:
    // panel_ belongs to this class and is already constructed when the constructor body runs, so
    // its address can be handed to the frame here. The pages then read the panel's state through
    // it.
    AccountPagesTest() { frame_.account = &panel_; }
    void SetUp() override {
        // The base set-up runs first, so the library functions and stores assigned below are laid
        // over whatever it prepared.
        EventsTest::SetUp();
        Sent.clear();
        LastPrice = LastAmount = -1;
        TradeSystemKind = 0;
        TraderApi.QueryMaxOrderVolume = MaxVolume;
        TraderApi.QuerySettlementInfo = Settlement;
        TraderApi.QueryTrade = History;
        TraderApi.QueryTradeStatistics = Statistics;
        TraderApi.ChangePassword = Password;
        TraderApi.GetShortNameOfTradeSystem = ShortName;
        TraderApi.TransferBankToFuture = ToFutures;
        CContractInfo c{};
        strcpy(c.code, "cu2601");
        strcpy(c.exchangeId, "SHFE");
        // Ties the stored contract to the quote of row 0, the same one quote_ refers to. Changing
        // quote_ therefore changes the prices that a query for cu2601 finds.
        c.stkptr = market_.Contract(0);
        Stores().contracts.Add(c);
        market_.Scale(0, 1, 0);
        // The four prices all differ, so LastPrice alone tells which one the query picked: 71010
        // the ask, 71000 the bid, 71005 the last, 70000 the previous close.
        quote_.ask[0].price = 71010;
        quote_.bid[0].price = 71000;
        quote_.last = 71005;
        quote_.prevClose = 70000;
        Entry().Sources.contracts = &Stores().contracts;
        // In milliseconds; the refusal texts show it as 10 seconds.
        S().QueryIntervalMs = 10000;
        TradingOptions = TradingSettings{};
    }
    // TradingOptions is global and one test turns UseLastClose on, so it is put back to its
    // defaults before the next fixture starts.
    void TearDown() override {
        TradingOptions = TradingSettings{};
        EventsTest::TearDown();
    }
    OrderEntry& Entry() { return area_->Entry(); }
    AccountPages& Pages() { return area_->Account(); }

    // A panel as the frame would read it.
    struct Panel : vxtest::UnseenAccountView {
        MaxVolumePanel state;
        int focusReturned = 0, priceRemembered = 0;
        MaxVolumePanel MaxVolumeState() override { return state; }
        void RememberPanelBPrice() override { ++priceRemembered; }
        void RestoreTradeAreaFocus() override { ++focusReturned; }
    } panel_;
    vxtest::QuoteMarket market_;
    // Must stay declared after market_, because members are initialised in declaration order and
    // this reference is taken from market_.
    QuoteRecord& quote_ = market_.Quote(0);  // cu2601's live quote
};

TEST_F(AccountPagesTest, TheSameContractWithinTheIntervalIsRefusedAnotherIsSent) {
    // In order: the panel (0 for A, 1 for B), whether the query button is enabled, the contract,
    // whether open is chosen, whether it is a market order, and the price text.
    panel_.state = {0, true, "cu2601", true, false, "对手价"};
    Pages().QueryMaxVolume(true, '0');
    ASSERT_EQ(Sent, (std::vector<std::string>{"max cu2601 0"}));
    EXPECT_EQ(LastPrice, 71010) << "the opposite price of a buy is the ask";
    EXPECT_EQ(Shown().panelA.text, "正在查询可开数量...");
    panel_.state.contract = "CU2601";
    Pages().QueryMaxVolume(true, '0');
    EXPECT_EQ(Shown().panelA.text, "两次查询之间应间隔 10 秒。") << "any case names the same contract";
    EXPECT_EQ(Shown().panelA.colour, kAccountRed);
    // Still the one request from before: the refusal came ahead of the library call.
    EXPECT_EQ(Sent.size(), 1u);
    // The sell side after the buy answer comes without a button: no interval.
    Pages().QueryMaxVolume(false, '1');
    EXPECT_EQ(Sent.back(), "max cu2601 1") << "the table's code goes to the library";
    // A sell's opposite price is the bid, so the same price word now gives 71000 instead of 71010.
    EXPECT_EQ(LastPrice, 71000);

    // Another contract within the interval goes out (and is unknown here: nothing is asked).
    panel_.state.contract = "al2601";
    const size_t before = Sent.size();
    Pages().QueryMaxVolume(true, '0');
    EXPECT_EQ(Sent.size(), before);
    // The code is remembered although nothing went out, since al2601 is not among the stored
    // contracts. That is why the next query for al2601, on panel B, is refused for the interval.
    EXPECT_EQ(Entry().LastVolumeQueryCode, "al2601");

    // Panel B: the same refusal is a box, the focus goes back.
    panel_.state = {1, true, "al2601", false, false, "对手价"};
    Pages().QueryMaxVolume(true, '0');
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].second, "为减轻对交易服务器的压力，两次查询之间应间隔 10 秒。  ");
    EXPECT_EQ(panel_.focusReturned, 1);
    clock_.Advance(10000);
    panel_.state.contract = "cu2601";
    Pages().QueryMaxVolume(true, '0');
    EXPECT_EQ(Sent.back(), "max cu2601 0") << "after the interval";
}

// In a two-byte encoding such as GBK three characters fill six bytes, so "最新价xx" is read as "最新价"
// and the rest is ignored. A text that is no known word must be a number as a whole: "71020.5"
// passes, while "12abc" is refused rather than read as 12.
TEST_F(AccountPagesTest, APriceWordCountsByItsFirstSixBytes) {
    struct Case {
        const char* price;
        bool market;
        double expected;  // -1: refused for the price
    };
    for (const Case& c : std::vector<Case>{{"最新价xx", false, 71005},
                                           {"挂单价", false, 71000},
                                           {"71020.5", false, 71020.5},
                                           {"", true, 0},
                                           {"市价", false, -1},
                                           {"12abc", false, -1}}) {
        SCOPED_TRACE(c.price);
        Sent.clear();
        Shown().panelA = {};
        // Each case asks for the same contract with the clock standing still, so without this
        // reset every case after a query that was made would meet the interval refusal instead of
        // its price check.
        Entry().LastVolumeQueryTick = 0;
        panel_.state = {0, true, "cu2601", true, c.market, c.price};
        Pages().QueryMaxVolume(true, '0');
        if (c.expected < 0) {
            EXPECT_TRUE(Sent.empty());
            EXPECT_EQ(Shown().panelA.text, "请填入正确的价格。");
        } else {
            ASSERT_EQ(Sent.size(), 1u);
            EXPECT_EQ(LastPrice, c.expected);
        }
    }
    // A limit of 0 falls back to the previous close only when the setting asks it.
    TradingOptions.UseLastClose = true;
    Entry().LastVolumeQueryTick = 0;
    // The fixture sets no upper limit price in the quote, so this word yields 0. With UseLastClose
    // on, the query goes out at the previous close, 70000.
    panel_.state = {0, true, "cu2601", true, false, "涨停价"};
    Pages().QueryMaxVolume(true, '0');
    EXPECT_EQ(LastPrice, 70000);
    // Panel B without a price: a box, and the price edit is where the focus will go.
    Entry().LastVolumeQueryTick = 0;
    // Blanks the quote in place. The contract still points at it, and now even the previous close
    // is 0, so the fallback left on above has nothing to offer and the price is refused.
    quote_ = QuoteRecord{};
    panel_.state = {1, true, "cu2601", false, false, "对手价"};
    Pages().QueryMaxVolume(true, '0');
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_EQ(boxes_.shown.back().second, "请填入正确的价格。  ");
    EXPECT_EQ(panel_.priceRemembered, 1);
}

TEST_F(AccountPagesTest, NothingIsAskedWhileTheQueryButtonIsDisabledOrTheOpenIsNotChosen) {
    // One obstacle per case: the button disabled, open not chosen, no contract, and a panel number
    // that is neither A nor B.
    for (MaxVolumePanel p :
         {MaxVolumePanel{0, false, "cu2601", true, false, "对手价"},
          MaxVolumePanel{0, true, "cu2601", false, false, "对手价"}, MaxVolumePanel{0, true, "", true, false, "对手价"},
          MaxVolumePanel{3, true, "cu2601", true, false, "对手价"}}) {
        panel_.state = p;
        Pages().QueryMaxVolume(true, '0');
    }
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(Entry().LastVolumeQueryTick, 0u) << "a query not made keeps no interval";
}

TEST_F(AccountPagesTest, TheQueryPageChecksItsDatesAndClampsHistoryTradesToTheTradingDay) {
    // The upper bound for the history cases: a start or end later than 2 March 2026 is pulled back
    // to it.
    Lib().tradeDate = "20260302";
    struct Case {
        const char* what;
        int kind;
        const char* start;
        const char* end;
        // Chooses the period of a settlement query: true sends 1 with a full date, false sends 2
        // with a year and month.
        bool daily;
        std::string sent;  // empty: nothing
        const char* status;
        // These two stay empty when the page should leave its date edits alone; otherwise they
        // hold the date written back. For 20260224 to 20260310 only the end changes, while for
        // 20260305 to 20260310 both become 20260302.
        const char* shownStart;
        const char* shownEnd;
    };
    for (const Case& c : std::vector<Case>{
             {"end before start", 4, "20260301", "20260224", true, "", "查询失败，起始日期应小于等于结束日期。", "",
              ""},
             {"an end after the trading day is clamped", 4, "20260224", "20260310", true, "history 20260224 20260302",
              "正在查询历史成交...", "", "20260302"},
             {"both after it", 4, "20260305", "20260310", true, "history 20260302 20260302", "正在查询历史成交...",
              "20260302", "20260302"},
             {"statistics are not clamped", 5, "20260224", "20260310", true, "statistics 20260224 20260310",
              "查询交易统计失败 (3) ", "", ""},
             {"a monthly statement sends the month with 2", 2, "", "202602", false, "settlement 202602 2",
              "正在查询结算单...", "", ""},
             {"a tab without a query sends nothing", 0, "", "", true, "", "", "", ""},
             {"nor does the password tab", 7, "", "", true, "", "", "", ""},
         }) {
        SCOPED_TRACE(c.what);
        Sent.clear();
        // The cases run at one clock reading, and even a query refused for its dates keeps the
        // tick. Without the reset the second case would already be refused for the interval.
        S().LastQueryTick = 0;
        const AccountQueryOutcome out = Pages().Query({c.kind, c.start, c.end, c.daily});
        EXPECT_EQ(Sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        EXPECT_EQ(out.status.text, c.status);
        // The memo is cleared for every case here, also when the dates are wrong or the tab has no
        // query. Only the interval refusal, tested further down, leaves it as it is.
        EXPECT_TRUE(out.clearMemo);
        EXPECT_EQ(out.startChanged ? out.start : "", c.shownStart);
        EXPECT_EQ(out.endChanged ? out.end : "", c.shownEnd);
    }
}

TEST_F(AccountPagesTest, ASecondQueryWithinTheIntervalIsRefusedAlsoAfterARefusedOne) {
    Pages().Query({4, "20260106", "20260101", true});  // refused for its dates, the tick kept all the same
    const AccountQueryOutcome second = Pages().Query({2, "", "20260105", true});
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(second.status.text, "为减轻对服务器的压力，两次查询之间应间隔 10 秒。");
    EXPECT_EQ(second.status.colour, kAccountRed);
    EXPECT_FALSE(second.clearMemo);
    // The transfer records share it.
    const TransferOutcome records = Pages().QueryTransferRecords(0, false);
    EXPECT_EQ(records.status.text, "\r\n 为减轻对服务器的压力，两次查询之间应间隔 10 秒。");
    // The interval counts as over once exactly 10000 ms have passed, not only after more.
    clock_.Advance(10000);
    Pages().Query({2, "", "20260105", true});
    EXPECT_EQ(Sent, std::vector<std::string>{"settlement 20260105 1"});
}

TEST_F(AccountPagesTest, PositionDetailReplacesThePositionLinesInsteadOfDoublingThem) {
    InvestorPosition_Lite line{};
    strcpy(line.code, "cu2601");
    line.volume = 2;
    Stores().positions.Add(line);
    const AccountQueryOutcome out = Pages().Query({3, "", "", true});
    EXPECT_EQ(out.status.text, "正在查询持仓明细...");
    // The stored lines are dropped when the query goes out. Keeping the line of volume 2 until the
    // answer arrives would show the position twice.
    EXPECT_EQ(Stores().positions.GetCount(), 0) << "the answer brings the lines again";
    EXPECT_EQ(Lib().journal.back(), "QueryInvestorPositionDetail");
}

TEST_F(AccountPagesTest, TheStartDateStepsBackCalendarDays) {
    // Six days back from 2 March crosses the end of February: two days reach 28 February, four
    // more reach the 24th. No weekend or holiday is skipped.
    EXPECT_EQ(DaysBefore("20260302", 6), "20260224");
    EXPECT_EQ(DaysBefore("20260302", 30), "20260131");
    // The year has to roll over too: five days back from 5 January is 31 December, the sixth is
    // the 30th.
    EXPECT_EQ(DaysBefore("20250105", 6), "20241230");
    EXPECT_EQ(DaysBefore("", 6), "");
}

TEST_F(AccountPagesTest, TheQueryTabsKindIsTheItemWhoseValueIsItsText) {
    // The item numbers have gaps on purpose of the check: 历史成交 must give 4, the number in its key,
    // and not 3, its place among the lines.
    tree_.WriteFile("vexa/cfg/usersetting.ini",
                    "[chaxun]\nItem1=资金状况\nItem2=结算单\nItem4=历史成交\nItem7=修改密码\nItem8=其它\n");
    EXPECT_EQ(AccountQueryKind("资金状况"), 1);
    EXPECT_EQ(AccountQueryKind("历史成交"), 4);
    EXPECT_EQ(AccountQueryKind("修改密码"), 7);
    EXPECT_EQ(AccountQueryKind("其它"), 0) << "Item8 becomes a tab without a query";
    EXPECT_EQ(AccountQueryKind(""), 0);
}

// A line takes (wraps + 1.2) times its height, where wraps is its width divided by the usable
// width in whole numbers. Here 300 / 1800 gives 0 wraps, so each line takes 120.
TEST_F(AccountPagesTest, ALineStartsANewPageWhenItsWrapsWouldPassTheBottomMargin) {
    // A page 1000 high: lines of 100 need 120 each, so lines at 200, 320, 440, 560, 680 fit (680 + 120 = 800).
    const std::vector<PrintedLine> lines =
        LayOutPrintedLines(std::vector<int>(7, 300), std::vector<int>(7, 100), 2000, 1000);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4].page, 0);
    EXPECT_EQ(lines[4].y, 680);
    // The sixth line would begin at 800 and end at 920, past the limit of 800, so it starts again
    // at the top margin of 200 on the next page.
    EXPECT_EQ(lines[5].page, 1);
    EXPECT_EQ(lines[5].y, 200);
    EXPECT_EQ(lines[6].y, 320);
    // A line wider than the page counts its wraps: 3600 / 1800 = 2 → (2 + 1.2) × 100.
    const std::vector<PrintedLine> wide = LayOutPrintedLines({3600, 10}, {100, 100}, 2000, 2000);
    // The wide line starts at 200 and takes 320, which puts the next one at 520.
    EXPECT_EQ(wide[1].y, 520);
    // One line taller than the page stays on the first page rather than looping.
    const std::vector<PrintedLine> tall = LayOutPrintedLines({100000}, {100}, 2000, 1000);
    EXPECT_EQ(tall[0].page, 0);
}

// The checks stop at the first failure, in this order: the password type, the current password,
// the new one, then whether both new entries agree. Nothing reaches the library until all of them
// pass.
TEST_F(AccountPagesTest, ThePasswordFormChecksLocallyAndSendsOnce) {
    tree_.WriteFile("vexa/cfg/Consign.ini", "[UI]\nChangeP=1\n");
    const std::string forty(40, 'p');
    struct Case {
        PasswordEntries entries;
        const char* box;
        bool clearAll, clearNew, sent;
    };
    for (const Case& c : std::vector<Case>{
             {{-1, "a", "b", "b"}, "请选择要修改的密码的类型。  ", false, false, false},
             {{0, "", "b", "b"}, "请输入当前密码。  ", false, false, false},
             {{0, "a", "", ""}, "请输入新密码。  ", false, false, false},
             {{1, "a", "b", "c"}, "两次输入的新密码不一致，请重新输入。  ", false, true, false},
             {{0, "a", forty, forty}, "", true, false, true},
         }) {
        Sent.clear();
        PasswordEntries e = c.entries;
        const PasswordOutcome out = Pages().ChangePassword(e);
        EXPECT_EQ(out.box, c.box);
        EXPECT_EQ(out.clearAll, c.clearAll);
        EXPECT_EQ(out.clearNew, c.clearNew);
        EXPECT_EQ(Sent.size(), c.sent ? 1u : 0u);
        EXPECT_TRUE(out.focus);
    }
    EXPECT_EQ(LastNewPassword, forty) << "40 characters passed whole";
    // Rewriting the file is enough to turn the change off for the same page object, so the switch
    // is not kept from the earlier calls.
    tree_.WriteFile("vexa/cfg/Consign.ini", "[UI]\nChangeP=0\n");
    Sent.clear();
    PasswordEntries e{0, "a", "b", "b"};
    const PasswordOutcome off = Pages().ChangePassword(e);
    EXPECT_EQ(off.box, "修改密码失败。  ");
    EXPECT_FALSE(off.clearAll || off.clearNew || off.focus) << "the entries kept, the focus left alone";
    EXPECT_TRUE(Sent.empty());
}

TEST_F(AccountPagesTest, ATransferNeedsAWholeAmountAndTheFundsPasswordAndPassesTheAccountField) {
    CVexaTransferBankField bank{};
    strcpy(bank.bankId, "1");
    strcpy(bank.branch, "0001");
    strcpy(bank.bankName, "模拟银行");
    strcpy(bank.bankAccount, "6222000000000001");
    Stores().banks.Add(bank);
    struct Case {
        const char* amount;
        const char* password;
        const char* status;
    };
    // An amount must be positive and numeric to its last character: "12abc" is not taken as 12.
    // The amount is checked before the password.
    for (const Case& c : std::vector<Case>{{"0", "p", "请正确填写转帐金额。"},
                                           {"-5", "p", "请正确填写转帐金额。"},
                                           {"12abc", "p", "请正确填写转帐金额。"},
                                           {"", "p", "请正确填写转帐金额。"},
                                           {"100", "", "请填写资金密码"}}) {
        SCOPED_TRACE(c.amount);
        TransferEntries e{0, c.amount, c.password, ""};
        const TransferOutcome out = Pages().Transfer(e, true);
        EXPECT_FALSE(out.sent);
        EXPECT_EQ(out.status.text, c.status);
        EXPECT_EQ(out.status.colour, kAccountRed);
    }
    EXPECT_TRUE(Sent.empty());
    // A bank index of -1 means no selection and must stop the transfer before the bank list is
    // used.
    TransferEntries none{-1, "100", "p", ""};
    EXPECT_FALSE(Pages().Transfer(none, true).sent) << "no bank chosen";

    TransferEntries e{0, "100.5", "funds-pass", "bank-pass"};
    TransferOutcome out = Pages().Transfer(e, true);
    EXPECT_TRUE(out.sent);
    EXPECT_EQ(out.status.text, "正在执行转帐（银行转期货）...");
    EXPECT_EQ(LastAmount, 100.5);
    EXPECT_EQ(LastPassword, "funds-pass");
    EXPECT_EQ(LastAccountField, "0001") << "kind 0: the text from byte 4";
    // The same stored bank now has to give another field: with kind 0 the branch "0001" was
    // passed, with kind 1 the full bank account is.
    TradeSystemKind = 1;
    TransferEntries again{0, "1", "p", ""};
    Pages().Transfer(again, true);
    EXPECT_EQ(LastAccountField, "6222000000000001") << "kind 1: the account from byte 57";

    // The funds in/out page takes the bank page's bank, and says when none is chosen.
    TransferEntries inOut{-1, "100", "", ""};
    EXPECT_EQ(Pages().TransferInOut(inOut, true).status.text, "请先选择转帐银行。");
    inOut.bank = 0;
    EXPECT_EQ(Pages().TransferInOut(inOut, true).status.text, "正在执行转帐（入金）...");
    EXPECT_EQ(LastPassword, "");
}

TEST_F(AccountPagesTest, TheWithdrawalFloorNoticeIsEmptyAtZero) {
    EXPECT_EQ(Pages().FloorNotice(), "");
    // Any amount above zero brings the notice, here 3000 printed without decimals.
    S().WithdrawalFloor = 3000;
    EXPECT_EQ(Pages().FloorNotice(), "交易期间，出金下限为3000元。");
}

// The history queries are refused while any futures exchange trades, by the clock the server set last moved on with
// the time since: a feed that falls quiet after the close leaves the clock where its last record put it.
TEST(HistoryQueriesInSession, RefusedOnlyWhileAnExchangeTrades) {
    vxtest::MarketSetup day;
    day.id = 2100;
    day.folder = "sf";
    // Sessions are written as HHMM. The gap from 1015 to 1030 is the break that the 10:20 case
    // falls into.
    day.varieties = {{100, "cu", {{900, 1015}, {1030, 1130}, {1330, 1500}}}};
    vxtest::MarketSetup night;
    night.id = 2400;
    night.folder = "ne";
    night.open = 2100;
    night.close = 3900;
    // Hours run past 24 for the part after midnight: 2630 is 02:30 the next morning, as the
    // market's close of 3900 is 15:00 the next day.
    night.varieties = {{100, "sc", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    vxtest::MarketTree tree({day, night});
    ASSERT_TRUE(tree.Init());
    // Tuesday 6 January 2026 09:00, the last clock the server sends: the day market's, and the night market's on its
    // trading day begun the evening before.
    vxtest::TestClock clock(2026, 1, 6, 9, 0, 0);
    GetMarketByCode(2100)->SetServerTime(DateTimeParts(2026, 1, 6, 9, 0, 0));
    // Hour 33 of 5 January is 09:00 on 6 January, the same moment as the day market's time above,
    // expressed on the night market's trading day.
    GetMarketByCode(2400)->SetServerTime(DateTimeParts(2026, 1, 5, 33, 0, 0));
    struct Case {
        int day, hour, minute;
        bool refused;
    };
    for (const Case& c : std::vector<Case>{{6, 10, 0, true},
                                           {6, 10, 20, false},  // the mid-morning break of both
                                           {6, 11, 45, false},
                                           {6, 14, 59, true},
                                           {6, 15, 30, false},
                                           {6, 18, 6, false},
                                           {6, 20, 59, false},
                                           {6, 21, 30, true},
                                           {7, 2, 29, true},
                                           {7, 3, 0, false},
                                           {7, 9, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
        clock.SetLocal(2026, 1, c.day, c.hour, c.minute, 0);
        EXPECT_EQ(IsInTradingSession(), c.refused);
    }
}

TEST(CfmmcForm, TheBodyHoldsEveryFieldInOrderEachValuePercentEncoded) {
    // The layout the test relies on: the company at byte 0, the user at 11, the key as a 4-byte
    // integer at 24 and the password at 28. The zeroed array also ends each text.
    uint8_t record[52] = {};
    memcpy(record, "0001", 4);
    memcpy(record + 11, "8001", 4);
    const int32_t key = 42;
    memcpy(record + 24, &key, 4);
    memcpy(record + 28, "p&w=d", 5);
    const CfmmcLogin login = ReadCfmmcLogin(record);
    // The version number splits as 2 × 10000000 + 3 × 10000 + 12, giving V2.3.12. The & and =
    // inside the password must become %26 and %3D, or the body would read them as separators
    // between fields.
    EXPECT_EQ(CfmmcPostBody(login, 20030012),
              "companyID=0001&userid=8001&keyid=42&passwd=p%26w%3Dd&pcompinfo=VX&productinfo=QMR&"
              "productversion=V2.3.12");
    // Texts that fill their fields without a zero stop at the field's end.
    memset(record, 'A', 11);
    EXPECT_EQ(ReadCfmmcLogin(record).company, std::string(11, 'A'));
}

}  // namespace
