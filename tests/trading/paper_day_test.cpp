// The paper broker through a trading day: the day from its clock, the exchanges' opening and closing told as the
// sessions pass, the account's book kept in its file over a restart, and the day's end settled into a statement with
// the book carried to the next day.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/trading/paper_broker_fixture.h"
#include "tests/trading/trading_fixture.h"
#include "tools/marketgen/quote_book.h"
#include "testing/crash_saves.h"
#include "tools/simtrader/sim_accounts.h"
#include "tools/simtrader/sim_records.h"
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
        {20261231, 22 * 3600, 20270104},         // across the year and its New Year's Day holiday
        {20270101, 10 * 3600, 20270104},         // New Year's Day
        {20270204, 21 * 3600, 20270215},         // before the Spring Festival week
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
    double Ask(int second) { return Quote("cu2601", second).asks[0].price; }
    // A copper contract's quote and settlement price on the board of a market day (the broker's own by default).
    static marketgen::Book Quote(const std::string& code, int second, int marketDay = 20260105) {
        const marketgen::SyntheticMarket market(20260105, marketDay);
        marketgen::QuoteBook board(market);
        return board.At(2100, Instrument(market, code), second);
    }
    static double Settlement(const std::string& code, int marketDay = 20260105) {
        const marketgen::SyntheticMarket market(20260105, marketDay);
        return marketgen::QuoteBook(market).Settlement(2100, Instrument(market, code));
    }
    static int Instrument(const marketgen::SyntheticMarket& market, const std::string& code) {
        const marketgen::InstrumentDef* found = market.FindInstrument(2100, code);
        EXPECT_NE(found, nullptr) << code;
        return found ? int(found - market.FindMarket(2100)->instruments.data()) : -1;
    }
    // An order sent and its first answer of the code waited for.
    const TradeEvent* Send(const char* code, double price, int lots, char direction, char offset, int answer) {
        Events().clear();
        char ref[32] = {}, message[1024] = {};
        EXPECT_EQ(TraderApi.OrderInsert(code, "SHFE", price, lots, direction, offset, '1', '2', ref, message), 0)
            << message;
        return WaitForCode(answer);
    }
    // The account's book lines of a kind, their fields after the kind.
    std::vector<std::vector<std::string>> BookLines(const std::string& kind) {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(ReadText(AccountFile()));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
            if (fields.size() > 2 && fields[0] == "@8001" && fields[1] == kind)
                lines.emplace_back(fields.begin() + 2, fields.end());
        }
        return lines;
    }
    std::string Statement(int day) {
        Events().clear();
        EXPECT_EQ(TraderApi.QuerySettlementInfo(std::to_string(day).c_str(), 1, 0), 0);
        return TextAnswer(4);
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
    // The login says the settled day's statement waits to be confirmed.
    const TradeEvent* login = WaitForCode(9);
    ASSERT_NE(login, nullptr);
    ASSERT_GT(login->bytes.size(), 33u);
    EXPECT_EQ(login->bytes.substr(0, 2), "10") << "the statement waits for its confirmation";
    const std::string withLogin = ReadText(login->bytes.c_str() + 32);
    EXPECT_NE(withLogin.find("20260105 的结算单待确认"), std::string::npos) << withLogin;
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

// A book the broker cannot read, or whose lines disagree with each other, refuses the login saying the account file
// is damaged, and stays in the file as it was, for the trader to mend.
TEST_F(PaperDay, ADamagedBookRefusesTheLoginSayingSoAndIsKept) {
    ASSERT_EQ(LogIn(), 0);
    ASSERT_NE(Send("cu2601", Ask(10 * 3600), 1, '0', '0', 22), nullptr);
    TraderApi.TradeFinalize();
    const std::string good = ReadText(AccountFile());
    auto without = [&](std::initializer_list<const char*> kinds) {
        std::string text = good;
        for (const char* kind : kinds) {
            const size_t at = text.find("@8001\t" + std::string(kind) + "\t");
            EXPECT_NE(at, std::string::npos) << kind;
            if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
        }
        return text;
    };
    const struct {
        const char* what;
        std::string file;
        const char* journalled;
    } cases[] = {
        {"a line it does not write", good + "@8001\tposition\tzz9999\t2\t1\t1\t0\t1\t1\n", "book|line "},
        {"the position gone", without({"position", "lot"}), "book|the day's fills hold lots the positions do not"},
        {"the fill gone", without({"fill"}), "book|the fees on the funds line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree_.WriteFile("vexa/program/simtrader.acc", c.file);
        Events().clear();
        ASSERT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "", "x"), 0);
        const TradeEvent* refused = WaitForCode(9);
        ASSERT_NE(refused, nullptr);
        EXPECT_NE(refused->status, 0);
        EXPECT_NE(std::string(refused->bytes.c_str()).find("帐户文件"), std::string::npos) << refused->bytes.c_str();
        EXPECT_EQ(ReadText(AccountFile()), c.file);
        EXPECT_NE(Journal().find(c.journalled), std::string::npos) << Journal();
        TraderApi.TradeFinalize();
    }
    tree_.WriteFile("vexa/program/simtrader.acc", good);
    ASSERT_EQ(LogIn(), 0);
    EXPECT_EQ(WaitForCode(9)->status, 0) << "the whole book";
}

