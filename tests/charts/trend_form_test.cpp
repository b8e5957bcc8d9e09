// The trend chart view: how a cell's saved state opens it (mode flags, pane counts), the data agents it holds for
// each face, and the view commands that change its contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "charts/trend_paint_tools.h"
#include "core/window_messages.h"
#include "marketdata/base_price.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "views/contract_step_list.h"
#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

// The flag passed in is not acted on while the view is being created: OpenTrend returns once the
// chart is shown, and the switch comes later through the page's queue. The test therefore pumps
// until the tick flag appears and compares Current() with the chart, which proves that the page
// kept the view rather than making a new one.
TEST_F(TrendFormTest, SavedTickFlagOpensAsMinuteTrendAndSwitchesAtFirstShowButAnIndexClearsTheFlags) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0), kTrendTickChart);
    ASSERT_TRUE(chart);
    // The page handles the posted switch: the same view now shows the tick chart.
    ASSERT_TRUE(PumpUntil([&] { return Current() == chart && (chart->attr.modeBits & kTrendTickChart) != 0; }));
    // The mark that put the switch off has to be gone once the switch is made, while the tick flag
    // itself stays.
    EXPECT_EQ(chart->attr.modeBits & kTrendTickAtFirstShow, 0);
    // -1 stands for no agent; the tick chart needs one for the deals besides the agent for the
    // minute points.
    EXPECT_NE(chart->dealsAgent, -1);
    EXPECT_FALSE(chart->N13->GetVisible());

    // Both flags are given so that neither survives for an index. The Drain below lets a switch
    // that was wrongly posted run before the flags are read.
    TRendForm* index = OpenTrend(Ref(kStocks, 1), kTrendTickChart | kTrendDealPage);
    ASSERT_TRUE(index);
    Drain();
    EXPECT_EQ(index->attr.modeBits, 0);
    EXPECT_FALSE(index->Panel2->GetVisible());
}

TEST_F(TrendFormTest, PaneCountsOfTheCellOpenAsOneOrTwoPanes) {
    ASSERT_TRUE(ready);
    const struct {
        int saved, panes;
        // Of the saved counts tried, 1 alone gives a single pane, with the price pane taking the
        // whole height (ratio 1.0). An unset 0 and the larger 3 and 4 fall back to two panes, with
        // 0.7 of the height for the price.
        float ratio;
    } cases[] = {{0, 2, 0.7f}, {1, 1, 1.0f}, {2, 2, 0.7f}, {3, 2, 0.7f}, {4, 2, 0.7f}};
    for (const auto& c : cases) {
        TRendForm* chart = OpenTrend(Ref(kFutures, 0), 0, c.saved);
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->paneCount, c.panes) << c.saved;
        EXPECT_FLOAT_EQ(chart->MultiTrend.GetPaneRatio(), c.ratio) << c.saved;
        EXPECT_EQ(chart->N8->GetChecked(), c.panes == 2) << c.saved;
        EXPECT_EQ(chart->N7->GetChecked(), c.panes == 1) << c.saved;
    }
}

}  // namespace

namespace {

using namespace vxtest;

// The notifications are sent, not posted, so the handler has finished when SendMessageA returns
// and the fields can be read at once, before the queue gets a turn.
TEST_F(TrendFormTest, DataNotificationsShowProgressAndCoalesceRepaintsOutsideTheDealPage) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    // With the timer stopped, the repaint mark can be cleared here by the direct Timer1Timer calls
    // and not by a tick that happens to fall between two checks.
    chart->Timer1->SetEnabled(false);
    // The first message parameter is the progress in percent and the second names the agent. A
    // value such as 37 is stored and asks for no repaint, as no new data is ready yet.
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, 37, chart->trendAgent);
    EXPECT_EQ(chart->LoadPercent, 37);
    EXPECT_EQ(chart->RepaintPending, 0);

    // Zero means that the data is in, not that nothing is loaded: the percentage goes to 100 and a
    // repaint is marked.
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, 0, chart->trendAgent);
    EXPECT_EQ(chart->LoadPercent, 100);
    EXPECT_EQ(chart->RepaintPending, 1);
    // Not while overlays are being added; once they are, the timer repaints and clears the mark.
    chart->Busy = 1;
    // A busy chart leaves the mark standing, so the repaint is put off and not lost.
    chart->Timer1Timer(chart->Timer1);
    EXPECT_EQ(chart->RepaintPending, 1);
    chart->Busy = 0;
    chart->Timer1Timer(chart->Timer1);
    EXPECT_EQ(chart->RepaintPending, 0);

    // On the deal page a notification repaints when the queue turns, not at the timer.
    chart->ShowSubPage(28);
    Drain();
    EXPECT_TRUE(chart->Panel2->GetVisible());
    // No Drain may come between this message and the two checks, since the posted repaint would
    // then be done and RenderPosted would be false again.
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, 0, chart->dealsAgent);
    EXPECT_EQ(chart->RepaintPending, 0);
    EXPECT_TRUE(chart->RenderPosted());
}

