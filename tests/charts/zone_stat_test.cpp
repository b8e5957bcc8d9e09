// The interval statistics dialog: the range snapped inward to the nearest bars and posted by value, the figures by
// market kind (settlement base of futures day bars, open-interest change, amount units, empty fields of FX and of
// a range without volume), and the up-downs that move the range's ends but keep two bars.
#include "charts/zone_stat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/refer_mgr.h"
#include "core/window_messages.h"
#include "marketdata/data_records.h"
#include "marketdata/market_info.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/table_fixture.h"

namespace {

using vxtest::MarketSetup;
using vxtest::MarketTree;

// These are positions in the list Setups() returns, not the markets' ids (1000, 2000, 3000) or
// kinds. Ref(), Display() and GetMarket() take the position, so the two orders have to agree.
constexpr int kStocks = 0, kFutures = 1, kForex = 2;

class ZoneStat : public ::testing::Test {
  protected:
    // The name tables go in before Init(), which loads the markets. The window comes next, and
    // clearing the recorder last means Results() holds only what a test's own dialogs post.
    ZoneStat() : markets(Setups()) {
        markets.NameTable("stk", {{"600000", "浦发银行", 0}});
        markets.NameTable("fut", {{"rb2405", "螺纹2405", 0}});
        markets.NameTable("fx", {{"EURUSD", "欧元美元", 0}});
        ready = markets.Init();
        chart = nettest::MakeRecordingWindow();
        nettest::Recorded().clear();
    }
    ~ZoneStat() override { DestroyWindow(chart); }
    // Static, because the constructor's initializer list calls it to build the first member.
    // Futures and forex start as copies of the stock setup, so a field set there and not
    // overridden carries over to both.
    static std::vector<MarketSetup> Setups() {
        MarketSetup stocks;
        stocks.id = 1000, stocks.kind = kMarketStocks, stocks.folder = "stk";
        MarketSetup futures = stocks;
        futures.id = 2000, futures.kind = kMarketFutures, futures.folder = "fut";
        MarketSetup forex = stocks;
        forex.id = 3000, forex.kind = kMarketForex, forex.folder = "fx";
        return {stocks, futures, forex};
    }
    static STKPTR Ref(int market) {
        STKPTR p(static_cast<uint8_t>(market), 0, 0);
        p.Validate();
        return p;
    }
    // A bar at a market time of 2024-03-12 (hour, minute) or, with day set, at that day's midnight.
    static BarRecord Bar(int day, int hour, int minute, int close, double volume = 100, float amount = 0,
                         uint32_t interest = 0, int settlement = 0) {
        // Prices are in thousandths, and the other three are offsets from the close: a close of
        // 10200 gives an open of 9200 (9.20), a high of 12200 and a low of 7200. The four differ,
        // so an expected text tells which price a field was taken from.
        BarRecord b{};
        b.time = PackedDateTime::Make(2024, 3, day, hour, minute).Value();
        b.open = close - 1000;
        b.high = close + 2000;
        b.low = close - 3000;
        b.close = close;
        b.volume = volume;
        b.amount = amount;
        b.openInterest = interest;
        b.settlement = settlement;
        return b;
    }
    // Bars carry market time while the dialog is given its range in display time, so the tests
    // state both ends in market time and convert them here.
    static PackedDateTime Display(int market, int day, int hour, int minute) {
        return ReferMgr().MarketToDisplay(static_cast<uint8_t>(market),
                                          PackedDateTime::Make(2024, 3, day, hour, minute));
    }
    static std::string Text(TXPPriceEdit* e) { return AnsiString(e->Text).c_str(); }
    // The result is posted, not sent, so the chart's queue has to be drained before the recorder
    // can show it. Without the drain a check for no messages would prove nothing.
    std::vector<nettest::Posted> Results() {
        vxtest::Drain(chart);
        return nettest::RecordedOf(WM_ZONE_STAT_RESULT, chart);
    }

    MarketTree markets;
    // An ASSERT cannot be used in a constructor, so Init()'s result is kept here and each test
    // asserts it before touching any market.
    bool ready = false;
    HWND chart = nullptr;
};

}  // namespace