// A book of the form before lots (a position's mean price, fills without their lots) loads: what it held is a lot
// at that mean, and the day settles from it.
TEST_F(PaperDay, ABookOfTheEarlierFormLoadsAndSettles) {
    const double ask = Ask(10 * 3600);
    char price[32];
    snprintf(price, sizeof price, "%.17g", ask);
    std::string file = ReadText(AccountFile());
    for (const std::string& line : std::vector<std::string>{
             "day\t20260105", "bank\t50000", "funds\t1000000\t0\t0\t0\t2", "next\t1\t1",
             "order\t1\t      100001\tcu2601\t0\t0\t1\t2\t" + std::string(price) + "\t1\t1\t0\t3\t10:00:00\t\t0\t0\t0",
             "fill\t1\t1\t      100001\tcu2601\t0\t0\t1\t" + std::string(price) + "\t1\t10:00:00\t0\t2",
             "position\tcu2601\t2\t1\t1\t0\t" + std::string(price) + "\t0"})
        file += "@8001\t" + line + "\n";
    tree_.WriteFile("vexa/program/simtrader.acc", file);
    clock_.SetLocal(2026, 1, 6, 10, 0, 0);
    ASSERT_EQ(LogIn(), 0);
    ASSERT_EQ(WaitForCode(9)->status, 0);
    const double settlement = Settlement("cu2601");
    const std::string statement = Statement(20260105);
    char held[128];
    snprintf(held, sizeof held, "|cu|2601|1|%g|0|0|%g|%g|%.2f|", ask, ask, settlement, (settlement - ask) * 5);
    EXPECT_NE(statement.find(held), std::string::npos) << statement;
    ASSERT_EQ(BookLines("lot").size(), 1u);
    EXPECT_EQ(BookLines("lot")[0][3], "0") << "an old lot";
}