// The day the chart asked for is painted when its reply comes in, with the live data's timer stopped: the reply's
// points are on the chart after the queue's turn.
TEST_F(TrendFormTest, TheDayThatArrivesIsPaintedWithoutWaitingForTheTimer) {
    ASSERT_TRUE(ready);
    // The market's clock is set before the trade date is computed from it, and both before the
    // chart opens, so that the chart's day is 2024-03-12, the date of the file SeedTrendDay
    // writes.
    TMarketData* m = GetMarket(kFutures);
    m->marketState = kMarketRunning;
    m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
    m->ComputeTradeDate();
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->Timer1->SetEnabled(false);
    ASSERT_TRUE(chart->MultiTrend.GetDay(0));
    // No trend file has been seeded yet, so the day exists but is empty; any points found later
    // must have come with the reply.
    ASSERT_EQ(chart->MultiTrend.GetDay(0)->GetPointCount(), 0);
    const uint32_t paints = chart->paintCount;

    SeedTrendDay(60);
    // The file has to be written before the push, because the push tells the agent to read it.
    // Drain then runs the repaint that the notification posted.
    ASSERT_TRUE(DataAgentOnServerPush(kServerPushTrend, kAgentLoaded, Ref(kFutures, 0)));
    Drain();
    EXPECT_GT(chart->paintCount, paints);
    EXPECT_GT(chart->MultiTrend.GetDay(0)->GetPointCount(), 0);
    // A mark left here would mean that the repaint was handed to the timer, which is stopped and
    // would never do it.
    EXPECT_EQ(chart->RepaintPending, 0);
}

TEST_F(TrendFormTest, ForcedReloadDeletesTheCacheFilesOnceWithinTwoSecondsOfTheSameContract) {
    ASSERT_TRUE(ready);
    ScriptedClient::Log log;
    SetInfoClient(new ScriptedClient(&log));
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const char* caches[] = {"shfe/tick/cu2405.tk1", "shfe/htrend/cu2405.ot4", "shfe/trend/cu2405.tr4",
                            "shfe/tick/cu2405.nt2"};
    // The content is a dummy byte, as the test looks at nothing but whether each file exists.
    auto seed = [&] {
        for (const char* c : caches) markets.DataFile(c, "x");
    };
    // Counts the missing files, so 4 means that all were deleted and 0 that all were kept.
    auto deleted = [&] {
        int n = 0;
        for (const char* c : caches) n += markets.DataExists(c) ? 0 : 1;
        return n;
    };
    seed();
    chart->ReloadData();
    EXPECT_EQ(deleted(), 4);
    // The files are put back so that the second reload has something to delete; keeping all four
    // shows that it was held off. Both calls must fall within the two seconds for this to hold.
    seed();
    chart->ReloadData();
    EXPECT_EQ(deleted(), 0);
    // Another contract reloaded in between lets the first one reload again.
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kFutures, 1), 0, 0);
    // The files from the second seeding are still there and belong to cu2405. Reloading cu2406
    // replaces the remembered contract, so the last reload of cu2405 deletes them although its two
    // seconds may not be over.
    chart->ReloadData();
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kFutures, 0), 0, 0);
    chart->ReloadData();
    EXPECT_EQ(deleted(), 4);
    // The client was given the address of the local log, so it is taken down while the log still
    // exists.
    DestroyInfoClient();
}