TEST_F(ZoneStat, TheRangeSnapsInwardToItsBarsAndTheChartIsToldTheTimesByValue) {
    ASSERT_TRUE(ready);
    // 09:32 has no bar; after 09:34 nothing until 09:40.
    std::vector<BarRecord> bars = {Bar(12, 9, 30, 10000), Bar(12, 9, 31, 10100), Bar(12, 9, 33, 10200),
                                   Bar(12, 9, 34, 10300), Bar(12, 9, 40, 10400)};
    uint32_t count = static_cast<uint32_t>(bars.size());
    // The first bar at or after 09:32 is index 2 (09:33) and the last at or before 09:38 is index
    // 3 (09:34), giving 3 - 2 + 1 = 2 bars.
    TZoneStatDlg dialog(nullptr, chart, Ref(kStocks), 1, bars.data(), count, Display(kStocks, 12, 9, 32),
                        Display(kStocks, 12, 9, 38));
    EXPECT_EQ(dialog.firstBar, 2);
    EXPECT_EQ(dialog.lastBar, 3);
    EXPECT_EQ(dialog.Label14->Caption, AnsiString("共2个"));
    EXPECT_EQ(dialog.Caption, AnsiString("浦发银行 区间统计"));
    EXPECT_EQ(Text(dialog.XPPriceEdit1), "9.20");   // the open of 09:33
    EXPECT_EQ(Text(dialog.XPPriceEdit4), "10.30");  // the close of 09:34
    const auto posted = Results();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].w, bars[2].time);
    // The message's second parameter is signed, so it is narrowed back to the 32-bit packed time
    // before the comparison.
    EXPECT_EQ(static_cast<uint32_t>(posted[0].l), bars[3].time);

    // Minutes with no bar between them: nothing found, nothing told.
    nettest::Recorded().clear();
    // The first bar at or after 09:35 is index 4 (09:40) and the last at or before 09:39 is index
    // 3, so the ends cross and the range holds no bar.
    TZoneStatDlg empty(nullptr, chart, Ref(kStocks), 1, bars.data(), count, Display(kStocks, 12, 9, 35),
                       Display(kStocks, 12, 9, 39));
    EXPECT_EQ(empty.firstBar, -1);
    EXPECT_EQ(empty.Label14->Caption, AnsiString("共0个"));
    EXPECT_EQ(Text(empty.XPPriceEdit1), "");
    EXPECT_EQ(Text(empty.XPPriceEdit9), "");
    EXPECT_TRUE(Results().empty());
}

TEST_F(ZoneStat, FuturesDayBarsChangeFromTheFirstSettlementAndShowTheOpenInterestChange) {
    ASSERT_TRUE(ready);
    std::vector<BarRecord> bars = {Bar(11, 0, 0, 100000, 10, 0, 5000, 90000), Bar(12, 0, 0, 99000, 30, 0, 4200)};
    uint32_t count = 2;
    const struct {
        int agentType;
        const char* change;
    } cases[] = {{7, "+10.00%"}, {1, "-1.00%"}};  // day bars from 90, minute bars from the close of 100
    // Both cases end at the close of 99 and differ only in the base: (99 - 90) / 90 is +10.00%,
    // (99 - 100) / 100 is -1.00%. The other figures do not depend on the agent type: open interest
    // 4200 - 5000 = -800, volume 10 + 30 = 40.
    for (const auto& c : cases) {
        TZoneStatDlg dialog(nullptr, chart, Ref(kFutures), c.agentType, bars.data(), count, Display(kFutures, 11, 0, 0),
                            Display(kFutures, 12, 0, 0));
        ASSERT_EQ(dialog.lastBar, 1) << c.agentType;
        EXPECT_EQ(Text(dialog.XPPriceEdit8), c.change) << c.agentType;
        EXPECT_EQ(dialog.Label8->Caption, AnsiString("仓差"));
        EXPECT_EQ(Text(dialog.XPPriceEdit6), "-800");
        EXPECT_EQ(Text(dialog.XPPriceEdit5), "40");
        EXPECT_FALSE(dialog.XPPriceEdit10->Visible);  // futures keep no finance records
    }
    // Day bars show the date alone; the minute bars of the up-down test show hour and minute as
    // well.
    TZoneStatDlg days(nullptr, chart, Ref(kFutures), 7, bars.data(), count, Display(kFutures, 11, 0, 0),
                      Display(kFutures, 12, 0, 0));
    EXPECT_EQ(AnsiString(days.XPEdit1->Text), AnsiString("2024-03-11"));
}

TEST_F(ZoneStat, AmountsInUnitsAndTheTurnoverOfAStock) {
    ASSERT_TRUE(ready);
    // The field counts in units of 10,000 shares, so the volume of 100 used below is 100 / 20,000
    // = 0.50% turnover.
    GetMarket(kStocks)->finance[0].circulatingShares = 2;  // 20,000 shares
    const struct {
        float amount;
        const char* text;
    } cases[] = {{123456789.f, "1.23亿"}, {12345.f, "1.23万"}, {1234.5f, " 1234.50"}, {2.5e12f, "2.50万亿"}};
    for (const auto& c : cases) {
        std::vector<BarRecord> bars = {Bar(12, 10, 0, 10000, 100, c.amount)};
        uint32_t count = 1;
        // Both ends name the same minute, so a range of one bar is accepted here, although the
        // up-downs never narrow a range that far.
        TZoneStatDlg dialog(nullptr, chart, Ref(kStocks), 1, bars.data(), count, Display(kStocks, 12, 10, 0),
                            Display(kStocks, 12, 10, 0));
        EXPECT_EQ(Text(dialog.XPPriceEdit6), c.text);
        EXPECT_EQ(dialog.Label8->Caption, AnsiString("成交额"));
        EXPECT_TRUE(dialog.XPPriceEdit10->Visible);
        EXPECT_EQ(Text(dialog.XPPriceEdit10), "0.50%");
        // This stays at the bar's close of 10.00 for all four amounts, so it is not the amount
        // divided by the volume.
        EXPECT_EQ(Text(dialog.XPPriceEdit7), "10.00");
    }
}

