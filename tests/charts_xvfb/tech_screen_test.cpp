// The candlestick chart on a real display: a one-minute chart of a night-session future with K and MA, VOL and
// MACD; deals growing the last candle, the one-second pass bringing MACD along, a new minute's candle, the new
// day's label after midnight, the crosshair of a double click and the pixels a second one restores; the closed
// day's plot held against a stored reference with its texts masked (PNG files saved when VX_GRAB_DIR is set; the
// reference is such a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/dib_bitmap.h"
#include "tests/charts/tech_fixture.h"
#include "tests/shared/png_grab.h"
#include "vcl/label.h"

namespace {

using namespace vxtest;

uint32_t Minute(int m, int d, int h, int min) {
    return PackedDateTime::Make(2024, m, d, h, min).Value();
}

// A closed trading day of gold: the day session of 2024-01-31 and its night session from 21:00 into 01:00 of
// 2024-02-01, prices from a fixed walk.
std::string SeededMinutes() {
    std::vector<uint32_t> times;
    auto session = [&](int m, int d, int fromHour, int fromMinute, int count) {
        PackedDateTime t = PackedDateTime::FromValue(Minute(m, d, fromHour, fromMinute));
        for (int i = 0; i < count; ++i) {
            times.push_back(t.Value());
            if (t.minute == 59) {
                t.minute = 0;
                t.hour = t.hour + 1;
            } else {
                t.minute = t.minute + 1;
            }
        }
    };
    session(1, 31, 9, 0, 75);
    session(1, 31, 10, 30, 60);
    session(1, 31, 13, 30, 90);
    session(1, 31, 21, 0, 180);
    session(2, 1, 0, 0, 60);
    std::string bytes;
    uint32_t seed = 20240131;
    int32_t close = 480000;
    for (uint32_t t : times) {
        seed = seed * 1103515245u + 12345u;
        const int32_t open = close + static_cast<int32_t>((seed >> 8) % 200) - 100;
        seed = seed * 1103515245u + 12345u;
        close = open + static_cast<int32_t>((seed >> 8) % 700) - 340;
        BarRecord b{};
        b.time = t;
        b.open = open;
        b.close = close;
        b.high = std::max(open, close) + 60;
        b.low = std::min(open, close) - 60;
        b.volume = 20 + (seed >> 12) % 300;
        b.openInterest = 150000;
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    return bytes;
}

class TechOnScreen : public TechTest {
  protected:
    TechOnScreen() {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        ColorScheme.colors[1] = static_cast<int32_t>(RGB(0, 255, 255));
        ColorScheme.colors[2] = static_cast<int32_t>(RGB(255, 60, 60));
        ColorScheme.colors[13] = static_cast<int32_t>(RGB(200, 0, 0));
        ColorScheme.colors[15] = static_cast<int32_t>(RGB(255, 255, 255));
        ColorScheme.colors[29] = static_cast<int32_t>(RGB(220, 220, 220));
        markets.DataFile("shfe/min1/au2406.m12", SeededMinutes());
    }
    TTechForm* OpenMinutes() {
        host.SetBounds(0, 0, 900, 600);
        MVCDATA_16 record = Record(3, {"K", "VOL", "MACD"});
        TTechForm* chart = Open(Ref(kNight, 0), 1, &record);
        if (!chart) return nullptr;
        if (chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
        chart->FormResize(chart);
        Drain(chart->GetHandle());
        return chart;
    }
    static COLORREF Colour(int slot) { return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF; }
    // The screen under the chart, once it shows what the chart's window holds.
    static packgrab::ScreenShot Screen(TTechForm* chart) {
        // What the chart noted is drawn when the queue turns.
        EXPECT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
        packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
        WindowImage own;
        EXPECT_TRUE(PumpUntil([&] {
            own = GrabWindow(chart->GetHandle());
            return own.Valid() && shot.Grab() && shot.shot == own.pixels;
        }));
        return shot;
    }
    static int CountColumn(const packgrab::ScreenShot& s, int x, int top, int bottom, COLORREF c) {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, s.height); ++y)
            n += s.shot[static_cast<size_t>(y) * s.width + x] == c;
        return n;
    }
};

TEST_F(TechOnScreen, FrameBackgroundAndRisingBodies) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenMinutes();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->axisCount, 465u);
    const packgrab::ScreenShot shot = Screen(chart);
    const RECT plot = chart->plotRect;
    const RECT& p0 = chart->paneRects[0];
    const int mid = (plot.left + plot.right) / 2;
    auto at = [&](int x, int y) { return shot.shot[static_cast<size_t>(y) * shot.width + x]; };
    EXPECT_EQ(at(mid, 18), Colour(13));
    EXPECT_EQ(at(mid, plot.bottom - 16), Colour(13));
    EXPECT_EQ(at(plot.right - 3, p0.top + 8), Colour(0));  // the legend band's empty end
    // Every rising bar in view has a body in colour 2.
    const BarStrip strip = chart->Strip();
    int rising = 0, bodies = 0;
    for (uint32_t k = strip.FirstVisible(); k < strip.FirstVisible() + strip.VisibleCount(); ++k) {
        const BarRecord& b = chart->bars[k];
        if (b.close - b.open < 150) continue;
        ++rising;
        bodies += CountColumn(shot, strip.SlotCentre(k), p0.top + 17, p0.bottom - 3, Colour(2)) >= 2;
    }
    EXPECT_GT(rising, 5);
    EXPECT_EQ(bodies, rising);
    shot.Save("tech_minutes");
}