TEST_F(TrendFormTest, AnEighthOverlayTheContractItselfOrARepeatIsRefused) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->AddOverlay(Ref(kFutures, 0), true);
    EXPECT_EQ(chart->OverlayCount(), 0);
    // Seven different contracts from several markets, which fill the list to its limit.
    const STKPTR others[] = {Ref(kFutures, 1), Ref(kFutures, 2), Ref(kSpot, 0),    Ref(kForeign, 0),
                             Ref(kStocks, 0),  Ref(kStocks, 1),  Ref(kTreasury, 0)};
    for (const STKPTR& o : others) chart->AddOverlay(o, false);
    EXPECT_EQ(chart->OverlayCount(), 7);
    EXPECT_TRUE(chart->HasOverlays());
    chart->AddOverlay(Ref(kSpot, 0), false);
    EXPECT_EQ(chart->OverlayCount(), 7);
    // A contract not yet in the list, so it is the limit and not the check for repeats that turns
    // it away.
    chart->AddOverlay(STKPTR(static_cast<uint8_t>(kSpot), 0, 3), false);
    EXPECT_EQ(chart->OverlayCount(), 7);
    // The subscription lists the contract and its overlays ahead of anything else.
    EArray<STKMS> list(16);
    chart->CollectStocks(&list);
    // One contract and seven overlays make eight; more entries may follow them, hence no exact
    // count.
    ASSERT_GE(list.GetCount(), 8);
    EXPECT_TRUE(list.GetAt(0) == STKMS(Ref(kFutures, 0)));
    EXPECT_TRUE(list.GetAt(1) == STKMS(Ref(kFutures, 1)));

    chart->N15Click(nullptr);
    EXPECT_EQ(chart->OverlayCount(), 0);
    EXPECT_FALSE(chart->HasOverlays());
}

// The chart owns one reference to its step list. Moving to another contract gives that reference
// up, and as it is the last one the list itself goes.
TEST_F(TrendFormTest, ShowingAContractReleasesAStepListNoOpenerHandedOver) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const STKPTR list[] = {Ref(kFutures, 0), Ref(kFutures, 1)};
    const uint32_t id = NewContractStepList(list, 2);
    ASSERT_NE(id, 0u);
    // Takes the reference on the chart's behalf, as an opener would, before the id is put in the
    // chart. Without it the chart would release a reference nobody had taken.
    AddStepListRef(id);
    chart->stepListId = id;
    // The shown contract again changes nothing.
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kFutures, 0), 0, 0);
    EXPECT_EQ(chart->stepListId, id);
    chart->ViewCommand(ViewCommand::ShowContract, Ref(kFutures, 1), 0, 0);
    EXPECT_EQ(chart->stepListId, 0u);
    EXPECT_EQ(FindContractStepList(id), nullptr);
    EXPECT_EQ(chart->attr.contract.Get().index, Ref(kFutures, 1).index);
}

// The pushed day, 2023-01-05 as a packed date, matches none of the days held. The chart must have
// points beforehand, or a day wrongly emptied would go unnoticed.
TEST_F(TrendFormTest, HistoryOfADayNotShownChangesNothing) {
    ASSERT_TRUE(ready);
    SeedTrendDay(30);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->MultiTrend.GetDayCount(), 1);
    const int before = chart->MultiTrend.GetDay(0)->GetPointCount();
    EXPECT_GT(before, 0);
    chart->ViewCommand(ViewCommand::TrendDayPushed, Ref(kFutures, 0),
                       static_cast<int32_t>(DateTimeParts(2023, 1, 5).ToPacked().Value()), 0);
    EXPECT_EQ(chart->MultiTrend.GetDay(0)->GetPointCount(), before);
}

TEST_F(TrendFormTest, PageTitlesNameTheContractOrShowTheLoadProgress) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    // 100 means loaded and gives the title with the contract's name; a lower percentage gives the
    // progress text instead, as the last check shows with 37.
    chart->ShowDealPageTitle(100);
    EXPECT_EQ(AnsiString(chart->Panel5->GetText()), " 成交明细－沪铜2405(cu2405)    PageUp 上翻、PageDown 下翻");
    chart->ShowDistributionPageTitle(100);
    EXPECT_EQ(AnsiString(chart->Panel4->GetText()), " 价量分布－沪铜2405(cu2405)");
    // The distribution page has to be in front for its title to follow the agent's progress. Drain
    // finishes the page change first, so that nothing left from it can write over the title
    // afterwards.
    chart->ShowSubPage(30);
    Drain();
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, 37, chart->trendAgent);
    EXPECT_EQ(AnsiString(chart->Panel4->GetText()), " 正在读取数据: 37%");
}

