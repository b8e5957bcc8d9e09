// History recall of the trend chart: the last two to ten trading days from the history files, today alone again,
// and the trading day of a date chosen in the date picker (faked here).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "charts/chart_services.h"
#include "charts/trend_paint_tools.h"
#include "core/util_globals.h"
#include "marketdata/hist_trend.h"
#include "trend_form_fixture.h"
#include "views/view_dialogs.h"

namespace {

using namespace vxtest;

constexpr uint32_t kCuPoints = 241;  // 09:00-11:30 and 13:30-15:00 and the opening point

class FakeDatePicker : public DatePicker {
  public:
    bool PickDate(TComponent*, DateTimeParts& date) override {
        ++runs;
        flagsWhileOpen = HotKeysBlocked && ModalDialogActive;
        if (ok) date = answer;
        return ok;
    }
    DateTimeParts answer{2024, 3, 12};
    bool ok = true;
    int runs = 0;
    bool flagsWhileOpen = false;
};

class TrendRecall : public TrendFormTest {
  protected:
    TrendRecall() { SetDatePicker(&picker); }
    ~TrendRecall() override { SetDatePicker(nullptr); }

    // A contract's history file: one block per key date (the day its session opened on, for a day market the day
    // itself), each day's prices the base plus its day of the month, so a loaded day tells which block it came from.
    void SeedHistory(const std::string& code = "cu2405", int32_t base = 4000,
                     std::vector<int> keyDays = {4, 5, 6, 7, 8, 11}) {
        std::string bytes(reinterpret_cast<const char*>(&kCuPoints), 4);
        for (int keyDay : keyDays) {
            TrendFileHeader h{};
            h.clock = DateTimeParts(2024, 3, keyDay);
            h.prevClose = h.prevSettlement = base;
            bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
            for (uint32_t i = 0; i < kCuPoints; ++i) {
                HistTrendPoint p{};
                p.price = base + keyDay;
                p.volume = 5.0 * (i + 1);
                p.amount = p.volume * p.price;
                p.openInterest = 900;
                bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
            }
        }
        markets.DataFile("shfe/htrend/" + code + ".ot4", bytes);
    }
    TRendForm* OpenWithHistory() {
        SeedTrendDay(60);
        SeedHistory();
        return OpenTrend(Ref(kFutures, 0));
    }
    static TMenuItem* Recent(TRendForm* chart, int days) { return days == 1 ? chart->C1 : chart->RecentDays[days - 2]; }
    // The days held, oldest first, as day-of-month numbers, a past day marked negative.
    static std::vector<int> Days(TRendForm* chart) {
        std::vector<int> out;
        for (int i = 0; i < chart->MultiTrend.GetDayCount(); ++i) {
            const _TickData* d = chart->MultiTrend.GetDay(i);
            out.push_back(d->historyDay ? -d->date.day : d->date.day);
        }
        return out;
    }

    FakeDatePicker picker;
};

TEST_F(TrendRecall, RecentDaysAddOlderTradingDaysFromHistoryAndDropTheOldest) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenWithHistory();
    ASSERT_TRUE(chart);
    ASSERT_EQ(Days(chart), (std::vector<int>{12}));
    const struct {
        int clicked;
        std::vector<int> days;
    } steps[] = {
        {2, {-11, 12}},              // Monday before Tuesday
        {3, {-8, -11, 12}},          // one more: the Friday before the older
        {5, {-6, -7, -8, -11, 12}},  // two more, older first
        {2, {-11, 12}},              // the three oldest dropped
        {2, {-11, 12}},              // as many as held: nothing
        {1, {12}},                   // today alone
        {2, {-11, 12}},
    };
    for (const auto& s : steps) {
        Recent(chart, s.clicked)->Click();
        EXPECT_EQ(Days(chart), s.days) << s.clicked;
    }
    // Each past day holds its own block.
    const _TickData* monday = chart->MultiTrend.GetDay(0);
    EXPECT_EQ(monday->GetPointCount(), static_cast<int>(kCuPoints));
    EXPECT_EQ(monday->GetPoints()[0].price, 4011);
    // Nothing happens over the tick chart.
    chart->ToggleTickChart();
    Recent(chart, 4)->Click();
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 1);
}