TEST_F(ZoneStat, ForexAndRangesWithoutVolumeLeaveTheirFieldsEmpty) {
    ASSERT_TRUE(ready);
    std::vector<BarRecord> bars = {Bar(12, 10, 0, 0, 0, 500), Bar(12, 10, 1, 0, 0, 700)};
    // With a close of 0 the lows are -3000, so the range has a real spread of 8000 and the 0.00%
    // amplitude below comes from the zero base, not from equal prices.
    bars[0].high = bars[1].high = 5000;
    uint32_t count = 2;
    TZoneStatDlg fx(nullptr, chart, Ref(kForex), 1, bars.data(), count, Display(kForex, 12, 10, 0),
                    Display(kForex, 12, 10, 1));
    EXPECT_EQ(Text(fx.XPPriceEdit5), "");
    EXPECT_EQ(Text(fx.XPPriceEdit6), "");
    EXPECT_EQ(Text(fx.XPPriceEdit7), "");
    // The same bars as for forex, so the difference comes from the market kind: a stock still
    // shows its volume of 0, and only the field that needs a volume to divide by is empty.
    TZoneStatDlg stock(nullptr, chart, Ref(kStocks), 1, bars.data(), count, Display(kStocks, 12, 10, 0),
                       Display(kStocks, 12, 10, 1));
    EXPECT_EQ(Text(stock.XPPriceEdit5), "0");
    EXPECT_EQ(Text(stock.XPPriceEdit7), "");
    // A base of 0 changes nothing and has no amplitude.
    EXPECT_EQ(Text(stock.XPPriceEdit8), "+0.00%");
    EXPECT_EQ(Text(stock.XPPriceEdit9), "0.00%");
}

TEST_F(ZoneStat, TheUpDownsMoveTheEndsOneBarButKeepTwoBarsAndStayInTheSeries) {
    ASSERT_TRUE(ready);
    std::vector<BarRecord> bars;
    for (int i = 0; i < 5; ++i) bars.push_back(Bar(12, 10, i, 10000 + 100 * i));
    uint32_t count = 5;
    TZoneStatDlg dialog(nullptr, chart, Ref(kStocks), 1, bars.data(), count, Display(kStocks, 12, 10, 1),
                        Display(kStocks, 12, 10, 3));
    dialog.Show();
    // A click near the top edge means up, one near the bottom means down; up moves an end later.
    // The position must be back at 0 after each press, so that every press counts as one step and
    // none add up.
    auto press = [&](TXPUpDown* u, bool up) {
        vxtest::Click(u->Handle, u->Width / 2, up ? 2 : u->Height - 3);
        vxtest::Drain(u->Handle);
        EXPECT_EQ(u->GetPosition(), 0);
    };
    // The steps build on one another from the opening range 1 to 3, so their order matters. From 3
    // to 4 either inward move would leave a single bar, and both are refused.
    const struct {
        bool firstEnd, up;
        int first, last;
    } steps[] = {
        {true, false, 0, 3},   // first earlier
        {true, false, 0, 3},   // not before the series
        {false, true, 0, 4},   // last later
        {false, true, 0, 4},   // not past the series
        {true, true, 1, 4},    // first later
        {true, true, 2, 4},    // first later
        {true, true, 3, 4},    // first later, two bars left
        {true, true, 3, 4},    // refused: the first would reach the last
        {false, false, 3, 4},  // refused likewise for the last
    };
    for (const auto& s : steps) {
        press(s.firstEnd ? dialog.XPUpDown1 : dialog.XPUpDown2, s.up);
        EXPECT_EQ(dialog.firstBar, s.first);
        EXPECT_EQ(dialog.lastBar, s.last);
    }
    // The labels follow the moves: bars 3 to 4 count as two, and the start reads 10:03, the time
    // of bar 3.
    EXPECT_EQ(dialog.Label14->Caption, AnsiString("共2个"));
    EXPECT_EQ(AnsiString(dialog.XPEdit1->Text), AnsiString("2024-03-12 10:03"));
}