// The tick chart's title readouts stand past a heading that reaches their column: their band would cover its end.
TEST_F(TrendFormTest, TheTickChartsReadoutsStartPastALongHeading) {
    ASSERT_TRUE(ready);
    // The long name is set before the chart opens, so its first layout already measures the long
    // heading.
    strcpy(GetNameItem(Ref(kFutures, 0))->name, "沪铜期货主力连续合约");
    TRendForm* chart = OpenTickChart(30);
    ASSERT_TRUE(chart);
    chart->LayoutAndPaint(true);
    char heading[64];
    ContractHeading(Ref(kFutures, 0), heading, sizeof heading);
    HDC dc = GetDC(chart->GetHandle());
    // The text has to be measured in the font the title is drawn with, or the computed end would
    // not match the chart's.
    HFONT font = MakeSchemeFont(kFontChartTitle);
    const int end = chart->Tick.captions[0].x + TextExtent(dc, font, heading).cx;
    DeleteObject(font);
    ReleaseDC(chart->GetHandle(), dc);
    // Guards the test itself: a heading too short to reach the readouts' column would let the last
    // check pass without proving anything.
    ASSERT_GT(end, 103);
    EXPECT_GT(chart->titleEndX, end);
}

TEST_F(TrendFormTest, CursorBoxCaptionsFollowTheMarketAndAPastDayHidesTheChangeRows) {
    ASSERT_TRUE(ready);
    const struct {
        STKPTR contract;
        const char* caption;
        bool noChangeRows;
        int volumeTop;
    } cases[] = {{Ref(kStocks, 0), "金额", true, 74}, {Ref(kFutures, 0), "持仓", false, 132}};
    // Five units a hand: the futures' open interest reads in hands, as on the board.
    GetNameItem(Ref(kFutures, 0))->volumeUnit = 5;
    for (const auto& c : cases) {
        TRendForm* chart = OpenTrend(c.contract);
        ASSERT_TRUE(chart);
        TrendPointGeom point{};
        // Amount and open interest differ, so Label12 tells which was used: the stock shows the
        // amount 4500, the futures 8000 / 5 = 1600 hands.
        point.hour = 10, point.minute = 5, point.rawPrice = 1000, point.volume = 300, point.amount = 4500;
        point.openInterest = 8000;
        chart->DrawCursorBox(0, &point, true, c.noChangeRows);
        EXPECT_EQ(AnsiString(chart->Label11->GetText()), c.caption);
        EXPECT_EQ(chart->Label4->GetTop(), c.volumeTop);
        EXPECT_EQ(chart->Label8->GetVisible(), !c.noChangeRows);
        EXPECT_EQ(AnsiString(chart->Label12->GetText()), c.noChangeRows ? "4500" : "1600");
        // Without a point under the cursor the values are replaced by dashes, so those of the
        // previous point do not stay.
        chart->DrawCursorBox(0, nullptr, true, false);
        EXPECT_EQ(AnsiString(chart->Label7->GetText()), "------");
    }
}

}  // namespace

