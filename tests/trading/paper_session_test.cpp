// A paper-trading session through the bound library's exports: login, contracts, and an order matched against the
// quote of its second, with margin and fee booked; the quote simulator pushes that same quote.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>

#include "tests/trading/control_port.h"
#include "tests/trading/paper_broker_fixture.h"
#include "tests/shared/realtime_client.h"
#include "tests/trading/trading_fixture.h"
#include "tools/marketgen/quote_book.h"
#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/realtime_feed.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_records.h"
#include "trading/trade_stores.h"
#include "core/user_path.h"
#include "trading/trader_seats.h"

namespace {

using namespace tradingtest;

template <typename T>
T As(const std::string& bytes) {
    T record;
    memset(&record, 0, sizeof record);
    memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

// The default flavour's orders come packed, as the dispatcher reads them for its trading system.
CVexaOrderField PackedOrder(const std::string& bytes) {
    EXPECT_EQ(bytes.size(), sizeof(PackedOrderRecord));
    return WidenPackedOrder(As<PackedOrderRecord>(bytes));
}

class PaperSession : public PaperBrokerTest {
  protected:
    // Waits for the n-th event of a code (counting from 1) and returns it.
    const TradeEvent* WaitFor(int code, int nth = 1) {
        const TradeEvent* found = nullptr;
        vxtest::PumpUntil([&] {
            int seen = 0;
            for (const auto& e : Events())
                if (e.code == code && ++seen == nth) {
                    found = &e;
                    return true;
                }
            return false;
        });
        return found;
    }
    void LogIn() {
        char consign[300];
        snprintf(consign, sizeof consign, "%sConsign.ini", "..\\..\\VexaUser\\");
        ASSERT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "", consign),
                  0);
        ASSERT_NE(WaitFor(9), nullptr);
    }
};

TEST_F(PaperSession, LogsInThroughTheExportsAndAWrongPasswordIsRefused) {
    EXPECT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "wrong", "", "x"),
              kTradeInitLoginFailed);
    LogIn();
    ASSERT_GE(Events().size(), 3u);
    EXPECT_EQ(Events()[0].code, 3);
    EXPECT_EQ(Events()[1].code, 2);
    EXPECT_EQ(Events()[2].code, 9);
    const LoginCompleteRecord login = As<LoginCompleteRecord>(Events()[2].bytes);
    EXPECT_TRUE(login.confirmDigitA >= '0' && login.confirmDigitA <= '9');
    EXPECT_TRUE(std::filesystem::exists(login.statementPath));
    char investor[16] = {}, date[16] = {};
    TraderApi.GetInvestor(nullptr, investor, nullptr);
    TraderApi.GetTradeDate(date);
    EXPECT_STREQ(investor, "8001");
    EXPECT_STREQ(date, "20260105");
    // The password never reaches the journal.
    auto journal =
        reinterpret_cast<int (*)(char*, int)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimJournal"));
    ASSERT_NE(journal, nullptr);
    char text[4096];
    journal(text, sizeof text);
    EXPECT_EQ(std::string(text).find("paper-pass"), std::string::npos);
    EXPECT_NE(std::string(text).find("TradeInitialize|0|8001|***"), std::string::npos);
}

// A login's record says the day's statement is confirmed already, unless a test asks that the next one wait for the
// trader's confirmation: second digit '0' once, then '1' again.
TEST_F(PaperSession, TheNextLoginAsksForTheStatementsConfirmationWhenTold) {
    auto control =
        reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control("unconfirmed"), 0);
    EXPECT_NE(control("unconfirmed now"), 0);
    std::string digits;
    for (int login = 1; login <= 2; ++login) {
        LogIn();
        const TradeEvent* complete = WaitFor(9, login);
        ASSERT_NE(complete, nullptr);
        const LoginCompleteRecord record = As<LoginCompleteRecord>(complete->bytes);
        digits += {record.confirmDigitA, record.confirmDigitB, ' '};
    }
    EXPECT_EQ(digits, "10 11 ");
}

