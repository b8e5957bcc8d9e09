// The paper broker through a trading day: the day from its clock, the exchanges' opening and closing told as the
// sessions pass, the account's book kept in its file over a restart, and the day's end settled into a statement with
// the book carried to the next day.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/trading/paper_broker_fixture.h"
#include "tests/trading/trading_fixture.h"
#include "tools/marketgen/quote_book.h"
#include "tools/simtrader/sim_accounts.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_records.h"
#include "trading/trader_seats.h"

namespace {

using namespace tradingtest;

struct DayCase {
    int date, second, day;
};

TEST(PaperTradingDay, TheNightSessionAndTheWeekendBelongToTheNextTradingDay) {
    const DayCase cases[] = {
        {20260105, 10 * 3600, 20260105},         // Monday's day session
        {20260105, 17 * 3600 + 3599, 20260105},  // before the night
        {20260105, 21 * 3600, 20260106},         // Monday night is Tuesday's
        {20260109, 21 * 3600, 20260112},         // Friday night is Monday's
        {20260110, 1 * 3600, 20260112},          // past Friday's midnight
        {20260111, 10 * 3600, 20260112},         // Sunday
        {20261231, 22 * 3600, 20270101},         // across the year
    };
    for (const DayCase& c : cases)
        EXPECT_EQ(simtrader::TradingDayOf(c.date, c.second), c.day) << c.date << " " << c.second;
}

class PaperDay : public PaperBrokerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PaperBrokerTest::SetUp());
        control_ =
            reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
        ASSERT_NE(control_, nullptr);
        // The library outlives each test: the day and the time of day follow this test's clock.
        for (const char* command : {"clock local", "date clock", "statements off"}) ASSERT_EQ(control_(command), 0);
    }
    const TradeEvent* WaitFor(const std::function<bool(const TradeEvent&)>& match) {
        const TradeEvent* found = nullptr;
        vxtest::PumpUntil([&] {
            for (const auto& e : Events())
                if (match(e)) return (found = &e) != nullptr;
            return false;
        });
        return found;
    }
    const TradeEvent* WaitForCode(int code) {
        return WaitFor([code](const TradeEvent& e) { return e.code == code; });
    }
    // The order book asked for, waited for until its end comes back.
    bool AnsweredInTurn() {
        size_t ends = 0;
        for (const auto& e : Events()) ends += e.code == 13 && e.lParam == 0;
        if (TraderApi.QueryOrder(0) != 0) return false;
        return vxtest::PumpUntil([&] {
            size_t now = 0;
            for (const auto& e : Events()) now += e.code == 13 && e.lParam == 0;
            return now > ends;
        });
    }
    int LogIn(const char* password = "paper-pass") {
        Events().clear();
        const int r = TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", password, "", "x");
        if (r == 0) {
            EXPECT_NE(WaitForCode(9), nullptr);
        }
        return r;
    }
    std::string Journal() {
        auto journal =
            reinterpret_cast<int (*)(char*, int)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimJournal"));
        std::string text(size_t(journal(nullptr, 0)) + 1, '\0');
        journal(text.data(), int(text.size()));
        return text.c_str();
    }
    // A text answer's file (event code), read and deleted as the terminal does.
    std::string TextAnswer(int code) {
        const TradeEvent* e = WaitForCode(code);
        if (!e) return {};
        const std::string path = e->bytes.c_str();
        const std::string text = std::filesystem::exists(path) ? ReadText(path) : e->bytes.c_str();
        std::filesystem::remove(path);
        return text;
    }
    static std::string ReadText(const std::string& path) {
        FILE* f = fopen(path.c_str(), "rb");
        std::string text;
        char buffer[4096];
        for (size_t n; f && (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        if (f) fclose(f);
        return text;
    }
    double Ask(int second) {
        const marketgen::SyntheticMarket market(20260105, 20260105);
        marketgen::QuoteBook board(market);
        const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
        const int instrument = int(cu - market.FindMarket(2100)->instruments.data());
        return board.At(2100, instrument, second).asks[0].price;
    }
    std::string AccountFile() const { return tree_.Program() + "/simtrader.acc"; }

    int (*control_)(const char*) = nullptr;
};

// Each exchange's opening and closing as the clock passes its sessions: copper's lunch closes and reopens SHFE,
// the end of rubber's break opens it again for rubber's kept orders, and the night session opens INE on the next
// trading day after the day's settlement.
TEST_F(PaperDay, TheExchangesOpenAndCloseAsTheClockPassesTheirSessions) {
    clock_.SetLocal(2026, 1, 5, 11, 29, 0);
    ASSERT_EQ(LogIn(), 0);
    auto told = [&](int state, int exchange) {
        return WaitFor([&](const TradeEvent& e) { return e.code == 30 && e.lParam == MAKELONG(state, exchange); });
    };
    char id[9] = {};
    TraderApi.GetExchangeID(0, id);
    ASSERT_STREQ(id, "SHFE");
    clock_.SetLocal(2026, 1, 5, 11, 30, 0);
    EXPECT_NE(told(2, 0), nullptr) << "SHFE closed for lunch";
    for (int hhmm : {1300, 1330}) {
        Events().clear();
        clock_.SetLocal(2026, 1, 5, hhmm / 100, hhmm % 100, 0);
        EXPECT_NE(told(1, 0), nullptr) << "SHFE opened at " << hhmm;
    }
    Events().clear();
    clock_.SetLocal(2026, 1, 5, 15, 0, 0);
    EXPECT_NE(told(2, 4), nullptr) << "INE closed for the day";
    Events().clear();
    clock_.SetLocal(2026, 1, 5, 21, 0, 0);
    EXPECT_NE(told(1, 4), nullptr) << "INE's night session";
    char day[16] = {};
    TraderApi.GetTradeDate(day);
    EXPECT_STREQ(day, "20260106");
    EXPECT_NE(Journal().find("Settle|20260105"), std::string::npos);
    // A clock standing still tells nothing more. The library looks at the clock as its queue wakes and posts what it
    // tells through that queue: of two answers asked one after the other, the second comes after such a look.
    const size_t seen = Events().size();
    ASSERT_TRUE(AnsweredInTurn());
    ASSERT_TRUE(AnsweredInTurn());
    for (size_t i = seen; i < Events().size(); ++i) EXPECT_NE(Events()[i].code, 30);
}

// The account's book lives in its file: a restart finds the position, the orders, the trades, the funds, a deposit
// and a changed password; the next trading day's login finds the day settled, its statement kept and the position
// carried as an old one.
TEST_F(PaperDay, TheBookOutlivesARestartAndTheDaysEndCarriesIt) {
    ASSERT_EQ(LogIn(), 0);
    const double ask = Ask(10 * 3600);
    char ref[32] = {}, message[1024] = {};
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0) << message;
    ASSERT_NE(WaitForCode(22), nullptr);
    CVexaTransferBankField bank{};
    strcpy(bank.bankId, "1");
    ASSERT_EQ(TraderApi.TransferBankToFuture(&bank, "6222000000000001", "funds", "", 10000), 0);
    ASSERT_NE(WaitForCode(26), nullptr);
    ASSERT_EQ(TraderApi.ChangePassword(0, "wrong", "new-pass"), 0);
    const TradeEvent* refused = WaitForCode(14);
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(refused->status, 0);
    Events().clear();
    ASSERT_EQ(TraderApi.ChangePassword(0, "paper-pass", "new-pass"), 0);
    const TradeEvent* changed = WaitForCode(14);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->status, 0);
    TraderApi.TradeFinalize();

    // Owner-only, no password in the clear, no temporary left behind.
    struct stat st {};
    ASSERT_EQ(stat(AccountFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string file = ReadText(AccountFile());
    EXPECT_EQ(file.find("new-pass"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(AccountFile() + ".tmp"));

    EXPECT_EQ(LogIn(), kTradeInitLoginFailed) << "the old password";
    ASSERT_EQ(LogIn("new-pass"), 0);
    ASSERT_EQ(TraderApi.QueryOrder(0), 0);
    ASSERT_NE(WaitFor([](const TradeEvent& e) { return e.code == 13 && e.lParam == 0; }), nullptr);
    int orders = 0;
    for (const auto& e : Events()) orders += e.code == 13 && e.lParam != 0;
    EXPECT_EQ(orders, 1);
    ASSERT_EQ(TraderApi.QueryInvestorPosition(0), 0);
    const TradeEvent* held = WaitForCode(17);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->lParam, 0);
    EXPECT_STREQ(held->bytes.c_str(), "cu2601");
    ASSERT_EQ(TraderApi.QueryMoneyHistory("20260105", "20260105"), 0);
    EXPECT_NE(TextAnswer(4).find("入金: 10000.00"), std::string::npos);
    ASSERT_EQ(TraderApi.QueryBankTransferDetail(&bank, "6222000000000001"), 0);
    EXPECT_NE(TextAnswer(25).find("20260105 10:00:00 银行转期货 10000.00"), std::string::npos);
    TraderApi.TradeFinalize();

    // Tuesday: Monday is settled at the login, its statement shows the deposit, the fee and the position.
    clock_.SetLocal(2026, 1, 6, 10, 0, 0);
    ASSERT_EQ(LogIn("new-pass"), 0);
    // The settled day's statement comes with the login, waiting to be confirmed.
    const TradeEvent* login = WaitForCode(9);
    ASSERT_NE(login, nullptr);
    ASSERT_GT(login->bytes.size(), 33u);
    EXPECT_EQ(login->bytes.substr(0, 2), "10") << "the statement waits for its confirmation";
    const std::string withLogin = ReadText(login->bytes.c_str() + 32);
    EXPECT_NE(withLogin.find("日期：20260105"), std::string::npos) << withLogin;
    char day[16] = {};
    TraderApi.GetTradeDate(day);
    EXPECT_STREQ(day, "20260106");
    ASSERT_EQ(TraderApi.QuerySettlementInfo("20260105", 1, 0), 0);
    const std::string statement = TextAnswer(4);
    EXPECT_NE(statement.find("日期：20260105"), std::string::npos) << statement;
    EXPECT_NE(statement.find("出 入 金：  10000.00"), std::string::npos) << statement;
    EXPECT_NE(statement.find("手 续 费：  2.00"), std::string::npos) << statement;
    EXPECT_NE(statement.find("|cu|2601|1|"), std::string::npos) << statement;
    Events().clear();
    ASSERT_EQ(TraderApi.QuerySettlementInfo("20260102", 1, 0), 0);
    EXPECT_NE(TextAnswer(4).find("未生成"), std::string::npos) << "a day the book never settled";
    // The day's orders are gone; the position is an old one, which closes as such.
    Events().clear();
    ASSERT_EQ(TraderApi.QueryOrder(0), 0);
    const TradeEvent* none = WaitForCode(13);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->lParam, 0);
    Events().clear();
    const double bid = Ask(10 * 3600) - 1000;
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", bid, 1, '1', '3', '1', '2', ref, message), 0) << message;
    const TradeEvent* today = WaitForCode(6);
    ASSERT_NE(today, nullptr) << "no today's position to close";
    Events().clear();
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", bid, 1, '1', '1', '1', '2', ref, message), 0) << message;
    EXPECT_NE(WaitForCode(22), nullptr) << "the old position closes";
}

// A book the broker cannot read refuses the login and stays in the file as it was, for the trader to mend.
TEST_F(PaperDay, ABookThatCannotBeReadRefusesTheLoginAndIsKept) {
    std::string file = ReadText(AccountFile());
    file += "@8001\tfunds\t1000000\t0\t0\t0\t0\n@8001\tposition\tzz9999\t2\t1\t1\t0\t1\t1\n";
    tree_.WriteFile("vexa/program/simtrader.acc", file);
    EXPECT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "", "x"),
              kTradeInitFailed);
    EXPECT_EQ(ReadText(AccountFile()), file);
    EXPECT_NE(Journal().find("book|line 2 of the book"), std::string::npos);
}

}  // namespace