TEST_F(TechOnScreen, DealsGrowTheLastCandleAndANewMinuteAddsOne) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenMinutes();
    ASSERT_NE(chart, nullptr);
    HWND window = chart->GetHandle();
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    auto* records = static_cast<BarRecord*>(agent->records);
    const RECT& p0 = chart->paneRects[0];
    BarRecord& last = records[agent->count - 1];
    last.open = last.close - 50;
    SendMessageA(window, WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    const int x = chart->Strip().SlotCentre(chart->axisCount - 1);
    const int before = CountColumn(Screen(chart), x, p0.top + 17, p0.bottom - 3, Colour(2));
    CVxIndexVariable* macd = chart->panes[2]->GetVariable(0);
    ASSERT_NE(macd, nullptr);
    const double macdBefore = macd->GetValue(chart->barCount - 1);

    // Deals lift the last price: the body grows at once, MACD follows with the frame's one-second pass.
    last.close += 600;
    last.high = last.close + 20;
    SendMessageA(window, WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    const int grown = CountColumn(Screen(chart), chart->Strip().SlotCentre(chart->axisCount - 1), p0.top + 17,
                                  p0.bottom - 3, Colour(2));
    EXPECT_GT(grown, before);
    EXPECT_DOUBLE_EQ(macd->GetValue(chart->barCount - 1), macdBefore);
    chart->ViewCommand(ViewCommand::Periodic, chart->attr.contract.Get(), int32_t(PeriodicTask::Recompute), 0);
    EXPECT_GT(macd->GetValue(chart->barCount - 1), macdBefore);

    // The next minute: a candle appears at the right.
    BarRecord next = last;
    next.time = Minute(2, 1, 1, 0);
    next.open = last.close;
    next.close = last.close + 300;
    next.high = next.close + 10;
    next.low = next.open - 10;
    records[agent->count] = next;
    agent->count += 1;
    SendMessageA(window, WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    EXPECT_EQ(chart->axisCount, 466u);
    const packgrab::ScreenShot shot = Screen(chart);
    EXPECT_GE(CountColumn(shot, chart->Strip().SlotCentre(465), p0.top + 17, p0.bottom - 3, Colour(2)), 3);
    shot.Save("tech_new_minute");
}

TEST_F(TechOnScreen, TheNightAfterMidnightShowsTheNewDaysLabel) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenMinutes();
    ASSERT_NE(chart, nullptr);
    const uint32_t midnight = LowerBoundTime(chart->timeAxis, chart->axisCount, Minute(2, 1, 0, 0));
    ASSERT_LT(midnight, chart->axisCount);
    ASSERT_GE(midnight, chart->GetFirstVisibleBar());
    const packgrab::ScreenShot shot = Screen(chart);
    const int x = chart->Strip().SlotCentre(midnight);
    int text = 0;
    for (int dx = -20; dx <= 20; ++dx)
        text += CountColumn(shot, x + dx, chart->plotRect.bottom - 14, chart->plotRect.bottom, Colour(0)) < 14;
    EXPECT_GT(text, 5);
    // Nothing is written at the slots just before it, inside the evening.
    int evening = 0;
    const int before = chart->Strip().SlotCentre(midnight - 40);
    for (int dx = -20; dx <= 20; ++dx)
        evening += CountColumn(shot, before + dx, chart->plotRect.bottom - 14, chart->plotRect.bottom, Colour(0)) < 14;
    EXPECT_EQ(evening, 0);
}

// Put by the keys, the crosshair marks its price and time on the axes; Esc takes those tags away with the lines.
TEST_F(TechOnScreen, EscRemovesTheCrosshairWithTheTagsTheKeysPutOnItsAxes) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenMinutes();
    ASSERT_NE(chart, nullptr);
    const packgrab::ScreenShot before = Screen(chart);
    DoubleClick(chart->GetHandle(), 500, chart->paneRects[0].top + 30);
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    PressKey(chart->GetHandle(), VK_LEFT);
    ASSERT_TRUE(PumpUntil([&] { return chart->tagRects[1].right > chart->tagRects[1].left; }));
    EXPECT_NE(Screen(chart).shot, before.shot);
    PressKey(chart->GetHandle(), VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !chart->crosshairOn; }));
    Drain(chart->GetHandle());
    const packgrab::ScreenShot after = Screen(chart);
    after.Save("tech_crosshair_escaped");
    EXPECT_EQ(after.shot, before.shot);
}