TEST_F(PaperSession, TheAccountsToolWritesAHashedFileOnlyItsOwnerReads) {
    const std::string file = tree_.Program() + "/simtrader.acc";
    std::filesystem::remove(file);
    FILE* tool = popen((std::string(VX_SIMACCOUNT) + " " + file + " 8002 500000 >/dev/null").c_str(), "w");
    ASSERT_NE(tool, nullptr);
    fputs("secret-8002\n", tool);
    ASSERT_EQ(pclose(tool), 0);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(tree_.ReadFile("vexa/program/simtrader.acc").find("secret-8002"), std::string::npos);
    EXPECT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8002", "secret-8002", "", "x"), 0);
    EXPECT_NE(WaitFor(9), nullptr);
}

TEST_F(PaperSession, ContractsComeOnePerEventThenANullEnd) {
    LogIn();
    ASSERT_EQ(TraderApi.QueryContract(), 0);
    const TradeEvent* end = nullptr;
    vxtest::PumpUntil([&] {
        for (const auto& e : Events())
            if (e.code == 8 && e.lParam == 0) return (end = &e) != nullptr;
        return false;
    });
    ASSERT_NE(end, nullptr);
    bool copper = false;
    for (const auto& e : Events()) {
        if (e.code != 8 || !e.lParam) continue;
        const CVexaInstrumentField c = As<CVexaInstrumentField>(e.bytes);
        EXPECT_NE(c.tradable, 0);
        if (strcmp(c.code, "cu2601") == 0) {
            copper = true;
            EXPECT_STREQ(c.exchangeId, "SHFE");
            EXPECT_EQ(c.contractMultiple, 5);
            EXPECT_DOUBLE_EQ(c.priceTick, 10);
        }
    }
    EXPECT_TRUE(copper);
    EXPECT_NE(TraderApi.ProcessCloseToday("SHFE"), 0);
    EXPECT_EQ(TraderApi.ProcessCloseToday("DCE"), 0);
}

TEST_F(PaperSession, ALimitBuyAtTheBoardsAskFillsThereWithMarginAndFeeBooked) {
    LogIn();
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    ASSERT_NE(cu, nullptr);
    const int instrument = int(cu - market.FindMarket(2100)->instruments.data());
    const double ask = board.At(2100, instrument, 10 * 3600).asks[0].price;
    char ref[32] = {}, message[1024] = {};
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0) << message;
    EXPECT_STRNE(ref, "");
    const TradeEvent* fill = WaitFor(22);
    ASSERT_NE(fill, nullptr);
    const Trade_Lite trade = MakeTradeLite(WidenPackedTrade(As<PackedTradeRecord>(fill->bytes)));
    EXPECT_STREQ(trade.code, "cu2601");
    EXPECT_STREQ(trade.orderRef, ref);
    EXPECT_DOUBLE_EQ(trade.price, ask);
    EXPECT_EQ(trade.volume, 1);
    // The order reads all traded after the fill.
    const TradeEvent* done = WaitFor(21, 2);
    ASSERT_NE(done, nullptr);
    EArray<CVexaOrderField> orders(128);
    AddOrderMerged(orders, PackedOrder(done->bytes));
    EXPECT_EQ(orders.GetItems()[0].orderStatus, '0');
    EXPECT_EQ(orders.GetItems()[0].tradedVolume, 1);
    // Funds: 10% margin of price × 5 and a fee of 2 a lot, out of 1,000,000, and the lot at the board's last price.
    ASSERT_EQ(TraderApi.QueryTradingAccount("20260105", 0), 0);
    const TradeEvent* funds = WaitFor(10);
    ASSERT_NE(funds, nullptr);
    const size_t pathEnd = strlen(funds->bytes.c_str()) + 1;
    ASSERT_GE(funds->bytes.size(), pathEnd + 16);
    double available;
    memcpy(&available, funds->bytes.data() + pathEnd, 8);
    const double last = board.At(2100, instrument, 10 * 3600).last;
    EXPECT_NEAR(available, 1000000 - ask * 5 * 0.1 - 2 + (last - ask) * 5, 1e-6);
    ASSERT_EQ(TraderApi.QueryInvestorPosition(0), 0);
    const TradeEvent* position = WaitFor(17);
    ASSERT_NE(position, nullptr);
    ASSERT_NE(position->lParam, 0);
    const TradeLibPositionRecord p = As<TradeLibPositionRecord>(position->bytes);
    EXPECT_STREQ(p.code, "cu2601");
    EXPECT_EQ(p.direction, '2');
    EXPECT_EQ(p.volume, 1);
    EXPECT_DOUBLE_EQ(p.openAvgPrice, ask);
    EXPECT_DOUBLE_EQ(p.margin, ask * 5 * 0.1);
    // One line asked for alone comes back as event 16; a line not held comes back empty.
    const std::string held = position->bytes;
    InvestorPosition_Lite line{};
    strcpy(line.code, "cu2601");
    ASSERT_EQ(TraderApi.QuerySinglePosition(&line, '2', '1', 1), 0);
    const TradeEvent* single = WaitFor(16);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(single->lParam, 0);
    EXPECT_EQ(single->bytes, held);
    ASSERT_EQ(TraderApi.QuerySinglePosition(&line, '3', '1', 1), 0);
    const TradeEvent* none = WaitFor(16, 2);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->lParam, 0);
}