// Closes are booked lot by lot: a close of today's takes today's lots oldest first at their own open prices, a
// close of older lots takes them at the last settlement price; every price stands on a tick.
TEST_F(PaperDay, ClosesTakeLotsOldestFirstAndOldLotsCountFromTheSettlement) {
    // Monday: two lots at two asks, settled at the day's settlement price.
    const double monday[2] = {Ask(10 * 3600), Ask(11 * 3600)};
    ASSERT_EQ(LogIn(), 0);
    ASSERT_NE(Send("cu2601", monday[0], 1, '0', '0', 22), nullptr);
    clock_.SetLocal(2026, 1, 5, 11, 0, 0);
    ASSERT_NE(Send("cu2601", monday[1], 1, '0', '0', 22), nullptr);
    clock_.SetLocal(2026, 1, 5, 18, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Journal().find("Settle|20260105") != std::string::npos; }));
    const double settled = Settlement("cu2601");

    // Tuesday: three lots of today at three asks; two of today's closed, then one older.
    double today[3];
    const int seconds[3] = {10 * 3600, 10 * 3600 + 600, 10 * 3600 + 1200};
    for (int i = 0; i < 3; ++i) {
        clock_.SetLocal(2026, 1, 6, seconds[i] / 3600, seconds[i] / 60 % 60, 0);
        today[i] = Ask(seconds[i]);
        ASSERT_NE(Send("cu2601", today[i], 1, '0', '0', 22), nullptr);
    }
    const double bid = Quote("cu2601", seconds[2]).bids[0].price;
    ASSERT_NE(Send("cu2601", bid, 2, '1', '3', 22), nullptr);
    ASSERT_NE(Send("cu2601", bid, 1, '1', '4', 22), nullptr);
    const auto fills = BookLines("fill");
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_DOUBLE_EQ(atof(fills[3][10].c_str()), ((bid - today[0]) + (bid - today[1])) * 5) << "平今, oldest first";
    EXPECT_EQ(fills[3][12], "2");
    EXPECT_DOUBLE_EQ(atof(fills[4][10].c_str()), (bid - settled) * 5) << "平昨 from the settlement price";
    EXPECT_EQ(fills[4][12], "0");
    // What is held: today's third lot and Monday's second, at their prices.
    Events().clear();
    ASSERT_EQ(TraderApi.QueryInvestorPosition(0), 0);
    const TradeEvent* held = WaitForCode(17);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->bytes.size(), 136u);
    double open = 0, carry = 0;
    memcpy(&open, held->bytes.data() + simtrader::position::kOpenAvg.offset, 8);
    memcpy(&carry, held->bytes.data() + simtrader::position::kPositionAvg.offset, 8);
    EXPECT_DOUBLE_EQ(open, (today[2] + monday[1]) / 2);
    EXPECT_DOUBLE_EQ(carry, (today[2] + settled) / 2);
    // A price between ticks is refused.
    const TradeEvent* refused = Send("cu2601", bid + 5, 1, '0', '0', 6);
    ASSERT_NE(refused, nullptr);
    EXPECT_STREQ(refused->bytes.c_str(), "委托价格不是最小变动价位的整数倍");
    // Tuesday's statement gives each close the day its lots were opened.
    clock_.SetLocal(2026, 1, 6, 18, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Journal().find("Settle|20260106") != std::string::npos; }));
    const std::string statement = Statement(20260106);
    EXPECT_NE(statement.find("|20260106|SHFE|cu|2601|20260106|卖|2|"), std::string::npos) << statement;
    EXPECT_NE(statement.find("|20260106|SHFE|cu|2601|20260105|卖|1|"), std::string::npos) << statement;
}

