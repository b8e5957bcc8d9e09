// The dispatcher's trade, position and funds events: trades stored once with their offsets normalised, listed or
// summed by the list's mode, the fill sound; position lines split into yesterday's and today's part; the funds and
// maximum-volume figures of the order panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "tests/trading/event_fixture.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "win32/sound_output.h"

namespace {

using namespace eventtest;

// Trade, position, maximum-volume and funds events are sent through the event fixture as raw
// records, and the tests read back what the stores, list rows and panel labels hold afterwards.
// Trade and Position build the records, and TradesAndPositions registers two contracts and makes
// CloseToday answer for the trader library: yes for SHFE, no for another exchange or null. Event
// 22 carries a trade, 11 a position line, 15 a maximum volume and 10 the funds. Session S() steers
// the handling, so its page and modes are set before the event that depends on them.
int CloseToday(const char* exchange) {
    return exchange && strcmp(exchange, "SHFE") == 0;
}

// The record is zeroed first, so the fields not named here are zero rather than stack garbage, and
// snprintf cuts a text too long for its field. Duplicate detection looks at both id and ref, so
// tests that want a trade booked must vary one of them.
TradeLibTradeRecord Trade(const char* id, const char* ref, const char* code, char direction, char offset, int volume,
                          double price, const char* time = "10:00:00") {
    TradeLibTradeRecord t;
    memset(&t, 0, sizeof t);
    snprintf(t.code, sizeof t.code, "%s", code);
    snprintf(t.orderRef, sizeof t.orderRef, "%s", ref);
    snprintf(t.tradeId, sizeof t.tradeId, "%s", id);
    t.direction = direction;
    t.offsetFlag = offset;
    t.hedgeFlag = '1';
    t.price = price;
    t.volume = volume;
    snprintf(t.tradeTime, sizeof t.tradeTime, "%s", time);
    return t;
}

// form tells how the two prices are to be read. With 0 they are unit prices, with 1 totals over
// volume times contract multiple, and with 2 average is a total difference to be put on top of
// at56.
TradeLibPositionRecord Position(const char* code, char direction, int volume, double open, double average,
                                uint8_t form = 0, double at56 = 0) {
    TradeLibPositionRecord r;
    memset(&r, 0, sizeof r);
    snprintf(r.code, sizeof r.code, "%s", code);
    r.direction = direction;
    r.hedgeFlag = '1';
    r.priceForm = form;
    r.volume = volume;
    r.openAvgPrice = open;
    r.positionAvgPrice = average;
    r.plFactor = at56;
    return r;
}

// Counts what would be heard.
class SoundSink : public VxSoundOutput {
  public:
    // The count changes under the same mutex WaitFor holds while it checks, so a sound played from
    // another thread cannot slip in between the check and the sleep.
    void Play(const VxSoundClip&, VxSoundStop&) override {
        std::lock_guard g(m_);
        ++played_;
        cv_.notify_all();
    }
    // Waits until at least n sounds have been played, or 20 seconds have gone by. It returns the
    // real count either way, so a sound that never comes fails the caller's comparison instead of
    // hanging the run.
    int WaitFor(int n) {
        std::unique_lock l(m_);
        cv_.wait_for(l, std::chrono::seconds(20), [&] { return played_ >= n; });
        return played_;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    int played_ = 0;
};

class TradesAndPositions : public EventsTest {
  protected:
    void SetUp() override {
        EventsTest::SetUp();
        IsForlinkSystem = 1;
        TraderApi.ProcessCloseToday = CloseToday;
        // The order matters: cu2601 becomes item 0 and m2601 item 1 of the contract store, and a
        // later test changes m2601 by that index. One contract is on an exchange that separates
        // today's positions, the other is not, and both have a multiple of 10.
        for (auto [code, exchange] : {std::pair{"cu2601", "SHFE"}, std::pair{"m2601", "DCE"}}) {
            CContractInfo k;
            memset(&k, 0, sizeof k);
            snprintf(k.code, sizeof k.code, "%s", code);
            snprintf(k.exchangeId, sizeof k.exchangeId, "%s", exchange);
            k.contractMultiple = 10;
            k.priceTick = 1;
            Stores().contracts.Add(k);
        }
        S().TradingPage = TradingPage::Trade;
    }
    void TearDown() override {
        IsForlinkSystem = 0;
        // Takes the sink out before the base fixture is torn down, so later tests do not play into
        // a sink left over from this one.
        VxSetSoundOutput(nullptr);
        EventsTest::TearDown();
    }
    const Trade_Lite& StoredTrade(int i) { return Stores().trades.GetItems()[i]; }
    const InvestorPosition_Lite& Line(int i) { return Stores().positions.GetItems()[i]; }
};

// The order panel's closable line is counted again after each booked trade: the order's push comes first, when the
// lines still hold the volume the trade then closes.
struct ClosableLineView : vxtest::UnseenListsView {
    int shown = 0;
    void ShowClosableVolumes() override { ++shown; }
};

class ClosableLine : public TradesAndPositions {
  protected:
    // The view is hooked in by the constructor, so it is already in place when SetUp and the first
    // event run.
    ClosableLine() { frame_.lists = &view_; }
    ClosableLineView view_;
};

// Two trades are booked and raise the count to 1 and 2. The third arrives while a positions list
// is awaited and must leave it at 2.
TEST_F(ClosableLine, IsCountedAgainAfterEveryBookedTrade) {
    Send(22, Record(Trade("T1", "1", "cu2601", '0', '0', 2, 50000)));
    EXPECT_EQ(view_.shown, 1);
    Send(22, Record(Trade("T2", "2", "cu2601", '1', '3', 1, 50010)));
    EXPECT_EQ(view_.shown, 2);
    // A trade already in a positions list on its way is not booked here: nothing changed to count again.
    S().PositionsAwaited = true;
    Send(22, Record(Trade("T3", "3", "cu2601", '1', '3', 1, 50010)));
    EXPECT_EQ(view_.shown, 2);
    ExpectAllHandedBack();
}

// A close-today '3' survives only where the exchange separates today's positions or where the
// contract is unknown, as zz0000 is. On DCE it becomes the plain close '1'. The offsets '4' and
// '2' also end up as '1', and an open '0' is left alone.
TEST_F(TradesAndPositions, CloseOffsetsAreStoredAsTheExchangeKeepsThem) {
    struct Case {
        const char* code;
        char offset, stored;
    } cases[] = {{"m2601", '3', '1'}, {"cu2601", '3', '3'}, {"cu2601", '4', '1'},
                 {"m2601", '2', '1'}, {"zz0000", '3', '3'}, {"m2601", '0', '0'}};
    int n = 0;
    for (const Case& c : cases) {
        // A fresh trade id for each case keeps the case from being dropped as a duplicate, which
        // would also shift the index n - 1 read below.
        Send(22, Record(Trade(std::to_string(++n).c_str(), "1", c.code, '0', c.offset, 1, 100)));
        EXPECT_EQ(StoredTrade(n - 1).offsetFlag, c.stored) << c.code << " " << c.offset;
    }
    ExpectAllHandedBack();
}

// Id and order reference together identify a trade. T1 of order 7 counts once although it is sent
// twice, and T1 of order 8 is a trade of its own, so the line holds 2 + 1 = 3 and not 5.
TEST_F(TradesAndPositions, ATradePushedTwiceIsStoredAndBookedOnce) {
    Send(22, Record(Trade("T1", "7", "m2601", '0', '0', 2, 3000)));
    Send(22, Record(Trade("T1", "7", "m2601", '0', '0', 2, 3000)));
    Send(22, Record(Trade("T1", "8", "m2601", '0', '0', 1, 3000)));  // another order's trade of that number
    EXPECT_EQ(Stores().trades.GetCount(), 2);
    ASSERT_EQ(Stores().positions.GetCount(), 1);
    EXPECT_EQ(Line(0).volume, 3);
    // The link event count matches the three pushes, so the repeated trade is counted here even
    // though it is not booked.
    EXPECT_EQ(frame_.LinkEvents(), 3);
    ExpectAllHandedBack();
}

TEST_F(TradesAndPositions, TradesOfOneOrderAreSummedIntoOneRowPerOrder) {
    S().TradeListMode = 1;
    Send(22, Record(Trade("1", "7", "m2601", '0', '0', 2, 100, "10:00:01")));
    Send(22, Record(Trade("2", "7", "m2601", '0', '0', 1, 103, "10:00:02")));
    Send(22, Record(Trade("3", "8", "m2601", '0', '0', 1, 99)));
    const auto& rows = Lists().TradeRows();
    ASSERT_EQ(rows.size(), 2u);
    // Order 7 has 2 lots at 100 and 1 at 103: volume 3, price (200 + 103) / 3 = 101, weighted by
    // volume, where a plain mean would give 101.5. The row shows the time of the later fill. Order
    // 8 came last and stands on top as row 0.
    EXPECT_EQ(rows[1].columns[5], "3");
    EXPECT_EQ(rows[1].columns[4], "101");
    EXPECT_EQ(rows[1].columns[0], "10:00:02");
    EXPECT_EQ(rows[0].columns[7], "8");
    // Per contract: a buy-open and a buy-close are two rows, two buy-opens of different orders one.
    S().TradeListMode = 2;
    // Emptying the store and rebuilding under the new mode removes the first three trades.
    // Otherwise their buy-opens of the same contract would be added to the sums checked below.
    Stores().trades.SetCount(0);
    Lists().RebuildTrades();
    Send(22, Record(Trade("4", "9", "m2601", '0', '0', 1, 100)));
    Send(22, Record(Trade("5", "10", "m2601", '0', '0', 1, 110)));
    Send(22, Record(Trade("6", "11", "m2601", '0', '1', 1, 110)));
    ASSERT_EQ(rows.size(), 2u);
    // Orders 9 and 10 fall into one row of volume 2 at (100 + 110) / 2 = 105. The buy-close has a
    // row of its own above it.
    EXPECT_EQ(rows[1].columns[5], "2");
    EXPECT_EQ(rows[1].columns[4], "105");
}

TEST_F(TradesAndPositions, AFillPlaysTheSoundAndATradeOfNoVolumeChangesNothing) {
    // The sound the build made, laid into the program folder as the program ships it.
    const std::string name = "成交.wav";  // the program's own spelling
    std::filesystem::copy_file(std::string(VX_GENERATED_SOUNDS) + "/" + name, tree_.Program() + "/" + name);
    // The test keeps its own shared handle on the sink, so it can still read the count after
    // handing the sink over.
    auto sink = std::make_shared<SoundSink>();
    VxSetSoundOutput(sink);
    Shown().openable = "可买开:5";
    // The label is filled beforehand so that the test can tell an untouched label from a cleared
    // one: a volume of 0 must neither store, book nor reset anything.
    Send(22, Record(Trade("1", "7", "m2601", '0', '0', 0, 100)));
    EXPECT_EQ(Stores().trades.GetCount(), 0);
    EXPECT_EQ(Stores().positions.GetCount(), 0);
    EXPECT_EQ(Shown().openable, "可买开:5");
    Send(22, Record(Trade("2", "7", "m2601", '0', '0', 1, 100)));
    EXPECT_EQ(sink->WaitFor(1), 1) << "one fill, one sound";
    EXPECT_EQ(Shown().openable, "可 开: ") << "the volume figures of before the fill go";
    ExpectAllHandedBack();
}

// The position record gives only the total of 5 lots. Today's part comes from the stored trades,
// so the opening trade of 2 lots has to be sent first, and the remaining 3 are yesterday's.
TEST_F(TradesAndPositions, APositionOnASeparatingExchangeSplitsIntoYesterdaysAndTodaysPart) {
    Send(22, Record(Trade("1", "7", "cu2601", '0', '0', 2, 70000)));
    S().TradingPage = TradingPage::PositionsAwaited;
    Ev().QueryPositions();
    Send(11, Record(Position("cu2601", '2', 5, 69000, 69000)));
    Send(11, Record(Position("m2601", '3', 0, 3000, 3000)));  // no volume: skipped
    // An event without data ends the list. Only after it are the finished lines looked at, and the
    // login step goes on.
    Send(11, 0);
    ASSERT_EQ(Stores().positions.GetCount(), 2);
    EXPECT_EQ(Line(0).positionKind, 1);
    EXPECT_EQ(Line(0).volume, 3);
    // Yesterday's price is what is left once today's cost is taken out: (345000 - 140000) / 3,
    // about 68333.33. Today's part keeps its trade price of 70000.
    EXPECT_NEAR(Line(0).openAvgPrice, (5 * 69000.0 - 2 * 70000.0) / 3, 1e-6);
    EXPECT_EQ(Line(1).positionKind, 2);
    EXPECT_EQ(Line(1).volume, 2);
    EXPECT_DOUBLE_EQ(Line(1).openAvgPrice, 70000);
    EXPECT_EQ(Lib().journal.back(), "QueryBank") << "the login goes on to the banks";
    ExpectAllHandedBack();
}

TEST_F(TradesAndPositions, TotalPricesAreDividedByTheContractMultipleAndAMultipleOfZeroGivesZero) {
    Ev().QueryPositions();
    // Form 1: 60000 / (2 * 10) = 3000 for the open price and 62000 / 20 = 3100 for the average.
    Send(11, Record(Position("m2601", '2', 2, 60000, 62000, 1)));
    // Form 2: the difference of 200 over 2 * 10 units is 10 per unit, which added to 3100 gives
    // the 3110 checked below. The open price is already a unit price.
    Send(11, Record(Position("m2601", '3', 2, 3000, 200, 2, 3100)));
    // The multiple changes between two records of one list. The first line still expects prices
    // divided by 10, so conversion has to happen as a record arrives and not when the list ends.
    Stores().contracts.GetItems()[1].contractMultiple = 0;
    Send(11, Record(Position("m2601", '2', 1, 60000, 62000, 1)));
    Send(11, 0);
    ASSERT_EQ(Stores().positions.GetCount(), 3);
    EXPECT_DOUBLE_EQ(Line(0).openAvgPrice, 3000);
    EXPECT_DOUBLE_EQ(Line(0).positionAvgPrice, 3100);
    EXPECT_DOUBLE_EQ(Line(2).positionAvgPrice, 3110) << "a short: the price at 56 plus the difference per unit";
    EXPECT_DOUBLE_EQ(Line(1).openAvgPrice, 0);
    EXPECT_DOUBLE_EQ(Line(1).positionAvgPrice, 0);
}

TEST_F(TradesAndPositions, TheMaximumVolumeFitsOnlyThePanelsContractAndAsksTheNextQuery) {
    // Counts over the whole call log, so the numbers expected below are running totals, not calls
    // since the last event.
    auto asked = [&] { return std::count(account_.calls.begin(), account_.calls.end(), "max volume state"); };
    // The panel holds the code in capitals while the answers come in small letters, so the match
    // must ignore case.
    S().OrderPanelCode = "M2601";
    S().OrderPanelOffset = '0';
    auto answer = [](const char* code, char direction, char offset, int volume) {
        MaxVolumeRecord m;
        memset(&m, 0, sizeof m);
        snprintf(m.code, sizeof m.code, "%s", code);
        m.direction = direction;
        m.offsetFlag = offset;
        m.hedgeFlag = '1';
        m.volume = volume;
        return m;
    };
    Send(15, Record(answer("m2601", '0', '0', 12)));
    EXPECT_EQ(Shown().panelA.text, "可买开:12");
    EXPECT_EQ(Shown().panelA.colour, kAccountBlue);
    EXPECT_EQ(asked(), 1) << "the sell side asked next";
    Send(15, Record(answer("m2601", '1', '0', 7)));
    EXPECT_EQ(Shown().panelA.text, "可买开:12 可卖开:7");
    EXPECT_EQ(Lib().journal.back(), "QueryTradingAccount") << "then the funds";
    Send(15, Record(answer("cu2601", '0', '0', 3)));
    EXPECT_EQ(Shown().panelA.text, "可买开:12 可卖开:7") << "another contract: no text";
    EXPECT_EQ(asked(), 2) << "but the next query all the same";
    // The third argument marks the event as failed. The error text replaces the whole line,
    // including the volumes shown so far.
    Send(15, 0, 1);
    EXPECT_EQ(Shown().panelA.text, "查询可订转数量失败，系统内存不足。");
    EXPECT_EQ(Shown().panelA.colour, kAccountRed);

    // Panel B: its openable-volume label, which the sell side carries on.
    S().OrderPanelMode = 1;
    Send(15, Record(answer("m2601", '0', '0', 4)));
    Send(15, Record(answer("m2601", '1', '0', 2)));
    EXPECT_EQ(Shown().openable, "可买开:4 可卖开:2");
    EXPECT_EQ(Shown().panelA.text, "查询可订转数量失败，系统内存不足。") << "panel A's line is not panel B's";
    ExpectAllHandedBack();
}

TEST_F(TradesAndPositions, TheFundsReportFillsThePanelAndTheQueryPage) {
    tree_.WriteFile("VexaUser/funds.txt", "静态权益: 100.00\r\n");
    // The payload is the statement file's path, a nul, the two amounts as 8 raw bytes each, and a
    // closing text. The nul must be pushed on its own, because appending a C string stops before
    // it.
    auto funds = [](double available, double withdrawable) {
        std::string r = "..\\..\\VexaUser\\funds.txt";
        r.push_back('\0');
        r.append(reinterpret_cast<const char*>(&available), 8);
        r.append(reinterpret_cast<const char*>(&withdrawable), 8);
        r += "12.5%";
        return Text(r);
    };
    Shown().panelA.text = "可买开:12 可卖开:7";
    S().WithdrawalFloor = 500;
    // The funds are added behind the volumes already on the line, and 2345.678 is rounded to
    // 2345.68.
    Send(10, funds(2345.678, 1000));
    EXPECT_EQ(Shown().panelA.text, "可买开:12 可卖开:7 资金: 2345.68");
    EXPECT_EQ(S().FundsText, "静态权益: 100.00\r\n");
    EXPECT_FALSE(tree_.Exists("VexaUser/funds.txt")) << "the statement file goes";
    EXPECT_EQ(S().BankNotice, "交易期间，出金下限为500元。");
    EXPECT_EQ(S().Withdrawable, "1000.00");
    Send(10, funds(0, 0));
    EXPECT_EQ(Shown().panelA.text, "可买开:12 可卖开:7 资金: 2345.68") << "no funds: the labels stay";
    Send(10, 0, 1);
    EXPECT_EQ(Shown().query.text, "查询失败，系统内存不足。");
    ExpectAllHandedBack();
}

// The funds go where the panel mode shows them; panel A's line carries on only from open volumes it shows.
TEST_F(TradesAndPositions, TheFundsGoToThePanelOfTheModeAfterWhatItShows) {
    tree_.WriteFile("VexaUser/funds.txt", "");
    auto funds = [this] {
        // A funds report deletes the file it names, so it is written anew for every event.
        tree_.WriteFile("VexaUser/funds.txt", "");
        std::string r = "..\\..\\VexaUser\\funds.txt";
        r.push_back('\0');
        // Only the withdrawable amount is zero here. That does not count as "no funds", so the
        // labels are still updated.
        const double available = 800.5, withdrawable = 0;
        r.append(reinterpret_cast<const char*>(&available), 8);
        r.append(reinterpret_cast<const char*>(&withdrawable), 8);
        return Text(r);
    };
    // Mode 0 writes to panel A, 1 to panel B and 2 to the quick order. In the first case the old
    // 100.00 is replaced, not followed by a second figure.
    const struct {
        int mode;
        const char* shownBefore;  // panel A's line as the frame left it
        const char* panelA;
        const char* panelB;
        const char* quickOrder;
    } cases[] = {
        {0, "可买开:3 资金: 100.00", "可买开:3 资金: 800.50", "", ""},
        // Closable volumes the frame wrote after the open volumes: the funds do not bring the open ones back.
        {0, "可买平: 1  可卖平: 0", "资金: 800.50", "", ""},
        {1, "可买开:3", "可买开:3", "800.50", ""},
        {2, "可买开:3", "可买开:3", "", "800.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownBefore);
        S().OrderPanelMode = c.mode;
        // The three targets are reset for each case, so a figure written under the previous mode
        // cannot pass for this one's.
        Shown().panelA = {c.shownBefore, kAccountBlue, true};
        Shown().panelBFunds.clear();
        Shown().quickOrderFunds.clear();
        Send(10, funds());
        EXPECT_EQ(Shown().panelA.text, c.panelA);
        EXPECT_EQ(Shown().panelA.colour, kAccountBlue);
        EXPECT_EQ(Shown().panelBFunds, c.panelB);
        EXPECT_EQ(Shown().quickOrderFunds, c.quickOrder);
    }
    ExpectAllHandedBack();
}

}  // namespace