// The board and the paper account on one machine: at a second of the trading day, the best ask the simulator pushes
// for a contract is the price a limit buy placed in that second fills at.
TEST_F(PaperSession, TheAskTheSimulatorPushesIsWhereALimitBuyFillsInThatSecond) {
    // Both clocks at 10:21:37: the library reads the test clock, the feed counts from 10:00:00.
    constexpr uint64_t kSecondsIn = 21 * 60 + 37;
    clock_.SetLocal(2026, 1, 5, 10, 21, 37);
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    quotesim::FeedOptions options;
    options.timed = false;
    options.date = 20260105;
    options.time = 100000;
    options.elapsedMs = [] { return kSecondsIn * 1000; };
    quotesim::RealtimeFeed feed(sim.Market(), options);
    feed.Serve(sim);
    const marketgen::MarketDef* shanghai = sim.Market().FindMarket(2100);
    const marketgen::InstrumentDef* cu = sim.Market().FindInstrument(2100, "cu2601");
    ASSERT_NE(cu, nullptr);
    const uint16_t index = uint16_t(cu - shanghai->instruments.data());

    vxtest::RealtimeClient board(sim.Port(quotesim::Channel::Realtime));
    ASSERT_TRUE(board.Connected());
    board.Login(sim.IssueLoginToken());
    quotesim::FrameFields f;
    std::string body;
    ASSERT_TRUE(board.Next(f, body)) << "no greeting";
    board.Send(100, vxtest::SubscriptionBody({{2100, index}}));
    // The subscription is taken on the simulator's thread: push until the board is reached.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (feed.Push(sim, 2) == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    // A subscription's first frame goes plain: the contract's base fields, then its quote (kind 6, five levels).
    ASSERT_TRUE(board.Next(f, body));
    ASSERT_EQ(f.flags, 0) << "the first frame packed";
    int32_t ask = 0;
    uint32_t shown = 0;
    for (size_t at = 0; at + 2 <= body.size();) {
        uint16_t header;
        memcpy(&header, &body[at], 2);
        const size_t length = header >> 6;
        const std::string record = body.substr(at + 2, length);
        at += 2 + length;
        uint16_t id;
        memcpy(&id, record.data(), 2);
        if ((header & 0x3F) != 6 || id != 2100) continue;
        memcpy(&shown, &record[2], 4);
        memcpy(&ask, &record[71 + 8 * 5], 4);
        break;
    }
    ASSERT_NE(ask, 0) << "no quote of the contract pushed";
    // Copper trades at night: its market's clock runs past 24:00 from the evening before.
    EXPECT_EQ(shown, 342137u);

    LogIn();
    char ref[32] = {}, message[1024] = {};
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", double(ask), 1, '0', '0', '1', '2', ref, message), 0) << message;
    const TradeEvent* fill = WaitFor(22);
    ASSERT_NE(fill, nullptr) << "the limit at the pushed ask did not fill";
    const Trade_Lite trade = MakeTradeLite(WidenPackedTrade(As<PackedTradeRecord>(fill->bytes)));
    EXPECT_STREQ(trade.code, "cu2601");
    EXPECT_DOUBLE_EQ(trade.price, double(ask));
    EXPECT_STREQ(trade.tradeTime, "10:21:37");
    sim.Stop();
    feed.Stop();
}