// Each kind of day against the book and the statement by hand: bought at the ask at 10:00, the day settled at the
// board's settlement price when the clock passes 18:00 with the trader logged in (a working order ended and told,
// a contract of the ending month closed at that price, a weekend carried to Monday), its trades found by the
// history queries at once.
TEST_F(PaperDay, EachDaySettlesAtTheSettlementPriceAsTheBookAndStatementShow) {
    const struct {
        const char* what;
        int date;
        const char* code;
        int lots;
        bool working;
        int after[4];  // the clock once settled: year, month, day, hour
        int nextDay;
        bool expires;  // on the markets of the days, as beside the quote simulator on the wall clock
    } cases[] = {
        {"an ordinary day", 20260106, "cu2602", 2, false, {2026, 1, 6, 18}, 20260107, false},
        {"a working order", 20260107, "cu2602", 1, true, {2026, 1, 7, 18}, 20260108, false},
        {"its last trading day", 20260115, "cu2601", 1, false, {2026, 1, 15, 18}, 20260116, true},
        {"a weekend", 20260109, "cu2603", 1, false, {2026, 1, 10, 10}, 20260112, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A contract ends when the next day's market lists it no more: the markets follow the days.
        const struct MarketOfTheDay {
            explicit MarketOfTheDay(bool on) {
                if (on) setenv("VX_SIM_MARKET_DAY", "clock", 1);
            }
            ~MarketOfTheDay() { unsetenv("VX_SIM_MARKET_DAY"); }
        } marketOfTheDay(c.expires);
        WriteAccount(tree_, "8001", "paper-pass", 1000000);
        clock_.SetLocal(c.date / 10000, c.date / 100 % 100, c.date % 100, 10, 0, 0);
        ASSERT_EQ(LogIn(), 0);
        const int market = c.expires ? c.date : 20260105;
        const double ask = Quote(c.code, 10 * 3600, market).asks[0].price, settlement = Settlement(c.code, market);
        ASSERT_NE(Send(c.code, ask, c.lots, '0', '0', 22), nullptr);
        std::string working;
        if (c.working) {
            const TradeEvent* placed = Send(c.code, ask - 500, 1, '0', '0', 21);
            ASSERT_NE(placed, nullptr);
            working = placed->bytes.substr(simtrader::packedorder::kRef.offset, 13).c_str();
        }
        Events().clear();
        clock_.SetLocal(c.after[0], c.after[1], c.after[2], c.after[3], 0, 0);
        ASSERT_TRUE(
            vxtest::PumpUntil([&] { return Journal().find("Settle|" + std::to_string(c.date)) != std::string::npos; }));
        if (c.working) {
            const TradeEvent* ended = WaitFor([&](const TradeEvent& e) {
                return e.code == 21 && e.bytes.substr(simtrader::packedorder::kRef.offset, 13).c_str() == working &&
                       e.bytes[simtrader::packedorder::kStatus.offset] == '5';
            });
            EXPECT_NE(ended, nullptr) << "the working order's end was not told";
        }
        const double fees = 2.0 * c.lots, move = (settlement - ask) * 5 * c.lots;
        const double closeProfit = c.expires ? move : 0, held = c.expires ? 0 : move;
        const double margin = c.expires ? 0 : settlement * 5 * c.lots * 0.1;
        const double end = 1000000 - fees + closeProfit + held;
        char line[256];
        const std::string statement = Statement(c.date);
        snprintf(line, sizeof line, "期末结存：  %.2f  可用资金：  %.2f", end, end - margin);
        EXPECT_NE(statement.find(line), std::string::npos) << line << "\n" << statement;
        snprintf(line, sizeof line, "保证金占用：  %.2f", margin);
        EXPECT_NE(statement.find(line), std::string::npos) << line << "\n" << statement;
        snprintf(line, sizeof line, "转让盈亏：  %.2f", closeProfit);
        EXPECT_NE(statement.find(line), std::string::npos) << line << "\n" << statement;
        snprintf(line, sizeof line, "持仓盯市盈亏：  %.2f", held);
        EXPECT_NE(statement.find(line), std::string::npos) << line << "\n" << statement;
        const std::string month = std::string(c.code).substr(2);
        if (c.expires) {
            snprintf(line, sizeof line, "|cu|%s|卖|投|%g|%d|", month.c_str(), settlement, c.lots);
            EXPECT_NE(statement.find(line), std::string::npos) << "the closing at expiry\n" << statement;
            EXPECT_NE(statement.find("到期平仓"), std::string::npos) << statement;
            EXPECT_TRUE(BookLines("position").empty());
        } else {
            snprintf(line, sizeof line, "|cu|%s|%d|%g|0|0|%g|%g|%.2f|%.2f|", month.c_str(), c.lots, ask, ask,
                     settlement, held, margin);
            EXPECT_NE(statement.find(line), std::string::npos) << line << "\n" << statement;
            // Carried at the settlement price as an older lot.
            const auto lots = BookLines("lot");
            ASSERT_EQ(lots.size(), 1u);
            EXPECT_EQ(lots[0][3], "0");
            EXPECT_DOUBLE_EQ(atof(lots[0][6].c_str()), settlement);
        }
        char day[16] = {};
        TraderApi.GetTradeDate(day);
        EXPECT_EQ(atoi(day), c.nextDay);
        // The settled day's trades, found by the history queries.
        const std::string date = std::to_string(c.date), trades = c.expires ? "2" : "1";
        Events().clear();
        ASSERT_EQ(TraderApi.QueryTradeStatistics(date.c_str(), date.c_str()), 0);
        EXPECT_NE(TextAnswer(4).find("成交笔数: " + trades + "\r\n"), std::string::npos);
        Events().clear();
        ASSERT_EQ(TraderApi.QueryTrade(date.c_str(), date.c_str(), 0), 0);
        const std::string history = TextAnswer(4);
        EXPECT_NE(history.find("成交笔数: " + trades + "\r\n" + date + " 10:00:00 " + c.code + " 买 开"),
                  std::string::npos)
            << history;
        TraderApi.TradeFinalize();
    }
}

// The funds answer adds up line by line at any moment of the day: what is held counts at the last price (today's
// lots from their fill, after the settlement from the settlement price), and the available funds are the equity
// less the margin, a floating loss taken off; a floating profit is not withdrawn.
TEST_F(PaperDay, TheFundsAddUpWithWhatIsHeldAtTheLastPrice) {
    clock_.SetLocal(2026, 1, 5, 10, 0, 0);
    ASSERT_EQ(LogIn(), 0);
    const double ask = Quote("cu2602", 10 * 3600).asks[0].price, bid = Quote("cu2603", 10 * 3600).bids[0].price;
    ASSERT_NE(Send("cu2602", ask, 2, '0', '0', 22), nullptr);
    ASSERT_NE(Send("cu2603", bid, 1, '1', '0', 22), nullptr);
    auto figure = [](const std::string& text, const std::string& label) {
        const size_t at = text.find(label + ": ");
        return at == std::string::npos ? -1e18 : atof(text.c_str() + at + label.size() + 2);
    };
    const struct {
        int hour, minute;
        bool settled;
    } moments[] = {{10, 30, false}, {14, 59, false}, {16, 0, false}, {18, 10, true}};
    for (const auto& m : moments) {
        SCOPED_TRACE(std::to_string(m.hour) + ":" + std::to_string(m.minute));
        clock_.SetLocal(2026, 1, 5, m.hour, m.minute, 0);
        if (m.settled) {
            ASSERT_TRUE(vxtest::PumpUntil([&] { return Journal().find("Settle|20260105") != std::string::npos; }));
        }
        const int second = m.hour * 3600 + m.minute * 60;
        const double long2 = Quote("cu2602", second).last, short1 = Quote("cu2603", second).last;
        const double longFrom = m.settled ? Settlement("cu2602") : ask,
                     shortFrom = m.settled ? Settlement("cu2603") : bid;
        const double held = (long2 - longFrom) * 2 * 5 - (short1 - shortFrom) * 5;
        const double start =
            m.settled ? 1000000 - 6 + (Settlement("cu2602") - ask) * 10 - (Settlement("cu2603") - bid) * 5 : 1000000;
        const double fees = m.settled ? 0 : 6;
        const double margin = (longFrom * 2 + shortFrom) * 5 * 0.1;
        Events().clear();
        ASSERT_EQ(TraderApi.QueryTradingAccount("", 0), 0);
        const TradeEvent* answer = WaitForCode(10);
        ASSERT_NE(answer, nullptr);
        const std::string path = answer->bytes.c_str();
        ASSERT_GE(answer->bytes.size(), path.size() + 17);
        double available = 0, withdrawable = 0;
        memcpy(&available, answer->bytes.data() + path.size() + 1, 8);
        memcpy(&withdrawable, answer->bytes.data() + path.size() + 9, 8);
        const std::string text = ReadText(path);
        std::filesystem::remove(path);
        EXPECT_NEAR(figure(text, "静态权益"), start, 0.005) << text;
        EXPECT_NEAR(figure(text, "持仓盈亏"), held, 0.005) << text;
        EXPECT_NEAR(figure(text, "手续费"), fees, 0.005) << text;
        EXPECT_NEAR(figure(text, "动态权益"), start + held - fees, 0.005) << text;
        EXPECT_NEAR(figure(text, "占用保证金"), margin, 0.005) << text;
        EXPECT_NEAR(figure(text, "可用资金"), start + held - fees - margin, 0.005) << text;
        EXPECT_NEAR(available, start + held - fees - margin, 0.005);
        EXPECT_NEAR(withdrawable, start + std::min(held, 0.0) - fees - margin, 0.005);
    }
}

// Beside the quote simulator on the wall clock the broker lists each day's own contracts: a book bought into
// December's contract on its last trading day still logs in the day after, when the list has moved on, the contract
// closed at that day's settlement price on the day's statement.
TEST_F(PaperDay, ABookOfAContractNoLongerListedLogsInAfterItsLastTradingDay) {
    struct MarketOfTheDay {
        MarketOfTheDay() { setenv("VX_SIM_MARKET_DAY", "clock", 1); }
        ~MarketOfTheDay() { unsetenv("VX_SIM_MARKET_DAY"); }
    } marketOfTheDay;
    clock_.SetLocal(2026, 12, 15, 10, 0, 0);
    ASSERT_EQ(LogIn(), 0);
    const double ask = Quote("cu2612", 10 * 3600, 20261215).asks[0].price;
    ASSERT_NE(Send("cu2612", ask, 1, '0', '0', 22), nullptr);
    TraderApi.TradeFinalize();
    clock_.SetLocal(2026, 12, 16, 10, 0, 0);
    ASSERT_EQ(LogIn(), 0);
    ASSERT_EQ(WaitForCode(9)->status, 0) << WaitForCode(9)->bytes.c_str();
    const double settlement = Settlement("cu2612", 20261215);
    const std::string statement = Statement(20261215);
    char line[128];
    snprintf(line, sizeof line, "|cu|2612|卖|投|%g|1|", settlement);
    EXPECT_NE(statement.find(line), std::string::npos) << statement;
    snprintf(line, sizeof line, "转让盈亏：  %.2f", (settlement - ask) * 5);
    EXPECT_NE(statement.find(line), std::string::npos) << statement;
    EXPECT_TRUE(BookLines("position").empty());
    char day[16] = {};
    TraderApi.GetTradeDate(day);
    EXPECT_STREQ(day, "20261216");
    // The next month's contract, now first in the list, trades.
    const double next = Quote("cu2701", 10 * 3600, 20261216).asks[0].price;
    EXPECT_NE(Send("cu2701", next, 1, '0', '0', 22), nullptr);
}

// Each settled statement waits for its confirmation at the first login after it, once, whether the day was settled
// with the trader logged in or at the login itself. The statement is shown once: while it waits, the login's page
// only says so, and the confirmation query after the notices brings the statement itself.
TEST_F(PaperDay, EachSettledStatementIsShownAtTheFirstLoginAfterItOnce) {
    auto waits = [&](const char* statementDay) {
        const TradeEvent* login = WaitForCode(9);
        if (!login || login->bytes.size() < 33) return std::string("no login");
        const std::string digits = login->bytes.substr(0, 2);
        const std::string shown = ReadText(login->bytes.c_str() + 32);
        if (!statementDay) return digits;
        const std::string dated = std::string("日期：") + statementDay;
        if (digits == "11") return digits + (shown.find(dated) != std::string::npos ? "" : " of another day");
        if (shown.find("期末结存") != std::string::npos) return digits + " shown at the login too";
        if (shown.find(std::string(statementDay) + " 的结算单待确认") == std::string::npos)
            return digits + " not said to wait";
        Events().clear();
        if (TraderApi.QuerySettlementInfo("", 1, 1) != 0) return digits + " not asked";
        return digits + (TextAnswer(4).find(dated) != std::string::npos ? "" : " asked, of another day");
    };
    ASSERT_EQ(LogIn(), 0);
    EXPECT_EQ(waits(nullptr), "11") << "nothing settled yet";
    clock_.SetLocal(2026, 1, 5, 18, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Journal().find("Settle|20260105") != std::string::npos; }));
    TraderApi.TradeFinalize();
    ASSERT_EQ(LogIn(), 0);
    EXPECT_EQ(waits("20260105"), "10") << "settled while logged in";
    TraderApi.TradeFinalize();
    ASSERT_EQ(LogIn(), 0);
    EXPECT_EQ(waits("20260105"), "11");
    TraderApi.TradeFinalize();
    clock_.SetLocal(2026, 1, 7, 10, 0, 0);
    ASSERT_EQ(LogIn(), 0);
    EXPECT_EQ(waits("20260106"), "10") << "settled at the login";
    TraderApi.TradeFinalize();
    ASSERT_EQ(LogIn(), 0);
    EXPECT_EQ(waits("20260106"), "11");
}

