// Past days of the trend chart: the history file's points read into a day, completed where minutes had no deals
// and made per minute; days that cannot be read; the step back to a trading day.
#include "charts/history_day.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "charts/trend_day.h"
#include "core/workday_mgr.h"
#include "tests/charts/chart_fixture.h"

namespace {

using namespace vxtest;

// Writes history files in their binary layout into the test's data tree, loads them through
// LoadHistoryDay or LoadHistoryOverlayDay and checks the points left in the _TickData. HistoryFile
// makes the bytes and Prepare must ready the day record before a load. A load answers with the
// number of points, or -1 when there is no usable day. The last test needs no files of points: it
// walks dates back over weekends and holidays, using the shared workday manager, which it resets
// at the end.
constexpr uint32_t kCuPoints = 226;  // 225 minutes and the opening point
constexpr uint32_t kStockPoints = 241;

// A price of 0 marks a minute without deals.
struct HistPoint {
    int32_t price;
    double volume;  // running total
    double amount;  // running total
    int32_t average = 0;
};

// Layout: a four-byte count, the header, then n records. Records beyond the given points are
// written as zeros, so a test lists only the first minutes and the rest of the day counts as
// quiet.
std::string HistoryFile(uint32_t n, const DateTimeParts& day, int32_t prevClose, int32_t prevSettlement,
                        uint32_t prevOpenInterest, const std::vector<HistPoint>& points) {
    std::string bytes(reinterpret_cast<const char*>(&n), 4);
    TrendFileHeader h{};
    h.clock = day;
    h.prevClose = prevClose;
    h.prevSettlement = prevSettlement;
    h.prevOpenInterest = prevOpenInterest;
    bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (uint32_t i = 0; i < n; ++i) {
        HistTrendPoint p{};
        if (i < points.size()) {
            p.price = points[i].price;
            p.volume = points[i].volume;
            p.amount = points[i].amount;
            p.averagePrice = points[i].average;
            // A quiet record has no open interest, so a figure found there after loading must come
            // from elsewhere, such as the header.
            p.openInterest = points[i].price ? 7000 : 0;
            // The counts are set even on a quiet record, which lets a test see that filling in the
            // opening minute clears them.
            p.indexCount1 = 12;
            p.indexCount2 = 34;
            p.indexCount3 = 5;
        }
        bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return bytes;
}

class HistoryDay : public ::testing::Test, public ChartMarkets {
  protected:
    STKPTR cu = Ref(kBreakMarket, 0);
    STKPTR stock = Ref(kStockMarket, 0);
    DateTimeParts monday{2024, 3, 11};
    // A day record prepared as the chart prepares a past day.
    void Prepare(_TickData& day, const STKPTR& c) {
        // LoadHistory runs first, then the fields that mark the record as a past day are set. A
        // failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(day.LoadHistory(nullptr, 0, c));
        day.date = monday;
        day.historyDay = 1;
    }
};

TEST(HistoryPoints, ConvertByteForByteIntoTrendPoints) {
    HistTrendPoint h{};
    h.price = 1, h.averagePrice = 2, h.openInterest = 3, h.volume = 4.5, h.amount = 5.5;
    h.indexCount1 = 6, h.indexCount2 = 7, h.indexCount3 = 8, h.restVolume = 9, h.separateVolume = 10;
    TrendPoint p;
    // The target starts as non-zero bytes, so the zeros expected in 24 to 43 prove that the
    // conversion writes them.
    memset(&p, 0xAB, sizeof p);
    HistPointsToTrendPoints(&h, 1, &p);
    const auto* b = reinterpret_cast<const unsigned char*>(&p);
    const auto* s = reinterpret_cast<const unsigned char*>(&h);
    struct Span {
        int to, from, length;
    };
    // Each entry gives target offset, source offset and length: {4, 12, 8} means source bytes 12
    // to 19 land in target bytes 4 to 11. With the zeroed gap checked below, the entries cover
    // target bytes 0 to 55.
    for (Span m : std::vector<Span>{
             {0, 0, 4}, {4, 12, 8}, {12, 8, 4}, {16, 20, 8}, {44, 32, 2}, {46, 34, 2}, {48, 28, 4}, {52, 4, 4}})
        EXPECT_EQ(memcmp(b + m.to, s + m.from, m.length), 0) << m.to;
    for (int i = 24; i < 44; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(HistoryDay, FirstQuietMinuteTakesTheSettlementOfFuturesAndTheCloseOfShares) {
    ASSERT_TRUE(ok);
    struct Case {
        STKPTR contract;
        std::string file;
        uint32_t n;
        int32_t firstPrice;
        uint8_t kind;  // of the contract's variety
    };
    // A reference into the live market record, so the loop can switch the same contract between
    // kinds 100 and 130; the value is put back after the loop.
    uint8_t& cuKind = GetMarket(kBreakMarket)->info.varieties[0].kind;
    for (const Case& c : std::vector<Case>{{cu, "shfe/htrend/cu2405.ot4", kCuPoints, 3050, 100},
                                           {cu, "shfe/htrend/cu2405.ot4", kCuPoints, 3000, 130},
                                           {stock, "sh/htrend/600000.ot4", kStockPoints, 3000, 1}}) {
        if (c.contract == cu) cuKind = c.kind;
        // The header holds close 3000 and settlement 3050, kept apart so the result shows which
        // was taken: 3050 for kind 100, 3000 for kind 130 and for the share.
        tree.DataFile(c.file, HistoryFile(c.n, monday, 3000, 3050, 6500, {{0, 0, 0}, {3100, 2, 6200, 3100}}));
        _TickData day;
        Prepare(day, c.contract);
        EXPECT_EQ(LoadHistoryDay(day, c.contract, 0), static_cast<int>(c.n));
        ASSERT_EQ(day.GetPointCount(), static_cast<int>(c.n));
        const TrendPoint& first = day.GetPoints()[0];
        EXPECT_EQ(first.price, c.firstPrice);
        // Taken from the header's 6500, since the record itself holds 0.
        EXPECT_EQ(first.openInterest, 6500u);
        EXPECT_EQ(first.averagePrice, c.firstPrice);
        EXPECT_EQ(first.indexCount1, 0);
        EXPECT_EQ(day.GetPoints()[1].price, 3100);
        // A futures day's base is its previous settlement, the others' their previous close.
        EXPECT_EQ(day.historyBasePrice, c.kind == 100 ? 3050 : 3000);
        // Quiet minutes after the last deal carry its price and add nothing.
        const TrendPoint& last = day.GetPoints()[c.n - 1];
        // The conversion test shows an eight-byte field at offset 4, so a double in TrendPoint may
        // be misaligned. It is copied first because EXPECT_EQ takes its arguments by reference.
        const double lastVolume = last.volume;
        EXPECT_EQ(last.price, 3100);
        EXPECT_EQ(lastVolume, 0);
        EXPECT_EQ(last.averagePrice, 3100);
    }
    cuKind = 100;
}

TEST_F(HistoryDay, RunningTotalsThatDipOrBreakStayFlat) {
    ASSERT_TRUE(ok);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    tree.DataFile("shfe/htrend/cu2405.ot4", HistoryFile(kCuPoints, monday, 3000, 3000, 0,
                                                        {{3000, 5, 100},
                                                         {3010, 8, 160},
                                                         {3020, 6, nan},  // a dip and a broken amount
                                                         {3030, 9, 150},  // amount below the total before
                                                         {3040, 12, 300}}));
    _TickData day;
    Prepare(day, cu);
    ASSERT_EQ(LoadHistoryDay(day, cu, 0), static_cast<int>(kCuPoints));
    // Each minute is its total less the highest valid total so far. Volume totals 5, 8, 6, 9, 12
    // give 5, 3, 0, 1, 3: the dip to 6 leaves the base at 8, so the next minute is 9 - 8 = 1. For
    // amounts the base stays at 160 through the NaN and 150, then 300 - 160 = 140.
    const double volumes[] = {5, 3, 0, 1, 3}, amounts[] = {100, 60, 0, 0, 140};
    for (int i = 0; i < 5; ++i) {
        const double volume = day.GetPoints()[i].volume, amount = day.GetPoints()[i].amount;
        EXPECT_EQ(volume, volumes[i]) << i;
        EXPECT_EQ(amount, amounts[i]) << i;
    }
}

TEST_F(HistoryDay, DayNotOnDiskIsEmptyAndAskedFor) {
    ASSERT_TRUE(ok);
    _TickData day;
    Prepare(day, cu);
    EXPECT_EQ(LoadHistoryDay(day, cu, 0), -1);
    EXPECT_EQ(day.GetPointCount(), -1);
    // A short file holds no day; a day is never read past the file's end.
    tree.DataFile("shfe/htrend/cu2405.ot4", HistoryFile(kCuPoints, monday, 3000, 3000, 0, {}).substr(0, 400));
    // The count still claims 226 records of at least 36 bytes, over 8000 bytes, while the file
    // ends at 400.
    EXPECT_EQ(LoadHistoryDay(day, cu, 0), -1);
    // An empty day still lays out.
    day.SetRect({0, 0, 600, 400});
    day.SetMargins(40, 40, 8, 30, 16);
    // The price range is given by hand, as there are no points to take it from.
    day.basePrice = 3000, day.highestPrice = 3300, day.lowestPrice = 2700;
    EXPECT_TRUE(day.Build(cu, 0, 0.7f, 0));
    EXPECT_EQ(day.GetAverageLine(), nullptr);
}

TEST_F(HistoryDay, OverlayDayFillsItsSlot) {
    ASSERT_TRUE(ok);
    tree.DataFile("sh/htrend/600000.ot4", HistoryFile(kStockPoints, monday, 800, 0, 0, {{0, 0, 0}, {810, 1, 8}}));
    _TickData day;
    Prepare(day, cu);
    // The overlay flag and count are set before the load, which then fills slot 0.
    day.hasOverlays = 1;
    day.overlayCount = 1;
    EXPECT_EQ(LoadHistoryOverlayDay(day, cu, 0, stock, 0), static_cast<int>(kStockPoints));
    // The view's own contract is a future: the first quiet minute looks for a settlement, finds none, takes the
    // close.
    EXPECT_EQ(day.GetOverlayPoints(0)[0].price, 800);
    EXPECT_EQ(day.overlayContracts[0], stock);
    // Slot 7 lies beyond the single overlay counted here and is answered with -1.
    EXPECT_EQ(LoadHistoryOverlayDay(day, cu, 0, stock, 7), -1);
}

TEST_F(HistoryDay, RefusedBufferShowsTheRecallMessage) {
    ASSERT_TRUE(ok);
    tree.DataFile("shfe/htrend/cu2405.ot4", HistoryFile(kCuPoints, monday, 3000, 3000, 0, {{3000, 1, 1}}));
    // Refuses the first allocation of the load, then the second in a fresh day, so a failure
    // halfway is covered too.
    for (int nth : {1, 2}) {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        _TickData day;
        Prepare(day, cu);
        {
            // The fault starts after Prepare, whose own allocations would otherwise be counted,
            // and ends with this block, before the checks run.
            ScopedFault fault(VxFault::Allocation, nth);
            EXPECT_EQ(LoadHistoryDay(day, cu, 0), -1) << nth;
        }
        // The count may be 0 or -1, depending on which allocation was refused.
        EXPECT_LE(day.GetPointCount(), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，无法显示更多历史回忆。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_ICONERROR);
    }
}

TEST_F(HistoryDay, StepsBackToATradingDay) {
    ASSERT_TRUE(ok);
    TMarketData& market = *GetMarket(kBreakMarket);
    struct Case {
        DateTimeParts from;
        bool testGiven;
        DateTimeParts to;
    };
    // The flag says whether the starting date may itself be the answer. Without it the search
    // begins a day earlier, so Monday the 11th passes over the weekend to Friday the 8th.
    for (const Case& c : std::vector<Case>{{{2024, 3, 16}, true, {2024, 3, 15}},   // Saturday: Friday
                                           {{2024, 3, 13}, true, {2024, 3, 13}},   // a Wednesday is one
                                           {{2024, 3, 13}, false, {2024, 3, 12}},  // one day at least
                                           {{2024, 3, 11}, false, {2024, 3, 8}}}) {
        DateTimeParts d = c.from;
        EXPECT_TRUE(StepBackToTradingDay(market, d, c.testGiven));
        EXPECT_TRUE(d.IsSameDate(c.to)) << c.from.day << " -> " << d.day;
    }
    // A market closed for more than a year: the search gives up and the date stays.
    std::string closed;
    // Lists days 1 to 31 for every month of three years, so going back from March 2024 finds no
    // open day for over two years. Dates that do not exist, such as 30 February, do no harm.
    for (int year : {2022, 2023, 2024}) {
        closed += "[shfe-" + std::to_string(year) + "]\n";
        for (int month = 1; month <= 12; ++month) {
            char line[128];
            snprintf(line, sizeof line, "%02d=", month);
            closed += line;
            for (int day = 1; day <= 31; ++day) closed += std::to_string(day) + (day < 31 ? "," : "\n");
        }
    }
    tree.Tree().WriteFile("vexa/cfg/holiday.ini", closed);
    WorkdayMgr().Load("..\\cfg\\holiday.ini", "..\\cfg\\none.ini", "..\\cfg\\none.ini");
    DateTimeParts d{2024, 3, 13};
    EXPECT_FALSE(StepBackToTradingDay(market, d, true));
    EXPECT_TRUE(d.IsSameDate(DateTimeParts(2024, 3, 13)));
    // The manager outlives this test, so the holidays are replaced before others run. The checks
    // above are non-fatal, so this line is reached even when one fails.
    WorkdayMgr().Load("..\\cfg\\none.ini", "..\\cfg\\none.ini", "..\\cfg\\none.ini");
}

}  // namespace