TEST_F(PaperSession, RefusalsBeforeAndAfterAcceptance) {
    LogIn();
    char ref[32] = {}, message[1024] = {};
    EXPECT_NE(TraderApi.OrderInsert("cu2601", "SHFE", 70000, 0, '0', '0', '1', '2', ref, message), 0);
    EXPECT_STRNE(message, "");
    clock_.SetLocal(2026, 1, 5, 12, 0, 0);
    EXPECT_NE(TraderApi.OrderInsert("cu2601", "SHFE", 70000, 1, '0', '0', '1', '2', ref, message), 0);
    EXPECT_STREQ(message, "未处于开盘状态");
    clock_.SetLocal(2026, 1, 5, 20, 0, 0);
    EXPECT_NE(TraderApi.OrderInsert("cu2601", "SHFE", 70000, 1, '0', '0', '1', '2', ref, message), 0);
    EXPECT_STREQ(message, "不是交易时间");
    clock_.SetLocal(2026, 1, 5, 10, 0, 0);
    // Closing what is not held is accepted, then refused by event 6 and an order push '4'/'4'; the price is the
    // contract's own, within its limits.
    const marketgen::SyntheticMarket market(20260105, 20260105);
    const double price = market.FindInstrument(2100, "cu2601")->basePrice;
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", price, 1, '1', '1', '1', '2', ref, message), 0);
    const TradeEvent* refusal = WaitFor(6);
    ASSERT_NE(refusal, nullptr);
    EXPECT_NE(refusal->status, 0);
    EXPECT_NE(refusal->bytes.find("超过可平数量"), std::string::npos);
    const TradeEvent* push = WaitFor(21);
    ASSERT_NE(push, nullptr);
    const CVexaOrderField o = PackedOrder(push->bytes);
    EXPECT_EQ(o.orderStatus, '4');
    EXPECT_EQ(o.submitStatus, '4');
}

TEST_F(PaperSession, EveryBlockGoesBackOnceAndNothingIsPostedAfterFinalize) {
    LogIn();
    ASSERT_EQ(TraderApi.QueryContract(), 0);
    ASSERT_NE(WaitFor(8, 2), nullptr);
    TraderApi.TradeFinalize();
    ASSERT_TRUE(vxtest::Drain(frame_.FrameWindow()));  // what was posted before arrives and goes back
    const size_t seen = Events().size();
    // The library's thread is gone, so nothing of its own can mark the end of a post it should not make: a bounded
    // look for one.
    vxtest::PumpFor(300);
    auto counts =
        reinterpret_cast<void (*)(int*, int*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimFreeCounts"));
    ASSERT_NE(counts, nullptr);
    int bad = -1, outstanding = -1;
    counts(&bad, &outstanding);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(outstanding, 0);
    EXPECT_EQ(Events().size(), seen);
}

}  // namespace

namespace {

// Another seat is chosen while the first seat's library has events queued to the window: they go back to that
// library unread, so neither its blocks leak nor the new library is handed blocks it never made.
TEST(SeatChange, QueuedEventsGoBackToTheirLibraryBeforeAnotherBinds) {
    vxtest::RuntimeTree tree;
    vxtest::TestClock clock(2026, 1, 5, 10, 0, 0);
    char savedUserPath[260];
    strcpy(savedUserPath, UserPath);
    strcpy(UserPath, "..\\..\\VexaUser\\");
    TraderApi = {};
    Install(tree, VX_KCORE_SO, "kcore.so");
    Install(tree, VX_DIZIDERE_SO, "dizidere.so");
    Install(tree, std::string(VX_SIMTRADER_DIR) + "/simtrader.so", "seata.so");
    Install(tree, std::string(VX_SIMTRADER_DIR) + "/simtrader.so", "seatb.so");
    WriteSeats(tree, "a=A,甲,seata.dll,a.ini\r\nb=B,乙,seatb.dll,b.ini\r\n");
    WriteAccount(tree, "8001", "paper-pass", 1000000);
    tree.WriteFile("VexaUser/TraderSeat.ini", "[User]\r\nSelectSeat=A\r\n");
    EventWindow frame;
    TradeArea area(frame, ProgramStopDialog());
    area.LoadSeats();
    ASSERT_TRUE(area.BindSeatLibrary());
    auto countsOf = [](const char* library) {
        return reinterpret_cast<void (*)(int*, int*)>(GetProcAddress(GetModuleHandleA(library), "SimFreeCounts"));
    };
    auto countsA = countsOf("seata.dll");
    ASSERT_NE(countsA, nullptr);
    ASSERT_EQ(TraderApi.TradeInitialize(frame.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "", "x"), 0);
    ASSERT_EQ(TraderApi.QueryContract(), 0);
    // Nothing is pumped: the login record and every contract wait in the window's queue.
    int bad = 0, outstanding = 0;
    vxtest::WaitFor([&] {
        countsA(&bad, &outstanding);
        return outstanding >= 73;
    });
    ASSERT_EQ(outstanding, 73) << "the login record and 72 contracts";
    ASSERT_TRUE(area.ChooseSeat(1));
    countsA(&bad, &outstanding);
    EXPECT_EQ(outstanding, 0);
    EXPECT_EQ(bad, 0);
    ASSERT_TRUE(vxtest::Drain(frame.FrameWindow()));
    for (const auto& e : Events()) EXPECT_NE(e.code, 8) << "an event of the old library was read";
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("seatb.dll"), "OrderInsert"),
              reinterpret_cast<FARPROC>(TraderApi.OrderInsert));
    EXPECT_NE(GetModuleHandleA("seata.dll"), nullptr) << "the old library stays loaded";
    // Seat A's session still runs; it ends as the program would end it.
    auto finalizeA = reinterpret_cast<int (*)()>(GetProcAddress(GetModuleHandleA("seata.dll"), "TradeFinalize"));
    finalizeA();
    TraderSeatMgr::Instance()->Clear();
    TraderApi = {};
    strcpy(UserPath, savedUserPath);
}

}  // namespace