// Past days stand on a background of their own with their lines on it, and nothing of an earlier picture is left
// anywhere in the chart.
TEST_F(TrendRecall, PastDaysStandOnTheirOwnBackgroundAndTheChartIsPaintedWhole) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenWithHistory();
    ASSERT_TRUE(chart && chart->BackBuffer);
    Recent(chart, 3)->Click();
    ASSERT_EQ(Days(chart), (std::vector<int>{-8, -11, 12}));
    ASSERT_NE(SchemeColor(60), SchemeColor(0));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, chart->BackBuffer);
    const COLORREF stale = RGB(1, 2, 3);
    HBRUSH brush = CreateSolidBrush(stale);
    const RECT area = chart->ChartRect;
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    SelectObject(dc, old);  // a bitmap paints in one device context at a time
    ASSERT_EQ(chart->LayoutAndPaint(true), 1);
    old = SelectObject(dc, chart->BackBuffer);
    int staleLeft = 0;
    for (int y = area.top; y < area.bottom; y += 3)
        for (int x = area.left; x < area.right; ++x) staleLeft += GetPixel(dc, x, y) == stale;
    EXPECT_EQ(staleLeft, 0);
    for (int d = 0; d < 2; ++d) {
        const _TickData* day = chart->MultiTrend.GetDay(d);
        ASSERT_TRUE(day->historyDay && day->GetGeometry());
        const RECT& pane = day->pricePane;
        const int x = (day->dayRect.left + day->dayRect.right) / 2;
        EXPECT_EQ(GetPixel(dc, x, pane.bottom - 3), SchemeColor(60)) << "day " << d;
        int onLine = 0;
        for (int i = 0; i < day->GetPointCount(); ++i)
            onLine += GetPixel(dc, day->GetGeometry()[i].x, day->GetGeometry()[i].y) == SchemeColor(43);
        EXPECT_GT(onLine, day->GetPointCount() / 2) << "day " << d;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST_F(TrendRecall, AChosenDateShowsItsTradingDayAndTodayComesBackLive) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenWithHistory();
    ASSERT_TRUE(chart);
    const int liveCount = chart->MultiTrend.GetDay(0)->GetPointCount();
    ASSERT_GT(liveCount, 0);
    chart->RecentDays[2]->Click();
    ASSERT_EQ(chart->MultiTrend.GetDayCount(), 4);

    // A Saturday shows the Friday before, alone, from its history block.
    picker.answer = DateTimeParts(2024, 3, 9);
    chart->D1->Click();
    EXPECT_EQ(picker.runs, 1);
    EXPECT_TRUE(picker.flagsWhileOpen);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
    ASSERT_EQ(Days(chart), (std::vector<int>{-8}));
    EXPECT_EQ(chart->MultiTrend.GetDay(0)->GetPoints()[0].price, 4008);

    // Cancelled: nothing changes.
    picker.ok = false;
    picker.answer = DateTimeParts(2024, 3, 5);
    chart->D1->Click();
    EXPECT_EQ(Days(chart), (std::vector<int>{-8}));
    picker.ok = true;

    // Three days from a chosen day: today comes back first, then the two before it.
    chart->RecentDays[1]->Click();
    EXPECT_EQ(Days(chart), (std::vector<int>{-8, -11, 12}));

    // A date after today shows today; "当日走势" after a chosen day brings today back with its live points.
    picker.answer = DateTimeParts(2024, 4, 1);
    chart->D1->Click();
    EXPECT_EQ(Days(chart), (std::vector<int>{12}));
    picker.answer = DateTimeParts(2024, 3, 11);
    chart->D1->Click();
    EXPECT_EQ(Days(chart), (std::vector<int>{-11}));
    chart->C1->Click();
    Drain();
    EXPECT_EQ(Days(chart), (std::vector<int>{12}));
    EXPECT_EQ(chart->MultiTrend.GetDay(0)->GetPointCount(), liveCount);
}

TEST_F(TrendRecall, APastDaysOverlayIsReadOnceUntilItsHistoryFileChanges) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenWithHistory();
    ASSERT_TRUE(chart);
    SeedHistory("cu2406", 5000);
    markets.DataFile("shfe/trend/cu2406.tr4", TrendFileBytes(DateTimeParts(2024, 3, 12, 10, 0, 0), TrendFileHeader{},
                                                             {Point(50000000, 10.0), Point(50010000, 20.0)}));
    chart->AddOverlay(Ref(kFutures, 1), true);
    Recent(chart, 2)->Click();
    Drain();
    const _TickData* monday = chart->MultiTrend.GetDay(0);
    ASSERT_EQ(monday->GetOverlayPointCount(0), static_cast<int>(kCuPoints));
    EXPECT_EQ(monday->GetOverlayPoints(0)[0].price, 5011);

    // The same file written again with its size and time kept: the repaints keep what they read.
    const std::filesystem::path file = std::filesystem::path(markets.Tree().Data()) / "shfe/htrend/cu2406.ot4";
    const auto written = std::filesystem::last_write_time(file);
    SeedHistory("cu2406", 6000);
    std::filesystem::last_write_time(file, written);
    chart->LayoutAndPaint(false);
    chart->LayoutAndPaint(false);
    EXPECT_EQ(monday->GetOverlayPoints(0)[0].price, 5011);
    EXPECT_EQ(monday->GetOverlayPointCount(0), static_cast<int>(kCuPoints));

    // A history file that changed is read again, as is one that grew.
    std::filesystem::last_write_time(file, written + std::chrono::seconds(2));
    chart->LayoutAndPaint(false);
    EXPECT_EQ(monday->GetOverlayPoints(0)[0].price, 6011);
    SeedHistory("cu2406", 7000, {4, 5, 6, 7, 8, 9, 11});
    std::filesystem::last_write_time(file, written + std::chrono::seconds(2));
    chart->LayoutAndPaint(false);
    EXPECT_EQ(monday->GetOverlayPoints(0)[0].price, 7011);
}

}  // namespace