TEST_F(TechOnScreen, ADoubleClickShowsTheCrosshairAndASecondRestoresThePixels) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenMinutes();
    ASSERT_NE(chart, nullptr);
    const packgrab::ScreenShot before = Screen(chart);
    const RECT& p0 = chart->paneRects[0];
    // In the headroom above the bars: a click on a line would also select it and leave its marks.
    const int x = 500, y = p0.top + 30;
    DoubleClick(chart->GetHandle(), x, y);
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    const packgrab::ScreenShot crossed = Screen(chart);
    EXPECT_TRUE(chart->Panel2->GetVisible());
    EXPECT_NE(crossed.shot, before.shot);
    // The vertical line crosses the sub panes in XOR.
    const int y1 = chart->paneRects[1].top + 30;
    EXPECT_EQ(crossed.shot[static_cast<size_t>(y1) * crossed.width + x],
              before.shot[static_cast<size_t>(y1) * before.width + x] ^ 0xFFFFFF);
    crossed.Save("tech_crosshair");
    DoubleClick(chart->GetHandle(), x, y);
    ASSERT_TRUE(PumpUntil([&] { return !chart->crosshairOn; }));
    EXPECT_EQ(Screen(chart).shot, before.shot);
}

TEST_F(TechOnScreen, TheClosedDaysPlotMatchesTheStoredReference) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenMinutes();
    ASSERT_NE(chart, nullptr);
    const packgrab::ScreenShot shot = Screen(chart);
    shot.Save("tech_closed_day");
    const std::string reference = std::string(VX_SOURCE_DIR) + "/tests/charts_xvfb/reference/tech_closed_day.png";
    std::vector<COLORREF> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(packgrab::ReadPng(reference, &expected, &w, &h)) << reference;
    ASSERT_EQ(w, shot.width);
    ASSERT_EQ(h, shot.height);

    // Texts are the installed fonts' glyphs: the title and time rows, the value-axis column, every legend band and
    // the highest and lowest marks' labels beside their bars are left out.
    const RECT plot = chart->plotRect;
    std::vector<RECT> masks = {{plot.left, plot.top, plot.right, plot.top + 19},
                               {plot.left, plot.bottom - 16, plot.right, plot.bottom},
                               {plot.left, plot.top, plot.left + chart->axisWidth + 1, plot.bottom}};
    for (int i = 0; i < chart->PaneCount(); ++i) {
        const RECT& p = chart->paneRects[i];
        masks.push_back(RECT{p.left, p.top, p.right, p.top + 18});
    }
    const RECT& p0 = chart->paneRects[0];
    const double lo = chart->paneRanges[0][0], hi = chart->paneRanges[0][1];
    const BarStrip strip = chart->Strip();
    uint32_t high = strip.FirstVisible(), low = high;
    for (uint32_t k = strip.FirstVisible(); k < strip.FirstVisible() + strip.VisibleCount(); ++k) {
        if (chart->bars[k].high > chart->bars[high].high) high = k;
        if (chart->bars[k].low < chart->bars[low].low) low = k;
    }
    for (uint32_t k : {high, low}) {
        const double price = (k == high ? chart->bars[k].high : chart->bars[k].low) / 1000.0;
        const int y = p0.bottom - static_cast<int>((price - lo) / (hi - lo) * (p0.bottom - p0.top - 17));
        const int x = strip.SlotCentre(k);
        masks.push_back(RECT{x - 150, y - 16, x + 150, y + 16});
    }
    int differences = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool masked = false;
            for (const RECT& m : masks) masked |= x >= m.left && x < m.right && y >= m.top && y < m.bottom;
            const size_t at = static_cast<size_t>(y) * w + x;
            if (!masked && shot.shot[at] != expected[at] && ++differences <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs from the reference";
        }
    EXPECT_EQ(differences, 0);
}

}  // namespace