TEST_F(PaperSession, TestControlsOverLoopbackBendTheEventStream) {
    tradingtest::ControlPort port;
    LogIn();
    EXPECT_EQ(port.Send("linkloss"), "ok");
    const TradeEvent* link = WaitFor(2, 2);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(int(link->lParam), -1);
    // The link back is a state above 0, which the terminal takes as reconnected; 0 was the session's first state.
    EXPECT_EQ(port.Send("linkback"), "ok");
    const TradeEvent* back = WaitFor(2, 3);
    ASSERT_NE(back, nullptr);
    EXPECT_GT(int(back->lParam), 0);
    EXPECT_EQ(port.Send("drop"), "ok");
    const TradeEvent* drop = WaitFor(30);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->lParam, 0);
    EXPECT_EQ(port.Send("nonsense"), "?");
    // An exchange opening: the index in the high word names the exchange.
    EXPECT_EQ(port.Send("exchange open 3"), "ok");
    const TradeEvent* open = WaitFor(30, 2);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(LOWORD(open->lParam), 1);
    char exchange[8] = {};
    TraderApi.GetExchangeID(HIWORD(open->lParam), exchange);
    EXPECT_STREQ(exchange, "CFFEX");
    // Raw bytes as a system message text.
    EXPECT_EQ(port.Send("raw 29 68656c6c6f00"), "ok");
    const TradeEvent* raw = WaitFor(29);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->bytes, "hello");

    // A refused call, once.
    EXPECT_EQ(port.Send("refuse QueryOrder"), "ok");
    EXPECT_EQ(TraderApi.QueryOrder(0), 99);
    EXPECT_EQ(TraderApi.QueryOrder(0), 0);

    // A duplicated trade push carries the same trade number twice.
    const double ask = [] {
        const marketgen::SyntheticMarket market(20260105, 20260105);
        marketgen::QuoteBook board(market);
        const auto* m = market.FindMarket(2100);
        const auto* cu = market.FindInstrument(2100, "cu2601");
        return board.At(2100, int(cu - m->instruments.data()), 10 * 3600).asks[0].price * 1.0;
    }();
    char ref[32] = {}, message[1024] = {};
    EXPECT_EQ(port.Send("duplicate 22"), "ok");
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0);
    ASSERT_NE(WaitFor(22, 1), nullptr);
    ASSERT_NE(WaitFor(22, 2), nullptr);
    EXPECT_EQ(WaitFor(22, 1)->bytes, WaitFor(22, 2)->bytes);

    // Fill reports: an order push of volume 0 with the fill's volume, what stays open and the trade number, and with
    // "both" the trade push beside it under that number.
    EXPECT_EQ(port.Send("fills both"), "ok");
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0);
    const TradeEvent* trade = WaitFor(22, 3);
    ASSERT_NE(trade, nullptr);
    const TradeLibTradeRecord t = WidenPackedTrade(As<PackedTradeRecord>(trade->bytes));
    const TradeEvent* report = nullptr;
    vxtest::PumpUntil([&] {
        for (const auto& e : Events())
            if (e.code == 21 && PackedOrder(e.bytes).volume == 0) return (report = &e) != nullptr;
        return false;
    });
    ASSERT_NE(report, nullptr);
    const CVexaOrderField r = PackedOrder(report->bytes);
    EXPECT_EQ(r.tradedVolume, 1);
    EXPECT_EQ(r.remainingAfterFill, 0);
    EXPECT_STREQ(r.text246, t.tradeId);
    EXPECT_STREQ(r.orderRef, ref);
    // The order's own push, all traded, closes its stream; only then does the next order's stream begin.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        for (const auto& e : Events()) {
            if (e.code != 21 || e.bytes.size() != sizeof(PackedOrderRecord)) continue;
            const CVexaOrderField o = PackedOrder(e.bytes);
            if (o.volume != 0 && o.orderStatus == '0' && std::string_view(o.orderRef) == ref) return true;
        }
        return false;
    }));

    // Reordered: the accepted order's push comes after the trade push that followed it.
    EXPECT_EQ(port.Send("fills push"), "ok");
    EXPECT_EQ(port.Send("reorder"), "ok");
    const size_t before = Events().size();
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0);
    ASSERT_NE(WaitFor(22, 4), nullptr);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Events().size() >= before + 3; }));
    EXPECT_EQ(Events()[before].code, 22);
    EXPECT_EQ(Events()[before + 1].code, 21);
    EXPECT_EQ(PackedOrder(Events()[before + 1].bytes).orderStatus, '3');

    // A flavour names its trading system; WXBXG tells fills only inside order pushes.
    char shortName[8] = {};
    EXPECT_EQ(port.Send("flavour zhengda"), "ok");
    TraderApi.GetShortNameOfTradeSystem(shortName);
    EXPECT_STREQ(shortName, "ZHENGDA");
    EXPECT_EQ(port.Send("flavour wxbxg"), "ok");
    const size_t pushes = Events().size();
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Events().size() >= pushes + 3; }));
    for (size_t i = pushes; i < Events().size(); ++i) EXPECT_NE(Events()[i].code, 22);

    // The journal masks the password and records the refusal.
    auto journal =
        reinterpret_cast<int (*)(char*, int)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimJournal"));
    std::string text(size_t(journal(nullptr, 0)) + 1, '\0');
    journal(text.data(), int(text.size()));
    EXPECT_NE(text.find("QueryOrder|refused"), std::string::npos);
    EXPECT_EQ(text.find("paper-pass"), std::string::npos);
}