namespace {

using namespace vxtest;

// Prices at the ends of their range: the cursor box's change and percent are taken after widening them.
TEST_F(TrendFormTest, TheCursorBoxShowsTheWidenedChangeOfPricesAtTheEndsOfTheirRange) {
    ASSERT_TRUE(ready);
    const STKPTR contract = Ref(kFutures, 0);
    TRendForm* chart = OpenTrend(contract);
    ASSERT_TRUE(chart);
    const NAMEITEM* item = GetNameItem(contract);
    // A divisor of 0 in the name table counts as 1000.
    const double divisor = item->divisor ? item->divisor : 1000;
    const struct {
        // Each difference lies outside 32 bits. INT32_MAX from INT32_MIN + 1 is 4294967294, and
        // from -1 it is 2147483648, one too many. The percentage keeps the sign of the base: the
        // first pair rises by 4294967294 from -2147483647 and so reads -200.00%.
        int32_t price, base;
    } cases[] = {{INT32_MAX, INT32_MIN + 1}, {INT32_MIN + 1, INT32_MAX}, {INT32_MAX, -1}, {-5, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " from " + std::to_string(c.base));
        QuoteRecord& q = Quote(contract);
        // Both references get the same value, so the result does not depend on which of them the
        // variety's kind selects.
        q.prevClose = q.prevSettlement = c.base;
        const double change = double(c.price) - double(c.base);
        char expected[64];
        TrendPointGeom point{};
        point.hour = 10, point.minute = 5, point.rawPrice = c.price;
        chart->DrawCursorBox(0, &point, true, false);
        // The number is left-aligned in eight places, and the label keeps the blanks that follow a
        // short one.
        snprintf(expected, sizeof expected, "%-8.*f", int(item->decimals), change / divisor);
        EXPECT_EQ(AnsiString(chart->Label8->GetText()), expected);
        snprintf(expected, sizeof expected, "%+.2f%%", change * 100 / c.base);
        EXPECT_EQ(AnsiString(chart->Label17->GetText()), expected);
        // A bar's close against the same reference.
        BarRecord bar{};
        bar.close = c.price;
        // Packed from the low bits up: minute in 6 bits, hour in 5, day in 5, month in 4, then the
        // year.
        bar.time = 5 | 10u << 6 | 5u << 11 | 1u << 16 | 2026u << 20;  // 2026-01-05 10:05
        // The third argument is true with a trend point and false with a bar record, so it must
        // match the record passed.
        chart->DrawCursorBox(0, &bar, false, false);
        snprintf(expected, sizeof expected, "%-8.*f", int(item->decimals), change / divisor);
        EXPECT_EQ(AnsiString(chart->Label8->GetText()), expected);
        snprintf(expected, sizeof expected, "%+.2f%%", change * 100 / c.base);
        EXPECT_EQ(AnsiString(chart->Label17->GetText()), expected);
    }
}

TEST_F(TrendFormTest, TheTitleReadsYesterdaysSettlementForFuturesVarietiesAndTheCloseOtherwise) {
    ASSERT_TRUE(ready);
    // A reference into the market's own table: the loop changes the kind that GetBasePriceOf
    // reads, and the saved value is put back at the end.
    uint8_t& kind = GetMarket(kFutures)->info.varieties[0].kind;
    const uint8_t saved = kind;
    QuoteRecord& q = Quote(Ref(kFutures, 0));
    q.prevClose = 5000000, q.prevSettlement = 5010000;
    const struct {
        uint8_t kind;
        const char* label;
        // The rows stand at the edges of the range: 100 and 199 take the settlement, 99 and 200
        // just outside it the close. 130 lies inside the range and still takes the close.
        int32_t shown;
    } cases[] = {{1, "昨收:", 5000000},   {99, "昨收:", 5000000},  {100, "昨结:", 5010000},
                 {130, "昨收:", 5000000}, {199, "昨结:", 5010000}, {200, "昨收:", 5000000}};
    for (const auto& c : cases) {
        kind = c.kind;
        EXPECT_STREQ(PreviousPriceLabel(c.kind), c.label) << int(c.kind);
        EXPECT_EQ(GetBasePriceOf(Ref(kFutures, 0)), c.shown) << int(c.kind);
    }
    kind = saved;
}

// The title names the contract, then the history day's date or the number of days shown, and the readouts after it
// start no further left than 106, 195 or 160: a short name keeps to the limit, a long one ends after its text.
TEST_F(TrendFormTest, TheTitleNamesTheDaysShownAndEndsNoFurtherLeftThanItsLimit) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    struct Case {
        STKPTR contract;
        const char* heading;
    };
    for (const Case& c : {Case{Ref(kFutures, 0), "沪铜2405(cu2405)"}, Case{Ref(kSpot, 0), "现货一(SP01)"}}) {
        GetMarket(c.contract.market)->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
        GetMarket(c.contract.market)->ComputeTradeDate();
        TRendForm* chart = OpenTrend(c.contract);
        ASSERT_TRUE(chart);
        chart->LayoutAndPaint(true);
        _TickData* day = chart->MultiTrend.GetDay(0);
        ASSERT_TRUE(day && day->GetCaptions());
        const int left = day->GetCaptions()[0].x;
        // The title ends 6 pixels after its text, or at the limit if that is further right. With
        // text ending at 90, 96 is less than 106 and the limit holds; with text ending at 120 the
        // result is 126.
        auto end = [&](const std::string& title, int limit) {
            return std::max(left + FixedMeasure(nullptr, nullptr, title.c_str()).cx + 6, limit);
        };
        EXPECT_EQ(chart->titleEndX, end(c.heading, 106)) << c.heading;
        // Each press of Down adds an older day and each Up below drops one, so the count goes from
        // 1 to 3 and back.
        Press(chart, VK_DOWN);
        Press(chart, VK_DOWN);
        ASSERT_EQ(chart->MultiTrend.GetDayCount(), 3) << c.heading;
        chart->LayoutAndPaint(true);
        EXPECT_EQ(chart->titleEndX, end(std::string(c.heading) + " 最近3日", 160)) << c.heading;
        Press(chart, VK_UP);
        Press(chart, VK_UP);
        ASSERT_EQ(chart->MultiTrend.GetDayCount(), 1) << c.heading;
        // Fetched again, since days were added and dropped after the pointer was first taken.
        // Marking the day as past by hand gives the title its date without a history file.
        day = chart->MultiTrend.GetDay(0);
        day->historyDay = 1;
        day->date = DateTimeParts(2024, 3, 11);
        chart->LayoutAndPaint(true);
        EXPECT_EQ(chart->titleEndX, end(std::string(c.heading) + " 2024年3月11日", 195)) << c.heading;
    }
    // The short name is within every limit, the long one beyond them.
    EXPECT_LT(FixedMeasure(nullptr, nullptr, "现货一(SP01) 2024年3月11日").cx + 8, 195);
    EXPECT_GT(FixedMeasure(nullptr, nullptr, "沪铜2405(cu2405)").cx, 106);
}