// A kill during the 18:00 settlement or during a password change leaves the book before it or after it, never a
// mix: a child process restores the day's book, logs in on the next day (settling at the login) or changes the
// password, and is killed anywhere in that.
TEST_F(PaperDay, AKillDuringTheSettlementOrAPasswordChangeLeavesTheOldBookOrTheNew) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the children start the broker's thread after a fork, which the thread checker does not allow";
#endif
    ASSERT_EQ(LogIn(), 0);
    ASSERT_NE(Send("cu2601", Ask(10 * 3600), 2, '0', '0', 22), nullptr);
    ASSERT_NE(Send("cu2601", Ask(10 * 3600) - 500, 1, '0', '0', 21), nullptr);
    TraderApi.TradeFinalize();
    const std::string path = AccountFile();
    std::string old = ReadText(path);
    // The book before put back whole, as a save does: a temporary renamed over the file.
    auto restore = [&] {
        const std::string temporary = path + ".restore";
        FILE* f = fopen(temporary.c_str(), "wb");
        if (!f) return;
        fwrite(old.data(), 1, old.size(), f);
        fclose(f);
        rename(temporary.c_str(), path.c_str());
    };
    auto login = [&] {
        return TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "", "x");
    };

    clock_.SetLocal(2026, 1, 6, 10, 0, 0);
    ASSERT_EQ(login(), 0);
    TraderApi.TradeFinalize();
    const std::string settled = ReadText(path);
    ASSERT_NE(settled, old);
    ASSERT_NE(settled.find("statement\t20260105"), std::string::npos);
    auto failures = vxtest::KillDuringSaves(
        path, 20, 126,
        [&](uint32_t) {
            restore();
            if (login() == 0) TraderApi.TradeFinalize();
        },
        [&](const std::string& bytes) { return bytes == old || bytes == settled; }, std::chrono::milliseconds(60));
    EXPECT_TRUE(failures.empty()) << failures.front();

    // The password, on the settled book (nothing working that a second's matching could change): the account
    // line's hash is the old password's or the new one's, the book the same.
    old = settled;
    restore();
    const std::string book = old.substr(old.find('\n'));
    auto verifies = [](const std::string& bytes, const char* password) {
        const size_t first = bytes.find('\t'), second = bytes.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) return false;
        const std::string hash = bytes.substr(first + 1, second - first - 1);
        return crypto_pwhash_str_verify(hash.c_str(), password, strlen(password)) == 0;
    };
    failures = vxtest::KillDuringSaves(
        path, 12, 127,
        [&](uint32_t) {
            restore();
            if (login() != 0) return;
            TraderApi.ChangePassword(0, "paper-pass", "new-pass");
            TraderApi.TradeFinalize();
        },
        [&](const std::string& bytes) {
            const size_t end = bytes.find('\n');
            return end != std::string::npos && bytes.substr(end) == book &&
                   (verifies(bytes, "paper-pass") || verifies(bytes, "new-pass"));
        },
        std::chrono::milliseconds(400));
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