// What a test in another process needs of the library: a time of day inside trading hours at any hour, the books
// and the journal read back, and a push held back behind the ones after it.
TEST_F(PaperSession, TheControlPortShiftsTheClockReadsTheBooksAndDelaysAPush) {
    clock_.SetLocal(2026, 1, 5, 3, 0, 0);
    tradingtest::ControlPort port;
    LogIn();
    char ref[32] = {}, message[1024] = {};
    // 03:00 is outside every session of copper.
    EXPECT_NE(TraderApi.OrderInsert("cu2601", "SHFE", 1, 1, '0', '0', '1', '2', ref, message), 0);
    EXPECT_STREQ(message, "不是交易时间");
    for (const char* bad : {"clock 250000", "clock 106000", "clock 1000", "delay x", "delay 9999999"})
        EXPECT_EQ(port.Send(bad), "?") << bad;
    EXPECT_EQ(port.Send("clock 100000"), "ok");
    // The broker tells the five exchanges open at the clock's new time before anything else comes.
    ASSERT_NE(WaitFor(30, 5), nullptr);
    const std::string quote = port.Send("quote cu2601");
    const double ask = atof(quote.substr(quote.find('|') + 1).c_str());
    ASSERT_GT(ask, 0) << quote;
    EXPECT_EQ(port.Send("quote xx9999"), "?");

    // The accepted order's push held back 300 ms: the trade push goes first.
    EXPECT_EQ(port.Send("delay 300"), "ok");
    const size_t before = Events().size();
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 2, '0', '0', '1', '2', ref, message), 0) << message;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Events().size() >= before + 3; }));
    EXPECT_EQ(Events()[before].code, 22);
    EXPECT_EQ(Events()[before + 1].code, 21);
    EXPECT_EQ(PackedOrder(Events()[before + 2].bytes).orderStatus, '3');

    // The books: funds less margin (10% of price × 5 a lot) and fees, what is held at the last price (between the
    // bid and the ask), the order filled, its trade, the position.
    char expected[512];
    const double margin = ask * 5 * 2 * 0.1, bid = atof(quote.c_str()), held = ((bid + ask) / 2 - ask) * 2 * 5;
    snprintf(expected, sizeof expected,
             "funds|%.2f|%.2f|4.00|%.2f|%.2f\norder|1|cu2601|0|0|1|%g|2|2|0|3\ntrade|1|1|cu2601|0|0|1|%g|2|4.00\n"
             "position|cu2601|2|1|2|0|%.2f\n",
             1000000 - 4.0, margin, 1000000 - 4.0 + held - margin, held, ask, ask, margin);
    EXPECT_EQ(port.Send("books"), expected);
    const std::string journal = port.Send("journal");
    EXPECT_NE(journal.find("OrderInsert|cu2601|SHFE|1|1|0|0|1|2\n"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("paper-pass"), std::string::npos);
}