// A treasury future's title carries the basis against the CSI 300 index of the first market: "基差: " and the
// index's last price less the contract's, "---" when neither has a price; an index without a deal yet counts
// with its base price.
TEST_F(TrendFormTest, ATreasuryFuturesTitleShowsTheBasisAgainstTheIndex) {
    // The name table is replaced and the markets initialised again, so that index 2 of the first
    // market is 000300, which the basis is looked up by.
    markets.NameTable("shfe", {{"cu2405", "沪铜2405", 0}, {"cu2406", "沪铜2406", 0}, {"000300", "沪深300", 0}});
    ASSERT_TRUE(markets.Init());
    SeedRunningDay(0);
    const STKPTR bond = Ref(kTreasury, 0), index = Ref(kFutures, 2);
    ASSERT_STREQ(Item(index)->code, "000300");
    GetMarket(kTreasury)->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
    GetMarket(kTreasury)->ComputeTradeDate();
    Quote(bond).prevSettlement = Quote(bond).prevClose = 3470000;
    struct Case {
        int32_t bondLast, indexLast, indexBase;
        const char* basis;
    };
    // Prices are in thousandths: 3500000 - 3480500 = 19500 reads 19.50, and a contract above the
    // index gives a negative basis. In the last row the index has no deal, so its base counts:
    // 3490000 - 3480500 = 9500. In the first row it has neither, and dashes appear although the
    // contract has a base price.
    const Case cases[] = {{0, 0, 0, "---"},
                          {3480500, 3500000, 0, "19.50"},
                          {3520000, 3500000, 0, "-20.00"},
                          {3480500, 0, 3490000, "9.50"}};
    for (const Case& c : cases) {
        Quote(bond).last = c.bondLast;
        Quote(index).last = c.indexLast;
        Quote(index).prevClose = Quote(index).prevSettlement = c.indexBase;
        TRendForm* chart = OpenTrend(bond);
        ASSERT_TRUE(chart);
        chart->LayoutAndPaint(true);
        const int left = chart->MultiTrend.GetDay(0)->GetCaptions()[0].x;
        auto width = [](const char* text) { return FixedMeasure(nullptr, nullptr, text).cx; };
        // The drawn text cannot be read back, so the basis is checked by where the title ends:
        // heading, gap of 6, label, gap of 1, value, gap of 6.
        EXPECT_EQ(chart->titleEndX, left + width("国债(040101)") + 6 + width("基差: ") + 1 + width(c.basis) + 6)
            << c.basis;
    }
}

TEST_F(TrendFormTest, TheSidePanelsPriceVolumeBoxTakesThePriceAxisOfTheChart) {
    ASSERT_TRUE(ready);
    // The seeded prices repeat every 20 minutes, from 50000000 up to 50000000 + 19 * 10000 =
    // 50190000; the axis has to take in both ends.
    SeedTrendDay(120);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->LayoutAndPaint(true);
    // The box must have exactly the chart's range, or the same price would stand at different
    // heights in the two.
    EXPECT_EQ(chart->pvRangeTop, chart->MultiTrend.GetHighestPrice());
    EXPECT_EQ(chart->pvRangeBottom, chart->MultiTrend.GetLowestPrice());
    EXPECT_GE(chart->pvRangeTop, 50190000);
    EXPECT_LE(chart->pvRangeBottom, 50000000);
    EXPECT_GT(chart->pvRangeBottom, 0);
}

}  // namespace