TEST_F(PaperSession, EachCallReachesTheLibraryWithItsArgumentsInOrder) {
    LogIn();
    InvestorPosition_Lite position{};
    strcpy(position.code, "m2601");
    char ref[32] = {}, message[1024] = {};
    struct Case {
        std::function<int()> call;
        const char* line;
    };
    const Case cases[] = {
        {[] { return TraderApi.QuerySettlementInfo("", 2, 1); }, "QuerySettlementInfo||2|1"},
        {[] { return TraderApi.SettlementInfoConfirm(); }, "SettlementInfoConfirm"},
        {[] { return TraderApi.QueryMoneyHistory("20260101", "20260105"); }, "QueryMoneyHistory|20260101|20260105"},
        {[] { return TraderApi.QueryTradeStatistics("20260101", "20260105"); },
         "QueryTradeStatistics|20260101|20260105"},
        {[] { return TraderApi.QueryTradingAccount("20260105", 1); }, "QueryTradingAccount|20260105|1"},
        {[] { return TraderApi.QueryInvestorPosition(1); }, "QueryInvestorPosition|1"},
        {[&] { return TraderApi.QuerySinglePosition(&position, '3', '1', 1); }, "QuerySinglePosition|m2601|3|1|1"},
        {[] { return TraderApi.QueryTrade(nullptr, nullptr, 0); }, "QueryTrade|(null)|(null)|0"},
        {[] { return TraderApi.QueryOrder(1); }, "QueryOrder|1"},
        {[] { return TraderApi.QueryMaxOrderVolume("m2601", "DCE", 3100, '1', '0', '3'); },
         "QueryMaxOrderVolume|m2601|DCE|3100.000000|1|0|3"},
        {[&] { return TraderApi.OrderInsert("m2601", "DCE", 3101, 2, '1', '0', '3', '2', ref, message); },
         "OrderInsert|m2601|DCE|3101|2|1|0|3|2"},
        {[] { return TraderApi.ChangePassword(1, "old-secret", "new-secret"); }, "ChangePassword|1|***|***"},
        {[] { return TraderApi.QueryInvestorPositionDetail(); }, "QueryInvestorPositionDetail"},
        {[] { return TraderApi.QueryBrokerNotice(); }, "QueryBrokerNotice"},
        {[] { return TraderApi.QueryCFMMC(); }, "QueryCFMMC"},
    };
    auto journal =
        reinterpret_cast<int (*)(char*, int)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimJournal"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.call(), 0);
        std::string text(size_t(journal(nullptr, 0)) + 1, '\0');
        journal(text.data(), int(text.size()));
        text.resize(strlen(text.c_str()));
        ASSERT_GE(text.size(), 2u);
        const size_t start = text.rfind('\n', text.size() - 2);
        EXPECT_EQ(text.substr(start == std::string::npos ? 0 : start + 1), std::string(c.line) + "\n");
    }
}
